// A level file that cannot be loaded: names the resource, the line (1-based;
// 0 when the file itself is missing) and the field that failed.
#pragma once

#include <string>

#include "core/GameError.h"

namespace vemo {

class LevelError : public GameError {
public:
    LevelError(std::string resource, int line, std::string field, const std::string& problem);

    const std::string& resource() const { return resource_; }
    int line() const { return line_; }
    const std::string& field() const { return field_; }
    const std::string& problem() const { return problem_; }

private:
    std::string resource_;
    int line_;
    std::string field_;
    std::string problem_;
};

}  // namespace vemo
