/*
 * Turns a solved level or daily puzzle into changes of the save store and a report of what
 * happened. StoreClear and StoreDailyClear each open one transaction, do their bookkeeping inside
 * it and commit at the end; RecordClear and AwardHint are the steps a level clear is made of. The
 * Progress passed in is updated along with the store, so later questions such as ShouldOfferSave
 * see the state after the clear. The hint rules at the end work on the hint state in VemoData.
 */
#include "board/ClearRules.h"

#include <algorithm>
#include <limits>

#include "core/CalendarDate.h"
#include "core/DailyRecord.h"
#include "core/GameError.h"
#include "core/GameProgress.h"
#include "core/PlayerStats.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/engine/Log.h"

namespace vemo::ClearRules {

namespace {

// Counts read from the store may stand at the end of the int range.
int OneMore(int n) {
    return n < std::numeric_limits<int>::max() ? n + 1 : n;
}

}  // namespace

Progress ReadProgress() {
    return {Util::CurrentLevelInPack(), Util::ClearedLevel(), Util::TotalClearedLevel(), false};
}

ClearReport RecordClear(Progress& progress, LevelPack pack) {
    ClearReport report;
    // A replay of a level already cleared skips this block, so it cannot raise the total, the
    // score or the hint count.
    if (progress.currentLevel > progress.clearedLevel) {
        report.firstClear = true;
        progress.needIncreaseHintGetCount = true;
        progress.clearedLevel = progress.currentLevel;
        SecurePlayerPrefs::SetInt(Util::ClearedLevelKeyOf(pack), progress.clearedLevel);
        progress.totalClearedLevel = OneMore(progress.totalClearedLevel);
        report.leaderboardScore = progress.totalClearedLevel;
        const int total = progress.totalClearedLevel;
        if (total % 100 == 0 && total >= 100 && total <= 500) {
            report.achievementLevels = total;
        }
    }
    // progress.currentLevel itself keeps the level just cleared; ShouldOfferSave compares it with
    // clearedLevel afterwards.
    SecurePlayerPrefs::SetInt(Util::CurrentLevelKeyOf(pack), OneMore(progress.currentLevel));
    return report;
}

ClearReport StoreClear(Progress& progress, LevelPack pack, engine::DateTime now) {
    // Opened before the first write, so that the writes below belong to one batch.
    SecurePlayerPrefs::Transaction clear;
    ClearReport report = RecordClear(progress, pack);
    // The && keeps AwardHint from running at all on a replay, since the call itself moves the
    // count.
    report.hintEarned = progress.needIncreaseHintGetCount && AwardHint();
    try {
        // The time is added before the mark moves. If adding throws, MarkLoaded is skipped and the
        // stretch not yet added still runs from the old mark.
        AddStoredPlayingTime();
        VemoData::MarkLoaded(now);
    } catch (const GameError& e) {
        engine::Log(std::string("Vemo: level clear: ") + e.what());
    }
    report.stored = clear.Commit();
    return report;
}

int DayOfDate(engine::DateTime now) {
    // The time of day is dropped, so any two moments of one date give the same number.
    return DayNumber(CalendarDate{now.Year(), now.Month(), now.Day()});
}

DailyClearReport StoreDailyClear(int puzzleDay, engine::DateTime now) {
    SecurePlayerPrefs::Transaction clear;
    DailyClearReport report;
    const int today = DayOfDate(now);
    // A past day's puzzle may be played, but only today's counts.
    if (puzzleDay == today) {
        report.stamped = DailyRecord::RecordSolved(today);
    }
    try {
        AddStoredPlayingTime();
        VemoData::MarkLoaded(now);
    } catch (const GameError& e) {
        engine::Log(std::string("Vemo: puzzle of the day: ") + e.what());
    }
    // Commits even when no stamp was made, because the playing time still has to be kept.
    report.stored = clear.Commit();
    return report;
}

// Three calls from a count of 0 go 1, 2, 3; the third adds a hint and sets the count back to 0.
// With the stock exactly at HintMax the count is cleared instead, so clears made with a full stock
// are not saved up.
bool AwardHint() {
    int count = SecurePlayerPrefs::GetInt(VemoData::HintGetCount, 0);
    if (count <= 2) {
        count += 1;
        SecurePlayerPrefs::SetInt(VemoData::HintGetCount, count);
    }
    const int hints = SecurePlayerPrefs::GetInt(VemoData::NumHint, 0);
    if (hints == VemoData::HintMax) {
        SecurePlayerPrefs::SetInt(VemoData::HintGetCount, 0);
        return false;
    }
    if (count == 3 && hints <= VemoData::HintMax - 1) {
        SecurePlayerPrefs::SetInt(VemoData::NumHint, hints + 1);
        PlayerStats::Count(VemoData::HintsEarned);
        SecurePlayerPrefs::SetInt(VemoData::HintGetCount, 0);
        return true;
    }
    return false;
}

bool ShouldOfferSave(const Progress& progress, bool signedIn) {
    return progress.currentLevel == progress.clearedLevel && progress.totalClearedLevel == 10 &&
           !signedIn;
}

}  // namespace vemo::ClearRules

namespace vemo::HintRules {

bool ShouldNudge(engine::TimeSpan playedTime, bool isHintBlinking, int numHint,
                 bool rewardedVideoLoaded) {
    return playedTime.TotalMinutes() > NudgeAfterMinutes && !isHintBlinking &&
           (numHint >= 2 || rewardedVideoLoaded);
}

bool RevealOnPress(int blockIndex) {
    auto& list = VemoData::HintList;
    // When the pressed block's hint is already shown, isHint stays set, so the pending hint can
    // still go to another block.
    if (!VemoData::isHint || std::find(list.begin(), list.end(), blockIndex) != list.end()) {
        return false;
    }
    list.push_back(blockIndex);
    VemoData::isHint = false;
    return true;
}

}  // namespace vemo::HintRules
