// What the game-services client tells about one saved game, and the changes a
// commit writes with its data.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/DateTime.h"

namespace vemo::clients {

struct SavedGameMetadata {
    // Empty for the "new saved game" entry of the selection screen.
    std::string fileName;
    std::string description;
    engine::TimeSpan totalTimePlayed;
    engine::DateTime lastModifiedTimestamp;
    // True for the metadata an open hands back: only an open saved game can be
    // read or committed.
    bool isOpen = false;
};

// A commit's metadata changes; an absent field keeps its stored value.
struct SavedGameMetadataUpdate {
    std::optional<std::string> description;
    std::optional<engine::TimeSpan> playedTime;
};

}  // namespace vemo::clients
