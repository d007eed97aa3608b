// The save store's costs: one read, one durable write through the SQLite
// store, and the one-time key derivation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/PrefsCipher.h"
#include "core/SecurePlayerPrefs.h"
#include "platform/engine/Services.h"
#include "platform/engine/SqlitePreferenceStore.h"

namespace {

namespace fs = std::filesystem;

// Holds a preference store on disk for the length of one benchmark call and makes it the
// process-wide one, so only one may be alive at a time.
struct StoreFolder {
    StoreFolder() {
        // The process id keeps two runs at once apart; within one process the path repeats, so the
        // destructor must empty it for the next benchmark.
        dir = fs::temp_directory_path() / ("vemo-bench-" + std::to_string(getpid()));
        fs::create_directories(dir);
        store = vemo::engine::SqlitePreferenceStore::Open(dir, nullptr);
        // Must come before the writes below, which go to whichever store is set.
        vemo::engine::SetPreferences(store.get());
        // A store as full as a player's: every key of the game written once.
        for (int i = 0; i < 32; ++i) {
            vemo::SecurePlayerPrefs::SetInt("Key" + std::to_string(i), i);
        }
    }
    ~StoreFolder() {
        // Unset first, so the global pointer never outlives the store, which is then destroyed
        // before its folder is deleted.
        vemo::engine::SetPreferences(nullptr);
        store.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<vemo::engine::SqlitePreferenceStore> store;
};

void BM_GetInt(benchmark::State& state) {
    StoreFolder folder;
    vemo::SecurePlayerPrefs::SetInt("NumHint", 5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vemo::SecurePlayerPrefs::GetInt("NumHint", 0));
    }
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

void BM_SetIntDurable(benchmark::State& state) {
    StoreFolder folder;
    int i = 0;
    for (auto _ : state) {
        // Counting up makes each write differ from the value already stored: 1, 2, 3.
        vemo::SecurePlayerPrefs::SetInt("NumHint", ++i);
    }
}
BENCHMARK(BM_SetIntDurable)->Unit(benchmark::kMicrosecond);

void BM_Derivation(benchmark::State& state) {
    const auto salt = vemo::PrefsCipher::SaltFromHex("0102030405060708");
    for (auto _ : state) {
        // Built anew each round so that its construction is timed; the salt is parsed once,
        // outside the loop.
        vemo::PrefsCipher cipher("abcdefghijklmnopqrstuvwxyz012345",
                                 "zyxwvutsrqponmlkjihgfedcba543210", salt);
        benchmark::DoNotOptimize(cipher.SaltForKey());
    }
}
BENCHMARK(BM_Derivation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
