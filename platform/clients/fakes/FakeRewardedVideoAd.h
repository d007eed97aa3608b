// FOR TESTS ONLY: the fake ads client's rewarded-video slot. Loads end as
// scripted; a shown video plays as scripted: opened and started when it
// begins, then, after its length, leaving the application if the player
// followed the ad, the reward if it was watched to the end, and closed.
#pragma once

#include <string>
#include <vector>

#include "platform/clients/HandlerList.h"
#include "platform/clients/RewardedVideoAd.h"
#include "platform/clients/fakes/AdLoadOutcome.h"
#include "platform/clients/fakes/CallTime.h"
#include "platform/clients/fakes/FakeScheduler.h"
#include "platform/clients/fakes/ScriptedResults.h"

namespace vemo::clients::fakes {

class FakeRewardedVideoAd final : public RewardedVideoAd {
public:
    struct Playback {
        bool watchedToEnd = true;
        bool leftApplication = false;
        Reward reward{"Reward", 1.0};
        // From the start of the video to its end events.
        Delivery length = Delivery::NextDrain();
    };
    struct LoadCall {
        AdRequest request;
        std::string adUnitId;
        CallTime time;
    };

    // --- scripts -----------------------------------------------------------
    ScriptedResults<AdLoadOutcome> loads{AdLoadOutcome::Loaded()};
    // The delivery is when the video starts after Show().
    ScriptedResults<Playback> playbacks{Playback{}};

    // --- what the game did ---------------------------------------------------
    const std::vector<LoadCall>& LoadCalls() const { return loadCalls_; }
    // Every Show() call; ShownVideos() counts those that had a video to play.
    const std::vector<CallTime>& ShowCalls() const { return showCalls_; }
    size_t ShownVideos() const { return shownVideos_; }
    bool Playing() const { return playing_; }
    size_t Subscribers() const { return handlers_.Size(); }
    FakeScheduler& Scheduler() { return scheduler_; }

    // --- RewardedVideoAd -------------------------------------------------------
    void LoadAd(const AdRequest& request, const std::string& adUnitId) override;
    bool IsLoaded() const override { return loaded_; }
    void Show() override;
    Subscription Subscribe(Events events) override;

private:
    bool loaded_ = false;
    bool playing_ = false;
    size_t shownVideos_ = 0;
    std::vector<LoadCall> loadCalls_;
    std::vector<CallTime> showCalls_;
    HandlerList<Events> handlers_;
    FakeScheduler scheduler_;
};

}  // namespace vemo::clients::fakes
