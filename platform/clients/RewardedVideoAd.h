// The ads client's one rewarded-video slot. Its events run on the main thread,
// at the start of a frame, never from inside a call; handlers stay registered
// while their Subscription lives.
#pragma once

#include <functional>
#include <string>

#include "platform/clients/AdTypes.h"
#include "platform/clients/Subscription.h"

namespace vemo::clients {

class RewardedVideoAd {
public:
    struct Events {
        std::function<void()> onAdLoaded;
        std::function<void(const std::string& message)> onAdFailedToLoad;
        std::function<void()> onAdOpened;
        std::function<void()> onAdStarted;
        std::function<void(const Reward& reward)> onAdRewarded;
        std::function<void()> onAdClosed;
        std::function<void()> onAdLeftApplication;
    };

    virtual ~RewardedVideoAd() = default;

    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    // Plays the loaded video; without one it does nothing. Showing uses the
    // video up: the next one must be loaded again.
    virtual void Show() = 0;
    virtual Subscription Subscribe(Events events) = 0;
};

}  // namespace vemo::clients
