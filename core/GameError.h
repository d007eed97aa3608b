// The game's own error type: thrown for bad data (a name that holds no number,
// a progress text that does not parse, a broken level file) and caught at the
// engine boundary or by the tool that asked.
#pragma once

#include <stdexcept>
#include <string>

namespace vemo {

class GameError : public std::runtime_error {
public:
    explicit GameError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace vemo
