// The back end's input: SDL's events to the game's (pointer, touch, keys,
// pad, window), window points to canvas pixels, and waiting for events.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"
#include "platform/sdl/Clipboard.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlBackend.h"

namespace vemo::sdl {

namespace {
// The most text one paste types: far more than any field of the game holds.
constexpr size_t MaxPastedBytes = 4096;
}  // namespace

// PollEvents asks this first for each key press, so an accepted shortcut is never also sent to the
// game as a key.
bool IsFullscreenToggle(int32_t keycode, uint16_t modifiers, bool repeat) {
#ifdef __EMSCRIPTEN__
    // In a browser the browser's own full screen serves.
    (void)keycode, (void)modifiers, (void)repeat;
    return false;
#else
    // Holding the keys down would otherwise flip the window in and out of full screen with every
    // repeat. The repeats then go on through PollEvents as ordinary keys and are dropped there, as
    // neither F11 nor Return is among the keys that repeat.
    if (repeat) {
        return false;
    }
    if (keycode == SDLK_F11) {
        return true;
    }
    // Either Alt key will do, but not with Ctrl or Shift: Ctrl+Alt+Return gives false here and
    // stays an ordinary Return press. F11 above counts with any modifiers.
    const bool alt = (modifiers & KMOD_ALT) != 0 && (modifiers & (KMOD_CTRL | KMOD_SHIFT)) == 0;
    return alt && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER);
#endif
}

// Undoes the layout's scaling and centring. With two output pixels to a point, scale 1 and offsetX
// 540, window x 600 becomes 1200 - 540 = 660 on the canvas. Nothing is clamped: x 100 gives -340,
// a point on the left bar, so callers must expect coordinates outside the canvas.
void SdlBackend::WindowToCanvas(float windowX, float windowY, float& canvasX,
                                float& canvasY) const {
    const CanvasLayout l = Layout();
    // Window points to output pixels (they differ on HiDPI screens).
    float ratioX = 1, ratioY = 1;
    if (window_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        // A window reporting no width or height would make the ratios divide by zero; they stay 1
        // instead, as they do with no window.
        if (ww > 0 && wh > 0) {
            ratioX = static_cast<float>(l.outputWidth) / static_cast<float>(ww);
            ratioY = static_cast<float>(l.outputHeight) / static_cast<float>(wh);
        }
    }
    canvasX = (windowX * ratioX - l.offsetX) / l.scale;
    canvasY = (windowY * ratioY - l.offsetY) / l.scale;
}

// Drains SDL's queue and appends to `out` in the queue's order; what `out` already holds is kept.
void SdlBackend::PollEvents(std::vector<engine::InputEvent>& out) {
    using Type = engine::InputEvent::Type;
    SDL_Event e;
    auto pointer = [&](Type type, float windowX, float windowY,
                       engine::PointerKind kind = engine::PointerKind::Mouse) {
        engine::InputEvent ev;
        ev.type = type;
        ev.pointer = kind;
        WindowToCanvas(windowX, windowY, ev.x, ev.y);
        out.push_back(ev);
    };
    // Touch positions come normalised to the window.
    auto finger = [&](Type type, const SDL_TouchFingerEvent& f) {
        // Scales to window points, not output pixels, because `pointer` passes the result to
        // WindowToCanvas, which applies the HiDPI ratio itself. A touch at 0.5 on a window 540
        // points wide becomes 270.
        int ww = 1, wh = 1;
        if (window_) {
            SDL_GetWindowSize(window_, &ww, &wh);
        } else if (canvas_) {
            ww = canvas_->w;  // headless: the canvas stands for the window
            wh = canvas_->h;
        }
        pointer(type, f.x * static_cast<float>(ww), f.y * static_cast<float>(wh),
                engine::PointerKind::Touch);
    };
    // Called for its effect; the value it returns matters only to WaitForEvents, which limits its
    // sleep by it.
    audio_->Tick();
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.push_back({Type::Quit, 0, 0});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL also makes mouse events out of touches. Without this test a tap would arrive
                // twice, once here and once from the finger events below.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                    // Motion matters only during a drag. Ignored after the release, a hovering
                    // mouse no longer queues events that would end WaitForEvents early.
                    SDL_EventState(SDL_MOUSEMOTION, down ? SDL_ENABLE : SDL_IGNORE);
                    pointer(down ? Type::PointerDown : Type::PointerUp,
                            static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) {
                    pointer(Type::PointerMove, static_cast<float>(e.motion.x),
                            static_cast<float>(e.motion.y));
                }
                break;
            case SDL_MOUSEWHEEL: {
                // A purely sideways scroll has y 0 and sends nothing.
                if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) {
                    break;
                }
                int mx = 0, my = 0;
                // Hover motion may be switched off, so the pointer's place is asked of SDL rather
                // than remembered from earlier events.
                SDL_GetMouseState(&mx, &my);
                engine::InputEvent ev;
                ev.type = Type::Wheel;
                WindowToCanvas(static_cast<float>(mx), static_cast<float>(my), ev.x, ev.y);
                // A flipped wheel reports the opposite sign: y -1 is sent as 1.
                const bool flipped = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED;
                ev.wheel = static_cast<float>(flipped ? -e.wheel.y : e.wheel.y);
                out.push_back(ev);
                break;
            }
            case SDL_FINGERDOWN:
                // One finger is the pointer; others are ignored until it lifts.
                if (!activeFinger_) {
                    activeFinger_ = e.tfinger.fingerId;
                    finger(Type::PointerDown, e.tfinger);
                }
                break;
            case SDL_FINGERMOTION:
                // An empty activeFinger_ equals no id. If a second finger is still down when the
                // first lifts, its motion and its lift are ignored, and it must touch again to
                // become the pointer.
                if (activeFinger_ == e.tfinger.fingerId) {
                    finger(Type::PointerMove, e.tfinger);
                }
                break;
            case SDL_FINGERUP:
                if (activeFinger_ == e.tfinger.fingerId) {
                    activeFinger_.reset();
                    finger(Type::PointerUp, e.tfinger);
                }
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode sym = e.key.keysym.sym;
                if (IsFullscreenToggle(sym, e.key.keysym.mod, e.key.repeat != 0)) {
                    ToggleFullscreen();
                    break;
                }
                // Escape and the system's back key mean the same. Repeats are swallowed too, so
                // holding the key goes back one step only.
                if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
                    if (!e.key.repeat) {
                        out.push_back({Type::Back, 0, 0});
                    }
                    break;
                }
                // Paste (Ctrl+V, Shift+Insert): the clipboard arrives as
                // typed text, on one line and no longer than a field takes.
                const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
                const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                if (!e.key.repeat && ((sym == SDLK_v && ctrl) || (sym == SDLK_INSERT && shift))) {
                    std::string pasted = ClipboardText();
                    pasted.resize(engine::Utf8Prefix(pasted, MaxPastedBytes));
                    // One byte replaces one byte, so the length limit still holds, and these
                    // values never occur inside a multi-byte UTF-8 character. A "\r\n" becomes two
                    // spaces.
                    std::replace_if(
                        pasted.begin(), pasted.end(),
                        [](char ch) { return ch == '\n' || ch == '\r' || ch == '\t'; }, ' ');
                    if (!pasted.empty()) {
                        engine::InputEvent ev;
                        ev.type = Type::Text;
                        ev.text = std::move(pasted);
                        out.push_back(std::move(ev));
                    }
                    // The press ends here even when the clipboard was empty, so the game gets no V
                    // or Insert key from a paste.
                    break;
                }
                // SDL's own key names, lower-cased, are the game's names.
                std::string name = sym == SDLK_KP_ENTER ? "return" : SDL_GetKeyName(sym);
                for (char& ch : name) {
                    // tolower is undefined for negative values, which a plain char of a non-ASCII
                    // key name can have.
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                }
                // Empty for a name the game does not know; the comparisons below are then false
                // and nothing is sent. Typed characters arrive separately, as SDL_TEXTINPUT.
                const std::optional<engine::Key> key = engine::KeyFromName(name);
                // Held arrows keep moving; a held Backspace keeps erasing.
                const bool repeats = key == engine::Key::Up || key == engine::Key::Down ||
                                     key == engine::Key::Left || key == engine::Key::Right ||
                                     key == engine::Key::Backspace;
                if (key && (!e.key.repeat || repeats)) {
                    engine::InputEvent ev;
                    ev.type = Type::Key;
                    ev.key.key = *key;
                    ev.key.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
                    ev.key.shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
                    out.push_back(ev);
                }
                break;
            }
            case SDL_TEXTINPUT: {
                // At most one event's buffer of UTF-8, cut at its terminator.
                engine::InputEvent ev;
                ev.type = Type::Text;
                ev.text.assign(e.text.text, strnlen(e.text.text, sizeof e.text.text));
                if (!ev.text.empty()) {
                    out.push_back(std::move(ev));
                }
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.push_back({Type::FocusGained, 0, 0});
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.push_back({Type::FocusLost, 0, 0});
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The size to reopen with: only a windowed one, and
                        // not while the window manager maximises it.
                        if (!fullscreen_ && window_ &&
                            (SDL_GetWindowFlags(window_) &
                             (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) == 0) {
                            SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
                        }
                        // mustRender_ makes Present draw the whole frame even if its commands
                        // equal the last ones; otherwise it would return early, taking the pixels
                        // on screen to be still good.
                        redrawRequested_ = true;
                        mustRender_ = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                        redrawRequested_ = true;
                        mustRender_ = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
                // Every texture went with the device: load them again.
                DropTextures();
                redrawRequested_ = true;
                mustRender_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
                // Only the contents of render targets are lost here, so the cached textures stay
                // and one full redraw is enough.
                redrawRequested_ = true;
                mustRender_ = true;
                break;
            default:
                // Translate's result is not needed: an event that is not the pad's either is
                // simply dropped.
                gamepad_.Translate(e, out);
                break;
        }
    }
}

// Looks only at what is already queued; it does not collect new events from the system.
bool SdlBackend::HasEvents() const {
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

void SdlBackend::WaitForEvents(double seconds) {
    // Written this way round so that NaN returns as well.
    if (!(seconds > 0.0)) {
        return;
    }
    // Wake in time to close a quiet audio device.
    seconds = std::min({seconds, audio_->Tick(), 3600.0});
    // Rounded up, since a wait of 0.0004 s would otherwise become 0 ms and the caller would spin.
    // The cap of 3600 s keeps even an infinite wait within an int, at 3600000 ms.
    const int ms = static_cast<int>(std::ceil(seconds * 1000.0));
    // With a null pointer the event that ends the wait stays in the queue for PollEvents.
    SDL_WaitEventTimeout(nullptr, ms);
}

}  // namespace vemo::sdl
