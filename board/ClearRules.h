// What a level clear changes and reports, apart from its effects on screen:
// the pack's cleared and current levels, the leaderboard score and the
// achievement a total earns, the free hint of every third first-time clear,
// and whether to offer the cloud save.
#pragma once

#include <optional>

#include "core/Enums.h"
#include "platform/engine/DateTime.h"

namespace vemo::ClearRules {

// The play screen's view of the pack's progress, read when it starts.
struct Progress {
    int currentLevel = 1;
    int clearedLevel = 0;
    int totalClearedLevel = 0;
    bool needIncreaseHintGetCount = false;
};

// Read from the save store for the current pack.
Progress ReadProgress();

struct ClearReport {
    bool firstClear = false;
    // The new total of cleared levels to report as the leaderboard score
    // (first clears only).
    std::optional<int> leaderboardScore;
    // 100, 200, 300, 400 or 500 when the new total is exactly that.
    std::optional<int> achievementLevels;
    // The clear earned a free hint (StoreClear only).
    bool hintEarned = false;
    // The store has it all durably (StoreClear only); when false it keeps
    // the clear in memory and writes it with the next write that works.
    bool stored = true;
};

// Stores the clear of `progress.currentLevel` in `pack`: a first clear raises
// the cleared level and the total; every clear stores currentLevel + 1 as the
// pack's current level (also past the pack's last level).
ClearReport RecordClear(Progress& progress, LevelPack pack);

// The whole bookkeeping of one clear as one batch of the save store, kept
// all or nothing: RecordClear, for a first clear AwardHint, and the playing
// time so far added to "PlayedTime" (VemoData::LoadedTime moves to `now`, so
// the next focus loss does not count it again). A stored playing time that
// cannot be added to is logged and left as it is; the rest is stored.
ClearReport StoreClear(Progress& progress, LevelPack pack, engine::DateTime now);

// The clear of the puzzle of the day shown for day `puzzleDay`: when that is
// the clock's day `now` it is stamped solved (DailyRecord: only a day later
// than the last stamp counts), and the playing time is added as for a level.
// No pack's progress moves. One batch of the store; true when stored.
struct DailyClearReport {
    bool stamped = false;  // the day went into the record
    bool stored = true;
};
DailyClearReport StoreDailyClear(int puzzleDay, engine::DateTime now);

// The day number (core/CalendarDate.h) of a local date-time.
int DayOfDate(engine::DateTime now);

// The free-hint count after a first-time clear. Returns true when a hint was
// earned (the "NumHint" stock went up by one).
bool AwardHint();

// Offer the cloud save after a clear: the newest cleared level, exactly 10
// levels cleared in all, and not signed in.
bool ShouldOfferSave(const Progress& progress, bool signedIn);

}  // namespace vemo::ClearRules

namespace vemo::HintRules {

// How long the player may idle before the hint button pulses.
inline constexpr double NudgeAfterMinutes = 3.0;

// The hint button should start pulsing: idle strictly longer than three
// minutes, not pulsing already, and a hint to use (two or more in stock, or
// a rewarded video ready to earn one).
bool ShouldNudge(engine::TimeSpan playedTime, bool isHintBlinking, int numHint,
                 bool rewardedVideoLoaded);

// A pending hint is revealed on the pressed block unless that block's hint is
// already shown. Updates VemoData (HintList, isHint) and returns true when
// the block's hint cells should start blinking.
bool RevealOnPress(int blockIndex);

}  // namespace vemo::HintRules
