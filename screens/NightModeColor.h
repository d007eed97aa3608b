// A label or picture of a screen that follows night mode: when its object is
// created it takes `day` or `night` by the stored "NightMode", on its text if
// it has one, else on its image. Screens whose background turns dark at
// night keep their titles readable this way.
#pragma once

#include "platform/engine/Behaviour.h"

namespace vemo {

class NightModeColor : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<NightModeColor>& type);

    engine::Color day{0, 0, 0, 1};
    engine::Color night{1, 1, 1, 1};

    void Awake() override;
};

}  // namespace vemo
