// The level generator. Seeded and deterministic: the same seed gives the
// same 800 files byte for byte, whatever the number of threads.
//
// A level is built from its solution: a board shape inside the grid (a
// rectangle, or one with bites taken out of its corners and edges), a few
// preset patches, and a layering of rectangles whose strengths add up to
// exactly 3 on every board cell. The blocks start in tidy shelves in the
// rows below the board. Each candidate is rated with the solver and the
// graded rater, and kept only if it has one solution and falls inside the
// difficulty band of its slot; each pack is then ordered by difficulty.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/LevelText.h"
#include "board/RandomSource.h"
#include "core/Enums.h"
#include "tools/Rater.h"
#include "tools/Signals.h"

namespace vemo::tools {

struct GeneratorOptions {
    uint64_t seed = 1;
    int threads = 1;
    std::function<void(const std::string&)> progress;  // optional
};

struct GeneratedLevel {
    LevelLayout layout;
    Rating rating;
    int attempts = 0;
    bool mended = false;   // a near miss made unique by cutting a block in two
    LevelSignals signals;  // measured when the pack is drawn from its spares
};

// The levels of one pack, in level order (level n at index n - 1). The pack
// is drawn from a pool of spares along its curve: effort rising evenly (in
// powers of two) from its start to its end, with a small breather at the head
// of every ten levels. A pack after another starts where that one stands a
// fifth of the way in; without one, at the easy end of its own pool.
std::vector<GeneratedLevel> GeneratePack(LevelPack pack, const GeneratorOptions& options,
                                         std::vector<std::string>& seenShapes,
                                         const std::vector<GeneratedLevel>* packBefore = nullptr);

// One block of a level's solution: its strength and the rectangle it covers.
struct SolutionBlock {
    int value, row, column, rows, columns;
};

// The level file for a board and its solution: the blocks shuffled (by
// `dice`), laid out in tidy shelves below the board and numbered in reading
// order. Nothing when they do not fit in the tray.
std::optional<LevelLayout> LayOutLevel(const VemoData::Grid& shape, const VemoData::Grid& preset,
                                       std::vector<SolutionBlock> blocks, SeededRandom& dice);

// The folder name of a pack under content/Levels ("1Joy" ... "5Journey").
std::string PackFolder(LevelPack pack);
int PackLevelCount(LevelPack pack);

}  // namespace vemo::tools
