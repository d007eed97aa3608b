// The menus' scene changes and the level grid's frames, headless on the null
// back end: from the press on a pack button to the first frame of the level
// grid with its 200 buttons built, from the press on a level button to the
// first frame of the play screen, and one frame of the level grid while it
// scrolls (the engine's layout and draw list for 200 buttons, every frame
// different).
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

struct Game {
    engine::ManualClock clock;
    engine::MemoryPreferenceStore store;
    engine::ScopedServices services{&clock, &store};
    engine::NullBackend backend;
    std::unique_ptr<engine::Engine> engine;

    Game() {
        engine::Resources::SetRoot(std::filesystem::path(VEMO_SOURCE_DIR) / "content");
        VemoData::ResetRuntimeState();
        engine = std::make_unique<engine::Engine>(backend, clock);
        RegisterBoardBehaviours(*engine);
        RegisterScreenBehaviours(*engine);
        // A player half-way through JOY, with nothing on the menus to answer.
        SecurePlayerPrefs::SetInt(VemoData::FirstLaunch, 1);
        SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 100);
        SecurePlayerPrefs::SetInt(VemoData::CurrentJoyLevel, 101);
        SecurePlayerPrefs::SetInt(VemoData::ReviewReq, 1);
        SecurePlayerPrefs::SetInt(VemoData::AttendDays, 7);
        SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
        SecurePlayerPrefs::SetInt(VemoData::FacebookReq, 1);
        SecurePlayerPrefs::SetInt(VemoData::ShareReq, 1);
    }
    ~Game() { engine.reset(); }
    void Frame() {
        clock.Advance(1.0 / 60);
        engine->RunFrame(1.0 / 60);
    }
    void Open(const char* scene) {
        engine->LoadScene(scene);
        for (int i = 0; i < 30; ++i) {
            Frame();
        }
    }
    // A press and a release in the middle of the object, then frames until
    // the new scene has drawn its first frame.
    void Click(const char* name) {
        const engine::CanvasRect r = engine->Find(name).CanvasBounds();
        const float x = r.x + r.width / 2, y = r.y + r.height / 2;
        engine->HandleEvent({engine::InputEvent::Type::PointerDown, x, y});
        Frame();
        engine->HandleEvent({engine::InputEvent::Type::PointerUp, x, y});
        Frame();  // the click asks for the scene
        Frame();  // the scene is built, started and drawn
    }
};

void BM_MainToSelectWith200Levels(benchmark::State& state) {
    Game game;
    for (auto _ : state) {
        state.PauseTiming();
        VemoData::CurrentPack = LevelPack::JOY;
        game.Open("Main");
        state.ResumeTiming();
        game.Click("JoyButton");
        if (game.engine->ActiveSceneName() != "Select") {
            state.SkipWithError("the level grid did not open");
            break;
        }
    }
}
BENCHMARK(BM_MainToSelectWith200Levels)->Unit(benchmark::kMillisecond);

void BM_SelectToPlay(benchmark::State& state) {
    Game game;
    for (auto _ : state) {
        state.PauseTiming();
        VemoData::CurrentPack = LevelPack::JOY;
        SecurePlayerPrefs::SetInt(VemoData::CurrentJoyLevel, 101);
        game.Open("Select");
        state.ResumeTiming();
        game.Click("101");
        if (game.engine->ActiveSceneName() != "Play") {
            state.SkipWithError("the play screen did not open");
            break;
        }
    }
}
BENCHMARK(BM_SelectToPlay)->Unit(benchmark::kMillisecond);

void BM_SelectFrameWhileScrolling(benchmark::State& state) {
    Game game;
    VemoData::CurrentPack = LevelPack::JOY;
    game.Open("Select");
    const engine::CanvasRect list = game.engine->Find("LevelList").CanvasBounds();
    const float x = list.x + list.width / 2, y = list.y + list.height / 2;
    float notches = -0.05f;
    int frames = 0;
    for (auto _ : state) {
        // A twentieth of a notch a frame, down the list and back up.
        if (++frames % 400 == 0) {
            notches = -notches;
        }
        engine::InputEvent wheel;
        wheel.type = engine::InputEvent::Type::Wheel;
        wheel.x = x;
        wheel.y = y;
        wheel.wheel = notches;
        game.engine->HandleEvent(wheel);
        game.Frame();
    }
    state.counters["drawn"] = static_cast<double>(game.engine->LastFrame().commands.size());
}
BENCHMARK(BM_SelectFrameWhileScrolling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
