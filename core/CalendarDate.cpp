/*
 * Converts calendar dates to day numbers counted from 2000-01-01 and back, and to text and back.
 * ParseDate checks what comes from outside. DayNumber, Weekday and DaysInMonth take the month as
 * given, so they rely on a date that passed ParseDate or came from DateOfDay.
 */
#include "core/CalendarDate.h"

namespace vemo {

namespace {

bool Leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, since it indexes the table directly.
    return month == 2 && Leap(year) ? 29 : days[month - 1];
}

std::optional<CalendarDate> ParseDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < lengths[i]; ++k) {
            const char ch = text[static_cast<size_t>(starts[i] + k)];
            if (ch < '0' || ch > '9')
                return std::nullopt;
            parts[i] = parts[i] * 10 + (ch - '0');
        }
    }
    const CalendarDate date{parts[0], parts[1], parts[2]};
    // The month range is tested before DaysInMonth runs, because || stops at the first true part.
    // "2023-02-29" fails here, as 29 is above 28.
    if (date.year < 2000 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month)) {
        return std::nullopt;
    }
    return date;
}

std::string FormatDate(const CalendarDate& date) {
    std::string text = std::to_string(date.year) + "-";
    text += (date.month < 10 ? "0" : "") + std::to_string(date.month) + "-";
    text += (date.day < 10 ? "0" : "") + std::to_string(date.day);
    return text;
}

// 2000-03-01 gives 31 + 29 + 1 - 1 = 60.
int DayNumber(const CalendarDate& date) {
    int days = 0;
    for (int y = 2000; y < date.year; ++y)
        days += Leap(y) ? 366 : 365;
    for (int m = 1; m < date.month; ++m)
        days += DaysInMonth(date.year, m);
    return days + date.day - 1;
}

int Weekday(const CalendarDate& date) {
    // 2000-01-01 was a Saturday (5 counting from Monday).
    return (DayNumber(date) + 5) % 7;
}

// Undoes DayNumber by taking off whole years, then whole months: 60 leaves 29 after January and 0
// after February, so 2000-03-01. A negative number gives 2000-01-01.
CalendarDate DateOfDay(int dayNumber) {
    CalendarDate date{2000, 1, 1};
    int left = dayNumber < 0 ? 0 : dayNumber;
    while (left >= (Leap(date.year) ? 366 : 365)) {
        left -= Leap(date.year) ? 366 : 365;
        ++date.year;
    }
    while (left >= DaysInMonth(date.year, date.month)) {
        left -= DaysInMonth(date.year, date.month);
        ++date.month;
    }
    date.day = 1 + left;
    return date;
}

}  // namespace vemo
