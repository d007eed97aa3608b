/*
 * Turns the window's size and full-screen state into two lines of text and back, and moves that
 * text to and from the data folder. Reading takes in a capped number of bytes and hands them to a
 * strict parser, which gives a complete place or none, so a caller never sees half-read values.
 * The formatter and the parser have to change together, because the parser refuses any line it
 * does not know.
 */
#include "platform/sdl/WindowPlace.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/engine/FileWrite.h"

namespace vemo::sdl {

namespace {

constexpr size_t MaxFileBytes = 256;

// The whole text must be the number: from_chars stops at the first character that does not fit, so
// "9x60" leaves `end` short and fails. Five characters at most keep the value inside an int. A
// minus sign still parses; the caller's bounds turn it away.
bool Number(std::string_view text, int& out) {
    if (text.empty() || text.size() > 5) {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::optional<WindowPlace> ParseWindowPlace(std::string_view text) {
    if (text.size() > MaxFileBytes) {
        return std::nullopt;
    }
    WindowPlace place;
    bool sized = false, screened = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return std::nullopt;  // every line ends: a cut file is not read
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // The two lines may come in either order. A second copy of one fails its flag test and
        // falls through to the last else, which refuses the text.
        if (line.starts_with("size ") && !sized) {
            const std::string_view value = line.substr(5);
            const size_t x = value.find('x');
            if (x == std::string_view::npos || !Number(value.substr(0, x), place.width) ||
                !Number(value.substr(x + 1), place.height)) {
                return std::nullopt;
            }
            for (const int points : {place.width, place.height}) {
                if (points < MinWindowPoints || points > MaxWindowPoints) {
                    return std::nullopt;
                }
            }
            sized = true;
        } else if ((line == "fullscreen 0" || line == "fullscreen 1") && !screened) {
            place.fullscreen = line.back() == '1';
            screened = true;
        } else {
            return std::nullopt;
        }
    }
    if (!sized || !screened) {
        return std::nullopt;
    }
    return place;
}

std::string FormatWindowPlace(const WindowPlace& place) {
    return "size " + std::to_string(place.width) + "x" + std::to_string(place.height) +
           "\nfullscreen " + (place.fullscreen ? "1" : "0") + "\n";
}

std::optional<WindowPlace> ReadWindowPlace(const std::filesystem::path& dataDir) {
    std::ifstream in(dataDir / WindowPlaceFile, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Room for one byte over the limit: a longer file arrives as 257 characters, which the parser
    // refuses, instead of passing as its first 256.
    std::string text(MaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return ParseWindowPlace(text);
}

bool WriteWindowPlace(const std::filesystem::path& dataDir, const WindowPlace& place,
                      std::string& error) {
    return engine::WriteFileAtomically(dataDir / WindowPlaceFile, FormatWindowPlace(place), error);
}

}  // namespace vemo::sdl
