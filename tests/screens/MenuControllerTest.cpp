/*
 * Plays through the play screen's menus by clicking buttons and checks the effects on the stored
 * preferences, the shared VemoData state and the fake ad, analytics, share and sign-in services.
 * Each test writes the preferences first and then opens a level, because opening is when the
 * screen reads them, caps the hint stock and chooses which cards and offers to show. Clicks take
 * effect at once, whereas scene loads, videos, sign-ins and animations need frames or seconds to
 * pass before they are checked. The low-stock tests usually mark the daily bonus as used, so that
 * its dialog stays out of the way.
 */
#include <gtest/gtest.h>

#include <string>

#include "Deployment.h"
#include "core/BlockList.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "screens/MenuController.h"
#include "tests/screens/PlayScreenFixture.h"

namespace vemo {
namespace {

using clients::fakes::AdLoadOutcome;
using clients::fakes::Delivery;

class MenuSetUp : public PlayScreenFixture {};

TEST_F(MenuSetUp, CapsTheStockAndShowsCaptionCounterAndScreenName) {
    // Above the cap of 10, so both the stored value and the label have to come down.
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 14);
    SecurePlayerPrefs::SetInt(VemoData::FacebookReq, 1);
    SecurePlayerPrefs::SetInt(VemoData::ShareReq, 1);
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 60);
    Open(52);
    EXPECT_EQ(Hints(), 10);
    EXPECT_EQ(TextOf("NumHint"), "10");
    EXPECT_EQ(TextOf("CurrentLevel"), "Level 52");
    // The assertion on the size ends the test before the element below is read from an empty list.
    ASSERT_EQ(analytics.Screens().size(), 1u);
    EXPECT_EQ(analytics.Screens()[0].screenName, "JOY 50~99");
    // No video yet: one is asked for, with the reward unit.
    ASSERT_EQ(ads.Video().LoadCalls().size(), 1u);
    EXPECT_EQ(ads.Video().LoadCalls()[0].adUnitId, std::string(VemoData::AdRewardID));
    // Both level steps are offered on a cleared level in the middle of the pack.
    EXPECT_TRUE(Find("PrevLevelButton").ActiveSelf());
    EXPECT_TRUE(Find("NextLevelButton").ActiveSelf());
}

TEST_F(MenuSetUp, ANegativeStockShowsAsNoneAndIsLeftAlone) {
    // Only the label is held at 0. The stored value is neither raised on opening nor lowered
    // further by paying, which treats it as an empty stock.
    SecurePlayerPrefs::SetInt(VemoData::NumHint, -4);
    Open(5);
    EXPECT_EQ(TextOf("NumHint"), "0");
    EXPECT_EQ(Hints(), -4);
    Find("MenuController").Send("HintPaid");
    EXPECT_EQ(Hints(), -4);
    EXPECT_TRUE(Shown("HintNotEnough"));
}

TEST_F(MenuSetUp, TutorialsLevelStepsAndSocialOffersFollowTheLevel) {
    // The previous step needs a level above 1. The next step needs the level itself to be cleared
    // and a level after it: 3 with 5 cleared has it, 4 with 3 cleared does not, and 200 is the end
    // of the pack. The social offers need a stock of at most 3, and the share offer takes its turn
    // once the Facebook one is used. With 4 hints, or at level 10 with 9 cleared, neither appears.
    struct Case {
        int level, cleared, hints, facebookReq, shareReq;
        bool tutorial1, tutorial, prev, next, facebook, share;
    } cases[] = {
        {1, 0, 5, 0, 0, true, false, false, false, false, false},
        {2, 1, 5, 0, 0, false, true, true, false, false, false},
        {3, 5, 5, 0, 0, false, true, true, true, false, false},
        {4, 3, 5, 0, 0, false, false, true, false, false, false},
        {10, 9, 3, 0, 0, false, false, true, false, false, false},
        {11, 10, 3, 0, 0, false, false, true, false, true, false},
        {11, 10, 3, 1, 0, false, false, true, false, false, true},
        {11, 10, 4, 0, 0, false, false, true, false, false, false},
        {200, 200, 3, 1, 1, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, c.cleared);
        SecurePlayerPrefs::SetInt(VemoData::NumHint, c.hints);
        SecurePlayerPrefs::SetInt(VemoData::FacebookReq, c.facebookReq);
        SecurePlayerPrefs::SetInt(VemoData::ShareReq, c.shareReq);
        // Marks the daily bonus as taken today. The rows with 3 hints are about the social offers,
        // and the last check of the loop makes sure that no bonus dialog joins them.
        SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
        Open(c.level);
        // Names the row in the failure messages of the checks below, since they all share the same
        // lines.
        SCOPED_TRACE("level " + std::to_string(c.level));
        EXPECT_EQ(Alpha("Tutorial1"), c.tutorial1 ? 1 : 0);
        EXPECT_EQ(Alpha("Tutorial"), c.tutorial ? 1 : 0);
        // A hidden card is inactive too: its demonstration does not loop and
        // it catches no press over the tray.
        EXPECT_EQ(Find("Tutorial1").ActiveSelf(), c.tutorial1);
        EXPECT_EQ(Find("Tutorial").ActiveSelf(), c.tutorial);
        EXPECT_EQ(Find("PrevLevelButton").ActiveSelf(), c.prev);
        EXPECT_EQ(Find("NextLevelButton").ActiveSelf(), c.next);
        EXPECT_EQ(Shown("FacebookMenu"), c.facebook);
        EXPECT_EQ(Shown("ShareMenu"), c.share);
        EXPECT_FALSE(Shown("BonusMenu"));
    }
}

TEST_F(MenuSetUp, DailyBonusOpensOncePerDayForALowStock) {
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 2);
    // A launch day other than today's is what makes the bonus due, together with the low stock.
    SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear() - 1);
    Open(5);
    ASSERT_TRUE(Shown("BonusMenu"));
    // The day is stored when the dialog opens, before the button is clicked, so leaving the dialog
    // unanswered uses up the day too.
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::LaunchDay, 0), clock.Now().DayOfYear());
    Click("BonusButton");
    EXPECT_EQ(Hints(), 4);
    EXPECT_EQ(TextOf("NumHint"), "4");
    EXPECT_FALSE(Shown("BonusMenu"));

    // With the stock at 0 the bonus would be due again, so only the stored day can keep the dialog
    // shut.
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 0);
    Open(5);
    EXPECT_FALSE(Shown("BonusMenu"));  // the day is used up
}

class MenuButtons : public PlayScreenFixture {};

TEST_F(MenuButtons, LevelStepsMoveTheCurrentLevelAndReload) {
    // With 20 levels cleared, both 7 and 8 lie inside the cleared range and offer steps in either
    // direction.
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 20);
    Open(7);
    Click("NextLevelButton");
    Frames(2);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::CurrentJoyLevel, 0), 8);
    // The step is already stored after two frames, but the label belongs to the reloaded screen,
    // so the reload gets time to finish first.
    Seconds(1.5);
    EXPECT_EQ(TextOf("CurrentLevel"), "Level 8");
    Click("PrevLevelButton");
    Frames(2);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::CurrentJoyLevel, 0), 7);
}

TEST_F(MenuButtons, PaletteButtonCyclesAndKeepsTheChoice) {
    Open(3);
    // Palette 9 is the last one, so the next click wraps round to 0.
    VemoData::SelectedColorSet = 9;
    // One entry in the hint list, to show that the reload for a new palette does not forget hints
    // already given.
    VemoData::HintList = {0};
    Click("ColorSetButton");
    EXPECT_EQ(VemoData::SelectedColorSet, 0);
    EXPECT_TRUE(VemoData::fixColorSet);
    // The click only requests the reload. The checks above see the state before it and those after
    // the wait see what survived it.
    EXPECT_TRUE(engine.SceneLoadPending());
    Seconds(1.5);
    EXPECT_EQ(VemoData::SelectedColorSet, 0);  // the reload kept it
    EXPECT_EQ(VemoData::HintList, std::vector<int>{0});
}

TEST_F(MenuButtons, ResetPutsEveryBlockBackAndLocksInputForAWhile) {
    Open(3);
    // Both assertions guard the reference taken to the first block, which needs a list that exists
    // and is not empty.
    ASSERT_TRUE(BlockList::instance);
    ASSERT_FALSE(BlockList::instance->blockList.empty());
    // Move the first block somewhere else, as a drop would.
    BlockData& block = BlockList::instance->blockList[0];
    const engine::SceneObject blockObject = Find("Block_" + std::to_string(block.blockId));
    // Cells are named by row and column, so the block's initial position leads to the place it has
    // to return to.
    const engine::SceneObject startCell = Find("MapBG_" + std::to_string(block.initialPositionRow) +
                                               "_" + std::to_string(block.initialPositionColumn));
    const engine::Vector3 start = startCell.WorldPosition();
    // A drop changes three things that a reset has to undo separately: the object's place on the
    // screen, the position in the block's record and the map's cells. Restoring only one of them
    // would leave the board contradicting itself.
    blockObject.SetWorldPosition({start.x + 1, start.y + 1, start.z});
    block.PositionRow = block.initialPositionRow + 1;
    VemoData::MapData[0][0] = 3;

    Click("ResetButton");
    // The map and the block's record are restored within the click, while the object takes up to
    // 0.35 s to travel back.
    EXPECT_EQ(VemoData::MapData, VemoData::MapDataInit);
    EXPECT_FALSE(VemoData::touchEnabled);
    EXPECT_EQ(block.PositionRow, block.initialPositionRow);
    Seconds(0.35);
    const engine::Vector3 now = blockObject.WorldPosition();
    EXPECT_NEAR(now.x, start.x, 1e-4);
    EXPECT_NEAR(now.y, start.y, 1e-4);
    // Input stays locked after the block has arrived. The lock ends between 0.35 s and 0.75 s
    // after the click.
    EXPECT_FALSE(VemoData::touchEnabled);
    Seconds(0.4);
    EXPECT_TRUE(VemoData::touchEnabled);
    EXPECT_NE(std::find(PlayedClips().begin(), PlayedClips().end(), "audio/reset"),
              PlayedClips().end());
}

TEST_F(MenuButtons, SocialOffersGiveFiveHintsUncapped) {
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 3);
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 20);
    Open(12);
    ASSERT_TRUE(Shown("FacebookMenu"));
    Click("FacebookYesButton");
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::FacebookReq, 0), 1);
    // The reward is added to the stored stock: 3 + 5 = 8.
    EXPECT_EQ(Hints(), 8);
    EXPECT_EQ(TextOf("NumHint"), "8");
    EXPECT_FALSE(Shown("FacebookMenu"));
    ASSERT_EQ(backend.openedUrls.size(), 1u);
    EXPECT_EQ(backend.openedUrls[0], deployment::SocialUrl);

    // The share offer is next in turn here, so the stock of 9 is the only thing that holds it
    // back.
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 9);
    Open(12);
    ASSERT_FALSE(Shown("ShareMenu"));  // 9 hints: no offer
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 2);
    // A stock of 2 would also qualify for the daily bonus, so the day is marked as used.
    SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
    Open(12);
    ASSERT_TRUE(Shown("ShareMenu"));
    // Raised while the offer is already open, so that 9 + 5 = 14 passes the cap of 10 and shows
    // that the reward itself is not capped.
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 9);
    Click("ShareYesButton");
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::ShareReq, 0), 1);
    EXPECT_EQ(Hints(), 14);
    EXPECT_EQ(TextOf("NumHint"), "14");
    EXPECT_FALSE(Shown("ShareMenu"));
    ASSERT_EQ(share.Intents().size(), 1u);
    EXPECT_EQ(share.Intents()[0].intent.type, "text/plain");
    EXPECT_EQ(share.Intents()[0].intent.text, deployment::StoreUrl);
    // This offer shares only a link as plain text, unlike the clear menu's share, which attaches a
    // picture.
    EXPECT_FALSE(share.Intents()[0].intent.stream.has_value());
    // The next play screen caps the stock again.
    Open(12);
    EXPECT_EQ(Hints(), 10);
}

TEST_F(MenuButtons, SaveDialogClosesOnlyAfterASuccessfulSignIn) {
    SecurePlayerPrefs::SetInt(VemoData::GPGDenied, 3);
    Open(4);
    MenuController::Show(Find("Save"));
    // Scripts a failure for the next sign-in only, so the second click below meets the fake's
    // usual success.
    gameServices.signIns.Next(false);
    Click("SaveYesButton");
    Frames(2);
    EXPECT_TRUE(Shown("Save"));
    // The failed attempt leaves the count of 3 as it was and starts no sync, and the dialog stays
    // open for another try.
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::GPGDenied, 0), 3);
    EXPECT_EQ(syncs, 0);

    Click("SaveYesButton");
    Frames(2);
    EXPECT_FALSE(Shown("Save"));
    // The fallback is 3 rather than 0, so a missing key could not pass for a count that was reset.
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::GPGDenied, 3), 0);
    EXPECT_EQ(syncs, 1);

    MenuController::Show(Find("Save"));
    Click("SaveNoButton");
    EXPECT_FALSE(Shown("Save"));
}

class HintButtons : public PlayScreenFixture {};

TEST_F(HintButtons, PayingAHintMakesItWaitForABlock) {
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 2);
    SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
    Open(4);
    // The loaded video decides which menu the button opens: HintMenu with one, HintMenuNoAds
    // without.
    ASSERT_TRUE(ads.Video().IsLoaded());
    Click("Hint");
    EXPECT_TRUE(Shown("HintMenu"));
    EXPECT_FALSE(Shown("HintMenuNoAds"));
    // Gives the panel's opening animation time to reach full size before its scale is read.
    Seconds(0.45);
    const engine::Vector3 scale = Find("HintMenu").FindChild("Panel").LocalScale();
    EXPECT_FLOAT_EQ(scale.x, 1);

    Click("HintPaidButton");
    // The hint is paid for at the moment it is activated, not when a block later uses it.
    EXPECT_EQ(Hints(), 1);
    EXPECT_EQ(TextOf("NumHint"), "1");
    EXPECT_TRUE(VemoData::isHint);
    EXPECT_EQ(Find("HintDescription").GetText()->color.a, 1);
    EXPECT_FALSE(Shown("HintMenu"));

    // A hint is already waiting: the button opens nothing.
    Click("Hint");
    EXPECT_FALSE(Shown("HintMenu"));
    EXPECT_FALSE(Shown("HintMenuNoAds"));
}

TEST_F(HintButtons, AnEmptyStockSaysSoAndChangesNothing) {
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 0);
    SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
    // Every load fails, which leaves no video ready and leads the button to the menu without the
    // free choice.
    ads.Video().loads.Always(AdLoadOutcome::Failed("no fill"));
    Open(4);
    // Opening the screen has already asked for a video, so the count is taken here and the click
    // is measured against it.
    const size_t requests = ads.Video().LoadCalls().size();
    Click("Hint");
    EXPECT_TRUE(Shown("HintMenuNoAds"));
    EXPECT_EQ(ads.Video().LoadCalls().size(), requests + 1);  // asks for a video again
    Seconds(0.45);
    Click("HintPaidNoAdsButton");
    EXPECT_TRUE(Shown("HintNotEnough"));
    EXPECT_FALSE(Shown("HintMenuNoAds"));
    EXPECT_EQ(Hints(), 0);
    // The refusal must not leave a hint waiting, or the player would get one without paying.
    EXPECT_FALSE(VemoData::isHint);
    Click("HintNotEnoughOkButton");
    EXPECT_FALSE(Shown("HintNotEnough"));
}

TEST_F(HintButtons, AWatchedVideoGrantsAHintWithoutTouchingTheStock) {
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 0);
    SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
    Open(5);
    ASSERT_TRUE(ads.Video().IsLoaded());
    Click("Hint");
    Seconds(0.45);
    // Counted after the menu has opened, so the one extra request at the end belongs to the
    // closing of the video.
    const size_t requests = ads.Video().LoadCalls().size();
    Click("HintFreeButton");
    EXPECT_EQ(ads.Video().ShownVideos(), 1u);
    ASSERT_EQ(analytics.Events().size(), 1u);
    // The event carries the pack as its action and the level as its label, as text.
    EXPECT_EQ(analytics.Events()[0].category, "Rewarded Video");
    EXPECT_EQ(analytics.Events()[0].action, "JOY");
    EXPECT_EQ(analytics.Events()[0].label, "5");
    EXPECT_EQ(analytics.Events()[0].value, 0);
    EXPECT_FALSE(Shown("HintMenu"));
    // The reward arrives in later frames, not inside the click, so the hint cannot be checked
    // sooner.
    Frames(4);  // the video plays, rewards and closes
    EXPECT_TRUE(VemoData::isHint);
    // The video activates a hint directly. Were it added to the stock and then paid, the player
    // could end up with a different balance.
    EXPECT_EQ(Hints(), 0);
    EXPECT_EQ(ads.Video().LoadCalls().size(), requests + 1);  // the next video
}

TEST_F(HintButtons, AVideoClosedEarlyGrantsNothingButLoadsTheNext) {
    SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
    Open(5);
    ads.Video().playbacks.Always({false, false, {"Reward", 1.0}, Delivery::NextDrain()});
    Click("Hint");
    Seconds(0.45);
    const size_t requests = ads.Video().LoadCalls().size();
    Click("HintFreeButton");
    Frames(4);
    EXPECT_FALSE(VemoData::isHint);
    // The next video is requested whether or not this one paid out, so the free choice can be
    // offered again.
    EXPECT_EQ(ads.Video().LoadCalls().size(), requests + 1);
}

TEST_F(HintButtons, ButtonsSoundOnlyWhereTheyShould) {
    SecurePlayerPrefs::SetInt(VemoData::Effect, 1);
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 0);
    SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
    Open(5);
    // Drops whatever opening the screen played, so only the clicks below are counted.
    backend.sounds.clear();
    Click("Hint");
    Seconds(0.45);
    // With no hints left this leads to the HintNotEnough dialog, whose OK button adds no third
    // clip.
    Click("HintPaidButton");
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"audio/button", "audio/button"}));
    Click("HintNotEnoughOkButton");  // silent
    EXPECT_EQ(PlayedClips().size(), 2u);
}

}  // namespace
}  // namespace vemo

namespace vemo {
namespace {

class ClearMenuButtons : public PlayScreenFixture {
protected:
    // Enough hints that no social offer covers the screen.
    ClearMenuButtons() { SecurePlayerPrefs::SetInt(VemoData::NumHint, 5); }

    bool LoggedScene(const std::string& scene) const {
        for (const auto& line : log) {
            if (line.find("\"" + scene + "\"") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ClearMenuButtons, NextGoesWhereTheProgressLeads) {
    // Row two has 50 cleared in all, with the newest level just played, and leads to Skin. Row
    // three also makes 30 + 20 = 50, but level 12 is an old one, so the same total leads straight
    // on to Play. In row four the total of 51 is no longer the milestone.
    struct Case {
        int playedLevel, cleared, clearedElsewhere;
        const char* scene;
    } cases[] = {
        {200, 200, 0, "Main"},  // the pack's last level
        {50, 50, 0, "Skin"},    // a first clear that makes 50 in all
        {12, 30, 20, "Play"},   // a replay below the newest cleared level
        {51, 51, 0, "Play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        log.clear();
        SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, c.cleared);
        SecurePlayerPrefs::SetInt(VemoData::ClearedRelaxLevel, c.clearedElsewhere);
        Open(c.playedLevel);
        // The clear has stored the level after the one played.
        SecurePlayerPrefs::SetInt(VemoData::CurrentJoyLevel, c.playedLevel + 1);
        MenuController::Show(Find("ClearMenu"));
        Click("ClearNextButton");
        Frames(1);
        EXPECT_EQ(engine.ActiveSceneName(), c.scene);
        Frames(1);
    }
}

TEST_F(ClearMenuButtons, ShareHandsTheClearedBoardsPictureAndTheStoreLinkToTheSharer) {
    Open(5);
    MenuController::Show(Find("ClearMenu"));
    Frames(1);
    // The stock before sharing, to show below that this button pays nothing.
    const int hints = Hints();
    Click("ClearShareButton");
    ASSERT_EQ(share.Intents().size(), 1u);
    const clients::ShareIntent& intent = share.Intents()[0].intent;
    EXPECT_EQ(intent.action, clients::ShareIntent::ACTION_SEND);
    EXPECT_EQ(intent.type, clients::ShareIntent::TypePng);
    EXPECT_EQ(intent.text, deployment::StoreUrl);
    EXPECT_EQ(intent.StreamPath(), (engine.DataFolder() / "orvane_vemo.png").string());
    // Problem() returns an optional, and an empty one means the intent found nothing to object to.
    EXPECT_FALSE(intent.Problem().has_value());
    // Only the share prompt's link pays hints.
    EXPECT_EQ(Hints(), hints);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::ShareReq, 0), 0);
}

TEST_F(ClearMenuButtons, CaptureNamesTheFileByLevel) {
    Open(12);
    Click("CaptureButton");
    Frames(2);
    // Has to stop the test on failure, because back() on an empty list is undefined.
    ASSERT_FALSE(backend.screenshots.empty());
    EXPECT_EQ(backend.screenshots.back().filename(), "12.png");
}

TEST_F(ClearMenuButtons, TheKeptAudioManagerCountsPlayingTimeOnFocusLoss) {
    Open(3);
    // Starts the played interval at the current time, so the 90 s advanced next are the whole of
    // it.
    VemoData::MarkLoaded(clock.Now());
    clock.Advance(90);
    // The event is handed over here and the frame that follows gives the audio manager its chance
    // to act on it.
    engine.HandleEvent({engine::InputEvent::Type::FocusLost, 0, 0});
    Frames(1);
    // 90 s played since the loaded time, plus the frame that saw the event.
    EXPECT_NEAR(std::stod(SecurePlayerPrefs::GetString(VemoData::PlayedTime, "")), 90000, 20);
    Open(4);  // one audio manager across the reload
    int managers = 0;
    // The manager outlives scene changes as a root object, so a second one created by the new
    // screen would show up in this count.
    for (const engine::SceneObject& root : engine.Roots()) {
        managers += root.Name() == "AudioManager" ? 1 : 0;
    }
    EXPECT_EQ(managers, 1);
}

}  // namespace
}  // namespace vemo
