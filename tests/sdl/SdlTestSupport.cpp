/*
 * Selects headless SDL drivers during static initialisation, so the environment is set before a
 * test starts SDL. The other helpers are independent: the tone writer and PNG reader work on files
 * the caller names, while the scratch folder and log catcher each tie a side effect to an object's
 * lifetime and undo it in the destructor. Nested log catchers must go in reverse order of
 * creation, since each puts back the sink it replaced.
 */
#include "tests/sdl/SdlTestSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>

namespace vemo::sdl::test {
namespace {

// The tests need no display and no sound card. With a display (xvfb-run)
// the window cases run on it too.
const bool kHeadlessDrivers = [] {
    const char* display = getenv("DISPLAY");
    // An empty DISPLAY counts as no display.
    if (!display || !*display) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return true;
}();

}  // namespace

bool WriteToneWav(const std::filesystem::path& file, double seconds) {
    constexpr uint32_t rate = 22050;
    // A part of a sample is dropped: 0.5 seconds gives 11025 samples.
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i) {
        // A step of 0.125 radians at 22050 samples a second makes about 439 Hz.
        samples[i] = static_cast<int16_t>(4000 * std::sin(static_cast<double>(i) * 0.125));
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: one second has 44100 data bytes, so 44136
    // goes here.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return static_cast<bool>(out);
}

Pixel Image::At(int x, int y) const {
    // Keep x below width: in an image 4 wide, (5, 0) reads pixel (1, 1), and at() throws only past
    // the last pixel.
    const uint32_t p =
        pixels.at(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
    return Pixel{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                 static_cast<int>(p & 0xFF), static_cast<int>(p >> 24)};
}

Image ReadPng(const std::filesystem::path& file) {
    Image image;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        return image;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) {
        return image;
    }
    image.width = argb->w;
    image.height = argb->h;
    image.pixels.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    for (int y = 0; y < argb->h; ++y) {
        // pitch counts bytes and may include padding, so rows are found by byte offset and copied
        // singly.
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch);
        std::copy(row, row + argb->w, image.pixels.begin() + static_cast<ptrdiff_t>(y) * argb->w);
    }
    SDL_FreeSurface(argb);
    return image;
}

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("vemo-sdl-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // A process that had the same id may have left a folder behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

LogCatcher::LogCatcher() {
    previous_ = engine::SetLogSink([this](std::string_view line) { lines.emplace_back(line); });
}

LogCatcher::~LogCatcher() {
    engine::SetLogSink(previous_);
}

int LogCatcher::Count(const std::string& needle) const {
    int n = 0;
    for (const std::string& line : lines) {
        n += line.find(needle) != std::string::npos ? 1 : 0;
    }
    return n;
}

}  // namespace vemo::sdl::test
