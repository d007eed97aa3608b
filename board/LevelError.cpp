/*
 * Builds the message of a level error and makes text from a file fit to show in it. Describe joins
 * resource, line, field and problem, passing the three texts through PrintableText, which walks
 * the bytes one character at a time and escapes what Unprintable picks out.
 */
#include "board/LevelError.h"

#include <cstdint>

#include "platform/engine/Utf8.h"

namespace vemo {

namespace {

bool Unprintable(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) ||
           (cp >= 0x2028 && cp <= 0x202E) ||  // line and paragraph breaks, embeddings, overrides
           (cp >= 0x2066 && cp <= 0x2069) ||  // isolates
           cp == 0x200E || cp == 0x200F || cp == 0x061C || cp == 0xFEFF;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    for (const char ch : bytes) {
        // Without the cast, bytes from 0x80 up could be negative and index before the start of
        // hex.
        const auto b = static_cast<unsigned char>(ch);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
}

}  // namespace

std::string PrintableText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        uint32_t cp = 0;
        const size_t length = engine::DecodeUtf8(bytes, cp);
        if (length == 0) {
            // Only one byte is given up, so reading can pick up again at the next valid character.
            AppendEscaped(out, bytes.substr(0, 1));
            bytes.remove_prefix(1);
            continue;
        }
        if (Unprintable(cp)) {
            // Escapes the whole character byte by byte: U+202E becomes \xe2\x80\xae.
            AppendEscaped(out, bytes.substr(0, length));
        } else {
            out.append(bytes.substr(0, length));
        }
        bytes.remove_prefix(length);
    }
    return out;
}

namespace {
std::string Describe(const std::string& resource, int line, const std::string& field,
                     const std::string& problem) {
    // The resource name and the problem may hold bytes of the file.
    std::string text = "level \"" + PrintableText(resource) + "\"";
    if (line > 0) {
        text += ", line " + std::to_string(line);
    }
    if (!field.empty()) {
        text += ", " + PrintableText(field);
    }
    return text + ": " + PrintableText(problem);
}
}  // namespace

// The base class is built first, so Describe reads resource and field before they are moved into
// the members, which keep the unescaped text.
LevelError::LevelError(std::string resource, int line, std::string field,
                       const std::string& problem)
    : GameError(Describe(resource, line, field, problem)),
      resource_(std::move(resource)),
      line_(line),
      field_(std::move(field)),
      problem_(problem) {}

}  // namespace vemo
