// The yardstick of the draw benchmarks: a plain SDL program drawing the same
// frame with no engine and no caches beyond loading each sprite and text
// once: one fill or one colour-modulated copy per command.
//
// It draws on the renderer of the back end it is given, and owns none of
// that renderer's state: every draw starts from a reset one (no target, no
// viewport, no scale, no clip), whatever the game's last frame left set, so
// a whole bare frame touches every pixel it claims. `PixelsDrawn` says how
// many that was.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/DrawList.h"

struct SDL_Texture;
struct SDL_Rect;

namespace vemo::sdl {

class SdlBackend;

class BareLoop {
public:
    explicit BareLoop(SdlBackend& backend);
    ~BareLoop();
    BareLoop(const BareLoop&) = delete;
    BareLoop& operator=(const BareLoop&) = delete;

    // Clears the whole output, draws every command, presents.
    void Draw(const engine::DrawList& frame);
    // The bare form of a partial redraw: for each region (output pixels),
    // clears it and draws every command through it as a clip; presents once,
    // sending only the regions to a window the way the game does.
    void DrawRegions(const engine::DrawList& frame, const std::vector<SDL_Rect>& regions);

    // Output pixels the last draw wrote: the cleared area plus each
    // command's rectangle as the renderer clips it (to the output and the
    // region), summed, so overdraw counts as often as it happens.
    int64_t PixelsDrawn() const { return pixelsDrawn_; }

private:
    void ResetRenderer();
    void DrawCommands(const engine::DrawList& frame, const SDL_Rect& clip);
    SDL_Texture* Sprite(const std::string& path);
    SDL_Texture* Text(const engine::DrawCommand& cmd, int pixelSize, int& w, int& h);

    SdlBackend& backend_;
    std::map<std::string, SDL_Texture*> sprites_;
    struct TextEntry {
        SDL_Texture* texture;
        int w, h;
    };
    std::map<std::pair<std::string, int>, TextEntry> texts_;
    std::map<int, void*> fonts_;
    int64_t pixelsDrawn_ = 0;
};

}  // namespace vemo::sdl
