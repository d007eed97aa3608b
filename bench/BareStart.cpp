// The yardstick for the game's start-up and exit: a bare SDL program that
// starts SDL as the game does, draws and presents one cleared frame, and
// quits. Headless (no arguments) it draws with the software renderer on an
// offscreen 540 x 960 canvas; with --window WxH it opens a window of that
// size on the display and draws into it with SDL's software renderer, as the
// game does where GL would draw on the CPU. Once the frame is presented it
// writes "bare frame presented" on its error stream, which the timing script
// reads as the game's own first-frame line.
// Time it beside `vemo --headless --script` of a one-line "quit" script:
//   bench/StartExit.sh build/app/vemo/vemo build/bench/bench_BareStart
//   WINDOW=540x960 xvfb-run -a bench/StartExit.sh build/app/vemo/vemo build/bench/bench_BareStart
#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

bool Headless() {
    if (SDL_VideoInit("offscreen") != 0 && SDL_VideoInit("dummy") != 0) {
        return false;
    }
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    if (!renderer) {
        return false;
    }
    SDL_SetRenderDrawColor(renderer, 30, 30, 40, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::fputs("bare frame presented\n", stderr);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(canvas);
    return true;
}

bool Windowed(int width, int height) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_BareStart: no display: %s\n", SDL_GetError());
        return false;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_SHOWN);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bench_BareStart: no window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawColor(renderer, 30, 30, 40, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::fputs("bare frame presented\n", stderr);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0;
    if (argc == 3 && std::strcmp(argv[1], "--window") == 0) {
        if (std::sscanf(argv[2], "%dx%d", &width, &height) != 2 || width < 1 || height < 1 ||
            width > 8192 || height > 8192) {
            std::fputs("usage: bench_BareStart [--window WxH]\n", stderr);
            return 2;
        }
    } else if (argc != 1) {
        std::fputs("usage: bench_BareStart [--window WxH]\n", stderr);
        return 2;
    }
    const bool drawn = width > 0 ? Windowed(width, height) : Headless();
    SDL_Quit();
    return drawn ? 0 : 1;
}
