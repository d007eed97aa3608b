// The main menu's, the attendance card's and the level grid's rules, without
// the engine.
#include <gtest/gtest.h>

#include <cmath>

#include "core/VemoData.h"
#include "screens/MainRules.h"
#include "screens/SelectRules.h"

namespace vemo {
namespace {

// Either condition is enough alone: three cleared levels open it with six stamps, and seven stamps
// open it with nothing cleared. Six stamps without a cleared level do not.
TEST(MainRules, JourneyOpensWithOneClearedLevelOrSevenStamps) {
    const struct {
        int cleared, days;
        bool open;
    } cases[] = {{0, 0, false}, {0, 6, false}, {0, 7, true},
                 {1, 0, true},  {0, 8, true},  {3, 6, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(MainRules::JourneyUnlocked(c.cleared, c.days), c.open)
            << c.cleared << " cleared, " << c.days << " days";
    }
}

// The title's sway: the most of 160 that keeps both pieces 16 units inside
// the canvas and, when they share rows, 16 apart as they swing towards each
// other.
TEST(MainRules, TheTitleSwaysNoFurtherThanTheCanvasAndTheOtherPieceAllow) {
    using R = engine::CanvasRect;
    // The limit is the smallest free space, never below 0. In the third row the pieces span 100 to
    // 400 and 500 to 800, so the gap of 100 leaves (100 - 16) / 2 = 42 each, less than the 84 free
    // on the left. In the fourth the rows differ, so only the edge counts: 40 - 16 = 24. In the
    // last, 700 + 370 = 1070 passes 1080 - 16 = 1064, so nothing is left.
    const struct {
        R a, b;
        float reach;
    } cases[] = {
        {{410, 36, 260, 260}, {290, 300, 500, 190}, 160},  // stacked: the canvas is far
        {{110, 80, 360, 360}, {470, 170, 520, 200}, 0},    // side by side, touching
        {{100, 0, 300, 200}, {500, 50, 300, 200}, 42},     // side by side: (100 - 16) / 2
        {{40, 0, 200, 100}, {300, 400, 200, 100}, 24},     // stacked, near the left edge
        {{400, 0, 200, 100}, {700, 400, 370, 100}, 0},     // past the right edge
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(MainRules::SwayReach(c.a, c.b, 160, 16, 1080), c.reach)
            << c.a.x << "," << c.b.x;
    }
}

TEST(MainRules, TheRatingPromptAsksThreeTimesThenNeverAgain) {
    // Each asking state has its own total: 0 opens at 10, 2 at 20 and 3 at 30, and one less keeps
    // the prompt shut. State 1 is the settled one, and unknown states such as 4 and -1 are treated
    // like it.
    const struct {
        int state, total;
        bool opens;
    } opens[] = {{0, 9, false}, {0, 10, true},   {2, 19, false},  {2, 20, true},   {3, 29, false},
                 {3, 30, true}, {1, 500, false}, {4, 500, false}, {-1, 500, false}};
    for (const auto& c : opens) {
        EXPECT_EQ(MainRules::RateDialogOpens(c.state, c.total), c.opens)
            << "state " << c.state << ", total " << c.total;
    }
    // "Later" walks 0 -> 2 -> 3 -> 1; anything else settles it.
    EXPECT_EQ(MainRules::RateLaterState(0), 2);
    EXPECT_EQ(MainRules::RateLaterState(2), 3);
    EXPECT_EQ(MainRules::RateLaterState(3), 1);
    EXPECT_EQ(MainRules::RateLaterState(1), 1);
    EXPECT_EQ(MainRules::RateLaterState(7), 1);
}

TEST(MainRules, PacksTheirKeysAndProgressTexts) {
    const auto& packs = MainRules::Packs();
    // One row per pack in the order of Packs(), since the loop below takes its bound from
    // packs.size() and compares by index.
    const struct {
        int size;
        std::string_view countKey, clearedKey;
    } expected[] = {{200, "NumJoyLevel", "ClearedJoyLevel"},
                    {200, "NumRelaxLevel", "ClearedRelaxLevel"},
                    {100, "NumHappyLevel", "ClearedHappyLevel"},
                    {100, "NumDelightLevel", "ClearedDelightLevel"},
                    {200, "NumJourneyLevel", "ClearedLevel"}};
    for (size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(packs[i].size, expected[i].size);
        EXPECT_EQ(packs[i].countKey, expected[i].countKey);
        EXPECT_EQ(packs[i].clearedKey, expected[i].clearedKey);
        // Compares addresses: PackAt has to point into the shared table rather than at a copy.
        EXPECT_EQ(MainRules::PackAt(static_cast<int>(i)), &packs[i]);
    }
    // The nearest indexes outside the table on each side give null, so a caller has to check
    // before using the result.
    EXPECT_EQ(MainRules::PackAt(-1), nullptr);
    EXPECT_EQ(MainRules::PackAt(5), nullptr);

    // The text has two spaces on each side of the slash, and the comparison is exact.
    EXPECT_EQ(MainRules::ProgressText(12, 200), "12  /  200");
    EXPECT_EQ(MainRules::ProgressText(37, 100), "37  /  100");
    EXPECT_EQ(MainRules::ProgressText(0, 200), "0  /  200");

    // New levels are announced while the cleared count is below the pack's size, even at 0, and no
    // longer once they are equal.
    EXPECT_TRUE(MainRules::AnnounceNewLevels(80, 100));
    EXPECT_TRUE(MainRules::AnnounceNewLevels(0, 200));
    EXPECT_FALSE(MainRules::AnnounceNewLevels(100, 100));
}

TEST(MainRules, AchievementsEarnedByATotal) {
    EXPECT_TRUE(MainRules::EarnedAchievements(99).empty());
    EXPECT_EQ(MainRules::EarnedAchievements(100), (std::vector<int>{100}));
    EXPECT_EQ(MainRules::EarnedAchievements(250), (std::vector<int>{100, 200}));
    // The list stops at 500, so a total of 800 earns nothing beyond it.
    EXPECT_EQ(MainRules::EarnedAchievements(800), (std::vector<int>{100, 200, 300, 400, 500}));
}

TEST(MainRules, TheSpinnerTurnsAtAHundredDegreesASecondWithoutStopping) {
    MainRules::Spinner s;
    // Half a second at 100 degrees a second gives 50, on the way to the first target of 180.
    s = MainRules::SpinnerStep(s, 0.5f);
    EXPECT_FLOAT_EQ(s.target, 180);
    EXPECT_FLOAT_EQ(s.angle, 50);
    float turned = 50;
    for (int i = 0; i < 600; ++i) {  // 10 s at 60 frames a second
        const float before = s.angle;
        s = MainRules::SpinnerStep(s, 1.0f / 60);
        float step = s.angle - before;
        // The angle wraps after a full turn, which makes the plain difference negative. Going from
        // 359 to 0.5 gives -358.5, and adding 360 restores the true step of 1.5.
        if (step < 0) {
            step += 360;
        }
        // Never backwards, never faster; a frame that lands on 180 or 360
        // may be a hair short of a full step.
        EXPECT_GT(step, 0) << "frame " << i << " at " << before;
        // A full step is 100 / 60, about 1.67 degrees. The small allowance is for float rounding.
        EXPECT_LE(step, 100.0f / 60 + 1e-3) << "frame " << i << " at " << before;
        turned += step;
    }
    // The ideal is 50 + 10 * 100 = 1050. On the way the spinner passes five multiples of 180 and
    // can lose at most one step of 1.67 at each, about 8.3 in all, which the tolerance of 10
    // covers.
    EXPECT_NEAR(turned, 1050, 10);
}

TEST(AttendanceRules, TheCardOpensOncePerDayForAPlayerOnTheWay) {
    using engine::DateTime;
    const DateTime april10 = DateTime::FromCivil(2026, 4, 10, 9, 0, 0);  // day 100
    // lastDay is a day of the year and lastDate the same day as a year-month-day number, with 0
    // when none was kept. A kept date decides alone: day 250 differs from today's day 100, yet
    // 20260907 is later than 20260410, so the card stays shut. Without a date the two days of the
    // year are compared instead.
    const struct {
        int total, journey, days, lastDay, lastDate;
        DateTime today;
        bool opens;
        const char* why;
    } cases[] = {
        {4, 0, 0, 0, 0, april10, false, "four cleared levels are too few"},
        {5, 0, 0, 0, 0, april10, true, "the fifth cleared level starts it"},
        {5, 0, 1, 100, 20260410, april10, false, "today has its stamp"},
        {9, 0, 6, 98, 20260408, april10, true, "a day missed does not matter"},
        {9, 0, 7, 98, 20260408, april10, false, "seven stamps end it"},
        {9, 1, 3, 98, 20260408, april10, false, "a cleared JOURNEY level ends it"},
        {9, 0, 3, 366, 20251231, DateTime::FromCivil(2026, 1, 1), true, "a new year"},
        // The clock cannot be gamed: only a later date than the last stamp's
        // stamps, so a clock set back (or switched to and fro) gives nothing.
        {9, 0, 3, 101, 20260411, april10, false, "a clock set back a day"},
        {9, 0, 3, 250, 20260907, april10, false, "a clock set back to a bigger day of the year"},
        {9, 0, 3, 100, 20250410, april10, true, "the same day of a later year is a later date"},
        // A store from before the date was kept goes by the day of the year.
        {9, 0, 3, 100, 0, april10, false, "no date kept, the same day of the year"},
        {9, 0, 3, 99, 0, april10, true, "no date kept, another day of the year"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            MainRules::AttendanceOpens(c.total, c.journey, c.days, c.lastDay, c.lastDate, c.today),
            c.opens)
            << c.why;
    }
    // 2026 * 10000 + 12 * 100 + 25 = 20261225. With the year leading, a later date is always a
    // larger number, which is what lets the card compare dates as integers. The time of day plays
    // no part.
    EXPECT_EQ(MainRules::DateNumber(DateTime::FromCivil(2026, 12, 25, 23, 59, 59)), 20261225);
}

TEST(SelectRules, TheGradientAtItsBreakpoints) {
    using SelectRules::Rgb8;
    // Channels move by 3 per index in legs of 51. Index 51 ends the first leg with green at 100 +
    // 51 * 3 = 253, and index 52 starts the next with green at 255 and red down to 252. The pairs
    // 51/52, 102/103, 153/154 and 204/205 pin these joins. From 154 to 204 two channels move at
    // once: index 199 is 46 steps in, so red is 100 + 138 = 238 and green 255 - 138 = 117.
    const struct {
        int index;
        Rgb8 colour;
    } cases[] = {
        {0, {255, 100, 100}},   {51, {255, 253, 100}},  {52, {252, 255, 100}},
        {99, {111, 255, 100}},  {102, {102, 255, 100}}, {103, {100, 255, 103}},
        {153, {100, 255, 253}}, {154, {103, 252, 255}}, {199, {238, 117, 255}},
        {204, {253, 102, 255}}, {205, {255, 100, 252}}, {254, {255, 100, 105}},
    };
    for (const auto& c : cases) {
        const Rgb8 got = SelectRules::LevelGradient(c.index);
        EXPECT_EQ(got, c.colour) << "index " << c.index << ": " << got.r << ", " << got.g << ", "
                                 << got.b;
    }
    // Every channel stays between 100 and 255 over the whole range.
    for (int i = 0; i < 255; ++i) {
        const Rgb8 c = SelectRules::LevelGradient(i);
        for (int v : {c.r, c.g, c.b}) {
            EXPECT_GE(v, 100) << i;
            EXPECT_LE(v, 255) << i;
        }
    }
}

TEST(SelectRules, LooksHeightAndScrollOfTheGrid) {
    // The first argument is an index from 0 and the second a count of cleared levels. An index
    // below the count is cleared, one equal to it is current and one above it is locked.
    EXPECT_EQ(SelectRules::LookOf(0, 0), SelectRules::LevelLook::Current);
    EXPECT_EQ(SelectRules::LookOf(1, 0), SelectRules::LevelLook::Locked);
    EXPECT_EQ(SelectRules::LookOf(4, 5), SelectRules::LevelLook::Cleared);
    EXPECT_EQ(SelectRules::LookOf(5, 5), SelectRules::LevelLook::Current);
    EXPECT_EQ(SelectRules::LookOf(199, 200), SelectRules::LevelLook::Cleared);

    const float row = 160 + 30;
    // The height is the whole rows plus two: 100 / 5 + 2 = 22. With three columns 200 / 3 is cut
    // to 66, which gives 68.
    EXPECT_FLOAT_EQ(SelectRules::GridHeight(160, 30, 100, 5), 22 * row);
    EXPECT_FLOAT_EQ(SelectRules::GridHeight(160, 30, 200, 5), 42 * row);
    EXPECT_FLOAT_EQ(SelectRules::GridHeight(160, 30, 200, 3), 68 * row);
    // The expected rows follow level / 5 - 1 in whole numbers, held at 0. Level 9 gives 1 - 1 = 0,
    // level 10 gives 1, and level 37 gives 7 - 1 = 6.
    const struct {
        int level, rows;
    } scrolls[] = {{1, 0}, {3, 0}, {9, 0}, {10, 1}, {37, 6}, {200, 39}};
    for (const auto& c : scrolls) {
        EXPECT_FLOAT_EQ(SelectRules::GridScroll(160, 30, c.level, 5), c.rows * row)
            << "level " << c.level;
    }
}

TEST(SelectRules, PackTerms) {
    EXPECT_EQ(SelectRules::PackTerm(LevelPack::JOY), "Joy Pack");
    EXPECT_EQ(SelectRules::PackTerm(LevelPack::DELIGHT), "Delight Pack");
    EXPECT_EQ(SelectRules::PackTerm(LevelPack::JOURNEY), "Journey Pack");
    // Keeps the two sources of the pack names in step: a term changed in Packs() has to change in
    // PackTerm as well.
    for (const auto& pack : MainRules::Packs()) {
        EXPECT_EQ(SelectRules::PackTerm(pack.pack), pack.term);
    }
}

}  // namespace
}  // namespace vemo
