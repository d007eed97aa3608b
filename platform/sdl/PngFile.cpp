#include "platform/sdl/PngFile.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include "platform/engine/FileWrite.h"
#include "platform/engine/Log.h"

namespace vemo::sdl {

namespace {

// Sprites are far smaller; a file claiming more is refused unread.
constexpr png_uint_32 kMaxSide = 8192;

// What one read or write keeps outside the automatic variables, so that
// libpng's long jump out of an error leaves nothing undefined.
struct PngState {
    std::string error;
    std::string* out = nullptr;
    SDL_Surface* surface = nullptr;
    // Writing: the image's size and where its rows come from, a band of
    // `bandRows` ARGB8888 rows at a time into `band` (so no copy of the
    // whole image is ever made).
    int width = 0, height = 0;
    PngRowReader read = nullptr;
    void* user = nullptr;
    uint8_t* band = nullptr;
    int bandRows = 0;
};

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    static_cast<PngState*>(png_get_error_ptr(png))->error = message ? message : "broken";
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<PngState*>(png_get_io_ptr(png))
        ->out->append(reinterpret_cast<const char*>(data), length);
}
void NoFlush(png_structp) {}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// libpng reports an error by a long jump out of its call. The two functions
// that take it hold nothing that needs destroying and call nothing of C++
// (which a web build's exceptions could not mix with the jump): what they
// make lives in `state`.
bool ReadImage(FILE* in, PngState* state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, OnError, OnWarning);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_user_limits(png, kMaxSide, kMaxSide);
#ifdef PNG_IGNORE_ADLER32
    // The chunks' CRCs, which libpng checks, already cover every byte of the
    // compressed image; zlib's own checksum over the pixels on top of them
    // was a fifth of the decoding time.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_init_io(png, in);
    png_read_info(png, info);
    // Whatever the file holds, 8-bit B, G, R, A in memory: ARGB8888 words.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        png_error(png, "unexpected row size");
    }
    state->surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (!state->surface) {
        png_error(png, "out of memory");
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png,
                         static_cast<png_bytep>(state->surface->pixels) +
                             static_cast<size_t>(y) * static_cast<size_t>(state->surface->pitch),
                         nullptr);
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool WriteImage(PngState* state) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, OnError, OnWarning);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, state, Append, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(state->width),
                 static_cast<png_uint_32>(state->height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);  // the words' bytes lie B, G, R, A in memory
    const size_t pitch = static_cast<size_t>(state->width) * 4;
    for (int y = 0; y < state->height; y += state->bandRows) {
        const int rows = state->height - y < state->bandRows ? state->height - y : state->bandRows;
        if (!state->read(state->user, y, rows, state->band, static_cast<int>(pitch))) {
            png_error(png, "cannot read the image's pixels");
        }
        for (int r = 0; r < rows; ++r) {
            png_write_row(png, state->band + static_cast<size_t>(r) * pitch);
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

SDL_Surface* LoadPng(const std::filesystem::path& file, std::string& error) {
    std::unique_ptr<FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        error = "cannot open the file";
        return nullptr;
    }
    PngState state;
    if (!ReadImage(in.get(), &state)) {
        SDL_FreeSurface(state.surface);
        error = "not a readable PNG: " + (state.error.empty() ? "out of memory" : state.error);
        return nullptr;
    }
    return state.surface;
}

namespace {

// Rows of a surface as ARGB8888, converted a band at a time (a C call only,
// as the encoder's long jump needs).
bool SurfaceRows(void* user, int y, int rows, void* pixels, int pitch) {
    const auto* surface = static_cast<const SDL_Surface*>(user);
    return SDL_ConvertPixels(surface->w, rows, surface->format->format,
                             static_cast<const uint8_t*>(surface->pixels) +
                                 static_cast<ptrdiff_t>(y) * surface->pitch,
                             surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
}

}  // namespace

bool EncodePng(int width, int height, PngRowReader read, void* user, std::string& png,
               std::string& error) {
    png.clear();
    if (width <= 0 || height <= 0 || !read) {
        error = "cannot encode the PNG: no image";
        return false;
    }
    // A band of rows of about 256 KiB: few reads, and nothing the size of the
    // whole image beside the image itself.
    const size_t pitch = static_cast<size_t>(width) * 4;
    const int bandRows = static_cast<int>(
        std::clamp<size_t>((size_t{256} << 10) / pitch, 1, static_cast<size_t>(height)));
    std::vector<uint8_t> band(pitch * static_cast<size_t>(bandRows));
    PngState state;
    state.out = &png;
    state.width = width;
    state.height = height;
    state.read = read;
    state.user = user;
    state.band = band.data();
    state.bandRows = bandRows;
    const bool ok = WriteImage(&state);
    if (!ok || png.empty()) {
        error = "cannot encode the PNG: " + (ok                    ? std::string("no bytes")
                                             : state.error.empty() ? "out of memory"
                                                                   : state.error);
        png.clear();
        return false;
    }
    return true;
}

bool EncodePng(SDL_Surface* surface, std::string& png, std::string& error) {
    if (!surface) {
        png.clear();
        error = "cannot encode the PNG: no image";
        return false;
    }
    return EncodePng(surface->w, surface->h, SurfaceRows, surface, png, error);
}

bool WritePngFile(const std::filesystem::path& file, const std::string& png, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    return engine::WriteFileAtomically(file, png, error);
}

bool SavePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
    std::string png;
    return EncodePng(surface, png, error) && WritePngFile(file, png, error);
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
