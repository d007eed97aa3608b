// The engine's own work per frame (hooks, sequences, tweens, layout, hit
// testing, draw list) for a play-sized scene, and loading a large scene from
// its JSON file. Drawing itself is the back end's and is not counted: the
// back end here drops the frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NullBackend.h"
#include "platform/engine/Resources.h"

namespace {

using namespace vemo::engine;

// Times the engine with nothing behind it: this back end discards frames, feeds in no events and
// has no sound. One benchmark builds its scene through engine calls, then sends pointer events
// itself and steps a manual clock. The other writes a scene file to a temporary folder, points the
// shared resource root at it while loading, and puts the old root back afterwards.
class DroppingBackend final : public Backend {
public:
    // Passing the command pointer to DoNotOptimize makes the compiler treat the list as used,
    // although nothing draws it.
    void Present(const DrawList& frame) override {
        benchmark::DoNotOptimize(frame.commands.data());
    }
    bool SaveScreenshot(const std::filesystem::path&) override { return false; }
    void PollEvents(std::vector<InputEvent>&) override {}
    void WaitForEvents(double) override {}
    SoundId LoadSound(const std::string&) override { return -1; }
    VoiceId Play(SoundId, float, bool) override { return -1; }
    void Stop(VoiceId) override {}
    bool IsPlaying(VoiceId) const override { return false; }
    std::string SystemLanguage() const override { return "en"; }
    bool OpenUrl(const std::string&) override { return false; }
    bool NetworkReachable() const override { return false; }
    void SetScreenSleep(bool) override {}
};

// Recolours its cell a little every frame, as the board's colouring does.
class Pulse : public Behaviour {
public:
    // Alpha follows the fractional part of the summed time, so it climbs from 0.5 to just under 1
    // and drops back once a second: t = 2.25 gives 0.5 + 0.5 x 0.25 = 0.625.
    void Update(float dt) override {
        t += dt;
        if (Image* image = Object().GetImage())
            image->color.a = 0.5f + 0.5f * (t - static_cast<int>(t));
    }
    float t = 0;
};

// 720 images (background cells, outlines and block cells, 240 each) and 60 texts.
void BuildPlayLikeScene(Engine& engine) {
    SceneObject board = engine.CreateObject("BlockBoard");
    board.SetAnchoredPosition({36, -300});
    board.SetSize({1008, 1680});
    SceneObject cells = engine.CreateObject("Cells", board);
    // Twelve columns of 84 fill the board's width of 1008, and 240 cells make 20 rows, 1680 high.
    cells.AddGrid() = GridLayout{{84, 84}, {0, 0}, {0, 0}, 12};
    SceneObject outlines = engine.CreateObject("Outlines", board);
    outlines.AddGrid() = GridLayout{{84, 84}, {0, 0}, {0, 0}, 12};
    for (int i = 0; i < 240; ++i) {
        // Row, then column: i = 25 gives "2_1".
        const std::string rc = std::to_string(i / 12) + "_" + std::to_string(i % 12);
        SceneObject bg = engine.CreateObject("MapBG_" + rc, cells);
        bg.AddImage().color = {0.2f, 0.2f, 0.3f, 1};
        // The "Map" layer is the one the frame loop's OverlapPoint asks for.
        bg.AddCollider("Map");
        SceneObject outline = engine.CreateObject("MapOutline_" + rc, outlines);
        outline.AddImage() = Image{{1, 1, 1, 0.3f}, "Sprites/outline", false, 0};
    }
    for (int b = 0; b < 20; ++b) {
        SceneObject block = engine.CreateObject("Block_" + std::to_string(b), board);
        // Four blocks to a row, with y negative going down: b = 5 lands at (252, -252). Blocks are
        // 336 high but rows are 252 apart, so neighbouring rows overlap by one cell.
        block.SetAnchoredPosition(
            {static_cast<float>(b % 4) * 252, -static_cast<float>(b / 4) * 252});
        block.SetSize({252, 336});
        for (int c = 0; c < 12; ++c) {
            SceneObject cell = engine.CreateObject("SingleBlock_" + std::to_string(c), block);
            // The integer division must happen before the cast to give whole rows: c = 7 lands at
            // (84, -168).
            cell.SetAnchoredPosition(
                {static_cast<float>(c % 3) * 84, -static_cast<float>(c / 3) * 84});
            cell.SetSize({84, 84});
            cell.AddImage().color = {0.9f, 0.3f, 0.2f, 0.7f};
            if (c == 0)
                cell.AddBehaviour<Pulse>();
        }
    }
    SceneObject menu = engine.CreateObject("Menu");
    menu.AddGroup();
    for (int i = 0; i < 60; ++i) {
        SceneObject text = engine.CreateObject("Label_" + std::to_string(i), menu);
        text.SetAnchoredPosition(
            {static_cast<float>(i % 6) * 180, -static_cast<float>(i / 6) * 30});
        text.SetSize({180, 30});
        text.AddText().text = "Level " + std::to_string(i + 1);
    }
    SceneObject camera = engine.CreateObject("Main Camera");
    camera.AddCamera();
}

void BM_EngineFrame(benchmark::State& state) {
    DroppingBackend backend;
    ManualClock clock;
    Engine engine(backend, clock);
    engine.Register<Pulse>("Pulse");
    BuildPlayLikeScene(engine);
    SceneObject board = engine.Find("BlockBoard");
    // Run before the timed loop, so the new scene's first frame is not in the figures.
    engine.RunFrame(1.0 / 60);
    float x = 100;
    // No release follows, so the pointer stays down for every timed move.
    engine.HandleEvent({InputEvent::Type::PointerDown, 500, 900});
    for (auto _ : state) {
        // A drag in progress: one pointer move (a hit test on release only,
        // a point query like the board's probe) and a running tween.
        x = x > 1000 ? 100 : x + 3;
        // x climbs by 3 from 100 to 1003, then starts again at 100.
        engine.HandleEvent({InputEvent::Type::PointerMove, x, 900});
        benchmark::DoNotOptimize(engine.OverlapPoint(Camera::ScreenToWorld({x, 900}).xy(), "Map"));
        benchmark::DoNotOptimize(engine.HitTest({x, 900}));
        // A new tween starts only once the last has ended, so they never pile up; one lasts a
        // second, about 60 frames. The callback outlives this iteration and therefore holds its
        // own copy of the board handle.
        if (engine.TweenCount() == 0) {
            engine.Tween(board, Vector3(0, -10, 90), Vector3(0, 0, 0), 1.0, Ease::OutCubic)
                .OnStep([board](Vector3 p) { board.SetWorldPosition(p); });
        }
        clock.Advance(1.0 / 60);
        engine.RunFrame(1.0 / 60);
    }
    state.counters["draws"] = static_cast<double>(engine.LastFrame().commands.size());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadScene1000Objects(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("vemo-engine-bench-" + std::to_string(getpid()));
    fs::create_directories(root / "scenes");
    nlohmann::json objects = nlohmann::json::array();
    nlohmann::json grid = {{"name", "Grid"},
                           {"size", {1008, 1680}},
                           {"grid", {{"cellSize", {84, 84}}, {"columns", 12}}}};
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < 999; ++i) {
        children.push_back(
            {{"name", "MapBG_" + std::to_string(i / 12) + "_" + std::to_string(i % 12)},
             {"size", {84, 84}},
             {"image", {{"color", {0.2, 0.3, 0.4, 1}}, {"sprite", "Sprites/cell"}}},
             {"collider", {{"layer", "Map"}}}});
    }
    grid["children"] = children;
    objects.push_back(grid);
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // LoadScene reads it.
    std::ofstream(root / "scenes" / "Big.json") << nlohmann::json{{"objects", objects}}.dump(1);
    const fs::path previous = Resources::Root();
    Resources::SetRoot(root);
    {
        // This scope destroys the engine before the root is restored and the folder deleted.
        DroppingBackend backend;
        ManualClock clock;
        Engine engine(backend, clock);
        for (auto _ : state) {
            // Without this, later iterations could reuse the parsed scene instead of reading the
            // JSON again.
            engine.ForgetParsedContent();
            engine.LoadScene("Big");
            engine.RunFrame(0);
        }
        // The 999 cells plus the grid itself: 1000 when the whole scene has loaded.
        state.counters["objects"] = static_cast<double>(engine.Find("Grid").ChildCount() + 1);
    }
    Resources::SetRoot(previous);
    fs::remove_all(root);
}
BENCHMARK(BM_LoadScene1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
