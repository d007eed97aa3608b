// The level grid ("Select"): the header with the pack's title, the way back
// and the review prompt of a complete pack, and the scrolling grid of level
// buttons.
#pragma once

#include "platform/engine/Behaviour.h"

namespace vemo {

class SelectMenuController : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<SelectMenuController>& type);

    engine::SceneObject UI_Review;  // group
    engine::SceneObject LoadingBG, Loading;
    engine::SceneObject PackName;  // text

    void Start() override;
    void BackToMain();
    void Review();
    // The pack title again in the language the settings panel just chose.
    void LanguageChanged();
};

// On the grid "Levels", the content of the level list's scroll view.
class SelectLevelController : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<SelectLevelController>& type);

    void Start() override;
    void OnClickLevel(engine::SceneObject level);
    // A locked level's button takes no click; a tap on it says what opens it.
    void OnAnyPointerUp(const engine::PointerEvent& event) override;
};

}  // namespace vemo
