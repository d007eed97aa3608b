// The game's log. Lines go to one sink (standard error by default); tests and
// the game's data folder log file install their own.
#pragma once

#include <functional>
#include <string_view>

namespace vemo::engine {

using LogSink = std::function<void(std::string_view line)>;

void Log(std::string_view line);
// Installs a sink and returns the previous one; an empty sink restores stderr.
LogSink SetLogSink(LogSink sink);

}  // namespace vemo::engine
