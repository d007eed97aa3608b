#include "core/DailyRecord.h"

#include "CoreFixture.h"
#include "core/CalendarDate.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"

namespace vemo {
namespace {

using DailyRecordTest = CoreFixture;

int Day(const char* date) {
    return DayNumber(*ParseDate(date));
}

TEST(CalendarDate, CountsDaysAndWeekdays) {
    const struct {
        const char* date;
        int dayNumber;
        int weekday;  // 0 Monday
    } cases[] = {
        {"2000-01-01", 0, 5},    {"2000-03-01", 60, 2},   {"2001-01-01", 366, 0},
        {"2026-12-25", 9855, 4}, {"2024-02-29", 8825, 3}, {"2100-03-01", 36584, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        const CalendarDate date = *ParseDate(c.date);
        EXPECT_EQ(DayNumber(date), c.dayNumber);
        EXPECT_EQ(Weekday(date), c.weekday);
        EXPECT_EQ(DateOfDay(c.dayNumber), date);
    }
    EXPECT_FALSE(ParseDate("2100-02-29"));
}

TEST_F(DailyRecordTest, StreaksCountDaysInARowAndTheClockCannotFakeThem) {
    const int mon = Day("2026-12-21");
    EXPECT_EQ(DailyRecord::Streaks(mon).current, 0);
    EXPECT_FALSE(DailyRecord::ForCloud());
    EXPECT_TRUE(DailyRecord::RecordSolved(mon));
    EXPECT_TRUE(DailyRecord::RecordSolved(mon + 1));
    EXPECT_TRUE(DailyRecord::RecordSolved(mon + 2));
    EXPECT_EQ(DailyRecord::Streaks(mon + 2).current, 3);
    // Still open the day after; broken the day after that.
    EXPECT_EQ(DailyRecord::Streaks(mon + 3).current, 3);
    EXPECT_EQ(DailyRecord::Streaks(mon + 4).current, 0);
    EXPECT_EQ(DailyRecord::Streaks(mon + 4).best, 3);
    // Twice on one day counts once; a clock set back to fill Friday's gap,
    // or to any earlier day, stamps nothing.
    EXPECT_FALSE(DailyRecord::RecordSolved(mon + 2));
    EXPECT_TRUE(DailyRecord::RecordSolved(mon + 5));
    EXPECT_FALSE(DailyRecord::RecordSolved(mon + 4));
    EXPECT_FALSE(DailyRecord::RecordSolved(mon - 10));
    EXPECT_FALSE(DailyRecord::IsSolved(mon + 4));
    EXPECT_TRUE(DailyRecord::IsSolved(mon + 5));
    EXPECT_EQ(DailyRecord::Streaks(mon + 5).current, 1);
    EXPECT_EQ(DailyRecord::Streaks(mon + 5).best, 3);
    // Looked at with the clock set back, the streak is what it was, no longer.
    EXPECT_EQ(DailyRecord::Streaks(mon).current, 1);
    EXPECT_EQ(DailyRecord::ForCloud(), (DailyCloud{mon + 5, 1, 3}));
}

TEST_F(DailyRecordTest, TheStoredDaysAreBoundedAndReadWithCare) {
    EXPECT_EQ(DailyRecord::ParseDays("5,3,x,3,-1,4,,9999999"), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(DailyRecord::FormatDays({3, 4, 5}), "3,4,5");
    for (int d = 0; d < DailyRecord::Kept + 30; ++d) {
        ASSERT_TRUE(DailyRecord::RecordSolved(1000 + d));
    }
    const std::vector<int> days = DailyRecord::SolvedDays();
    ASSERT_EQ(days.size(), static_cast<size_t>(DailyRecord::Kept));
    EXPECT_EQ(days.front(), 1030);
    EXPECT_EQ(DailyRecord::Streaks(1000 + DailyRecord::Kept + 29).best, DailyRecord::Kept + 30);
    // A tampered entry reads as no days, and the next stamp still works.
    SecurePlayerPrefs::SetString(VemoData::DailySolved, "garbage");
    EXPECT_TRUE(DailyRecord::SolvedDays().empty());
    EXPECT_EQ(DailyRecord::Streaks(5000).best, DailyRecord::Kept + 30);
}

TEST_F(DailyRecordTest, TheCloudAddsALaterRunAndABetterBestAndNothingElse) {
    const int day = Day("2027-01-10");
    ASSERT_TRUE(DailyRecord::RecordSolved(day - 1));
    ASSERT_TRUE(DailyRecord::RecordSolved(day));
    // Another device solved the next three days, after a best of 9.
    EXPECT_TRUE(DailyRecord::MergeFromCloud({day + 3, 3, 9}));
    EXPECT_EQ(DailyRecord::Streaks(day + 3).current, 5);
    EXPECT_EQ(DailyRecord::Streaks(day + 3).best, 9);
    EXPECT_FALSE(DailyRecord::RecordSolved(day + 3));
    // An older or equal cloud changes nothing.
    EXPECT_FALSE(DailyRecord::MergeFromCloud({day + 3, 5, 9}));
    EXPECT_FALSE(DailyRecord::MergeFromCloud({day - 5, 1, 2}));
    EXPECT_FALSE(DailyRecord::MergeFromCloud({-4, 1, 2}));
    // A run longer than the days kept fills no more than them.
    EXPECT_TRUE(DailyRecord::MergeFromCloud({day + 2000, 100000, 100000}));
    EXPECT_EQ(DailyRecord::SolvedDays().size(), static_cast<size_t>(DailyRecord::Kept));
}

}  // namespace
}  // namespace vemo
