// The player's own record for the statistics screen: counters the game keeps
// as it is played (hints used and earned, undos, playing time per pack, the
// day of the first game) and their reading together with the progress and
// the streaks the store already holds. Everything lives in the encrypted
// store; nothing is read from logs.
#pragma once

#include <array>
#include <string_view>

#include "core/DailyRecord.h"
#include "core/Enums.h"

namespace vemo::PlayerStats {

inline constexpr int Packs = 5;

// Adds `n` to the counter under `key` ("HintsUsed", "HintsEarned",
// "UndoCount"); a counter at the end of the int range stays there.
void Count(std::string_view key, int n = 1);
// The whole seconds played on the boards of `pack` ("PlayedSecondsJoy" ...).
std::string_view PackTimeKey(LevelPack pack);
void AddPackSeconds(LevelPack pack, int seconds);
// Stores `dayNumber` (core/CalendarDate.h) as the day of the first game
// unless one is stored.
void StampFirstGame(int dayNumber);

struct Statistics {
    std::array<int, Packs> cleared{};
    std::array<int, Packs> size{};
    std::array<int, Packs> packSeconds{};
    double playedMilliseconds = 0;  // "PlayedTime", the whole game
    int hintsUsed = 0;
    int hintsEarned = 0;
    int undos = 0;
    DailyStreaks streaks;
    int firstGameDay = -1;  // -1: none stored
};
// Everything the screen shows, read from the store; `today` decides whether
// the daily streak is still open.
Statistics Read(int today);

}  // namespace vemo::PlayerStats
