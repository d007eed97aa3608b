/*
 * Turns measured levels into figures for each pack and a list of sentences about the bars they
 * miss. CheckCurve groups the points by pack, sorts each group by level and cuts it into
 * stretches, whose medians feed the checks within the pack and against the pack before it. A last
 * pass compares JOURNEY with the others by tenths, using the groups sorted earlier. Signal 0 is
 * read as effort throughout.
 */
#include "tools/Curve.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "tools/Generator.h"
#include "tools/LevelCheck.h"

namespace vemo::tools {

// Takes its own copy, so sorting leaves the caller's order alone. An even count averages the
// middle two: 1, 2, 4, 9 gives 3. No values give 0.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {

std::string Figure(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The median effort of the levels in the d-th tenth of a pack.
double TenthMedian(const std::vector<const CurvePoint*>& pack, int d) {
    // Whole-number bounds make the tenths meet without gap or overlap: 25 levels give 0-1, then
    // 2-4, and so on. Under ten levels some tenths would be empty and read as 0. The pack must
    // already be sorted by level.
    const size_t n = pack.size();
    std::vector<double> values;
    for (size_t i = n * static_cast<size_t>(d) / 10; i < n * static_cast<size_t>(d + 1) / 10; ++i)
        values.push_back(static_cast<double>(pack[i]->signals.effort));
    return Median(values);
}

}  // namespace

CurveReport CheckCurve(const std::vector<CurvePoint>& points) {
    CurveReport out;
    std::array<std::vector<double>, kSignalCount> all;
    // The map's ascending keys decide which pack counts as the previous one below. The lists hold
    // pointers into `points`, not copies.
    std::map<int, std::vector<const CurvePoint*>> byPack;
    for (const CurvePoint& p : points) {
        const auto v = SignalValues(p.signals);
        for (int s = 0; s < kSignalCount; ++s)
            all[static_cast<size_t>(s)].push_back(v[static_cast<size_t>(s)]);
        byPack[static_cast<int>(p.pack)].push_back(&p);
    }
    for (size_t a = 0; a < kSignalCount; ++a) {
        for (size_t b = 0; b < kSignalCount; ++b)
            out.agreement[a][b] = a == b ? 1.0 : RankCorrelation(all[a], all[b]);
    }
    out.packs.reserve(byPack.size());  // `previous` points into it
    const PackCurve* previous = nullptr;
    for (auto& [number, list] : byPack) {
        // Sorts the map's own list through the reference, which the tenths at the end rely on.
        std::sort(list.begin(), list.end(),
                  [](const CurvePoint* a, const CurvePoint* b) { return a->level < b->level; });
        PackCurve curve;
        curve.pack = static_cast<LevelPack>(number);
        curve.levels = static_cast<int>(list.size());
        std::array<std::vector<double>, kSignalCount> series;
        std::vector<double> levelNumbers;
        // Stretches are cut by position in the sorted list, and the last may be short: 25 levels
        // give 10, 10 and 5.
        for (size_t start = 0; start < list.size(); start += kStretch) {
            std::array<std::vector<double>, kSignalCount> stretch;
            for (size_t i = start; i < std::min(list.size(), start + kStretch); ++i) {
                const auto v = SignalValues(list[i]->signals);
                for (size_t s = 0; s < kSignalCount; ++s) {
                    stretch[s].push_back(v[s]);
                    series[s].push_back(v[s]);
                }
                levelNumbers.push_back(list[i]->level);
            }
            std::array<double, kSignalCount> medians{};
            for (size_t s = 0; s < kSignalCount; ++s)
                medians[s] = Median(stretch[s]);
            curve.stretches.push_back(medians);
        }
        for (size_t s = 0; s < kSignalCount; ++s)
            curve.rank[s] = RankCorrelation(levelNumbers, series[s]);
        const std::string name = PackFolder(curve.pack);
        for (size_t i = 1; i < curve.stretches.size(); ++i) {
            // The floor of 1 avoids dividing by zero and keeps tiny efforts from looking steep:
            // 0.5 to 2 counts as 2x, not 4x.
            const double before = std::max(1.0, curve.stretches[i - 1][0]);
            const double rise = curve.stretches[i][0] / before;
            // The strict comparison keeps the earliest of equal rises.
            if (rise > curve.steepest) {
                curve.steepest = rise;
                curve.steepestAt = static_cast<int>(i);
            }
        }
        if (curve.steepest > kMaxStretchRise) {
            // A rise into stretch 3 gives 30, reported as levels 31-40.
            const int at = curve.steepestAt * kStretch;
            out.problems.push_back(
                name + ": levels " + std::to_string(at + 1) + "-" + std::to_string(at + kStretch) +
                " take " + Figure(curve.steepest) +
                "x the effort of the ten before them (at most " + Figure(kMaxStretchRise) + "x)");
        }
        // Packs with fewer than two full stretches are not held to the rank bar.
        if (curve.levels >= 2 * kStretch) {
            for (const int s : {0, 1}) {
                if (curve.rank[static_cast<size_t>(s)] < kMinCurveRank) {
                    out.problems.push_back(name + ": rank correlation of level and " +
                                           SignalName(s) + " " +
                                           Figure(curve.rank[static_cast<size_t>(s)]) + " (" +
                                           Figure(kMinCurveRank) + " needed)");
                }
            }
        }
        if (previous != nullptr && !curve.stretches.empty() && !previous->stretches.empty()) {
            // The previous pack's first third: the stretches that start in it.
            double thirdTop = 0;
            // For 100 levels the third is 33, so the stretches starting at 0, 10, 20 and 30 count,
            // the last one whole though it runs past the third.
            for (size_t i = 0; i < previous->stretches.size() &&
                               static_cast<int>(i) * kStretch < previous->levels / 3;
                 ++i) {
                thirdTop = std::max(thirdTop, previous->stretches[i][0]);
            }
            const double first = curve.stretches[0][0];
            const double floor = previous->stretches[0][0];
            const std::string before = PackFolder(previous->pack);
            // An equal start counts as no harder. To pass, the start must lie above `floor` and
            // not above `thirdTop`.
            if (first <= floor) {
                out.problems.push_back(name + ": starts at effort " + Figure(first) +
                                       ", no harder than " + before + " starts (" + Figure(floor) +
                                       ")");
            } else if (first > thirdTop) {
                out.problems.push_back(name + ": starts at effort " + Figure(first) +
                                       ", above what " + before + " reaches in its first third (" +
                                       Figure(thirdTop) + ")");
            }
        }
        // One push for each map entry stays within the reserved room, so `previous` remains valid.
        // It must point at the stored curve, since the local one has been moved from.
        out.packs.push_back(std::move(curve));
        previous = &out.packs.back();
    }
    // JOURNEY against every other pack, tenth by tenth.
    const auto journey = byPack.find(static_cast<int>(LevelPack::JOURNEY));
    // Ten levels are the least that put one in every tenth.
    if (journey != byPack.end() && journey->second.size() >= 10) {
        for (const auto& [number, list] : byPack) {
            if (number == static_cast<int>(LevelPack::JOURNEY) || list.size() < 10)
                continue;
            for (int d = 0; d < 10; ++d) {
                const double j = TenthMedian(journey->second, d);
                const double other = TenthMedian(list, d);
                // A tie is a problem too: JOURNEY has to be strictly harder.
                if (j <= other) {
                    out.problems.push_back(
                        "5Journey: its tenth " + std::to_string(d + 1) + " (median effort " +
                        Figure(j) + ") is no harder than that of " +
                        PackFolder(static_cast<LevelPack>(number)) + " (" + Figure(other) + ")");
                }
            }
        }
    }
    return out;
}

}  // namespace vemo::tools
