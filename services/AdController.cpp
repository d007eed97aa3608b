/*
 * Owns the two static ad views and the handlers of the rewarded video. Start asks for the views
 * and then subscribes; RequestBanner creates a view that is missing, loads it hidden and hands
 * plain pointers to AdSlots, through which the screens reach it. DestroyBanners undoes this,
 * clearing the slots before the views go. Where no ads client is installed, Start and
 * RequestBanner return at once.
 */
#include "services/AdController.h"

#include <string>

#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/MobileAdsClient.h"
#include "platform/clients/RewardedVideoAd.h"
#include "screens/AdSlots.h"
#include "screens/HintBehaviours.h"

namespace vemo {

void AdController::Describe(engine::BehaviourType<AdController>& type) {
    type.Operation("RequestBanner", &AdController::RequestBanner);
}

void AdController::Start() {
    clients::MobileAdsClient* ads = clients::Clients::Installed().ads;
    if (ads == nullptr) {
        return;  // no ads in this build: no banners, no rewarded clip
    }
    RequestBanner();
    clients::RewardedVideoAd& video = ads->RewardBasedVideo();
    clients::RewardedVideoAd::Events events;
    events.onAdLoaded = [this] { HandleRewardBasedVideoLoaded(); };
    events.onAdFailedToLoad = [this](const std::string&) { HandleRewardBasedVideoFailedToLoad(); };
    events.onAdRewarded = [this](const clients::Reward&) { HandleRewardBasedVideoRewarded(); };
    events.onAdClosed = [this] { HandleRewardBasedVideoClosed(); };
    // The handlers capture this, so the subscription is held by the object itself rather than
    // dropped at the end of Start.
    videoEvents_ = video.Subscribe(std::move(events));
}

void AdController::RequestBanner() {
    clients::MobileAdsClient* installed = clients::Clients::Installed().ads;
    if (installed == nullptr) {
        return;
    }
    clients::MobileAdsClient& ads = *installed;
    // The views are static and outlast one controller, so a later Start finds them and creates
    // nothing. Each is tested separately, so a missing one is made without touching the other.
    if (!bannerView) {
        bannerView =
            ads.CreateBannerView(std::string(VemoData::AdBannerID), clients::AdSize::SmartBanner(),
                                 clients::AdPosition::Bottom);
        bannerView->LoadAd(clients::AdRequest::Plain());
        bannerView->Hide();
    }
    if (!exitDialogAd) {
        exitDialogAd =
            ads.CreateBannerView(std::string(VemoData::AdExitDialogID),
                                 clients::AdSize::MediumRectangle(), clients::AdPosition::Center);
        exitDialogAd->LoadAd(clients::AdRequest::Plain());
        exitDialogAd->Hide();
    }
    // The exit dialog shows and hides its rectangle, and the exit takes
    // both away, through the screens' slots.
    AdSlots::bannerView = bannerView.get();
    AdSlots::exitDialogAd = exitDialogAd.get();
    AdSlots::destroyBanners = &AdController::DestroyBanners;
}

void AdController::HandleRewardBasedVideoRewarded() {
    ActivateHint(GetEngine());
}

void AdController::HandleRewardBasedVideoClosed() {
    // A closed clip is used up, so the next one is loaded here; Start itself loads none.
    if (clients::MobileAdsClient* ads = clients::Clients::Installed().ads) {
        ads->RewardBasedVideo().LoadAd(clients::AdRequest::Plain(),
                                       std::string(VemoData::AdRewardID));
    }
}

void AdController::DestroyBanners() {
    // Emptied first, so that nothing running during Destroy can reach a view through its slot.
    AdSlots::bannerView = nullptr;
    AdSlots::exitDialogAd = nullptr;
    for (auto* view : {&bannerView, &exitDialogAd}) {
        if (*view) {
            (*view)->Destroy();
            view->reset();
        }
    }
    AdSlots::bannerView = nullptr;
    AdSlots::exitDialogAd = nullptr;
}

}  // namespace vemo
