/*
 * Keeps the player's running counters in the encrypted store and gathers them into one Statistics
 * value. Writers read the old number, add to it and store the sum, while Read fetches the lot
 * again, so nothing is held in memory between calls. A missing or undecodable entry falls back to
 * the default given here, and a negative count or time reads as zero.
 */
#include "core/PlayerStats.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/NumberText.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"

namespace vemo::PlayerStats {

namespace {

// The order fixes which index of the arrays in Statistics belongs to which pack.
constexpr std::array<LevelPack, Packs> AllPacks{LevelPack::JOY, LevelPack::RELAX, LevelPack::HAPPY,
                                                LevelPack::DELIGHT, LevelPack::JOURNEY};

// Guards the upper end only, which suffices because Count passes a positive `b`. Testing against
// max - b avoids the overflow itself: for 2147483640 + 10 the limit is 2147483637, so the result
// is 2147483647.
int SaturatingAdd(int a, int b) {
    if (b > 0 && a > std::numeric_limits<int>::max() - b) {
        return std::numeric_limits<int>::max();
    }
    return a + b;
}

}  // namespace

void Count(std::string_view key, int n) {
    if (n <= 0) {
        return;
    }
    // A negative stored count restarts from 0.
    const int stored = std::max(0, SecurePlayerPrefs::GetInt(key, 0));
    SecurePlayerPrefs::SetInt(key, SaturatingAdd(stored, n));
}

std::string_view PackTimeKey(LevelPack pack) {
    switch (pack) {
        case LevelPack::JOY:
            return VemoData::PlayedSecondsJoy;
        case LevelPack::RELAX:
            return VemoData::PlayedSecondsRelax;
        case LevelPack::HAPPY:
            return VemoData::PlayedSecondsHappy;
        case LevelPack::DELIGHT:
            return VemoData::PlayedSecondsDelight;
        // JOURNEY and any value without a case of its own share this key.
        default:
            return VemoData::PlayedSecondsJourney;
    }
}

void AddPackSeconds(LevelPack pack, int seconds) {
    Count(PackTimeKey(pack), seconds);
}

void StampFirstGame(int dayNumber) {
    // Negative means no day is stored, so a negative `dayNumber` is not written and later calls
    // leave the first day alone.
    if (SecurePlayerPrefs::GetInt(VemoData::FirstGameDay, -1) < 0 && dayNumber >= 0) {
        SecurePlayerPrefs::SetInt(VemoData::FirstGameDay, dayNumber);
    }
}

Statistics Read(int today) {
    Statistics s;
    for (int i = 0; i < Packs; ++i) {
        s.cleared[i] =
            std::max(0, SecurePlayerPrefs::GetInt(Util::ClearedLevelKeyOf(AllPacks[i]), 0));
        s.size[i] = Util::TotalLevelOf(AllPacks[i]);
        s.packSeconds[i] = std::max(0, SecurePlayerPrefs::GetInt(PackTimeKey(AllPacks[i]), 0));
    }
    const std::optional<double> ms =
        ParseDouble(SecurePlayerPrefs::GetString(VemoData::PlayedTime, "0"));
    // Text that does not parse, a negative number and NaN all give 0, since NaN > 0 is false.
    s.playedMilliseconds = ms && *ms > 0 ? *ms : 0;
    s.hintsUsed = std::max(0, SecurePlayerPrefs::GetInt(VemoData::HintsUsed, 0));
    s.hintsEarned = std::max(0, SecurePlayerPrefs::GetInt(VemoData::HintsEarned, 0));
    s.undos = std::max(0, SecurePlayerPrefs::GetInt(VemoData::UndoCount, 0));
    s.streaks = DailyRecord::Streaks(today);
    s.firstGameDay = SecurePlayerPrefs::GetInt(VemoData::FirstGameDay, -1);
    return s;
}

}  // namespace vemo::PlayerStats
