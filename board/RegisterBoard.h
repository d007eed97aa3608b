// Registers every behaviour of the board that a scene file may name.
#pragma once

namespace vemo::engine {
class Engine;
}

namespace vemo {

void RegisterBoardBehaviours(engine::Engine& engine);

}  // namespace vemo
