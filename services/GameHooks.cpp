/*
 * Destroys the banner views first, then replaces the installed hooks with empty ones and resets
 * the shared SavedGames object.
 */
#include "services/GameHooks.h"

#include "board/BoardHooks.h"
#include "screens/BannerAd.h"
#include "screens/CloudSave.h"
#include "screens/PlayerAccount.h"
#include "services/AdController.h"
#include "services/Controller.h"
#include "services/SavedGames.h"

namespace vemo::GameHooks {

void UninstallOnlineServices() {
    // The banner views end with the ads client that draws them.
    AdController::DestroyBanners();
    // AdController does not own the diagnostics banner, so it needs its own teardown.
    if (Controller::bannerView) {
        Controller::bannerView->Destroy();
        Controller::bannerView.reset();
    }
    PlayerAccount::Install({});
    BoardHooks::SetCloudSave({});
    CloudSave::InstallSync({});
    CloudSave::InstallChooser({});
    BannerAd::InstallShow({});
    BannerAd::InstallRelabel({});
    // The shared instance is not rebuilt, so its host and leaving flag are reset by hand.
    SavedGames::Instance().SetHost(nullptr);
    SavedGames::Instance().SetLeaving(false);
}

}  // namespace vemo::GameHooks
