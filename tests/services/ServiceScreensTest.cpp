/*
 * Drives the saved-game chooser, the leaderboard and the achievements screen through a real engine
 * over a null backend, and checks what they show and report. Clicks go in as pointer events at the
 * middle of a named object, so they depend on the layout and hit-testing as a player's would. The
 * chooser answers through the callbacks that Choice installs, which fill two vectors for the test
 * to read. After showing a screen the tests run a frame before they look up its objects.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/NullBackend.h"
#include "services/ServiceScreens.h"
#include "tests/services/ServicesFixture.h"

namespace vemo {
namespace {

class ChooserTest : public ServicesFixture {
protected:
    // A press and release on the named object, as the player gives them.
    void Click(const std::string& name) {
        const engine::SceneObject target = engine.Find(name);
        // A fatal assertion leaves only this helper: the calling test goes on after a missing
        // name.
        ASSERT_TRUE(target) << name;
        const engine::CanvasRect r = target.CanvasBounds();
        const float x = r.x + r.width / 2, y = r.y + r.height / 2;
        engine.HandleEvent({engine::InputEvent::Type::PointerDown, x, y});
        // The press and the release each get a frame of their own, so the click is not squeezed
        // into one.
        engine.RunFrame(1.0 / 60);
        engine.HandleEvent({engine::InputEvent::Type::PointerUp, x, y});
        engine.RunFrame(1.0 / 60);
    }
    // The list is fixed at three games, so a test varies only the limit and whether creating is
    // offered.
    SavedGameChoice Choice(unsigned max, bool create) {
        SavedGameChoice c{"Select saved game", max, create, true, {}, {}, {}};
        for (const char* name : {"SavedGame", "save-1", "save-2"}) {
            clients::SavedGameMetadata game;
            game.fileName = name;
            c.games.push_back(game);
        }
        c.done = [this](clients::SelectUIStatus status, const clients::SavedGameMetadata& game) {
            results.emplace_back(status, game.fileName);
        };
        c.remove = [this](const std::string& name) { removed.push_back(name); };
        return c;
    }

    // Declared before the engine, which takes it in its constructor.
    engine::NullBackend backend;
    engine::Engine engine{backend, clock};
    std::vector<std::pair<clients::SelectUIStatus, std::string>> results;
    std::vector<std::string> removed;
};

TEST_F(ChooserTest, PicksDeletesCreatesAndCloses) {
    ShowSavedGameChooser(engine, Choice(5, true));
    engine.RunFrame(0);
    // Rows count from 1, so row 2 is "save-1". Deleting reports the name through `remove` only:
    // the chooser stays open without a result, and row 3 still picks "save-2".
    Click("DeleteSavedGame_2");
    EXPECT_EQ(removed, std::vector<std::string>{"save-1"});
    EXPECT_TRUE(results.empty());
    Click("SavedGame_3");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, clients::SelectUIStatus::SavedGameSelected);
    EXPECT_EQ(results[0].second, "save-2");
    engine.RunFrame(0);
    EXPECT_FALSE(engine.Find(ServicesScreenName));

    ShowSavedGameChooser(engine, Choice(5, true));
    engine.RunFrame(0);
    Click("NewSavedGame");
    // A new game is reported as a selection with an empty file name; the name is what tells it
    // from picking an existing one.
    EXPECT_EQ(results.back(),
              std::make_pair(clients::SelectUIStatus::SavedGameSelected, std::string()));

    ShowSavedGameChooser(engine, Choice(5, false));
    engine.RunFrame(0);
    EXPECT_FALSE(engine.Find("NewSavedGame"));  // creating not offered
    Click("ServicesClose");
    EXPECT_EQ(results.back().first, clients::SelectUIStatus::UserClosedUI);
    // One result for each chooser so far: the pick, the creation and the close. The deletion added
    // none.
    EXPECT_EQ(results.size(), 3u);

    // At most the entries asked for, and no room left to create one.
    ShowSavedGameChooser(engine, Choice(2, true));
    engine.RunFrame(0);
    EXPECT_TRUE(engine.Find("SavedGame_2"));
    EXPECT_FALSE(engine.Find("SavedGame_3"));
    // Creating is allowed in this call, so the button is missing because of the limit of 2 alone.
    EXPECT_FALSE(engine.Find("NewSavedGame"));
}

TEST_F(ChooserTest, LeaderboardAndAchievementsShowWhatTheFolderHolds) {
    ShowLeaderboardScreen(engine, {{"Bob", 200, false}, {"Sam", 130, true}});
    engine.RunFrame(0);
    EXPECT_EQ(engine.Find("Name_1").GetText()->text, "Bob");
    EXPECT_EQ(engine.Find("Score_2").GetText()->text, "130");
    // Showing a screen again replaces the one before: the old rows must be gone, not lie beneath
    // the new text.
    ShowLeaderboardScreen(engine, {});
    engine.RunFrame(0);
    EXPECT_TRUE(engine.Find("NoScores"));
    EXPECT_FALSE(engine.Find("Name_1"));

    // One unlocked achievement is passed but two rows are checked: those without an entry are
    // listed too, as locked.
    ShowAchievementsScreen(engine, {{"achievement_clear_200_levels",
                                     engine::DateTime::FromCivil(2026, 3, 1, 9, 5).ticks}});
    engine.RunFrame(0);
    EXPECT_EQ(engine.Find("AchievementState_1").GetText()->text, "Locked");
    EXPECT_EQ(engine.Find("AchievementState_2").GetText()->text, "Unlocked 2026-03-01 09:05");
    Click("ServicesClose");
    EXPECT_FALSE(engine.Find(ServicesScreenName));
}

}  // namespace
}  // namespace vemo
