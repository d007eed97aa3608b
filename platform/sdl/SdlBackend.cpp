// The back end's life: SDL's start, the window or the offscreen canvas and
// the renderer chosen for it, full screen, and the end. Drawing is in
// SdlRenderer.cpp, events in SdlInput.cpp, sound and the system calls in
// SdlSystem.cpp.
#include "platform/sdl/SdlBackend.h"

#include <cctype>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/PixelMemory.h"
#include "platform/sdl/SdlAudio.h"

namespace vemo::sdl {
namespace {
// Whether the machine has a device a GL driver could draw with. Only
// Linux's device files are looked at; elsewhere the GL driver's own name
// decides.
bool MayHaveGpu() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    std::error_code ec;
    if (std::filesystem::exists("/dev/dri", ec)) {
        return true;
    }
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        if (entry.path().filename().string().rfind("nvidia", 0) == 0) {
            return true;
        }
    }
    return false;
#else
    return true;
#endif
}

// SDL's software renderer on a window. Its frames go to the window system
// as they are: SDL would otherwise show the window's pixels through a GL
// texture, which is what a GL driver drawing on the CPU makes dear.
SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

bool IsSoftwareGl(const std::string& glRenderer) {
    std::string r = glRenderer;
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
        if (r.find(cpu) != std::string::npos) {
            return true;
        }
    }
    return false;
}

SdlBackend::SdlBackend(const SdlOptions& options) {
    PixelMemory::Install();
    // One pointer: touches are handled as touches, the mouse as the mouse,
    // and neither is echoed as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SIGINT and SIGTERM are the game's to handle (it stores progress and
    // exits with 128 + the signal); SDL would turn them into a plain quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        engine::Log(std::string("sdl: cannot start SDL: ") + SDL_GetError());
    }
    if (!options.headless) {
        CreateWindowed(options);
        gamepad_.Start();
    }
    if (!renderer_) {
        CreateHeadless(options);
    }
    if (TTF_Init() != 0) {
        engine::Log(std::string("fonts: SDL2_ttf cannot start: ") + TTF_GetError());
    }
    fonts_ = std::make_unique<FontLibrary>();
    audio_ = std::make_unique<SdlAudio>(options.headless, 2.0, options.audioSleep);
    // The pointer only matters while it is pressed: a mouse merely moving
    // over the window queues nothing, so it does not wake an idle game into
    // drawing frames. Motion is taken from a left press to its release.
    // (After the video start-up, which resets the event states.)
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
}

bool SdlBackend::ToggleFullscreen() {
    if (!window_) {
        return false;
    }
    const bool to = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, to ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::Log(std::string("sdl: cannot switch full screen: ") + SDL_GetError());
        return false;
    }
    fullscreen_ = to;
    redrawRequested_ = true;
    mustRender_ = true;
    return true;
}

void SdlBackend::CreateWindowed(const SdlOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        engine::Log(std::string("sdl: no display (") + SDL_GetError() + "): drawing offscreen");
        return;
    }
    videoUp_ = true;
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options.width, 1), std::max(options.height, 1),
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!window_) {
        engine::Log(std::string("sdl: cannot open a window (") + SDL_GetError() +
                    "): drawing offscreen");
        return;
    }
    windowedWidth_ = std::max(options.width, 1);
    windowedHeight_ = std::max(options.height, 1);
    if (options.fullscreen) {
        fullscreen_ = SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    // With no GPU device at all, GL could only draw on the CPU: do not even
    // start it (starting a CPU GL driver alone costs tens of megabytes).
    const bool noGpu = !options.keepSoftwareGl && !MayHaveGpu();
    if (noGpu && !options.softwareRenderer) {
        engine::Log("sdl: no GPU device: drawing with SDL's software renderer");
    }
    if (!options.softwareRenderer && !noGpu) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    }
    if (!renderer_) {
        renderer_ = CreateSoftwareRenderer(window_);
    }
    if (!renderer_) {
        engine::Log(std::string("sdl: no renderer for the window (") + SDL_GetError() +
                    "): drawing offscreen");
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    accelerated_ =
        (info.flags & SDL_RENDERER_ACCELERATED) != 0 && std::strcmp(info.name, "software") != 0;
    // Without a GPU the "accelerated" renderer is a GL driver drawing on the
    // CPU, many times dearer than SDL's own software renderer: use that.
    if (accelerated_ && !options.keepSoftwareGl && std::strncmp(info.name, "opengl", 6) == 0) {
        using GetString = const unsigned char* (*)(unsigned int);
        constexpr unsigned int kGlRenderer = 0x1F01;
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
        const std::string gl = name ? reinterpret_cast<const char*>(name) : "";
        if (IsSoftwareGl(gl)) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = CreateSoftwareRenderer(window_);
            accelerated_ = false;
            engine::Log("sdl: the GL driver draws on the CPU (" + gl +
                        "): drawing with SDL's software renderer");
            if (!renderer_) {
                engine::Log(std::string("sdl: no software renderer for the window (") +
                            SDL_GetError() + "): drawing offscreen");
                SDL_DestroyWindow(window_);
                window_ = nullptr;
            }
        }
    }
}

std::string SdlBackend::VideoDriver() const {
    const char* driver = videoUp_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

bool SdlBackend::ShowsNothing() const {
    const std::string driver = VideoDriver();
    return window_ == nullptr || driver.empty() || driver == "offscreen" || driver == "dummy";
}

void SdlBackend::CreateHeadless(const SdlOptions& options) {
    if (!videoUp_) {
        // Events and the system calls want a video driver; headless runs use
        // one that needs no display.
        for (const char* driver : {"offscreen", "dummy"}) {
            if (SDL_VideoInit(driver) == 0) {
                videoUp_ = true;
                break;
            }
        }
    }
    const int w = std::clamp(options.width, 1, 8192);
    const int h = std::clamp(options.height, 1, 8192);
    // Its pixels from calloc: fresh pages of that size are zero already, where
    // SDL would clear them itself (a pass over 8 MB for the reference canvas).
    canvasPixels_ = std::calloc(static_cast<size_t>(w) * static_cast<size_t>(h), 4);
    canvas_ = canvasPixels_ ? SDL_CreateRGBSurfaceWithFormatFrom(canvasPixels_, w, h, 32, w * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888)
                            : nullptr;
    if (canvas_) {
        renderer_ = SDL_CreateSoftwareRenderer(canvas_);
    }
    if (!renderer_) {
        engine::Log(std::string("sdl: cannot create the offscreen canvas: ") + SDL_GetError());
    }
    accelerated_ = false;
}

SdlBackend::~SdlBackend() {
    DropTextures();
    fonts_.reset();
    audio_.reset();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (canvas_) {
        SDL_FreeSurface(canvas_);
    }
    std::free(canvasPixels_);
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    gamepad_.Stop();
    TTF_Quit();
    SDL_Quit();
}

std::string SdlBackend::RendererName() const {
    SDL_RendererInfo info{};
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) {
        return "none";
    }
    return info.name;
}

CanvasLayout SdlBackend::Layout() const {
    int w = 0, h = 0;
    if (canvas_) {
        w = canvas_->w;
        h = canvas_->h;
    } else if (renderer_) {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    return LayoutFor(w, h);
}

bool SdlBackend::TakeRedrawRequest() {
    return std::exchange(redrawRequested_, false);
}

}  // namespace vemo::sdl
