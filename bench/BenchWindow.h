// The 1080 x 1920 window the frame benches draw in (under xvfb-run on a
// machine without a display), and the figures they print about it.
#pragma once

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/SdlBackend.h"

namespace vemo::bench {

// The back end on a 1080 x 1920 window, or null with the benchmark skipped
// where there is none. keepSoftwareGl keeps a software GL driver that the
// game would pass over, for comparison.
inline std::unique_ptr<sdl::SdlBackend> Window1080(benchmark::State& state,
                                                   bool keepSoftwareGl = false) {
    sdl::SdlOptions options;
    options.width = 1080;
    options.height = 1920;
    options.vsync = false;
    options.keepSoftwareGl = keepSoftwareGl;
    auto backend = std::make_unique<sdl::SdlBackend>(options);
    if (backend->Headless() || backend->Layout().outputHeight != 1920) {
        state.SkipWithError("no 1080 x 1920 window here: run under xvfb-run");
        return nullptr;
    }
    return backend;
}

inline std::string Mpx(double pixels) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f Mpx", pixels / 1e6);
    return text;
}

inline int64_t Area(const std::vector<SDL_Rect>& regions) {
    int64_t area = 0;
    for (const SDL_Rect& r : regions) {
        area += int64_t{r.w} * r.h;
    }
    return area;
}

}  // namespace vemo::bench
