// The desktop window as the player left it: its size in screen points and
// whether it was full screen, kept in a small text file of the data folder
// ("window.txt") so that the next start opens it the same way.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vemo::sdl {

struct WindowPlace {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

inline constexpr const char* WindowPlaceFile = "window.txt";
// Sizes outside these bounds are not a window anyone left.
inline constexpr int MinWindowPoints = 64, MaxWindowPoints = 16384;

// "size 540x960\nfullscreen 0\n"; none for anything else (a line missing,
// unknown or repeated, a size out of bounds, more than a few hundred bytes).
std::optional<WindowPlace> ParseWindowPlace(std::string_view text);
std::string FormatWindowPlace(const WindowPlace& place);

// Read from / written to the data folder; a missing or unreadable file reads
// as none, a failed write says why in `error` and leaves the old file.
std::optional<WindowPlace> ReadWindowPlace(const std::filesystem::path& dataDir);
bool WriteWindowPlace(const std::filesystem::path& dataDir, const WindowPlace& place,
                      std::string& error);

}  // namespace vemo::sdl
