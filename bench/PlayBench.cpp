// The play screen's board: building the board of the largest level (level
// file read, layers built, one frame laid out and drawn) and one frame of
// dragging a block across that board (pointer event, clamp, probe,
// placement test, shadow recolouring, engine frame). Headless on the null
// back end, so the figures are the game's and the engine's own work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "bench/BenchLevels.h"
#include "bench/CountingNew.h"
#include "bench/XServerCpu.h"
#include "board/BlockController.h"
#include "board/LevelText.h"
#include "board/LoaderBehaviour.h"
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
#if __has_include("platform/sdl/SdlBackend.h")
#include <SDL.h>

#include <cstdio>

#include "bench/BenchWindow.h"
#include "platform/sdl/BareLoop.h"
#include "platform/sdl/SdlBackend.h"
#define VEMO_BENCH_WITH_SDL 1
#endif
#if __has_include("screens/ScreenBehaviours.h")
#include "screens/ScreenBehaviours.h"
#define VEMO_BENCH_WITH_SCREENS 1
#endif

namespace {

using namespace vemo;
using engine::SceneObject;

using bench::LevelRef;

struct Play {
    engine::ManualClock clock;
    engine::MemoryPreferenceStore store;
    engine::ScopedServices services{&clock, &store};
    engine::NullBackend nullBackend;
    engine::Backend& backend;
    std::unique_ptr<engine::Engine> engine;
    LevelRef level;

    explicit Play(engine::Backend* back = nullptr) : backend(back ? *back : nullBackend) {
        engine::Resources::SetRoot(std::filesystem::path(VEMO_SOURCE_DIR) / "content");
        level = bench::LargestLevel();
        engine = std::make_unique<engine::Engine>(backend, clock);
        RegisterBoardBehaviours(*engine);
#ifdef VEMO_BENCH_WITH_SCREENS
        RegisterScreenBehaviours(*engine);
#endif
        VemoData::CurrentPack = level.pack;
        SecurePlayerPrefs::SetInt(Util::CurrentLevelKeyOf(level.pack), level.level);
        SecurePlayerPrefs::SetInt(VemoData::Skin, 1);
        SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
        SecurePlayerPrefs::SetInt(VemoData::FacebookReq, 1);
        SecurePlayerPrefs::SetInt(VemoData::ShareReq, 1);
        engine->LoadScene("Play");
        Frames(1.3);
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
};

void BM_BuildLargestBoard(benchmark::State& state) {
    Play play;
    engine::Engine& e = *play.engine;
    auto* loader = e.Find("Loader").GetBehaviour<LoaderBehaviour>();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < VemoData::NumBlock; ++i) {
            for (const char* prefix : {"HintBlock_", "Block_", "ShadowBlock_"}) {
                e.Find(prefix + std::to_string(i)).Destroy();
            }
        }
        play.Frame();  // the old layers go at the end of that frame
        BlockList::instance->blockList.clear();
        state.ResumeTiming();

        loader->LevelLoader().LoadData(Util::CurrentLevel());
        loader->MapGeneration();
        loader->HintBlockGeneration();
        loader->BlockGeneration();
        loader->ShadowBlockGeneration();
        VemoData::MapDataInit = VemoData::MapData;
        e.RunFrame(0);  // layout and the draw list
    }
    state.SetLabel("pack " + std::to_string(static_cast<int>(play.level.pack)) + " level " +
                   std::to_string(play.level.level) + ", " + std::to_string(play.level.blocks) +
                   " blocks, " + std::to_string(play.level.cells) + " cells");
}
BENCHMARK(BM_BuildLargestBoard)->Unit(benchmark::kMillisecond);

// A finger that has picked up the level's first block and sweeps it back
// and forth over the whole grid, a few pixels per frame, so the probe meets
// new cells and the placement test runs.
struct Drag {
    Play play;
    engine::Engine& e;
    bool carrying = false;
    int frames = 0, shadowMoves = 0;
    engine::Vector3 lastShadow;
    float x = 60, y = 160, dx = 23, dy = 11;

    explicit Drag(engine::Backend* backend) : play(backend), e(*play.engine) {
        const BlockData& block = BlockList::instance->blockList.front();
        const SceneObject cell(&e, block.singleBlockList.front().blockObject);
        const engine::CanvasRect r = cell.CanvasBounds();
        engine::InputEvent press;
        press.type = engine::InputEvent::Type::PointerDown;
        press.x = r.x + r.width / 2;
        press.y = r.y + r.height / 2;
        e.HandleEvent(press);
        play.Frame();
        const auto* controller = e.Find("BlockBoard").GetBehaviour<BlockController>();
        carrying = controller != nullptr && controller->Carrying();
        lastShadow = e.Find("ShadowBlock_0").WorldPosition();
    }
    void Step() {
        x += dx;
        y += dy;
        if (x < 40 || x > 1040) {
            dx = -dx;
        }
        if (y < 140 || y > 1800) {
            dy = -dy;
        }
        engine::InputEvent move;
        move.type = engine::InputEvent::Type::PointerMove;
        move.x = x;
        move.y = y;
        e.HandleEvent(move);
        play.Frame();
        const engine::Vector3 shadow = e.Find("ShadowBlock_0").WorldPosition();
        shadowMoves += shadow == lastShadow ? 0 : 1;
        lastShadow = shadow;
        ++frames;
    }
    std::string Label() const {
        return std::to_string(e.LastFrame().commands.size()) + " draw commands, shadow moved in " +
               std::to_string(100 * shadowMoves / std::max(1, frames)) + "% of frames";
    }
};

void DragFrames(benchmark::State& state, engine::Backend* backend) {
    Drag drag(backend);
    if (!drag.carrying) {
        state.SkipWithError("the press did not pick up a block");
        return;
    }
    const int64_t before = bench::AllocationCount();
    for (auto _ : state) {
        drag.Step();
    }
    state.counters["allocs/frame"] = static_cast<double>(bench::AllocationCount() - before) /
                                     static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.SetLabel(drag.Label());
}
void BM_DragFrameLargestBoard(benchmark::State& state) {
    DragFrames(state, nullptr);
}
BENCHMARK(BM_DragFrameLargestBoard)->Unit(benchmark::kMicrosecond);

#ifdef VEMO_BENCH_WITH_SDL
// The whole frame as a player's machine without a GPU draws it: headless,
// 540 x 960, SDL's software renderer.
void BM_DragFrameLargestBoardSdlSoftware(benchmark::State& state) {
    sdl::SdlOptions options;
    options.headless = true;
    options.softwareRenderer = true;
    options.width = 540;
    options.height = 960;
    sdl::SdlBackend backend(options);
    DragFrames(state, &backend);
}
BENCHMARK(BM_DragFrameLargestBoardSdlSoftware)->Unit(benchmark::kMicrosecond);

// The drag frame at the full 1080 x 1920 in a window, CPU time of every
// thread (a GL driver drawing on the CPU runs threads of its own), and, in
// the counters game+X_ms and X_ms, the X server's CPU time as well. Run under
//   xvfb-run -a -s "-screen 0 1080x1920x24" bench_Play --benchmark_filter=1080
// Window1080: the renderer the game picks (on a machine without a GPU, SDL's
// software renderer drawing only what changed); SoftwareGl1080: the GL
// driver kept, for comparison; BareSdlLoop1080: a plain SDL loop clearing
// and drawing the same frame in full on the renderer the game picks.
using bench::Area;
using bench::Mpx;
using bench::Window1080;
void BM_DragFrameLargestBoardWindow1080(benchmark::State& state) {
    auto backend = Window1080(state, false);
    if (!backend) {
        return;
    }
    Drag drag(backend.get());
    if (!drag.carrying) {
        state.SkipWithError("the press did not pick up a block");
        return;
    }
    int64_t dirty = 0;
    const int64_t before = bench::AllocationCount();
    bench::FrameCpu cpu;
    cpu.Start();
    for (auto _ : state) {
        drag.Step();
        const auto& regions = backend->LastRegions();
        dirty += regions.empty() ? int64_t{1080} * 1920 : Area(regions);
    }
    cpu.Report(state);
    state.counters["allocs/frame"] = static_cast<double>(bench::AllocationCount() - before) /
                                     static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.SetLabel(backend->RendererName() + ", " +
                   std::to_string(100 * backend->PartialFrames() /
                                  std::max<uint64_t>(1, backend->FramesDrawn())) +
                   "% of frames drawn in part, dirty area " +
                   Mpx(static_cast<double>(dirty) / std::max<int64_t>(1, state.iterations())) +
                   " a frame");
}
BENCHMARK(BM_DragFrameLargestBoardWindow1080)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
void BM_DragFrameLargestBoardSoftwareGl1080(benchmark::State& state) {
    auto backend = Window1080(state, true);
    if (backend) {
        DragFrames(state, backend.get());
        state.SetLabel(backend->RendererName());
    }
}
BENCHMARK(BM_DragFrameLargestBoardSoftwareGl1080)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
// The bare yardsticks of the drag frame: a plain SDL loop drawing the same
// scene whole (clear, every command), and drawing only the areas the game's
// drag frame redrew, through a clip, every command each time.
void BM_BareSdlLoop1080(benchmark::State& state) {
    auto backend = Window1080(state, false);
    if (!backend) {
        return;
    }
    Play play(backend.get());
    const engine::DrawList frame = play.engine->LastFrame();
    sdl::BareLoop bare(*backend);
    bare.Draw(frame);
    bench::FrameCpu cpu;
    cpu.Start();
    for (auto _ : state) {
        bare.Draw(frame);
    }
    cpu.Report(state);
    state.SetLabel(backend->RendererName() + ", " + std::to_string(frame.commands.size()) +
                   " draw commands, " + Mpx(static_cast<double>(bare.PixelsDrawn())) +
                   " drawn a frame");
}
BENCHMARK(BM_BareSdlLoop1080)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
void BM_BareDirtyArea1080(benchmark::State& state) {
    auto backend = Window1080(state, false);
    if (!backend) {
        return;
    }
    Drag drag(backend.get());
    if (!drag.carrying) {
        state.SkipWithError("the press did not pick up a block");
        return;
    }
    sdl::BareLoop bare(*backend);
    engine::DrawList frame;
    std::vector<SDL_Rect> regions;
    const SDL_Rect whole{0, 0, 1080, 1920};
    int64_t drawn = 0;
    bench::FrameCpu cpu;
    cpu.Start();
    for (auto _ : state) {
        state.PauseTiming();
        cpu.Pause();
        drag.Step();
        frame = drag.e.LastFrame();
        regions = backend->LastRegions();
        if (regions.empty()) {
            regions.push_back(whole);
        }
        cpu.Resume();
        state.ResumeTiming();
        bare.DrawRegions(frame, regions);
        drawn += bare.PixelsDrawn();
    }
    cpu.Report(state);
    state.SetLabel(backend->RendererName() + ", " +
                   Mpx(static_cast<double>(drawn) / std::max<int64_t>(1, state.iterations())) +
                   " drawn a frame");
}
BENCHMARK(BM_BareDirtyArea1080)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
#endif

}  // namespace

BENCHMARK_MAIN();
