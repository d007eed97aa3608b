/*
 * Gathers difficulty figures for a level from three sources: counts read off the layout, the node
 * count of the cell-first search, and a replay of the level's own solution. MeasureSignals builds
 * the puzzle, fills in the counts, runs the search and starts the replay only if a solution was
 * found. The replay adds its moves to the same LevelSignals. SignalValues and SignalName are tied
 * by index, so their order and kSignalCount have to change together.
 */
#include "tools/Signals.h"

#include <cmath>
#include <vector>

#include "tools/CellSolver.h"

namespace vemo::tools {

// The 1 added keeps an effort of 0 at 0 instead of minus infinity. An effort of 1023 with 5
// choices grades as 10 + 5 = 15.
double LevelSignals::Grade() const {
    return std::log2(1.0 + static_cast<double>(effort)) + choices;
}

std::array<double, kSignalCount> SignalValues(const LevelSignals& s) {
    return {static_cast<double>(s.effort),   s.Grade(),
            static_cast<double>(s.choices),  static_cast<double>(s.forced),
            static_cast<double>(s.blocks),   static_cast<double>(s.cells),
            static_cast<double>(s.overlaps), static_cast<double>(s.fullPresets)};
}

const char* SignalName(int index) {
    static const char* const names[kSignalCount] = {"effort", "grade", "choices",  "forced",
                                                    "blocks", "cells", "overlaps", "presets3"};
    return index >= 0 && index < kSignalCount ? names[index] : "?";
}

namespace {

// Walks from the empty board to the level's own solution as a careful player
// would: a move with only one place, or the only way onto some needy cell, is
// made at once; otherwise the block with the fewest places is the choice, and
// every place of it beyond the right one counts.
void WalkTheSolution(const LevelLayout& level, const Puzzle& p, LevelSignals& out) {
    // The solution as places per kind (an index into the kind's places).
    std::vector<std::vector<size_t>> owed(p.kinds.size());
    for (size_t k = 0; k < p.kinds.size(); ++k) {
        // Each block adds the index of the place where the level puts it, so two identical blocks
        // stacked on one spot list that index twice. A block whose position matches no place adds
        // nothing and takes no part in the walk.
        for (const int id : p.kinds[k].blockIds) {
            const BlockData& b = level.blocks[static_cast<size_t>(id)];
            for (size_t i = 0; i < p.kinds[k].placements.size(); ++i) {
                if (p.kinds[k].placements[i].row == b.fitPositionRow &&
                    p.kinds[k].placements[i].column == b.fitPositionColumn) {
                    owed[k].push_back(i);
                }
            }
        }
    }
    NeedState need = p.start;
    // Makes a move and strikes one entry off owed[k], which must not be empty. Since every call
    // removes exactly one entry, the walk ends after as many moves as there were entries.
    const auto place = [&](size_t k, size_t i) {
        need.Apply(p.kinds[k].placements[i].cells, p.kinds[k].value);
        for (auto it = owed[k].begin(); it != owed[k].end(); ++it) {
            if (*it == i) {
                owed[k].erase(it);
                // Returning at once matters: erase has invalidated the iterator, and only one copy
                // was placed.
                return;
            }
        }
        owed[k].pop_back();  // not the level's own place: keep the count right
    };
    while (true) {
        std::vector<std::vector<size_t>> options(p.kinds.size());
        bool left = false;
        for (size_t k = 0; k < p.kinds.size(); ++k) {
            // A finished kind keeps an empty option list, so the forced-cell scan below cannot
            // pick it and place() always finds an entry to remove.
            if (owed[k].empty()) {
                continue;
            }
            left = true;
            const CellMask fits = need.AtLeast(p.kinds[k].value);
            for (size_t i = 0; i < p.kinds[k].placements.size(); ++i) {
                if (p.kinds[k].placements[i].cells.SubsetOf(fits)) {
                    options[k].push_back(i);
                }
            }
        }
        if (!left) {
            return;
        }
        // The kind count stands for "none chosen yet". The strict comparison gives ties to the
        // earlier kind.
        size_t fewest = p.kinds.size();
        for (size_t k = 0; k < p.kinds.size(); ++k) {
            if (!owed[k].empty() &&
                (fewest == p.kinds.size() || options[k].size() < options[fewest].size())) {
                fewest = k;
            }
        }
        if (options[fewest].size() <= 1) {
            ++out.forced;
            // The move is taken from owed rather than from options, which keeps the walk on the
            // level's own solution.
            place(fewest, owed[fewest].back());
            continue;
        }
        // The only place over some needy cell.
        bool forcedCell = false;
        for (int cell = 0; cell < kCells && !forcedCell; ++cell) {
            if (need.Need(cell) == 0) {
                continue;
            }
            int reaching = 0;
            size_t kindOf = 0, placeOf = 0;
            for (size_t k = 0; k < p.kinds.size() && reaching < 2; ++k) {
                for (const size_t i : options[k]) {
                    // Only the first hit is remembered, as the pre-increment equals 1 just once.
                    // The inner loop may count past 2, which does no harm because only a final
                    // count of exactly 1 is acted on.
                    if (p.kinds[k].placements[i].cells.Test(cell) && ++reaching == 1) {
                        kindOf = k;
                        placeOf = i;
                    }
                }
            }
            if (reaching == 1) {
                ++out.forced;
                place(kindOf, placeOf);
                forcedCell = true;
            }
        }
        if (forcedCell) {
            continue;
        }
        // At least two places are open here, so this adds 1 or more: with 4 open places, 3 are
        // counted as wrong turns.
        out.choices += static_cast<int>(options[fewest].size()) - 1;
        place(fewest, owed[fewest].back());
    }
}

}  // namespace

LevelSignals MeasureSignals(const LevelLayout& level) {
    LevelSignals s;
    const Puzzle p = Puzzle::FromLayout(level);
    s.blocks = p.blockCount;
    VemoData::Grid covers{};
    for (const BlockData& b : level.blocks) {
        for (const SingleBlockData& cell : b.singleBlockList) {
            const int r = b.fitPositionRow + cell.rowId;
            const int c = b.fitPositionColumn + cell.columnId;
            // Cells off the grid are skipped, as they would index outside covers.
            if (VemoData::InGrid(r, c)) {
                ++covers[r][c];
            }
        }
    }
    for (int r = 0; r < VemoData::Row; ++r) {
        for (int c = 0; c < VemoData::Column; ++c) {
            if (level.shape[r][c] != 1) {
                continue;
            }
            ++s.cells;
            // The comparisons add 1 when true and 0 when false.
            s.overlaps += covers[r][c] >= 2;
            s.fullPresets += level.preset[r][c] >= 3;
        }
    }
    const CellSearch search = CellFirstSolve(p);
    s.effort = search.nodes;
    s.solutions = search.solutions;
    // If the cap was hit, effort is only the work done up to then and the solution count may be
    // too low.
    s.proved = !search.hitNodeCap;
    // Without a solution, forced and choices keep their 0.
    if (s.solutions > 0) {
        WalkTheSolution(level, p, s);
    }
    return s;
}

}  // namespace vemo::tools
