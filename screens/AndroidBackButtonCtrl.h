// The back key (Escape on the desktop, a phone's back key): one per scene.
// It loads `sceneToGo`, or with "Exit" opens and closes the exit dialog
// (content/Prefebs/ExitDialog.json carries one set up so). An empty
// `sceneToGo` goes back where the player came from, as the skin screen does.
#pragma once

#include <string>

#include "platform/engine/Behaviour.h"

namespace vemo {

class AndroidBackButtonCtrl : public engine::Behaviour {
public:
    // A screen drawn over every scene (the services' leaderboard, achievements
    // and saved-game chooser): the back key closes it, as its close button
    // does, before anything of the scene beneath.
    static constexpr const char* OverlayName = "ServicesScreen";
    static constexpr const char* OverlayCloseName = "ServicesClose";

    static void Describe(engine::BehaviourType<AndroidBackButtonCtrl>& type);

    std::string sceneToGo;
    engine::SceneObject exitDialog;  // UI group; used with "Exit" only

    void Start() override;
    void Update(float dt) override;

    // What the key does, for the screen's own back arrow too.
    void Back();
    void confirmOk();
    void confirmCancel();

    // The dialog is open exactly while it takes input.
    bool DialogOpen() const;

private:
    // One controller a scene takes the key: a second one (a screen that
    // places its own beside the exit dialog's) leaves it to the first, so
    // that one press does not open and close the dialog at once.
    bool handlesKey_ = true;
};

// Ends the game as a confirmed exit does: the banners go, then the engine
// stops. The window's close button ends the game the same way.
void ExitGame(engine::Engine& engine);

}  // namespace vemo
