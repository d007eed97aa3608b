// The files of the desktop cloud folder, a plain folder that the player may
// point at one their own sync tool keeps in step between machines:
//
//   <cloud>/accounts/<account>/saves/<saved game>/<device>.vsave
//   <cloud>/accounts/<account>/<device>.vprofile
//   <cloud>/broken/...            files that did not read, set aside
//
// Every machine writes only its own files (one per saved game and one
// profile), each written whole to a temporary file, flushed and renamed over
// the old one, so a reader sees the old or the new file and never half of
// one, and a sync tool never has two machines writing the same file.
//
// Everything in the folder is outside input: names are checked before they
// become paths, sizes before anything is read, and the formats are parsed
// strictly; a file that does not read is reported and set aside, never used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clients/AccountClient.h"

namespace vemo::clients::desktop {

// Upper bounds of what the folder may hold.
inline constexpr size_t SavedGameDataLimit = 64 * 1024;
inline constexpr size_t SavedGameFileLimit = SavedGameDataLimit + 4096;
inline constexpr size_t ProfileFileLimit = 64 * 1024;
inline constexpr size_t TextFieldLimit = 200;
inline constexpr size_t NameLimit = 64;
inline constexpr size_t ProfileEntryLimit = 64;
// Files looked at per listing; a folder with more is not ours.
inline constexpr size_t ListingLimit = 1000;

// A saved game's name, a device id or a leaderboard or achievement id: 1 to
// 64 of A-Z a-z 0-9 "_" "-" ".", not starting with "." (so no "..", no
// folder, no hidden file). The reason when refused.
std::optional<std::string> NameProblem(std::string_view name);
// A player's name: 1 to PlayerNameLimit bytes of UTF-8 without control
// characters.
using clients::PlayerNameLimit;
std::optional<std::string> PlayerNameProblem(std::string_view name);
// The folder name of an account: the name in lower case, letters and digits
// kept, every other byte as "_" and two hex digits ("Jean Luc" -> "jean_20luc").
std::string AccountKey(std::string_view playerName);

struct SavedGameFile {
    std::string name;
    uint64_t version = 0;
    int64_t playedMs = 0;
    std::string description;
    std::string writer;  // the player's name on the machine that wrote it
    std::string device;
    int64_t modifiedTicks = 0;  // local date-time ticks of the write
    std::vector<uint8_t> data;
};

struct ProfileFile {
    std::string name;
    std::string device;
    std::map<std::string, int64_t> bestScores;    // leaderboard id -> score
    std::map<std::string, int64_t> achievements;  // achievement id -> unlock ticks
};

std::string FormatSavedGame(const SavedGameFile& file);
// nullopt, with the reason in `problem`, for anything but the exact format.
std::optional<SavedGameFile> ParseSavedGame(std::string_view text, std::string* problem = nullptr);
std::string FormatProfile(const ProfileFile& file);
std::optional<ProfileFile> ParseProfile(std::string_view text, std::string* problem = nullptr);

// Reads a whole file of at most `limit` bytes; a larger one is refused
// before any of it is read. False with the reason.
bool ReadLimited(const std::filesystem::path& file, size_t limit, std::string& out,
                 std::string& problem);

// The cloud folder itself.
class CloudFolder {
public:
    // A read-only folder (support tools) reports broken files and leaves them.
    explicit CloudFolder(std::filesystem::path root, bool readOnly = false)
        : root_(std::move(root)), readOnly_(readOnly) {}
    const std::filesystem::path& Root() const { return root_; }

    // The folder holds its "accounts" folder and takes a file: false with
    // the reason. `create` makes the folders first (signing in does; later
    // work does not, so a share that went away is not refilled on the disk
    // under its mount point).
    bool Usable(std::string& problem, bool create = false) const;

    std::filesystem::path AccountDir(std::string_view accountKey) const;
    std::filesystem::path SavedGameDir(std::string_view accountKey, std::string_view name) const;
    std::filesystem::path SavedGamePath(std::string_view accountKey, std::string_view name,
                                        std::string_view device) const;
    std::filesystem::path ProfilePath(std::string_view accountKey, std::string_view device) const;

    // Every machine's copy of one saved game that reads; the others are set
    // aside and named in `problems`.
    std::vector<SavedGameFile> Versions(std::string_view accountKey, std::string_view name,
                                        std::vector<std::string>& problems) const;
    // The saved games of an account (names), at most ListingLimit.
    std::vector<std::string> SavedGameNames(std::string_view accountKey) const;
    // Every profile in the folder that reads, by account key.
    std::multimap<std::string, ProfileFile> Profiles(std::vector<std::string>& problems) const;
    // The account folders there are.
    std::vector<std::string> AccountKeys() const;

    // Moves a file that did not read into broken/ under a name of its own.
    void SetAside(const std::filesystem::path& file) const;

    // Every file and folder in the cloud folder is reached from its root one
    // folder at a time, never through a link: a link anywhere on the path
    // (an account, its saves, a saved game, broken/) is refused, so nothing
    // outside the folder is read, written, set aside or removed.
    // Reads a plain file of at most `limit` bytes (ReadLimited's rules);
    // `missing` says whether it failed because the file is not there.
    bool Read(const std::filesystem::path& file, size_t limit, std::string& out,
              std::string& problem, bool* missing = nullptr) const;
    // Writes a file as engine::WriteFileAtomically does (whole, flushed, renamed
    // into place), making its folders first.
    bool Write(const std::filesystem::path& file, std::string_view bytes,
               std::string& problem) const;
    bool MakeFolder(const std::filesystem::path& dir, std::string& problem) const;
    // Removes a folder and all in it.
    bool RemoveFolder(const std::filesystem::path& dir, std::string& problem) const;
    // Removes the temporaries of `file` that a game killed in the middle of a
    // write left beside it (never the file itself).
    void RemoveStaleTemporaries(const std::filesystem::path& file) const;

private:
    std::filesystem::path root_;
    bool readOnly_ = false;
};

// The copy an open keeps: the newest version; when machines wrote the same
// version (each from what it had read, without seeing the other's), the one
// with the longest played time; then the latest write; then the device id,
// so every machine picks the same.
const SavedGameFile* ResolveVersions(const std::vector<SavedGameFile>& versions);

}  // namespace vemo::clients::desktop
