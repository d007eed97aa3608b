// FOR TESTS ONLY: an in-memory mobile-ads client that tests script. It never
// ships: the game's own build does not link it. Banner loads end as scripted
// (loaded, on the next drain, by default); the rewarded-video slot is a
// FakeRewardedVideoAd.
#pragma once

#include <memory>
#include <vector>

#include "platform/clients/MobileAdsClient.h"
#include "platform/clients/fakes/FakeBannerView.h"
#include "platform/clients/fakes/FakeRewardedVideoAd.h"

namespace vemo::clients::fakes {

class FakeMobileAdsClient final : public MobileAdsClient {
public:
    // Scripts every banner's loads, in call order across banners.
    ScriptedResults<AdLoadOutcome>& BannerLoads() { return *bannerLoads_; }
    // Every banner created, in creation order; the records outlive the banners.
    const std::vector<std::shared_ptr<FakeBannerRecord>>& Banners() const { return banners_; }
    FakeRewardedVideoAd& Video() { return video_; }

    std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    RewardedVideoAd& RewardBasedVideo() override { return video_; }

private:
    std::shared_ptr<ScriptedResults<AdLoadOutcome>> bannerLoads_ =
        std::make_shared<ScriptedResults<AdLoadOutcome>>(AdLoadOutcome::Loaded());
    std::vector<std::shared_ptr<FakeBannerRecord>> banners_;
    FakeRewardedVideoAd video_;
};

}  // namespace vemo::clients::fakes
