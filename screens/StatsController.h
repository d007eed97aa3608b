// The statistics screen ("Stats"): levels cleared and time played per pack,
// the whole playing time, hints used and earned, undos, the daily streaks and
// the day of the first game, all read from the store (core/PlayerStats.h).
#pragma once

#include <string>

#include "platform/engine/Behaviour.h"

namespace vemo {

class StatsController : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<StatsController>& type);

    // The value texts are named "StatValue_" followed by a row's name:
    // "Joy" ... "Journey", "Time", "HintsUsed", "HintsEarned", "Undos",
    // "Streak", "BestStreak", "FirstGame".
    void Start() override;
    void BackToMain();
    // Playing time as hours, minutes and seconds: 3725 s -> "1:02:05".
    static std::string FormatSeconds(long long seconds);

private:
    void SetValue(const std::string& row, const std::string& value);
};

}  // namespace vemo
