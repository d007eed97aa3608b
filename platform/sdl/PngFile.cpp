#include "platform/sdl/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <limits>

#include "platform/engine/FileWrite.h"
#include "platform/engine/Log.h"

namespace vemo::sdl {

namespace {

// An SDL stream that appends what is written to a string.
size_t AppendToString(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    if (size != 0 && count > std::numeric_limits<size_t>::max() / size) {
        return 0;
    }
    out->append(static_cast<const char*>(data), size * count);
    return count;
}
Sint64 StringSize(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
}
Sint64 StringSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    // libpng only asks where it is; appending is all it does.
    return offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END) ? StringSize(rw) : -1;
}
size_t NoRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}
int CloseString(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

bool EncodePng(SDL_Surface* surface, std::string& png, std::string& error) {
    png.clear();
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        error = std::string("out of memory: ") + SDL_GetError();
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &png;
    rw->size = StringSize;
    rw->seek = StringSeek;
    rw->read = NoRead;
    rw->write = AppendToString;
    rw->close = CloseString;
    const bool ok = IMG_SavePNG_RW(surface, rw, 1) == 0;
    if (!ok || png.empty()) {
        error = std::string("cannot encode the PNG: ") + (ok ? "no bytes" : IMG_GetError());
        return false;
    }
    return true;
}

bool SavePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
    std::string png;
    if (!EncodePng(surface, png, error)) {
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    return engine::WriteFileAtomically(file, png, error);
}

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
    std::string error;
    const bool ok = SavePng(s, file, error);
    SDL_FreeSurface(s);
    if (!ok) {
        engine::Log("png: " + error);
    }
    return ok;
}

}  // namespace vemo::sdl
