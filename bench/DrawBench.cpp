// The whole frame (engine update, draw list, SDL drawing, present) for a
// busy screen of 720 images and 60 texts, beside a bare SDL loop drawing the
// same frame in the same run:
//   software renderer, headless, 540 x 960:    bench_Draw --benchmark_filter=Software
//   accelerated renderer in a 1080 x 1920 window under Xvfb:
//     xvfb-run -s "-screen 0 1080x1920x24" bench_Draw --benchmark_filter=Accelerated
// The engine alone (null back end) is BM_EngineOnly. EngineFrame draws every
// frame whole (the camera colour flickers); OneMoveFrame moves one cell, which
// the software renderer redraws in part.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <fstream>
#include <memory>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/NullBackend.h"
#include "platform/engine/Resources.h"
#include "platform/sdl/BareLoop.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlBackend.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A screen like the play screen at its busiest: a 12 x 20 board of cells,
// translucent block cells over it, sprite-drawn tinted cells over those, and
// texts around.
fs::path MakeContent() {
    const fs::path root =
        fs::temp_directory_path() / ("vemo-drawbench-" + std::to_string(getpid()));
    fs::create_directories(root / "scenes");
    std::vector<uint32_t> cell(84 * 84);
    for (int y = 0; y < 84; ++y) {
        for (int x = 0; x < 84; ++x) {
            const bool edge = x < 6 || y < 6 || x >= 78 || y >= 78;
            cell[static_cast<size_t>(y * 84 + x)] = edge ? 0xFFD0D0D0u : 0xFFFFFFFFu;
        }
    }
    vemo::sdl::WritePng(root / "Sprites" / "benchcell.png", 84, 84, cell);

    json objects = json::array();
    objects.push_back({{"name", "Main Camera"}, {"camera", {{"background", {0.1, 0.1, 0.15, 1}}}}});
    auto colour = [](int i, double a) {
        return json::array({0.3 + 0.05 * (i % 10), 0.2 + 0.07 * (i % 7), 0.4 + 0.03 * (i % 13), a});
    };
    int n = 0;
    for (int layer = 0; layer < 3; ++layer) {
        for (int row = 0; row < 20; ++row) {
            for (int col = 0; col < 12; ++col, ++n) {
                json image = {{"color", colour(n, layer == 0 ? 1.0 : 0.7)}, {"catchInput", false}};
                if (layer == 2) {
                    image["sprite"] = "Sprites/benchcell";
                }
                const double shift = layer * 10;
                objects.push_back({{"name", "Cell_" + std::to_string(n)},
                                   {"position", {36 + col * 84 + shift, -(120 + row * 84 + shift)}},
                                   {"size", {84, 84}},
                                   {"image", image}});
            }
        }
    }
    for (int i = 0; i < 60; ++i) {
        objects.push_back({{"name", "Text_" + std::to_string(i)},
                           {"position", {(i % 6) * 180, -(1820 + (i / 6) * 10)}},
                           {"size", {180, 60}},
                           {"text",
                            {{"text", "Level " + std::to_string(i + 1)},
                             {"color", {1, 1, 1, 1}},
                             {"size", 32}}}});
    }
    std::ofstream(root / "scenes" / "Bench.json") << json{{"objects", objects}}.dump();
    return root;
}

// The bench's content folder, made once and removed when the run ends.
struct Content {
    Content() : root(MakeContent()) {}
    ~Content() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

struct World {
    explicit World(vemo::engine::Backend& backend) : engine(backend, clock) {
        static const Content content;
        vemo::engine::Resources::SetRoot(content.root);
        engine.LoadScene("Bench");
        Frame();
    }
    // A frame that must be drawn whole: the camera's colour flickers by one
    // step (an unchanged frame would not be drawn at all).
    void Frame() {
        if (vemo::engine::Camera* camera = engine.Find("Main Camera").GetCamera()) {
            camera->background.b = camera->background.b == 0.15f ? 0.16f : 0.15f;
        }
        clock.Advance(1.0 / 60);
        engine.RunFrame(1.0 / 60);
    }
    // A frame where one cell of the top layer moves, as under a finger.
    void MoveFrame() {
        const vemo::engine::SceneObject cell = engine.Find("Cell_600");
        const vemo::engine::Vector2 p = cell.AnchoredPosition();
        step = p.x > 900 || p.x < 100 ? -step : step;
        cell.SetAnchoredPosition({p.x + step, p.y - step / 2});
        clock.Advance(1.0 / 60);
        engine.RunFrame(1.0 / 60);
    }
    float step = 9;
    vemo::engine::ManualClock clock;
    vemo::engine::Engine engine;
};

std::unique_ptr<vemo::sdl::SdlBackend> MakeBackend(benchmark::State& state, bool accelerated) {
    vemo::sdl::SdlOptions options;
    options.headless = !accelerated;
    options.width = accelerated ? 1080 : 540;
    options.height = accelerated ? 1920 : 960;
    options.vsync = false;          // measure the work, not the display's refresh
    options.keepSoftwareGl = true;  // measure the GL path even where it runs on the CPU
    auto backend = std::make_unique<vemo::sdl::SdlBackend>(options);
    if (accelerated && (!backend->Accelerated() || backend->Headless())) {
        state.SkipWithError("no accelerated renderer here: run under xvfb-run");
        return nullptr;
    }
    state.SetLabel(backend->RendererName() + " " + std::to_string(backend->Layout().outputWidth) +
                   "x" + std::to_string(backend->Layout().outputHeight));
    return backend;
}

void EngineFrame(benchmark::State& state, bool accelerated) {
    vemo::engine::SetLogSink([](std::string_view) {});
    auto backend = MakeBackend(state, accelerated);
    if (!backend) {
        return;
    }
    World world(*backend);
    if (world.engine.LastFrame().commands.size() != 780) {
        state.SkipWithError("the bench scene did not load");
        return;
    }
    for (auto _ : state) {
        world.Frame();
    }
}

void MoveFrame(benchmark::State& state, bool accelerated) {
    vemo::engine::SetLogSink([](std::string_view) {});
    auto backend = MakeBackend(state, accelerated);
    if (!backend) {
        return;
    }
    World world(*backend);
    for (auto _ : state) {
        world.MoveFrame();
    }
    state.SetLabel(backend->RendererName() + ", " +
                   std::to_string(100 * backend->PartialFrames() /
                                  std::max<uint64_t>(1, backend->FramesDrawn())) +
                   "% of frames drawn in part");
}

void BareFrame(benchmark::State& state, bool accelerated) {
    vemo::engine::SetLogSink([](std::string_view) {});
    auto backend = MakeBackend(state, accelerated);
    if (!backend) {
        return;
    }
    World world(*backend);
    const vemo::engine::DrawList frame = world.engine.LastFrame();
    vemo::sdl::BareLoop bare(*backend);
    bare.Draw(frame);
    for (auto _ : state) {
        bare.Draw(frame);
    }
}

void BM_EngineFrame_Software540(benchmark::State& s) {
    EngineFrame(s, false);
}
void BM_BareSdlLoop_Software540(benchmark::State& s) {
    BareFrame(s, false);
}
void BM_OneMoveFrame_Software540(benchmark::State& s) {
    MoveFrame(s, false);
}
void BM_EngineFrame_Accelerated1080(benchmark::State& s) {
    EngineFrame(s, true);
}
void BM_BareSdlLoop_Accelerated1080(benchmark::State& s) {
    BareFrame(s, true);
}
BENCHMARK(BM_EngineFrame_Software540)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSdlLoop_Software540)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneMoveFrame_Software540)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineFrame_Accelerated1080)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSdlLoop_Accelerated1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's own share of a frame: everything but SDL's drawing.
void BM_EngineOnly(benchmark::State& state) {
    vemo::engine::NullBackend backend;
    World world(backend);
    for (auto _ : state) {
        world.Frame();
    }
}
BENCHMARK(BM_EngineOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
