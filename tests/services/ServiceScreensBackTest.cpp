// The back key over the services' screens: it closes the screen on top, as
// its close button does, and leaves the scene beneath as it was (no exit
// dialog behind the leaderboard, no leaving the level grid).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "services/ServiceScreens.h"
#include "tests/screens/PlayScreenFixture.h"

namespace vemo {
namespace {

class ServicesScreenBack : public PlayScreenFixture {
protected:
    ServicesScreenBack() {
        SecurePlayerPrefs::SetInt(VemoData::ReviewReq, 1);
        SecurePlayerPrefs::SetInt(VemoData::AttendDay, clock.Now().DayOfYear());
    }
    void Load(const std::string& scene) {
        ASSERT_TRUE(engine.LoadScene(scene));
        Frames(2);
        ASSERT_EQ(engine.ActiveSceneName(), scene) << engine.LastLoadError();
    }
    void Back() {
        engine.HandleEvent({engine::InputEvent::Type::Back, 0, 0});
        Frames(2);
    }
};

TEST_F(ServicesScreenBack, ClosesTheScreenOnTopAndLeavesTheSceneBeneathAlone) {
    std::vector<clients::SelectUIStatus> closed;
    struct Case {
        const char* scene;
        int screen;  // 0 leaderboard, 1 achievements, 2 saved-game chooser
    } cases[] = {{"Main", 0}, {"Main", 1}, {"Main", 2}, {"Select", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.screen));
        Load(c.scene);
        if (c.screen == 0) {
            ShowLeaderboardScreen(engine, {{"Sam", 3, true}});
        } else if (c.screen == 1) {
            ShowAchievementsScreen(engine, {});
        } else {
            SavedGameChoice choice{"Saved Games", 5, false, false, {}, {}, {}};
            choice.done = [&](clients::SelectUIStatus status, const clients::SavedGameMetadata&) {
                closed.push_back(status);
            };
            ShowSavedGameChooser(engine, std::move(choice));
        }
        Frames(1);
        Back();
        EXPECT_FALSE(engine.Find(ServicesScreenName));
        EXPECT_EQ(engine.ActiveSceneName(), c.scene);
        if (const engine::SceneObject exit = engine.Find("ExitDialog")) {
            EXPECT_FALSE(exit.GetGroup() && exit.GetGroup()->input);
        }
    }
    EXPECT_EQ(closed, std::vector<clients::SelectUIStatus>{clients::SelectUIStatus::UserClosedUI});
    // With nothing on top the key does what it always did.
    Back();
    EXPECT_EQ(engine.ActiveSceneName(), "Main");
}

}  // namespace
}  // namespace vemo
