// Whether bytes are well-formed UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vemo::engine {

// True for well-formed UTF-8: no stray or missing continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The length of the well-formed UTF-8 sequence at the start of `text`, with its
// code point in `cp`; 0 when the bytes there are no UTF-8 (or `text` is empty).
size_t DecodeUtf8(std::string_view text, uint32_t& cp);

// The length of the longest start of `text` of at most `maxBytes` bytes that
// does not end inside a UTF-8 sequence.
size_t Utf8Prefix(std::string_view text, size_t maxBytes);

// A text field's typing: `added` goes on the end in whole characters, only as
// many as keep `text` within `maxBytes`; the erase takes one character back,
// however many bytes it has.
void AppendUtf8Within(std::string& text, std::string_view added, size_t maxBytes);
void EraseLastUtf8(std::string& text);

}  // namespace vemo::engine
