/*
 * Plays a puzzle through by deduction and turns the tally of moves into a weighted score. Run
 * keeps one State and, each round, rebuilds the usable places from it, applies the first rule that
 * fires and starts again from the mildest one. Every such round places one copy or bans one place,
 * so the loop must end. When no rule fires, the remaining need and copies go to the solver, which
 * settles the rest in one call.
 */
#include "tools/Rater.h"

#include <algorithm>
#include <cmath>

#include "tools/Solver.h"

namespace vemo::tools {

std::string ReasoningName(Reasoning r) {
    switch (r) {
        case Reasoning::None:
            return "none";
        case Reasoning::ForcedBlock:
            return "forced block";
        case Reasoning::ForcedCell:
            return "forced cell";
        case Reasoning::LookAhead:
            return "look-ahead";
        case Reasoning::Search:
            return "search";
    }
    return "?";
}

namespace {

// Copied whole for every probe, so a trial move is simply dropped and needs no undo. Bans last for
// the rest of the run: a place that kills this state cannot work in a later one, which only has
// more blocks on the board.
struct State {
    NeedState need;
    std::vector<int> copiesLeft;
    std::vector<std::vector<uint8_t>> banned;  // per kind, per place
};

class Grader {
public:
    // Keeps a reference, so the puzzle must outlive the grader.
    explicit Grader(const Puzzle& p) : p_(p) {}

    // The usable places of every kind that still has copies in the tray.
    void Options(const State& s, std::vector<std::vector<int>>& out,
                 std::vector<CellMask>& reach) const {
        // Resets both outputs to one empty entry per kind, which lets the caller reuse them
        // between rounds. A kind with no copies left keeps its empty entry, so indices still match
        // p_.kinds.
        out.assign(p_.kinds.size(), {});
        reach.assign(p_.kinds.size(), {});
        for (size_t k = 0; k < p_.kinds.size(); ++k) {
            if (s.copiesLeft[k] == 0) {
                continue;
            }
            const BlockKind& kind = p_.kinds[k];
            // A place is usable only if all its cells lie in this mask, so that no cell gets more
            // than it still needs.
            const CellMask fits = s.need.AtLeast(kind.value);
            for (size_t i = 0; i < kind.placements.size(); ++i) {
                if (!s.banned[k][i] && kind.placements[i].cells.SubsetOf(fits)) {
                    out[k].push_back(static_cast<int>(i));
                    reach[k] |= kind.placements[i].cells;
                }
            }
        }
    }

    // True when the state plainly cannot be finished: a kind with copies left
    // but nowhere to go, or a cell that can no longer reach exactly 3.
    bool Dead(const State& s) const {
        // The options are worked out afresh because a trial move shrinks the places of other kinds
        // too. A false result means only that no dead end was seen, not that the state can be
        // solved.
        std::vector<std::vector<int>> options;
        std::vector<CellMask> reach;
        Options(s, options, reach);
        for (size_t k = 0; k < p_.kinds.size(); ++k) {
            if (s.copiesLeft[k] > 0 && options[k].empty()) {
                return true;
            }
        }
        return !CanStillFill(p_, s.need, s.copiesLeft, reach);
    }

    // Does not check the fit: i must come from Options for this same state. Afterwards those
    // options are stale, which is why Run starts a new round after each placement.
    void Place(State& s, size_t k, int i) const {
        s.need.Apply(p_.kinds[k].placements[static_cast<size_t>(i)].cells, p_.kinds[k].value);
        --s.copiesLeft[k];
    }

    Rating Run() {
        Rating rating;
        State s;
        s.need = p_.start;
        for (const BlockKind& k : p_.kinds) {
            s.copiesLeft.push_back(static_cast<int>(k.blockIds.size()));
            s.banned.emplace_back(k.placements.size(), 0);
        }
        // With unequal totals the default rating goes back: unsolved, score 0. Past this point an
        // empty tray goes with a filled board.
        if (p_.totalNeed != p_.totalStrength) {
            return rating;
        }
        // Relies on the enumerators being numbered from mild to hard, so the maximum never falls
        // back.
        const auto note = [&](Reasoning r) { rating.hardest = std::max(rating.hardest, r); };
        std::vector<std::vector<int>> options;
        std::vector<CellMask> reach;
        while (true) {
            bool left = false;
            for (int c : s.copiesLeft) {
                left = left || c > 0;
            }
            if (!left) {
                rating.solved = s.need.Done();
                break;
            }
            Options(s, options, reach);
            // 1: a kind with a single place.
            bool progressed = false;
            // Places one copy per round, even if the kind has more, since the placement changes
            // what fits next.
            for (size_t k = 0; k < p_.kinds.size() && !progressed; ++k) {
                if (s.copiesLeft[k] > 0 && options[k].size() == 1) {
                    Place(s, k, options[k][0]);
                    ++rating.forcedBlocks;
                    note(Reasoning::ForcedBlock);
                    progressed = true;
                }
            }
            if (progressed) {
                continue;
            }
            // 2: a needy cell reached by a single place of all kinds.
            CellMask once, twice;
            for (size_t k = 0; k < p_.kinds.size(); ++k) {
                for (int i : options[k]) {
                    const CellMask& m = p_.kinds[k].placements[static_cast<size_t>(i)].cells;
                    // twice must be updated before once, or each place would meet its own cells
                    // and count them double. With places {a,b} and {b,c}, twice ends as {b} and
                    // once as {a,b,c}, leaving a and c as candidates.
                    twice |= once & m;
                    once |= m;
                }
            }
            const CellMask lonely = s.need.Any() & once & ~twice;
            if (!lonely.Empty()) {
                const int cell = lonely.First();
                // Exactly one usable place covers this cell, so the first hit is the right one.
                for (size_t k = 0; k < p_.kinds.size() && !progressed; ++k) {
                    for (int i : options[k]) {
                        if (p_.kinds[k].placements[static_cast<size_t>(i)].cells.Test(cell)) {
                            Place(s, k, i);
                            ++rating.forcedCells;
                            note(Reasoning::ForcedCell);
                            progressed = true;
                            break;
                        }
                    }
                }
                if (progressed) {
                    continue;
                }
            }
            // 3: one move of look-ahead, kinds with the fewest places first.
            std::vector<size_t> order;
            for (size_t k = 0; k < p_.kinds.size(); ++k) {
                if (s.copiesLeft[k] > 0) {
                    order.push_back(k);
                }
            }
            // The stable sort leaves kinds with equally many places in puzzle order, which fixes
            // the order of probes and so the score.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return options[a].size() < options[b].size();
            });
            for (size_t k : order) {
                // Stops at the first place found dead, because a single ban may already let a
                // cheaper rule fire. Probes that prove nothing still count towards the score.
                for (int i : options[k]) {
                    ++rating.probes;
                    State trial = s;
                    Place(trial, k, i);
                    if (Dead(trial)) {
                        s.banned[k][static_cast<size_t>(i)] = 1;
                        ++rating.lookAheads;
                        note(Reasoning::LookAhead);
                        progressed = true;
                        break;
                    }
                }
                if (progressed) {
                    break;
                }
            }
            if (progressed) {
                continue;
            }
            // 4: trial and error for the rest.
            note(Reasoning::Search);
            // One solution is enough here, so the cap is 1. If the node cap is reached before a
            // solution turns up, solved stays false.
            const SolveResult rest =
                CountSolutionsFrom(p_, s.need, s.copiesLeft, SolveLimits{1, 5'000'000});
            rating.searchNodes = rest.nodes;
            rating.solved = rest.solutions > 0;
            break;
        }
        // For example, 3 forced blocks, 2 forced cells, 1 look-ahead, 10 probes and 8 blocks give
        // 3 + 3 + 4 + 0.2 + 2.4 = 12.6. A final search of 1023 nodes would add 12 + 4 * 10 = 52;
        // the logarithm makes each doubling of nodes cost about 4 more.
        rating.score = 1.0 * rating.forcedBlocks + 1.5 * rating.forcedCells +
                       4.0 * rating.lookAheads + 0.02 * static_cast<double>(rating.probes) +
                       (rating.hardest == Reasoning::Search
                            ? 12.0 + 4.0 * std::log2(1.0 + static_cast<double>(rating.searchNodes))
                            : 0.0) +
                       0.3 * p_.blockCount;
        return rating;
    }

private:
    const Puzzle& p_;
};

}  // namespace

Rating RateLevel(const Puzzle& puzzle) {
    return Grader(puzzle).Run();
}

}  // namespace vemo::tools
