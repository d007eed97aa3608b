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
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/web/Browser.h"
#include "platform/web/WebShareSheet.h"
#include "platform/web/WebSite.h"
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

desktop::ServicesSettings Settings() {
    std::vector<std::string> notes;
    desktop::ServicesSettings settings = desktop::LoadServicesSettings(kDataFolder, {}, notes);
    for (const std::string& note : notes) {
        engine::Log("vemo services: " + note);
    }
    return settings;
}

}  // namespace

struct WebServices::Parts {
    explicit Parts(engine::Engine& e)
        : gameServices(kDataFolder, Settings(), desktop::DesktopGameServices::Worker::Inline),
          analytics(kDataFolder),
          share([&e](const std::string& message) { ShowNotice(e, message); }),
          ads(deployment::HouseAds ? std::make_unique<desktop::HouseAds>(e, Promotions) : nullptr),
          wiring(e, {&gameServices, &gameServices, ads.get(), &analytics, &share,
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

    desktop::DesktopGameServices gameServices;
    desktop::DesktopAnalytics analytics;
    WebShareSheet share;
    std::unique_ptr<desktop::HouseAds> ads;
    // Last: its doors close before the clients behind them go.
    ServiceWiring wiring;
};

WebServices::WebServices(engine::Engine& engine) : parts_(std::make_unique<Parts>(engine)) {
    // The cloud's saved-game screen is, in a browser, the saved game as a
    // file: to keep, or to bring from another browser or phone.
    saveDialogEngine = &engine;
    desktop::DesktopGameServices::Screens screens = parts_->gameServices.GetScreens();
    screens.selectSavedGame = [](const std::string&, unsigned, bool, bool,
                                 clients::GameServicesClient::SelectCallback callback) {
        saveDialogDone = std::move(callback);
        vemo_web_save_dialog(LocalCloudPayload().c_str());
    };
    parts_->gameServices.SetScreens(std::move(screens));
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
