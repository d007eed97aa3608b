// The text of a level file and how it maps onto the board state: the
// bounding box, the shape and preset grids, the block count and one BlockData
// per block. Parsing writes into a LevelTarget as it goes, so whatever was
// read before a broken line stays where it was written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/BlockData.h"
#include "core/Enums.h"
#include "core/VemoData.h"

namespace vemo {

// Where a parse writes. The game points it at VemoData and BlockList; tools
// point it at a LevelLayout of their own.
struct LevelTarget {
    VemoData::Grid& shape;
    VemoData::Grid& preset;
    int& rowMin;
    int& columnMin;
    int& rowMax;
    int& columnMax;
    int& numBlock;
    std::vector<BlockData>& blocks;
};

// A level held apart from the game's shared state (tools, tests).
struct LevelLayout {
    VemoData::Grid shape{};
    VemoData::Grid preset{};
    int rowMin = 0;
    int columnMin = 0;
    int rowMax = 0;
    int columnMax = 0;
    int numBlock = 0;
    std::vector<BlockData> blocks;

    LevelTarget Target() {
        return {shape, preset, rowMin, columnMin, rowMax, columnMax, numBlock, blocks};
    }
};

// The largest level file read: a full 20 x 12 board with a block on every
// cell stays far below it.
inline constexpr size_t MaxLevelBytes = 64 * 1024;

// "Levels/1Joy/" ... "Levels/5Journey/" followed by the level number; packs
// above JOURNEY read from the JOURNEY folder.
std::string LevelResourceName(LevelPack pack, int level);

// Reads a level's text into the target; throws LevelError naming `resource`,
// the line and the field on the first problem. The grids are not cleared
// here (the loader clears them first).
void ParseLevelText(std::string_view text, const std::string& resource, LevelTarget target);

// Reads a whole level into a fresh layout (throws LevelError).
LevelLayout ParseLevel(std::string_view text, const std::string& resource);

// The text of a level in the file format: single spaces, LF line ends.
std::string FormatLevelText(const LevelLayout& level);

// Strength name of a block step ("STEP1".."STEP3") and the units it adds.
std::string_view BlockName(Block block);
int BlockValue(Block block);

}  // namespace vemo
