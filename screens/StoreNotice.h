// Tells the player, once, in the game, when the save store was found damaged
// (now, or at an earlier start whose notice the player never saw) or cannot
// save: a short localised message over everything for a few
// seconds. It sits on an object kept across scene loads, which the game
// creates at start-up from "Prefebs/StoreNotice", so it does not depend on
// any screen.
#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Task.h"

namespace vemo {

class StoreNotice : public engine::Behaviour {
public:
    static constexpr const char* TemplatePath = "Prefebs/StoreNotice";
    static constexpr const char* DamagedTerm = "Progress Damaged";
    static constexpr const char* UnsavedTerm = "Progress Not Saved";
    static constexpr double ShowSeconds = 4.0;
    static constexpr double FadeSeconds = 0.5;

    static void Describe(engine::BehaviourType<StoreNotice>&) {}

    // Looks at the store's status every frame; each message is shown once
    // per run, one after the other.
    void Update(float dt) override;

    // The term on screen now, or empty.
    const std::string& Showing() const { return showing_; }

private:
    engine::Task Show(std::string term, bool damage);

    bool toldDamaged_ = false;
    bool toldUnsaved_ = false;
    std::string showing_;
};

}  // namespace vemo
