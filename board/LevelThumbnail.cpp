/*
 * Turns a level layout into a cropped picture: it gathers the cells to draw in grid coordinates,
 * measures the rows and columns they span, then shifts each one so the span starts at 0. Board
 * cells are gathered ahead of block cells and keep that order, so a block lying on the board gives
 * two entries for the same spot.
 */
#include "board/LevelThumbnail.h"

#include <algorithm>

namespace vemo {

LevelThumbnail ThumbnailOf(const LevelLayout& level) {
    struct Placed {
        int row, column, strength;
        bool block;
    };
    std::vector<Placed> placed;
    for (int r = 0; r < VemoData::Row; ++r) {
        for (int c = 0; c < VemoData::Column; ++c) {
            if (level.shape[r][c] == 1) {
                placed.push_back({r, c, level.preset[r][c], false});
            }
        }
    }
    for (const BlockData& block : level.blocks) {
        for (const SingleBlockData& cell : block.singleBlockList) {
            const int r = block.initialPositionRow + cell.rowId;
            const int c = block.initialPositionColumn + cell.columnId;
            // A cell off the grid is no part of the picture (a hand-edited file).
            if (r >= 0 && r < VemoData::Row && c >= 0 && c < VemoData::Column) {
                placed.push_back({r, c, BlockValue(block.blockColor), true});
            }
        }
    }
    LevelThumbnail picture;
    if (placed.empty()) {
        return picture;
    }
    // The bounds start inverted so that the first cell sets all four. Cells in rows 5 to 7 give
    // top 5 and bottom 7, hence 3 rows, and row 6 becomes row 1.
    int top = VemoData::Row, left = VemoData::Column, bottom = -1, right = -1;
    for (const Placed& p : placed) {
        top = std::min(top, p.row);
        left = std::min(left, p.column);
        bottom = std::max(bottom, p.row);
        right = std::max(right, p.column);
    }
    picture.rows = bottom - top + 1;
    picture.columns = right - left + 1;
    picture.cells.reserve(placed.size());
    for (const Placed& p : placed) {
        picture.cells.push_back({p.row - top, p.column - left, p.strength, p.block});
    }
    return picture;
}

}  // namespace vemo
