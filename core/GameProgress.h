// The small versioned progress record of the cloud's diagnostic save paths:
// JOURNEY levels cleared and the total playing time, as "GPv3:<levels>:<ms>".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/DateTime.h"

namespace vemo {

class GameProgress {
public:
    int32_t mClearedLevel = 0;
    engine::TimeSpan mPlayingTime{};

    // The version-3 text; reads TotalPlayingTime, so it moves LoadedTime to now.
    std::string ToString();
    // Throws GameError for a "GPv" text whose fields do not parse.
    static GameProgress FromString(std::string_view text);
    std::vector<uint8_t> ToBytes();
    static GameProgress FromBytes(const std::vector<uint8_t>& bytes);

    // mPlayingTime plus PlayingStretch(); then a new stretch starts now.
    engine::TimeSpan TotalPlayingTime();
    // Takes the other record's time when it is strictly longer.
    void MergeWith(const GameProgress& other);

    // Throws GameError when the stored "PlayedTime" is not a number.
    static GameProgress LoadFromDisk();
    // Raises the stored "ClearedLevel" to mClearedLevel; never lowers it.
    void SaveToDisk() const;
};

// The longest playing time the game counts (some 29,000 years): stored
// totals above it are refused, sums stop at it.
engine::TimeSpan MaxPlayingTime();
// A count of milliseconds as a playing time: not above 0 (or NaN) is none;
// above MaxPlayingTime throws GameError naming `what`.
engine::TimeSpan PlayingTimeFromMilliseconds(double ms, std::string_view what);
// A total with a stretch of play added: never above MaxPlayingTime; a total
// below zero counts as none, and so does a stretch below zero (the clock was
// set back), which must not take played time away.
engine::TimeSpan AddPlayingTimes(engine::TimeSpan total, engine::TimeSpan stretch);
// The longest one stretch of play counts for (a game left open for days is
// not days of play).
inline constexpr double MaxPlayingStretchHours = 24.0;
// The stretch of play since VemoData::MarkLoaded, by the monotonic clock:
// never below zero, never above MaxPlayingStretchHours.
engine::TimeSpan PlayingStretch();
// Adds PlayingStretch() to "PlayedTime" and returns the new total; the
// stretch's start is left as it is. A stored text that is no number, or too
// large, throws GameError and stores nothing.
engine::TimeSpan AddStoredPlayingTime();

}  // namespace vemo
