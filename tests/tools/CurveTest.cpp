/*
 * Checks how single levels are measured and how the effort of whole packs is judged.
 * MeasureSignals runs on tiny picture levels whose solution origins are filled in by hand. The
 * curve tests use no levels: AddPack writes made-up efforts into CurvePoints, CheckCurve turns
 * them into ten-level medians and worded problems, and Has searches those problems for a piece of
 * text. The expected texts carry numbers that follow from the effort formulas, so a changed
 * formula needs its message worked out again.
 */
#include "tools/Curve.h"

#include <gtest/gtest.h>

#include <functional>

#include "LevelBuilder.h"
#include "tools/Signals.h"

namespace vemo::tools {
namespace {

using test::BlockSpec;
using test::MakeLevel;

// A picture level with every block's solution origin given.
LevelLayout Solved(const std::vector<std::string>& picture, const std::vector<BlockSpec>& blocks,
                   const std::vector<std::pair<int, int>>& fits) {
    LevelLayout level = MakeLevel(picture, blocks);
    // Origins are matched to blocks by position. fits may be shorter than blocks, leaving the rest
    // at their defaults, but must not be longer, as the index into level.blocks is unchecked.
    for (size_t i = 0; i < fits.size(); ++i) {
        level.blocks[i].fitPositionRow = fits[i].first;
        level.blocks[i].fitPositionColumn = fits[i].second;
    }
    return level;
}

TEST(Signals, CountWhatThePlayerMeets) {
    struct Case {
        const char* name;
        LevelLayout level;
        int forced, choices, overlaps, fullPresets, solutions;
    };
    const Case cases[] = {
        {"one block: one forced move", Solved({"ooo"}, {{3, 1, 3}}, {{0, 0}}), 1, 0, 0, 0, 1},
        {"a full preset between two singles: each cell has one way in",
         Solved({"o3o"}, {{3, 1, 1}, {3, 1, 1}}, {{0, 0}, {0, 2}}), 2, 0, 0, 1, 1},
        {"two strengths stacked", Solved({"oo"}, {{1, 1, 2}, {2, 1, 2}}, {{0, 0}, {0, 0}}), 2, 0, 2,
         0, 1},
        // After the bar, the domino has two places and no cell has only one
        // way in: a real choice, with one place beyond the right one.
        {"a choice to keep open",
         Solved({"ooo"}, {{1, 1, 3}, {2, 1, 2}, {2, 1, 1}}, {{0, 0}, {0, 0}, {0, 2}}), 2, 1, 3, 0,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelSignals s = MeasureSignals(c.level);
        EXPECT_TRUE(s.proved);
        EXPECT_EQ(s.solutions, c.solutions);
        EXPECT_EQ(s.forced, c.forced);
        EXPECT_EQ(s.choices, c.choices);
        EXPECT_EQ(s.overlaps, c.overlaps);
        EXPECT_EQ(s.fullPresets, c.fullPresets);
        EXPECT_EQ(s.blocks, static_cast<int>(c.level.blocks.size()));
        // The whole box is counted, which equals the board cells only because no picture above has
        // a '.'. A cell that starts full counts too: "o3o" gives 1 * 3 = 3.
        EXPECT_EQ(s.cells, static_cast<int>(c.level.blocks.empty() ? 0 : c.level.rowMax + 1) *
                               (c.level.columnMax + 1));
        EXPECT_GT(s.effort, 0);
    }
}

// A pack whose level n takes effort(n) search nodes.
void AddPack(std::vector<CurvePoint>& points, LevelPack pack, int levels,
             const std::function<double(int)>& effort) {
    for (int n = 1; n <= levels; ++n) {
        CurvePoint p;
        p.pack = pack;
        p.level = n;
        // The cast drops any fraction, so formulas that give whole numbers keep the expected
        // medians exact.
        p.signals.effort = static_cast<int64_t>(effort(n));
        p.signals.proved = true;
        points.push_back(p);
    }
}

// True when any problem contains the text. A case can thus pin down one message even if its packs
// cause others as well.
bool Has(const CurveReport& report, const std::string& text) {
    for (const auto& p : report.problems) {
        if (p.find(text) != std::string::npos)
            return true;
    }
    return false;
}

TEST(Curve, FailsCliffsFlatPacksAndPacksThatStartOver) {
    // `from` is captured by copy because the returned function outlives this call. Level n takes
    // from + 2n, so the median of levels 1-10 is from + 11: steady(10) starts at 21.
    const auto steady = [](double from) { return [from](int n) { return from + 2.0 * n; }; };
    struct Case {
        const char* name;
        std::function<void(std::vector<CurvePoint>&)> packs;
        const char* problem;  // nullptr: none at all
    };
    const Case cases[] = {
        {"steady packs, each starting a little way into the one before",
         [&](auto& p) {
             AddPack(p, LevelPack::JOY, 60, steady(10));
             // Relax starts at 25 + 11 = 36, between Joy's own start of 21 and the 41 that Joy
             // reaches in levels 11-20, so neither limit on a pack's start is broken.
             AddPack(p, LevelPack::RELAX, 60, steady(25));
         },
         nullptr},
        {"a cliff",
         [](auto& p) { AddPack(p, LevelPack::JOY, 30, [](int n) { return n <= 10 ? 10 : 40; }); },
         "1Joy: levels 11-20 take 4.00x the effort of the ten before them"},
        {"a pack that does not rise",
         [](auto& p) { AddPack(p, LevelPack::JOY, 40, [](int n) { return 100 + (n * 37) % 11; }); },
         "1Joy: rank correlation of level and effort"},
        {"a pack that starts over",
         [&](auto& p) {
             AddPack(p, LevelPack::JOY, 60, steady(10));
             // The same formula gives both packs a first median of 21, and an equal start already
             // counts as no harder.
             AddPack(p, LevelPack::RELAX, 60, steady(10));
         },
         "2Relax: starts at effort 21.00, no harder than 1Joy starts"},
        {"a pack that starts too high",
         [&](auto& p) {
             AddPack(p, LevelPack::JOY, 60, steady(10));
             // The first median is 100 + 11 = 111, far over Joy's 10 + 2 * 15.5 = 41 for levels
             // 11-20.
             AddPack(p, LevelPack::RELAX, 60, steady(100));
         },
         "2Relax: starts at effort 111.00, above what 1Joy reaches in its first third (41.00)"},
        {"a journey easier than a pack before it at its end",
         [&](auto& p) {
             AddPack(p, LevelPack::DELIGHT, 100, [](int n) { return 10 + 10 * n; });
             // Over levels 91-100 the median is 20 + 5 * 95.5 = 497.5, while Delight ends at 10 +
             // 10 * 95.5 = 965.
             AddPack(p, LevelPack::JOURNEY, 100, [](int n) { return 20 + 5 * n; });
         },
         "5Journey: its tenth 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CurvePoint> points;
        c.packs(points);
        const CurveReport report = CheckCurve(points);
        if (c.problem == nullptr) {
            // The streamed part runs only when the expectation fails, so front() is not called on
            // an empty list. The other branch can fail with an empty list and has to test for it.
            EXPECT_TRUE(report.problems.empty()) << report.problems.front();
        } else {
            EXPECT_TRUE(Has(report, c.problem))
                << (report.problems.empty() ? "no problem" : report.problems.front());
        }
    }
}

TEST(Curve, ReportsTenLevelMediansAndAgreement) {
    std::vector<CurvePoint> points;
    AddPack(points, LevelPack::HAPPY, 25, [](int n) { return n; });
    const CurveReport report = CheckCurve(points);
    ASSERT_EQ(report.packs.size(), 1u);
    const PackCurve& curve = report.packs[0];
    ASSERT_EQ(curve.stretches.size(), 3u);  // 1-10, 11-20, 21-25
    EXPECT_DOUBLE_EQ(curve.stretches[0][0], 5.5);
    // The last stretch holds five levels, 21-25, and its median is the middle one, 23.
    EXPECT_DOUBLE_EQ(curve.stretches[2][0], 23);
    EXPECT_DOUBLE_EQ(curve.rank[0], 1.0);
    // The steepest step is the largest ratio between neighbouring stretches: 15.5 / 5.5 is about
    // 2.82, against 23 / 15.5, about 1.48.
    EXPECT_DOUBLE_EQ(curve.steepest, 15.5 / 5.5);
    // Effort and grade rise together; a signal that never changes agrees with nothing.
    EXPECT_DOUBLE_EQ(report.agreement[0][1], 1.0);
    EXPECT_DOUBLE_EQ(report.agreement[0][4], 0.0);
}

}  // namespace
}  // namespace vemo::tools
