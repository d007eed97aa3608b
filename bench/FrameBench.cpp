// Whole frames at the full 1080 x 1920 in a window, as a player without a GPU
// sees them (SDL's software renderer, drawing only what changed), with the X
// server's CPU counted beside the game's: the game pushes its pixels to the
// server every frame, and that work is the server's. Each beside a bare SDL
// loop drawing the same frame whole, in the same run (taskset before
// xvfb-run pins the X server to the same cores):
//   taskset -c 12,13 xvfb-run -a -s "-screen 0 1080x1920x24" bench_Frame
//     --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// (one command line).
// The counters: game+X_ms, the CPU of the game (every thread) and of the X
// server a frame; X_ms, the server's part.
//
// ScrollFrame: a finger dragging the level grid of the Joy pack up and down,
// a new position every frame. ClearFrame: the frames after the last block of
// the largest level drops into place, the board's clear animation up to the
// clear menu standing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL.h>

#include "bench/BenchLevels.h"
#include "bench/BenchWindow.h"
#include "bench/XServerCpu.h"
#include "board/BlockController.h"
#include "board/LoaderBehaviour.h"
#include "board/RegisterBoard.h"
#include "core/BlockList.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Services.h"
#include "platform/sdl/BareLoop.h"
#include "platform/sdl/SdlBackend.h"
#include "screens/ScreenBehaviours.h"

namespace {

using namespace vemo;
namespace fs = std::filesystem;
using engine::InputEvent;

constexpr double kFrame = 1.0 / 60;

using bench::Area;
using bench::Mpx;
using bench::Window1080;

// The game on a stepped clock with an in-memory save store, its data folder
// (the clear's share picture goes there) a scratch one.
struct Game {
    engine::ManualClock clock;
    engine::MemoryPreferenceStore store;
    engine::ScopedServices services{&clock, &store};
    fs::path data = fs::temp_directory_path() / ("vemo-framebench-" + std::to_string(getpid()));
    std::unique_ptr<engine::Engine> engine;

    explicit Game(engine::Backend& backend) {
        engine::SetLogSink([](std::string_view) {});
        engine::Resources::SetRoot(fs::path(VEMO_SOURCE_DIR) / "content");
        fs::create_directories(data);
        VemoData::ResetRuntimeState();
        engine = std::make_unique<engine::Engine>(backend, clock);
        RegisterBoardBehaviours(*engine);
        RegisterScreenBehaviours(*engine);
        engine->SetDataFolder(data);
        SecurePlayerPrefs::SetInt(VemoData::Skin, 1);
        SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
        SecurePlayerPrefs::SetInt(VemoData::FacebookReq, 1);
        SecurePlayerPrefs::SetInt(VemoData::ShareReq, 1);
    }
    ~Game() {
        engine.reset();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    void Frame() {
        clock.Advance(kFrame);
        engine->RunFrame(static_cast<float>(kFrame));
    }
    void Frames(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            Frame();
        }
    }
    void Send(InputEvent::Type type, float x, float y) {
        InputEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.pointer = engine::PointerKind::Touch;
        engine->HandleEvent(e);
    }
};

// ---------------------------------------------------------------- scroll

// The Joy pack's grid with its first 37 levels open, the rest locked; a
// finger held on it sweeping 1200 canvas pixels up and down, 23 a frame.
struct Scroll {
    Game game;
    float y = 1500, dy = -23;
    explicit Scroll(engine::Backend& backend) : game(backend) {
        VemoData::CurrentPack = LevelPack::JOY;
        SecurePlayerPrefs::SetInt(Util::CurrentLevelKeyOf(LevelPack::JOY), 37);
        SecurePlayerPrefs::SetInt(Util::ClearedLevelKeyOf(LevelPack::JOY), 36);
        game.engine->LoadScene("Select");
        game.Frames(1.0);
        game.Send(InputEvent::Type::PointerDown, 540, y);
        game.Frame();
    }
    void Step() {
        y += dy;
        if (y < 300 || y > 1500) {
            dy = -dy;
        }
        game.Send(InputEvent::Type::PointerMove, 540, y);
        game.Frame();
    }
};

void BM_ScrollFrameWindow1080(benchmark::State& state) {
    auto backend = Window1080(state);
    if (!backend) {
        return;
    }
    Scroll scroll(*backend);
    for (int i = 0; i < 30; ++i) {
        scroll.Step();  // past the drag threshold, the list moving
    }
    const engine::DrawList before = scroll.game.engine->LastFrame();
    scroll.Step();
    if (scroll.game.engine->LastFrame() == before) {
        state.SkipWithError("the level grid does not scroll under the finger");
        return;
    }
    const uint64_t drawn = backend->FramesDrawn(), partial = backend->PartialFrames(),
                   scrolled = backend->ScrolledFrames();
    int64_t moved = 0, dirty = 0;
    bench::FrameCpu cpu;
    cpu.Start();
    for (auto _ : state) {
        scroll.Step();
        moved += backend->LastScrolledPixels();
        dirty += Area(backend->LastRegions());
    }
    cpu.Report(state);
    const auto percent = [&](uint64_t part) {
        return std::to_string(100 * part / std::max<uint64_t>(1, backend->FramesDrawn() - drawn)) +
               "%";
    };
    const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.SetLabel(backend->RendererName() + ", " +
                   std::to_string(scroll.game.engine->LastFrame().commands.size()) +
                   " draw commands, frames drawn in part " +
                   percent(backend->PartialFrames() - partial) + ", moved in place " +
                   percent(backend->ScrolledFrames() - scrolled) + "; " +
                   Mpx(static_cast<double>(moved) / frames) + " moved and " +
                   Mpx(static_cast<double>(dirty) / frames) + " drawn a frame");
}
BENCHMARK(BM_ScrollFrameWindow1080)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The bare yardstick: a plain SDL loop drawing one frame of that scroll
// whole (clear, every command, the whole window pushed to the server).
void BareWhole(benchmark::State& state, sdl::SdlBackend& backend, const engine::DrawList& frame) {
    sdl::BareLoop bare(backend);
    bare.Draw(frame);
    bench::FrameCpu cpu;
    cpu.Start();
    for (auto _ : state) {
        bare.Draw(frame);
    }
    cpu.Report(state);
    state.SetLabel(backend.RendererName() + ", " + std::to_string(frame.commands.size()) +
                   " draw commands, " + Mpx(static_cast<double>(bare.PixelsDrawn())) +
                   " drawn a frame");
}

void BM_BareScrollFrame1080(benchmark::State& state) {
    auto backend = Window1080(state);
    if (!backend) {
        return;
    }
    Scroll scroll(*backend);
    for (int i = 0; i < 30; ++i) {
        scroll.Step();
    }
    const engine::DrawList frame = scroll.game.engine->LastFrame();
    BareWhole(state, *backend, frame);
}
BENCHMARK(BM_BareScrollFrame1080)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// ---------------------------------------------------------------- clear

// The largest level, every block but the last dragged to its place and the
// last one dropped there: the frames that follow are the clear animation.
struct Clear {
    Game game;
    bench::LevelRef level = bench::LargestLevel();
    double menuAt = 0;

    explicit Clear(engine::Backend& backend) : game(backend) { Solve(); }

    void Solve() {
        VemoData::CurrentPack = level.pack;
        SecurePlayerPrefs::SetInt(Util::CurrentLevelKeyOf(level.pack), level.level);
        game.engine->LoadScene("Play");
        game.Frames(1.3);
        const int n = VemoData::NumBlock;
        for (int i = 0; i < n; ++i) {
            DragBlockHome(i);
        }
        // The clear menu stands 1.7 + 0.1 x (blocks - 1) s after the clear.
        menuAt = 1.7 + 0.1 * (n - 1) + 0.3;
    }
    void DragBlockHome(int index) {
        engine::Engine& e = *game.engine;
        const BlockData& b = BlockList::instance->blockList[static_cast<size_t>(index)];
        const engine::SceneObject cell(&e, b.singleBlockList.front().blockObject);
        const engine::CanvasRect r = cell.CanvasBounds();
        const float px = r.x + r.width / 2, py = r.y + r.height / 2;
        const engine::Vector3 from = e.Find("Block_" + std::to_string(index)).WorldPosition();
        const engine::Vector3 to = CellWorldPosition(e, b.fitPositionRow, b.fitPositionColumn);
        const engine::Vector3 lift =
            e.Find("BlockBoard").GetBehaviour<BlockController>()->viewDelta;
        const float mx = (to.x - from.x - lift.x) * 192.0f, my = -(to.y - from.y - lift.y) * 192.0f;
        game.Send(InputEvent::Type::PointerDown, px, py);
        game.Frame();
        game.Send(InputEvent::Type::PointerMove, px + 30, py - 30);
        game.Frame();
        for (int i = 1; i <= 8; ++i) {
            game.Send(InputEvent::Type::PointerMove, px + mx * i / 8, py + my * i / 8);
            game.Frame();
        }
        game.Send(InputEvent::Type::PointerUp, px + mx, py + my);
        game.Frame();  // the release: the board checked, the share picture taken
    }
};

void BM_ClearFrameWindow1080(benchmark::State& state) {
    auto backend = Window1080(state);
    if (!backend) {
        return;
    }
    Clear clear(*backend);
    if (VemoData::touchEnabled) {
        state.SkipWithError("dragging every block home did not clear the level");
        return;
    }
    const uint64_t drawn = backend->FramesDrawn(), partial = backend->PartialFrames();
    int64_t frames = 0, restarts = 0;
    double t = 0;
    bench::FrameCpu cpu;
    cpu.Start();
    for (auto _ : state) {
        if (t >= clear.menuAt) {
            state.PauseTiming();
            cpu.Pause();
            clear.Solve();
            t = 0;
            ++restarts;
            cpu.Resume();
            state.ResumeTiming();
        }
        clear.game.Frame();
        t += kFrame;
        ++frames;
    }
    cpu.Report(state);
    state.SetLabel(backend->RendererName() + ", pack " +
                   std::to_string(static_cast<int>(clear.level.pack)) + " level " +
                   std::to_string(clear.level.level) + ", " + std::to_string(restarts + 1) +
                   " clears, " +
                   std::to_string(100 * (backend->PartialFrames() - partial) /
                                  std::max<uint64_t>(1, backend->FramesDrawn() - drawn)) +
                   "% of frames drawn in part");
}
BENCHMARK(BM_ClearFrameWindow1080)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The bare yardstick: a frame from the middle of the clear animation, drawn
// whole by a plain SDL loop.
void BM_BareClearFrame1080(benchmark::State& state) {
    auto backend = Window1080(state);
    if (!backend) {
        return;
    }
    Clear clear(*backend);
    clear.game.Frames(clear.menuAt / 2);
    const engine::DrawList frame = clear.game.engine->LastFrame();
    BareWhole(state, *backend, frame);
}
BENCHMARK(BM_BareClearFrame1080)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
