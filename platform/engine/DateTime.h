// Time values of the engine: a span of 100-nanosecond ticks and a local
// calendar date-time counted in the same ticks from 0001-01-01 00:00:00.
#pragma once

#include <cstdint>
#include <string>

namespace vemo::engine {

struct TimeSpan {
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    int64_t ticks = 0;

    static constexpr TimeSpan FromTicks(int64_t t) { return TimeSpan{t}; }
    // Rounds to the nearest whole millisecond, halves away from zero.
    static TimeSpan FromMilliseconds(double ms);
    static TimeSpan FromSeconds(double s);

    constexpr double TotalMilliseconds() const {
        return static_cast<double>(ticks) / TicksPerMillisecond;
    }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks) / TicksPerSecond; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks) / TicksPerMinute; }

    // "[-][d.]hh:mm:ss[.fffffff]": days only when there are whole days, the
    // seven-digit fraction only when it is not zero.
    std::string ToString() const;

    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return {a.ticks + b.ticks}; }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return {a.ticks - b.ticks}; }
    friend constexpr auto operator<=>(TimeSpan a, TimeSpan b) = default;
};

struct DateTime {
    // Ticks since 0001-01-01 00:00:00 local time; zero is "no time yet".
    int64_t ticks = 0;

    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0);
    // Parses "YYYY-MM-DDTHH:MM:SS" (the 'T' may also be a space); false when malformed.
    static bool Parse(const std::string& text, DateTime& out);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // 1 to 366.
    int DayOfYear() const;
    // "YYYY-MM-DDTHH:MM:SS"
    std::string ToString() const;

    friend constexpr TimeSpan operator-(DateTime a, DateTime b) { return {a.ticks - b.ticks}; }
    friend constexpr DateTime operator+(DateTime a, TimeSpan b) { return {a.ticks + b.ticks}; }
    friend constexpr auto operator<=>(DateTime a, DateTime b) = default;
};

}  // namespace vemo::engine
