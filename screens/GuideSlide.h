// The tutorial's moving picture: its object glides from one place to another
// and back to the start, over and over, the way a player drags a block.
#pragma once

#include "platform/engine/Behaviour.h"

namespace vemo {

class GuideSlide : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<GuideSlide>& type);

    // Anchored positions (canvas units, y up) of the start and the end.
    engine::Vector2 from;
    engine::Vector2 to;
    float seconds = 0.9f;  // the glide
    float hold = 0.7f;     // the pause at each end

    void Start() override;

private:
    engine::Task Loop();
};

}  // namespace vemo
