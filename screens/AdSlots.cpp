/*
 * Shows, hides and finally destroys the exit flow's banners, passing over slots that are empty.
 */
#include "screens/AdSlots.h"

#include "platform/clients/BannerView.h"

namespace vemo {

void AdSlots::ShowExitDialogAd() {
    if (exitDialogAd != nullptr) {
        exitDialogAd->Show();
    }
}

void AdSlots::HideExitDialogAd() {
    if (exitDialogAd != nullptr) {
        exitDialogAd->Hide();
    }
}

void AdSlots::DestroyAll() {
    if (destroyBanners != nullptr) {
        destroyBanners();
    }
    // Runs after the owner's function, so it destroys just the banners still left in their slots.
    for (clients::BannerView** slot : {&bannerView, &exitDialogAd}) {
        if (*slot != nullptr) {
            (*slot)->Destroy();
            *slot = nullptr;
        }
    }
}

}  // namespace vemo
