// Writing PNG images from plain pixels, for tools and benchmarks that make
// their own sprites.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vemo::sdl {

// `argb` holds width * height pixels, 0xAARRGGBB, row by row from the top.
bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint32_t>& argb);

}  // namespace vemo::sdl
