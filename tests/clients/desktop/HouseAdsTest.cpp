/*
 * Plays the built-in adverts on an engine without a real display and checks the order of their
 * events, the video's board and close button, and the text and place of a banner. Time moves only
 * when a test calls Seconds, which steps the clock and the engine together, so what happens at a
 * given second is repeatable. For videos, Record writes down each event as a word, and the tests
 * compare that list after loading, showing, and watching or closing a clip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clients/desktop/HouseAds.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NullBackend.h"
#include "tests/clients/ClientsFixture.h"

namespace vemo::clients::desktop {
namespace {

class HouseAdsTest : public ClientsFixture {
protected:
    // Runs whole frames at 60 a second. Adding 0.5 rounds to the nearest frame, since the product
    // may fall just under a whole number: 0.1 gives 6 frames and 1.0 / 60 gives exactly one.
    void Seconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            clock.Advance(1.0 / 60);
            engine.RunFrame(1.0 / 60);
        }
    }
    // The callbacks write to the fixture's list. Each test keeps the returned subscription in a
    // local for its whole length.
    Subscription Record() {
        RewardedVideoAd::Events e;
        e.onAdLoaded = [this] { events.emplace_back("loaded"); };
        e.onAdFailedToLoad = [this](const std::string&) { events.emplace_back("failed"); };
        e.onAdOpened = [this] { events.emplace_back("opened"); };
        e.onAdStarted = [this] { events.emplace_back("started"); };
        e.onAdRewarded = [this](const Reward&) { events.emplace_back("rewarded"); };
        e.onAdClosed = [this] { events.emplace_back("closed"); };
        return ads.RewardBasedVideo().Subscribe(std::move(e));
    }

    // The order of these members matters: the engine is built on the backend and the adverts on
    // the engine, and they are destroyed the other way round.
    engine::NullBackend backend;
    engine::Engine engine{backend, clock};
    HouseAds ads{engine, [] { return std::vector<Promotion>{{"いやしパックへどうぞ", "ja"}}; }};
    std::vector<std::string> events;
};

TEST_F(HouseAdsTest, AClipWatchedToTheEndRewardsThenCloses) {
    const Subscription sub = Record();
    RewardedVideoAd& video = ads.RewardBasedVideo();
    video.LoadAd(AdRequest::Plain(), "unit");
    EXPECT_FALSE(video.IsLoaded());  // never from inside the call
    Seconds(0.1);
    EXPECT_TRUE(video.IsLoaded());
    video.Show();
    EXPECT_FALSE(video.IsLoaded());  // showing uses it up
    Seconds(1.0);
    EXPECT_TRUE(engine.Find(HouseRewardedVideo::OverlayName));
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "started"}));
    // One second has been played already, so this stops about 0.1 seconds before the end. The 0.3
    // that follow go 0.2 beyond it, which leaves room for rounding to whole frames.
    Seconds(HouseRewardedVideo::ClipSeconds - 1.0 - 0.1);
    EXPECT_EQ(events.size(), 3u);  // not a moment early
    Seconds(0.3);
    EXPECT_EQ(events,
              (std::vector<std::string>{"loaded", "opened", "started", "rewarded", "closed"}));
    EXPECT_FALSE(engine.Find(HouseRewardedVideo::OverlayName));
}

TEST_F(HouseAdsTest, TheClipFillsItsBoardAndOffersCloseOnlyOnceClosingIsAllowed) {
    const Subscription sub = Record();
    RewardedVideoAd& video = ads.RewardBasedVideo();
    video.LoadAd(AdRequest::Plain(), "unit");
    Seconds(0.1);
    video.Show();
    Seconds(1.0 / 60);
    const auto cell = [&](int r, int c) {
        return engine.Find("HouseVideoCell_" + std::to_string(r) + "_" + std::to_string(c))
            .GetImage()
            ->color;
    };
    // Collects the different colours among the 16 cells, so a size of 1 means that the whole board
    // has one colour.
    const auto shades = [&] {
        std::vector<engine::Color> seen;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                if (std::find(seen.begin(), seen.end(), cell(r, c)) == seen.end()) {
                    seen.push_back(cell(r, c));
                }
            }
        }
        return seen;
    };
    const engine::Color empty = cell(0, 0);
    EXPECT_EQ(shades().size(), 1u);
    // A press where the close button will be does nothing before its time.
    Seconds(HouseRewardedVideo::SkipAfterSeconds - 1);
    EXPECT_FALSE(engine.Find("HouseVideoClose").ActiveSelf());
    // The press and the release get a frame each, so the engine sees them as two steps, as it
    // would with a real touch.
    engine.HandleEvent({engine::InputEvent::Type::PointerDown, 970, 100});
    Seconds(1.0 / 60);
    engine.HandleEvent({engine::InputEvent::Type::PointerUp, 970, 100});
    Seconds(1.0 / 60);
    EXPECT_TRUE(engine.Find(HouseRewardedVideo::OverlayName));
    // Part way through the first round the board is mixed: several shades.
    EXPECT_GT(shades().size(), 1u);
    // With the second that was left out above, this ends about half a second after closing is
    // first allowed.
    Seconds(1.5);
    EXPECT_TRUE(engine.Find("HouseVideoClose").ActiveSelf());
    // The round ends on a board of one full shade.
    Seconds(7.2 - HouseRewardedVideo::SkipAfterSeconds - 0.5);
    ASSERT_EQ(shades().size(), 1u);
    EXPECT_NE(cell(0, 0), empty);
    // Shows that the early press was not merely delayed until the button appeared.
    EXPECT_EQ(std::count(events.begin(), events.end(), "closed"), 0);
}

TEST_F(HouseAdsTest, ClosedEarlyGivesNoReward) {
    const Subscription sub = Record();
    RewardedVideoAd& video = ads.RewardBasedVideo();
    video.Show();  // nothing loaded: nothing shown
    Seconds(0.1);
    EXPECT_FALSE(engine.Find(HouseRewardedVideo::OverlayName));
    video.LoadAd(AdRequest::Plain(), "unit");
    Seconds(0.1);
    video.Show();
    Seconds(HouseRewardedVideo::SkipAfterSeconds + 0.5);
    // The player presses the clip's close button.
    const engine::SceneObject close = engine.Find("HouseVideoClose");
    ASSERT_TRUE(close);
    // The position comes from the button itself, 10 units in from its corner, so the test still
    // works if the button is moved.
    const auto bounds = close.CanvasBounds();
    engine.HandleEvent({engine::InputEvent::Type::PointerDown, bounds.x + 10, bounds.y + 10});
    Seconds(1.0 / 60);
    engine.HandleEvent({engine::InputEvent::Type::PointerUp, bounds.x + 10, bounds.y + 10});
    Seconds(0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "started", "closed"}));
    // Waits for the length of a whole clip once more: the reward must not arrive later, when the
    // closed clip would have ended.
    Seconds(HouseRewardedVideo::ClipSeconds);
    EXPECT_EQ(events.back(), "closed");
    EXPECT_EQ(std::count(events.begin(), events.end(), "rewarded"), 0);
}

TEST_F(HouseAdsTest, BannersShowPromotionsWhenLoadedAndShown) {
    auto banner = ads.CreateBannerView("unit", AdSize::SmartBanner(), AdPosition::Bottom);
    int loaded = 0;
    const Subscription sub = banner->Subscribe({[&] { ++loaded; }, {}});
    banner->LoadAd(AdRequest::Plain());
    // Hidden before the loading is done. The loaded event still has to come, but nothing may be
    // drawn until Show is called.
    banner->Hide();
    Seconds(0.1);
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(engine.Find("HouseBanner_1"));
    banner->Show();
    // No frame runs between Show and this search, so the banner must exist as soon as Show
    // returns.
    const engine::SceneObject shown = engine.Find("HouseBanner_1");
    ASSERT_TRUE(shown);
    // Drawn as given, with the font of its language.
    const engine::Text* line = shown.FindChild("HouseBanner_1Text").GetText();
    EXPECT_EQ(line->text, "いやしパックへどうぞ");
    EXPECT_EQ(line->language, "ja");
    // The top edge plus the height gives the lower edge, which must lie exactly on the bottom of
    // the canvas at 1920.
    EXPECT_EQ(shown.CanvasBounds().y + shown.CanvasBounds().height, 1920);
    banner->Destroy();
    // Show after Destroy must be accepted and must not bring the banner back.
    banner->Show();
    Seconds(0.1);
    EXPECT_FALSE(engine.Find("HouseBanner_1"));
}

}  // namespace
}  // namespace vemo::clients::desktop
