// How the board reaches the parts of the game that live above it: the sound
// effects of the audio manager and the handler of a level clear. The board
// asks by name ("AudioManager" runs "BlockUpEffect", ...); the clear handler
// is installed by the services layer, which the board does not depend on.
#pragma once

#include <functional>
#include <string_view>

#include "board/ClearRules.h"
#include "core/Enums.h"

namespace vemo::engine {
class Engine;
}

namespace vemo::BoardHooks {

// The scene object of the audio manager, kept across scene loads.
inline constexpr std::string_view AudioManagerName = "AudioManager";

// Asks the audio manager to play one of its effects ("BtnEffect",
// "BlockUpEffect", "BlockDownEffect", "ClearEffect"); false when there is no
// audio manager (a bare board in tests or tools), which stays silent.
bool PlayEffect(engine::Engine& engine, std::string_view effect);

// A level clear, told once, when the release that solved the board has
// stored it (ClearRules::StoreClear): what the services make of it (the
// leaderboard score, an achievement, the cloud save, the analytics event)
// does not wait for the replay on screen, which the player may leave.
struct LevelCleared {
    LevelPack pack = LevelPack::JOY;
    int level = 0;
    ClearRules::ClearReport report;
};
using ClearHandler = std::function<void(const LevelCleared&)>;
// Installs the handler; an empty one removes it. Returns the previous one.
ClearHandler SetClearHandler(ClearHandler handler);
// Tells the installed handler; false when there is none (a bare board).
bool ReportClear(const LevelCleared& clear);

// Whether the player is signed in to the game services and whether a
// rewarded video is ready; false when those clients are not installed.
bool SignedIn();
bool RewardedVideoLoaded();

}  // namespace vemo::BoardHooks
