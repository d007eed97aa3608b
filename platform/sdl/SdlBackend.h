// The SDL2 back end: a resizable portrait window (or, headless, an offscreen
// software canvas), drawing with textures cached per sprite and tint, texts
// through SDL2_ttf, sound through SDL2_mixer, pointer/back/focus events, and
// the system calls the game makes (language, URLs, screen sleep, network).
// One class in four files: SdlBackend.cpp (start, window, renderer choice,
// end), SdlRenderer.cpp (drawing), SdlInput.cpp (events), SdlSystem.cpp
// (sound and system calls).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Backend.h"
#include "platform/sdl/SdlGamepad.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;

namespace vemo::sdl {

class FontLibrary;
class SdlAudio;

struct SdlOptions {
    // No window: draw into an offscreen surface with SDL's software renderer
    // (bit-identical PNGs on every machine) and take no input.
    bool headless = false;
    // Window size in screen points, or the headless canvas size in pixels.
    int width = 540;
    int height = 960;
    // Use SDL's software renderer even where an accelerated one exists.
    bool softwareRenderer = false;
    // Keep an accelerated renderer whose GL driver draws on the CPU
    // (llvmpipe, softpipe, swrast) rather than switching to the software
    // renderer, which costs far less there. For measuring the two.
    bool keepSoftwareGl = false;
    bool vsync = true;
    std::string title = "Vemo";
    // Where set, a quiet audio device sleeps through this rather than being
    // closed (see SdlAudio::SleepHook).
    std::function<void(bool asleep)> audioSleep;
    // Open the window full screen (on the desktop's own resolution).
    bool fullscreen = false;
};

// F11, or Alt with Return (or the keypad's Enter), switches the window
// between full screen and windowed; held keys repeat nothing. The key
// never reaches the game.
bool IsFullscreenToggle(int32_t keycode, uint16_t modifiers, bool repeat);

// Where the canvas sits in the output: `scale` output pixels per canvas
// pixel, the canvas's top-left corner at (offsetX, offsetY).
struct CanvasLayout {
    int outputWidth = 0, outputHeight = 0;
    float scale = 1, offsetX = 0, offsetY = 0;
};
CanvasLayout LayoutFor(int outputWidth, int outputHeight);

// Whether a GL_RENDERER string names a driver that draws on the CPU.
bool IsSoftwareGl(const std::string& glRenderer);

class SdlBackend final : public engine::Backend {
public:
    // Never fails outright: with no display it draws offscreen, with no
    // sound device it plays silently, each said once in the log.
    explicit SdlBackend(const SdlOptions& options = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void Present(const engine::DrawList& frame) override;
    // Half a second into the new scene's frames, what the old scene drew
    // and the new one has not is let go (see kSceneSettleFrames).
    void SceneChanged() override;
    bool SaveScreenshot(const std::filesystem::path& file) override;

    void PollEvents(std::vector<engine::InputEvent>& out) override;
    void WaitForEvents(double seconds) override;

    engine::SoundId LoadSound(const std::string& resourcePath) override;
    engine::VoiceId Play(engine::SoundId sound, float volume, bool loop) override;
    void Stop(engine::VoiceId voice) override;
    bool IsPlaying(engine::VoiceId voice) const override;

    std::string SystemLanguage() const override;
    bool OpenUrl(const std::string& url) override;
    bool NetworkReachable() const override;
    void SetScreenSleep(bool allowed) override;

    // Font files have come or gone: faces are looked up again, and texts that
    // had no font are drawn at the next frame.
    void FontFilesChanged();

    // What the window system asked for since the last call: the window was
    // exposed or resized and needs drawing even when nothing moves.
    bool TakeRedrawRequest();
    // Whether events wait to be polled (a loop that cannot block in
    // WaitForEvents, such as the browser's, asks this instead).
    bool HasEvents() const;
    bool Headless() const { return window_ == nullptr; }
    // No one can see what is drawn: no window, or a window on one of SDL's
    // video drivers that need no display ("offscreen", "dummy"), which SDL
    // picks by itself when no display is reachable.
    bool ShowsNothing() const;
    // SDL's video driver in use ("x11", "wayland", "offscreen"...), "" for none.
    std::string VideoDriver() const;
    // Full screen and back (F11, Alt+Return); false when there is no window
    // or the window system refused.
    bool ToggleFullscreen();
    bool Fullscreen() const { return fullscreen_; }
    // The window's size in screen points as it was last windowed (the size
    // to reopen it with), whether or not it is full screen now.
    int WindowedWidth() const { return windowedWidth_; }
    int WindowedHeight() const { return windowedHeight_; }
    bool Accelerated() const { return accelerated_; }
    // Frames actually drawn: a frame equal to the one on screen is not drawn
    // again unless the window system lost it.
    uint64_t FramesDrawn() const { return framesDrawn_; }
    // Of those, frames drawn only where they differed from the last one
    // (software renderers).
    uint64_t PartialFrames() const { return partialFrames_; }
    // The output rectangles the last drawn frame was drawn in; empty when it
    // was drawn whole.
    const std::vector<SDL_Rect>& LastRegions() const { return lastRegions_; }
    // Of the partial frames, those where a scrolling list's content moved as
    // one: the pixels on screen were moved with it, and only what they did
    // not hold was drawn.
    uint64_t ScrolledFrames() const { return scrolledFrames_; }
    // Regions of partial frames drawn over the base layer (the frames'
    // unchanging first commands, kept composed) rather than from the clear.
    uint64_t BaseRegions() const { return baseRegions_; }
    // Output pixels the last frame moved in place (0 when it moved none).
    int64_t LastScrolledPixels() const { return int64_t{shift_.w} * shift_.h; }
    // Shows what has been drawn since the last present: only these output
    // rectangles are sent to a window drawn by SDL's software renderer (the
    // rest of the window keeps what it shows); anything else shows it all.
    void PresentRegions(const std::vector<SDL_Rect>& regions);
    // Whether an audio device is open (only while sounds play, and briefly
    // after).
    bool AudioDeviceOpen() const;
    // Closes or puts to sleep a quiet audio device; the seconds until it
    // wants to be asked again (infinity: nothing to do). For loops that do
    // not wait in WaitForEvents.
    double TickAudio();
    std::string RendererName() const;
    CanvasLayout Layout() const;
    // Window points to canvas pixels, through the letter-box.
    void WindowToCanvas(float windowX, float windowY, float& canvasX, float& canvasY) const;

    // The folder SDL gives this game for its saves; empty when it has none.
    static std::filesystem::path DefaultDataDir();

    // Tinted sprites, rendered texts and decoded sprites not drawn (nor left
    // on screen) for this many drawn frames are let go: a long session's
    // screens and levels come and go, and what they drew once should not
    // stay for good. Three seconds of animation at 60 frames a second: a
    // level's clear menu is made again at the next clear, the skin screen's
    // pictures (3 MB decoded) go while the next level is played.
    static constexpr uint64_t kIdleFrames = 180;
    // After a scene change, what was not drawn in the new scene's first this
    // many drawn frames goes then: one screen's pictures are not kept into
    // the next (coming back to it makes them again).
    static constexpr uint64_t kSceneSettleFrames = 30;

    // Bytes of pixels held by cached tinted sprites and rendered texts, and
    // the budget they are kept under (it grows with the output's size).
    int64_t CachedBytes() const { return cachedBytes_; }
    int64_t CacheBudget() const;
    // Sprites held decoded.
    size_t SpritesHeld() const;
    const FontLibrary& Fonts() const { return *fonts_; }

    // For the draw benchmark's plain SDL yardstick, and tests that look at
    // the window itself.
    SDL_Renderer* Renderer() const { return renderer_; }
    SDL_Window* Window() const { return window_; }

private:
    // A sprite as read from its file, drawn through tinted copies.
    struct Sprite {
        std::string path;
        SDL_Surface* surface = nullptr;  // ARGB8888, for the software path's tinted copies
        SDL_Texture* texture = nullptr;  // for modulated drawing on accelerated renderers
        uint64_t lastFrame = 0;          // drawn or on screen
        Sprite() = default;
        ~Sprite();
        Sprite(const Sprite&) = delete;
        Sprite& operator=(const Sprite&) = delete;
    };
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        // A text rendered to measure it (for the pixels it covers) and not
        // drawn yet: made a texture when it first is.
        SDL_Surface* image = nullptr;
        int width = 0, height = 0;
        int64_t bytes = 0;
        uint64_t lastFrame = 0;
        uint64_t firstFrame = 0;
        void Free();
    };
    struct TintKey {
        const Sprite* sprite;
        uint32_t rgba;
        int width, height, border;
        friend bool operator==(const TintKey&, const TintKey&) = default;
    };
    struct TintKeyHash {
        size_t operator()(const TintKey& k) const;
    };
    struct TextKey {
        std::string text;
        int pixelSize, face, wrapWidth, align;
        uint32_t rgba;
    };
    // The same key over a text it does not own: a frame's lookups copy no
    // string.
    struct TextLookup {
        std::string_view text;
        int pixelSize, face, wrapWidth, align;
        uint32_t rgba;
        TextLookup(std::string_view t, int p, int f, int w, int a, uint32_t c)
            : text(t), pixelSize(p), face(f), wrapWidth(w), align(a), rgba(c) {}
        // Implicit: a stored key is looked up as itself.
        TextLookup(const TextKey& k)
            : TextLookup(k.text, k.pixelSize, k.face, k.wrapWidth, k.align, k.rgba) {}
        friend bool operator==(const TextLookup&, const TextLookup&) = default;
    };
    struct TextKeyHash {
        using is_transparent = void;
        size_t operator()(const TextLookup& k) const;
    };
    struct TextKeyEqual {
        using is_transparent = void;
        bool operator()(const TextLookup& a, const TextLookup& b) const { return a == b; }
    };

    void CreateWindowed(const SdlOptions& options);
    void CreateHeadless(const SdlOptions& options);
    // Draws the frame: everything, or (software renderers) only what lies
    // inside `region`, the rest of the output keeping its pixels. Inside a
    // region, only commands [from, to) may be drawn: from 0 the region is
    // cleared first, from later on it is drawn over what it holds.
    void Render(const engine::DrawList& frame, const SDL_Rect* region = nullptr, size_t from = 0,
                size_t to = static_cast<size_t>(-1));
    // Draws one region of a partial frame, through the base layer where it
    // holds the frame's first commands; the region may grow to whole tiles
    // of that layer.
    void RenderRegion(const engine::DrawList& frame, SDL_Rect& region);
    // The base layer is of no more use: it holds nothing from now on, but
    // its surface stays for the next layer at this size. FreeBase() lets the
    // surface go too.
    void DropBase();
    void FreeBase();
    // The output pixels a command can touch; empty for what draws nothing.
    // It makes no texture: a text is measured by its rendered image.
    SDL_Rect Bounds(const engine::DrawCommand& cmd, const CanvasLayout& layout);
    // Where this frame differs from the one on screen, as a few rectangles;
    // false when it is simpler to draw everything.
    bool DirtyRegions(const engine::DrawList& frame, const CanvasLayout& layout,
                      std::vector<SDL_Rect>& regions);
    // Whether what changed between the frames in [head, size - tail) is
    // mostly one clipped list's content moved by whole output pixels; then
    // `shift_` says which pixels to move where, and `marks` gets what the
    // move does not make right.
    bool ScrollMarks(const engine::DrawList& frame, const CanvasLayout& layout, size_t head,
                     size_t tail, std::vector<SDL_Rect>& marks);
    // The surface a software renderer draws on (the canvas, or the window's
    // own pixels), its queued drawing done; null when there is none.
    SDL_Surface* DrawnSurface();
    // Moves the pixels of `shift_` on the drawn surface; false when it
    // cannot (the frame is then drawn whole).
    bool ShiftPixels(SDL_Surface* surface);
    void DrawImage(const engine::DrawCommand& cmd, const CanvasLayout& layout);
    void DrawText(const engine::DrawCommand& cmd, const CanvasLayout& layout);
    const Sprite* GetSprite(const std::string& path);
    const CachedTexture* TintedSprite(const Sprite& sprite, uint32_t rgba, int width, int height,
                                      int border, int dstBorder);
    // A text's image, rendered once (its size is what a frame's bounds need).
    CachedTexture* TextImage(const engine::DrawCommand& cmd, int pixelSize, int wrapWidth,
                             uint32_t rgba);
    // The same, made ready to draw.
    const CachedTexture* TextTexture(const engine::DrawCommand& cmd, int pixelSize, int wrapWidth,
                                     uint32_t rgba);
    void EvictCaches();
    void DropTextures();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* canvas_ = nullptr;  // headless render target
    void* canvasPixels_ = nullptr;   // its pixels, freed after it
    bool accelerated_ = false;
    bool videoUp_ = false;
    bool fullscreen_ = false;
    int windowedWidth_ = 0, windowedHeight_ = 0;
    bool redrawRequested_ = true;
    bool presented_ = false;
    bool mustRender_ = true;  // the output lost its pixels (exposed, resized, reset)
    bool toldTextTooLarge_ = false;
    uint64_t frameNumber_ = 0;
    uint64_t framesDrawn_ = 0;
    engine::DrawList lastFrame_;                 // what is on screen; redrawn to read a window back
    std::vector<SDL_Rect> lastBounds_, bounds_;  // output pixels of each command
    int lastOutputWidth_ = 0, lastOutputHeight_ = 0;
    uint64_t partialFrames_ = 0;
    uint64_t scrolledFrames_ = 0;
    std::vector<SDL_Rect> lastRegions_;
    // The pixels a scroll moves: the output rectangle (x, y, w, h) they come
    // to, and the step (dx, dy) they move by; w = 0 for none.
    struct PixelShift {
        int x = 0, y = 0, w = 0, h = 0, dx = 0, dy = 0;
    };
    PixelShift shift_;
    size_t head_ = 0;  // commands the frame being drawn shares at its start with the last
    // The base layer: the first `baseCount_` commands of the frames drawn
    // since it was begun (which all shared them), composed over the clear
    // colour the way the output is, kept where they have been drawn (tiles
    // of kBaseTile output pixels, `baseTiles_` saying which hold them). A
    // partial frame copies a region's pixels from it and draws only the
    // commands after it: what never moves under a dragged block or a
    // growing burst is not blended again every frame.
    static constexpr int kBaseTile = 64;
    static constexpr size_t kBaseMinCommands = 8;
    SDL_Surface* base_ = nullptr;
    uint64_t baseRegions_ = 0;
    size_t baseCount_ = 0;
    int baseColumns_ = 0, baseRows_ = 0;
    std::vector<uint8_t> baseTiles_;
    std::vector<SDL_Rect> pushed_;  // what the last partial frame sent to the window

    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<SdlAudio> audio_;
    std::unordered_map<std::string, std::unique_ptr<Sprite>> sprites_;
    std::unordered_map<TintKey, CachedTexture, TintKeyHash> tinted_;
    std::unordered_map<TextKey, CachedTexture, TextKeyHash, TextKeyEqual> texts_;
    std::vector<SDL_Rect> marks_;  // DirtyRegions' scratch, kept between frames
    int64_t cachedBytes_ = 0;
    // Entries made in the frame drawn last: an animation (a growing burst, a
    // menu scaling in) makes a new one every frame and never uses it again.
    bool madeLastFrame_ = false;
    // The first frame drawn of the scene now shown, while its settling
    // sweep is still to come.
    std::optional<uint64_t> sceneStartFrame_;
    int64_t freedSinceReturn_ = 0;  // cache bytes freed since pages went back to the system
    bool madeThisFrame_ = false;
    // Frames drawn in a row that made no entry: at the second, the large
    // buffers kept for an animation's next copies go back to the system.
    int framesMakingNothing_ = 0;

    std::optional<int64_t> activeFinger_;
    SdlGamepad gamepad_;
    mutable uint64_t networkCheckedAt_ = 0;
    mutable bool networkUp_ = false;
    mutable bool networkChecked_ = false;
};

}  // namespace vemo::sdl
