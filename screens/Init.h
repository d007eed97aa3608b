// The title screen ("Init"), the first scene of every run: the run-time
// options, a new player's starting values, the language on the first run,
// the shimmering title, the game services and sign-in, and the way on to
// the main menu.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace vemo {

class Init : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<Init>& type);

    engine::SceneObject title;  // text: the game's name

    // How long the title stays when the game goes on without a cloud sync.
    static constexpr double PauseSeconds = 2.0;
    // The least time the title stands before a cloud sync may end it (a
    // sync with local services is instant); a tap skips both waits.
    static constexpr double TitleSeconds = 1.0;

    void Awake() override;
    void Start() override;
    void OnAnyPointerUp(const engine::PointerEvent& event) override;

    // The title's shimmer, for as long as the screen lives.
    void Blink();
    // The pause, the banner and the main menu.
    void Play();

private:
    engine::Task BlinkLoop();
    engine::Task PlaySequence();
    engine::Task SyncAfterTitle();
    void SignedIn(bool success);
    // Seconds since the title came up, by the engine's clock.
    double Shown() const;
    engine::Color RandomColor(float min, float max);

    engine::Color blinkFrom_;
    bool leaving_ = false;
    bool tapped_ = false;
    double shownAt_ = 0;
};

// The falling stars behind the menus: one effect for the whole run, in the
// day or the night colour the player had when it first appeared.
class Starfall : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<Starfall>& type);

    static Starfall* instance;

    engine::Color startColor1{1, 1, 1, 1};  // day
    engine::Color startColor2{1, 1, 1, 1};  // night
    // The screens the stars fall on. Elsewhere (the level grid, the play
    // screen) the sky is clear, so that a screen at rest costs nothing.
    std::vector<std::string> scenes;

    void Awake() override;
    void Update(float dt) override;
    void SetColor();
};

}  // namespace vemo
