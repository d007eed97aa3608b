// Carrying blocks on the play screen: refused places, a press without a
// drag, a second finger, and the grid staying consistent through it all.
#include "tests/play/PlayFixture.h"

#include "board/BlockColor.h"
#include "board/BoardRules.h"

namespace vemo::playtest {
namespace {

class PlayMove : public PlayFixture {};

// A level with two blocks whose strengths together pass 3, so the second
// cannot lie on the first.
bool FindClashingLevel(int& level) {
    for (int l = 1; l <= 60; ++l) {
        const auto text = engine::Resources::LoadText(LevelResourceName(LevelPack::JOY, l));
        if (!text) {
            continue;
        }
        const LevelLayout lay = ParseLevel(*text, "level");
        if (lay.blocks.size() >= 2 && lay.blocks[0].Value + lay.blocks[1].Value > 3) {
            level = l;
            return true;
        }
    }
    return false;
}

TEST_F(PlayMove, AStrengthPastThreeIsRefusedAndTheBlockLandsOnItsLastLegalPlace) {
    int level = 0;
    ASSERT_TRUE(FindClashingLevel(level));
    OpenAndSettle(LevelPack::JOY, level);
    DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn);
    ASSERT_EQ(Block(0).PositionRow, Block(0).fitPositionRow);
    const VemoData::Grid before = VemoData::MapData;

    // Block 1's first cell onto block 0's first cell: 4 or more there.
    const SingleBlockData& a = Block(0).singleBlockList[0];
    const SingleBlockData& b = Block(1).singleBlockList[0];
    const int row = Block(0).PositionRow + a.rowId - b.rowId;
    const int col = Block(0).PositionColumn + a.columnId - b.columnId;
    DragBlockTo(1, row, col, /*release=*/false);
    BlockController& bc = Controller();
    EXPECT_TRUE(bc.Carrying());
    // Carried, the block shows its own step at 70 % whatever it mixed with.
    engine::Color own = BlockColor::instance->ColorSelect(Block(1).blockColor);
    own.a = VemoData::BlockOpacity;
    for (const SingleBlockData& cell : Block(1).singleBlockList) {
        EXPECT_EQ(Object(cell.blockObject).GetImage()->color, own);
    }
    EXPECT_FALSE(bc.CheckMoveAvailable(row, col));
    EXPECT_FALSE(Block(1).PositionRow == row && Block(1).PositionColumn == col);
    // The shadow waits where the record says the block will land.
    const Vector3 shadow = E().Find("ShadowBlock_1").WorldPosition();
    const Vector3 legal = CellWorldPosition(E(), Block(1).PositionRow, Block(1).PositionColumn);
    EXPECT_NEAR(shadow.x, legal.x, 1e-4);
    EXPECT_NEAR(shadow.y, legal.y, 1e-4);
    Release();
    const Vector3 landed = E().Find("Block_1").WorldPosition();
    EXPECT_NEAR(landed.x, legal.x, 1e-4);
    EXPECT_NEAR(landed.y, legal.y, 1e-4);
    ExpectGridInvariant();
    // Block 0's cells were never pushed past 3.
    for (const SingleBlockData& c : Block(0).shadowBlockList) {
        const int r = Block(0).PositionRow + c.rowId, cc = Block(0).PositionColumn + c.columnId;
        EXPECT_LE(VemoData::MapData[r][cc], 3);
        EXPECT_GE(VemoData::MapData[r][cc], before[r][cc] - 0);
    }
}

TEST_F(PlayMove, APressAndReleaseWithoutDragLiftsTheBlockOneRowWhenThatIsLegal) {
    OpenAndSettle(LevelPack::JOY, 2);
    const int row = Block(0).PositionRow, col = Block(0).PositionColumn;
    ASSERT_GE(row, 1);
    const bool upIsLegal = [&] {
        BoardRules::SubRGBfromMap(Block(0), VemoData::MapData);
        const bool ok = BoardRules::CheckMoveAvailable(Block(0), row - 1, col, VemoData::MapData);
        BoardRules::AddRGBtoMap(Block(0), VemoData::MapData);
        return ok;
    }();
    Press(Centre(Object(Block(0).singleBlockList[0].blockObject).CanvasBounds()));
    Release();
    EXPECT_EQ(Block(0).PositionRow, upIsLegal ? row - 1 : row);
    EXPECT_EQ(Block(0).PositionColumn, col);
    ExpectGridInvariant();
    EXPECT_TRUE(VemoData::touchEnabled);
}

// A finger lifts the block above itself; a mouse or a pen carries it where
// it was grabbed, so a press without a drag leaves it in place and a drag
// by one row's height moves it one row.
TEST_F(PlayMove, OnlyAFingerLiftsTheBlockAMouseOrPenCarriesItWhereItWasGrabbed) {
    using engine::PointerKind;
    for (const PointerKind by : {PointerKind::Mouse, PointerKind::Pen}) {
        SCOPED_TRACE(by == PointerKind::Mouse ? "mouse" : "pen");
        OpenAndSettle(LevelPack::JOY, 2);
        const int row = Block(0).PositionRow, col = Block(0).PositionColumn;
        const SceneObject cell = Object(Block(0).singleBlockList[0].blockObject);
        const Vector2 at = Centre(cell.CanvasBounds());
        const Vector3 before = E().Find("Block_0").WorldPosition();
        Press(at, by);
        EXPECT_EQ(E().Find("Block_0").WorldPosition(), before) << "no jump at the press";
        Release();
        EXPECT_EQ(Block(0).PositionRow, row);
        EXPECT_EQ(Block(0).PositionColumn, col);

        // One row up, in steps past the drag threshold.
        const float rowHeight = cell.CanvasBounds().height;
        Press(at, by);
        for (int i = 1; i <= 4; ++i) {
            Drag({at.x, at.y - rowHeight * static_cast<float>(i) / 4});
        }
        Release();
        EXPECT_EQ(Block(0).PositionRow, row - 1);
        EXPECT_EQ(Block(0).PositionColumn, col);
        ExpectGridInvariant();
    }
}

// While a block is carried, the cells where it would land show the mix
// they would take, over the carried block itself.
TEST_F(PlayMove, TheMixShowsWhereTheCarriedBlockWouldLandBeforeTheDrop) {
    OpenAndSettle(LevelPack::JOY, 3);
    // Block 0 onto its place, then block 2 carried over the cells it shares.
    DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn);
    DragBlockTo(2, Block(2).fitPositionRow, Block(2).fitPositionColumn, false);
    const SceneObject block = E().Find("Block_2"), shadow = E().Find("ShadowBlock_2");
    EXPECT_GT(shadow.SiblingIndex(), block.SiblingIndex()) << "the preview is on top";
    EXPECT_EQ(shadow.GetGroup()->alpha, 1);
    for (const SingleBlockData& cell : Block(2).shadowBlockList) {
        const int r = Block(2).PositionRow + cell.rowId,
                  c = Block(2).PositionColumn + cell.columnId;
        const int sum = std::min(3, VemoData::MapData[r][c] + Block(2).Value);
        EXPECT_EQ(Object(cell.blockObject).GetImage()->color,
                  BlockColor::instance->ColorSelect(static_cast<vemo::Block>(sum - 1)))
            << r << "," << c;
    }
    Release();
    ExpectGridInvariant();
}

TEST_F(PlayMove, ASecondPressDuringACarryIsIgnoredAndStrengthReturnsToTheGrid) {
    OpenAndSettle(LevelPack::JOY, 2);
    ASSERT_GE(VemoData::NumBlock, 2);
    DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn, /*release=*/false);
    BlockController& bc = Controller();
    ASSERT_TRUE(bc.Carrying());
    ASSERT_EQ(bc.blockIndex, 0);
    // A second finger on block 1 while block 0 is carried (delivered straight
    // to the controller: the engine itself already drops second fingers).
    engine::PointerEvent second;
    second.target = Object(Block(1).singleBlockList[0].blockObject);
    second.position = second.pressPosition = Centre(second.target.CanvasBounds());
    bc.OnPointerDown(second);
    EXPECT_EQ(bc.blockIndex, 0);
    Release();
    EXPECT_FALSE(bc.Carrying());
    ExpectGridInvariant();
    // A release with nothing carried changes nothing.
    const VemoData::Grid grid = VemoData::MapData;
    bc.OnPointerUp(second);
    EXPECT_EQ(VemoData::MapData, grid);
}

TEST_F(PlayMove, LosingFocusMidCarryPutsTheBlockDown) {
    OpenAndSettle(LevelPack::JOY, 2);
    DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn, /*release=*/false);
    ASSERT_TRUE(Controller().Carrying());
    Send(engine::InputEvent::Type::FocusLost, pointer);
    EXPECT_FALSE(Controller().Carrying());
    EXPECT_EQ(Block(0).PositionRow, Block(0).fitPositionRow);
    ExpectGridInvariant();
    // The release that follows, if it comes, changes nothing.
    const VemoData::Grid grid = VemoData::MapData;
    Send(engine::InputEvent::Type::FocusGained, pointer);
    Release();
    EXPECT_EQ(VemoData::MapData, grid);
    // And the next press picks a block up again.
    Press(Centre(Object(Block(1).singleBlockList[0].blockObject).CanvasBounds()));
    EXPECT_TRUE(Controller().Carrying());
    Release();
    ExpectGridInvariant();
}

TEST_F(PlayMove, TouchStaysOffUntilTheBoardHasSlidIn) {
    Open(LevelPack::JOY, 2);
    Wait(0.5);
    EXPECT_FALSE(VemoData::touchEnabled);
    const VemoData::Grid grid = VemoData::MapData;
    Press(Centre(Object(Block(0).singleBlockList[0].blockObject).CanvasBounds()));
    Drag({pointer.x + 200, pointer.y - 200});
    Release();
    EXPECT_EQ(VemoData::MapData, grid);
    Wait(0.8);
    EXPECT_TRUE(VemoData::touchEnabled);
    // The board rests where the scene put it, and the snapshot was taken.
    EXPECT_EQ(VemoData::MapDataInit, VemoData::MapData);
    EXPECT_NEAR(E().Find("BlockBoard").WorldPosition().x, 0, 1e-5);
}

TEST_F(PlayMove, TheBlockCannotBeDraggedPastTheGridsEdges) {
    OpenAndSettle(LevelPack::JOY, 2);
    Press(Centre(Object(Block(0).singleBlockList[0].blockObject).CanvasBounds()));
    Drag({pointer.x - 2000, pointer.y + 3000});
    const engine::CanvasRect block = E().Find("Block_0").CanvasBounds();
    const engine::CanvasRect first = E().Find("MapBG_0_0").CanvasBounds();
    const engine::CanvasRect last = E().Find("MapBG_19_11").CanvasBounds();
    EXPECT_NEAR(block.x, first.x, 0.01);
    EXPECT_NEAR(block.y + block.height, last.y + last.height, 0.01);
    Release();
    ExpectGridInvariant();
}

#ifdef VEMO_PLAY_WITH_SCREENS
TEST_F(PlayMove, AResetPutsEveryBlockBackAndTheLevelCanStillBeCleared) {
    OpenAndSettle(LevelPack::JOY, 2);
    DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn);
    ASSERT_NE(VemoData::MapData, VemoData::MapDataInit);
    ASSERT_GT(E().Find("MenuController").Send("Reset"), 0);
    Wait(1.0);
    EXPECT_EQ(VemoData::MapData, VemoData::MapDataInit);
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        EXPECT_EQ(Block(i).PositionRow, Block(i).initialPositionRow);
        const Vector3 at = E().Find("Block_" + std::to_string(i)).WorldPosition();
        const Vector3 start =
            CellWorldPosition(E(), Block(i).initialPositionRow, Block(i).initialPositionColumn);
        EXPECT_NEAR(at.y, start.y, 1e-4);
    }
    ExpectGridInvariant();
    ASSERT_TRUE(VemoData::touchEnabled);
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        DragBlockTo(i, Block(i).fitPositionRow, Block(i).fitPositionColumn);
    }
    EXPECT_TRUE(BoardRules::isClear());
    EXPECT_FALSE(VemoData::touchEnabled);
}

TEST_F(PlayMove, AResetWhileTheBoardSlidesInLeavesTheBlocksOnTheirCells) {
    // The blocks fly in world space; the board they belong to is still
    // moving, so a reset now would leave them off their cells for good.
    Open(LevelPack::JOY, 4);
    Wait(0.2);
    ASSERT_FALSE(VemoData::touchEnabled);
    E().Find("MenuController").Send("Reset");
    Wait(0.8);
    EXPECT_FALSE(VemoData::touchEnabled);  // the slide gives touch back, not the reset
    Wait(0.4);
    ASSERT_TRUE(VemoData::touchEnabled);
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        const Vector3 at = E().Find("Block_" + std::to_string(i)).WorldPosition();
        const Vector3 start =
            CellWorldPosition(E(), Block(i).initialPositionRow, Block(i).initialPositionColumn);
        EXPECT_NEAR(at.x, start.x, 1e-4) << "block " << i;
        EXPECT_NEAR(at.y, start.y, 1e-4) << "block " << i;
    }
    ExpectGridInvariant();
}

TEST_F(PlayMove, AResetPressedJustAfterAReloadIsRefusedAndTheLevelStillClears) {
    // JOY 10 has preset strengths: a reset that copied the snapshot before
    // the new board had taken it would wipe them and leave the level unwinnable.
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 20);
    for (const char* reload : {"ColorSetButton", "NextLevelButton", "PrevLevelButton"}) {
        SCOPED_TRACE(reload);
        OpenAndSettle(LevelPack::JOY, 10);
        Press(Centre(E().Find(reload).CanvasBounds()));
        Release();
        EXPECT_FALSE(VemoData::touchEnabled);  // the old board is gone as of now
        Press(Centre(E().Find("ResetButton").CanvasBounds()));
        Release();
        ASSERT_EQ(E().ActiveSceneName(), "Play");
        // Touch stays off until the new board has landed, 1.1 s after the
        // scene started.
        for (int tenth = 1; tenth <= 10; ++tenth) {
            Wait(0.1);
            EXPECT_FALSE(VemoData::touchEnabled) << "at " << tenth << " tenths";
        }
        Wait(0.1);
        ASSERT_TRUE(VemoData::touchEnabled);
        const auto text =
            engine::Resources::LoadText(LevelResourceName(LevelPack::JOY, Util::CurrentLevel()));
        ASSERT_TRUE(text);
        layout = ParseLevel(*text, "level");
        ExpectGridInvariant();
        for (int i = 0; i < VemoData::NumBlock; ++i) {
            DragBlockTo(i, Block(i).fitPositionRow, Block(i).fitPositionColumn);
        }
        EXPECT_TRUE(BoardRules::isClear());
    }
}
#endif

}  // namespace
}  // namespace vemo::playtest
