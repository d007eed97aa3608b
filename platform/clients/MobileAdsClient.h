// The mobile-ads client: banner views and the one rewarded-video slot.
#pragma once

#include <memory>
#include <string>

#include "platform/clients/AdTypes.h"
#include "platform/clients/BannerView.h"
#include "platform/clients/RewardedVideoAd.h"

namespace vemo::clients {

class MobileAdsClient {
public:
    virtual ~MobileAdsClient() = default;

    virtual std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    // The same slot for the whole run.
    virtual RewardedVideoAd& RewardBasedVideo() = 0;
};

}  // namespace vemo::clients
