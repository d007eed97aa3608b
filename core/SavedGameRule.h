// The one rule that settles a saved game written by two devices that each
// started from the same version without seeing the other's write: the
// longest played time wins; then the later write; then the device id, so
// every reader (the cloud folder on each machine, the game-services server)
// picks the same copy. Header only, so the server shares it without linking
// any game code.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

namespace vemo {

struct SavedGameStamp {
    uint64_t version = 0;
    int64_t playedMs = 0;
    int64_t modifiedTicks = 0;
    std::string_view device;
};

// True when `a` is the copy to keep over `b`: the newer version, and among
// copies of one version the rule above.
inline bool SavedGameSupersedes(const SavedGameStamp& a, const SavedGameStamp& b) {
    return std::tie(a.version, a.playedMs, a.modifiedTicks, a.device) >
           std::tie(b.version, b.playedMs, b.modifiedTicks, b.device);
}

// The crossed write itself: both copies claim the same version.
inline bool SavedGameWinsCrossedWrite(SavedGameStamp a, SavedGameStamp b) {
    a.version = b.version = 0;
    return SavedGameSupersedes(a, b);
}

}  // namespace vemo
