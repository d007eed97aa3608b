/*
 * Builds the game services, analytics and sharing clients for the web build, installs them
 * together and connects the game's saved-game code to them. Construction makes the clients first,
 * then sets the host and the sync and save hooks, then starts the analytics session; destruction
 * takes the hooks and the host away before the clients go. Sign-in is a separate call, and a
 * successful one starts a saved-games sync.
 */
#include "platform/web/WebServices.h"

#include <string>
#include <vector>

#include "board/BoardHooks.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/desktop/DesktopAnalytics.h"
#include "platform/clients/desktop/DesktopGameServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/web/WebShareSheet.h"
#include "platform/web/WebSite.h"
#include "screens/CloudSave.h"
#include "services/AdController.h"
#include "services/NativeShare.h"
#include "services/Notice.h"
#include "services/SavedGames.h"

namespace vemo::web {

namespace desktop = clients::desktop;

namespace {

desktop::ServicesSettings Settings() {
    std::vector<std::string> notes;
    desktop::ServicesSettings settings = desktop::LoadServicesSettings(kDataFolder, {}, notes);
    for (const std::string& note : notes) {
        engine::Log("vemo services: " + note);
    }
    return settings;
}

}  // namespace

// Member order matters: `installed` is given pointers to the clients above it, so it is declared
// last, built after them and destroyed before them. The share callback keeps a reference to the
// engine, which therefore has to outlive this object.
struct WebServices::Parts {
    explicit Parts(engine::Engine& e)
        : gameServices(kDataFolder, Settings(), desktop::DesktopGameServices::Worker::Inline),
          analytics(kDataFolder),
          share([&e](const std::string& message) { ShowNotice(e, message); }),
          host(e),
          installed({&gameServices, nullptr, &analytics, &share}) {}

    desktop::DesktopGameServices gameServices;
    desktop::DesktopAnalytics analytics;
    WebShareSheet share;
    EngineSavedGamesHost host;
    clients::ScopedClients installed;
};

WebServices::WebServices(engine::Engine& engine) : parts_(std::make_unique<Parts>(engine)) {
    engine.Register<NativeShare>("NativeShare");
    engine.Register<AdController>("AdController");
    SavedGames::Instance().SetHost(&parts_->host);
    CloudSave::InstallSync([] { SavedGames::Instance().GPGSync(); });
    BoardHooks::SetCloudSave([] { SavedGames::Instance().GPGSave(); });
    parts_->analytics.StartSession();
}

// The body runs before `parts_` is destroyed, so the hooks are emptied and SavedGames lets go of
// the host while that host still exists.
WebServices::~WebServices() {
    BoardHooks::SetCloudSave({});
    CloudSave::InstallSync({});
    SavedGames::Instance().SetHost(nullptr);
}

void WebServices::SignInDirectly() {
    clients::GameServicesClient& services = parts_->gameServices;
    services.Initialize(clients::GameServicesConfiguration::Builder().EnableSavedGames().Build());
    services.SetDebugLogEnabled(false);
    services.Activate();
    // Reachability is asked only after Initialize and Activate. A stored GPGDenied other than 0
    // also ends the attempt here, before Authenticate; a missing value counts as 0, so a first
    // start goes on to sign in.
    if (!services.IsReachable() || SecurePlayerPrefs::GetInt(VemoData::GPGDenied, 0) != 0) {
        engine::Log("vemo services: not signed in (" +
                    (services.IsReachable() ? std::string("sign-in was declined")
                                            : parts_->gameServices.LastProblem()) +
                    ")");
        return;
    }
    // A failed sign-in changes nothing here: GPGDenied is left as it was and no sync starts.
    services.Authenticate([](bool success) {
        if (!success) {
            return;
        }
        SecurePlayerPrefs::SetInt(VemoData::GPGDenied, 0);
        SavedGames::Instance().GPGSync();
    });
}

}  // namespace vemo::web
