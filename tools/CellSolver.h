// A second solver that shares nothing with the first but the level's reading:
// it branches on cells, not on blocks. It takes the needy cell that the fewest
// places still reach (the last such cell in reading order on a tie), and tries
// each place over it, highest first, as the lowest-numbered place of the
// solution over that cell, so no solution is counted twice. Its node count is
// the search effort the levels' curve is graded by.
#pragma once

#include <cstdint>

#include "tools/Puzzle.h"

namespace vemo::tools {

struct CellSearch {
    int solutions = 0;        // up to the cap
    int64_t nodes = 0;        // search states visited
    bool hitNodeCap = false;  // stopped early: both figures are lower bounds
};

CellSearch CellFirstSolve(const Puzzle& puzzle, int solutionCap = 2, int64_t nodeCap = 5'000'000);

}  // namespace vemo::tools
