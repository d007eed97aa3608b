// The playing-time counter kept in "PlayedTime" (milliseconds as the decimal
// text of a double) and the rule for synchronising after a long absence.
#pragma once

#include "platform/engine/DateTime.h"

namespace vemo::PlayedTime {

// Back after more than this since the last reset of the loaded time, a
// signed-in player's progress is synchronised with the cloud.
inline constexpr double SyncAfterHours = 1.0;

// Adds the stretch of play since VemoData::MarkLoaded (by the monotonic
// clock, at most a day) to the stored total and returns the new total. A
// stored text that is no number throws GameError and stores nothing. The
// stretch's start is left as it is.
engine::TimeSpan AddPlayingTime();

// The player came back: strictly more than an hour since the loaded time,
// and signed in.
bool ShouldSyncOnReturn(engine::TimeSpan sinceLoaded, bool signedIn);

}  // namespace vemo::PlayedTime
