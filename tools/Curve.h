// The difficulty curve of the shipped packs: ten-level medians of every
// signal, how well the signals agree, and the bars the curve must meet.
//
//   - within a pack, no ten-level stretch needs more than 3x the effort of
//     the stretch before it (a breather after a hard stretch is welcome);
//   - level number and effort, and level number and grade, rank-correlate
//     at 0.7 or more in every pack;
//   - each pack after JOY starts above the previous pack's first stretch and
//     no higher than that pack gets in its first third;
//   - JOURNEY is the hardest pack at every tenth of its length.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "tools/Signals.h"

namespace vemo::tools {

inline constexpr int kStretch = 10;
inline constexpr double kMaxStretchRise = 3.0;
inline constexpr double kMinCurveRank = 0.7;

struct CurvePoint {
    LevelPack pack = LevelPack::JOY;
    int level = 0;
    LevelSignals signals;
};

struct PackCurve {
    LevelPack pack = LevelPack::JOY;
    int levels = 0;
    // stretches[i][s]: median of signal s over levels 10i+1 .. 10i+10.
    std::vector<std::array<double, kSignalCount>> stretches;
    std::array<double, kSignalCount> rank{};  // level number against each signal
    double steepest = 0;                      // largest rise of effort between stretches
    int steepestAt = 0;                       // the stretch it rises into (0-based)
};

struct CurveReport {
    std::vector<PackCurve> packs;
    // agreement[a][b]: rank correlation of signals a and b over all levels.
    std::array<std::array<double, kSignalCount>, kSignalCount> agreement{};
    std::vector<std::string> problems;
};

CurveReport CheckCurve(const std::vector<CurvePoint>& points);

double Median(std::vector<double> values);

}  // namespace vemo::tools
