/*
 * Supplies game time from two sources, one stepped by hand and one read from the operating system.
 * SystemClock takes elapsed seconds from the steady clock and dates from the system clock, so
 * changing the device's date does not disturb elapsed time.
 */
#include "platform/engine/Clock.h"

#include <chrono>
#include <ctime>

namespace vemo::engine {

void ManualClock::Advance(double seconds) {
    // Zero and negative steps are dropped, which keeps Seconds() from going backwards.
    if (seconds <= 0.0) {
        return;
    }
    seconds_ += seconds;
    now_ = now_ + TimeSpan::FromSeconds(seconds);
}

namespace {
double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

SystemClock::SystemClock() : origin_(MonotonicSeconds()) {}

double SystemClock::Seconds() const {
    return MonotonicSeconds() - origin_;
}

DateTime SystemClock::Now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto sub = duration_cast<microseconds>(now.time_since_epoch()) % seconds(1);
    DateTime dt = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                      local.tm_hour, local.tm_min, local.tm_sec);
    // One microsecond is 10 ticks, so 250,000 microseconds past the second add 2,500,000.
    dt.ticks += sub.count() * 10;
    return dt;
}

TimeSpan SystemClock::UtcOffset() const {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return TimeSpan::FromSeconds(static_cast<double>(local.tm_gmtoff));
}

}  // namespace vemo::engine
