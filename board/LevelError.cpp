#include "board/LevelError.h"

namespace vemo {

namespace {
std::string Describe(const std::string& resource, int line, const std::string& field,
                     const std::string& problem) {
    std::string text = "level \"" + resource + "\"";
    if (line > 0) {
        text += ", line " + std::to_string(line);
    }
    if (!field.empty()) {
        text += ", " + field;
    }
    return text + ": " + problem;
}
}  // namespace

LevelError::LevelError(std::string resource, int line, std::string field,
                       const std::string& problem)
    : GameError(Describe(resource, line, field, problem)),
      resource_(std::move(resource)),
      line_(line),
      field_(std::move(field)),
      problem_(problem) {}

}  // namespace vemo
