// A label, picture or camera of a screen that follows night mode: when its
// object is created it takes `day` or `night` by the stored "NightMode", on
// its text if it has one, else on its image, else on its camera's
// background. When the player switches night mode on any screen, every such
// object still in the colour of the mode left takes the other one at the
// next frame (a colour a screen set for its own reasons, a locked skin's
// grey, stays).
#pragma once

#include "platform/engine/Behaviour.h"

namespace vemo {

class NightModeColor : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<NightModeColor>& type);

    engine::Color day{0, 0, 0, 1};
    engine::Color night{1, 1, 1, 1};

    // Night mode was switched to `on`: the screen follows at its next frame.
    static void Switched(bool on);
    // Counts the switches, so that a screen colouring things itself knows to
    // look at the mode again.
    static unsigned Switches() { return switches_; }

    void Awake() override;
    void Update(float dt) override;

private:
    engine::Color* Target() const;

    static inline unsigned switches_ = 0;
    static inline bool night_ = false;
    unsigned seen_ = 0;
};

}  // namespace vemo
