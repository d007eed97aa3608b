// The yardstick of the draw benchmark: a plain SDL program drawing the same
// frame with no engine and no caches beyond loading each sprite and text
// once: one fill or one colour-modulated copy per command.
#pragma once

#include <map>
#include <string>

#include "platform/engine/DrawList.h"

struct SDL_Texture;

namespace vemo::sdl {

class SdlBackend;

class BareLoop {
public:
    explicit BareLoop(SdlBackend& backend);
    ~BareLoop();
    BareLoop(const BareLoop&) = delete;
    BareLoop& operator=(const BareLoop&) = delete;

    // Clears, draws every command, presents.
    void Draw(const engine::DrawList& frame);

private:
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
};

}  // namespace vemo::sdl
