// What the play screen tells the player: a drop the strengths refuse shakes
// the block on the place it lands instead; the photo button names the
// picture it saved; a level already cleared carries a tick by its caption.
#include "tests/play/PlayFixture.h"

#include <optional>

#include "board/BoardRules.h"
#include "screens/PlayFeedback.h"

namespace vemo::playtest {
namespace {

class PlayFeedbackTest : public PlayFixture {};

TEST_F(PlayFeedbackTest, ARefusedDropShakesAndEndsOnTheLastLegalPlace) {
    int level = 0;
    for (int l = 1; l <= 60 && level == 0; ++l) {
        const auto text = engine::Resources::LoadText(LevelResourceName(LevelPack::JOY, l));
        const LevelLayout lay = ParseLevel(text.value_or(""), "level");
        if (lay.blocks.size() >= 2 && lay.blocks[0].Value + lay.blocks[1].Value > 3) {
            level = l;
        }
    }
    ASSERT_GT(level, 0);
    OpenAndSettle(LevelPack::JOY, level);
    DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn);
    EXPECT_EQ(Controller().RefusedDrops(), 0) << "a legal drop is no refusal";
    // Block 1 let go right over block 0: refused.
    const SingleBlockData& a = Block(0).singleBlockList[0];
    const SingleBlockData& b = Block(1).singleBlockList[0];
    DragBlockTo(1, Block(0).PositionRow + a.rowId - b.rowId,
                Block(0).PositionColumn + a.columnId - b.columnId, /*release=*/false);
    const SceneObject cell = Object(Block(1).singleBlockList.front().blockObject);
    const Vector2 place = cell.AnchoredPosition();
    Release();
    EXPECT_EQ(Controller().RefusedDrops(), 1);
    // The block lies exactly on its landing place; its cells shake.
    const Vector3 landed = CellWorldPosition(E(), Block(1).PositionRow, Block(1).PositionColumn);
    float swing = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(E().Find("Block_1").WorldPosition().x, landed.x, 1e-4);
        swing = std::max(swing, std::fabs(cell.AnchoredPosition().x - place.x));
        Step();
    }
    EXPECT_GT(swing, 3.0f) << "the cells shake";
    Wait(0.4);
    EXPECT_EQ(cell.AnchoredPosition().x, place.x) << "and come to rest on their places";
    ExpectGridInvariant();
}

// The last legal place may share the row or the column of the refused one:
// the drop is refused all the same, with its shake and its sound.
TEST_F(PlayFeedbackTest, ARefusedDropAlongARowOrAColumnShakesToo) {
    const LevelPack pack = LevelPack::JOY;
    int level = 0;
    for (int l = 1; l <= 60 && level == 0; ++l) {
        const auto text = engine::Resources::LoadText(LevelResourceName(pack, l));
        const LevelLayout lay = ParseLevel(text.value_or(""), "level");
        if (lay.blocks.size() >= 2 && lay.blocks[0].Value + lay.blocks[1].Value > 3) {
            level = l;
        }
    }
    ASSERT_GT(level, 0);
    for (const bool alongRow : {true, false}) {
        SCOPED_TRACE(alongRow ? "along a row" : "along a column");
        OpenAndSettle(pack, level);
        DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn);
        // Block 1 over block 0 is refused; a place in the same row (or
        // column) that block 1 may take is its last legal place.
        const SingleBlockData& a = Block(0).singleBlockList[0];
        const SingleBlockData& b = Block(1).singleBlockList[0];
        const CellPosition refused{Block(0).PositionRow + a.rowId - b.rowId,
                                   Block(0).PositionColumn + a.columnId - b.columnId};
        BlockData lifted = Block(1);
        VemoData::Grid map = VemoData::MapData;
        BoardRules::SubRGBfromMap(lifted, map);
        ASSERT_FALSE(BoardRules::CheckMoveAvailable(lifted, refused.row, refused.column, map));
        std::optional<CellPosition> legal;
        for (int i = 0; i < (alongRow ? VemoData::Column : VemoData::Row) && !legal; ++i) {
            const CellPosition p =
                alongRow ? CellPosition{refused.row, i} : CellPosition{i, refused.column};
            if (p != refused && BoardRules::CheckMoveAvailable(lifted, p.row, p.column, map)) {
                legal = p;
            }
        }
        ASSERT_TRUE(legal);
        DragBlockTo(1, legal->row, legal->column, /*release=*/false);
        ASSERT_EQ((CellPosition{Block(1).PositionRow, Block(1).PositionColumn}), *legal);
        const Vector3 at = E().Find("Block_1").WorldPosition();
        const Vector3 over = CellWorldPosition(E(), refused.row, refused.column);
        Drag({pointer.x + (over.x - at.x) * 192.0f, pointer.y - (over.y - at.y) * 192.0f});
        const SceneObject cell = Object(Block(1).singleBlockList.front().blockObject);
        backend.sounds.clear();
        Release();
        EXPECT_EQ(Controller().RefusedDrops(), 1);
        EXPECT_EQ((CellPosition{Block(1).PositionRow, Block(1).PositionColumn}), *legal);
        ASSERT_FALSE(backend.sounds.empty());
        EXPECT_EQ(backend.sounds.back().clip, "audio/refused");
        const Vector2 place = cell.AnchoredPosition();
        float swing = 0;
        for (int i = 0; i < 6; ++i) {
            Step();
            swing = std::max(swing, std::fabs(cell.AnchoredPosition().x - place.x));
        }
        EXPECT_GT(swing, 3.0f) << "the cells shake";
        ExpectGridInvariant();
    }
}

TEST_F(PlayFeedbackTest, TheHintOutlineOfTheBlockInHandIsFramed) {
    OpenAndSettle(LevelPack::JOY, 4);
    VemoData::isHint = true;  // a hint paid for: the next block picked up shows its place
    const auto key = [this](engine::Key k) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Key;
        e.key = {k};
        E().HandleEvent(e);
        Step();
    };
    key(engine::Key::Tab);
    key(engine::Key::Return);
    ASSERT_EQ(VemoData::HintList, std::vector<int>{0});
    const SceneObject frame = E().Find("HintFrame");
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame.ActiveInHierarchy());
    const engine::CanvasRect outline = E().Find("HintBlock_0").CanvasBounds();
    const engine::CanvasRect around = frame.CanvasBounds();
    EXPECT_LT(around.x, outline.x);
    EXPECT_LT(around.y, outline.y);
    EXPECT_GT(around.x + around.width, outline.x + outline.width);
    EXPECT_GT(around.y + around.height, outline.y + outline.height);
    key(engine::Key::Return);  // put down: the keys stay on block 0, so does the frame
    EXPECT_TRUE(frame.ActiveInHierarchy());
    key(engine::Key::Tab);  // block 1 has no hint shown: no frame (from the next frame)
    Step();
    EXPECT_FALSE(frame.ActiveInHierarchy());
}

#ifdef VEMO_PLAY_WITH_SCREENS
TEST_F(PlayFeedbackTest, ThePhotoNamesItsFileAndAClearedLevelShowsItsTick) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 7);
    OpenAndSettle(LevelPack::JOY, 8);
    EXPECT_FALSE(E().Find(PlayFeedback::ClearedMarkName).ActiveSelf()) << "level 8 not cleared";
    OpenAndSettle(LevelPack::JOY, 7);
    EXPECT_TRUE(E().Find(PlayFeedback::ClearedMarkName).ActiveSelf());

    ASSERT_TRUE(E().Click(E().Find("CaptureButton")));
    Step();
    const SceneObject notice = E().Find("PhotoNoticeText");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice.GetText()->text, "Photo saved in " + (output / "7.png").string());
    EXPECT_NE(E().Find("CaptureButton").GetImage()->color, (engine::Color{1, 1, 1, 1}))
        << "the button flashes";
    EXPECT_TRUE(fs::exists(output / "7.png"));
    Wait(PlayFeedback::PhotoNoticeSeconds + 0.1);
    EXPECT_FALSE(E().Find(PlayFeedback::PhotoNoticeName));
    EXPECT_EQ(E().Find("CaptureButton").GetImage()->color, (engine::Color{1, 1, 1, 1}));
}
#endif

}  // namespace
}  // namespace vemo::playtest
