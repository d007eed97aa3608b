#include "board/LevelDraft.h"

#include <gtest/gtest.h>

#include "board/LevelCode.h"

namespace vemo {
namespace {

// A 1 x 3 board with a preset of 1 on its left cell, cleared by a strength-2
// block on the left and a strength-3 pair on the right.
LevelDraft SmallDraft() {
    LevelDraft d;
    for (int c = 4; c <= 6; ++c)
        EXPECT_TRUE(d.SetCell(2, c, true));
    EXPECT_TRUE(d.SetPreset(2, 4, 1));
    EXPECT_TRUE(d.AddBlock({{2, 4}}, 2));
    EXPECT_TRUE(d.AddBlock({{2, 6}, {2, 5}}, 3));
    return d;
}

TEST(LevelDraft, MakesALevelWhoseBlocksStartBelowTheBoard) {
    std::string error;
    const auto level = SmallDraft().ToLayout(error);
    ASSERT_TRUE(level) << error;
    EXPECT_EQ(FormatLevelText(*level),
              "2 4 2 6\n1 1 1\n1 0 0\n2\n"
              "0 STEP2 1 1 2 4 4 0 1\n0 0\n"
              "1 STEP3 1 2 2 5 4 2 2\n0 0 0 1\n");
    // What the editor makes is a level a code can carry.
    EXPECT_TRUE(DecodeLevelCode(EncodeLevelCode(*level)).level);
    // And it edits again as it was made.
    EXPECT_EQ(LevelDraft::FromLayout(*level).Current(), SmallDraft().Current());
}

TEST(LevelDraft, EveryEditUndoesAndRedoes) {
    LevelDraft d = SmallDraft();
    const LevelDraft::State made = d.Current();
    ASSERT_TRUE(d.MoveBlock(1, 1, -1));
    ASSERT_TRUE(d.SetStrength(0, 1));
    ASSERT_TRUE(d.DeleteBlock(1));
    ASSERT_TRUE(d.SetCell(2, 4, false));  // takes its preset with it
    EXPECT_EQ(d.Current().preset[2][4], 0);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Current(), made);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(d.Redo());
    EXPECT_FALSE(d.Redo());
    EXPECT_EQ(d.Current().blocks.size(), 1u);
    EXPECT_EQ(d.Current().shape[2][4], 0);
    // A new edit after an undo drops what could have been redone.
    ASSERT_TRUE(d.Undo());
    ASSERT_TRUE(d.SetCell(0, 0, true));
    EXPECT_FALSE(d.CanRedo());
}

TEST(LevelDraft, EditsThatAreNotAllowedChangeNothing) {
    LevelDraft d = SmallDraft();
    const LevelDraft::State made = d.Current();
    struct Case {
        const char* name;
        bool done;
    };
    const Case cases[] = {
        {"a cell off the grid", d.SetCell(20, 0, true)},
        {"a preset off the board", d.SetPreset(0, 0, 2)},
        {"a preset of 4", d.SetPreset(2, 5, 4)},
        {"an empty block", d.AddBlock({}, 3)},
        {"a block of strength 0", d.AddBlock({{2, 4}}, 0)},
        {"a block off the grid", d.AddBlock({{2, 12}}, 1)},
        {"a block moved off the grid", d.MoveBlock(0, 0, -5)},
        {"a block that is not there", d.DeleteBlock(2)},
        {"strength 4", d.SetStrength(0, 4)},
        {"an empty stroke", d.PaintCells({}, true)},
        {"a stroke running off the grid", d.PaintCells({{2, 4}, {-1, 4}}, false)},
        {"presets painted off the board", d.PaintPresets({{0, 0}, {1, 1}}, 2)},
        {"a preset stroke of 4", d.PaintPresets({{2, 5}}, 4)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.done) << c.name;
    EXPECT_EQ(d.Current(), made);
}

// A stroke of the brush, however many cells it crossed, is one edit.
TEST(LevelDraft, AStrokeIsOneEdit) {
    LevelDraft d = SmallDraft();
    const LevelDraft::State made = d.Current();
    ASSERT_TRUE(d.PaintCells({{3, 4}, {3, 5}, {3, 6}}, true));
    ASSERT_TRUE(d.PaintPresets({{3, 4}, {3, 5}, {0, 0}}, 2));  // (0, 0) is no board cell
    EXPECT_EQ(d.Current().preset[3][5], 2);
    EXPECT_EQ(d.Current().preset[0][0], 0);
    ASSERT_TRUE(d.PaintCells({{3, 5}, {2, 4}}, false));  // their presets go with them
    EXPECT_EQ(d.Current().shape[3][5], 0);
    EXPECT_EQ(d.Current().preset[3][5], 0);
    EXPECT_EQ(d.Current().preset[2][4], 0);
    EXPECT_EQ(d.Current().preset[3][4], 2);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Current(), made);
    // So is starting again from nothing.
    ASSERT_TRUE(d.Clear());
    EXPECT_EQ(d.Current(), LevelDraft::State{});
    EXPECT_FALSE(d.Clear());
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Current(), made);
}

// A draft half made, kept as text while the game is closed, comes back as it
// was; text that is not a draft is refused whole.
TEST(LevelDraft, ADraftKeptAsTextComesBackAsItWas) {
    LevelDraft d = SmallDraft();
    ASSERT_TRUE(d.AddBlock({{19, 11}}, 1));  // no level yet: no room for the blocks
    const std::optional<LevelDraft> back = LevelDraft::FromText(d.ToText());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Current(), d.Current());
    EXPECT_FALSE(back->CanUndo());
    EXPECT_EQ(LevelDraft::FromText(LevelDraft().ToText())->Current(), LevelDraft::State{});

    const std::string good = d.ToText();
    std::string tooMany = LevelDraft().ToText();
    for (int i = 0; i <= LevelDraft::MaxBlocks; ++i)
        tooMany += "1 0,0\n";
    const struct {
        const char* name;
        std::string text;
    } bad[] = {
        {"empty", ""},
        {"another header", "vemo-draft 2" + good.substr(good.find('\n'))},
        {"a short row", good.substr(0, 20) + good.substr(21)},
        {"a preset of 4", "vemo-draft 1\n4" + good.substr(good.find('\n') + 2)},
        {"cut in the rows", good.substr(0, 100)},
        {"a block off the grid", LevelDraft().ToText() + "2 20,0\n"},
        {"a block of strength 0", LevelDraft().ToText() + "0 1,1\n"},
        {"a cell that is no number", LevelDraft().ToText() + "2 1,x\n"},
        {"a block with no cell", LevelDraft().ToText() + "2\n"},
        {"too many blocks", tooMany},
        {"enormous", good + std::string(LevelDraft::MaxDraftBytes, ' ')},
    };
    for (const auto& b : bad)
        EXPECT_FALSE(LevelDraft::FromText(b.text)) << b.name;
}

TEST(LevelDraft, LevelsThatCannotBeMadeSayWhy) {
    std::string error;
    EXPECT_FALSE(LevelDraft().ToLayout(error));
    EXPECT_NE(error.find("no board cell"), std::string::npos);
    // A board down to the last row leaves no tray.
    LevelDraft d;
    ASSERT_TRUE(d.SetCell(19, 0, true));
    ASSERT_TRUE(d.AddBlock({{19, 0}}, 3));
    EXPECT_FALSE(d.ToLayout(error));
    EXPECT_NE(error.find("no room"), std::string::npos);
}

}  // namespace
}  // namespace vemo
