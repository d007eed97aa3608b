// Small levels written as pictures for the tools' tests: 'o' is a board cell
// with no preset, '1'..'3' a board cell with that preset, '.' no cell.
#pragma once

#include <string>
#include <vector>

#include "board/LevelText.h"

namespace vemo::tools::test {

struct BlockSpec {
    int value;
    int rows;
    int columns;
};

// The first row sets the width, so the picture needs at least one row. Fit positions are not set;
// a test that depends on them fills them in.
inline LevelLayout MakeLevel(const std::vector<std::string>& picture,
                             const std::vector<BlockSpec>& blocks) {
    LevelLayout level;
    level.rowMin = 0;
    level.columnMin = 0;
    level.rowMax = static_cast<int>(picture.size()) - 1;
    level.columnMax = static_cast<int>(picture[0].size()) - 1;
    for (size_t r = 0; r < picture.size(); ++r) {
        for (size_t c = 0; c < picture[r].size(); ++c) {
            const char ch = picture[r][c];
            level.shape[r][c] = ch == '.' ? 0 : 1;
            level.preset[r][c] = ch >= '1' && ch <= '3' ? ch - '0' : 0;
        }
    }
    int startColumn = 0;
    for (const BlockSpec& b : blocks) {
        BlockData d;
        d.blockId = static_cast<int>(level.blocks.size());
        // Block values count from zero, so strength 1 becomes STEP1 and strength 3 the third
        // value.
        d.blockColor = static_cast<Block>(b.value - 1);
        d.Value = b.value;
        d.sizeRow = b.rows;
        d.sizeColumn = b.columns;
        // Puts the block's last row on grid row 19: a block two rows high starts at 18.
        d.initialPositionRow = d.PositionRow = 19 - b.rows + 1;
        // Blocks start side by side from column 0, and a start past column 11 wraps round to the
        // left.
        d.initialPositionColumn = d.PositionColumn = startColumn % 12;
        startColumn += b.columns;
        for (int i = 0; i < b.rows; ++i) {
            for (int j = 0; j < b.columns; ++j) {
                // Cells are offsets from the block's origin, so they hold wherever the block is
                // placed.
                d.singleBlockList.emplace_back(i, j, engine::ObjectHandle{});
            }
        }
        level.blocks.push_back(d);
    }
    level.numBlock = static_cast<int>(level.blocks.size());
    return level;
}

}  // namespace vemo::tools::test
