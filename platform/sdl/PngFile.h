// Reading PNG images (sprites) and writing them: encoded in memory, then written through the
// engine's checked file writer, so a full disk is a failure with a reason and never a short or
// empty PNG under the real name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SDL_Surface;

namespace vemo::sdl {

// A PNG file as an ARGB8888 surface (the caller frees it); null with `error`
// when it cannot be read. Sides over 8192 pixels are refused.
SDL_Surface* LoadPng(const std::filesystem::path& file, std::string& error);

// The PNG bytes of a surface; false with `error` when it cannot be encoded.
// The surface is read a band of rows at a time, converted where it is not
// ARGB8888: no copy of the whole image is made.
bool EncodePng(SDL_Surface* surface, std::string& png, std::string& error);

// Reads `rows` rows of the image from row `y` on into `pixels`, ARGB8888,
// `pitch` bytes a row; false when they cannot be read. It is called from
// inside the encoder, which leaves by a long jump on its errors: it must
// call C only (SDL) and throw nothing.
using PngRowReader = bool (*)(void* user, int y, int rows, void* pixels, int pitch);

// The PNG bytes of a width x height image whose rows `read` hands over a
// band at a time (a window read back in strips, say).
bool EncodePng(int width, int height, PngRowReader read, void* user, std::string& png,
               std::string& error);

// Writes encoded PNG bytes atomically to `file` (its folder is made).
bool WritePngFile(const std::filesystem::path& file, const std::string& png, std::string& error);

// Encodes a surface and writes it atomically to `file` (its folder is made).
bool SavePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);

// For tools and benchmarks that make their own sprites: `argb` holds
// width * height pixels, 0xAARRGGBB, row by row from the top.
bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint32_t>& argb);

}  // namespace vemo::sdl
