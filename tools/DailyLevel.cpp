/*
 * Makes the puzzle of a calendar date, with the date hashed into the seed of a single stream of
 * dice. MakeDailyLevel takes the weekday's plan, draws layouts from Candidate and keeps those that
 * pass the solution count, the signals and the rating, settling for the one nearest the effort
 * band. Rejected layouts use up dice as well, so adding, removing or reordering any roll changes
 * the puzzles that follow.
 */
#include "tools/DailyLevel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "board/RandomSource.h"
#include "core/GameError.h"
#include "tools/Generator.h"
#include "tools/Puzzle.h"
#include "tools/Rater.h"
#include "tools/Solver.h"

namespace vemo::tools {

namespace {

// Changing this changes every day's puzzle: only with a new version of the game.
constexpr uint64_t kDailySalt = 0xda11'7e7e'0001ULL;
// A day that reaches its band early is untouched by a higher limit, but a day that ran out of
// tries may get another puzzle.
constexpr int kTries = 3000;

// What each weekday asks for, Monday first: board size, block count, and
// the band of cell-first search effort the day's puzzle should land in
// (the shipped packs' curve runs from about 5 to 600).
struct DayPlan {
    int rowsMin, rowsMax, columnsMin, columnsMax, blocksMin, blocksMax;
    int64_t effortLow, effortHigh;
    int presetPercent;
};
// Ranges include both ends. Candidate counts on at least 3 rows and 3 columns when it places the
// preset.
constexpr std::array<DayPlan, 7> kPlans = {{
    {3, 3, 3, 4, 3, 5, 6, 14, 10},
    {3, 4, 3, 4, 4, 5, 10, 22, 20},
    {3, 4, 4, 5, 4, 6, 16, 40, 30},
    {4, 5, 4, 5, 5, 7, 25, 70, 35},
    {4, 5, 4, 6, 6, 8, 40, 120, 40},
    {4, 6, 5, 6, 7, 9, 60, 220, 45},
    {5, 6, 5, 7, 8, 11, 100, 450, 45},
}};

// Month and day take two decimal digits each, so valid dates give distinct numbers. The shifts and
// odd multipliers are the splitmix64 finisher, which can be undone step by step, so distinct dates
// also keep distinct seeds.
uint64_t DateSeed(const CalendarDate& date) {
    uint64_t z =
        kDailySalt ^ (static_cast<uint64_t>(date.year) * 10000 +
                      static_cast<uint64_t>(date.month) * 100 + static_cast<uint64_t>(date.day));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// A board with its layered solution, or nothing when the dice made something
// outside the plan. Whole numbers only.
std::optional<LevelLayout> Candidate(const DayPlan& plan, SeededRandom& dice) {
    // Adds 1 because Range leaves out its upper bound; `roll` includes both ends.
    const auto roll = [&](int lo, int hi) { return dice.Range(lo, hi + 1); };
    const int rows = roll(plan.rowsMin, plan.rowsMax);
    const int columns = roll(plan.columnsMin, plan.columnsMax);
    const int top = 1;
    const int left = (VemoData::Column - columns) / 2;
    VemoData::Grid shape{}, preset{}, need{};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            shape[top + r][left + c] = 1;
    }
    // Now and then a corner bitten off.
    if (rows >= 4 && columns >= 4 && roll(0, 99) < 40) {
        // The bite takes at most a third of the rows and half of the columns. In `corner`, bit 1
        // picks the bottom and bit 2 the right, so 3 is the bottom right.
        const int bh = roll(1, rows / 3);
        const int bw = roll(1, columns / 2);
        const int corner = roll(0, 3);
        const int br = (corner & 1) ? rows - bh : 0;
        const int bc = (corner & 2) ? columns - bw : 0;
        for (int r = br; r < br + bh; ++r) {
            for (int c = bc; c < bc + bw; ++c)
                shape[top + r][left + c] = 0;
        }
    }
    if (roll(0, 99) < plan.presetPercent) {
        // Declarators are evaluated left to right, which fixes the order of the rolls; as
        // arguments of one call they would have no set order.
        const int ph = roll(1, 2), pw = roll(1, 3);
        const int pr = top + roll(0, rows - ph), pc = left + roll(0, columns - pw);
        const int value = roll(1, 2);
        for (int r = pr; r < pr + ph; ++r) {
            for (int c = pc; c < pc + pw; ++c) {
                // Cells outside the shape, such as a bitten corner, take no preset.
                if (shape[r][c] == 1)
                    preset[r][c] = value;
            }
        }
    }
    for (int r = 0; r < VemoData::Row; ++r) {
        // Preset and blocks together bring each cell to 3, so a preset of 2 leaves a need of 1.
        for (int c = 0; c < VemoData::Column; ++c)
            need[r][c] = shape[r][c] == 1 ? 3 - preset[r][c] : 0;
    }
    // Layering from the first needy cell in reading order: a strength it can
    // take and a rectangle starting there, big ones likelier (area cubed).
    std::vector<SolutionBlock> blocks;
    int singles = 0;
    while (true) {
        int fr = -1, fc = -1;
        for (int r = 0; r < VemoData::Row && fr < 0; ++r) {
            for (int c = 0; c < VemoData::Column; ++c) {
                if (need[r][c] > 0) {
                    fr = r;
                    fc = c;
                    break;
                }
            }
        }
        if (fr < 0)
            break;
        // Need remains but the block limit is reached, so the whole candidate is dropped.
        if (static_cast<int>(blocks.size()) >= plan.blocksMax)
            return std::nullopt;
        // The value never exceeds the cell's need, so the 1 x 1 option always exists and `options`
        // and `total` are never empty or zero.
        const int value = roll(1, need[fr][fc]);
        struct Option {
            int rows, columns, weight;
        };
        std::vector<Option> options;
        int widthLimit = VemoData::Column;
        int total = 0;
        for (int h = 1; fr + h - 1 < VemoData::Row && h <= 4; ++h) {
            int w = 0;
            while (fc + w < VemoData::Column && w < widthLimit && need[fr + h - 1][fc + w] >= value)
                ++w;
            // A rectangle can be no wider than its narrowest row: runs of 4, 2 and 3 give limits
            // 4, 2 and 2.
            widthLimit = std::min(widthLimit, w);
            if (widthLimit == 0)
                break;
            for (int ww = 1; ww <= std::min(widthLimit, 5); ++ww) {
                const int area = h * ww;
                options.push_back({h, ww, area * area * area});
                total += area * area * area;
            }
        }
        // Walks the weights until the pick falls inside one. With only 1 x 1 and 1 x 2 the weights
        // are 1 and 8: a pick of 0 takes the first, 1 to 8 the second.
        int pick = roll(0, total - 1);
        Option chosen = options.back();
        for (const Option& o : options) {
            if (pick < o.weight) {
                chosen = o;
                break;
            }
            pick -= o.weight;
        }
        // One single-cell block is allowed; a second drops the candidate.
        if (chosen.rows * chosen.columns == 1 && ++singles > 1)
            return std::nullopt;
        // Every cell here needs at least `value`, so none goes negative, and the total need
        // shrinks each round, which ends the loop.
        for (int r = fr; r < fr + chosen.rows; ++r) {
            for (int c = fc; c < fc + chosen.columns; ++c)
                need[r][c] -= value;
        }
        blocks.push_back({value, fr, fc, chosen.rows, chosen.columns});
    }
    if (static_cast<int>(blocks.size()) < plan.blocksMin)
        return std::nullopt;
    return LayOutLevel(shape, preset, std::move(blocks), dice);
}

// How far an effort lies outside the day's band (0 inside it).
int64_t OutsideBand(const DayPlan& plan, int64_t effort) {
    if (effort < plan.effortLow)
        return plan.effortLow - effort;
    return effort > plan.effortHigh ? effort - plan.effortHigh : 0;
}

}  // namespace

DailyLevel MakeDailyLevel(const CalendarDate& date) {
    const DayPlan& plan = kPlans[static_cast<size_t>(Weekday(date))];
    SeededRandom dice(DateSeed(date));
    DailyLevel best;
    best.date = date;
    int64_t bestDistance = -1;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        auto layout = Candidate(plan, dice);
        if (!layout)
            continue;
        const Puzzle puzzle = Puzzle::FromLayout(*layout);
        // A limit of 2 is enough to tell one solution from several. A search that hit the node cap
        // proves nothing, so it is refused even with one found.
        const SolveResult solved = CountSolutions(puzzle, SolveLimits{2, 200'000});
        if (solved.solutions != 1 || solved.hitNodeCap)
            continue;
        const LevelSignals signals = MeasureSignals(*layout);
        if (!signals.proved || signals.solutions != 1)
            continue;
        // A day's puzzle is never one that plays itself.
        if (RateLevel(puzzle).ForcedOnly())
            continue;
        const int64_t distance = OutsideBand(plan, signals.effort);
        // A negative best means none yet. The strict comparison keeps the earliest on a tie: in a
        // band of 25 to 70, effort 15 is not replaced by a later 80, both being 10 away.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best.layout = std::move(*layout);
            best.signals = signals;
            best.attempts = attempt;
        }
        if (distance == 0)
            break;
    }
    // Reached only when no try passed the checks; a puzzle outside the band is still returned.
    if (bestDistance < 0) {
        throw GameError("no puzzle of one solution came out for " + FormatDate(date));
    }
    return best;
}

}  // namespace vemo::tools
