// The play screen's menu: one idle frame of level 1 with the tutorial's
// demo block sliding and the hint button pulsing (the menu's own per-frame
// work on top of the engine's), and the palette button's reload of the play
// screen up to its first frame with the menu set up again. Headless on the
// null back end.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "board/RegisterBoard.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/NullBackend.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Services.h"
#include "screens/ScreenBehaviours.h"

namespace {

using namespace vemo;

struct PlayScreen {
    engine::ManualClock clock;
    engine::MemoryPreferenceStore store;
    engine::ScopedServices services{&clock, &store};
    engine::NullBackend backend;
    std::unique_ptr<engine::Engine> engine;

    PlayScreen() {
        engine::Resources::SetRoot(std::filesystem::path(VEMO_SOURCE_DIR) / "content");
        VemoData::ResetRuntimeState();
        engine = std::make_unique<engine::Engine>(backend, clock);
        RegisterBoardBehaviours(*engine);
        RegisterScreenBehaviours(*engine);
        SecurePlayerPrefs::SetInt(VemoData::CurrentJoyLevel, 1);
        SecurePlayerPrefs::SetInt(VemoData::NumHint, 5);
        SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
        engine->LoadScene("Play");
        for (int i = 0; i < 90; ++i) {
            Frame();
        }
    }
    ~PlayScreen() { engine.reset(); }
    void Frame() {
        clock.Advance(1.0 / 60);
        engine->RunFrame(1.0 / 60);
    }
};

void BM_MenuIdleFrameLevel1(benchmark::State& state) {
    PlayScreen play;
    play.engine->Find("Hint").Send("HintBtnBlink");
    for (auto _ : state) {
        play.Frame();
    }
}
BENCHMARK(BM_MenuIdleFrameLevel1)->Unit(benchmark::kMicrosecond);

void BM_PaletteChangeReload(benchmark::State& state) {
    PlayScreen play;
    for (auto _ : state) {
        play.engine->Find("MenuController").Send("ChangeColorSet");
        play.Frame();  // the reload: old screen down, new one built and set up
        play.Frame();  // first frame of the new screen: starts run
    }
}
BENCHMARK(BM_PaletteChangeReload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
