// The palette files in content/palettes/: sets of named colours.
//
//   # comment
//   set Coral
//   STEP1 F6C3B8        <- role, then RRGGBB or RRGGBBAA in hex
//
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/DrawList.h"

namespace vemo {

struct PaletteEntry {
    std::string role;
    engine::Color color;
};

struct PaletteSet {
    std::string name;
    std::vector<PaletteEntry> entries;
};

// Throws GameError naming the resource and line on bad text.
std::vector<PaletteSet> ParsePaletteText(std::string_view text, const std::string& resource);

// The largest palette file read; ours are a few kilobytes.
inline constexpr size_t MaxPaletteBytes = 64 * 1024;

// Loads a palette text resource through the engine's resources (throws
// GameError when it is missing or broken).
std::vector<PaletteSet> LoadPaletteResource(const std::string& resource);

}  // namespace vemo
