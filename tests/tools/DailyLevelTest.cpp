#include "tools/DailyLevel.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "tools/Curve.h"
#include "tools/LevelCheck.h"

namespace vemo::tools {
namespace {

uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (const unsigned char ch : text) {
        h ^= ch;
        h *= 0x100000001b3ULL;
    }
    return h;
}

TEST(DailyLevel, ReadsOnlyRealDates) {
    struct Case {
        const char* text;
        bool ok;
        int weekday;  // 0 Monday
    };
    const Case cases[] = {
        {"2000-01-01", true, 5},  {"2026-12-25", true, 4},   {"2024-02-29", true, 3},
        {"2100-03-01", true, 0},  {"2027-02-29", false, 0},  {"2100-02-29", false, 0},
        {"2026-13-01", false, 0}, {"2026-04-31", false, 0},  {"1999-12-31", false, 0},
        {"2026-1-01", false, 0},  {"2026-01-01x", false, 0}, {"+026-01-01", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = ParseDate(c.text);
        ASSERT_EQ(date.has_value(), c.ok);
        if (date) {
            EXPECT_EQ(FormatDate(*date), c.text);
            EXPECT_EQ(Weekday(*date), c.weekday);
        }
    }
    EXPECT_EQ(DayNumber({2001, 1, 1}) - DayNumber({2000, 1, 1}), 366);
}

// The same date makes the same file on every machine and build: these
// fingerprints were taken once and must never move (a change of the daily
// generator changes every player's puzzle of the day).
TEST(DailyLevel, IsTheSameForEveryPlayerOnADate) {
    struct Case {
        const char* date;
        uint64_t fingerprint;
    };
    const Case cases[] = {
        {"2026-12-21", 0x2e770cf84d205281ULL}, {"2026-12-22", 0x58c47dab5b0fdb86ULL},
        {"2026-12-23", 0xbccb8e05486a6be4ULL}, {"2026-12-24", 0xb48f9b7c0df4fce0ULL},
        {"2026-12-25", 0x4d0a620d58f91048ULL}, {"2026-12-26", 0x9f5274b16f1645ddULL},
        {"2026-12-27", 0xc1a505e5c8ff2e77ULL}, {"2024-02-29", 0x114dc0db42400711ULL},
        {"2000-01-01", 0x5cbad0588d17f8e6ULL}, {"2031-07-15", 0xac1dec156fb4fc20ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const std::string text = FormatLevelText(MakeDailyLevel(*ParseDate(c.date)).layout);
        char shown[32];
        std::snprintf(shown, sizeof shown, "0x%016" PRIx64, Fnv1a(text));
        EXPECT_EQ(Fnv1a(text), c.fingerprint) << shown;
        EXPECT_EQ(FormatLevelText(MakeDailyLevel(*ParseDate(c.date)).layout), text);
    }
}

// Every day's puzzle passes the shipped levels' own bars with one solution,
// and over four weeks each day of the week is harder than the one before it
// in median effort.
TEST(DailyLevel, HasOneSolutionAndGetsHarderThroughTheWeek) {
    std::array<std::vector<double>, 7> byWeekday;
    for (int day = 0; day < 28; ++day) {
        CalendarDate date{2027, 3, 1 + day};  // 2027-03-01 is a Monday
        SCOPED_TRACE(FormatDate(date));
        const DailyLevel daily = MakeDailyLevel(date);
        const LevelReport report =
            CheckLevel(FormatLevelText(daily.layout), FormatDate(date), LevelPack::JOURNEY, 1);
        EXPECT_TRUE(report.problems.empty()) << report.problems.front();
        EXPECT_EQ(report.solve.solutions, 1);
        EXPECT_FALSE(report.rating.ForcedOnly());
        byWeekday[static_cast<size_t>(Weekday(date))].push_back(
            static_cast<double>(daily.signals.effort));
    }
    ASSERT_EQ(Weekday({2027, 3, 1}), 0);
    for (size_t d = 1; d < 7; ++d) {
        EXPECT_GT(Median(byWeekday[d]), Median(byWeekday[d - 1])) << "weekday " << d;
    }
}

}  // namespace
}  // namespace vemo::tools
