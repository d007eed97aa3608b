// The main menu's and the attendance card's decisions as plain functions
// over numbers: the pack table, the JOURNEY lock, the rating prompt's
// states, the progress texts, the new-level badges, the achievements a total
// earns, the spinner's turn and when the attendance card opens.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/Enums.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Math.h"

namespace vemo::MainRules {

struct PackInfo {
    LevelPack pack;
    int size;
    std::string_view countKey;    // levels the player has been shown
    std::string_view clearedKey;  // highest cleared level
    std::string_view term;        // the pack's title
};

// The five packs in index order (0 JOY ... 4 JOURNEY).
const std::array<PackInfo, 5>& Packs();
// The pack of a button's index, or null for an index outside 0..4.
const PackInfo* PackAt(int index);

// Stamps that unlock JOURNEY without a cleared JOURNEY level.
inline constexpr int AttendanceDaysToUnlock = 7;
// Total cleared levels from which the attendance card runs.
inline constexpr int AttendanceFromCleared = 5;

bool JourneyUnlocked(int clearedJourney, int attendDays);

// How far the two title pieces may swing away from their places in opposite
// directions: `wanted` at most, less where the canvas edge (with `margin`)
// or, when the pieces share rows, the other piece (kept `margin` apart)
// comes first. Rectangles in canvas units, top-left origin, y down.
float SwayReach(const engine::CanvasRect& a, const engine::CanvasRect& b, float wanted,
                float margin, float canvasWidth);

// The rating prompt opens at the main menu's start.
bool RateDialogOpens(int reviewReq, int totalCleared);
// The state "Later" leaves: 0 -> 2 -> 3 -> 1, anything else 1.
int RateLaterState(int reviewReq);

// "12  /  200": cleared, two spaces, a slash, two spaces, the pack's size.
std::string ProgressText(int cleared, int size);

// A pack gained levels since the player last saw its button.
bool AnnounceNewLevels(int storedCount, int size);

// The thresholds (100 ... 500) whose achievement a total has earned.
std::vector<int> EarnedAchievements(int totalCleared);

// The spinner turns at 100 degrees a second towards 180, then 360, and on.
struct Spinner {
    float angle = 0;   // degrees, 0 to 360
    float target = 0;  // degrees
};
Spinner SpinnerStep(Spinner spinner, float dt);

// A local date as the number YYYYMMDD (numbers in the order of the dates).
int DateNumber(engine::DateTime date);

// The attendance card opens and stamps today: after the fifth cleared level,
// before JOURNEY is open, and on a date later than the last stamp's
// (`attendDate`, YYYYMMDD). A store from before the date was kept (0) goes by
// the day of the year of the last stamp instead.
bool AttendanceOpens(int totalCleared, int clearedJourney, int attendDays, int attendDay,
                     int attendDate, engine::DateTime today);

}  // namespace vemo::MainRules
