// The level grid's decisions as plain functions: the colour of each level's
// button, which look a level takes, and the grid's height and scroll.
#pragma once

#include <string_view>

#include "core/Enums.h"
#include "platform/engine/DrawList.h"

namespace vemo::SelectRules {

// The pack's title term ("Joy Pack" ...).
std::string_view PackTerm(LevelPack pack);

// 8-bit channels.
struct Rgb8 {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};
// Coral through yellow, green, cyan and blue to violet over the 0-based
// level index; indices past 254 keep the last colour, below 0 the first.
Rgb8 LevelGradient(int index);
engine::Color ToColor(Rgb8 c, int alpha = 255);

enum class LevelLook { Cleared, Current, Locked };
// Level index i (0-based) of a pack with `cleared` levels cleared.
LevelLook LookOf(int index, int cleared);

// The grid's height: whole rows for every level and two more.
float GridHeight(float cellHeight, float spacingY, int totalLevels, int columns);
// The grid's scroll (its anchored y) that brings the current level into one
// of the top rows: whole rows of (level - 5) / columns, truncated.
float GridScroll(float cellHeight, float spacingY, int currentLevel, int columns);

}  // namespace vemo::SelectRules
