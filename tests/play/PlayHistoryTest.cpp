// Undo and redo of moves on the play screen, and carries made with keys:
// both go through the board rules of a drag, so the grid and the block
// records always equal those of moves a finger could have made.
#include "tests/play/PlayFixture.h"

#include "board/BlockColor.h"
#include "board/BoardRules.h"

namespace vemo::playtest {
namespace {

struct BoardState {
    VemoData::Grid map;
    std::vector<CellPosition> positions;
    friend bool operator==(const BoardState&, const BoardState&) = default;
};

class PlayHistory : public PlayFixture {
protected:
    BoardState State() {
        return {VemoData::MapData, MoveHistory::Positions(BlockList::instance->blockList)};
    }
    void Key(engine::KeyPress press) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Key;
        e.key = press;
        E().HandleEvent(e);
        Step();
    }
    bool ButtonEnabled(const char* name) {
        const engine::Button* b = E().Find(name).GetButton();
        return b != nullptr && b->enabled;
    }
    // A level with at least three blocks: three put-downs leave it unsolved.
    int LevelWithThreeBlocks() {
        for (int l = 4; l <= 80; ++l) {
            const auto text = engine::Resources::LoadText(LevelResourceName(LevelPack::JOY, l));
            if (text && ParseLevel(*text, "level").blocks.size() >= 3) {
                return l;
            }
        }
        return 0;
    }
};

using engine::Key;

TEST_F(PlayHistory, UndoAndRedoLeaveTheBoardAsTheSameMovesMadeDirectly) {
    const int level = LevelWithThreeBlocks();
    ASSERT_GT(level, 0);
    OpenAndSettle(LevelPack::JOY, level);
    EXPECT_FALSE(ButtonEnabled("UndoButton"));
    EXPECT_FALSE(ButtonEnabled("RedoButton"));
    const BoardState start = State();
    DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn);
    const BoardState afterA = State();
    DragBlockTo(1, Block(1).fitPositionRow, Block(1).fitPositionColumn);
    const BoardState afterB = State();
    ASSERT_NE(afterA, start);
    ASSERT_NE(afterB, afterA);
    EXPECT_TRUE(ButtonEnabled("UndoButton"));

    // The button, the key Z and Ctrl+Z all undo; Shift+Z and Ctrl+Y redo.
    E().Click(E().Find("UndoButton"));
    Step();
    EXPECT_EQ(State(), afterA);
    EXPECT_TRUE(ButtonEnabled("RedoButton"));
    Key({Key::Z, true});
    EXPECT_EQ(State(), start);
    EXPECT_FALSE(ButtonEnabled("UndoButton"));
    Key({Key::Z});  // nothing left: changes nothing
    EXPECT_EQ(State(), start);
    Key({Key::Z, false, true});
    EXPECT_EQ(State(), afterA);
    Key({Key::Y, true});
    EXPECT_EQ(State(), afterB);
    EXPECT_FALSE(ButtonEnabled("RedoButton"));
    Key({Key::Z});
    EXPECT_EQ(State(), afterA);
    ExpectGridInvariant();

    // A new move after an undo drops what could be redone.
    DragBlockTo(2, Block(2).fitPositionRow, Block(2).fitPositionColumn);
    const BoardState branched = State();
    EXPECT_FALSE(ButtonEnabled("RedoButton"));
    ExpectGridInvariant();
    // Every block on the board shows the mix of the grid under its cells;
    // one in the tray its own shade as the level opened.
    for (const BlockData& b : BlockList::instance->blockList) {
        const bool tray = BoardRules::InTray(b, VemoData::MapShapeData);
        for (const SingleBlockData& cell : b.singleBlockList) {
            const int v =
                VemoData::MapData[b.PositionRow + cell.rowId][b.PositionColumn + cell.columnId];
            engine::Color own = BlockColor::instance->ColorSelect(b.blockColor);
            own.a = VemoData::BlockOpacity;
            EXPECT_EQ(Object(cell.blockObject).GetImage()->color,
                      tray ? own
                           : BlockColor::instance->ColorSelect(
                                 static_cast<vemo::Block>(std::min(v, 3) - 1)));
        }
    }

    // Two undos from there lead back to the start: B is gone for good.
    Key({Key::Z});
    EXPECT_EQ(State(), afterA);
    Key({Key::Z});
    EXPECT_EQ(State(), start);
    EXPECT_FALSE(ButtonEnabled("UndoButton"));

    // The same moves made directly: A, then C.
    OpenAndSettle(LevelPack::JOY, level);
    EXPECT_FALSE(ButtonEnabled("UndoButton")) << "a level load starts a new history";
    EXPECT_EQ(State(), start);
    DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn);
    DragBlockTo(2, Block(2).fitPositionRow, Block(2).fitPositionColumn);
    EXPECT_EQ(State(), branched);
}

#ifdef VEMO_PLAY_WITH_SCREENS
TEST_F(PlayHistory, AResetIsAMoveAndCanBeUndone) {
    const int level = LevelWithThreeBlocks();
    OpenAndSettle(LevelPack::JOY, level);
    const BoardState start = State();
    // A reset of a board as it started is no move: nothing to undo, and
    // after an undo back to the start what can be redone stays.
    Key({Key::R});
    Wait(0.8);
    EXPECT_FALSE(ButtonEnabled("UndoButton"));
    DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn);
    Key({Key::Z});
    ASSERT_EQ(State(), start);
    Key({Key::R});
    Wait(0.8);
    EXPECT_TRUE(ButtonEnabled("RedoButton"));

    DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn);
    DragBlockTo(1, Block(1).fitPositionRow, Block(1).fitPositionColumn);
    const BoardState placed = State();
    Key({Key::R});  // the reset button's shortcut
    EXPECT_EQ(State(), start);
    Key({Key::Z});  // while the blocks fly home input is off: nothing
    EXPECT_EQ(State(), start);
    Wait(0.8);
    Key({Key::Z});
    EXPECT_EQ(State(), placed);
    ExpectGridInvariant();
    for (int i : {0, 1}) {
        const Vector3 at = E().Find("Block_" + std::to_string(i)).WorldPosition();
        const Vector3 cell = CellWorldPosition(E(), Block(i).PositionRow, Block(i).PositionColumn);
        EXPECT_NEAR(at.x, cell.x, 1e-4);
        EXPECT_NEAR(at.y, cell.y, 1e-4);
    }
    Key({Key::Z, false, true});
    EXPECT_EQ(State(), start);
}
#endif

// A block back in the tray, whatever brought it there, wears the shade it
// had when the level opened.
TEST_F(PlayHistory, ABlockBackInTheTrayLooksAsItDidAtTheStart) {
    const int level = LevelWithThreeBlocks();
    const auto shades = [this] {
        std::vector<engine::Color> out;
        for (const BlockData& b : BlockList::instance->blockList) {
            for (const SingleBlockData& c : b.singleBlockList) {
                out.push_back(Object(c.blockObject).GetImage()->color);
            }
        }
        return out;
    };
    enum class Way { Undo, DraggedBack, Reset };
    const std::pair<Way, const char*> ways[] = {
        {Way::Undo, "undo"},
        {Way::DraggedBack, "dragged back"},
#ifdef VEMO_PLAY_WITH_SCREENS
        {Way::Reset, "reset"},
#endif
    };
    for (const auto& [way, name] : ways) {
        SCOPED_TRACE(name);
        OpenAndSettle(LevelPack::JOY, level);
        const std::vector<engine::Color> start = shades();
        DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn);
        ASSERT_NE(shades(), start);
        if (way == Way::Undo) {
            Key({Key::Z});
        } else if (way == Way::DraggedBack) {
            DragBlockTo(0, Block(0).initialPositionRow, Block(0).initialPositionColumn);
        } else {
            Key({Key::R});
            Wait(0.8);
        }
        EXPECT_EQ(Block(0).PositionRow, Block(0).initialPositionRow);
        EXPECT_EQ(shades(), start);
    }
}

TEST_F(PlayHistory, KeyCarriesFollowTheDragRuleAndAClearEmptiesTheHistory) {
    const int level = LevelWithThreeBlocks();
    OpenAndSettle(LevelPack::JOY, level);
    const BoardState start = State();
    // Tab reaches block 0 first; Return picks it up on its own place.
    Key({Key::Tab});
    EXPECT_EQ(E().Focused().Name(), "Block_0");
    Key({Key::Return});
    BlockController& bc = Controller();
    ASSERT_TRUE(bc.KeyCarrying());
    EXPECT_EQ(E().Find("ShadowBlock_0").WorldPosition().y, E().Find("Block_0").WorldPosition().y);
    // Escape puts it back where it was and does not leave the screen.
    Key({Key::Down});
    E().HandleEvent({engine::InputEvent::Type::Back, 0, 0, 0, {}});
    Step();
    EXPECT_FALSE(bc.Carrying());
    EXPECT_EQ(E().ActiveSceneName(), "Play");
    EXPECT_EQ(State(), start);
    EXPECT_FALSE(ButtonEnabled("UndoButton")) << "putting a block back is no move";

    // Every block by keys to its place in the solution: the level clears.
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        if (i > 0) {
            Key({Key::Tab});
        }
        ASSERT_EQ(E().Focused().Name(), "Block_" + std::to_string(i));
        Key({Key::Return});
        const BlockData& b = Block(i);
        const int dr = b.fitPositionRow - b.PositionRow;
        const int dc = b.fitPositionColumn - b.PositionColumn;
        for (int s = 0; s < std::abs(dr); ++s) {
            Key({dr > 0 ? Key::Down : Key::Up});
        }
        for (int s = 0; s < std::abs(dc); ++s) {
            Key({dc > 0 ? Key::Right : Key::Left});
        }
        Key({Key::Return});
        EXPECT_EQ(Block(i).PositionRow, Block(i).fitPositionRow);
        EXPECT_EQ(Block(i).PositionColumn, Block(i).fitPositionColumn);
    }
    EXPECT_FALSE(VemoData::touchEnabled);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::ClearedJoyLevel, 0), level);
    EXPECT_FALSE(bc.history.CanUndo());
    EXPECT_FALSE(ButtonEnabled("UndoButton"));
}

TEST(MoveHistoryRules, UndoingAResetPutsEveryBlockBackThroughTheCap) {
    // Two blocks of strength 2 that swapped places in the tray: put back one
    // at a time the first would land on the second; lifted together both fit.
    auto make = [](int id, int row, int column) {
        BlockData b;
        b.blockId = id;
        b.Value = 2;
        b.sizeRow = b.sizeColumn = 1;
        b.shadowBlockList.emplace_back(0, 0, engine::ObjectHandle{});
        b.singleBlockList = b.shadowBlockList;
        b.PositionRow = b.initialPositionRow = row;
        b.PositionColumn = b.initialPositionColumn = column;
        return b;
    };
    std::vector<BlockData> blocks{make(0, 10, 2), make(1, 11, 5)};
    VemoData::Grid map{};
    map[10][2] = map[11][5] = 2;
    // Moved: block 0 aside, block 1 to block 0's place, block 0 to block 1's.
    ASSERT_TRUE(MoveHistory::Place(blocks, map, 0, {12, 2}));
    ASSERT_TRUE(MoveHistory::Place(blocks, map, 1, {10, 2}));
    ASSERT_TRUE(MoveHistory::Place(blocks, map, 0, {11, 5}));
    EXPECT_FALSE(MoveHistory::Place(blocks, map, 1, {11, 5})) << "2 + 2 passes the cap";
    const VemoData::Grid swapped = map;
    MoveHistory history;
    Move reset;
    reset.kind = Move::Kind::Reset;
    reset.before = MoveHistory::Positions(blocks);
    reset.after = {{10, 2}, {11, 5}};
    history.Record(reset);
    ASSERT_TRUE(MoveHistory::PlaceAll(blocks, map, reset.after));
    ASSERT_TRUE(history.Undo(blocks, map));
    EXPECT_EQ(map, swapped);
    EXPECT_EQ(MoveHistory::Positions(blocks), reset.before);
    // A place the cap refuses leaves everything as it was: rows, columns
    // and the grid, also for the block put down before the refusal.
    EXPECT_FALSE(MoveHistory::PlaceAll(blocks, map, {{3, 7}, {3, 7}}));
    EXPECT_EQ(map, swapped);
    EXPECT_EQ(MoveHistory::Positions(blocks), reset.before);
}

}  // namespace
}  // namespace vemo::playtest
