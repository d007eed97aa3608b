// A level from outside the packs (a share code a friend sent): while one is
// set, the play screen shows it in place of the pack's current level, and
// clearing it moves no pack's progress, hints or leaderboard.
#pragma once

#include <optional>
#include <string>

#include "board/LevelText.h"

namespace vemo::SharedLevel {

// The level the next load of the play screen shows.
void Set(LevelLayout level);

// Back to the packs.
void Clear();

// The level being played, or null when the packs are.
const LevelLayout* Current();

// The level's text in the level format ("" when none is set).
std::string Text();

// The resource name messages give it ("shared level").
inline constexpr const char* ResourceName = "shared level";

}  // namespace vemo::SharedLevel
