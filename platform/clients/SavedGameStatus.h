// Result codes of the game-services client's saved-game operations. Only
// Success (and SavedGameSelected for the selection screen) counts as success;
// every other code is a failure. The names are what the diagnostic log lines
// print.
#pragma once

#include <string_view>

namespace vemo::clients {

enum class SavedGameRequestStatus {
    Success,
    TimeoutError,
    AuthenticationError,
    BadInputError,
    InternalError,
};

enum class SelectUIStatus {
    SavedGameSelected,
    UserClosedUI,
    TimeoutError,
    AuthenticationError,
    BadInputError,
    InternalError,
};

// Where an open looks for the saved game first.
enum class DataSource {
    ReadCacheOrNetwork,
    ReadNetworkOnly,
};

// Which version an open keeps when the device and the cloud disagree.
enum class ConflictResolutionStrategy {
    UseLongestPlaytime,
};

std::string_view ToString(SavedGameRequestStatus status);
std::string_view ToString(SelectUIStatus status);

}  // namespace vemo::clients
