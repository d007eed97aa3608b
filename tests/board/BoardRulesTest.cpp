#include "board/BoardPhase.h"
#include "board/BoardRules.h"

#include <gtest/gtest.h>

#include <array>

namespace vemo {
namespace {

using BoardRules::Grid;

BlockData Rect(int value, int rows, int cols, int atRow = 0, int atCol = 0) {
    BlockData b;
    b.Value = value;
    b.blockColor = static_cast<Block>(value - 1);
    b.sizeRow = rows;
    b.sizeColumn = cols;
    b.PositionRow = atRow;
    b.PositionColumn = atCol;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            b.singleBlockList.emplace_back(r, c, engine::ObjectHandle{});
            b.shadowBlockList.emplace_back(r, c, engine::ObjectHandle{});
            b.hintBlockList.emplace_back(r, c, engine::ObjectHandle{});
        }
    }
    return b;
}

TEST(CheckMoveAvailable, EachStrengthFitsOnlyUnderTheCap) {
    // Value v is accepted where every covered cell holds at most 3 - v.
    for (int value = 1; value <= 3; ++value) {
        for (int held = 0; held <= 3; ++held) {
            Grid map{};
            map[5][5] = held;
            const BlockData block = Rect(value, 1, 1);
            EXPECT_EQ(BoardRules::CheckMoveAvailable(block, 5, 5, map), value + held <= 3)
                << "value " << value << " on " << held;
        }
    }
    // One full cell under a larger block refuses the whole place.
    Grid map{};
    map[3][4] = 3;
    const BlockData wide = Rect(1, 2, 3);
    EXPECT_FALSE(BoardRules::CheckMoveAvailable(wide, 2, 2, map));
    EXPECT_TRUE(BoardRules::CheckMoveAvailable(wide, 2, 5, map));
}

TEST(CheckMoveAvailable, PlacesOffTheGridOrOutsideTheBlockAreRefused) {
    // Free cells follow the grid in memory, so a rule that looks one row past
    // the bottom finds a place it would take rather than whatever lies there.
    const std::array<Grid, 2> grids{};
    const Grid& map = grids[0];
    const BlockData block = Rect(1, 2, 2);
    EXPECT_TRUE(BoardRules::CheckMoveAvailable(block, 18, 10, map));
    EXPECT_FALSE(BoardRules::CheckMoveAvailable(block, 19, 10, map));
    EXPECT_FALSE(BoardRules::CheckMoveAvailable(block, 18, 11, map));
    EXPECT_FALSE(BoardRules::CheckMoveAvailable(block, -1, 0, map));
    EXPECT_FALSE(BoardRules::CheckMoveAvailable(Rect(3, 1, 1), 20, 0, map));
    BlockData broken = Rect(1, 1, 1);
    broken.shadowBlockList.emplace_back(0, 1, engine::ObjectHandle{});  // past its 1x1 rectangle
    EXPECT_FALSE(BoardRules::CheckMoveAvailable(broken, 5, 5, map));
}

TEST(GridArithmetic, LiftingUndoesPuttingDownExactly) {
    Grid map{};
    map[2][2] = 1;  // a preset strength
    BlockData a = Rect(1, 2, 2, 1, 1);
    BlockData b = Rect(2, 1, 3, 2, 2);
    BoardRules::AddRGBtoMap(a, map);
    const Grid withA = map;
    BoardRules::AddRGBtoMap(b, map);
    EXPECT_EQ(map[2][2], 4);  // 1 preset + 1 + 2: the arithmetic never clamps
    EXPECT_EQ(map[2][4], 2);
    BoardRules::SubRGBfromMap(b, map);
    EXPECT_EQ(map, withA);
    // A record that reaches off the grid never writes outside it.
    BlockData edge = Rect(3, 1, 2, 19, 11);
    BoardRules::AddRGBtoMap(edge, map);
    EXPECT_EQ(map[19][11], 3);
}

TEST(PaletteStep, StrengthToStep) {
    EXPECT_EQ(BoardRules::StepForStrength(-1), std::nullopt);
    EXPECT_EQ(BoardRules::StepForStrength(0), std::nullopt);
    EXPECT_EQ(BoardRules::StepForStrength(1), Block::STEP1);
    EXPECT_EQ(BoardRules::StepForStrength(2), Block::STEP2);
    EXPECT_EQ(BoardRules::StepForStrength(3), Block::STEP3);
    EXPECT_EQ(BoardRules::StepForStrength(5), Block::STEP3);
}

TEST(IsOverlap, CornerTest) {
    const struct {
        BoardRules::CellRect a, b;
        bool overlap;
    } cases[] = {
        {{0, 1, 0, 1}, {1, 2, 1, 2}, true},   // shared corner cell
        {{0, 1, 0, 1}, {2, 3, 0, 1}, false},  // touching edges only, no shared cell
        {{0, 3, 0, 3}, {1, 2, 1, 2}, true},   // B inside A
        {{1, 2, 1, 2}, {0, 3, 0, 3}, true},   // A inside B
        {{0, 4, 2, 2}, {2, 2, 0, 4}, false},  // a plus sign: no corner inside the other
        {{0, 0, 0, 0}, {0, 0, 0, 0}, true},   // the same cell
        {{5, 6, 5, 6}, {0, 1, 0, 1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoardRules::isOverlap(c.a, c.b), c.overlap)
            << c.a.row1 << c.a.row2 << c.a.col1 << c.a.col2 << " vs " << c.b.row1 << c.b.row2
            << c.b.col1 << c.b.col2;
        EXPECT_EQ(BoardRules::isOverlap(c.a.row1, c.a.row2, c.a.col1, c.a.col2, c.b.row1, c.b.row2,
                                        c.b.col1, c.b.col2),
                  c.overlap);
    }
}

TEST(IsSolved, OnlyBoardCellsInsideTheBoxCount) {
    Grid map{};
    Grid shape{};
    for (int r = 2; r <= 3; ++r) {
        for (int c = 4; c <= 6; ++c) {
            shape[r][c] = 1;
            map[r][c] = 3;
        }
    }
    shape[2][4] = 0;
    map[2][4] = 1;   // a hole in the shape may hold anything
    map[10][0] = 2;  // a block in the tray
    EXPECT_TRUE(BoardRules::IsSolved(map, shape, 2, 3, 4, 6));
    map[3][6] = 2;
    EXPECT_FALSE(BoardRules::IsSolved(map, shape, 2, 3, 4, 6));
    map[3][6] = 4;  // more than 3 is not solved either
    EXPECT_FALSE(BoardRules::IsSolved(map, shape, 2, 3, 4, 6));
}

TEST(ClampToGrid, TheBlockStaysInsideTheGrid) {
    // Cell (0,0) at (0, 0) and cell (19, 11) at (924, -1596), y up.
    const BoardRules::UiPoint first{0, 0}, last{924, -1596};
    const struct {
        BoardRules::UiPoint in;
        float w, h;
        BoardRules::UiPoint out;
    } cases[] = {
        {{-30, 10}, 168, 84, {0, 0}},          {{900, -500}, 168, 84, {840, -500}},
        {{100, -1600}, 84, 252, {100, -1428}}, {{300, -700}, 84, 84, {300, -700}},
        {{800, -500}, 168, 84, {800, -500}},  // within a cell of the right edge: stays
    };
    for (const auto& c : cases) {
        const auto p = BoardRules::ClampToGrid(c.in, c.w, c.h, first, last);
        EXPECT_FLOAT_EQ(p.x, c.out.x);
        EXPECT_FLOAT_EQ(p.y, c.out.y);
    }
}

}  // namespace
}  // namespace vemo

namespace vemo {
namespace {

// The board's phase is the one switch of touch: on exactly in play, whoever
// moved the board there; and only a board that has flown in counts as landed.
TEST(BoardPhaseRules, TouchIsOnExactlyInPlay) {
    const struct {
        BoardPhase phase;
        bool touch;
        bool landed;
    } cases[] = {{BoardPhase::Loading, false, false},
                 {BoardPhase::InPlay, true, true},
                 {BoardPhase::Resetting, false, true},
                 {BoardPhase::Cleared, false, true}};
    for (const auto& c : cases) {
        VemoData::touchEnabled = !c.touch;
        Board::EnterPhase(c.phase);
        EXPECT_EQ(VemoData::touchEnabled, c.touch) << static_cast<int>(c.phase);
        EXPECT_EQ(Board::Landed(), c.landed) << static_cast<int>(c.phase);
    }
    Board::EnterPhase(BoardPhase::Loading);
}

TEST(BoardPhaseRules, AResetPutsTheGridAndEveryBlockBackAtTheStart) {
    BoardRules::Grid initial{};
    initial[3][4] = 2;  // a preset strength stays
    BoardRules::Grid map = initial;
    std::vector<BlockData> blocks(2);
    blocks[0].initialPositionRow = 15;
    blocks[0].initialPositionColumn = 1;
    blocks[0].PositionRow = 3;
    blocks[0].PositionColumn = 5;
    blocks[1].initialPositionRow = 17;
    blocks[1].initialPositionColumn = 6;
    blocks[1].PositionRow = 17;
    blocks[1].PositionColumn = 6;
    map[3][5] = 1;
    BoardRules::ResetToStart(blocks, map, initial);
    EXPECT_EQ(map, initial);
    EXPECT_EQ(blocks[0].PositionRow, 15);
    EXPECT_EQ(blocks[0].PositionColumn, 1);
    EXPECT_EQ(blocks[1].PositionRow, 17);
    EXPECT_EQ(blocks[1].PositionColumn, 6);
}

}  // namespace
}  // namespace vemo
