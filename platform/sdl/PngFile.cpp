#include "platform/sdl/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

namespace vemo::sdl {

bool WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<uint32_t>& argb) {
    if (width <= 0 || height <= 0 ||
        argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return false;
    }
    std::vector<uint32_t> copy = argb;  // SDL wants writable pixels
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    const bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace vemo::sdl
