// End to end on the play screen: levels opened the way the level grid opens
// them, every block dragged to its place with pointer events, and what a
// clear leaves behind.
#include "tests/play/PlayFixture.h"

#include "board/BlockColor.h"
#include "board/BoardRules.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "services/GPGIDs.h"

namespace vemo::playtest {
namespace {

struct ClearCase {
    LevelPack pack;
    int level;
};

class PlayClear : public PlayFixture, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(PlayClear, DraggingEveryBlockToItsPlaceClearsTheLevel) {
    const ClearCase c = GetParam();
    InstallServices();
    services.SetSignedIn(true);
    SecurePlayerPrefs::SetInt(VemoData::HintGetCount, 2);
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 4);
    OpenAndSettle(c.pack, c.level);
    ExpectGridInvariant();

    const int n = VemoData::NumBlock;
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(VemoData::touchEnabled) << "block " << i;
        DragBlockTo(i, Block(i).fitPositionRow, Block(i).fitPositionColumn);
        EXPECT_EQ(Block(i).PositionRow, Block(i).fitPositionRow) << "block " << i;
        EXPECT_EQ(Block(i).PositionColumn, Block(i).fitPositionColumn) << "block " << i;
        ExpectGridInvariant();
    }
    // The last release solved the board.
    EXPECT_TRUE(BoardRules::isClear());
    EXPECT_FALSE(VemoData::touchEnabled);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(Util::ClearedLevelKeyOf(c.pack), 0), c.level);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(Util::CurrentLevelKeyOf(c.pack), 0), c.level + 1);
    ASSERT_EQ(services.ScoreReports().size(), 1u);
    EXPECT_EQ(services.ScoreReports()[0].score, 1);
    EXPECT_EQ(services.ScoreReports()[0].leaderboardId, GPGIDs::leaderboard_cleared_level);
    EXPECT_TRUE(fs::exists(output / "orvane_vemo.png"));

    // The clear menu comes at 1.7 + 0.1 x (N - 1) s, the earned hint 0.5 s later.
    const double menuAt = 1.7 + 0.1 * (n - 1);
    double t = 0;
    while (GroupAlpha("ClearMenu") < 1 && t < menuAt + 1) {
        Step();
        t += Frame;
    }
    EXPECT_NEAR(t, menuAt, 2.5 * Frame);
    // The lesson card of the first levels would show above the menu.
    for (const char* lesson : {"Tutorial1", "Tutorial"}) {
        EXPECT_FALSE(E().Find(lesson).ActiveInHierarchy()) << lesson;
    }
    EXPECT_EQ(GroupAlpha("HintGet"), 0);
    Wait(0.5 + 2 * Frame);
    EXPECT_EQ(GroupAlpha("HintGet"), 1);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::NumHint, 0), 5);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::HintGetCount, -1), 0);
    EXPECT_EQ(GroupAlpha("Save"), 0);  // signed in: no prompt

    // The replay put every block back on its place, in the full colour.
    Wait(1.0);
    const engine::Color full = BlockColor::instance->ColorSelect(vemo::Block::STEP3);
    for (int i = 0; i < n; ++i) {
        const Vector3 at = E().Find("Block_" + std::to_string(i)).WorldPosition();
        const Vector3 fit =
            CellWorldPosition(E(), Block(i).fitPositionRow, Block(i).fitPositionColumn);
        EXPECT_NEAR(at.x, fit.x, 1e-4);
        EXPECT_NEAR(at.y, fit.y, 1e-4);
        EXPECT_EQ(Object(Block(i).singleBlockList[0].blockObject).GetImage()->color, full);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayClear,
                         ::testing::Values(ClearCase{LevelPack::JOY, 1},
                                           ClearCase{LevelPack::JOY, 2},
                                           ClearCase{LevelPack::JOY, 3},
                                           ClearCase{LevelPack::JOURNEY, 196}));

TEST_F(PlayClear, ReplayingAClearedLevelStoresOnlyTheCurrentLevel) {
    InstallServices();
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 5);
    SecurePlayerPrefs::SetInt(VemoData::ClearedRelaxLevel, 5);  // 10 in all
    OpenAndSettle(LevelPack::JOY, 2);
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        DragBlockTo(i, Block(i).fitPositionRow, Block(i).fitPositionColumn);
    }
    ASSERT_FALSE(VemoData::touchEnabled);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::ClearedJoyLevel, 0), 5);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::CurrentJoyLevel, 0), 3);
    EXPECT_TRUE(services.ScoreReports().empty());
    Wait(3.0);
    EXPECT_EQ(GroupAlpha("ClearMenu"), 1);
    EXPECT_EQ(GroupAlpha("HintGet"), 0);
    EXPECT_EQ(GroupAlpha("Save"), 0);  // level 2 is not the newest cleared one
}

// A clear is told to the services once, when it is stored: the score, the
// cloud save of a signed-in player and the analytics event do not wait for
// the replay, so a player who leaves during it loses none of them, and the
// save writes no playing time of its own (the clear stored it).
TEST_F(PlayClear, AClearIsReportedOnceEvenWhenThePlayerLeavesDuringTheReplay) {
    InstallServices();
    services.Initialize(clients::GameServicesConfiguration::Builder().EnableSavedGames().Build());
    services.Activate();
    services.SetSignedIn(true);
    OpenAndSettle(LevelPack::JOY, 1);
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        DragBlockTo(i, Block(i).fitPositionRow, Block(i).fitPositionColumn);
    }
    ASSERT_TRUE(BoardRules::isClear());
    const std::string playedTime = SecurePlayerPrefs::GetString(VemoData::PlayedTime, "?");
    ASSERT_TRUE(E().LoadScene("Select"));
    Wait(3.0);
    ASSERT_EQ(E().ActiveSceneName(), "Select");
    ASSERT_EQ(services.ScoreReports().size(), 1u);
    EXPECT_EQ(services.ScoreReports()[0].score, 1);
    ASSERT_EQ(services.CommitCalls().size(), 1u);
    EXPECT_EQ(SecurePlayerPrefs::GetString(VemoData::PlayedTime, "?"), playedTime);
    EXPECT_EQ(std::to_string(static_cast<int64_t>(
                  services.CommitCalls()[0].update.playedTime->TotalMilliseconds())),
              playedTime);
    ASSERT_EQ(analytics.Events().size(), 1u);
    EXPECT_EQ(analytics.Events()[0].category, "Level Clear");
    EXPECT_EQ(analytics.Events()[0].action, "JOY");
    EXPECT_EQ(analytics.Events()[0].label, "1");
    EXPECT_EQ(analytics.Events()[0].value, 1);
}

TEST_F(PlayClear, AfterAClearOnlyTheClearMenuTakesPresses) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 5);
    OpenAndSettle(LevelPack::JOY, 2);
    ASSERT_TRUE(E().Find("NextLevelButton").ActiveInHierarchy());
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        DragBlockTo(i, Block(i).fitPositionRow, Block(i).fitPositionColumn);
    }
    ASSERT_FALSE(VemoData::touchEnabled);
    const VemoData::Grid solved = VemoData::MapData;
    // A reset during the replay would put the records back at the start
    // while the replay draws the blocks on their places; a level step would
    // count from the current level the clear has already moved on.
    for (const char* button : {"ResetButton", "NextLevelButton", "PrevLevelButton"}) {
        SCOPED_TRACE(button);
        Press(Centre(E().Find(button).CanvasBounds()));
        Release();
        Wait(1.0);
        EXPECT_EQ(E().ActiveSceneName(), "Play");
        EXPECT_FALSE(VemoData::touchEnabled);
        EXPECT_EQ(VemoData::MapData, solved);
        EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::CurrentJoyLevel, 0), 3);
    }
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        EXPECT_EQ(Block(i).PositionRow, Block(i).fitPositionRow);
        EXPECT_EQ(Block(i).PositionColumn, Block(i).fitPositionColumn);
    }
    // The clear menu's own buttons still answer.
    Press(Centre(E().Find("ClearNextButton").CanvasBounds()));
    Release();
    Step();
    EXPECT_EQ(E().ActiveSceneName(), "Play");
    EXPECT_EQ(Util::CurrentLevel(), 3);
    EXPECT_EQ(E().Find("CurrentLevel").GetText()->text, "Level 3");
}

TEST_F(PlayClear, TheTenthClearOffersTheCloudSaveWhenSignedOut) {
    InstallServices();
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 1);
    SecurePlayerPrefs::SetInt(VemoData::ClearedRelaxLevel, 8);
    OpenAndSettle(LevelPack::JOY, 2);
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        DragBlockTo(i, Block(i).fitPositionRow, Block(i).fitPositionColumn);
    }
    // Reports go out signed in or not; the services refuse them signed out.
    ASSERT_EQ(services.ScoreReports().size(), 1u);
    EXPECT_EQ(services.ScoreReports()[0].score, 10);
    Wait(3.0);
    EXPECT_EQ(GroupAlpha("Save"), 1);
}

bool Overlap(const engine::CanvasRect& a, const engine::CanvasRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

Vector2 Middle(const engine::CanvasRect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST_F(PlayClear, AnEarnedHintAndTheSavePromptOnOneClearAreBothSeen) {
    // The tenth cleared level, signed out, and the third new clear since the
    // last earned hint: the notice and the prompt come together.
    InstallServices();
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 9);
    SecurePlayerPrefs::SetInt(VemoData::HintGetCount, 2);
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 4);
    OpenAndSettle(LevelPack::JOY, 10);
    const SceneObject burst = E().Find("ClearImage");
    const Vector2 burstCentre = Middle(burst.CanvasBounds());
    for (int i = 0; i < VemoData::NumBlock; ++i) {
        DragBlockTo(i, Block(i).fitPositionRow, Block(i).fitPositionColumn);
    }
    ASSERT_TRUE(BoardRules::isClear());
    // The burst grows about its centre.
    Wait(0.5);
    const engine::CanvasRect growing = burst.CanvasBounds();
    EXPECT_GT(growing.width, 2 * burst.Size().x);
    EXPECT_NEAR(Middle(growing).x, burstCentre.x, 1);
    EXPECT_NEAR(Middle(growing).y, burstCentre.y, 1);

    double t = 0;
    while (GroupAlpha("Save") < 1 && t < 5) {
        Step();
        t += Frame;
    }
    ASSERT_EQ(GroupAlpha("Save"), 1);
    ASSERT_EQ(GroupAlpha("HintGet"), 1);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::NumHint, 0), 5);
    // The notice is drawn over the prompt's dimmed backdrop and beside its
    // panel, not under it.
    const SceneObject notice = E().Find("HintGet");
    const SceneObject prompt = E().Find("Save");
    ASSERT_EQ(notice.Parent(), prompt.Parent());
    EXPECT_GT(notice.SiblingIndex(), prompt.SiblingIndex());
    const engine::CanvasRect card = E().Find("HintGetCard").CanvasBounds();
    for (const SceneObject& part :
         prompt.FindChild("Panel").FindInChildren(engine::ComponentKind::Image)) {
        EXPECT_FALSE(Overlap(card, part.CanvasBounds())) << part.Name();
    }
    EXPECT_GE(card.y, 0);
    EXPECT_GE(card.x, 0);
    EXPECT_LE(card.x + card.width, 1080);
}

}  // namespace
}  // namespace vemo::playtest
