// The player's record of the puzzle of the day: which days were solved, the
// streak of days in a row and the best streak.
//
// Only the day the clock shows counts, and only when it is later than the
// last day stamped, so setting the clock back never fills a gap (the same
// rule as the attendance stamps): a past day's puzzle can be played, but it
// is no part of any streak. The days are numbered from 2000-01-01
// (core/CalendarDate.h); the store keeps the last DailyRecord::Kept of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemo {

struct DailyStreaks {
    int current = 0;  // days in a row up to today (or yesterday, still open)
    int best = 0;
};

// What the cloud saved game carries of it: the last day stamped, the run of
// days in a row that ends there, and the best streak.
struct DailyCloud {
    int lastDay = 0;
    int run = 0;
    int best = 0;
    friend bool operator==(const DailyCloud&, const DailyCloud&) = default;
};

class DailyRecord {
public:
    static constexpr int Kept = 400;

    // The solved days, ascending, as stored.
    static std::vector<int> SolvedDays();
    static bool IsSolved(int day);
    // Stamps `today` as solved; false (and nothing stored) when `today` is
    // not later than the last day stamped.
    static bool RecordSolved(int today);
    static DailyStreaks Streaks(int today);

    // The cloud's part; nothing for a player who never solved one.
    static std::optional<DailyCloud> ForCloud();
    // Takes in what the cloud knows and the store does not: a later run of
    // days and a better best. True when anything was stored.
    static bool MergeFromCloud(const DailyCloud& cloud);

    // The stored text of the days, and its reading (bounded, ascending,
    // each day once; anything else in it is passed over).
    static std::string FormatDays(const std::vector<int>& days);
    static std::vector<int> ParseDays(std::string_view text);
    // The run of days in a row that ends at `last` (0 when `last` is not among them).
    static int RunEndingAt(const std::vector<int>& days, int last);
};

}  // namespace vemo
