// What makes a level hard, measured several ways so they can check each
// other: the search effort of the cell-first solver, the choices a careful
// player meets on the way to the solution, and plain counts of the level.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "board/LevelText.h"
#include "tools/Puzzle.h"

namespace vemo::tools {

struct LevelSignals {
    int64_t effort = 0;  // nodes of the cell-first solver proving the level
    int forced = 0;      // moves on the way that had only one place, or one way onto a cell
    int choices = 0;     // places the player had to keep open beyond the one that was right
    int blocks = 0;
    int cells = 0;        // board cells
    int overlaps = 0;     // board cells that two or more blocks share in the solution
    int fullPresets = 0;  // board cells that start at strength 3
    int solutions = 0;    // found by the cell-first solver, up to 2
    bool proved = false;  // the cell-first solver finished within its budget

    // One number for the curve: effort in powers of two, plus the choices.
    double Grade() const;
};

inline constexpr int kSignalCount = 8;
// The signals in a fixed order, for tables: effort, grade, choices, forced,
// blocks, cells, overlaps, full presets.
std::array<double, kSignalCount> SignalValues(const LevelSignals& s);
const char* SignalName(int index);

LevelSignals MeasureSignals(const LevelLayout& level);

}  // namespace vemo::tools
