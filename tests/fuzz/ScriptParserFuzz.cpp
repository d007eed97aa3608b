// A script of any bytes either parses into commands that stay inside their
// ranges, with line numbers of the text, or fails at one line of it; it never
// crashes or hangs.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/ScriptRunner.h"

namespace {
// A trap ends the process in every build, where an assert would vanish under NDEBUG.
void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using vemo::engine::ScriptCommand;
    using vemo::engine::ScriptRunner;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Counts from one, so empty text has one line and "a\nb\n" has three: the highest line number
    // the parser may report.
    int lines = 1;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    std::vector<ScriptCommand> commands;
    const auto result = ScriptRunner::Parse(text, commands);
    if (!result.ok) {
        // A refusal must give a reason and point into the text; whatever the command list holds by
        // then is not checked.
        Check(result.line >= 1 && result.line <= lines && !result.error.empty());
        return 0;
    }
    int previous = 0;
    for (const ScriptCommand& c : commands) {
        Check(c.line > previous && c.line <= lines);
        previous = c.line;
        switch (c.kind) {
            case ScriptCommand::Kind::Wait:
                Check(c.seconds >= 0 && c.seconds <= ScriptRunner::MaxWaitSeconds);
                break;
            case ScriptCommand::Kind::Press:
            case ScriptCommand::Kind::Drag:
                Check(std::isfinite(c.x) && std::isfinite(c.y));
                break;
            case ScriptCommand::Kind::Wheel:
                // The bound on the notches also refuses NaN, since every ordered comparison with
                // NaN is false.
                Check(std::isfinite(c.x) && std::isfinite(c.y) && std::fabs(c.notches) <= 1000);
                break;
            case ScriptCommand::Kind::Screenshot:
                Check(ScriptRunner::IsBareFileName(c.name, ".png"));
                break;
            case ScriptCommand::Kind::Dump:
                Check(ScriptRunner::IsBareFileName(c.name, ".json"));
                break;
            default:
                break;
        }
    }
    return 0;
}
