/*
 * Pins the date type at its edges: calendar dates become ticks and split back into fields, text
 * parses strictly and prints in one form, and the manual clock moves elapsed seconds and the date
 * by separate rules.
 */
#include "platform/engine/DateTime.h"

#include <gtest/gtest.h>

#include "platform/engine/Clock.h"

namespace vemo::engine {
namespace {

TEST(DateTime, CalendarFieldsAndDayOfYear) {
    // March 1 is day 61 in 2024 (31 + 29 + 1) but 60 in 2023; 1900 has 365 days, as a century year
    // is a leap year only when divisible by 400, like 2000.
    const struct {
        int y, m, d, dayOfYear;
    } cases[] = {
        {2026, 1, 1, 1},     {2026, 12, 31, 365}, {2024, 12, 31, 366},
        {2024, 3, 1, 61},    {2023, 3, 1, 60},    {2000, 2, 29, 60},
        {1900, 12, 31, 365}, {1, 1, 1, 1},        {9999, 12, 31, 365},
    };
    for (const auto& c : cases) {
        const DateTime t = DateTime::FromCivil(c.y, c.m, c.d, 23, 59, 58);
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.m);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), 23);
        EXPECT_EQ(t.Minute(), 59);
        EXPECT_EQ(t.Second(), 58);
        EXPECT_EQ(t.DayOfYear(), c.dayOfYear) << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_EQ(DateTime::FromCivil(1, 1, 1).ticks, 0);
}

TEST(DateTime, ParseAndPrint) {
    DateTime t;
    ASSERT_TRUE(DateTime::Parse("2026-12-22T19:56:28", t));
    EXPECT_EQ(t.ToString(), "2026-12-22T19:56:28");
    EXPECT_EQ(t.DayOfYear(), 356);
    ASSERT_TRUE(DateTime::Parse("2024-02-29 00:00:00", t));
    // Parsing takes "T" or a space between date and time, but no missing time, no hour 24 and no
    // zone suffix.
    for (const char* bad : {"2026-02-30T00:00:00", "2026-13-01T00:00:00", "2026-12-22", "",
                            "2026-12-22T24:00:00", "2026-12-22T10:00:00Z", "x026-12-22T10:00:00"}) {
        EXPECT_FALSE(DateTime::Parse(bad, t)) << bad;
    }
}

TEST(ManualClock, AdvanceMovesBothTimesAndSetNowOnlyTheDate) {
    // One second before the new year, so 1.5 seconds must carry into the next day and year.
    ManualClock clock(DateTime::FromCivil(2026, 12, 31, 23, 59, 59));
    clock.Advance(1.5);
    EXPECT_DOUBLE_EQ(clock.Seconds(), 1.5);
    EXPECT_EQ(clock.Now().Year(), 2027);
    EXPECT_EQ(clock.Now().DayOfYear(), 1);
    clock.SetNow(DateTime::FromCivil(2020, 1, 1));
    EXPECT_DOUBLE_EQ(clock.Seconds(), 1.5);
    clock.Advance(-3);  // time never runs backwards
    EXPECT_DOUBLE_EQ(clock.Seconds(), 1.5);
}

}  // namespace
}  // namespace vemo::engine
