// The quality bars of the shipped levels, per file and over the collection.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/LevelText.h"
#include "core/Enums.h"
#include "tools/Rater.h"
#include "tools/Signals.h"
#include "tools/Solver.h"

namespace vemo::tools {

struct LevelReport {
    std::string path;
    std::optional<LevelPack> pack;  // from the folder name, when it is one of ours
    int level = 0;                  // from the file name, 0 when it is no number
    bool parsed = false;
    LevelLayout layout;
    SolveResult solve;
    Rating rating;
    LevelSignals signals;
    int boardCells = 0;
    bool stacked = false;  // some board cell lies under two blocks at their fit positions
    std::string identity;
    std::vector<std::string> problems;
};

// Checks one level on its own: it parses, its fit positions fill the board,
// every block is needed, the tray is tidy, and it has few enough solutions.
LevelReport CheckLevel(const std::string& text, const std::string& path,
                       std::optional<LevelPack> pack, int level);

struct PackSummary {
    LevelPack pack;
    int levels = 0;
    int unique = 0;
    int forcedOnly = 0;
    double medianScore = 0;
    double scoreRank = 0;   // rank correlation of level number and score
    double blocksRank = 0;  // ... and of level number and block count
    double cellsRank = 0;   // ... and of level number and board cells
    int maxBlocks = 0;
    double meanBlocks = 0;
    double meanCells = 0;
    int64_t maxNodes = 0;
    std::array<int, 5> hardest{};  // levels per hardest reasoning
};

struct CollectionSummary {
    std::vector<PackSummary> packs;
    std::vector<std::string> problems;
    int levels = 0;
    int unique = 0;
};

// The bars over many levels: no two the same, gentle openers, rising
// difficulty within and across packs, at least 95 % unique.
CollectionSummary CheckCollection(const std::vector<LevelReport>& reports);

double RankCorrelation(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace vemo::tools
