// The board's side of hints and reports: a pending hint revealed by a press,
// revealed hints blinking again when the board is rebuilt, the nudge after a
// long idle, and the achievement a clear unlocks at an exact total.
#include "services/GPGIDs.h"
#include "tests/play/PlayFixture.h"

namespace vemo::playtest {
namespace {

class PlayHint : public PlayFixture {};

TEST_F(PlayHint, APendingHintIsRevealedOnTheFirstBlockPressedThatHasNone) {
    OpenAndSettle(LevelPack::JOY, 2);
    VemoData::HintList = {1};
    VemoData::isHint = true;
    E().Find("HintDescription").GetText()->color = {1, 1, 1, 1};
    // Block 1's hint is out already: pressing it keeps the hint pending.
    Press(Centre(Object(Block(1).singleBlockList[0].blockObject).CanvasBounds()));
    Release();
    EXPECT_TRUE(VemoData::isHint);
    EXPECT_EQ(VemoData::HintList, std::vector<int>{1});
    Press(Centre(Object(Block(0).singleBlockList[0].blockObject).CanvasBounds()));
    Release();
    EXPECT_FALSE(VemoData::isHint);
    EXPECT_EQ(VemoData::HintList, (std::vector<int>{1, 0}));
    EXPECT_EQ(E().Find("HintDescription").GetText()->color.a, 0);
    ExpectGridInvariant();
    // The revealed outline really blinks: fully shown, then faded out.
    for (const SingleBlockData& cell : Block(0).hintBlockList) {
        EXPECT_EQ(Object(cell.blockObject).GetImage()->color.a, 1);
    }
    Wait(0.6);
    EXPECT_EQ(Object(Block(0).hintBlockList[0].blockObject).GetImage()->color.a, 0);
    EXPECT_EQ(Object(Block(1).hintBlockList[0].blockObject).GetImage()->color.a, 0);
}

TEST_F(PlayHint, RevealedHintsComeBackOnTopOnlyOnThePacksNewestLevel) {
    for (const int cleared : {1, 0}) {
        SCOPED_TRACE(cleared);
        SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, cleared);
        VemoData::HintList = {0, 7};  // 7 names no block of this level
        Open(LevelPack::JOY, 2);
        Wait(1.3);
        const SceneObject board = E().Find("BlockBoard");
        const SceneObject hint = E().Find("HintBlock_0");
        const bool onTop = hint.SiblingIndex() + 1 == board.ChildCount();
        EXPECT_EQ(onTop, cleared == 1);  // level 2 is the newest when 1 is cleared
        // Blinking again (shown since the restore at 1.1 s), or still hidden.
        const float alpha = Object(Block(0).hintBlockList[0].blockObject).GetImage()->color.a;
        if (cleared == 1) {
            EXPECT_GT(alpha, 0.9f);
        } else {
            EXPECT_EQ(alpha, 0);
        }
        EXPECT_EQ(VemoData::HintList, (std::vector<int>{0, 7}));
    }
}

// Any release counts, wherever its press began: on a block, on the empty
// board or on the caption, which takes no press at all.
TEST_F(PlayHint, TheHintButtonIsNudgedAfterMoreThanThreeIdleMinutes) {
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 2);
    for (const char* where : {"block", "empty board", "caption"}) {
        SCOPED_TRACE(where);
        OpenAndSettle(LevelPack::JOY, 2);
        const std::string w = where;
        const Vector2 at =
            w == "block" ? Centre(Object(Block(0).singleBlockList[0].blockObject).CanvasBounds())
            : w == "caption" ? Centre(E().Find("CurrentLevel").CanvasBounds())
                             : Centre(E().Find("MapBG_15_6").CanvasBounds());
        const engine::DateTime start = VemoData::startTime;
        clock.SetNow(start + engine::TimeSpan::FromSeconds(179));
        Press(at);
        Release();
        EXPECT_FALSE(VemoData::isHintBlinking);  // not yet three minutes
        clock.SetNow(start + engine::TimeSpan::FromSeconds(181));
        Press(at);
        Release();
        EXPECT_TRUE(VemoData::isHintBlinking);
        EXPECT_EQ(VemoData::startTime, clock.Now());
    }
}

TEST_F(PlayHint, TheClearsThatMakeOneHundredAndFiveHundredUnlockTheirAchievements) {
    InstallServices();
    services.SetSignedIn(true);
    const struct {
        int relax, happy, delight, journey;  // cleared before JOY 1
        int total;
        const char* achievement;
    } cases[] = {
        {99, 0, 0, 0, 100, GPGIDs::achievement_clear_100_levels},
        {200, 100, 100, 99, 500, GPGIDs::achievement_clear_500_levels},
    };
    size_t reports = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 0);
        SecurePlayerPrefs::SetInt(VemoData::ClearedRelaxLevel, c.relax);
        SecurePlayerPrefs::SetInt(VemoData::ClearedHappyLevel, c.happy);
        SecurePlayerPrefs::SetInt(VemoData::ClearedDelightLevel, c.delight);
        SecurePlayerPrefs::SetInt(VemoData::ClearedLevel, c.journey);
        OpenAndSettle(LevelPack::JOY, 1);
        DragBlockTo(0, Block(0).fitPositionRow, Block(0).fitPositionColumn);
        ASSERT_FALSE(VemoData::touchEnabled);
        ++reports;
        ASSERT_EQ(services.ScoreReports().size(), reports);
        EXPECT_EQ(services.ScoreReports().back().score, c.total);
        ASSERT_EQ(services.ProgressReports().size(), reports);
        EXPECT_EQ(services.ProgressReports().back().achievementId, std::string(c.achievement));
        EXPECT_EQ(services.ProgressReports().back().progress, 100.0);
    }
}

}  // namespace
}  // namespace vemo::playtest
