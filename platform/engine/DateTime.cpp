/*
 * Converts between tick counts and calendar fields, with day numbers counted from 0001-01-01 as
 * the middle step. FromCivil turns a date into a day number and adds the time of day; the getters
 * split the ticks into day and time of day again on each call, with nothing cached. Parse uses
 * both directions to reject dates that do not exist.
 */
#include "platform/engine/DateTime.h"

#include <cmath>
#include <cstdio>

namespace vemo::engine {

namespace {

// Days from 0001-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm,
// shifted from the Unix epoch to year 1).
constexpr int64_t kDaysFrom0001To1970 = 719162;

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so January and February belong to the year before and a leap day
    // comes last. For 0001-01-01, y becomes 0, doy and doe are 306, and 306 - 719468 + 719162
    // gives day 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + kDaysFrom0001To1970;
}

struct Civil {
    int64_t year;
    unsigned month;
    unsigned day;
};

Civil CivilFromDays(int64_t days) {
    int64_t z = days - kDaysFrom0001To1970 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. Day 1460, the leap day that closes a
    // four-year run, gives 1459 / 365 = 3 and so stays in year 3.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}

// Rounds down, not toward zero, so ticks below zero still get a time of day from 0 up: tick -1 is
// day -1, and TimeOfDay gives the last tick of that day.
int64_t Days(int64_t ticks) {
    return ticks >= 0 ? ticks / TimeSpan::TicksPerDay
                      : -((-ticks + TimeSpan::TicksPerDay - 1) / TimeSpan::TicksPerDay);
}

int64_t TimeOfDay(int64_t ticks) {
    return ticks - Days(ticks) * TimeSpan::TicksPerDay;
}

}  // namespace

// Rounds before scaling, so 0.4 ms becomes 0 ticks, whereas FromSeconds(0.0004) keeps 4,000.
TimeSpan TimeSpan::FromMilliseconds(double ms) {
    return TimeSpan{static_cast<int64_t>(std::round(ms)) * TicksPerMillisecond};
}

TimeSpan TimeSpan::FromSeconds(double s) {
    return TimeSpan{static_cast<int64_t>(std::llround(s * TicksPerSecond))};
}

std::string TimeSpan::ToString() const {
    // Work on the magnitude in unsigned arithmetic so INT64_MIN has no overflow.
    const bool negative = ticks < 0;
    const uint64_t t = negative ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
    const uint64_t days = t / TicksPerDay;
    const uint64_t hours = t / TicksPerHour % 24;
    const uint64_t minutes = t / TicksPerMinute % 60;
    const uint64_t seconds = t / TicksPerSecond % 60;
    const uint64_t fraction = t % TicksPerSecond;
    std::string out = negative ? "-" : "";
    char buf[64];
    if (days != 0) {
        std::snprintf(buf, sizeof buf, "%llu.", static_cast<unsigned long long>(days));
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(hours),
                  static_cast<unsigned long long>(minutes),
                  static_cast<unsigned long long>(seconds));
    out += buf;
    if (fraction != 0) {
        // Padded to seven digits because the fraction counts ticks: 5 ticks print as .0000005, and
        // 1.5 seconds as 00:00:01.5000000.
        std::snprintf(buf, sizeof buf, ".%07llu", static_cast<unsigned long long>(fraction));
        out += buf;
    }
    return out;
}

// Checks no ranges: a day or time past its end runs on into the next unit, so 2026-02-30 becomes 2
// March. Parse relies on this, comparing month and day afterwards.
DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return DateTime{days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                    minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond};
}

bool DateTime::Parse(const std::string& text, DateTime& out) {
    int y, mo, d, h, mi, s;
    char sep;
    int consumed = 0;
    // %n does not count toward the 7; it records how far the match got, so trailing text fails the
    // size test.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &s,
                    &consumed) != 7 ||
        static_cast<size_t>(consumed) != text.size() || (sep != 'T' && sep != ' ')) {
        return false;
    }
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59) {
        return false;
    }
    const DateTime candidate = FromCivil(y, mo, d, h, mi, s);
    if (candidate.Month() != mo || candidate.Day() != d) {
        return false;  // 2026-02-30 and the like
    }
    out = candidate;
    return true;
}

int DateTime::Year() const {
    return static_cast<int>(CivilFromDays(Days(ticks)).year);
}
int DateTime::Month() const {
    return static_cast<int>(CivilFromDays(Days(ticks)).month);
}
int DateTime::Day() const {
    return static_cast<int>(CivilFromDays(Days(ticks)).day);
}
int DateTime::Hour() const {
    return static_cast<int>(TimeOfDay(ticks) / TimeSpan::TicksPerHour);
}
int DateTime::Minute() const {
    return static_cast<int>(TimeOfDay(ticks) / TimeSpan::TicksPerMinute % 60);
}
int DateTime::Second() const {
    return static_cast<int>(TimeOfDay(ticks) / TimeSpan::TicksPerSecond % 60);
}

// 1 January is zero days from itself, hence the + 1; 1 February gives 31 + 1 = 32.
int DateTime::DayOfYear() const {
    const Civil c = CivilFromDays(Days(ticks));
    return static_cast<int>(Days(ticks) - DaysFromCivil(c.year, 1, 1)) + 1;
}

std::string DateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", Year(), Month(), Day(), Hour(),
                  Minute(), Second());
    return buf;
}

}  // namespace vemo::engine
