// Every behaviour type a scene file of the game may name: the engine's demo,
// the board's and the screens'. The game and the content check both use it.
#pragma once

namespace vemo::engine {
class Engine;
}

namespace vemo {

void RegisterGameBehaviours(engine::Engine& engine);

}  // namespace vemo
