#include "screens/PlayedTime.h"

#include <string>

#include "core/GameError.h"
#include "core/NumberText.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"

namespace vemo::PlayedTime {

engine::TimeSpan AddPlayingTime(engine::DateTime now) {
    const engine::TimeSpan elapsed = now - VemoData::LoadedTime;
    const std::string stored = SecurePlayerPrefs::GetString(VemoData::PlayedTime, "0");
    const std::optional<double> ms = ParseDouble(stored);
    if (!ms) {
        throw GameError("the stored playing time \"" + stored +
                        "\" is not a number: it was left as it is");
    }
    const engine::TimeSpan total = engine::TimeSpan::FromMilliseconds(*ms) + elapsed;
    SecurePlayerPrefs::SetString(VemoData::PlayedTime, FormatDouble(total.TotalMilliseconds()));
    return total;
}

bool ShouldSyncOnReturn(engine::TimeSpan sinceLoaded, bool signedIn) {
    return sinceLoaded.TotalMinutes() > SyncAfterHours * 60.0 && signedIn;
}

}  // namespace vemo::PlayedTime
