// The desktop services' own settings, kept in "services.cfg" in the data
// folder, one "key=value" a line:
//
//   cloud-dir=/home/me/Sync/vemo     the cloud folder (relative: to the data folder)
//   account-name=Alice               the player's name on the leaderboard
//   device-id=d-0123456789abcdef     this machine's files in the cloud folder
//   server=https://vemo.example.org  a vemo-server in place of the cloud folder
//
// Missing values get their defaults: the cloud folder "cloud" in the data
// folder, the system user's name, a new random device id (written back so
// it stays).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemo::clients::desktop {

struct ServicesSettings {
    std::filesystem::path cloudDir;
    std::string accountName;
    std::string deviceId;
    // The file's own cloud-dir line, kept as it was when the file is rewritten.
    std::filesystem::path cloudDirLine;
    // The game-services server (empty: the cloud folder serves).
    std::string server;
};

// An http:// or https:// address of at most 2048 bytes without spaces or
// control characters; the reason when refused.
std::optional<std::string> ServerUrlProblem(std::string_view url);

inline constexpr const char* ServicesSettingsFile = "services.cfg";

// Reads the settings file of the data folder; `cloudDirOption` (from the
// command line) wins over its line when not empty. What was wrong with the
// file (a line that does not read, a value refused) goes to `notes`; the
// value then takes its default.
ServicesSettings LoadServicesSettings(const std::filesystem::path& dataDir,
                                      const std::filesystem::path& cloudDirOption,
                                      std::vector<std::string>& notes);
// Writes the settings file (atomically); false with the reason.
bool SaveServicesSettings(const std::filesystem::path& dataDir, const ServicesSettings& settings,
                          std::string& problem);

// The name of the system user running the game, or "Player".
std::string SystemUserName();
// "d-" and 16 random hex digits.
std::string NewDeviceId();

}  // namespace vemo::clients::desktop
