/*
 * Checks two solvers and the rater on small picture levels. CountSolutions and CellFirstSolve work
 * on a Puzzle made from the layout, while BruteForceCount reads the layout itself, so a shared
 * mistake in the search is unlikely to pass. The three must agree on hand-made cases and on random
 * boards that were filled block by block and therefore have a solution. The last tests cover the
 * search limits and the hardest kind of reasoning the rater reports.
 */
#include "tools/Solver.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "LevelBuilder.h"
#include "board/RandomSource.h"
#include "tools/CellSolver.h"
#include "tools/Puzzle.h"
#include "tools/Rater.h"

namespace vemo::tools {
namespace {

using test::BlockSpec;
using test::MakeLevel;

// The obvious model: every block at every origin on the grid, all
// combinations, a combination counted once per multiset of places of each
// kind of identical block.
int BruteForceCount(const LevelLayout& level) {
    // Blocks equal in strength and size are interchangeable, and this ordering lets them share one
    // map key. Without that, swapping two copies would count as another solution.
    struct Kind {
        int value, rows, columns;
        bool operator<(const Kind& o) const {
            return std::tie(value, rows, columns) < std::tie(o.value, o.rows, o.columns);
        }
    };
    std::vector<Kind> kinds;
    for (const BlockData& b : level.blocks)
        kinds.push_back({b.Value, b.sizeRow, b.sizeColumn});
    std::set<std::map<Kind, std::multiset<int>>> seen;
    // Each entry packs a block's place as row * columns + column, which gives one number to loop
    // over and to store.
    std::vector<int> origin(kinds.size(), 0);
    const int positions = VemoData::Row * VemoData::Column;
    std::function<void(size_t)> go = [&](size_t i) {
        // Nothing is tested until each block has a place, so the work grows as board places to the
        // power of the block count. That is why the levels here stay small.
        if (i == kinds.size()) {
            VemoData::Grid fill = level.preset;
            for (size_t k = 0; k < kinds.size(); ++k) {
                const int r0 = origin[k] / VemoData::Column, c0 = origin[k] % VemoData::Column;
                for (int r = r0; r < r0 + kinds[k].rows; ++r) {
                    for (int c = c0; c < c0 + kinds[k].columns; ++c) {
                        // The grid test comes first and guards the index into shape, since a block
                        // can stick out past the last row or column. The return gives up this
                        // combination only; the loop in the caller goes on with the next place.
                        if (!VemoData::InGrid(r, c) || level.shape[r][c] != 1)
                            return;
                        fill[r][c] += kinds[k].value;
                    }
                }
            }
            for (int r = 0; r < VemoData::Row; ++r) {
                for (int c = 0; c < VemoData::Column; ++c) {
                    // Rejects too much as well as too little. Overfilled cells are not noticed
                    // while the blocks are being added.
                    if (level.shape[r][c] == 1 && fill[r][c] != 3)
                        return;
                }
            }
            std::map<Kind, std::multiset<int>> key;
            for (size_t k = 0; k < kinds.size(); ++k)
                key[kinds[k]].insert(origin[k]);
            // The set drops repeats. Six single STEP1 blocks on "oo" have 20 ways to put three on
            // each cell, but all give the same multiset of places and count once.
            seen.insert(key);
            return;
        }
        for (int p = 0; p < positions; ++p) {
            // Origins outside the board's box never fit.
            if (p / VemoData::Column > level.rowMax || p % VemoData::Column > level.columnMax) {
                continue;
            }
            origin[i] = p;
            go(i + 1);
        }
    };
    go(0);
    return static_cast<int>(seen.size());
}

struct Case {
    const char* name;
    std::vector<std::string> board;
    std::vector<BlockSpec> blocks;
    int solutions;
};

TEST(Solver, CountsDistinctSolutionsAndAgreesWithTheObviousModel) {
    const Case cases[] = {
        {"one block", {"ooo", "ooo"}, {{3, 2, 3}}, 1},
        {"identical blocks side by side count once", {"ooo"}, {{3, 1, 1}, {3, 1, 1}, {3, 1, 1}}, 1},
        {"stacked copies", {"oo"}, {{1, 1, 2}, {1, 1, 2}, {1, 1, 2}}, 1},
        {"stacked singles",
         {"oo"},
         {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
         1},
        {"strengths that must pair up", {"oo"}, {{2, 1, 1}, {2, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 1},
        {"two ways to layer",
         {"oo", "oo"},
         {{1, 1, 2}, {1, 1, 2}, {1, 2, 1}, {1, 2, 1}, {1, 2, 2}},
         1},
        {"swap of different kinds", {"ooo"}, {{2, 1, 2}, {1, 1, 2}, {1, 1, 1}, {2, 1, 1}}, 4},
        {"a preset decides", {"o2o"}, {{2, 1, 2}, {1, 1, 2}, {1, 1, 1}, {2, 1, 1}}, 0},
        {"preset makes it unique", {"o1o"}, {{1, 1, 3}, {2, 1, 1}, {2, 1, 1}, {1, 1, 1}}, 1},
        {"a shaped board", {"oo.", "ooo"}, {{3, 1, 2}, {3, 1, 1}, {3, 1, 1}, {3, 1, 1}}, 3},
        {"block that fits nowhere", {"oo"}, {{3, 2, 1}, {3, 1, 1}, {3, 1, 1}}, 0},
        {"too much strength", {"oo"}, {{3, 1, 2}, {1, 1, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelLayout level = MakeLevel(c.board, c.blocks);
        const Puzzle puzzle = Puzzle::FromLayout(level);
        // The first limit is on solutions and the second on search nodes. Ten is above the largest
        // count in the table, so no count is cut short.
        const SolveResult result = CountSolutions(puzzle, {10, 1'000'000});
        EXPECT_EQ(result.solutions, c.solutions);
        EXPECT_EQ(BruteForceCount(level), c.solutions);
        // A search stopped by the node limit has only a partial count, so the comparison above
        // would mean nothing.
        EXPECT_FALSE(result.hitNodeCap);
        const CellSearch cellFirst = CellFirstSolve(puzzle, 10);
        EXPECT_EQ(cellFirst.solutions, c.solutions) << "the cell-first solver";
        EXPECT_FALSE(cellFirst.hitNodeCap);
        if (result.solutions > 0) {
            // The solution it reports fills the board.
            VemoData::Grid fill = level.preset;
            // Origins are matched to blocks by index below, so there has to be one for each block.
            ASSERT_EQ(result.firstSolution.size(), level.blocks.size());
            for (size_t b = 0; b < level.blocks.size(); ++b) {
                const auto [r0, c0] = result.firstSolution[b];
                for (const SingleBlockData& cell : level.blocks[b].singleBlockList) {
                    ASSERT_EQ(level.shape[r0 + cell.rowId][c0 + cell.columnId], 1);
                    fill[r0 + cell.rowId][c0 + cell.columnId] += level.blocks[b].Value;
                }
            }
            for (int r = 0; r <= level.rowMax; ++r) {
                for (int col = 0; col <= level.columnMax; ++col) {
                    if (level.shape[r][col] == 1) {
                        EXPECT_EQ(fill[r][col], 3);
                    }
                }
            }
        }
    }
}

// Random small levels built from a layering of blocks, counted both ways.
TEST(Solver, AgreesWithTheObviousModelOnRandomLayerings) {
    // The fixed seed makes every run test the same boards. Adding, removing or reordering draws
    // changes all boards that follow.
    SeededRandom dice(20261222);
    int checked = 0;
    // Only boards that end up completely filled count towards the 300; the others are thrown away.
    while (checked < 300) {
        const int rows = dice.Range(1, 4);
        const int columns = dice.Range(2, 4);
        std::vector<std::string> picture(static_cast<size_t>(rows), std::string(columns, 'o'));
        for (auto& line : picture) {
            for (char& ch : line) {
                const int roll = dice.Range(0, 8);
                ch = roll == 0 ? '.' : roll == 1 ? '1' : roll == 2 ? '2' : 'o';
            }
        }
        // Holds what each cell still lacks, for at most 3 x 3 cells. This relies on Range leaving
        // out its upper bound, so that rows and columns stop at 3.
        int need[3][3] = {};
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const char ch = picture[r][c];
                // A '2' still needs 1 and an 'o' needs 3. A missing cell needs 0, so it takes no
                // block and does not spoil the test for a full board.
                need[r][c] = ch == '.' ? 0 : ch == 'o' ? 3 : 3 - (ch - '0');
            }
        }
        std::vector<BlockSpec> blocks;
        // Five blocks on at most nine origins leave the brute force no more than 9^5 = 59,049
        // combinations. The limit on tries ends boards where nothing more fits.
        for (int tries = 0; tries < 60 && blocks.size() < 5; ++tries) {
            // Braces evaluate their parts from left to right, so strength, rows and columns are
            // drawn in the same order with every compiler.
            const BlockSpec b{dice.Range(1, 4), dice.Range(1, rows + 1),
                              dice.Range(1, columns + 1)};
            const int r0 = dice.Range(0, rows - b.rows + 1);
            const int c0 = dice.Range(0, columns - b.columns + 1);
            bool fits = true;
            for (int r = r0; r < r0 + b.rows; ++r)
                for (int c = c0; c < c0 + b.columns; ++c)
                    fits = fits && picture[r][c] != '.' && need[r][c] >= b.value;
            if (!fits)
                continue;
            // Subtracts only after the whole rectangle has passed, so a rejected block leaves no
            // trace and need never drops below zero.
            for (int r = r0; r < r0 + b.rows; ++r)
                for (int c = c0; c < c0 + b.columns; ++c)
                    need[r][c] -= b.value;
            blocks.push_back(b);
        }
        // Without this, a board made only of missing cells would count as full with no blocks at
        // all.
        bool full = !blocks.empty();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                full = full && need[r][c] == 0;
        if (!full)
            continue;
        ++checked;
        const LevelLayout level = MakeLevel(picture, blocks);
        const SolveResult result = CountSolutions(Puzzle::FromLayout(level), {1000, 1'000'000});
        // The layering that built the board is itself a solution, so zero would be wrong whatever
        // the brute force says.
        EXPECT_GE(result.solutions, 1);
        EXPECT_EQ(result.solutions, BruteForceCount(level)) << ::testing::PrintToString(picture);
        EXPECT_EQ(CellFirstSolve(Puzzle::FromLayout(level), 1000).solutions, result.solutions)
            << "the cell-first solver on " << ::testing::PrintToString(picture);
    }
}

TEST(Solver, StopsAtTheCaps) {
    // Three singles and three dominoes on a row of three: four layerings.
    const LevelLayout level =
        MakeLevel({"ooo"}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 2}, {1, 1, 2}, {1, 1, 2}});
    const Puzzle puzzle = Puzzle::FromLayout(level);
    const SolveResult all = CountSolutions(puzzle, {1000, 1'000'000});
    EXPECT_EQ(all.solutions, BruteForceCount(level));
    // With k dominoes on the left and 3 - k on the right, the middle cell is full and the singles
    // must go 3 - k to the left end and k to the right. k runs from 0 to 3, which gives four.
    ASSERT_EQ(all.solutions, 4);
    // A solution limit below the real count is returned as the count, so a result equal to the
    // limit means "at least this many".
    EXPECT_EQ(CountSolutions(puzzle, {2, 1'000'000}).solutions, 2);
    const SolveResult capped = CountSolutions(puzzle, {1000, 3});
    EXPECT_TRUE(capped.hitNodeCap);
    EXPECT_EQ(CellFirstSolve(puzzle, 1000).solutions, 4);
    EXPECT_EQ(CellFirstSolve(puzzle, 2).solutions, 2);
    EXPECT_TRUE(CellFirstSolve(puzzle, 1000, 3).hitNodeCap);
}

TEST(Rater, GradesTheMildestReasoningThatSuffices) {
    // One block: it has one place.
    Rating r = RateLevel(Puzzle::FromLayout(MakeLevel({"ooo"}, {{3, 1, 3}})));
    EXPECT_TRUE(r.solved);
    EXPECT_EQ(r.hardest, Reasoning::ForcedBlock);
    EXPECT_TRUE(r.ForcedOnly());
    // Two copies on a row of four: the end cells have one place each.
    r = RateLevel(Puzzle::FromLayout(MakeLevel({"oooo"}, {{3, 1, 2}, {3, 1, 2}})));
    EXPECT_TRUE(r.solved);
    EXPECT_EQ(r.hardest, Reasoning::ForcedCell);
    // Every placement that leaves a cell unreachable is ruled out by looking one move ahead.
    // The long bar has one place; then the middle cell has only the single
    // STEP1 to reach it, and the ends one STEP2 each.
    r = RateLevel(
        Puzzle::FromLayout(MakeLevel({"o1o"}, {{1, 1, 3}, {2, 1, 1}, {2, 1, 1}, {1, 1, 1}})));
    EXPECT_TRUE(r.solved);
    EXPECT_EQ(r.hardest, Reasoning::ForcedCell);
    EXPECT_GE(r.forcedBlocks, 1);
    EXPECT_GE(r.forcedCells, 2);
    // A level with two solutions still rates (the rest goes to search).
    r = RateLevel(
        Puzzle::FromLayout(MakeLevel({"ooo"}, {{2, 1, 2}, {1, 1, 2}, {1, 1, 1}, {2, 1, 1}})));
    EXPECT_TRUE(r.solved);
    EXPECT_EQ(r.hardest, Reasoning::Search);
    EXPECT_GT(r.score, 0);
}

}  // namespace
}  // namespace vemo::tools
