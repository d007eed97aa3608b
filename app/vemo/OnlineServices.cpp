#include "app/vemo/OnlineServices.h"

#include <string>
#include <vector>

#include "Deployment.h"
#include "board/BoardHooks.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/Localization.h"
#include "platform/clients/desktop/CloudFiles.h"
#include "platform/clients/desktop/DesktopAnalytics.h"
#include "platform/clients/desktop/DesktopGameServices.h"
#include "platform/clients/desktop/DesktopShareSheet.h"
#include "platform/clients/desktop/HouseAds.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/sdl/Clipboard.h"
#include "screens/BannerAd.h"
#include "screens/CloudSave.h"
#include "screens/HousePromotions.h"
#include "screens/LocalizedText.h"
#include "screens/PlayerAccount.h"
#include "services/AdController.h"
#include "services/Controller.h"
#include "services/GameHooks.h"
#include "services/NativeShare.h"
#include "services/Notice.h"
#include "services/SavedGames.h"
#include "services/ServiceScreens.h"

namespace vemo::app {

namespace desktop = clients::desktop;

struct OnlineServices::Parts {
    Parts(engine::Engine& e, const std::filesystem::path& dataDir,
          desktop::ServicesSettings settings, bool headless, bool scripted)
        : engine(e),
          gameServices(dataDir, std::move(settings),
                       scripted ? desktop::DesktopGameServices::Worker::Inline
                                : desktop::DesktopGameServices::Worker::Thread),
          analytics(dataDir),
          share(desktop::DesktopShareSheet::Seams{
              // Copied only when the clipboard gives the text back.
              [](const std::string& text) {
                  return sdl::SetClipboardText(text) && sdl::ClipboardText() == text;
              },
              [headless](const std::filesystem::path& folder) {
                  // A headless run has nobody to show a folder to.
                  return !headless && desktop::OpenFolderWithSystem(folder);
              },
              [&e](const std::string& message) { ShowNotice(e, message); }}),
          ads(deployment::HouseAds ? std::make_unique<desktop::HouseAds>(e, Promotions) : nullptr),
          host(e),
          installed({&gameServices, ads.get(), &analytics, &share}) {}

    // What the house banner promotes, in the player's language.
    static std::vector<desktop::Promotion> Promotions() {
        std::vector<desktop::Promotion> shown;
        clients::Localization& l10n = clients::Localization::Main();
        const std::string language = LocalizedText::LanguageCode(l10n.CurrentLanguage());
        const bool night = SecurePlayerPrefs::GetInt(VemoData::NightMode, 0) != 0;
        for (const std::string& term : HousePromotions::Current()) {
            shown.push_back({l10n.GetTranslation(term), language, night});
        }
        return shown;
    }

    engine::Engine& engine;
    desktop::DesktopGameServices gameServices;
    desktop::DesktopAnalytics analytics;
    desktop::DesktopShareSheet share;
    std::unique_ptr<desktop::HouseAds> ads;
    EngineSavedGamesHost host;
    clients::ScopedClients installed;
};

OnlineServices::OnlineServices(engine::Engine& engine, const std::filesystem::path& dataDir,
                               const std::filesystem::path& cloudDirOption, bool headless,
                               bool scripted) {
    std::vector<std::string> notes;
    desktop::ServicesSettings settings =
        desktop::LoadServicesSettings(dataDir, cloudDirOption, notes);
    for (const std::string& note : notes) {
        engine::Log("vemo services: " + note);
    }
    parts_ = std::make_unique<Parts>(engine, dataDir, std::move(settings), headless, scripted);
    RegisterServiceBehaviours(engine);
    UseGameScreens(engine, parts_->gameServices);
    desktop::DesktopGameServices* account = &parts_->gameServices;
    PlayerAccount::Install({[account] { return account->AccountName(); },
                            [account](const std::string& name, std::string& problemTerm) {
                                return SavedGames::RenameAccount(*account, name, problemTerm);
                            }});
    SavedGames::Instance().SetHost(&parts_->host);
    CloudSave::InstallSync([] { SavedGames::Instance().GPGSync(); });
    CloudSave::InstallChooser([] { SavedGames::Instance().OpenSavedGameUI(); });
    BannerAd::InstallShow([] {
        if (AdController::bannerView) {
            AdController::bannerView->Show();
        }
    });
    if (desktop::HouseAds* house = parts_->ads.get()) {
        BannerAd::InstallRelabel([house] { house->Relabel(); });
    }
    if (parts_->ads) {
        // The ads controller of the whole run: it makes the two banner views
        // at the first frame and keeps the rewarded slot's handlers.
        const engine::SceneObject ads = engine.CreateObject("AdController");
        ads.KeepAcrossLoads();
        ads.AddBehaviour<AdController>();
    }
    BoardHooks::SetCloudSave([] { SavedGames::Instance().GPGSave(); });
    parts_->analytics.StartSession();
}

OnlineServices::~OnlineServices() {
    parts_->gameServices.WaitIdle();
    GameHooks::UninstallOnlineServices();
}

void OnlineServices::Finish() {
    // A chain of the cloud save (open, read, commit) moves one step per
    // answer from the services' thread: let the chains that carry progress
    // the cloud lacks end, so a save asked for just before the exit is kept
    // (see SavedGames::SetLeaving for what stops early). The answers run
    // here, without frames: nothing more is shown, and the engine loads no
    // scene while the game is leaving.
    SavedGames::Instance().SetLeaving(true);
    for (int step = 0; step < 100; ++step) {
        parts_->gameServices.WaitIdle();
        if (engine::MainThreadQueue::Main().RunPending() == 0) {
            break;
        }
    }
}

void OnlineServices::SignInDirectly() {
    SavedGames::SignInDirectly(parts_->gameServices);
}

}  // namespace vemo::app
