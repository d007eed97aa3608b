// The one clock of the game. Game code asks it for the time; the real back end
// reads the system clocks, tests and scripted runs step a ManualClock.
#pragma once

#include "platform/engine/DateTime.h"

namespace vemo::engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds since the clock started; never goes backwards.
    virtual double Seconds() const = 0;
    // Local calendar date-time now.
    virtual DateTime Now() const = 0;
    // Local time minus UTC now (what a date stamped in UTC needs).
    virtual TimeSpan UtcOffset() const { return {}; }
};

// Time that moves only when told to: Advance moves the monotonic time and the
// local date-time together; SetNow pins the date-time without touching the
// monotonic time (it may jump back, as a player's clock can).
class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime start = DateTime::FromCivil(2026, 1, 1, 12, 0, 0))
        : now_(start) {}

    double Seconds() const override { return seconds_; }
    DateTime Now() const override { return now_; }

    void Advance(double seconds);
    void SetNow(DateTime now) { now_ = now; }
    TimeSpan UtcOffset() const override { return offset_; }
    void SetUtcOffset(TimeSpan offset) { offset_ = offset; }

private:
    double seconds_ = 0.0;
    DateTime now_;
    TimeSpan offset_{};
};

// The operating system's monotonic clock and local time zone.
class SystemClock final : public Clock {
public:
    SystemClock();
    double Seconds() const override;
    DateTime Now() const override;
    TimeSpan UtcOffset() const override;

private:
    double origin_;
};

}  // namespace vemo::engine
