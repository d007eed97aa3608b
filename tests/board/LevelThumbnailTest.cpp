// The picture of a level in a list: the board and the waiting blocks, cropped
// to what they use.
#include <gtest/gtest.h>

#include "board/LevelText.h"
#include "board/LevelThumbnail.h"

namespace vemo {
namespace {

TEST(LevelThumbnail, CropsToTheBoardAndTheBlocksWhereTheyStart) {
    // A 2 x 3 board at rows 1-2, columns 4-6 with one preset cell, and two
    // blocks waiting below it: a 1 x 2 of strength 3 at (5, 3), an L of
    // strength 1 at (6, 7).
    LevelLayout level;
    level.rowMin = 1, level.rowMax = 2, level.columnMin = 4, level.columnMax = 6;
    for (int r = 1; r <= 2; ++r) {
        for (int c = 4; c <= 6; ++c) {
            level.shape[r][c] = 1;
        }
    }
    level.preset[2][6] = 2;
    BlockData bar;
    bar.blockColor = Block::STEP3;
    bar.initialPositionRow = 5, bar.initialPositionColumn = 3;
    bar.singleBlockList = {{0, 0, {}}, {0, 1, {}}};
    BlockData ell;
    ell.blockId = 1;
    ell.blockColor = Block::STEP1;
    ell.initialPositionRow = 6, ell.initialPositionColumn = 7;
    ell.singleBlockList = {{0, 0, {}}, {1, 0, {}}, {1, 1, {}}};
    level.blocks = {bar, ell};
    level.numBlock = 2;

    const LevelThumbnail picture = ThumbnailOf(level);
    EXPECT_EQ(picture.rows, 7);     // rows 1 to 7
    EXPECT_EQ(picture.columns, 6);  // columns 3 to 8
    ASSERT_EQ(picture.cells.size(), 6u + 2u + 3u);
    const struct {
        size_t index;
        int row, column, strength;
        bool block;
    } cases[] = {
        {0, 0, 1, 0, false},                       // the board's first cell
        {5, 1, 3, 2, false},                       // the preset cell
        {6, 4, 0, 3, true},                        // the bar
        {7, 4, 1, 3, true},  {10, 6, 5, 1, true},  // the L's last cell, the picture's corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const LevelThumbnail::Cell& cell = picture.cells[c.index];
        EXPECT_EQ(cell.row, c.row);
        EXPECT_EQ(cell.column, c.column);
        EXPECT_EQ(cell.strength, c.strength);
        EXPECT_EQ(cell.block, c.block);
    }
}

TEST(LevelThumbnail, ALevelWithNothingOrCellsOffTheGridDrawsOnlyWhatIsOnIt) {
    EXPECT_EQ(ThumbnailOf(LevelLayout{}).rows, 0);
    LevelLayout stray;
    BlockData block;
    block.initialPositionRow = VemoData::Row - 1;
    block.initialPositionColumn = 0;
    block.singleBlockList = {{0, 0, {}}, {1, 0, {}}, {0, -1, {}}};
    stray.blocks = {block};
    const LevelThumbnail picture = ThumbnailOf(stray);
    EXPECT_EQ(picture.rows, 1);
    EXPECT_EQ(picture.columns, 1);
    EXPECT_EQ(picture.cells.size(), 1u);
}

}  // namespace
}  // namespace vemo
