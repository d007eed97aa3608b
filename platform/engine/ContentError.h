// A scene or template file that cannot be built: the message names the file
// and the place inside it ("content/scenes/Play.json: /objects/3/behaviours/0:
// unknown behaviour "Loadr"").
#pragma once

#include <string>

#include "core/GameError.h"

namespace vemo::engine {

class ContentError : public GameError {
public:
    explicit ContentError(const std::string& what) : GameError(what) {}
};

}  // namespace vemo::engine
