// PNG files of the art tool: 8-bit RGBA, written with zlib so that the same
// pixels always give the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/GameError.h"

namespace vemo::art {

class ArtError : public GameError {
public:
    using GameError::GameError;
};

// The bytes of a PNG holding `rgba` (width * height * 4 bytes, rows top to
// bottom, straight alpha).
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);

// Writes the bytes to `path` through a temporary file renamed into place, so
// an interrupted run never leaves half a sprite. Throws ArtError on failure.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace vemo::art
