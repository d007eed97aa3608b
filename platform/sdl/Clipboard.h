// The system clipboard, through SDL (needs SDL's video set up; headless runs
// keep the text inside the process).
#pragma once

#include <string>

namespace vemo::sdl {

bool SetClipboardText(const std::string& text);
std::string ClipboardText();

}  // namespace vemo::sdl
