// One banner advertisement: created by the ads client with its unit, size and
// position, hidden or shown over every scene until destroyed. Its events run
// on the main thread, at the start of a frame, never from inside a call.
#pragma once

#include <functional>
#include <string>

#include "platform/clients/AdTypes.h"
#include "platform/clients/Subscription.h"

namespace vemo::clients {

class BannerView {
public:
    struct Events {
        std::function<void()> onAdLoaded;
        std::function<void(const std::string& message)> onAdFailedToLoad;
    };

    virtual ~BannerView() = default;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Removes the banner for good; later calls do nothing and no event of it
    // arrives any more.
    virtual void Destroy() = 0;
    virtual Subscription Subscribe(Events events) = 0;
};

}  // namespace vemo::clients
