// One whole cloud sync as the game runs it (open, read, merge, then the
// upload's open and commit) against a cloud folder on the local disk, with
// the game's own save store. Process CPU counts both threads; the main
// thread's share alone is what a frame pays while a sync runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "core/FirstLaunch.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/desktop/DesktopGameServices.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "services/SavedGames.h"

namespace {

namespace fs = std::filesystem;
namespace desktop = vemo::clients::desktop;

struct Machine {
    Machine() {
        dir = fs::temp_directory_path() / ("vemo-cloud-bench-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        store = vemo::engine::SqlitePreferenceStore::Open(dir / "data", nullptr);
        vemo::engine::SetPreferences(store.get());
        vemo::engine::SetClock(&clock);
        vemo::WriteFirstLaunchValues();
        vemo::SecurePlayerPrefs::SetInt(vemo::VemoData::ClearedJoyLevel, 120);
        vemo::SecurePlayerPrefs::SetInt(vemo::VemoData::ClearedLevel, 35);
        services = std::make_unique<desktop::DesktopGameServices>(
            dir / "data", desktop::ServicesSettings{dir / "cloud", "Sam", "d-bench", {}, {}});
        services->Initialize(
            vemo::clients::GameServicesConfiguration::Builder().EnableSavedGames().Build());
        services->Activate();
        installed = std::make_unique<vemo::clients::ScopedClients>(
            vemo::clients::ClientSet{services.get(), nullptr, nullptr, nullptr});
        services->Authenticate({});
        Settle();
        // A cloud that already holds this progress: the sync reads, merges
        // (nothing changes) and uploads.
        vemo::SavedGames::Instance().GPGSave();
        Settle();
    }
    ~Machine() {
        installed.reset();
        services.reset();
        vemo::engine::SetClock(nullptr);
        vemo::engine::SetPreferences(nullptr);
        store.reset();
        fs::remove_all(dir);
    }
    // Until the chain has run to its end.
    void Settle() {
        auto& queue = vemo::engine::MainThreadQueue::Main();
        do {
            services->WaitIdle();
        } while (queue.RunPending() > 0);
    }

    fs::path dir;
    vemo::engine::SystemClock clock;
    std::unique_ptr<vemo::engine::SqlitePreferenceStore> store;
    std::unique_ptr<desktop::DesktopGameServices> services;
    std::unique_ptr<vemo::clients::ScopedClients> installed;
};

void BM_WholeSync(benchmark::State& state) {
    Machine machine;
    for (auto _ : state) {
        vemo::SavedGames::Instance().GPGSync();
        machine.Settle();
    }
    if (machine.services->LastProblem() != "") {
        state.SkipWithError(machine.services->LastProblem().c_str());
    }
}
// Both threads' CPU, and the wall time a player waits.
BENCHMARK(BM_WholeSync)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// The main thread's CPU alone: what the frames pay while a sync runs.
BENCHMARK(BM_WholeSync)->Name("BM_WholeSync_MainThreadCPU")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
