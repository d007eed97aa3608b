// Tells the player, once, in the game, when the save store was found damaged
// (now, or at an earlier start whose notice the player never saw) or cannot
// save: a short localised message over everything for a few
// seconds. It sits on an object kept across scene loads, which the game
// creates at start-up from "Prefebs/StoreNotice", so it does not depend on
// any screen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/Enums.h"

#include "platform/engine/Behaviour.h"
#include "platform/engine/Task.h"

namespace vemo {

class StoreNotice : public engine::Behaviour {
public:
    static constexpr const char* TemplatePath = "Prefebs/StoreNotice";
    static constexpr const char* DamagedTerm = "Progress Damaged";
    static constexpr const char* UnsavedTerm = "Progress Not Saved";
    static constexpr const char* RestoredTerm = "Progress Restored";
    static constexpr double ShowSeconds = 4.0;
    static constexpr double FadeSeconds = 0.5;

    static void Describe(engine::BehaviourType<StoreNotice>&) {}

    // The cloud save brought these packs' cleared levels back after the
    // store had lost changes: told next, with each pack's count, since what
    // the cloud does not hold (hints, counters) stays as the store had it.
    using PackCounts = std::vector<std::pair<LevelPack, int>>;
    static void TellRestored(PackCounts packs);
    static const PackCounts& RestoredToTell();

    // Looks at the store's status every frame; each message is shown once
    // per run, one after the other.
    void Update(float dt) override;

    // The term on screen now, or empty.
    const std::string& Showing() const { return showing_; }

private:
    engine::Task Show(std::string term, std::string detail, bool damage);

    bool toldDamaged_ = false;
    bool toldUnsaved_ = false;
    std::string showing_;
};

}  // namespace vemo
