#include "app/web/WebServices.h"

#include <emscripten.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Deployment.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/Localization.h"
#include "platform/clients/desktop/DesktopAnalytics.h"
#include "platform/clients/desktop/DesktopGameServices.h"
#include "platform/clients/desktop/HouseAds.h"
#include "platform/clients/desktop/ServerGameServices.h"
#include "platform/clients/web/FetchTransport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/web/Browser.h"
#include "platform/web/WebShareSheet.h"
#include "platform/web/WebSite.h"
#include "screens/CloudSave.h"
#include "screens/HousePromotions.h"
#include "screens/LocalizedText.h"
#include "services/Notice.h"
#include "services/SavedGames.h"
#include "services/ServiceWiring.h"

namespace vemo::web {

namespace desktop = clients::desktop;

namespace {

// The saved-game screen's answer while the browser's dialog is open.
clients::GameServicesClient::SelectCallback saveDialogDone;
engine::Engine* saveDialogEngine = nullptr;

// The services' settings of the page's data folder, with the site's server
// (services.cfg beside the page) when it named one: kept there too, so that
// a visit while the site cannot be reached still uses it (and syncs later).
desktop::ServicesSettings Settings(const std::string& siteServer) {
    std::vector<std::string> notes;
    desktop::ServicesSettings settings = desktop::LoadServicesSettings(kDataFolder, {}, notes);
    for (const std::string& note : notes) {
        engine::Log("vemo services: " + note);
    }
    if (!siteServer.empty() && siteServer != settings.server) {
        settings.server = siteServer;
        std::string problem;
        if (!desktop::SaveServicesSettings(kDataFolder, settings, problem)) {
            engine::Log("vemo services: " + problem);
        }
    }
    return settings;
}

// The file dialog: the saved game as a file, to keep or to bring from
// another browser or phone.
void OpenSaveDialog(clients::GameServicesClient::SelectCallback callback) {
    saveDialogDone = std::move(callback);
    vemo_web_save_dialog(LocalCloudPayload().c_str());
}

}  // namespace

struct WebServices::Parts {
    Parts(engine::Engine& e, desktop::ServicesSettings settings)
        : folderServices(settings.server.empty() ? std::make_unique<desktop::DesktopGameServices>(
                                                       kDataFolder, settings,
                                                       desktop::DesktopGameServices::Worker::Inline)
                                                 : nullptr),
          serverServices(
              settings.server.empty()
                  ? nullptr
                  : std::make_unique<desktop::ServerGameServices>(
                        kDataFolder, settings, settings.server,
                        std::make_unique<clients::web::FetchTransport>(settings.server))),
          gameServices(folderServices
                           ? static_cast<clients::GameServicesClient*>(folderServices.get())
                           : serverServices.get()),
          account(folderServices ? static_cast<clients::AccountClient*>(folderServices.get())
                                 : serverServices.get()),
          analytics(kDataFolder),
          share([&e](const std::string& message) { ShowNotice(e, message); }),
          ads(deployment::HouseAds ? std::make_unique<desktop::HouseAds>(e, Promotions) : nullptr),
          wiring(e, {gameServices, account, ads.get(), &analytics, &share,
                     ads ? std::function<void()>([house = ads.get()] { house->Relabel(); })
                         : std::function<void()>()}) {}

    // What the house banner promotes, in the player's language (as on the
    // desktop: the strip under every screen and the exit dialog's panel).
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

    // One of the two serves: the site's server when it names one, else the
    // cloud folder inside the page's data folder.
    std::unique_ptr<desktop::DesktopGameServices> folderServices;
    std::unique_ptr<desktop::ServerGameServices> serverServices;
    clients::GameServicesClient* gameServices;
    clients::AccountClient* account;
    desktop::DesktopAnalytics analytics;
    WebShareSheet share;
    std::unique_ptr<desktop::HouseAds> ads;
    // Last: its doors close before the clients behind them go.
    ServiceWiring wiring;
};

WebServices::WebServices(engine::Engine& engine, const std::string& siteServer)
    : parts_(std::make_unique<Parts>(engine, Settings(siteServer))) {
    saveDialogEngine = &engine;
    if (desktop::DesktopGameServices* folder = parts_->folderServices.get()) {
        // The cloud's saved-game screen is, without a server, the saved
        // game as a file.
        desktop::DesktopGameServices::Screens screens = folder->GetScreens();
        screens.selectSavedGame = [](const std::string&, unsigned, bool, bool,
                                     clients::GameServicesClient::SelectCallback callback) {
            OpenSaveDialog(std::move(callback));
        };
        folder->SetScreens(std::move(screens));
    } else {
        // With a server the chooser lists the server's saved games; signed
        // out (offline) the file is the way to carry progress.
        desktop::ServerGameServices* server = parts_->serverServices.get();
        CloudSave::InstallChooser([server] {
            if (server->IsAuthenticated()) {
                SavedGames::Instance().OpenSavedGameUI();
            } else {
                OpenSaveDialog({});
            }
        });
    }
    parts_->analytics.StartSession();
}

WebServices::~WebServices() {
    saveDialogEngine = nullptr;
    saveDialogDone = {};
}

void WebServices::SignInDirectly() {
    parts_->wiring.SignInDirectly();
}

}  // namespace vemo::web

extern "C" {

EMSCRIPTEN_KEEPALIVE void vemo_web_on_progress_file(const char* text) {
    using namespace vemo;
    const std::string_view t(text ? text : "");
    const std::vector<uint8_t> bytes(t.begin(), t.end());
    const CloudPayloadResult parsed = ParseCloudPayload(bytes);
    if (!parsed.progress || t.empty()) {
        engine::Log("cloud save: the file given holds no progress (" + parsed.problem + ")");
        if (web::saveDialogEngine) {
            ShowNotice(*web::saveDialogEngine, "That file holds no Vemo progress");
        }
        return;
    }
    // As a saved game read from the cloud: merged by the per-pack maximum,
    // so nothing here is ever lost to an older file.
    SavedGames::Instance().ProcessCloudData(bytes);
    if (web::saveDialogEngine) {
        ShowNotice(*web::saveDialogEngine, "Progress loaded from the file");
    }
}

EMSCRIPTEN_KEEPALIVE void vemo_web_on_save_dialog_closed() {
    using namespace vemo;
    auto done = std::exchange(web::saveDialogDone, {});
    if (done) {
        done(clients::SelectUIStatus::UserClosedUI, clients::SavedGameMetadata{});
    }
}
}
