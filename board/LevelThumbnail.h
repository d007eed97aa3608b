// A small picture of a level for lists: its board cells (with their preset
// strengths) and its blocks where they wait at the start, cropped to the
// rows and columns they use. Pure: the screen turns the cells into images.
#pragma once

#include <vector>

#include "board/LevelText.h"

namespace vemo {

struct LevelThumbnail {
    struct Cell {
        int row = 0;  // from the picture's top row
        int column = 0;
        int strength = 0;  // a board cell's preset (0-3), a block's strength (1-3)
        bool block = false;
    };
    int rows = 0;  // 0 for a level with nothing to draw
    int columns = 0;
    // Board cells first, then each block's cells, in block order.
    std::vector<Cell> cells;
};

LevelThumbnail ThumbnailOf(const LevelLayout& level);

}  // namespace vemo
