// What the command line asks of the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Enums.h"

namespace vemo::app {

// The scene the game opens with when no --scene is given: the title, which
// sets the game up and goes on to the main menu.
inline constexpr const char* DefaultScene = "Init";
// The scene --pack/--level open when no --scene is given.
inline constexpr const char* PlayScene = "Play";

struct Settings {
    bool help = false;
    bool headless = false;
    int width = 540;  // window points, or headless canvas pixels
    int height = 960;
    bool sizeGiven = false;               // --windowed: else the window reopens as it was left
    std::filesystem::path dataDir;        // empty: the system's folder for the game
    std::filesystem::path screenshotDir;  // empty: the data folder
    std::filesystem::path cloudDir;       // empty: services.cfg's, or cloud/ in the data folder
    std::string server;                   // empty: services.cfg's server=, or the cloud folder
    std::filesystem::path script;         // empty: play interactively
    std::string scene = DefaultScene;
    bool sceneGiven = false;
    // A level to open straight away; both or neither.
    std::optional<LevelPack> pack;
    std::optional<int> level;
    // --play CODE: a level's share code to play at once; read when the game
    // starts, so that a bad one is told and the game goes on at the main menu.
    std::optional<std::string> playCode;
    // The seed of the game's dice (the palette a level is shown in, and
    // every other draw); none: a fresh one from the system at every start.
    std::optional<uint64_t> seed;
};

// Parses the arguments after the program name. On a mistake returns false
// with a message for the player in `error`.
bool ParseSettings(const std::vector<std::string_view>& args, Settings& out, std::string& error);

std::string Usage();

}  // namespace vemo::app
