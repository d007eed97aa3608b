/*
 * Forwards the playing-time count to the progress code and tests whether a return needs a sync.
 */
#include "screens/PlayedTime.h"

#include "core/GameProgress.h"

namespace vemo::PlayedTime {

engine::TimeSpan AddPlayingTime() {
    return AddStoredPlayingTime();
}

bool ShouldSyncOnReturn(engine::TimeSpan sinceLoaded, bool signedIn) {
    return sinceLoaded.TotalMinutes() > SyncAfterHours * 60.0 && signedIn;
}

}  // namespace vemo::PlayedTime
