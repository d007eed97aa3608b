// Shared pieces of the back-end tests: headless drivers, a scratch folder, a
// log catcher and PNG pixel reading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace vemo::sdl::test {

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

// An ARGB copy of a PNG file; empty when it cannot be read.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool Empty() const { return pixels.empty(); }
    Pixel At(int x, int y) const;
};
Image ReadPng(const std::filesystem::path& file);

// A mono 16-bit PCM WAV file of a quiet tone lasting `seconds`.
bool WriteToneWav(const std::filesystem::path& file, double seconds);

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Collects log lines for the life of the object.
class LogCatcher {
public:
    LogCatcher();
    ~LogCatcher();
    int Count(const std::string& needle) const;
    std::vector<std::string> lines;

private:
    engine::LogSink previous_;
};

}  // namespace vemo::sdl::test
