#include "app/vemo/OnlineServices.h"

#include <string>
#include <vector>

#include "board/BoardHooks.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/desktop/DesktopAnalytics.h"
#include "platform/clients/desktop/DesktopGameServices.h"
#include "platform/clients/desktop/DesktopShareSheet.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/sdl/Clipboard.h"
#include "screens/CloudSave.h"
#include "services/AdController.h"
#include "services/NativeShare.h"
#include "services/Notice.h"
#include "services/SavedGames.h"

namespace vemo::app {

namespace desktop = clients::desktop;

struct OnlineServices::Parts {
    Parts(engine::Engine& e, const std::filesystem::path& dataDir,
          desktop::ServicesSettings settings, bool headless)
        : engine(e),
          gameServices(dataDir, std::move(settings)),
          analytics(dataDir),
          share(desktop::DesktopShareSheet::Seams{
              [](const std::string& text) { return sdl::SetClipboardText(text); },
              [headless](const std::filesystem::path& folder) {
                  // A headless run has nobody to show a folder to.
                  return !headless && desktop::OpenFolderWithSystem(folder);
              },
              [&e](const std::string& message) { ShowNotice(e, message); }}),
          host(e),
          installed({&gameServices, nullptr, &analytics, &share}) {}

    engine::Engine& engine;
    desktop::DesktopGameServices gameServices;
    desktop::DesktopAnalytics analytics;
    desktop::DesktopShareSheet share;
    EngineSavedGamesHost host;
    clients::ScopedClients installed;
};

OnlineServices::OnlineServices(engine::Engine& engine, const std::filesystem::path& dataDir,
                               const std::filesystem::path& cloudDirOption, bool headless) {
    std::vector<std::string> notes;
    desktop::ServicesSettings settings =
        desktop::LoadServicesSettings(dataDir, cloudDirOption, notes);
    for (const std::string& note : notes) {
        engine::Log("vemo services: " + note);
    }
    parts_ = std::make_unique<Parts>(engine, dataDir, std::move(settings), headless);
    engine.Register<NativeShare>("NativeShare");
    engine.Register<AdController>("AdController");
    SavedGames::Instance().SetHost(&parts_->host);
    CloudSave::InstallSync([] { SavedGames::Instance().GPGSync(); });
    BoardHooks::SetCloudSave([] { SavedGames::Instance().GPGSave(); });
    parts_->analytics.StartSession();
}

OnlineServices::~OnlineServices() {
    parts_->gameServices.WaitIdle();
    BoardHooks::SetCloudSave({});
    CloudSave::InstallSync({});
    SavedGames::Instance().SetHost(nullptr);
}

void OnlineServices::Finish() {
    // A chain of the cloud save (open, read, commit) moves one step per
    // frame: let it end, so a save asked for just before the exit is kept.
    for (int frame = 0; frame < 100; ++frame) {
        parts_->gameServices.WaitIdle();
        if (engine::MainThreadQueue::Main().Empty()) {
            break;
        }
        parts_->engine.RunFrame(0.0);
    }
}

void OnlineServices::SignInDirectly() {
    clients::GameServicesClient& services = parts_->gameServices;
    services.Initialize(clients::GameServicesConfiguration::Builder().EnableSavedGames().Build());
    services.SetDebugLogEnabled(false);
    services.Activate();
    if (!services.IsReachable() || SecurePlayerPrefs::GetInt(VemoData::GPGDenied, 0) != 0) {
        engine::Log("vemo services: not signed in (" +
                    (services.IsReachable() ? std::string("sign-in was declined")
                                            : parts_->gameServices.LastProblem()) +
                    ")");
        return;
    }
    services.Authenticate([](bool success) {
        if (!success) {
            return;
        }
        SecurePlayerPrefs::SetInt(VemoData::GPGDenied, 0);
        SavedGames::Instance().GPGSync();
    });
}

}  // namespace vemo::app
