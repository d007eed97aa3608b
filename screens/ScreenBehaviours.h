// Registers the behaviour types of the game's screens with an engine, so
// that scene files can name them.
#pragma once

namespace vemo::engine {
class Engine;
}

namespace vemo {

void RegisterScreenBehaviours(engine::Engine& engine);

}  // namespace vemo
