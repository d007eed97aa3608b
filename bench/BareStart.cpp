// The yardstick for the game's start-up and exit: a bare SDL program that
// starts SDL headless as the game does (offscreen video, a software renderer
// on a 540 x 960 canvas), draws and presents one cleared frame, and quits.
// Time it beside `vemo --headless --script` of a one-line "quit" script:
//   bench/StartExit.sh build/app/vemo/vemo build/bench/bench_BareStart
#include <SDL.h>

int main() {
    if (SDL_VideoInit("offscreen") != 0 && SDL_VideoInit("dummy") != 0) {
        return 1;
    }
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    if (!renderer) {
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 30, 30, 40, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(canvas);
    SDL_Quit();
    return 0;
}
