/*
 * Decodes, checks and cuts UTF-8 held in byte views. DecodeUtf8 holds all the rules for one
 * sequence; IsValidUtf8 applies it from sequence to sequence, skipping ASCII runs itself, while
 * Utf8Prefix looks only at byte patterns and expects well-formed text.
 */
#include "platform/engine/Utf8.h"

#include <cstddef>
#include <cstdint>

namespace vemo::engine {

// On failure `cp` may hold a partial value, so callers must test the returned length first.
size_t DecodeUtf8(std::string_view s, uint32_t& cp) {
    if (s.empty()) {
        return 0;
    }
    const auto c = static_cast<unsigned char>(s[0]);
    size_t extra;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (s.size() <= extra) {
        return 0;  // cut short
    }
    for (size_t k = 1; k <= extra; ++k) {
        const auto cc = static_cast<unsigned char>(s[k]);
        if ((cc & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six low bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Indexed by `extra`: C0 80 decodes to 0, below 0x80, so it is refused as overlong.
    static constexpr uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return extra + 1;
}

bool IsValidUtf8(std::string_view s) {
    while (!s.empty()) {
        // Runs of ASCII, most of any text here, need no decoding.
        size_t ascii = 0;
        while (ascii < s.size() && static_cast<unsigned char>(s[ascii]) < 0x80) {
            ++ascii;
        }
        s.remove_prefix(ascii);
        if (s.empty()) {
            break;
        }
        uint32_t cp;
        const size_t length = DecodeUtf8(s, cp);
        if (length == 0) {
            return false;
        }
        s.remove_prefix(length);
    }
    return true;
}

// With "a" followed by a three-byte character and a limit of 3, n backs off from 3 to 1.
size_t Utf8Prefix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text.size();
    }
    size_t n = maxBytes;
    // Back off over continuation bytes to the start of the cut sequence.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
        --n;
    }
    return n;
}

}  // namespace vemo::engine
