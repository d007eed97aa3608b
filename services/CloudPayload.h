// The text of the cloud saved game "SavedGame": the cleared levels of every
// pack and the playing time, "JOURNEY:ms:RELAX:HAPPY:DELIGHT:JOY". Saves
// written by older versions of the game carry only "JOURNEY:ms" or the first
// five fields. A player who has solved a puzzle of the day adds a seventh,
// "LAST/RUN/BEST" (the last day stamped, the streak ending on it, the best
// streak); a player who has not writes the six fields as before, which every
// version reads. The cloud folder is outside input, so the reader is strict:
// anything that is not exactly one of the four forms is refused with the
// reason, never half-read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DailyRecord.h"

namespace vemo {

struct CloudProgress {
    int32_t journey = 0;
    // Milliseconds, rounded to the nearest whole one.
    int64_t playedMs = 0;
    // Absent in the older forms: 0.
    int32_t relax = 0;
    int32_t happy = 0;
    int32_t delight = 0;
    int32_t joy = 0;
    // Only in the seven-field form.
    std::optional<DailyCloud> daily;
    // 2, 5, 6 or 7.
    int fields = 6;
};

struct CloudPayloadResult {
    std::optional<CloudProgress> progress;
    // Why the text was refused (empty when it was read).
    std::string problem;
};

// Larger than any saved game the game writes by a wide margin.
inline constexpr size_t CloudPayloadLimit = 256;
// About 3 000 years of play: a larger stored time is not ours.
inline constexpr double PlayedTimeLimitMs = 1e14;

// Reads the saved game's bytes (UTF-8, plain ASCII). A count must be plain
// decimal digits within its pack's number of levels; the time plain decimal
// (a fraction and an exponent allowed, as the game writes it), finite, not
// negative and within PlayedTimeLimitMs.
CloudPayloadResult ParseCloudPayload(std::string_view text);
CloudPayloadResult ParseCloudPayload(const std::vector<uint8_t>& bytes);

// The six-field text, or the seven-field one with `daily`; `playedTime` is
// the stored "PlayedTime" text itself.
std::string BuildCloudPayload(int32_t journey, std::string_view playedTime, int32_t relax,
                              int32_t happy, int32_t delight, int32_t joy,
                              const std::optional<DailyCloud>& daily = std::nullopt);

}  // namespace vemo
