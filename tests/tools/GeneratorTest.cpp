/*
 * Checks the pack generator, the key that recognises equal levels, and the checks on single levels
 * and whole collections. Generated levels are written out as text and read back through
 * CheckLevel, and the resulting reports go to CheckCollection in level order. The broken-level
 * cases start from one good level and spoil it in a single way. The collection rules are tried on
 * reports filled in by hand, where PackReports sets each field so that a test can break one rule
 * at a time.
 */
#include "tools/Generator.h"

#include <gtest/gtest.h>

#include "LevelBuilder.h"
#include "tools/LevelCheck.h"
#include "tools/LevelIdentity.h"

namespace vemo::tools {
namespace {

// Runs a and b share a seed but not a thread count and must match level by level. Run c has
// another seed and must differ, which shows that the seed really reaches the levels.
TEST(Generator, TheSameSeedGivesTheSameLevelsWhateverTheThreads) {
    // Each run gets its own list, so levels noted by one run cannot influence the next.
    std::vector<std::string> seenA, seenB, seenC;
    const auto a = GeneratePack(LevelPack::HAPPY, {7, 1, {}}, seenA);
    const auto b = GeneratePack(LevelPack::HAPPY, {7, 4, {}}, seenB);
    const auto c = GeneratePack(LevelPack::HAPPY, {8, 4, {}}, seenC);
    ASSERT_EQ(a.size(), 100u);
    ASSERT_EQ(b.size(), a.size());
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(FormatLevelText(a[i].layout), FormatLevelText(b[i].layout)) << "level " << i + 1;
        // Adds 1 for each level whose text differs between the two seeds. More than half of the
        // 100 must differ, so a few chance matches are tolerated.
        differ += FormatLevelText(a[i].layout) != FormatLevelText(c[i].layout);
    }
    EXPECT_GT(differ, 50);
    // Every level it makes passes the single-level bars, and they rise.
    std::vector<LevelReport> reports;
    for (size_t i = 0; i < a.size(); ++i) {
        reports.push_back(CheckLevel(FormatLevelText(a[i].layout),
                                     "Levels/3Happy/" + std::to_string(i + 1), LevelPack::HAPPY,
                                     static_cast<int>(i + 1)));
        EXPECT_TRUE(reports.back().problems.empty()) << reports.back().problems.front();
        EXPECT_EQ(reports.back().solve.solutions, 1);
    }
    const CollectionSummary summary = CheckCollection(reports);
    EXPECT_TRUE(summary.problems.empty()) << summary.problems.front();
}

TEST(LevelIdentity, MovedMirroredAndTurnedLevelsAreTheSame) {
    using test::MakeLevel;
    // The 1 sits in a corner, so the mirrored, flipped and turned boards below all differ from
    // this one as pictures, each with the 1 in another corner.
    const LevelLayout base = MakeLevel({"oo1", "ooo"}, {{2, 1, 2}, {1, 2, 3}});
    // The blocks are also listed in the opposite order here, so the key must not depend on block
    // order.
    const LevelLayout mirrored = MakeLevel({"1oo", "ooo"}, {{1, 2, 3}, {2, 1, 2}});
    const LevelLayout flipped = MakeLevel({"ooo", "oo1"}, {{2, 1, 2}, {1, 2, 3}});
    const LevelLayout turned = MakeLevel({"ooo", "1oo"}, {{2, 1, 2}, {1, 2, 3}});
    LevelLayout moved = base;
    for (int r = 19; r >= 0; --r) {
        for (int c = 11; c >= 0; --c) {
            // Shifts the board three rows down and two columns right: the preset at (0, 2) lands
            // at (3, 4). Reading from base rather than moved keeps already shifted cells out of
            // the copy. The row and column bounds stay those of base, so the key has to find the
            // board from its cells.
            moved.shape[r][c] = r >= 3 && c >= 2 ? base.shape[r - 3][c - 2] : 0;
            moved.preset[r][c] = r >= 3 && c >= 2 ? base.preset[r - 3][c - 2] : 0;
        }
    }
    const std::string key = LevelIdentityKey(base);
    EXPECT_EQ(LevelIdentityKey(mirrored), key);
    EXPECT_EQ(LevelIdentityKey(flipped), key);
    EXPECT_EQ(LevelIdentityKey(turned), key);
    EXPECT_EQ(LevelIdentityKey(moved), key);
    // With the preset in the middle of a side, no turn or mirroring leads back to a corner, so
    // this is a different level. The next line keeps the board and changes only one block's
    // strength.
    EXPECT_NE(LevelIdentityKey(MakeLevel({"o1o", "ooo"}, {{2, 1, 2}, {1, 2, 3}})), key);
    EXPECT_NE(LevelIdentityKey(MakeLevel({"oo1", "ooo"}, {{2, 1, 2}, {2, 2, 3}})), key);
}

TEST(LevelCheck, FindsBrokenLevels) {
    using test::MakeLevel;
    struct Broken {
        const char* name;
        std::function<void(LevelLayout&)> spoil;
        const char* problem;
    };
    const Broken cases[] = {
        {"fit leaves the board", [](LevelLayout& l) { l.blocks[0].fitPositionColumn = 2; },
         "leaves the board"},
        {"fit does not fill",
         [](LevelLayout& l) {
             // Colour and value change together so that they still agree. The sum in each cell
             // becomes 2 + 2 = 4, and that is the only thing wrong.
             l.blocks[1].blockColor = Block::STEP2;
             l.blocks[1].Value = 2;
         },
         "not 3"},
        {"starts on the board", [](LevelLayout& l) { l.blocks[0].initialPositionRow = 0; },
         "starts on the board"},
        {"starts beside the board",
         [](LevelLayout& l) {
             l.blocks[0].initialPositionRow = 0;
             // Row 0 is the board's own row, but column 6 lies clear of its columns 0 and 1, so
             // the block is beside the board without touching it.
             l.blocks[0].initialPositionColumn = 6;
         },
         "starts beside the board"},
        {"overlap at the start", [](LevelLayout& l) { l.blocks[1].initialPositionColumn = 0; },
         "overlaps"},
        {"a spare block", [](LevelLayout& l) { l.blocks.push_back(l.blocks[0]); },
         "not every block"},
        {"a block that is no rectangle", [](LevelLayout& l) { l.blocks[0].sizeRow = 2; },
         "do not fill its 2 x 2 rectangle"},
        {"no board cells", [](LevelLayout& l) { l.shape = {}; }, "no board cells"},
        {"no blocks on a board that is full already",
         [](LevelLayout& l) {
             // Both cells already hold 3, so nothing is left to fill and the empty block list is
             // the only problem.
             l.preset[0][0] = l.preset[0][1] = 3;
             l.blocks.clear();
         },
         "line 4, block count: no blocks"},
        {"a rectangle past the grid",
         [](LevelLayout& l) {
             // A block two wide at column 11 would need column 12, and the grid ends at 11.
             // Dropping its second cell leaves only a cell inside the grid, so the rectangle alone
             // has to give the problem away.
             l.blocks[1].initialPositionColumn = 11;
             l.blocks[1].singleBlockList.pop_back();
         },
         "runs past the 20 x 12 grid"},
        {"a cell listed twice",
         [](LevelLayout& l) {
             l.blocks[1].sizeRow = 2;
             l.blocks[1].singleBlockList[1] = l.blocks[1].singleBlockList[0];
         },
         "listed twice"},
    };
    // Board "oo": a STEP2 and a STEP1 bar, both 1 x 2, at (0, 0).
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        LevelLayout level = MakeLevel({"oo"}, {{2, 1, 2}, {1, 1, 2}});
        for (auto& b : level.blocks)
            b.fitPositionRow = b.fitPositionColumn = 0;
        level.blocks[0].initialPositionRow = level.blocks[1].initialPositionRow = 5;
        level.blocks[0].initialPositionColumn = 0;
        level.blocks[1].initialPositionColumn = 3;
        // The good level is checked afresh in each round, so a problem reported after the spoiling
        // must come from the spoiling.
        EXPECT_TRUE(CheckLevel(FormatLevelText(level), "ok", LevelPack::JOY, 1).problems.empty());
        c.spoil(level);
        // Cases that add or remove blocks would otherwise leave a wrong count or repeated ids, and
        // the level could be rejected for that instead of for the fault under test.
        level.numBlock = static_cast<int>(level.blocks.size());
        for (size_t i = 0; i < level.blocks.size(); ++i)
            level.blocks[i].blockId = static_cast<int>(i);
        const LevelReport report = CheckLevel(FormatLevelText(level), "bad", LevelPack::JOY, 1);
        bool found = false;
        for (const auto& p : report.problems)
            found = found || p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << (report.problems.empty() ? "no problem" : report.problems.front());
    }
}

// Reports of a made-up pack: level n scores n, and its block count and board
// size follow `blocks` and `cells`.
std::vector<LevelReport> PackReports(LevelPack pack, int levels,
                                     const std::function<int(int)>& blocks,
                                     const std::function<int(int)>& cells) {
    std::vector<LevelReport> reports;
    for (int n = 1; n <= levels; ++n) {
        LevelReport r;
        r.path = PackFolder(pack) + "/" + std::to_string(n);
        r.pack = pack;
        r.level = n;
        r.parsed = true;
        // Only the number of blocks matters here; the blocks themselves keep their default values.
        r.layout.blocks.resize(static_cast<size_t>(blocks(n)));
        r.boardCells = cells(n);
        r.stacked = true;
        r.solve.solutions = 1;
        // The first three levels are solved by forced blocks alone, and the later ones need
        // looking ahead.
        r.rating.hardest = n <= 3 ? Reasoning::ForcedBlock : Reasoning::LookAhead;
        r.rating.score = n;
        // Paths differ from level to level, so no two reports look like the same puzzle.
        r.identity = r.path;
        reports.push_back(std::move(r));
    }
    return reports;
}

bool HasProblem(const CollectionSummary& summary, const std::string& text) {
    for (const auto& p : summary.problems) {
        if (p.find(text) != std::string::npos)
            return true;
    }
    return false;
}

TEST(LevelCheck, PacksGrowInBlocksAndBoardSize) {
    const auto rising = [](int n) { return n <= 3 ? 1 : n; };
    // From level 4 on the values run 16, 15, down to 8 at level 12, while `rising` runs 4, 5, up
    // to 12. Both stay at 1 for the first three levels.
    const auto falling = [](int n) { return n <= 3 ? 1 : 20 - n; };
    EXPECT_TRUE(
        CheckCollection(PackReports(LevelPack::RELAX, 12, rising, rising)).problems.empty());
    const CollectionSummary fewer =
        CheckCollection(PackReports(LevelPack::RELAX, 12, falling, rising));
    EXPECT_TRUE(HasProblem(fewer, "level and block count"));
    // Board cells still rise here, so only the block count may be reported. This keeps the two
    // rules from being mixed up.
    EXPECT_FALSE(HasProblem(fewer, "level and board cells"));
    EXPECT_TRUE(HasProblem(CheckCollection(PackReports(LevelPack::RELAX, 12, rising, falling)),
                           "level and board cells"));
}

TEST(LevelCheck, JoyOpenersTeachOverlapping) {
    const auto one = [](int) { return 1; };
    std::vector<LevelReport> joy = PackReports(LevelPack::JOY, 3, one, one);
    EXPECT_TRUE(CheckCollection(joy).problems.empty());
    // Index 2 is level 3, one of the two levels that must stack blocks. Nothing else changes, so
    // exactly one problem is expected.
    joy[2].stacked = false;
    const CollectionSummary summary = CheckCollection(joy);
    ASSERT_EQ(summary.problems.size(), 1u);
    EXPECT_TRUE(HasProblem(summary, "1Joy/3: levels 2 and 3 teach overlapping"));
    // Stacking found in a real level's fit positions.
    using test::MakeLevel;
    LevelLayout level = MakeLevel({"oo"}, {{2, 1, 2}, {1, 1, 2}});
    for (auto& b : level.blocks)
        b.initialPositionRow = 5;
    // The starts are moved apart, to columns 0-1 and 3-4 of row 5. The fit positions keep their
    // default, which is the same for both blocks, so in the solution they lie on each other.
    level.blocks[1].initialPositionColumn = 3;
    EXPECT_TRUE(CheckLevel(FormatLevelText(level), "two", LevelPack::JOY, 2).stacked);
}

TEST(LevelCheck, RankCorrelation) {
    EXPECT_DOUBLE_EQ(RankCorrelation({1, 2, 3, 4}, {10, 20, 30, 40}), 1.0);
    EXPECT_DOUBLE_EQ(RankCorrelation({1, 2, 3, 4}, {4, 3, 2, 1}), -1.0);
    // Ties share the mean of their ranks: the second list ranks 1.5, 1.5, 3.5, 3.5. The rank
    // deviations give 4 / sqrt(5 * 4), about 0.894.
    EXPECT_NEAR(RankCorrelation({1, 2, 3, 4}, {1, 1, 2, 2}), 0.894, 1e-3);
}

}  // namespace
}  // namespace vemo::tools
