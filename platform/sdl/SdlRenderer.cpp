// The back end's drawing: the draw list to pixels through caches of tinted
// sprites and rendered texts; on software renderers only where a frame
// differs from the last (a scrolled list's pixels moved in place rather than
// drawn again), with only those rectangles sent to the window; and
// screenshots.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/PixelMemory.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlBackend.h"

namespace vemo::sdl {
namespace {

constexpr float kCanvasWidth = 1080.0f;
constexpr float kCanvasHeight = 1920.0f;
// Cached tinted sprites and rendered texts together stay under a budget of
// four screenfuls of pixels, within these bounds; least recently drawn ones
// go first.
constexpr int64_t kCacheBudgetMin = 16ll << 20;
constexpr int64_t kCacheBudgetMax = 48ll << 20;
// How often the caches are looked through for what has not been drawn for
// SdlBackend::kIdleFrames.
constexpr uint64_t kSweepFrames = 60;
// Once this much of the caches has been freed, the free pages go back to the
// system at the next sweep: the allocator would otherwise keep them as holes
// in its heap (a screen's pictures are large, and come and go with it), and
// the process's memory would stay at its high-water mark.
constexpr int64_t kReturnBytes = int64_t{8} << 20;

void ReturnFreedMemory() {
    PixelMemory::Release();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

uint8_t Channel(float c) {
    if (!(c > 0.0f)) {
        return 0;  // also NaN
    }
    return c >= 1.0f ? 255 : static_cast<uint8_t>(std::lround(c * 255.0f));
}

uint32_t Pack(const engine::Color& c) {
    return (uint32_t{Channel(c.r)} << 24) | (uint32_t{Channel(c.g)} << 16) |
           (uint32_t{Channel(c.b)} << 8) | Channel(c.a);
}

uint8_t R(uint32_t rgba) {
    return static_cast<uint8_t>(rgba >> 24);
}
uint8_t G(uint32_t rgba) {
    return static_cast<uint8_t>(rgba >> 16);
}
uint8_t B(uint32_t rgba) {
    return static_cast<uint8_t>(rgba >> 8);
}
uint8_t A(uint32_t rgba) {
    return static_cast<uint8_t>(rgba);
}

// Canvas rectangle to whole output pixels. Edges are rounded (not the size),
// so tiles that touch on the canvas touch on screen, with no seams.
SDL_Rect ToPixels(float x, float y, float w, float h, const CanvasLayout& l) {
    // Far-off coordinates are pinned well outside any screen first, so the
    // rounding stays in range.
    auto px = [](float v) { return static_cast<int>(std::lround(std::clamp(v, -1e7f, 1e7f))); };
    const int left = px(l.offsetX + x * l.scale);
    const int top = px(l.offsetY + y * l.scale);
    const int right = px(l.offsetX + (x + w) * l.scale);
    const int bottom = px(l.offsetY + (y + h) * l.scale);
    return SDL_Rect{left, top, right - left, bottom - top};
}

// Degrees in (-180, 180]; zero means "draw axis-aligned".
double NormalAngle(float degrees) {
    if (!std::isfinite(degrees)) {
        return 0.0;
    }
    double a = std::fmod(static_cast<double>(degrees), 360.0);
    if (a > 180.0) {
        a -= 360.0;
    } else if (a <= -180.0) {
        a += 360.0;
    }
    return std::fabs(a) < 1e-4 ? 0.0 : a;
}

bool Finite(const engine::DrawCommand& c) {
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.width) &&
           std::isfinite(c.height) && std::isfinite(c.pivotX) && std::isfinite(c.pivotY);
}

// A plain, translucent, unrotated rectangle over the whole canvas: a shade
// of the whole screen rather than a part of the picture.
bool ShadesTheWholeScreen(const engine::DrawCommand& c, const CanvasLayout& layout) {
    if (!c.sprite.empty() || Channel(c.color.a) == 255 || NormalAngle(c.rotation) != 0.0 ||
        !Finite(c)) {
        return false;
    }
    const SDL_Rect r = ToPixels(c.x, c.y, c.width, c.height, layout);
    const SDL_Rect whole = ToPixels(0, 0, kCanvasWidth, kCanvasHeight, layout);
    return r.x <= whole.x && r.y <= whole.y && r.x + r.w >= whole.x + whole.w &&
           r.y + r.h >= whole.y + whole.h;
}

size_t Mix(size_t seed, size_t v) {
    return seed ^ (v + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// Multiplies every pixel of an ARGB8888 surface by a colour, the way the
// renderer's colour and alpha modulation would. A frame of an animation
// tints megapixels of new copies, so each channel's product comes from a
// table made once per call rather than being worked out per pixel.
void Tint(SDL_Surface* surface, uint32_t rgba) {
    if (rgba == 0xFFFFFFFFu) {
        return;
    }
    const uint32_t mr = R(rgba), mg = G(rgba), mb = B(rgba), ma = A(rgba);
    uint32_t ta[256], tr[256], tg[256], tb[256];
    for (uint32_t v = 0; v < 256; ++v) {
        auto mul = [v](uint32_t m) { return (v * m + 127) / 255; };
        ta[v] = mul(ma) << 24;
        tr[v] = mul(mr) << 16;
        tg[v] = mul(mg) << 8;
        tb[v] = mul(mb);
    }
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const uint32_t p = row[x];
            row[x] = ta[p >> 24] | tr[(p >> 16) & 0xFF] | tg[(p >> 8) & 0xFF] | tb[p & 0xFF];
        }
    }
}

// The nine pieces of a sliced sprite: source and destination rectangles, the
// corners kept at their size, the edges and middle stretched.
struct Piece {
    SDL_Rect src, dst;
};
int SliceInto(int srcW, int srcH, const SDL_Rect& dst, int srcBorder, int dstBorder, Piece out[9]) {
    // Borders too wide for the sprite (or the box) keep at least a one-pixel
    // middle to stretch.
    const int sb = std::clamp(srcBorder, 0, std::max(0, (std::min(srcW, srcH) - 1) / 2));
    const int db = std::clamp(dstBorder, 0, std::max(0, (std::min(dst.w, dst.h) - 1) / 2));
    const int sx[4] = {0, sb, srcW - sb, srcW};
    const int sy[4] = {0, sb, srcH - sb, srcH};
    const int dx[4] = {dst.x, dst.x + db, dst.x + dst.w - db, dst.x + dst.w};
    const int dy[4] = {dst.y, dst.y + db, dst.y + dst.h - db, dst.y + dst.h};
    int n = 0;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            Piece p{{sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]},
                    {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]}};
            if (p.src.w > 0 && p.src.h > 0 && p.dst.w > 0 && p.dst.h > 0) {
                out[n++] = p;
            }
        }
    }
    return n;
}

}  // namespace

SdlBackend::Sprite::~Sprite() {
    if (texture) {
        SDL_DestroyTexture(texture);
    }
    if (surface) {
        SDL_FreeSurface(surface);
    }
}

size_t SdlBackend::TintKeyHash::operator()(const TintKey& k) const {
    size_t h = std::hash<const void*>{}(k.sprite);
    h = Mix(h, k.rgba);
    h = Mix(h, static_cast<size_t>(k.width) * 65536u + static_cast<size_t>(k.height));
    return Mix(h, static_cast<size_t>(k.border));
}

size_t SdlBackend::TextKeyHash::operator()(const TextLookup& k) const {
    size_t h = std::hash<std::string_view>{}(k.text);
    h = Mix(h, static_cast<size_t>(k.pixelSize) * 1024u + static_cast<size_t>(k.face));
    h = Mix(h, static_cast<size_t>(k.wrapWidth) * 16u + static_cast<size_t>(k.align));
    return Mix(h, k.rgba);
}

CanvasLayout LayoutFor(int outputWidth, int outputHeight) {
    CanvasLayout l;
    l.outputWidth = std::max(outputWidth, 1);
    l.outputHeight = std::max(outputHeight, 1);
    l.scale = std::min(static_cast<float>(l.outputWidth) / kCanvasWidth,
                       static_cast<float>(l.outputHeight) / kCanvasHeight);
    l.offsetX = (static_cast<float>(l.outputWidth) - kCanvasWidth * l.scale) * 0.5f;
    l.offsetY = (static_cast<float>(l.outputHeight) - kCanvasHeight * l.scale) * 0.5f;
    return l;
}

void SdlBackend::CachedTexture::Free() {
    if (texture) {
        SDL_DestroyTexture(std::exchange(texture, nullptr));
    }
    if (image) {
        SDL_FreeSurface(std::exchange(image, nullptr));
    }
}

void SdlBackend::DropTextures() {
    FreeBase();
    for (auto& [key, entry] : tinted_) {
        entry.Free();
    }
    for (auto& [key, entry] : texts_) {
        entry.Free();
    }
    tinted_.clear();
    texts_.clear();
    sprites_.clear();
    cachedBytes_ = 0;
}

void SdlBackend::FontFilesChanged() {
    fonts_->Forget();
    redrawRequested_ = true;
}

void SdlBackend::Present(const engine::DrawList& frame) {
    if (!renderer_) {
        return;
    }
    if (presented_ && !mustRender_ && frame == lastFrame_) {
        // At rest: nothing is drawn over the base layer until things move
        // again, and no animation wants the buffers kept for its next copies.
        DropBase();
        if (framesMakingNothing_ < 2) {
            framesMakingNothing_ = 2;
            PixelMemory::Release();
        }
        return;  // the same pixels are on screen already
    }
    ++frameNumber_;
    ++framesDrawn_;
    const CanvasLayout layout = Layout();
    std::vector<SDL_Rect>& regions = lastRegions_;
    shift_ = {};
    bool partial = !accelerated_ && DirtyRegions(frame, layout, regions);
    if (partial && shift_.w > 0 && !ShiftPixels(DrawnSurface())) {
        shift_ = {};
        partial = false;
    }
    if (partial) {
        // The software canvas keeps its pixels between frames: draw only
        // where this frame differs, after moving what scrolled.
        ++partialFrames_;
        // The base layer holds the first commands while frames keep them
        // and redraw a fair part of the screen.
        if (baseCount_ > head_) {
            DropBase();
        }
        if (baseCount_ == 0 && head_ >= kBaseMinCommands) {
            int64_t area = 0;
            for (const SDL_Rect& r : regions) {
                area += int64_t{r.w} * r.h;
            }
            if (area * 50 >= int64_t{layout.outputWidth} * layout.outputHeight) {
                baseCount_ = head_;
            }
        }
        for (SDL_Rect& region : regions) {
            RenderRegion(frame, region);
        }
        pushed_ = regions;
        if (shift_.w > 0) {
            ++scrolledFrames_;
            pushed_.push_back(SDL_Rect{shift_.x, shift_.y, shift_.w, shift_.h});
        }
        PresentRegions(pushed_);
    } else {
        DropBase();
        regions.clear();
        Render(frame);
        SDL_RenderPresent(renderer_);
    }
    lastFrame_ = frame;
    std::swap(lastBounds_, bounds_);
    lastOutputWidth_ = layout.outputWidth;
    lastOutputHeight_ = layout.outputHeight;
    presented_ = true;
    mustRender_ = false;
    const bool sceneSettled =
        sceneStartFrame_ && frameNumber_ >= *sceneStartFrame_ + kSceneSettleFrames;
    if (madeLastFrame_ || cachedBytes_ > CacheBudget() || frameNumber_ % kSweepFrames == 0 ||
        sceneSettled) {
        EvictCaches();
    }
    if (madeThisFrame_) {
        framesMakingNothing_ = 0;
    } else if (++framesMakingNothing_ == 2) {
        PixelMemory::Release();
    }
    madeLastFrame_ = std::exchange(madeThisFrame_, false);
}

void SdlBackend::PresentRegions(const std::vector<SDL_Rect>& regions) {
    if (!window_ || accelerated_ || regions.empty()) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // The software renderer draws on the window's own pixels; presenting
    // would send all of them to the window system.
    SDL_RenderFlush(renderer_);
    if (SDL_UpdateWindowSurfaceRects(window_, regions.data(), static_cast<int>(regions.size())) !=
        0) {
        SDL_RenderPresent(renderer_);
    }
}

namespace {
// Copies a rectangle between two surfaces of one size and format.
void CopyArea(const SDL_Surface* from, SDL_Surface* to, const SDL_Rect& r) {
    const int bpp = from->format->BytesPerPixel;
    const size_t bytes = static_cast<size_t>(r.w) * static_cast<size_t>(bpp);
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::memcpy(static_cast<uint8_t*>(to->pixels) + static_cast<ptrdiff_t>(y) * to->pitch +
                        static_cast<ptrdiff_t>(r.x) * bpp,
                    static_cast<const uint8_t*>(from->pixels) +
                        static_cast<ptrdiff_t>(y) * from->pitch + static_cast<ptrdiff_t>(r.x) * bpp,
                    bytes);
    }
}
}  // namespace

void SdlBackend::DropBase() {
    // The surface stays for the next layer at this size: made and freed
    // with every drag and animation, a screenful of memory would come and
    // go with them. With no tile marked, none of its old pixels is used.
    baseCount_ = 0;
    baseTiles_.clear();
}

void SdlBackend::FreeBase() {
    DropBase();
    if (base_) {
        SDL_FreeSurface(std::exchange(base_, nullptr));
    }
}

void SdlBackend::RenderRegion(const engine::DrawList& frame, SDL_Rect& region) {
    SDL_Surface* target = baseCount_ > 0 ? DrawnSurface() : nullptr;
    if (target && (target->format->BytesPerPixel != 4 || SDL_MUSTLOCK(target))) {
        target = nullptr;
    }
    if (target && (!base_ || base_->w != target->w || base_->h != target->h ||
                   base_->format->format != target->format->format)) {
        const size_t count = baseCount_;
        FreeBase();
        base_ = SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 32, target->format->format);
        baseCount_ = base_ ? count : 0;
    }
    if (target && base_ && baseTiles_.empty()) {
        baseColumns_ = (target->w + kBaseTile - 1) / kBaseTile;
        baseRows_ = (target->h + kBaseTile - 1) / kBaseTile;
        baseTiles_.assign(static_cast<size_t>(baseColumns_ * baseRows_), 0);
    }
    const SDL_Rect output{0, 0, target ? target->w : 0, target ? target->h : 0};
    SDL_Rect r{};
    if (!base_ || !target || !SDL_IntersectRect(&region, &output, &r)) {
        Render(frame, &region);
        return;
    }
    const int c0 = r.x / kBaseTile, c1 = (r.x + r.w - 1) / kBaseTile;
    const int r0 = r.y / kBaseTile, r1 = (r.y + r.h - 1) / kBaseTile;
    bool held = true;
    for (int row = r0; row <= r1 && held; ++row) {
        for (int column = c0; column <= c1 && held; ++column) {
            held = baseTiles_[static_cast<size_t>(row * baseColumns_ + column)] != 0;
        }
    }
    if (held) {
        ++baseRegions_;
        CopyArea(base_, target, r);
        Render(frame, &r, baseCount_);
        region = r;
        return;
    }
    // Not all there yet: the region, grown to whole tiles, is drawn in two
    // steps, the layer taking its pixels in between.
    const SDL_Rect grown{c0 * kBaseTile, r0 * kBaseTile,
                         std::min((c1 + 1) * kBaseTile, output.w) - c0 * kBaseTile,
                         std::min((r1 + 1) * kBaseTile, output.h) - r0 * kBaseTile};
    Render(frame, &grown, 0, baseCount_);
    SDL_RenderFlush(renderer_);
    CopyArea(target, base_, grown);
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            baseTiles_[static_cast<size_t>(row * baseColumns_ + column)] = 1;
        }
    }
    Render(frame, &grown, baseCount_);
    region = grown;
}

SDL_Surface* SdlBackend::DrawnSurface() {
    if (accelerated_ || !renderer_) {
        return nullptr;
    }
    SDL_RenderFlush(renderer_);
    return canvas_ ? canvas_ : SDL_GetWindowSurface(window_);
}

bool SdlBackend::ShiftPixels(SDL_Surface* surface) {
    const PixelShift& s = shift_;
    if (!surface || s.x < 0 || s.y < 0 || s.x + s.w > surface->w || s.y + s.h > surface->h ||
        s.x - s.dx < 0 || s.y - s.dy < 0 || s.x - s.dx + s.w > surface->w ||
        s.y - s.dy + s.h > surface->h) {
        return false;  // the surface is not the one the last frame was drawn on
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    const int bpp = surface->format->BytesPerPixel;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    const auto row = [&](int y, int x) {
        return pixels + static_cast<ptrdiff_t>(y) * surface->pitch +
               static_cast<ptrdiff_t>(x) * bpp;
    };
    const size_t bytes = static_cast<size_t>(s.w) * static_cast<size_t>(bpp);
    // Rows in the order that reads each before it is overwritten.
    for (int i = 0; i < s.h; ++i) {
        const int y = s.dy > 0 ? s.y + s.h - 1 - i : s.y + i;
        std::memmove(row(y, s.x), row(y - s.dy, s.x - s.dx), bytes);
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    return true;
}

int64_t SdlBackend::CacheBudget() const {
    const CanvasLayout l = Layout();
    const int64_t screen = static_cast<int64_t>(l.outputWidth) * l.outputHeight * 4;
    return std::clamp(screen * 4, kCacheBudgetMin, kCacheBudgetMax);
}

size_t SdlBackend::SpritesHeld() const {
    return static_cast<size_t>(std::count_if(sprites_.begin(), sprites_.end(),
                                             [](const auto& s) { return s.second != nullptr; }));
}

SDL_Rect SdlBackend::Bounds(const engine::DrawCommand& cmd, const CanvasLayout& layout) {
    if (!Finite(cmd) || !(cmd.color.a > 0.0f) || !(cmd.width > 0.0f) || !(cmd.height > 0.0f) ||
        A(Pack(cmd.color)) == 0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    SDL_Rect r = ToPixels(cmd.x, cmd.y, cmd.width, cmd.height, layout);
    if (cmd.kind == engine::DrawCommand::Kind::Image && !cmd.sprite.empty()) {
        // Still on screen, though perhaps not redrawn: its tinted copy is in
        // use and stays cached.
        auto sprite = sprites_.find(cmd.sprite);
        if (sprite != sprites_.end() && sprite->second) {
            sprite->second->lastFrame = frameNumber_;
            const int dstBorder =
                cmd.sliceBorder > 0 ? static_cast<int>(std::lround(cmd.sliceBorder * layout.scale))
                                    : 0;
            const int srcBorder =
                cmd.sliceBorder > 0 ? static_cast<int>(std::lround(cmd.sliceBorder)) : 0;
            const TintKey key{sprite->second.get(), Pack(cmd.color), r.w, r.h,
                              srcBorder * 8192 + dstBorder};
            if (auto it = tinted_.find(key); it != tinted_.end()) {
                it->second.lastFrame = frameNumber_;
            }
        }
    }
    if (cmd.kind == engine::DrawCommand::Kind::Text) {
        // A text is placed by its rendered size, which may overflow its box.
        const int pixelSize =
            cmd.fontSize > 0.0f && std::isfinite(cmd.fontSize)
                ? static_cast<int>(std::lround(std::min(cmd.fontSize * layout.scale, 1000.0f)))
                : 0;
        const CachedTexture* t =
            cmd.text.empty() || pixelSize < 1
                ? nullptr
                : TextImage(cmd, pixelSize, cmd.wrap ? std::max(r.w, 1) : 0, Pack(cmd.color));
        if (!t) {
            return SDL_Rect{0, 0, 0, 0};
        }
        const int column = static_cast<int>(cmd.align) % 3;
        const int row = static_cast<int>(cmd.align) / 3;
        r.x += column == 0 ? 0 : column == 1 ? (r.w - t->width) / 2 : r.w - t->width;
        r.y += row == 0 ? 0 : row == 1 ? (r.h - t->height) / 2 : r.h - t->height;
        r.w = t->width;
        r.h = t->height;
    }
    const double angle = NormalAngle(cmd.rotation);
    if (angle != 0.0) {
        // The turned rectangle's box about the pivot.
        const double rad = angle * M_PI / 180.0;
        const double c = std::cos(rad), s = std::sin(rad);
        const double px = layout.offsetX + cmd.pivotX * layout.scale;
        const double py = layout.offsetY + cmd.pivotY * layout.scale;
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int i = 0; i < 4; ++i) {
            const double dx = (i == 1 || i == 2 ? r.x + r.w : r.x) - px;
            const double dy = (i >= 2 ? r.y + r.h : r.y) - py;
            const double x = px + dx * c - dy * s, y = py + dx * s + dy * c;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        auto px2 = [](double v) { return static_cast<int>(std::clamp(v, -1e7, 1e7)); };
        r = SDL_Rect{px2(std::floor(x0)) - 2, px2(std::floor(y0)) - 2,
                     px2(std::ceil(x1) - std::floor(x0)) + 4,
                     px2(std::ceil(y1) - std::floor(y0)) + 4};
    }
    // A pixel of slack for the renderer's own rounding.
    return SDL_Rect{r.x - 1, r.y - 1, r.w + 2, r.h + 2};
}

bool SdlBackend::DirtyRegions(const engine::DrawList& frame, const CanvasLayout& layout,
                              std::vector<SDL_Rect>& regions) {
    const std::vector<engine::DrawCommand>& now = frame.commands;
    bounds_.resize(now.size());
    for (size_t i = 0; i < now.size(); ++i) {
        bounds_[i] = Bounds(now[i], layout);
    }
    const std::vector<engine::DrawCommand>& was = lastFrame_.commands;
    if (!presented_ || mustRender_ || !(frame.clear == lastFrame_.clear) ||
        layout.outputWidth != lastOutputWidth_ || layout.outputHeight != lastOutputHeight_ ||
        lastBounds_.size() != was.size()) {
        return false;
    }
    // What the two lists share at their start and end draws alike; in
    // between, a command that is not the same at the same place marks both
    // its old and its new pixels.
    size_t head = 0;
    while (head < now.size() && head < was.size() && now[head] == was[head]) {
        ++head;
    }
    head_ = head;
    size_t tail = 0;
    while (tail < now.size() - head && tail < was.size() - head &&
           now[now.size() - 1 - tail] == was[was.size() - 1 - tail]) {
        ++tail;
    }
    std::vector<SDL_Rect>& marks = marks_;
    marks.clear();
    if (!ScrollMarks(frame, layout, head, tail, marks)) {
        marks.clear();
        shift_ = {};
        const bool paired = now.size() == was.size();
        for (size_t i = head; i < was.size() - tail; ++i) {
            if (!paired || !(now[i] == was[i])) {
                marks.push_back(lastBounds_[i]);
            }
        }
        for (size_t i = head; i < now.size() - tail; ++i) {
            if (!paired || !(now[i] == was[i])) {
                marks.push_back(bounds_[i]);
            }
        }
    }
    // Merged into a few rectangles on the canvas; when they cover much of
    // it, drawing everything is as cheap.
    const SDL_Rect canvas = ToPixels(0, 0, kCanvasWidth, kCanvasHeight, layout);
    regions.clear();
    for (SDL_Rect m : marks) {
        SDL_Rect r{};
        if (m.w <= 0 || m.h <= 0 || !SDL_IntersectRect(&m, &canvas, &r)) {
            continue;
        }
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t j = 0; j < regions.size(); ++j) {
                if (SDL_HasIntersection(&regions[j], &r)) {
                    SDL_UnionRect(&regions[j], &r, &r);
                    regions.erase(regions.begin() + static_cast<ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
        regions.push_back(r);
        if (regions.size() > 8) {
            // Too many: the two whose union adds the least area become one
            // (a strip at the top of a list and one at its foot stay two).
            size_t bi = 0, bj = 1;
            int64_t least = std::numeric_limits<int64_t>::max();
            for (size_t i = 0; i < regions.size(); ++i) {
                for (size_t j = i + 1; j < regions.size(); ++j) {
                    SDL_Rect u{};
                    SDL_UnionRect(&regions[i], &regions[j], &u);
                    const int64_t added = int64_t{u.w} * u.h -
                                          int64_t{regions[i].w} * regions[i].h -
                                          int64_t{regions[j].w} * regions[j].h;
                    if (added < least) {
                        least = added;
                        bi = i;
                        bj = j;
                    }
                }
            }
            SDL_Rect u{};
            SDL_UnionRect(&regions[bi], &regions[bj], &u);
            regions.erase(regions.begin() + static_cast<ptrdiff_t>(bj));
            regions.erase(regions.begin() + static_cast<ptrdiff_t>(bi));
            // The union may now meet others: merged in as a new mark.
            for (bool merged = true; merged;) {
                merged = false;
                for (size_t j = 0; j < regions.size(); ++j) {
                    if (SDL_HasIntersection(&regions[j], &u)) {
                        SDL_UnionRect(&regions[j], &u, &u);
                        regions.erase(regions.begin() + static_cast<ptrdiff_t>(j));
                        merged = true;
                        break;
                    }
                }
            }
            regions.push_back(u);
        }
    }
    int64_t area = 0;
    for (const SDL_Rect& r : regions) {
        area += static_cast<int64_t>(r.w) * r.h;
    }
    return area * 10 < static_cast<int64_t>(canvas.w) * canvas.h * 6;
}

namespace {

// Whether two commands draw alike but for where they are: every field that
// their kind draws with but the position and the pivot (which an unturned
// command does not use).
bool SameButPlace(const engine::DrawCommand& a, const engine::DrawCommand& b) {
    if (a.kind != b.kind || a.width != b.width || a.height != b.height ||
        a.rotation != b.rotation || NormalAngle(a.rotation) != 0.0 || !(a.color == b.color) ||
        a.clip != b.clip || a.clipX != b.clipX || a.clipY != b.clipY ||
        a.clipWidth != b.clipWidth || a.clipHeight != b.clipHeight) {
        return false;
    }
    if (a.kind == engine::DrawCommand::Kind::Image) {
        return a.sliceBorder == b.sliceBorder && a.sprite == b.sprite;
    }
    return a.fontSize == b.fontSize && a.align == b.align && a.wrap == b.wrap && a.bold == b.bold &&
           a.text == b.text && a.language == b.language;
}

bool SameClip(const engine::DrawCommand& a, const engine::DrawCommand& b) {
    return a.clip && b.clip && a.clipX == b.clipX && a.clipY == b.clipY &&
           a.clipWidth == b.clipWidth && a.clipHeight == b.clipHeight;
}

bool Empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

SDL_Rect Moved(SDL_Rect r, int dx, int dy) {
    r.x += dx;
    r.y += dy;
    return r;
}

// A plain unturned rectangle that covers the whole of `view` with one
// colour: it looks the same wherever the content under or over it moves.
bool CoversEvenly(const engine::DrawCommand& c, const SDL_Rect& view, const CanvasLayout& layout) {
    if (c.kind != engine::DrawCommand::Kind::Image || !c.sprite.empty() ||
        NormalAngle(c.rotation) != 0.0 || !Finite(c)) {
        return false;
    }
    SDL_Rect r = ToPixels(c.x, c.y, c.width, c.height, layout);
    if (c.clip) {
        const SDL_Rect clip = ToPixels(c.clipX, c.clipY, c.clipWidth, c.clipHeight, layout);
        if (!SDL_IntersectRect(&r, &clip, &r)) {
            return false;
        }
    }
    return r.x <= view.x && r.y <= view.y && r.x + r.w >= view.x + view.w &&
           r.y + r.h >= view.y + view.h;
}

}  // namespace

bool SdlBackend::ScrollMarks(const engine::DrawList& frame, const CanvasLayout& layout, size_t head,
                             size_t tail, std::vector<SDL_Rect>& marks) {
    // A list scrolled under a finger: its content, drawn through one clip,
    // moved by whole pixels, with perhaps a row come into view and one gone.
    // The pixels inside the clip are then moved on the surface itself, and
    // drawn afresh only where that does not give this frame's pixels: the
    // strip that came into view, and wherever something other than the
    // moving content shows (drawn over or under it, or changed with it). A
    // plain rectangle covering the whole viewport (the background's colour)
    // looks alike under every position of the content, so it needs nothing.
    const std::vector<engine::DrawCommand>& now = frame.commands;
    const std::vector<engine::DrawCommand>& was = lastFrame_.commands;
    const size_t nowEnd = now.size() - tail, wasEnd = was.size() - tail;
    size_t nb = head;
    while (nb < nowEnd && !now[nb].clip) {
        ++nb;
    }
    if (nb == nowEnd) {
        return false;
    }
    const engine::DrawCommand& ref = now[nb];
    size_t ne = nb;
    while (ne < nowEnd && SameClip(now[ne], ref)) {
        ++ne;
    }
    size_t ob = head;
    while (ob < wasEnd && !SameClip(was[ob], ref)) {
        ++ob;
    }
    size_t oe = ob;
    while (oe < wasEnd && SameClip(was[oe], ref)) {
        ++oe;
    }
    const SDL_Rect canvas = ToPixels(0, 0, kCanvasWidth, kCanvasHeight, layout);
    const SDL_Rect clip = ToPixels(ref.clipX, ref.clipY, ref.clipWidth, ref.clipHeight, layout);
    SDL_Rect view{};
    if (ob == oe || !SDL_IntersectRect(&clip, &canvas, &view)) {
        return false;
    }
    // The step: the first command of the new content that is an old one
    // moved, with the rest of the content moved alike (a few may differ).
    int dx = 0, dy = 0;
    const auto movedBy = [&](size_t j, size_t o, int mx, int my) {
        if (!SameButPlace(now[j], was[o])) {
            return false;
        }
        const SDL_Rect& a = bounds_[j];
        const SDL_Rect& b = lastBounds_[o];
        if (Empty(a) && Empty(b)) {
            return true;  // draws nothing either time
        }
        if (a.x != b.x + mx || a.y != b.y + my || a.w != b.w || a.h != b.h) {
            return false;
        }
        // A text is placed inside its box: the box must keep its size too.
        const SDL_Rect boxNow = ToPixels(now[j].x, now[j].y, now[j].width, now[j].height, layout);
        const SDL_Rect boxWas = ToPixels(was[o].x, was[o].y, was[o].width, was[o].height, layout);
        return boxNow.w == boxWas.w && boxNow.h == boxWas.h && boxNow.x == boxWas.x + mx &&
               boxNow.y == boxWas.y + my;
    };
    // The old and new content paired in order under a step: a command
    // that is not its partner moved is looked for a little further on in
    // either list (a row that scrolled in or out, a lock that came into
    // view); what has no partner is `unpaired` (new index, or old index
    // with `old` set). Gives up past `limit` unpaired.
    constexpr size_t kLookAhead = 40;
    const auto align = [&](int mx, int my, ptrdiff_t limit, const auto& unpaired) {
        ptrdiff_t count = 0;
        size_t j = nb, o = ob;
        while ((j < ne || o < oe) && count <= limit) {
            if (j < ne && o < oe && movedBy(j, o, mx, my)) {
                ++j;
                ++o;
                continue;
            }
            size_t skipOld = 0, skipNew = 0;
            for (size_t d = 1; d <= kLookAhead && !skipOld && !skipNew; ++d) {
                if (j < ne && o + d < oe && movedBy(j, o + d, mx, my)) {
                    skipOld = d;
                } else if (o < oe && j + d < ne && movedBy(j + d, o, mx, my)) {
                    skipNew = d;
                }
            }
            if (!skipOld && !skipNew) {
                skipOld = o < oe ? 1 : 0;  // neither has a partner near
                skipNew = j < ne ? 1 : 0;
            }
            for (size_t d = 0; d < skipOld; ++d) {
                unpaired(o++, true);
            }
            for (size_t d = 0; d < skipNew; ++d) {
                unpaired(j++, false);
            }
            count += static_cast<ptrdiff_t>(skipOld + skipNew);
        }
        return count;
    };
    const auto none = [](size_t, bool) {};
    // Of the steps the first new commands suggest, the one that leaves the
    // fewest unpaired, and fewer than half the content.
    ptrdiff_t best = static_cast<ptrdiff_t>((ne - nb) + (oe - ob)) / 2;
    int tried[8][2];
    size_t triedCount = 0;
    const size_t tries = std::min(ne, nb + 32);
    for (size_t j = nb; j < tries && best > 0 && triedCount < 8; ++j) {
        for (size_t o = ob; o < oe && best > 0 && triedCount < 8; ++o) {
            const SDL_Rect& a = bounds_[j];
            const SDL_Rect& b = lastBounds_[o];
            if (Empty(a) || Empty(b) || a.w != b.w || a.h != b.h || (a.x == b.x && a.y == b.y) ||
                std::abs(a.x - b.x) >= view.w || std::abs(a.y - b.y) >= view.h ||
                !SameButPlace(now[j], was[o])) {
                continue;
            }
            const int mx = a.x - b.x, my = a.y - b.y;
            bool seen = false;
            for (size_t t = 0; t < triedCount; ++t) {
                seen = seen || (tried[t][0] == mx && tried[t][1] == my);
            }
            if (seen) {
                continue;
            }
            tried[triedCount][0] = mx;
            tried[triedCount][1] = my;
            ++triedCount;
            const ptrdiff_t count = align(mx, my, best - 1, none);
            if (count < best) {
                best = count;
                dx = mx;
                dy = my;
            }
        }
    }
    if (dx == 0 && dy == 0) {
        return false;
    }
    const SDL_Rect from = Moved(view, dx, dy);
    SDL_Rect to{};
    if (!SDL_IntersectRect(&view, &from, &to)) {
        return false;
    }
    shift_ = PixelShift{to.x, to.y, to.w, to.h, dx, dy};

    const auto markInView = [&](const SDL_Rect& r) {
        SDL_Rect part{};
        if (!Empty(r) && SDL_IntersectRect(&r, &view, &part)) {
            marks.push_back(part);
        }
    };
    // The strips that came into view.
    if (dy > 0) {
        marks.push_back(SDL_Rect{view.x, view.y, view.w, dy});
    } else if (dy < 0) {
        marks.push_back(SDL_Rect{view.x, view.y + view.h + dy, view.w, -dy});
    }
    if (dx > 0) {
        marks.push_back(SDL_Rect{view.x, view.y, dx, view.h});
    } else if (dx < 0) {
        marks.push_back(SDL_Rect{view.x + view.w + dx, view.y, -dx, view.h});
    }
    // Content that did not simply move: where it is now, and where its old
    // pixels were carried to.
    align(dx, dy, std::numeric_limits<ptrdiff_t>::max(), [&](size_t i, bool old) {
        markInView(old ? Moved(lastBounds_[i], dx, dy) : bounds_[i]);
    });
    // Everything else: what changed marks its old and new pixels as on any
    // frame; what stays and shows in the viewport marks where it is and
    // where the move carried its pixels, unless it looks alike everywhere.
    const auto still = [&](const engine::DrawCommand& c, const SDL_Rect& b) {
        if (!Empty(b) && SDL_HasIntersection(&b, &view) && !CoversEvenly(c, view, layout)) {
            markInView(b);
            markInView(Moved(b, dx, dy));
        }
    };
    const auto changed = [&](const SDL_Rect& oldBounds, const SDL_Rect& newBounds) {
        marks.push_back(oldBounds);
        marks.push_back(newBounds);
        markInView(Moved(oldBounds, dx, dy));
    };
    for (size_t i = 0; i < head; ++i) {
        still(now[i], bounds_[i]);
    }
    for (size_t i = 0; i < tail; ++i) {
        still(now[nowEnd + i], bounds_[nowEnd + i]);
    }
    // The rest of the middle, before and after the content, paired in order
    // where the counts agree.
    const auto rest = [&](size_t nowFrom, size_t nowTo, size_t wasFrom, size_t wasTo) {
        if (nowTo - nowFrom == wasTo - wasFrom) {
            for (size_t i = 0; i < nowTo - nowFrom; ++i) {
                if (now[nowFrom + i] == was[wasFrom + i]) {
                    still(now[nowFrom + i], bounds_[nowFrom + i]);
                } else {
                    changed(lastBounds_[wasFrom + i], bounds_[nowFrom + i]);
                }
            }
            return;
        }
        for (size_t i = nowFrom; i < nowTo; ++i) {
            changed(SDL_Rect{0, 0, 0, 0}, bounds_[i]);
        }
        for (size_t i = wasFrom; i < wasTo; ++i) {
            changed(lastBounds_[i], SDL_Rect{0, 0, 0, 0});
        }
    };
    rest(head, nb, head, ob);
    rest(ne, nowEnd, oe, wasEnd);
    return true;
}

void SdlBackend::Render(const engine::DrawList& frame, const SDL_Rect* region, size_t from,
                        size_t to) {
    const CanvasLayout layout = Layout();
    to = std::min(to, frame.commands.size());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Channel(frame.clear.r), Channel(frame.clear.g),
                           Channel(frame.clear.b), 255);
    SDL_Rect canvas = ToPixels(0, 0, kCanvasWidth, kCanvasHeight, layout);
    if (region) {
        // Only this part of the canvas: cleared, and every command drawn
        // through it, exactly as a whole frame would draw these pixels.
        SDL_Rect part{};
        if (!SDL_IntersectRect(region, &canvas, &part)) {
            return;
        }
        canvas = part;
        SDL_RenderSetClipRect(renderer_, &canvas);
        if (from == 0) {
            SDL_RenderFillRect(renderer_, &canvas);
        }
    } else {
        // The bars around the canvas take the clear (camera) colour.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
        canvas = ToPixels(0, 0, kCanvasWidth, kCanvasHeight, layout);
        SDL_RenderSetClipRect(renderer_, &canvas);
    }
    const bool cull = region && bounds_.size() == frame.commands.size();
    // Whatever lies under an opaque plain rectangle covering the whole canvas
    // (a full-screen panel) cannot show: start drawing from the topmost one.
    size_t first = 0;
    for (size_t i = frame.commands.size(); i-- > 0;) {
        const engine::DrawCommand& c = frame.commands[i];
        if (c.kind == engine::DrawCommand::Kind::Image && c.sprite.empty() && !c.clip &&
            Channel(c.color.a) == 255 && NormalAngle(c.rotation) == 0.0 && Finite(c)) {
            const SDL_Rect r = ToPixels(c.x, c.y, c.width, c.height, layout);
            const SDL_Rect whole = ToPixels(0, 0, kCanvasWidth, kCanvasHeight, layout);
            if (r.x <= whole.x && r.y <= whole.y && r.x + r.w >= whole.x + whole.w &&
                r.y + r.h >= whole.y + whole.h) {
                first = i;
                break;
            }
        }
    }
    // A command with a clip (the viewport of a scrolling list) shows only
    // inside it; the renderer's clip changes only when the clip does.
    bool clipped = false;
    SDL_Rect clip = canvas;
    for (size_t i = std::max(first, from); i < to; ++i) {
        const engine::DrawCommand& cmd = frame.commands[i];
        if (!Finite(cmd) || !(cmd.color.a > 0.0f) || !(cmd.width > 0.0f) || !(cmd.height > 0.0f)) {
            continue;  // invisible, or nonsense that would poison the maths
        }
        if (cull && !SDL_HasIntersection(&bounds_[i], &canvas)) {
            continue;  // no pixel of it in the part being drawn
        }
        if (cmd.clip) {
            const SDL_Rect want =
                ToPixels(cmd.clipX, cmd.clipY, cmd.clipWidth, cmd.clipHeight, layout);
            SDL_Rect inside{};
            if (!SDL_IntersectRect(&canvas, &want, &inside)) {
                continue;  // the viewport is off the canvas or empty
            }
            if (!clipped || !SDL_RectEquals(&inside, &clip)) {
                clip = inside;
                SDL_RenderSetClipRect(renderer_, &clip);
            }
            clipped = true;
        } else if (clipped) {
            clip = canvas;
            SDL_RenderSetClipRect(renderer_, &clip);
            clipped = false;
        }
        if (cmd.kind == engine::DrawCommand::Kind::Image && !region && !cmd.clip &&
            ShadesTheWholeScreen(cmd, layout)) {
            // A translucent layer over the whole picture (the dim under a
            // dialog, a fade) shades the bars as well, so the screen reads
            // as one. Partial redraws never reach the bars: a change of the
            // layer itself marks the whole canvas, which draws it all.
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            const uint32_t rgba = Pack(cmd.color);
            SDL_SetRenderDrawColor(renderer_, R(rgba), G(rgba), B(rgba), A(rgba));
            SDL_RenderFillRect(renderer_, nullptr);
            SDL_RenderSetClipRect(renderer_, &canvas);
        } else if (cmd.kind == engine::DrawCommand::Kind::Image) {
            DrawImage(cmd, layout);
        } else {
            DrawText(cmd, layout);
        }
    }
}

void SdlBackend::DrawImage(const engine::DrawCommand& cmd, const CanvasLayout& layout) {
    const uint32_t rgba = Pack(cmd.color);
    if (A(rgba) == 0) {
        return;
    }
    const SDL_Rect dst = ToPixels(cmd.x, cmd.y, cmd.width, cmd.height, layout);
    if (dst.w <= 0 || dst.h <= 0) {
        return;
    }
    const double angle = NormalAngle(cmd.rotation);
    const float pivotX = layout.offsetX + cmd.pivotX * layout.scale;
    const float pivotY = layout.offsetY + cmd.pivotY * layout.scale;

    const Sprite* sprite = cmd.sprite.empty() ? nullptr : GetSprite(cmd.sprite);
    if (!cmd.sprite.empty() && !sprite) {
        return;  // missing sprite: logged once when first asked for
    }
    if (!sprite) {
        if (angle == 0.0) {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, R(rgba), G(rgba), B(rgba), A(rgba));
            SDL_RenderFillRect(renderer_, &dst);
            return;
        }
        const double rad = angle * M_PI / 180.0;
        const float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
        const SDL_Color colour{R(rgba), G(rgba), B(rgba), A(rgba)};
        const float xs[4] = {static_cast<float>(dst.x), static_cast<float>(dst.x + dst.w),
                             static_cast<float>(dst.x + dst.w), static_cast<float>(dst.x)};
        const float ys[4] = {static_cast<float>(dst.y), static_cast<float>(dst.y),
                             static_cast<float>(dst.y + dst.h), static_cast<float>(dst.y + dst.h)};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            const float dx = xs[i] - pivotX, dy = ys[i] - pivotY;
            // Clockwise on screen: y grows downward.
            v[i].position = SDL_FPoint{pivotX + dx * c - dy * s, pivotY + dx * s + dy * c};
            v[i].color = colour;
            v[i].tex_coord = SDL_FPoint{0, 0};
        }
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
        return;
    }

    const int dstBorder =
        cmd.sliceBorder > 0 ? static_cast<int>(std::lround(cmd.sliceBorder * layout.scale)) : 0;
    const int srcBorder = cmd.sliceBorder > 0 ? static_cast<int>(std::lround(cmd.sliceBorder)) : 0;
    if (!accelerated_) {
        // The software renderer pays dearly for modulated or scaled copies:
        // draw a copy already tinted and sized, straight onto the canvas.
        const CachedTexture* t = TintedSprite(*sprite, rgba, dst.w, dst.h, srcBorder, dstBorder);
        if (!t) {
            return;
        }
        if (angle == 0.0) {
            SDL_RenderCopy(renderer_, t->texture, nullptr, &dst);
        } else {
            const SDL_Point centre{static_cast<int>(std::lround(pivotX)) - dst.x,
                                   static_cast<int>(std::lround(pivotY)) - dst.y};
            SDL_RenderCopyEx(renderer_, t->texture, nullptr, &dst, angle, &centre, SDL_FLIP_NONE);
        }
        return;
    }
    // Accelerated: modulation is cheap, so one texture serves every tint. A
    // sliced sprite is composed once at its size, because filtering the
    // stretched pieces straight from the sprite would bleed the border's
    // texels into the middle.
    SDL_Texture* texture = sprite->texture;
    if (srcBorder > 0) {
        const CachedTexture* t =
            TintedSprite(*sprite, 0xFFFFFFFFu, dst.w, dst.h, srcBorder, dstBorder);
        if (!t) {
            return;
        }
        texture = t->texture;
    }
    SDL_SetTextureColorMod(texture, R(rgba), G(rgba), B(rgba));
    SDL_SetTextureAlphaMod(texture, A(rgba));
    if (angle == 0.0) {
        SDL_RenderCopy(renderer_, texture, nullptr, &dst);
    } else {
        const SDL_FRect fd{static_cast<float>(dst.x), static_cast<float>(dst.y),
                           static_cast<float>(dst.w), static_cast<float>(dst.h)};
        const SDL_FPoint centre{pivotX - fd.x, pivotY - fd.y};
        SDL_RenderCopyExF(renderer_, texture, nullptr, &fd, angle, &centre, SDL_FLIP_NONE);
    }
}

const SdlBackend::Sprite* SdlBackend::GetSprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) {
        if (it->second) {
            it->second->lastFrame = frameNumber_;
        }
        return it->second.get();
    }
    std::unique_ptr<Sprite> sprite;
    const std::optional<std::filesystem::path> file = engine::Resources::Resolve(path, ".png");
    if (!file || !std::filesystem::exists(*file)) {
        engine::Log("sprites: no sprite \"" + path + "\" (looked for " +
                    (file ? file->string() : std::string("a .png under content/")) +
                    "): not drawn");
    } else if (std::string why; SDL_Surface* argb = LoadPng(*file, why)) {
        sprite = std::make_unique<Sprite>();
        sprite->path = path;
        sprite->lastFrame = frameNumber_;
        sprite->surface = argb;
        SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
        if (accelerated_) {
            sprite->texture = SDL_CreateTextureFromSurface(renderer_, argb);
            if (sprite->texture) {
                SDL_SetTextureBlendMode(sprite->texture, SDL_BLENDMODE_BLEND);
            } else {
                sprite.reset();
            }
        }
        if (!sprite) {
            engine::Log("sprites: cannot use " + file->string() + ": " + SDL_GetError());
        }
    } else {
        engine::Log("sprites: cannot read " + file->string() + ": " + why);
    }
    const Sprite* result = sprite.get();
    sprites_.emplace(path, std::move(sprite));
    return result;
}

const SdlBackend::CachedTexture* SdlBackend::TintedSprite(const Sprite& sprite, uint32_t rgba,
                                                          int width, int height, int border,
                                                          int dstBorder) {
    const TintKey key{&sprite, rgba, width, height, border * 8192 + dstBorder};
    if (auto it = tinted_.find(key); it != tinted_.end()) {
        it->second.lastFrame = frameNumber_;
        return &it->second;
    }
    if (static_cast<int64_t>(width) * height > 8192ll * 8192ll) {
        return nullptr;
    }
    // On the software renderer the copy is made straight in the texture's
    // own pixels; an accelerated one is given it to upload.
    SDL_Texture* texture = nullptr;
    SDL_Surface* sized = nullptr;
    if (!accelerated_) {
        texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, width, height);
        void* pixels = nullptr;
        int pitch = 0;
        if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
            if (texture) {
                SDL_DestroyTexture(texture);
            }
            return nullptr;
        }
        sized = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch,
                                                   SDL_PIXELFORMAT_ARGB8888);
    } else {
        sized = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    }
    if (!sized) {
        if (texture) {
            SDL_UnlockTexture(texture);
            SDL_DestroyTexture(texture);
        }
        return nullptr;
    }
    Piece pieces[9];
    const SDL_Rect whole{0, 0, width, height};
    int n = 1;
    pieces[0] = Piece{{0, 0, sprite.surface->w, sprite.surface->h}, whole};
    if (border > 0) {
        n = SliceInto(sprite.surface->w, sprite.surface->h, whole, border, dstBorder, pieces);
    }
    for (int i = 0; i < n; ++i) {
        if (pieces[i].src.w == pieces[i].dst.w && pieces[i].src.h == pieces[i].dst.h) {
            SDL_BlitSurface(sprite.surface, &pieces[i].src, sized, &pieces[i].dst);
        } else {
            SDL_SoftStretchLinear(sprite.surface, &pieces[i].src, sized, &pieces[i].dst);
        }
    }
    Tint(sized, rgba);
    if (texture) {
        SDL_FreeSurface(sized);
        SDL_UnlockTexture(texture);
    } else {
        texture = SDL_CreateTextureFromSurface(renderer_, sized);
        SDL_FreeSurface(sized);
        if (!texture) {
            return nullptr;
        }
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    cachedBytes_ += bytes;
    madeThisFrame_ = true;
    auto [it, inserted] = tinted_.emplace(
        key, CachedTexture{texture, nullptr, width, height, bytes, frameNumber_, frameNumber_});
    return &it->second;
}

// ---------------------------------------------------------------- text

void SdlBackend::DrawText(const engine::DrawCommand& cmd, const CanvasLayout& layout) {
    if (cmd.text.empty() || !(cmd.fontSize > 0.0f) || !std::isfinite(cmd.fontSize)) {
        return;
    }
    const uint32_t rgba = Pack(cmd.color);
    const int pixelSize =
        static_cast<int>(std::lround(std::min(cmd.fontSize * layout.scale, 1000.0f)));
    if (A(rgba) == 0 || pixelSize < 1) {
        return;
    }
    const SDL_Rect box = ToPixels(cmd.x, cmd.y, cmd.width, cmd.height, layout);
    const int wrapWidth = cmd.wrap ? std::max(box.w, 1) : 0;
    const CachedTexture* t = TextTexture(cmd, pixelSize, wrapWidth, rgba);
    if (!t) {
        return;
    }
    const int column = static_cast<int>(cmd.align) % 3;  // left, centre, right
    const int row = static_cast<int>(cmd.align) / 3;     // upper, middle, lower
    SDL_Rect dst{box.x, box.y, t->width, t->height};
    dst.x += column == 0 ? 0 : column == 1 ? (box.w - t->width) / 2 : box.w - t->width;
    dst.y += row == 0 ? 0 : row == 1 ? (box.h - t->height) / 2 : box.h - t->height;
    const double angle = NormalAngle(cmd.rotation);
    if (angle == 0.0) {
        SDL_RenderCopy(renderer_, t->texture, nullptr, &dst);
    } else {
        const SDL_Point centre{
            static_cast<int>(std::lround(layout.offsetX + cmd.pivotX * layout.scale)) - dst.x,
            static_cast<int>(std::lround(layout.offsetY + cmd.pivotY * layout.scale)) - dst.y};
        SDL_RenderCopyEx(renderer_, t->texture, nullptr, &dst, angle, &centre, SDL_FLIP_NONE);
    }
}

namespace {
// Rendered texts stay under this many pixels (four reference canvases).
constexpr int64_t kMaxTextPixels = int64_t{4} * 1080 * 1920;

// Whether the image of a text can stay under the budget, from a bound that
// costs one measurement: a wrapped line ends at a space, a newline or a full
// line, so there are at most (width / wrap) + spaces + newlines + 1 lines.
bool TextFitsBudget(TTF_Font* font, const std::string& text, int wrapWidth) {
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) {
        return true;  // the render fails by itself
    }
    const int64_t lineSkip = std::max(TTF_FontLineSkip(font), h);
    const auto breaks = std::count(text.begin(), text.end(), '\n');
    int64_t lines = 1 + breaks;
    int64_t width = w;
    if (wrapWidth > 0) {
        lines += w / wrapWidth + std::count(text.begin(), text.end(), ' ');
        width = std::min<int64_t>(w, std::max<int64_t>(wrapWidth, lineSkip * 2));
    }
    return lines * lineSkip * std::max<int64_t>(width, 1) <= kMaxTextPixels;
}
}  // namespace

SdlBackend::CachedTexture* SdlBackend::TextImage(const engine::DrawCommand& cmd, int pixelSize,
                                                 int wrapWidth, uint32_t rgba) {
    const int face = fonts_->FaceId(cmd.language, cmd.bold);
    const int column = static_cast<int>(cmd.align) % 3;
    const TextLookup key{cmd.text, pixelSize, face, wrapWidth, column, rgba};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastFrame = frameNumber_;
        return &it->second;
    }
    TTF_Font* font = fonts_->Get(cmd.language, cmd.bold, pixelSize);
    if (!font) {
        return nullptr;
    }
    // The colour is rendered in (alpha too), so drawing the text is a plain
    // blended copy on every renderer.
    const SDL_Color colour{R(rgba), G(rgba), B(rgba), 255};
    if (!TextFitsBudget(font, cmd.text, wrapWidth)) {
        if (!std::exchange(toldTextTooLarge_, true)) {  // once, not every frame
            engine::Log("text: a text of " + std::to_string(cmd.text.size()) + " bytes at " +
                        std::to_string(pixelSize) + " px would need too large an image; not drawn");
        }
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    if (wrapWidth > 0 || cmd.text.find('\n') != std::string::npos) {
        TTF_SetFontWrappedAlign(font, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                      : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                    : TTF_WRAPPED_ALIGN_RIGHT);
        surface = TTF_RenderUTF8_Blended_Wrapped(font, cmd.text.c_str(), colour,
                                                 static_cast<Uint32>(wrapWidth));
    } else {
        surface = TTF_RenderUTF8_Blended(font, cmd.text.c_str(), colour);
    }
    if (!surface) {
        return nullptr;  // e.g. invalid UTF-8: nothing to draw
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!argb) {
        return nullptr;
    }
    if (A(rgba) != 255) {
        Tint(argb, 0xFFFFFF00u | A(rgba));
    }
    const int w = argb->w, h = argb->h;
    const int64_t bytes = static_cast<int64_t>(w) * h * 4;
    cachedBytes_ += bytes;
    madeThisFrame_ = true;
    auto [it, inserted] =
        texts_.emplace(TextKey{cmd.text, pixelSize, face, wrapWidth, column, rgba},
                       CachedTexture{nullptr, argb, w, h, bytes, frameNumber_, frameNumber_});
    return &it->second;
}

const SdlBackend::CachedTexture* SdlBackend::TextTexture(const engine::DrawCommand& cmd,
                                                         int pixelSize, int wrapWidth,
                                                         uint32_t rgba) {
    CachedTexture* t = TextImage(cmd, pixelSize, wrapWidth, rgba);
    if (!t || t->texture) {
        return t;
    }
    if (!t->image) {
        return nullptr;  // its texture could not be made: not drawn
    }
    t->texture = SDL_CreateTextureFromSurface(renderer_, t->image);
    SDL_FreeSurface(std::exchange(t->image, nullptr));
    if (!t->texture) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
    return t;
}

void SdlBackend::SceneChanged() {
    sceneStartFrame_ = frameNumber_ + 1;
    // The old scene's base layer surface is not kept for a new scene that
    // may never draw one (a menu, the skin screen).
    FreeBase();
}

void SdlBackend::EvictCaches() {
    // What the last frame made and this one did not draw again was a step
    // of an animation: it goes at once, and so does what has not been drawn
    // for kIdleFrames. Then, over budget, the least recently drawn textures
    // go until a quarter of the budget is free again; what this frame drew
    // stays.
    // Not drawn since this frame: all of the old scene the new one has not
    // drawn once it has settled, else what has not been drawn for a while.
    uint64_t usedSince = frameNumber_ > kIdleFrames ? frameNumber_ - kIdleFrames : 0;
    const bool settled = sceneStartFrame_ && frameNumber_ >= *sceneStartFrame_ + kSceneSettleFrames;
    if (settled) {
        usedSince = std::max(usedSince, *sceneStartFrame_);
        sceneStartFrame_.reset();
    }
    const auto spent = [this, usedSince](const CachedTexture& e) {
        const bool gone = e.lastFrame < usedSince ||
                          (e.firstFrame + 1 == frameNumber_ && e.lastFrame + 1 == frameNumber_);
        freedSinceReturn_ += gone ? e.bytes : 0;
        return gone;
    };
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        // A sprite left unread goes with its tinted copies (a missing one's
        // empty entry stays, so that it is told once).
        if (it->second && it->second->lastFrame < usedSince) {
            for (auto t = tinted_.begin(); t != tinted_.end();) {
                if (t->first.sprite == it->second.get()) {
                    cachedBytes_ -= t->second.bytes;
                    freedSinceReturn_ += t->second.bytes;
                    t->second.Free();
                    t = tinted_.erase(t);
                } else {
                    ++t;
                }
            }
            if (const SDL_Surface* decoded = it->second->surface) {
                freedSinceReturn_ += int64_t{decoded->pitch} * decoded->h;
            }
            it = sprites_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = tinted_.begin(); it != tinted_.end();) {
        if (spent(it->second)) {
            cachedBytes_ -= it->second.bytes;
            it->second.Free();
            it = tinted_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (spent(it->second)) {
            cachedBytes_ -= it->second.bytes;
            it->second.Free();
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    // Large buffers freed and kept for reuse go when a sweep passed them by.
    if (frameNumber_ % kSweepFrames == 0) {
        PixelMemory::Age();
    }
    // Once a new scene has settled (the old one's objects and pictures are
    // gone by then), and at the sweeps in between when much has gone; never
    // at an animation's every step.
    if (settled || (frameNumber_ % kSweepFrames == 0 && freedSinceReturn_ >= kReturnBytes)) {
        ReturnFreedMemory();
        freedSinceReturn_ = 0;
    }
    const int64_t budget = CacheBudget();
    if (cachedBytes_ <= budget) {
        return;
    }
    struct Victim {
        uint64_t lastFrame;
        bool text;
        const void* key;
    };
    std::vector<Victim> victims;
    for (auto& [key, entry] : tinted_) {
        if (entry.lastFrame < frameNumber_) {
            victims.push_back({entry.lastFrame, false, &key});
        }
    }
    for (auto& [key, entry] : texts_) {
        if (entry.lastFrame < frameNumber_) {
            victims.push_back({entry.lastFrame, true, &key});
        }
    }
    std::sort(victims.begin(), victims.end(),
              [](const Victim& a, const Victim& b) { return a.lastFrame < b.lastFrame; });
    for (const Victim& v : victims) {
        if (cachedBytes_ <= budget * 3 / 4) {
            break;
        }
        if (v.text) {
            auto it = texts_.find(*static_cast<const TextKey*>(v.key));
            cachedBytes_ -= it->second.bytes;
            freedSinceReturn_ += it->second.bytes;
            it->second.Free();
            texts_.erase(it);
        } else {
            auto it = tinted_.find(*static_cast<const TintKey*>(v.key));
            cachedBytes_ -= it->second.bytes;
            freedSinceReturn_ += it->second.bytes;
            it->second.Free();
            tinted_.erase(it);
        }
    }
}

namespace {

// A window's rows, read back from the renderer a band at a time.
bool RendererRows(void* user, int y, int rows, void* pixels, int pitch) {
    auto* renderer = static_cast<SDL_Renderer*>(user);
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) {
        return false;
    }
    const SDL_Rect band{0, y, width, rows};
    return SDL_RenderReadPixels(renderer, &band, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
}

}  // namespace

bool SdlBackend::SaveScreenshot(const std::filesystem::path& file) {
    if (!renderer_ || !presented_) {
        engine::Log("screenshot: nothing has been drawn yet, no " + file.string());
        return false;
    }
    // Encoded in memory, written beside the target with every write checked
    // and renamed into place, so a full disk never leaves a short or empty
    // PNG under the real name. The pixels are read a band of rows at a
    // time: a 1080 x 1920 window would otherwise need two more copies of
    // itself (8 MB each) for a moment.
    std::string png, why;
    bool ok = false;
    if (canvas_) {
        ok = EncodePng(canvas_, png, why);
    } else {
        // A window's back buffer is gone after presenting: draw the last
        // frame again and read it before it is shown.
        const CanvasLayout l = Layout();
        Render(lastFrame_);
        ok = EncodePng(l.outputWidth, l.outputHeight, RendererRows, renderer_, png, why);
        SDL_RenderPresent(renderer_);
        if (!ok) {
            engine::Log("screenshot: cannot read the window: " + why + " (" + SDL_GetError() + ")");
            return false;
        }
    }
    ok = ok && WritePngFile(file, png, why);
    if (!ok) {
        engine::Log("screenshot: " + why);
    }
    return ok;
}

}  // namespace vemo::sdl
