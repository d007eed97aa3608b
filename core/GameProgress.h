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

    // mPlayingTime plus the time since VemoData::LoadedTime; then LoadedTime = now.
    engine::TimeSpan TotalPlayingTime();
    // Takes the other record's time when it is strictly longer.
    void MergeWith(const GameProgress& other);

    // Throws GameError when the stored "PlayedTime" is not a number.
    static GameProgress LoadFromDisk();
    // Raises the stored "ClearedLevel" to mClearedLevel; never lowers it.
    void SaveToDisk() const;
};

}  // namespace vemo
