// The settings panel's "Strength marks" switch: on, every block, shadow and
// board cell of the play screen shows its strength as one, two or three
// dots. The label and indicator look like the panel's other switches; the
// board follows at once.
#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/DrawList.h"
#include "platform/engine/SceneObject.h"

namespace vemo {

class StrengthMarksSwitch : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<StrengthMarksSwitch>& type);
    void Start() override;

    // The button's operation: flips the switch and stores it.
    void Toggle();
    // The label again, in the language just chosen.
    void LanguageChanged();

    engine::SceneObject text, image;
    engine::Color onColor{0.392157f, 0.431373f, 0.980392f, 1};
    engine::Color offColor{0.498039f, 0.498039f, 0.498039f, 1};

private:
    void Show();
};

}  // namespace vemo
