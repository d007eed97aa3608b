// A level file that cannot be loaded: names the resource, the line (1-based;
// 0 when the file itself is missing) and the field that failed.
#pragma once

#include <string>
#include <string_view>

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

// Bytes from a file made fit to show in a message, on a terminal or on the
// screen: control bytes (ESC, NUL, line ends, DEL, the C1 controls), the
// characters that reorder or break lines, and bytes that are no UTF-8 are
// shown as \xNN, one per byte; printable text, accented and CJK letters
// included, stays as it is. Showing shown text again changes nothing.
std::string PrintableText(std::string_view bytes);

}  // namespace vemo
