#include "app/vemo/OnlineServices.h"

#include <string>
#include <vector>

#include "Deployment.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/Localization.h"
#include "platform/clients/desktop/DesktopAnalytics.h"
#include "platform/clients/desktop/DesktopGameServices.h"
#include "platform/clients/desktop/DesktopShareSheet.h"
#include "platform/clients/desktop/HouseAds.h"
#include "platform/clients/desktop/ServerGameServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/sdl/Clipboard.h"
#include "screens/HousePromotions.h"
#include "screens/LocalizedText.h"
#include "services/NativeShare.h"
#include "services/Notice.h"
#include "services/SavedGames.h"
#include "services/ServiceWiring.h"

namespace vemo::app {

namespace desktop = clients::desktop;

struct OnlineServices::Parts {
    Parts(engine::Engine& e, const std::filesystem::path& dataDir,
          desktop::ServicesSettings settings, bool headless, bool scripted)
        : engine(e),
          folderServices(settings.server.empty()
                             ? std::make_unique<desktop::DesktopGameServices>(
                                   dataDir, settings,
                                   scripted ? desktop::DesktopGameServices::Worker::Inline
                                            : desktop::DesktopGameServices::Worker::Thread)
                             : nullptr),
          serverServices(settings.server.empty()
                             ? nullptr
                             : std::make_unique<desktop::ServerGameServices>(
                                   dataDir, settings, settings.server,
                                   scripted ? desktop::ServerGameServices::Worker::Inline
                                            : desktop::ServerGameServices::Worker::Thread)),
          gameServices(folderServices
                           ? static_cast<clients::GameServicesClient*>(folderServices.get())
                           : serverServices.get()),
          account(folderServices ? static_cast<clients::AccountClient*>(folderServices.get())
                                 : serverServices.get()),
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
          wiring(e, {gameServices, account, ads.get(), &analytics, &share,
                     ads ? std::function<void()>([house = ads.get()] { house->Relabel(); })
                         : std::function<void()>()}) {}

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

    void WaitIdle() {
        if (folderServices) {
            folderServices->WaitIdle();
        } else {
            serverServices->WaitIdle();
        }
    }

    engine::Engine& engine;
    // One of the two serves: the server when one is named.
    std::unique_ptr<desktop::DesktopGameServices> folderServices;
    std::unique_ptr<desktop::ServerGameServices> serverServices;
    clients::GameServicesClient* gameServices;
    clients::AccountClient* account;
    desktop::DesktopAnalytics analytics;
    desktop::DesktopShareSheet share;
    std::unique_ptr<desktop::HouseAds> ads;
    // Last: its doors close before the clients behind them go.
    ServiceWiring wiring;
};

OnlineServices::OnlineServices(engine::Engine& engine, const std::filesystem::path& dataDir,
                               const std::filesystem::path& cloudDirOption,
                               const std::string& serverOption, bool headless, bool scripted) {
    std::vector<std::string> notes;
    desktop::ServicesSettings settings =
        desktop::LoadServicesSettings(dataDir, cloudDirOption, notes);
    if (!serverOption.empty()) {
        settings.server = serverOption;
    }
    for (const std::string& note : notes) {
        engine::Log("vemo services: " + note);
    }
    parts_ = std::make_unique<Parts>(engine, dataDir, std::move(settings), headless, scripted);
    parts_->analytics.StartSession();
}

OnlineServices::~OnlineServices() {
    parts_->WaitIdle();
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
        parts_->WaitIdle();
        if (engine::MainThreadQueue::Main().RunPending() == 0) {
            break;
        }
    }
}

void OnlineServices::SignInDirectly() {
    parts_->wiring.SignInDirectly();
}

}  // namespace vemo::app
