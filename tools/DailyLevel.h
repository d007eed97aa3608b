// The puzzle of the day: the same level for every player on a calendar date,
// made from the date alone. Only whole numbers go into it (a seeded SplitMix64
// and integer weights), so every machine and every build of the game, the
// browser's included, makes the same file for the same date. It has one
// solution, and its weekday sets how hard it is: gentle on Monday, hard on
// Sunday.
#pragma once

#include <optional>
#include <string>

#include "board/LevelText.h"
#include "core/CalendarDate.h"
#include "tools/Signals.h"

namespace vemo::tools {

struct DailyLevel {
    CalendarDate date;
    LevelLayout layout;
    LevelSignals signals;
    int attempts = 0;  // candidates made before this one was taken
};

// Throws GameError in the (never seen) case that no candidate had one solution.
DailyLevel MakeDailyLevel(const CalendarDate& date);

}  // namespace vemo::tools
