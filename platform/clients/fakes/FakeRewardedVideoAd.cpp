/*
 * Plays the rewarded-video slot from two scripts. LoadAd and Show log the call, take a scripted
 * result and leave the events to the scheduler. A load that succeeds sets loaded_, which one Show
 * uses up.
 */
#include "platform/clients/fakes/FakeRewardedVideoAd.h"

#include <utility>

namespace vemo::clients::fakes {

void FakeRewardedVideoAd::LoadAd(const AdRequest& request, const std::string& adUnitId) {
    loadCalls_.push_back({request, adUnitId, CallTime::Now()});
    const auto scripted = loads.Take();
    scheduler_.Schedule(scripted.when, [this, outcome = scripted.result, adUnitId] {
        // A success scripted for an empty ad unit id still ends as a failure, with its own
        // message.
        if (outcome.loaded && !adUnitId.empty()) {
            loaded_ = true;
            handlers_.Raise(&Events::onAdLoaded);
        } else {
            const std::string message =
                outcome.loaded ? std::string("Invalid ad unit id") : outcome.message;
            handlers_.Raise(&Events::onAdFailedToLoad, message);
        }
    });
}

void FakeRewardedVideoAd::Show() {
    showCalls_.push_back(CallTime::Now());
    // Refused calls are logged but take no playback, so the script stays in line with the videos
    // shown.
    if (!loaded_ || playing_) {
        return;
    }
    loaded_ = false;
    playing_ = true;
    ++shownVideos_;
    const auto scripted = playbacks.Take();
    scheduler_.Schedule(scripted.when, [this, playback = scripted.result] {
        handlers_.Raise(&Events::onAdOpened);
        handlers_.Raise(&Events::onAdStarted);
        scheduler_.Schedule(playback.length, [this, playback] {
            if (playback.leftApplication) {
                handlers_.Raise(&Events::onAdLeftApplication);
            }
            if (playback.watchedToEnd) {
                handlers_.Raise(&Events::onAdRewarded, playback.reward);
            }
            // Cleared before onAdClosed, so a handler may call Show again if another ad has loaded
            // meanwhile.
            playing_ = false;
            handlers_.Raise(&Events::onAdClosed);
        });
    });
}

Subscription FakeRewardedVideoAd::Subscribe(Events events) {
    return handlers_.Add(std::move(events));
}

}  // namespace vemo::clients::fakes
