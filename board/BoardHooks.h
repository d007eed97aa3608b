// How the board reaches the parts of the game that live above it: the sound
// effects of the audio manager and the cloud save. The board asks by name
// ("AudioManager" runs "BlockUpEffect", ...); the cloud save is installed by
// the services layer, which the board does not depend on.
#pragma once

#include <functional>
#include <string_view>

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

// The cloud save of a signed-in player after a clear.
using CloudSave = std::function<void()>;
void SetCloudSave(CloudSave save);
// Runs the installed save; false when none is installed.
bool RequestCloudSave();

// Whether the player is signed in to the game services and whether a
// rewarded video is ready; false when those clients are not installed.
bool SignedIn();
bool RewardedVideoLoaded();

}  // namespace vemo::BoardHooks
