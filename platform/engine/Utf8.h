// Whether bytes are well-formed UTF-8 text.
#pragma once

#include <string_view>

namespace vemo::engine {

// True for well-formed UTF-8: no stray or missing continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

}  // namespace vemo::engine
