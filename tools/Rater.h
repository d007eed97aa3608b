// Rates a level the way a player reasons: it applies the mildest deduction
// that makes progress, step by step, and keeps score of how hard the
// hardest ones were.
//
//   1 forced block: a block kind has only one place left;
//   2 forced cell: a cell that needs units is reached by only one place;
//   3 look-ahead: trying a place shows at once that the board can no longer
//     be filled, so that place is ruled out;
//   4 search: none of the above helps; the rest is solved by trial, and the
//     solver's node count is added.
#pragma once

#include <cstdint>
#include <string>

#include "tools/Puzzle.h"

namespace vemo::tools {

enum class Reasoning : int { None = 0, ForcedBlock = 1, ForcedCell = 2, LookAhead = 3, Search = 4 };

struct Rating {
    Reasoning hardest = Reasoning::None;
    int forcedBlocks = 0;
    int forcedCells = 0;
    int lookAheads = 0;       // places ruled out by one move of look-ahead
    int64_t probes = 0;       // places tried while looking ahead
    int64_t searchNodes = 0;  // nodes of the final search, 0 if none was needed
    bool solved = false;      // the deductions (and search) reached a full board
    double score = 0;         // the difficulty score

    bool ForcedOnly() const { return hardest <= Reasoning::ForcedCell; }
};

Rating RateLevel(const Puzzle& puzzle);

std::string ReasoningName(Reasoning r);

}  // namespace vemo::tools
