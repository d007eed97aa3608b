/*
 * Counts the exact fillings of a board by depth-first search, stopping at a cap on solutions or on
 * visited states. The constructor flattens the placements of every kind into one list, and an
 * index in that list is the order the search ranks places by. Visit gives each branch its own copy
 * of the need, while the tray counts and the barred marks are shared by the whole recursion and
 * must be put back after each branch.
 */
#include "tools/CellSolver.h"

#include <vector>

namespace vemo::tools {

namespace {

class CellFirst {
public:
    CellFirst(const Puzzle& p, int solutionCap, int64_t nodeCap)
        : solutionCap_(solutionCap), nodeCap_(nodeCap) {
        for (size_t k = 0; k < p.kinds.size(); ++k) {
            left_.push_back(static_cast<int>(p.kinds[k].blockIds.size()));
            for (const Placement& place : p.kinds[k].placements) {
                places_.push_back({place.cells, p.kinds[k].value, static_cast<int>(k)});
            }
        }
        barred_.assign(places_.size(), 0);
    }

    CellSearch Run(const NeedState& start) {
        Visit(start);
        return result_;
    }

private:
    struct Place {
        CellMask cells;
        int value;
        int kind;
    };

    // Asking for the full value on every covered cell keeps any need from being overshot.
    bool Fits(const Place& place, const NeedState& need) const {
        return left_[static_cast<size_t>(place.kind)] > 0 &&
               place.cells.SubsetOf(need.AtLeast(place.value));
    }

    void Visit(const NeedState& need) {
        // The state that goes over the cap is counted too: with a cap of 5, the sixth visit leaves
        // nodes at 6 and sets the flag.
        if (++result_.nodes > nodeCap_) {
            result_.hitNodeCap = true;
            return;
        }
        if (need.Done()) {
            // The blocks' strength equals the board's need, so a full board
            // has used every block.
            ++result_.solutions;
            return;
        }
        // How many usable places reach each needy cell; every kind still in
        // the tray must have somewhere to go.
        std::vector<int> reach(kCells, 0);
        std::vector<uint8_t> kindCanGo(left_.size(), 0);
        for (size_t i = 0; i < places_.size(); ++i) {
            const Place& place = places_[i];
            if (barred_[i] || !Fits(place, need)) {
                continue;
            }
            kindCanGo[static_cast<size_t>(place.kind)] = 1;
            for (int w = 0; w < 4; ++w) {
                uint64_t bits = place.cells.w[static_cast<size_t>(w)];
                // Clears the lowest set bit each round; bit 3 of word 1 stands for cell 67.
                while (bits != 0) {
                    ++reach[static_cast<size_t>(w * 64 + std::countr_zero(bits))];
                    bits &= bits - 1;
                }
            }
        }
        for (size_t k = 0; k < left_.size(); ++k) {
            if (left_[k] > 0 && !kindCanGo[k]) {
                return;
            }
        }
        const CellMask needy = need.Any();
        int cell = -1;
        // Running downwards with a strict comparison keeps the higher cell on a tie. The need is
        // not done here, so some cell is picked.
        for (int c = kCells - 1; c >= 0; --c) {
            if (needy.Test(c) &&
                (cell < 0 || reach[static_cast<size_t>(c)] < reach[static_cast<size_t>(cell)])) {
                cell = c;
            }
        }
        if (reach[static_cast<size_t>(cell)] == 0) {
            return;
        }
        std::vector<size_t> over;
        for (size_t i = 0; i < places_.size(); ++i) {
            if (!barred_[i] && places_[i].cells.Test(cell) && Fits(places_[i], need)) {
                over.push_back(i);
            }
        }
        // Trying place i as the lowest place over the cell bars the ones below
        // it; they come back when the branch is done.
        std::vector<size_t> newlyBarred;
        // With places 2, 5 and 9 over the cell, 9 is tried with 2 and 5 barred, then 5 with 2
        // barred, then 2 freely. A solution using 5 and 9 is thus found only under 5. Place i
        // itself stays open, so a second block of its kind may lie on it.
        for (auto it = over.rbegin(); it != over.rend(); ++it) {
            const size_t i = *it;
            newlyBarred.clear();
            for (const size_t j : over) {
                if (j < i && !barred_[j]) {
                    barred_[j] = 1;
                    newlyBarred.push_back(j);
                }
            }
            NeedState next = need;
            next.Apply(places_[i].cells, places_[i].value);
            --left_[static_cast<size_t>(places_[i].kind)];
            Visit(next);
            ++left_[static_cast<size_t>(places_[i].kind)];
            for (const size_t j : newlyBarred) {
                barred_[j] = 0;
            }
            if (result_.solutions >= solutionCap_ || result_.hitNodeCap) {
                return;
            }
        }
    }

    int solutionCap_;
    int64_t nodeCap_;
    std::vector<Place> places_;
    std::vector<int> left_;
    std::vector<uint8_t> barred_;
    CellSearch result_;
};

}  // namespace

CellSearch CellFirstSolve(const Puzzle& puzzle, int solutionCap, int64_t nodeCap) {
    // Visit takes a full board as a solution without looking at the tray, which holds only when
    // these totals match.
    if (puzzle.totalStrength != puzzle.totalNeed) {
        return {};
    }
    return CellFirst(puzzle, solutionCap, nodeCap).Run(puzzle.start);
}

}  // namespace vemo::tools
