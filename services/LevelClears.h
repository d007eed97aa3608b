// What the services make of a level clear, once per clear, the moment the
// board has stored it: the new total as the leaderboard score and the
// achievement it earns (first clears), the cloud save of a signed-in player,
// and an analytics event. Installed as the board's clear handler by
// ServiceWiring; a client that is not installed is skipped.
#pragma once

#include "board/BoardHooks.h"

namespace vemo::LevelClears {

// The analytics event of a clear: this category, the pack's name as the
// action, the level as the label, value 1 for a first clear and 0 for a
// level cleared before.
inline constexpr const char* EventCategory = "Level Clear";

void Handle(const BoardHooks::LevelCleared& clear);

}  // namespace vemo::LevelClears
