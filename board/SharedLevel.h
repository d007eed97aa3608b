// A level from outside the packs (a share code a friend sent, or the player's
// own level in the editor's test play): while one is set, the play screen
// shows it in place of the pack's current level, and clearing it moves no
// pack's progress, hints or leaderboard.
#pragma once

#include <optional>
#include <string>

#include "board/LevelText.h"

namespace vemo::SharedLevel {

enum class Origin { Friend, TestPlay };

// Where a level came from, for the play screen: the screen its way back
// leads to ("" for the ordinary ways: the level grid, and the main menu after
// a clear) and its caption term with the value put into it ("" for "A
// friend's level").
struct Home {
    std::string scene;
    std::string captionTerm;
    std::string captionValue;
    // The clear menu's one way on, back to `scene` ("" for its usual ones).
    std::string nextTerm;
};

// The level the next load of the play screen shows.
void Set(LevelLayout level, Origin origin = Origin::Friend, Home home = {});

// Where the level being played came from (empty fields when none is set).
const Home& From();

// A test play of the level editor's draft is on: the play screen leads back
// to the editor.
bool TestPlaying();

// The level on the play screen was cleared. For a test play the level's text
// is kept, past Clear, until the editor takes it.
void MarkCleared();
// The text of the last test play cleared since the last call ("" if none).
std::string TakeClearedTestPlay();

// Back to the packs.
void Clear();

// The level being played, or null when the packs are.
const LevelLayout* Current();

// The level's text in the level format ("" when none is set).
std::string Text();

// The resource name messages give it ("shared level").
inline constexpr const char* ResourceName = "shared level";

}  // namespace vemo::SharedLevel
