/*
 * Turns the text of a small settings file into a filled-in settings struct and back again. Loading
 * goes line by line, and each value must pass its check before it enters the struct; a refusal
 * adds a note and loading carries on. Gaps are filled only after the whole file has been read, so
 * a default never displaces an accepted value. Loading writes the file itself only when it had to
 * make a new device id. No state is shared between calls.
 */
#include "platform/clients/desktop/ServicesSettings.h"
#include "platform/engine/FileWrite.h"

#include <cstdlib>
#include <random>

#include <pwd.h>
#include <unistd.h>

#include "platform/clients/desktop/CloudFiles.h"

namespace vemo::clients::desktop {

namespace fs = std::filesystem;

namespace {
constexpr size_t SettingsFileLimit = 16 * 1024;
constexpr size_t PathLimit = 4096;
}  // namespace

std::string SystemUserName() {
    std::string name;
    // The passwd entry lives in storage that later lookups may overwrite, so the name is copied at
    // once. USER is asked only when this gives no name.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) {
        name = pw->pw_name;
    }
    if (name.empty()) {
        if (const char* user = std::getenv("USER")) {
            name = user;
        }
    }
    if (name.size() > 32) {
        name.resize(32);
    }
    if (PlayerNameProblem(name)) {
        return "Player";
    }
    return name;
}

std::string NewDeviceId() {
    std::random_device device;
    // Both ends are included, so 0 to 15 matches the 16 characters indexed below. Sixteen such
    // digits give 64 random bits.
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string id = "d-";
    for (int i = 0; i < 16; ++i) {
        id += "0123456789abcdef"[digit(device)];
    }
    return id;
}

ServicesSettings LoadServicesSettings(const fs::path& dataDir, const fs::path& cloudDirOption,
                                      std::vector<std::string>& notes) {
    ServicesSettings settings;
    const fs::path file = dataDir / ServicesSettingsFile;
    std::string text, problem;
    std::error_code ec;
    // With the error code given, a failed check does not throw: it counts as no file, and no note
    // is made.
    if (fs::exists(file, ec)) {
        if (!ReadLimited(file, SettingsFileLimit, text, problem)) {
            notes.push_back(file.string() + ": " + problem + "; the defaults are used");
            text.clear();
        }
    }
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        // Steps past the newline before any `continue`, so skipped lines still advance. A last
        // line without a newline puts start beyond the size, which ends the loop.
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Only the first '=' divides the line, so "cloud-dir=/a=b" gives the value "/a=b". Spaces
        // are not trimmed: "server =" has the key "server ", which is unknown.
        const size_t eq = line.find('=');
        const std::string where = file.string() + ": line " + std::to_string(lineNumber);
        if (eq == std::string::npos) {
            notes.push_back(where + " is not \"key=value\"; it is ignored");
            continue;
        }
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "cloud-dir") {
            if (value.empty() || value.size() > PathLimit ||
                value.find('\0') != std::string::npos) {
                notes.push_back(where + ": the cloud folder is not a usable path; ignored");
            } else {
                settings.cloudDirLine = value;
            }
        } else if (key == "account-name") {
            if (auto why = PlayerNameProblem(value)) {
                notes.push_back(where + ": " + *why + "; the system user's name is used");
            } else {
                settings.accountName = value;
            }
        } else if (key == "device-id") {
            if (auto why = NameProblem(value)) {
                notes.push_back(where + ": the device id is refused (" + *why + ")");
            } else {
                settings.deviceId = value;
            }
        } else if (key == "server") {
            if (auto why = ServerUrlProblem(value)) {
                notes.push_back(where + ": " + *why + "; the cloud folder serves");
            } else {
                settings.server = value;
            }
        } else {
            notes.push_back(where + ": unknown setting \"" + key + "\" is ignored");
        }
    }
    // The command line's folder is used for this run but never enters cloudDirLine, so a save does
    // not write it to the file.
    fs::path cloud = !cloudDirOption.empty() ? cloudDirOption : settings.cloudDirLine;
    if (cloud.empty()) {
        cloud = "cloud";
    }
    // A relative folder from either source is taken from the data folder, not the working
    // directory: "cloud" under "/data" becomes "/data/cloud".
    settings.cloudDir = cloud.is_absolute() ? cloud : dataDir / cloud;
    if (settings.accountName.empty()) {
        settings.accountName = SystemUserName();
    }
    if (settings.deviceId.empty()) {
        settings.deviceId = NewDeviceId();
        // This also writes the account name settled just above, so a name taken from the system is
        // read from the file next time.
        if (!SaveServicesSettings(dataDir, settings, problem)) {
            notes.push_back("the device id cannot be kept: " + problem);
        }
    }
    return settings;
}

bool SaveServicesSettings(const fs::path& dataDir, const ServicesSettings& settings,
                          std::string& problem) {
    // The text is rebuilt from the struct alone, so the player's own comments and unknown keys do
    // not outlive a save.
    std::string text = "# Vemo's online services on this machine\n";
    if (!settings.cloudDirLine.empty()) {
        text += "cloud-dir=" + settings.cloudDirLine.string() + "\n";
    }
    text += "account-name=" + settings.accountName + "\n";
    text += "device-id=" + settings.deviceId + "\n";
    if (!settings.server.empty()) {
        text += "server=" + settings.server + "\n";
    }
    return engine::WriteFileAtomically(dataDir / ServicesSettingsFile, text, problem);
}

std::optional<std::string> ServerUrlProblem(std::string_view url) {
    // A text shorter than the prefix simply compares unequal, since substr from 0 cannot throw.
    // The match is case-sensitive.
    if (url.substr(0, 7) != "http://" && url.substr(0, 8) != "https://") {
        return "the server address must start with http:// or https://";
    }
    if (url.size() > 2048) {
        return "the server address is longer than 2048 bytes";
    }
    for (const char c : url) {
        // Without the cast, a byte such as 0xC3 would be negative where char is signed and be
        // refused as a control character. Refusing newlines also keeps the address on its one line
        // in the settings file.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            return "the server address holds a space or a control character";
        }
    }
    return std::nullopt;
}

}  // namespace vemo::clients::desktop
