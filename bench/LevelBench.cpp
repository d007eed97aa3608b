// The costs of levels: reading and filling one level as the play screen does
// (target under 50 us), and checking all shipped levels with solution
// counting and rating, as CI does (target under 2 s on one core).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/BlockColor.h"
#include "board/LevelDraft.h"
#include "board/LevelText.h"
#include "board/Loader.h"
#include "core/BlockList.h"
#include "core/VemoData.h"
#include "platform/engine/Clock.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/Services.h"
#include "tools/LevelCheck.h"
#include "tools/LevelVerdict.h"
#include "tools/Puzzle.h"
#include "tools/Rater.h"
#include "tools/Solver.h"

namespace {

namespace fs = std::filesystem;

const fs::path kLevels = fs::path(VEMO_SOURCE_DIR) / "content" / "Levels";

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct PlayScreen {
    PlayScreen() {
        palette.LoadFrom();
        palette.Register();
        vemo::BlockList::instance = &holder;
    }
    ~PlayScreen() { vemo::BlockList::instance = nullptr; }
    vemo::engine::MemoryPreferenceStore store;
    vemo::engine::ManualClock clock{vemo::engine::DateTime::FromCivil(2026, 3, 14, 9, 30, 0)};
    vemo::engine::ScopedServices services{&clock, &store};
    vemo::BlockColor palette;
    vemo::BlockList holder;
};

// The largest JOURNEY level: the most text to read.
void BM_LoadLevel(benchmark::State& state) {
    PlayScreen screen;
    vemo::VemoData::CurrentPack = vemo::LevelPack::JOURNEY;
    vemo::Loader loader;
    for (auto _ : state) {
        screen.holder.blockList.clear();
        loader.LoadData(200);
        benchmark::DoNotOptimize(vemo::VemoData::MapData);
    }
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMicrosecond);

void BM_ParseLevelText(benchmark::State& state) {
    const std::string text = ReadAll(kLevels / "5Journey" / "200.txt");
    for (auto _ : state) {
        benchmark::DoNotOptimize(vemo::ParseLevel(text, "Levels/5Journey/200"));
    }
}
BENCHMARK(BM_ParseLevelText)->Unit(benchmark::kMicrosecond);

struct LevelFile {
    std::string path, text;
    vemo::LevelPack pack;
    int level;
};

std::vector<LevelFile> AllLevels() {
    std::vector<LevelFile> files;
    const char* folders[] = {"1Joy", "2Relax", "3Happy", "4Delight", "5Journey"};
    const int counts[] = {200, 200, 100, 100, 200};
    for (int p = 0; p < 5; ++p) {
        for (int n = 1; n <= counts[p]; ++n) {
            const fs::path f = kLevels / folders[p] / (std::to_string(n) + ".txt");
            files.push_back({f.string(), ReadAll(f), static_cast<vemo::LevelPack>(p), n});
        }
    }
    return files;
}

// What `vemoctl level check content/Levels` does, without the printing.
void BM_CheckAllLevels(benchmark::State& state) {
    const auto files = AllLevels();
    int problems = 0;
    for (auto _ : state) {
        std::vector<vemo::tools::LevelReport> reports;
        for (const LevelFile& f : files) {
            reports.push_back(vemo::tools::CheckLevel(f.text, f.path, f.pack, f.level));
            problems += static_cast<int>(reports.back().problems.size());
        }
        const auto summary = vemo::tools::CheckCollection(reports);
        problems += static_cast<int>(summary.problems.size());
    }
    state.counters["problems"] = problems;
}
BENCHMARK(BM_CheckAllLevels)->Unit(benchmark::kMillisecond)->Iterations(3);

// The level with the most search nodes: counting and rating it alone.
void BM_SolveHardestLevel(benchmark::State& state) {
    const auto files = AllLevels();
    size_t hardest = 0;
    int64_t most = -1;
    for (size_t i = 0; i < files.size(); ++i) {
        const auto puzzle = vemo::tools::Puzzle::FromLayout(vemo::ParseLevel(files[i].text, "x"));
        const auto nodes = vemo::tools::CountSolutions(puzzle, {4, 2'000'000}).nodes;
        if (nodes > most) {
            most = nodes;
            hardest = i;
        }
    }
    const auto puzzle = vemo::tools::Puzzle::FromLayout(vemo::ParseLevel(files[hardest].text, "x"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(vemo::tools::CountSolutions(puzzle, {4, 2'000'000}));
        benchmark::DoNotOptimize(vemo::tools::RateLevel(puzzle));
    }
    state.SetLabel(files[hardest].path.substr(files[hardest].path.find("Levels")));
    state.counters["nodes"] = static_cast<double>(most);
}
BENCHMARK(BM_SolveHardestLevel)->Unit(benchmark::kMicrosecond);

// The level editor's verdict (tools/LevelVerdict) on a level made to need
// about the whole node budget (VerdictNodeBudget, 400k): a 5 x 7 board and
// blocks of mixed small shapes and strengths that clear it in no way. About
// the longest one verdict takes, many frames' worth, which is why the editor
// works it out off the main thread; with the main thread's budget
// (InlineVerdictNodeBudget, where there are no threads) it stops at a frame's
// share of time.
void BM_VerdictWholeBudget(benchmark::State& state) {
    vemo::LevelDraft draft;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c)
            draft.SetCell(r, c, true);
    const std::vector<std::vector<std::pair<int, int>>> shapes = {
        {{0, 0}, {0, 1}}, {{0, 0}, {1, 0}},         {{0, 0}, {0, 1}, {1, 0}},
        {{0, 0}},         {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {0, 1}, {0, 2}}};
    int left = 5 * 7 * 3;
    for (int i = 0; i < 24 && left > 0; ++i) {
        const auto& shape = shapes[static_cast<size_t>(i) % shapes.size()];
        const int size = static_cast<int>(shape.size());
        int strength = 1 + i % 3;
        if (i == 23 || strength * size > left)
            strength = std::max(1, std::min(3, left / size));
        draft.AddBlock(shape, strength);
        left -= strength * size;
    }
    std::string error;
    const std::optional<vemo::LevelLayout> made = draft.ToLayout(error);
    if (!made) {
        state.SkipWithError(error.c_str());
        return;
    }
    const vemo::LevelLayout& level = *made;
    vemo::tools::Verdict verdict;
    for (auto _ : state)
        benchmark::DoNotOptimize(verdict = vemo::tools::JudgeLevel(level, state.range(0)));
    state.counters["nodes"] = static_cast<double>(verdict.nodes);
    state.SetLabel(std::string(vemo::tools::VerdictTerm(verdict.kind)));
}
BENCHMARK(BM_VerdictWholeBudget)
    ->Arg(vemo::tools::VerdictNodeBudget)
    ->Arg(vemo::tools::InlineVerdictNodeBudget)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
