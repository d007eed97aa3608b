// Calendar days as the puzzle of the day counts them: a date of the years
// 2000 to 9999, its weekday and its number of days since 2000-01-01. Whole
// numbers only, so every machine counts alike.
#pragma once

#include <optional>
#include <string>

namespace vemo {

struct CalendarDate {
    int year = 0, month = 0, day = 0;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// "YYYY-MM-DD", a real day of the years 2000 to 9999; nothing otherwise.
std::optional<CalendarDate> ParseDate(const std::string& text);
std::string FormatDate(const CalendarDate& date);
// Days since 2000-01-01 (day 0).
int DayNumber(const CalendarDate& date);
// The date of a day number (0 or more).
CalendarDate DateOfDay(int dayNumber);
// 0 Monday ... 6 Sunday.
int Weekday(const CalendarDate& date);
int DaysInMonth(int year, int month);

}  // namespace vemo
