// The rules of the board as plain functions over the strength grid and the
// block records: where a block may go, what it adds and takes away, which
// palette step a strength shows, and when the board is solved. The board
// controller calls these; the solver and the tools use the same rules.
#pragma once

#include <optional>
#include <vector>

#include "core/BlockData.h"
#include "core/Enums.h"
#include "core/VemoData.h"

namespace vemo::BoardRules {

using Grid = VemoData::Grid;

// No grid cell may hold more than this.
inline constexpr int MaxStrength = 3;
// Canvas units per grid cell.
inline constexpr float CellSize = 84.0f;

// Can `block` lie with its origin cell at (row, col)? Every covered cell must
// stay at 3 or less with the block's Value added. A cell that would fall
// outside the grid, or outside the block's own rectangle, refuses the place.
bool CheckMoveAvailable(const BlockData& block, int row, int col, const Grid& map);

// Adds or takes away the block's Value on every cell it covers at its current
// position (PositionRow, PositionColumn). Cells outside the grid are skipped,
// so a broken record can never write outside it.
void AddRGBtoMap(const BlockData& block, Grid& map);
void SubRGBfromMap(const BlockData& block, Grid& map);

// A reset: the grid back to its snapshot of the level's start (`initial`,
// MapDataInit) and every block's position back to its start cell.
void ResetToStart(std::vector<BlockData>& blocks, Grid& map, const Grid& initial);

// The palette step a cell of strength v shows; none for v <= 0 (the cell
// keeps its colour).
std::optional<Block> StepForStrength(int v);

// The block's bounding rectangle on the grid, all bounds inclusive.
struct CellRect {
    int row1, row2, col1, col2;
};
CellRect BoundingRect(const BlockData& block);

// True when a corner of either rectangle lies inside (or on the edge of) the
// other. Two rectangles crossing like a plus sign have no such corner.
bool isOverlap(int Arow1, int Arow2, int Acol1, int Acol2, int Brow1, int Brow2, int Bcol1,
               int Bcol2);
bool isOverlap(const CellRect& a, const CellRect& b);

// No cell of the block at its current position lies on a board cell (shape
// 1): it rests in the tray.
bool InTray(const BlockData& block, const Grid& shape);

// Every board cell (shape 1) inside the bounding box holds exactly 3.
bool IsSolved(const Grid& map, const Grid& shape, int rowMin, int rowMax, int colMin, int colMax);
// The same test over the shared state of the loaded level.
bool isClear();

// Keeps a dragged block's rectangle inside the grid. Positions are UI
// anchored positions (top-left corner, y up) in canvas units; `first` and
// `last` are those of the grid cells (0, 0) and (19, 11).
struct UiPoint {
    float x, y;
};
UiPoint ClampToGrid(UiPoint block, float width, float height, UiPoint first, UiPoint last);

}  // namespace vemo::BoardRules
