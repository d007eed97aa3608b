/*
 * Draws a frame's commands straight through SDL, one copy or fill each in list order, and counts
 * the pixels written. Draw covers the whole output, while DrawRegions runs the full command list
 * again under a clip for each region. Both reset the renderer first and share DrawCommands, which
 * maps canvas units to output pixels and takes its textures from Sprite and Text. Those two fill
 * their caches on first use and only the destructor empties them, so a frame with new content also
 * pays for loading it.
 */
#include "platform/sdl/BareLoop.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Resources.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlBackend.h"

namespace vemo::sdl {
namespace {

// Clamping comes first because the cast would wrap: 1.2 would give 306 and end up as 50. In range,
// 0.5 becomes 128.
Uint8 C(float c) {
    return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

BareLoop::BareLoop(SdlBackend& backend) : backend_(backend) {}

// The textures belong to the back end's renderer and the fonts to SDL_ttf, so this must run before
// either is shut down.
BareLoop::~BareLoop() {
    for (auto& [path, t] : sprites_) {
        if (t) {
            SDL_DestroyTexture(t);
        }
    }
    for (auto& [key, t] : texts_) {
        if (t.texture) {
            SDL_DestroyTexture(t.texture);
        }
    }
    for (auto& [size, font] : fonts_) {
        if (font) {
            TTF_CloseFont(static_cast<TTF_Font*>(font));
        }
    }
}

// A sprite that can't be found or loaded is cached as null, so it is not looked for again on later
// frames.
SDL_Texture* BareLoop::Sprite(const std::string& path) {
    auto it = sprites_.find(path);
    if (it == sprites_.end()) {
        SDL_Texture* t = nullptr;
        if (auto file = engine::Resources::Resolve(path, ".png")) {
            std::string why;
            if (SDL_Surface* s = LoadPng(*file, why)) {
                t = SDL_CreateTextureFromSurface(backend_.Renderer(), s);
                SDL_FreeSurface(s);
            }
        }
        it = sprites_.emplace(path, t).first;
    }
    return it->second;
}

// The cache key leaves out the colour: text is rendered in white and tinted by the caller, so one
// texture serves every colour. `w` and `h` are the rendered size in pixels.
SDL_Texture* BareLoop::Text(const engine::DrawCommand& cmd, int pixelSize, int& w, int& h) {
    auto key = std::make_pair(cmd.text, pixelSize);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextEntry entry{nullptr, 0, 0};
        // A reference into the map, so the font opened below is stored there. If opening fails the
        // slot stays null and another text of this size tries again, but the text that failed
        // stays cached without a texture.
        void*& font = fonts_[pixelSize];
        if (!font) {
            if (auto face = FindFontFace("en", false)) {
                font = TTF_OpenFontIndex(face->file.c_str(), pixelSize, face->index);
            }
        }
        if (font) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(font),
                                                        cmd.text.c_str(), {255, 255, 255, 255})) {
                entry = {SDL_CreateTextureFromSurface(backend_.Renderer(), s), s->w, s->h};
                SDL_FreeSurface(s);
            }
        }
        it = texts_.emplace(key, entry).first;
    }
    w = it->second.w;
    h = it->second.h;
    return it->second.texture;
}

void BareLoop::ResetRenderer() {
    SDL_Renderer* r = backend_.Renderer();
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetScale(r, 1.0f, 1.0f);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
}

void BareLoop::Draw(const engine::DrawList& frame) {
    ResetRenderer();
    SDL_Renderer* r = backend_.Renderer();
    const CanvasLayout l = backend_.Layout();
    SDL_SetRenderDrawColor(r, C(frame.clear.r), C(frame.clear.g), C(frame.clear.b), 255);
    SDL_RenderClear(r);
    // The clear counts as one write per output pixel. This assignment must precede DrawCommands,
    // which adds to the total.
    pixelsDrawn_ = int64_t{l.outputWidth} * l.outputHeight;
    DrawCommands(frame, SDL_Rect{0, 0, l.outputWidth, l.outputHeight});
    SDL_RenderPresent(r);
}

void BareLoop::DrawRegions(const engine::DrawList& frame, const std::vector<SDL_Rect>& regions) {
    ResetRenderer();
    SDL_Renderer* r = backend_.Renderer();
    const CanvasLayout l = backend_.Layout();
    const SDL_Rect output{0, 0, l.outputWidth, l.outputHeight};
    pixelsDrawn_ = 0;
    for (const SDL_Rect& region : regions) {
        SDL_Rect clip{};
        // Regions wholly outside the output are skipped and others are trimmed: on an output 1920
        // wide, a region at x = 1900 that is 100 wide keeps 20 columns.
        if (!SDL_IntersectRect(&region, &output, &clip)) {
            continue;
        }
        SDL_RenderSetClipRect(r, &clip);
        // DrawCommands leaves blending on, so it is turned off again for each region to make the
        // fill replace the old pixels.
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, C(frame.clear.r), C(frame.clear.g), C(frame.clear.b), 255);
        SDL_RenderFillRect(r, &clip);
        pixelsDrawn_ += int64_t{clip.w} * clip.h;
        DrawCommands(frame, clip);
    }
    // Lifts the last region's clip before the back end presents.
    SDL_RenderSetClipRect(r, nullptr);
    // Only the regions go to the window, as the game's partial frames do.
    backend_.PresentRegions(regions);
}

void BareLoop::DrawCommands(const engine::DrawList& frame, const SDL_Rect& clip) {
    SDL_Renderer* r = backend_.Renderer();
    const CanvasLayout l = backend_.Layout();
    // The pixels a copy or fill of `dst` writes: SDL rounds the float
    // rectangle to whole pixels and clips it.
    const auto count = [&](const SDL_FRect& dst) {
        const SDL_Rect px{
            static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
            static_cast<int>(std::lround(dst.w)), static_cast<int>(std::lround(dst.h))};
        SDL_Rect inside{};
        // Only the part inside the clip counts: a 30 by 20 rectangle at x = -10 in a clip starting
        // at 0 adds 20 * 20 = 400.
        if (SDL_IntersectRect(&px, &clip, &inside)) {
            pixelsDrawn_ += int64_t{inside.w} * inside.h;
        }
    };
    // This mode governs the plain fills; textures carry a blend mode of their own.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    for (const engine::DrawCommand& cmd : frame.commands) {
        const SDL_FRect dst{l.offsetX + cmd.x * l.scale, l.offsetY + cmd.y * l.scale,
                            cmd.width * l.scale, cmd.height * l.scale};
        if (cmd.kind == engine::DrawCommand::Kind::Text) {
            int w = 0, h = 0;
            // Text is rasterised at its final output size, so size 24 at scale 1.5 asks for a 36
            // pixel font and the copy needs no stretching.
            const int px = static_cast<int>(std::lround(cmd.fontSize * l.scale));
            if (SDL_Texture* t = Text(cmd, px, w, h)) {
                // Commands share cached textures, so tint and alpha are set before every copy or
                // the previous command's would remain.
                SDL_SetTextureColorMod(t, C(cmd.color.r), C(cmd.color.g), C(cmd.color.b));
                SDL_SetTextureAlphaMod(t, C(cmd.color.a));
                // Centres the text in the command's rectangle without fitting it: 80 pixels of
                // text in a box at x = 100, 200 wide, starts at 160, and longer text sticks out on
                // both sides.
                const SDL_FRect td{dst.x + (dst.w - static_cast<float>(w)) / 2,
                                   dst.y + (dst.h - static_cast<float>(h)) / 2,
                                   static_cast<float>(w), static_cast<float>(h)};
                SDL_RenderCopyF(r, t, nullptr, &td);
                count(td);
            }
        } else if (!cmd.sprite.empty()) {
            if (SDL_Texture* t = Sprite(cmd.sprite)) {
                SDL_SetTextureColorMod(t, C(cmd.color.r), C(cmd.color.g), C(cmd.color.b));
                SDL_SetTextureAlphaMod(t, C(cmd.color.a));
                SDL_RenderCopyF(r, t, nullptr, &dst);
                count(dst);
            }
        } else {
            SDL_SetRenderDrawColor(r, C(cmd.color.r), C(cmd.color.g), C(cmd.color.b),
                                   C(cmd.color.a));
            SDL_RenderFillRectF(r, &dst);
            count(dst);
        }
    }
}

}  // namespace vemo::sdl
