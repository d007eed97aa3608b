// Counts the distinct solutions of a level up to a cap. Identical blocks
// (same strength, same cells) are interchangeable: their copies are placed
// in non-decreasing position order, which still lets them stack. The search
// branches on the block kind with the fewest places left and prunes any state
// in which some cell can no longer be brought to exactly 3.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "tools/Puzzle.h"

namespace vemo::tools {

struct SolveResult {
    int solutions = 0;        // up to the cap
    int64_t nodes = 0;        // search states visited
    bool hitNodeCap = false;  // stopped early: the count is a lower bound
    // One solution: for every block (by blockId), the origin where it lies.
    std::vector<std::pair<int, int>> firstSolution;
    // Every solution found, in the same form, when SolveLimits::keepAll.
    std::vector<std::vector<std::pair<int, int>>> allSolutions;
};

struct SolveLimits {
    int solutionCap = 2;
    int64_t nodeCap = 2'000'000;
    bool keepAll = false;
    // Set from another thread to give up early (a newer question came): the
    // search ends as if its node cap were hit. Looked at every 1024 nodes.
    const std::atomic<bool>* stop = nullptr;
};

// Solves from the puzzle's empty board.
SolveResult CountSolutions(const Puzzle& puzzle, SolveLimits limits = {});

// Solves from a partly filled board: `need` is what the cells still need and
// `copiesLeft[k]` how many copies of kind k are still in the tray.
SolveResult CountSolutionsFrom(const Puzzle& puzzle, const NeedState& need,
                               const std::vector<int>& copiesLeft, SolveLimits limits = {});

// True when every cell that still needs units can still be brought to
// exactly zero by some choice of the remaining copies, each restricted to the
// places in `reach[k]` (one mask per kind: the union of its usable places).
bool CanStillFill(const Puzzle& puzzle, const NeedState& need, const std::vector<int>& copiesLeft,
                  const std::vector<CellMask>& reach);

}  // namespace vemo::tools
