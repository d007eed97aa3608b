// The scripted ads fake: banner loads and visibility, the rewarded-video slot
// and its events in order, and handlers that end with their subscription.
#include <optional>

#include "platform/clients/fakes/FakeMobileAdsClient.h"
#include "tests/clients/ClientsFixture.h"

namespace vemo::clients {
namespace {

using fakes::AdLoadOutcome;
using fakes::Delivery;
using fakes::FakeMobileAdsClient;
using fakes::FakeRewardedVideoAd;

// Collects the rewarded-video events as short strings, so a test can compare the whole sequence at
// once and not just that an event came. The list grows until a test clears it.
class FakeAdsTest : public ClientsFixture {
protected:
    // Registers handlers that write each event's name to `events`.
    Subscription Listen(RewardedVideoAd& video) {
        RewardedVideoAd::Events handlers;
        handlers.onAdLoaded = [this] { events.push_back("loaded"); };
        handlers.onAdFailedToLoad = [this](const std::string& m) {
            events.push_back("failed: " + m);
        };
        handlers.onAdOpened = [this] { events.push_back("opened"); };
        handlers.onAdStarted = [this] { events.push_back("started"); };
        handlers.onAdRewarded = [this](const Reward& r) {
            events.push_back("rewarded " + r.type + " " +
                             std::to_string(static_cast<int>(r.amount)));
        };
        handlers.onAdClosed = [this] { events.push_back("closed"); };
        handlers.onAdLeftApplication = [this] { events.push_back("left"); };
        // The handlers live as long as the returned Subscription, so the caller has to keep it for
        // as long as it wants events.
        return video.Subscribe(std::move(handlers));
    }

    FakeMobileAdsClient ads;
    std::vector<std::string> events;
};

TEST_F(FakeAdsTest, BannerIsCreatedLoadedHiddenShownAndDestroyed) {
    auto banner = ads.CreateBannerView("unit-banner", AdSize::SmartBanner(), AdPosition::Bottom);
    std::vector<std::string> bannerEvents;
    auto subscription =
        banner->Subscribe({[&] { bannerEvents.push_back("loaded"); },
                           [&](const std::string& m) { bannerEvents.push_back("failed: " + m); }});
    banner->LoadAd(AdRequest::Plain());
    // Hide comes before the load is answered. The load must not bring the banner back on screen
    // when it arrives a drain later.
    banner->Hide();

    // The fake's own record of the banner, which can still be read after the banner is destroyed
    // or let go.
    const auto& record = *ads.Banners().at(0);
    EXPECT_EQ(record.adUnitId, "unit-banner");
    EXPECT_EQ(record.size, AdSize::SmartBanner());
    EXPECT_EQ(record.position, AdPosition::Bottom);
    EXPECT_TRUE(bannerEvents.empty());
    Drain();
    EXPECT_EQ(bannerEvents, std::vector<std::string>{"loaded"});
    EXPECT_FALSE(record.OnScreen()) << "hidden right after the load request";

    banner->Show();
    EXPECT_TRUE(record.OnScreen());
    banner->Destroy();
    EXPECT_FALSE(record.OnScreen());
    banner->Show();
    EXPECT_FALSE(record.OnScreen()) << "a destroyed banner stays gone";
    // Calls are logged even when they have no effect, so the Show after Destroy is in the list.
    EXPECT_EQ(record.calls,
              (std::vector<std::string>{"LoadAd", "Hide", "Show", "Destroy", "Show"}));
}

TEST_F(FakeAdsTest, BannerLoadFailureAndNoEventsAfterDestroy) {
    // Scripts one load. The second LoadAd below would succeed by default, so a missing event there
    // is due to the reset, not to the outcome.
    ads.BannerLoads().Next(AdLoadOutcome::Failed("No fill"));
    auto banner = ads.CreateBannerView("unit-exit", AdSize::MediumRectangle(), AdPosition::Center);
    std::vector<std::string> bannerEvents;
    auto subscription =
        banner->Subscribe({[&] { bannerEvents.push_back("loaded"); },
                           [&](const std::string& m) { bannerEvents.push_back("failed: " + m); }});
    banner->LoadAd(AdRequest::Plain());
    Drain();
    EXPECT_EQ(bannerEvents, std::vector<std::string>{"failed: No fill"});

    banner->LoadAd(AdRequest::Plain());
    banner.reset();  // the game lets go of the banner before the answer
    Drain();
    EXPECT_EQ(bannerEvents.size(), 1u);
    // Letting go of the banner marks it destroyed, with no call to Destroy.
    EXPECT_TRUE(ads.Banners().at(0)->destroyed);
    EXPECT_EQ(ads.Banners().at(0)->size, (AdSize{300, 250, false}));
}

TEST_F(FakeAdsTest, RewardedVideoPlaysItsEventsInOrder) {
    struct Case {
        const char* name;
        FakeRewardedVideoAd::Playback playback;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"watched to the end",
         {true, false, {"Hint", 1.0}, Delivery::NextDrain()},
         {"opened", "started", "rewarded Hint 1", "closed"}},
        {"closed early",
         {false, false, {"Hint", 1.0}, Delivery::NextDrain()},
         {"opened", "started", "closed"}},
        {"followed the ad",
         {true, true, {"Coins", 5.0}, Delivery::NextDrain()},
         {"opened", "started", "left", "rewarded Coins 5", "closed"}},
    };
    // Two ways to the same video slot: the fake's own type for scripting, and the interface that a
    // game subscribes through.
    auto& video = ads.Video();
    auto subscription = Listen(ads.RewardBasedVideo());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        video.LoadAd(AdRequest::Plain(), "unit-reward");
        // The answer to the load is still queued. From the second case on this also shows that the
        // last video was used up.
        EXPECT_FALSE(video.IsLoaded());
        Drain();
        EXPECT_TRUE(video.IsLoaded());
        video.playbacks.Next(c.playback);
        video.Show();
        EXPECT_FALSE(video.IsLoaded()) << "showing uses the video up";
        // Three drains are enough for both the start events and the end events of a video without
        // a length in seconds.
        DrainTimes(3);
        std::vector<std::string> expected{"loaded"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(events, expected);
        EXPECT_FALSE(video.Playing());
    }
    EXPECT_EQ(video.LoadCalls().back().adUnitId, "unit-reward");
}

TEST_F(FakeAdsTest, VideoLengthDelaysTheEndEvents) {
    auto& video = ads.Video();
    auto subscription = Listen(video);
    video.LoadAd(AdRequest::Plain(), "unit-reward");
    Drain();
    // The 30 s delay holds back only the end events; opened and started come on the first drain.
    video.playbacks.Next({true, false, {"Hint", 1.0}, Delivery::AfterSeconds(30.0)});
    video.Show();
    Drain();
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "started"}));
    clock.Advance(29.0);
    // Only 29 s have passed, so the count stays at three however often the queue is drained; the
    // last second brings the rest.
    DrainTimes(3);
    EXPECT_TRUE(video.Playing());
    EXPECT_EQ(events.size(), 3u);
    clock.Advance(1.0);
    Drain();
    EXPECT_EQ(events.back(), "closed");
}

TEST_F(FakeAdsTest, ShowWithoutAVideoAndFailedLoads) {
    auto& video = ads.Video();
    auto subscription = Listen(video);
    // A Show with nothing loaded is recorded as a call, yet plays no video and raises no event.
    video.Show();
    DrainTimes(2);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(video.ShowCalls().size(), 1u);
    EXPECT_EQ(video.ShownVideos(), 0u);

    // The scripted failure goes to the first load. The second fails by itself because its ad unit
    // id is empty, and one drain answers both in call order.
    video.loads.Next(AdLoadOutcome::Failed("Network error"));
    video.LoadAd(AdRequest::Plain(), "unit-reward");
    video.LoadAd(AdRequest::Plain(), "");
    Drain();
    EXPECT_EQ(events,
              (std::vector<std::string>{"failed: Network error", "failed: Invalid ad unit id"}));
    EXPECT_FALSE(video.IsLoaded());
}

TEST_F(FakeAdsTest, HandlersEndWithTheirSubscription) {
    auto& video = ads.Video();
    int firstCalls = 0;
    int secondCalls = 0;
    RewardedVideoAd::Events counter;
    counter.onAdLoaded = [&] { ++firstCalls; };
    // Held by pointer so that the other handler can end it in the middle of an event.
    auto first = std::make_unique<Subscription>(video.Subscribe(std::move(counter)));
    // The second handler set drops the first while the event is raised; the
    // first must not be called after that (its owner would be gone).
    Subscription second;
    RewardedVideoAd::Events dropper;
    dropper.onAdLoaded = [&] {
        ++secondCalls;
        first.reset();
    };
    second = video.Subscribe(std::move(dropper));
    EXPECT_EQ(video.Subscribers(), 2u);

    video.LoadAd(AdRequest::Plain(), "unit-reward");
    Drain();
    EXPECT_EQ(firstCalls, 1) << "registered first, called first";
    EXPECT_EQ(secondCalls, 1);
    // Only the second is left: the first ended when its Subscription was destroyed, without a call
    // to Cancel.
    EXPECT_EQ(video.Subscribers(), 1u);

    second.Cancel();
    video.LoadAd(AdRequest::Plain(), "unit-reward");
    Drain();
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(video.Subscribers(), 0u);
}

TEST_F(FakeAdsTest, HandlerThatCancelsALaterOneStopsIt) {
    HandlerList<RewardedVideoAd::Events> list;
    int laterCalls = 0;
    // Declared before the canceller so that its handler can refer to it, and filled in only once
    // the second set is added.
    Subscription later;
    RewardedVideoAd::Events canceller;
    canceller.onAdClosed = [&] { later.Cancel(); };
    RewardedVideoAd::Events counter;
    counter.onAdClosed = [&] { ++laterCalls; };
    auto earlier = list.Add(std::move(canceller));
    later = list.Add(std::move(counter));
    // The list has to look at each entry again when its turn comes: running from a copy made at
    // the start would still call the cancelled handler.
    list.Raise(&RewardedVideoAd::Events::onAdClosed);
    EXPECT_EQ(laterCalls, 0);
}

}  // namespace
}  // namespace vemo::clients
