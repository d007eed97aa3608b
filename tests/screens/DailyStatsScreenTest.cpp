// The puzzle of the day's calendar and the statistics screen, each from a
// seeded save store, and the clear of the puzzle of the day.
#include <gtest/gtest.h>

#include <string>

#include "board/ClearRules.h"
#include "core/CalendarDate.h"
#include "core/DailyRecord.h"
#include "core/PlayerStats.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "screens/StatsController.h"
#include "tests/screens/PlayScreenFixture.h"

namespace vemo {
namespace {

// Seeds the save store, opens the calendar or the statistics scene and reads texts and marks back
// by object name; the rules behind the numbers are also called directly and checked through the
// store. Seeding comes before Open, so that the screen is built from the seeded values. Day turns
// a written date into the day number that the store and the rules work with; it dereferences the
// parsed result at once, so it must be given a valid date.
int Day(const char* date) {
    return DayNumber(*ParseDate(date));
}

class DailyStatsScreen : public PlayScreenFixture {
protected:
    // Hides the inherited Open that takes a level number; here the argument is a scene name. A
    // failed ASSERT ends this helper only, and the calling test runs on.
    void Open(const char* scene) {
        ASSERT_TRUE(engine.LoadScene(scene));
        Frames(2);
        ASSERT_EQ(engine.ActiveSceneName(), scene) << engine.LastLoadError();
    }
    // Marks are told apart by their alpha: above 0 counts as shown, 0 as not shown.
    float MarkAlpha(const std::string& name) const { return Find(name).GetImage()->color.a; }
};

// The clock stands on Saturday 2026-03-14; March 2026 starts on a Sunday, so
// its first day is cell 6 of the Monday-first calendar.
TEST_F(DailyStatsScreen, TheCalendarMarksTheSolvedDaysOfTheMonthAndToday) {
    SecurePlayerPrefs::SetString(VemoData::DailySolved,
                                 DailyRecord::FormatDays({Day("2026-02-28"), Day("2026-03-02"),
                                                          Day("2026-03-12"), Day("2026-03-13")}));
    // The last solved day is yesterday, so the streak of 2 (the 12th and 13th) still stands
    // although today is unsolved.
    SecurePlayerPrefs::SetInt(VemoData::DailyLastDay, Day("2026-03-13"));
    SecurePlayerPrefs::SetInt(VemoData::DailyStreak, 2);
    // Seeded on its own: the four solved days above contain no run of 5, so the caption must come
    // from this stored value.
    SecurePlayerPrefs::SetInt(VemoData::DailyBestStreak, 5);
    Open("Daily");
    // Day d of March sits in cell d + 5: the 2nd in 7, the 14th in 19, the 31st in 36. Cells 5 and
    // 37 lie just outside either end of the month.
    const struct {
        int cell;
        const char* number;  // "" for a cell outside the month
        bool solved, today;
    } cases[] = {
        {5, "", false, false},  // the last of February, solved, is not shown
        {6, "1", false, false},  {7, "2", true, false},   {17, "12", true, false},
        {18, "13", true, false}, {19, "14", false, true}, {36, "31", false, false},
        {37, "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        const std::string i = std::to_string(c.cell);
        EXPECT_EQ(TextOf("CalendarNumber_" + i), c.number);
        // A cell outside the month must be inactive as well as having an empty number.
        EXPECT_EQ(Find("CalendarCell_" + i).ActiveInHierarchy(), *c.number != '\0');
        EXPECT_EQ(MarkAlpha("CalendarMark_" + i) > 0, c.solved);
        EXPECT_EQ(MarkAlpha("CalendarToday_" + i) > 0, c.today);
    }
    EXPECT_EQ(TextOf("MonthCaption"), "March 2026");
    EXPECT_EQ(TextOf("TodayCaption"), "Today: 2026-03-14");
    EXPECT_EQ(TextOf("CurrentStreak"), "Current streak: 2");
    EXPECT_EQ(TextOf("BestStreak"), "Best streak: 5");
    // The 14th is not among the seeded days, so the note stays hidden.
    EXPECT_FALSE(Find("SolvedNote").ActiveInHierarchy());
}

TEST_F(DailyStatsScreen, TodaysPuzzleIsPlayedOnThePlayScreenAndItsClearStampsOnlyToday) {
    Open("Daily");
    engine.Click(Find("PlayTodayButton"));
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Play") << engine.LastLoadError();
    // The chosen day and its level text are found in VemoData's static fields once the play screen
    // is up.
    EXPECT_EQ(VemoData::DailyDay, Day("2026-03-14"));
    EXPECT_FALSE(VemoData::DailyLevelText.empty());
    EXPECT_EQ(TextOf("CurrentLevel"), "Daily 2026-03-14");

    // Yesterday's puzzle finished today is no part of a streak; today's is.
    const engine::DateTime now = engine::DateTime::FromCivil(2026, 3, 14, 10, 0, 0);
    // The order of the three calls matters. With the clock on the 14th, the 13th is refused and
    // stays unsolved, the 14th is stamped once, and repeating it stamps nothing.
    EXPECT_FALSE(ClearRules::StoreDailyClear(Day("2026-03-13"), now).stamped);
    EXPECT_FALSE(DailyRecord::IsSolved(Day("2026-03-13")));
    EXPECT_TRUE(ClearRules::StoreDailyClear(Day("2026-03-14"), now).stamped);
    EXPECT_FALSE(ClearRules::StoreDailyClear(Day("2026-03-14"), now).stamped);
    // The streak is 1 and not 2 because the refused 13th left no mark behind.
    EXPECT_EQ(DailyRecord::Streaks(Day("2026-03-14")).current, 1);
    // A daily clear leaves the progress of this level pack at 0.
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::ClearedJoyLevel, 0), 0);
}

TEST_F(DailyStatsScreen, TheStatisticsShowTheStoresNumbers) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 23);
    SecurePlayerPrefs::SetInt(VemoData::ClearedHappyLevel, 100);
    SecurePlayerPrefs::SetInt(VemoData::ClearedLevel, 4);
    // 3725 s is 3600 + 120 + 5, shown as 1:02:05.
    SecurePlayerPrefs::SetInt(VemoData::PlayedSecondsJoy, 3725);
    SecurePlayerPrefs::SetInt(VemoData::PlayedSecondsJourney, 59);
    // Kept as text and in milliseconds, unlike the pack times, which are whole seconds. It is also
    // not their sum (3725 + 59 = 3784 s), so the Time row has to read this key. Hours run on past
    // 24 instead of turning into days.
    SecurePlayerPrefs::SetString(VemoData::PlayedTime, "90061000");  // 25 h 1 min 1 s
    SecurePlayerPrefs::SetInt(VemoData::HintsUsed, 7);
    SecurePlayerPrefs::SetInt(VemoData::HintsEarned, 12);
    SecurePlayerPrefs::SetInt(VemoData::UndoCount, -3);  // tampered: nothing undone
    SecurePlayerPrefs::SetString(VemoData::DailySolved,
                                 DailyRecord::FormatDays({Day("2026-03-13")}));
    SecurePlayerPrefs::SetInt(VemoData::DailyLastDay, Day("2026-03-13"));
    SecurePlayerPrefs::SetInt(VemoData::DailyStreak, 1);
    SecurePlayerPrefs::SetInt(VemoData::DailyBestStreak, 4);
    SecurePlayerPrefs::SetInt(VemoData::FirstGameDay, Day("2025-11-02"));
    Open("Stats");
    // Relax and Delight are not seeded and must show zeros; ClearedLevel feeds the Journey row.
    const struct {
        const char* row;
        const char* shown;
    } cases[] = {
        {"Joy", "23 / 200   1:02:05"},
        {"Relax", "0 / 200   0:00:00"},
        {"Happy", "100 / 100   0:00:00"},
        {"Delight", "0 / 100   0:00:00"},
        {"Journey", "4 / 200   0:00:59"},
        {"Time", "25:01:01"},
        {"HintsUsed", "7"},
        {"HintsEarned", "12"},
        {"Undos", "0"},
        {"Streak", "1"},
        {"BestStreak", "4"},
        {"FirstGame", "2025-11-02"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextOf(std::string("StatValue_") + c.row), c.shown) << c.row;
    }
}

TEST_F(DailyStatsScreen, TheCountersAddUpAndStopAtTheEndOfTheirRange) {
    // Without an amount, Count adds 1, so the three calls give 1 + 2 + 0 = 3.
    PlayerStats::Count(VemoData::HintsUsed);
    PlayerStats::Count(VemoData::HintsUsed, 2);
    PlayerStats::Count(VemoData::HintsUsed, 0);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::HintsUsed, 0), 3);
    SecurePlayerPrefs::SetInt(VemoData::UndoCount, 2147483600);
    // 2147483600 + 100 would pass the largest 32-bit int by 53; the counter stops at 2147483647
    // instead of wrapping to a negative number.
    PlayerStats::Count(VemoData::UndoCount, 100);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::UndoCount, 0), 2147483647);
    PlayerStats::AddPackSeconds(LevelPack::RELAX, 30);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::PlayedSecondsRelax, 0), 30);
    PlayerStats::StampFirstGame(Day("2026-03-14"));
    // The later stamp must not replace the first one.
    PlayerStats::StampFirstGame(Day("2026-03-15"));
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::FirstGameDay, -1), Day("2026-03-14"));
    // A negative time is shown as zero, with no minus sign.
    EXPECT_EQ(StatsController::FormatSeconds(-5), "0:00:00");
}

}  // namespace
}  // namespace vemo
