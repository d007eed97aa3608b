/*
 * Hands each line to the installed sink, or to standard error while that is empty; the sink is
 * built on first use, so logging works during static initialisation too.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <string>
#include <utility>

namespace vemo::engine {

namespace {
LogSink& Sink() {
    static LogSink sink;
    return sink;
}
}  // namespace

void Log(std::string_view line) {
    if (Sink()) {
        Sink()(line);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

LogSink SetLogSink(LogSink sink) {
    return std::exchange(Sink(), std::move(sink));
}

}  // namespace vemo::engine
