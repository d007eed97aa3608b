// The game's advertisements: the bottom banner and the exit dialog's
// rectangle, created once per run on the first start, and the rewarded-video
// slot's reload after a video closes.
#pragma once

#include <memory>

#include "platform/clients/BannerView.h"
#include "platform/clients/Subscription.h"
#include "platform/engine/Behaviour.h"

namespace vemo {

class AdController : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<AdController>& type);

    // Empty until the first start; kept until the exit destroys them.
    static inline std::unique_ptr<clients::BannerView> bannerView;
    static inline std::unique_ptr<clients::BannerView> exitDialogAd;

    void Start() override;
    void RequestBanner();

    void HandleRewardBasedVideoLoaded() {}
    void HandleRewardBasedVideoFailedToLoad() {}
    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoClosed();

    // Exit: both views go for good.
    static void DestroyBanners();

private:
    clients::Subscription videoEvents_;
};

}  // namespace vemo
