// The player's own levels: one file in the level format each, in a folder of
// the data folder ("levels/"), named "level-N.txt" by the game. A level is
// written whole or not at all (a full disk keeps the old file and says why);
// reading takes at most MaxMyLevels files of at most MaxLevelBytes each and
// passes over anything else in the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "board/LevelText.h"

namespace vemo {

inline constexpr const char* MyLevelsFolderName = "levels";
inline constexpr size_t MaxMyLevels = 500;

class MyLevels {
public:
    explicit MyLevels(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Inside a data folder.
    static MyLevels In(const std::filesystem::path& dataFolder) {
        return MyLevels(dataFolder / MyLevelsFolderName);
    }

    struct Entry {
        std::string name;  // "level-3"
        int number = 0;    // 3
    };

    // The saved levels by number, oldest first; the folder's other files are
    // passed over, and no more than MaxMyLevels are taken.
    std::vector<Entry> List() const;

    // A saved level, or nothing with `error` saying why (no such level, a
    // file that is no level, a name that is none of ours).
    std::optional<LevelLayout> Load(const std::string& name, std::string& error) const;

    // Saves a new level under the next free number, or over `name` when one
    // is given; returns its name, or nothing with `error` (the disk is full,
    // the folder cannot be made, MaxMyLevels already saved).
    std::optional<std::string> Save(const LevelLayout& level, std::string& error,
                                    const std::string& name = {}) const;

    // Deletes a saved level; false with `error` when it could not be.
    bool Delete(const std::string& name, std::string& error) const;

    // The number of a name of ours ("level-12" -> 12), 0 for anything else.
    static int NumberOf(const std::string& name);

private:
    std::filesystem::path FileOf(int number) const;
    std::filesystem::path folder_;
};

}  // namespace vemo
