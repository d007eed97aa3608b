/*
 * Keeps the solved days as one text, and beside it the last day stamped, the run that ends there
 * and the best run. RecordSolved and MergeFromCloud read this state, work out the new one and
 * write it back through Store, while Streaks and ForCloud only read. The lists of days built here
 * stay ascending with no day twice, because each day goes in through Insert; the binary searches
 * depend on that order.
 */
#include "core/DailyRecord.h"

#include <algorithm>

#include "core/NumberText.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"

namespace vemo {

namespace {

// Day 3 000 000 is in the 84th century: a larger number is not ours.
constexpr int kLastDay = 3'000'000;

// The streak is stored apart from the days: it may be longer than the days kept.
void Store(std::vector<int> days, int lastDay, int run, int best) {
    // The list is ascending, so the days cut from the front are the oldest.
    if (days.size() > static_cast<size_t>(DailyRecord::Kept)) {
        days.erase(days.begin(), days.end() - DailyRecord::Kept);
    }
    SecurePlayerPrefs::SetString(VemoData::DailySolved, DailyRecord::FormatDays(days));
    SecurePlayerPrefs::SetInt(VemoData::DailyLastDay, lastDay);
    SecurePlayerPrefs::SetInt(VemoData::DailyStreak, run);
    SecurePlayerPrefs::SetInt(VemoData::DailyBestStreak, best);
}

// Puts the day at its sorted place; a day already there leaves the list as it was.
void Insert(std::vector<int>& days, int day) {
    const auto at = std::lower_bound(days.begin(), days.end(), day);
    if (at == days.end() || *at != day) {
        days.insert(at, day);
    }
}

}  // namespace

std::string DailyRecord::FormatDays(const std::vector<int>& days) {
    std::string text;
    for (const int day : days) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(day);
    }
    return text;
}

// An empty text splits into one empty field, which is no number, so it gives an empty list.
std::vector<int> DailyRecord::ParseDays(std::string_view text) {
    std::vector<int> days;
    size_t read = 0;
    for (const std::string_view field : SplitFields(text, ',')) {
        // Counts fields good or bad, so at most 800 are looked at however long the text is. Store
        // writes no more than 400.
        if (++read > static_cast<size_t>(2 * Kept)) {
            break;
        }
        const std::optional<int32_t> day = ParseInt32(field);
        if (day && *day >= 0 && *day <= kLastDay) {
            Insert(days, *day);
        }
    }
    if (days.size() > static_cast<size_t>(Kept)) {
        days.erase(days.begin(), days.end() - Kept);
    }
    return days;
}

// Finds `last`, then steps back while each day is one less than the next: 3, 5, 6, 7 with `last` 7
// gives 3, stopping at the gap before 5.
int DailyRecord::RunEndingAt(const std::vector<int>& days, int last) {
    auto at = std::lower_bound(days.begin(), days.end(), last);
    if (at == days.end() || *at != last) {
        return 0;
    }
    int run = 1;
    while (at != days.begin() && *(at - 1) == *at - 1) {
        --at;
        ++run;
    }
    return run;
}

std::vector<int> DailyRecord::SolvedDays() {
    return ParseDays(SecurePlayerPrefs::GetString(VemoData::DailySolved, ""));
}

bool DailyRecord::IsSolved(int day) {
    const std::vector<int> days = SolvedDays();
    return std::binary_search(days.begin(), days.end(), day);
}

bool DailyRecord::RecordSolved(int today) {
    const int last = SecurePlayerPrefs::GetInt(VemoData::DailyLastDay, -1);
    // With nothing stamped `last` is -1, so day 0 can still be recorded. A second solve on the
    // same day stops here, so it can't raise the streak twice.
    if (today < 0 || today > kLastDay || today <= last) {
        return false;
    }
    std::vector<int> days = SolvedDays();
    Insert(days, today);
    const int before = std::max(0, SecurePlayerPrefs::GetInt(VemoData::DailyStreak, 0));
    // The stored streak can be longer than the days kept, and the days can show a longer run than
    // the stored number, so the larger one goes on. With last 99, a stored streak of 5 and 3 days
    // in the list, day 100 makes 6; after a gap the run is 1.
    const int run = last == today - 1 ? std::max(before, RunEndingAt(days, last)) + 1 : 1;
    const int best = std::max(SecurePlayerPrefs::GetInt(VemoData::DailyBestStreak, 0), run);
    Store(std::move(days), today, run, best);
    return true;
}

DailyStreaks DailyRecord::Streaks(int today) {
    const std::vector<int> days = SolvedDays();
    DailyStreaks streaks;
    streaks.best = std::max(0, SecurePlayerPrefs::GetInt(VemoData::DailyBestStreak, 0));
    // With no readable day, the current streak stays 0 whatever number is stored.
    if (!days.empty()) {
        // A streak is still open on the day after its last solve; a clock set
        // back shows the streak as it stood, never a longer one.
        const int last = SecurePlayerPrefs::GetInt(VemoData::DailyLastDay, -1);
        if (last >= today - 1) {
            streaks.current = std::max(
                {SecurePlayerPrefs::GetInt(VemoData::DailyStreak, 0), RunEndingAt(days, last), 0});
        }
    }
    // Only the answer is raised here; nothing is stored.
    streaks.best = std::max(streaks.best, streaks.current);
    return streaks;
}

std::optional<DailyCloud> DailyRecord::ForCloud() {
    const int last = SecurePlayerPrefs::GetInt(VemoData::DailyLastDay, -1);
    if (last < 0) {
        return std::nullopt;
    }
    DailyCloud cloud;
    cloud.lastDay = last;
    cloud.run = std::max(
        {SecurePlayerPrefs::GetInt(VemoData::DailyStreak, 0), RunEndingAt(SolvedDays(), last), 0});
    cloud.best = std::max({SecurePlayerPrefs::GetInt(VemoData::DailyBestStreak, 0), cloud.run, 0});
    return cloud;
}

bool DailyRecord::MergeFromCloud(const DailyCloud& cloud) {
    // The best streak needs no such check: it only enters through std::max below, where a low
    // value changes nothing.
    if (cloud.lastDay < 0 || cloud.lastDay > kLastDay || cloud.run < 0) {
        return false;
    }
    std::vector<int> days = SolvedDays();
    int last = SecurePlayerPrefs::GetInt(VemoData::DailyLastDay, -1);
    int run = std::max(0, SecurePlayerPrefs::GetInt(VemoData::DailyStreak, 0));
    int best = SecurePlayerPrefs::GetInt(VemoData::DailyBestStreak, 0);
    bool changed = false;
    // If ours ends on day 10 with a run of 4, a cloud run of 3 ending on day 13 covers 11 to 13,
    // and the two join into 7. A cloud run of 5 ending there overlaps ours and counts as 5.
    if (cloud.lastDay > last) {
        // The last limit keeps the first day filled in from falling below 0: a run of 10 ending on
        // day 2 fills days 0, 1 and 2.
        const int filled = std::min({cloud.run, Kept, cloud.lastDay + 1});
        for (int d = cloud.lastDay - filled + 1; d <= cloud.lastDay; ++d) {
            Insert(days, d);
        }
        // The cloud's run goes on from ours when it starts the day after our last.
        run = cloud.run + (last >= 0 && last == cloud.lastDay - cloud.run ? run : 0);
        last = cloud.lastDay;
        changed = true;
    }
    // Looked at even when the cloud's last day is no later, so a better best is taken on its own.
    const int better = std::max(cloud.best, run);
    if (better > best) {
        best = better;
        changed = true;
    }
    if (changed) {
        Store(std::move(days), last, run, best);
    }
    return changed;
}

}  // namespace vemo
