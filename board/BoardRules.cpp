/*
 * Works out placements, strengths and the solved test by plain arithmetic on the grids and block
 * records passed in; isClear alone reads the shared level state. A move is tested with
 * CheckMoveAvailable, then written with AddRGBtoMap once the block's position is set.
 * SubRGBfromMap undoes that, provided the position has not changed in between.
 */
#include "board/BoardRules.h"

namespace vemo::BoardRules {

// The block's own Value must be out of `map` before this is asked, or the block counts against
// itself wherever its old and new places share cells.
bool CheckMoveAvailable(const BlockData& block, int row, int col, const Grid& map) {
    for (const SingleBlockData& cell : block.shadowBlockList) {
        if (cell.rowId < 0 || cell.rowId >= block.sizeRow || cell.columnId < 0 ||
            cell.columnId >= block.sizeColumn) {
            return false;
        }
        const int r = row + cell.rowId;
        const int c = col + cell.columnId;
        // The grid test comes first because it guards the read of map[r][c]. A block of Value 2
        // fits on a cell holding 1 (sum 3) but not on one holding 2 (sum 4).
        if (!VemoData::InGrid(r, c) || block.Value + map[r][c] > MaxStrength) {
            return false;
        }
    }
    return true;
}

namespace {
// Adding and subtracting share this loop, so both skip the same cells and a pair of calls at one
// position cancels out exactly.
void AddValue(const BlockData& block, Grid& map, int sign) {
    for (const SingleBlockData& cell : block.shadowBlockList) {
        const int r = block.PositionRow + cell.rowId;
        const int c = block.PositionColumn + cell.columnId;
        if (VemoData::InGrid(r, c)) {
            map[r][c] += sign * block.Value;
        }
    }
}
}  // namespace

void AddRGBtoMap(const BlockData& block, Grid& map) {
    AddValue(block, map, +1);
}
void SubRGBfromMap(const BlockData& block, Grid& map) {
    AddValue(block, map, -1);
}

std::optional<Block> StepForStrength(int v) {
    if (v <= 0) {
        return std::nullopt;
    }
    if (v == 1) {
        return Block::STEP1;
    }
    return v == 2 ? Block::STEP2 : Block::STEP3;
}

CellRect BoundingRect(const BlockData& block) {
    // The bounds are inclusive, hence the - 1: a block at row 4 with sizeRow 3 spans rows 4 to 6.
    return {block.PositionRow, block.PositionRow + block.sizeRow - 1, block.PositionColumn,
            block.PositionColumn + block.sizeColumn - 1};
}

namespace {
bool Inside(int r, int c, const CellRect& rect) {
    return rect.row1 <= r && r <= rect.row2 && rect.col1 <= c && c <= rect.col2;
}
bool AnyCornerInside(const CellRect& a, const CellRect& b) {
    return Inside(a.row1, a.col1, b) || Inside(a.row1, a.col2, b) || Inside(a.row2, a.col2, b) ||
           Inside(a.row2, a.col1, b);
}
}  // namespace

bool isOverlap(const CellRect& a, const CellRect& b) {
    // Both directions are needed: a large rectangle around a small one has none of its own corners
    // inside the small one.
    return AnyCornerInside(a, b) || AnyCornerInside(b, a);
}

bool isOverlap(int Arow1, int Arow2, int Acol1, int Acol2, int Brow1, int Brow2, int Bcol1,
               int Bcol2) {
    return isOverlap(CellRect{Arow1, Arow2, Acol1, Acol2}, CellRect{Brow1, Brow2, Bcol1, Bcol2});
}

bool InTray(const BlockData& block, const Grid& shape) {
    for (const SingleBlockData& cell : block.singleBlockList) {
        const int r = block.PositionRow + cell.rowId;
        const int c = block.PositionColumn + cell.columnId;
        if (VemoData::InGrid(r, c) && shape[r][c] != 0) {
            return false;
        }
    }
    return true;
}

bool IsSolved(const Grid& map, const Grid& shape, int rowMin, int rowMax, int colMin, int colMax) {
    for (int r = rowMin; r <= rowMax; ++r) {
        for (int c = colMin; c <= colMax; ++c) {
            // Cells off the board's shape are not looked at, so strength lying there does not stop
            // a level from being solved. A box with no cells counts as solved.
            if (VemoData::InGrid(r, c) && shape[r][c] == 1 && map[r][c] != MaxStrength) {
                return false;
            }
        }
    }
    return true;
}

bool isClear() {
    return IsSolved(VemoData::MapData, VemoData::MapShapeData, VemoData::MapRowMin,
                    VemoData::MapRowMax, VemoData::MapColumnMin, VemoData::MapColumnMax);
}

// Since y points up, the top limit is first.y and the bottom edge is y - height. With first.x = 0
// and last.x = 924 the right edge is 924 + 84 = 1008, so a block 168 wide stops at x = 840. The
// right and bottom tests run last and win if a block is larger than the grid.
UiPoint ClampToGrid(UiPoint p, float width, float height, UiPoint first, UiPoint last) {
    if (p.x < first.x) {
        p.x = first.x;
    }
    if (p.x + width > last.x + CellSize) {
        p.x = last.x + CellSize - width;
    }
    if (p.y > first.y) {
        p.y = first.y;
    }
    if (p.y - height < last.y - CellSize) {
        p.y = last.y - CellSize + height;
    }
    return p;
}

// Restores the grid and the positions together, because later subtractions rely on each block's
// Value lying in the grid at its recorded position.
void ResetToStart(std::vector<BlockData>& blocks, Grid& map, const Grid& initial) {
    map = initial;
    for (BlockData& block : blocks) {
        block.PositionRow = block.initialPositionRow;
        block.PositionColumn = block.initialPositionColumn;
    }
}

}  // namespace vemo::BoardRules
