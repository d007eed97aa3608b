// The game-services identifiers of the leaderboard and the five achievements;
// the values are deployment settings of the build.
#pragma once

#include "Deployment.h"

namespace vemo {

struct GPGIDs {
    static constexpr const char* leaderboard_cleared_level = deployment::LeaderboardClearedLevel;
    static constexpr const char* achievement_clear_100_levels = deployment::AchievementClear100;
    static constexpr const char* achievement_clear_200_levels = deployment::AchievementClear200;
    static constexpr const char* achievement_clear_300_levels = deployment::AchievementClear300;
    static constexpr const char* achievement_clear_400_levels = deployment::AchievementClear400;
    static constexpr const char* achievement_clear_500_levels = deployment::AchievementClear500;

    // The achievement a total of exactly 100, 200, 300, 400 or 500 cleared
    // levels unlocks; null for any other total.
    static constexpr const char* AchievementFor(int totalCleared) {
        switch (totalCleared) {
            case 100:
                return achievement_clear_100_levels;
            case 200:
                return achievement_clear_200_levels;
            case 300:
                return achievement_clear_300_levels;
            case 400:
                return achievement_clear_400_levels;
            case 500:
                return achievement_clear_500_levels;
            default:
                return nullptr;
        }
    }
};

}  // namespace vemo
