// A short message at the bottom of the screen ("Link copied to the
// clipboard"), kept across scene loads for its few seconds; a new one
// replaces the one showing.
#pragma once

#include <string>

namespace vemo {

namespace engine {
class Engine;
}

inline constexpr const char* NoticeObjectName = "Notice";
inline constexpr double NoticeSeconds = 3.0;

void ShowNotice(engine::Engine& engine, const std::string& message);

}  // namespace vemo
