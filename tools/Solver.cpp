/*
 * Counts solutions by depth-first search over block kinds. Both entry points end in Search::Visit,
 * which lists the usable places per kind, gives up on hopeless states, then tries every place of
 * the tightest kind and recurses. The board need is copied for each branch, while copiesLeft and
 * minIndex are shared down the recursion and put back on the way out. CountSolutions first
 * compares the totals; CountSolutionsFrom takes the state as given.
 */
#include "tools/Solver.h"

#include <algorithm>

namespace vemo::tools {

// Looks at each cell on its own, so the same copy may be counted on for several cells at once.
// False therefore proves a dead end, but true does not promise a solution.
bool CanStillFill(const Puzzle& puzzle, const NeedState& need, const std::vector<int>& copiesLeft,
                  const std::vector<CellMask>& reach) {
    // sums[s]: cells where the remaining copies that reach them can add up to
    // exactly s (0..3). Each copy covers a cell at most once.
    CellMask sum1, sum2, sum3;
    CellMask all = ~CellMask{};
    for (size_t k = 0; k < puzzle.kinds.size(); ++k) {
        const int v = puzzle.kinds[k].value;
        const CellMask& u = reach[k];
        for (int copy = 0; copy < copiesLeft[k]; ++copy) {
            if (v == 1) {
                // Goes from the highest sum down so that one copy is not added to itself: upwards,
                // a single copy of strength 1 would put its cells in all three sums.
                sum3 |= sum2 & u;
                sum2 |= sum1 & u;
                sum1 |= u;
            } else if (v == 2) {
                // A 2 makes 3 only where a 1 was already possible, and makes 2 anywhere, since a
                // sum of 0 is open to every cell. A 1 and a 2 over the same cell thus reach 3
                // whichever kind comes first.
                sum3 |= sum1 & u;
                sum2 |= all & u;
            } else {
                sum3 |= u;
            }
        }
    }
    return need.need1.SubsetOf(sum1) && need.need2.SubsetOf(sum2) && need.need3.SubsetOf(sum3);
}

namespace {

class Search {
public:
    Search(const Puzzle& p, SolveLimits limits) : p_(p), limits_(limits) {
        const size_t n = p.kinds.size();
        reach_.resize(n);
        // Blocks that this search does not place keep the origin -1, -1, such as those already on
        // a partly filled board.
        placedAt_.resize(static_cast<size_t>(p.blockCount), {-1, -1});
        scratch_.resize(n);
    }

    SolveResult Run(const NeedState& need, std::vector<int> copiesLeft) {
        std::vector<int> minIndex(p_.kinds.size(), 0);
        Visit(need, copiesLeft, minIndex);
        // Moves the result out, so a Search object serves for one run.
        return std::move(result_);
    }

private:
    bool Stop() const { return result_.solutions >= limits_.solutionCap || result_.hitNodeCap; }

    void Visit(const NeedState& need, std::vector<int>& copiesLeft, std::vector<int>& minIndex) {
        // The node is counted before the test, so a capped search reports one node more than its
        // cap. Relaxed loading is enough because the flag guards no other data.
        if (++result_.nodes > limits_.nodeCap ||
            (limits_.stop != nullptr && (result_.nodes & 1023) == 0 &&
             limits_.stop->load(std::memory_order_relaxed))) {
            result_.hitNodeCap = true;
            return;
        }
        // The blocks' strength always equals the board's remaining need, so an
        // empty tray means a filled board.
        int best = -1;
        size_t bestCount = SIZE_MAX;
        bool anyLeft = false;
        for (size_t k = 0; k < p_.kinds.size(); ++k) {
            if (copiesLeft[k] == 0) {
                reach_[k] = {};
                continue;
            }
            anyLeft = true;
            const BlockKind& kind = p_.kinds[k];
            const CellMask fits = need.AtLeast(kind.value);
            auto& list = scratch_[k];
            list.clear();
            CellMask reach;
            // Starting at the last copy's index drops mere reorderings: places 2 then 5 are tried,
            // 5 then 2 are not, and 5 then 5 stays possible.
            for (size_t i = static_cast<size_t>(minIndex[k]); i < kind.placements.size(); ++i) {
                if (kind.placements[i].cells.SubsetOf(fits)) {
                    list.push_back(static_cast<int>(i));
                    reach |= kind.placements[i].cells;
                }
            }
            if (list.empty()) {
                return;
            }
            reach_[k] = reach;
            if (list.size() < bestCount) {
                bestCount = list.size();
                best = static_cast<int>(k);
            }
        }
        if (!anyLeft) {
            // Still checked because a caller of CountSolutionsFrom may pass copies that do not add
            // up to the need.
            if (need.Done()) {
                if (result_.solutions == 0) {
                    result_.firstSolution = placedAt_;
                }
                if (limits_.keepAll) {
                    result_.allSolutions.push_back(placedAt_);
                }
                ++result_.solutions;
            }
            return;
        }
        if (!CanStillFill(p_, need, copiesLeft, reach_)) {
            return;
        }
        const size_t k = static_cast<size_t>(best);
        const BlockKind& kind = p_.kinds[k];
        // Must be a copy: the recursion below refills scratch_ for its own state.
        const std::vector<int> options = scratch_[k];
        const int savedMin = minIndex[k];
        // Copies are used in blockIds order. With 3 copies and 2 left, this is copy number 1, the
        // second block.
        const int copyNumber = static_cast<int>(kind.blockIds.size()) - copiesLeft[k];
        const int blockId = kind.blockIds[static_cast<size_t>(copyNumber)];
        --copiesLeft[k];
        for (const int i : options) {
            const Placement& place = kind.placements[static_cast<size_t>(i)];
            NeedState next = need;
            next.Apply(place.cells, kind.value);
            minIndex[k] = i;  // later copies of this kind lie at i or after
            if (blockId >= 0 && blockId < static_cast<int>(placedAt_.size())) {
                // Never reset between branches: by the time the tray is empty, each block placed
                // on this path has overwritten its entry.
                placedAt_[static_cast<size_t>(blockId)] = {place.row, place.column};
            }
            Visit(next, copiesLeft, minIndex);
            if (Stop()) {
                break;
            }
        }
        // Undoes the changes to the shared vectors, so the caller's next branch starts from its
        // own counts and minimum index. Leaving the loop by break, not return, makes sure this
        // runs.
        ++copiesLeft[k];
        minIndex[k] = savedMin;
    }

    const Puzzle& p_;
    SolveLimits limits_;
    SolveResult result_;
    std::vector<CellMask> reach_;
    std::vector<std::pair<int, int>> placedAt_;
    std::vector<std::vector<int>> scratch_;
};

}  // namespace

SolveResult CountSolutionsFrom(const Puzzle& puzzle, const NeedState& need,
                               const std::vector<int>& copiesLeft, SolveLimits limits) {
    Search search(puzzle, limits);
    return search.Run(need, copiesLeft);
}

SolveResult CountSolutions(const Puzzle& puzzle, SolveLimits limits) {
    if (puzzle.totalStrength != puzzle.totalNeed) {
        // Blocks that cannot all go on the board, or leave cells short: no
        // solution uses every block.
        return {};
    }
    std::vector<int> copies;
    for (const BlockKind& k : puzzle.kinds) {
        copies.push_back(static_cast<int>(k.blockIds.size()));
    }
    return CountSolutionsFrom(puzzle, puzzle.start, copies, limits);
}

}  // namespace vemo::tools
