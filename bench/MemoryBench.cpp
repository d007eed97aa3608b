// Allocations of the game's steady work, counted by a replaced operator new
// (every allocation of the process, with its bytes): one drag frame on the
// largest board once the drag has been round its path, and one whole level
// cleared through the play screen (the scene loaded, the board flying in,
// every block dragged to its place in the solution by pointer events, the
// clear and its menu). Headless, on the null back end and on SDL's software
// renderer. A steady frame should make none; a clear makes what loading a
// scene and a level takes.
//   bench_Memory --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "bench/CountingNew.h"
#include "board/BoardPhase.h"
#include "board/RegisterBoard.h"
#include "core/BlockList.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/NullBackend.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Services.h"
#include "platform/sdl/SdlBackend.h"
#include "screens/ScreenBehaviours.h"

namespace {

using namespace vemo;
using engine::SceneObject;

// The play screen's grid (tools/scenes/make_play_scripts.py): 80 canvas
// units a cell; a finger carries its block 0.44 world units above it.
constexpr float kCell = 80;
constexpr float kLift = 0.44f * 192;

struct Counts {
    int64_t calls = bench::AllocationCount();
    int64_t bytes = bench::AllocatedBytes();
};

void Report(benchmark::State& state, const Counts& before, int64_t units, const char* per) {
    const Counts after;
    const double n = static_cast<double>(std::max<int64_t>(1, units));
    state.counters[std::string("allocs/") + per] =
        static_cast<double>(after.calls - before.calls) / n;
    state.counters[std::string("bytes/") + per] =
        static_cast<double>(after.bytes - before.bytes) / n;
}

struct Game {
    engine::ManualClock clock;
    engine::MemoryPreferenceStore store;
    engine::ScopedServices services{&clock, &store};
    engine::NullBackend nullBackend;
    std::unique_ptr<sdl::SdlBackend> sdl;
    std::unique_ptr<engine::Engine> engine;

    explicit Game(bool withSdl) {
        engine::Resources::SetRoot(std::filesystem::path(VEMO_SOURCE_DIR) / "content");
        if (withSdl) {
            sdl::SdlOptions options;
            options.headless = true;
            options.softwareRenderer = true;
            sdl = std::make_unique<sdl::SdlBackend>(options);
        }
        engine = std::make_unique<engine::Engine>(
            sdl ? static_cast<engine::Backend&>(*sdl) : nullBackend, clock);
        RegisterBoardBehaviours(*engine);
        RegisterScreenBehaviours(*engine);
        // No offers or tutorials over the board.
        SecurePlayerPrefs::SetInt(VemoData::Skin, 1);
        SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
        SecurePlayerPrefs::SetInt(VemoData::FacebookReq, 1);
        SecurePlayerPrefs::SetInt(VemoData::ShareReq, 1);
        VemoData::CurrentPack = LevelPack::JOY;
    }
    void Frame() {
        clock.Advance(1.0 / 60);
        engine->RunFrame(1.0f / 60);
    }
    void Frames(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            Frame();
        }
    }
    void Pointer(engine::InputEvent::Type type, float x, float y) {
        engine::InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        engine->HandleEvent(e);
        Frame();
    }
    // Opens a JOY level on the play screen and lets the board fly in.
    void Open(int level) {
        SecurePlayerPrefs::SetInt(Util::CurrentLevelKeyOf(LevelPack::JOY), level);
        SecurePlayerPrefs::SetInt(Util::ClearedLevelKeyOf(LevelPack::JOY), level - 1);
        engine->LoadScene("Play");
        Frames(1.3);
    }
    // Every block dragged from where it waits to its place in the solution,
    // as a player's finger would; true when the board is cleared.
    bool Solve() {
        using Type = engine::InputEvent::Type;
        const std::vector<BlockData> blocks = BlockList::instance->blockList;
        for (const BlockData& b : blocks) {
            const engine::CanvasRect r =
                SceneObject(engine.get(), b.singleBlockList.front().blockObject).CanvasBounds();
            const float x = r.x + r.width / 2, y = r.y + r.height / 2;
            const float dx =
                static_cast<float>(b.fitPositionColumn - b.initialPositionColumn) * kCell;
            const float dy =
                static_cast<float>(b.fitPositionRow - b.initialPositionRow) * kCell + kLift;
            Pointer(Type::PointerDown, x, y);
            Pointer(Type::PointerMove, x + 30, y - 30);
            for (int s = 1; s <= 8; ++s) {
                Pointer(Type::PointerMove, x + dx * static_cast<float>(s) / 8,
                        y + dy * static_cast<float>(s) / 8);
            }
            Pointer(Type::PointerUp, x + dx, y + dy);
        }
        Frames(3.5);  // the clear, its replay and the clear menu
        return Board::Phase() == BoardPhase::Cleared;
    }
};

// Level after level from JOY 11 on, each loaded, played and cleared.
void ClearLevels(benchmark::State& state, bool withSdl) {
    Game game(withSdl);
    int level = 11;
    game.Open(level);
    if (!game.Solve()) {
        state.SkipWithError("the first level was not cleared");
        return;
    }
    const Counts before;
    int64_t clears = 0;
    for (auto _ : state) {
        level = level >= 150 ? 11 : level + 1;
        game.Open(level);
        if (!game.Solve()) {
            state.SkipWithError(("level " + std::to_string(level) + " was not cleared").c_str());
            return;
        }
        ++clears;
    }
    Report(state, before, clears, "clear");
}
void BM_ClearLevel(benchmark::State& state) {
    ClearLevels(state, false);
}
BENCHMARK(BM_ClearLevel)->Unit(benchmark::kMillisecond)->Iterations(20);
void BM_ClearLevelSdlSoftware(benchmark::State& state) {
    ClearLevels(state, true);
}
BENCHMARK(BM_ClearLevelSdlSoftware)->Unit(benchmark::kMillisecond)->Iterations(20);

// A finger holding a block sweeps a fixed path over the board, back and
// forth: after the first round every frame repeats one seen before, so the
// count is of steady frames only.
void SteadyDrag(benchmark::State& state, bool withSdl) {
    using Type = engine::InputEvent::Type;
    Game game(withSdl);
    game.Open(11);
    const BlockData& b = BlockList::instance->blockList.front();
    const engine::CanvasRect r =
        SceneObject(game.engine.get(), b.singleBlockList.front().blockObject).CanvasBounds();
    const float x0 = r.x + r.width / 2, y0 = r.y + r.height / 2;
    game.Pointer(Type::PointerDown, x0, y0);
    constexpr int kPath = 120;
    int step = 0;
    const auto move = [&] {
        const int i = step < kPath ? step : 2 * kPath - step;  // there and back
        step = (step + 1) % (2 * kPath);
        game.Pointer(Type::PointerMove, x0 + static_cast<float>(i) * 4,
                     y0 - static_cast<float>(i) * 6);
    };
    for (int i = 0; i < 4 * kPath; ++i) {
        move();
    }
    const Counts before;
    int64_t frames = 0;
    for (auto _ : state) {
        move();
        ++frames;
    }
    Report(state, before, frames, "frame");
}
void BM_SteadyDragFrame(benchmark::State& state) {
    SteadyDrag(state, false);
}
BENCHMARK(BM_SteadyDragFrame)->Unit(benchmark::kMicrosecond);
void BM_SteadyDragFrameSdlSoftware(benchmark::State& state) {
    SteadyDrag(state, true);
}
BENCHMARK(BM_SteadyDragFrameSdlSoftware)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
