/*
 * Moves its object from one position to another in an endless sequence begun by Start.
 */
#include "screens/GuideSlide.h"

#include "platform/engine/Engine.h"

namespace vemo {

void GuideSlide::Describe(engine::BehaviourType<GuideSlide>& type) {
    type.Field("from", &GuideSlide::from);
    type.Field("to", &GuideSlide::to);
    type.Field("seconds", &GuideSlide::seconds);
    type.Field("hold", &GuideSlide::hold);
}

void GuideSlide::Start() {
    StartSequence(Loop());
}

engine::Task GuideSlide::Loop() {
    const engine::SceneObject self = Object();
    for (;;) {
        self.SetAnchoredPosition(from);
        co_await engine::Wait(hold);
        Tween(from, to, seconds, engine::Ease::InOutCubic).OnStep([self](engine::Vector2 p) {
            self.SetAnchoredPosition(p);
        });
        // The tween runs beside this wait, which covers the glide and two holds: 0.9 + 2 * 0.7 =
        // 2.3 s by default. Then the object jumps back.
        co_await engine::Wait(seconds + hold * 2);
    }
}

}  // namespace vemo
