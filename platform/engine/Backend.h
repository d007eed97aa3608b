// Everything the engine needs from the machine it runs on. platform/sdl
// implements it with SDL2; NullBackend runs the engine with no window at all.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/DrawList.h"
#include "platform/engine/Keys.h"

namespace vemo::engine {

// What pressed: a finger on a touch screen, or a mouse (SDL 2 reports a pen
// or stylus as a mouse, so the game's desktop back end does too).
enum class PointerKind : uint8_t { Touch, Mouse, Pen };

struct InputEvent {
    enum class Type : uint8_t {
        PointerDown,
        PointerMove,  // the pointer moved (the engine uses only held moves)
        PointerUp,
        Back,  // Escape, or a phone's back key
        FocusLost,
        FocusGained,
        Quit,   // the window was closed
        Wheel,  // a mouse wheel turned over (x, y)
        Key,    // a key other than the back key went down (gamepad buttons too)
        Text,   // text was typed (UTF-8, one or more characters)
    };
    Type type = Type::PointerMove;
    // Canvas pixels, origin top-left, y downward (already mapped out of the
    // window's letter-box).
    float x = 0, y = 0;
    // Wheel notches: positive turned away from the player (towards the top
    // of a list), negative towards them.
    float wheel = 0;
    // Key: which one, with Ctrl and Shift.
    KeyPress key{};
    // Text: what was typed.
    std::string text = {};
    // Pointer events: what pressed.
    PointerKind pointer = PointerKind::Touch;
};

using SoundId = int;  // -1: could not be loaded
using VoiceId = int;  // -1: not playing

class Backend {
public:
    virtual ~Backend() = default;

    // Drawing.
    virtual void Present(const DrawList& frame) = 0;
    // Writes the last presented frame as a PNG; false (with a log line) on failure.
    virtual bool SaveScreenshot(const std::filesystem::path& file) = 0;
    // The active scene was replaced by another (or by itself, reloaded): what
    // only the old one drew need not be kept.
    virtual void SceneChanged() {}

    // Events since the last call, appended to `out`.
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    // Sleeps until an event arrives or `seconds` pass; lets an idle game rest.
    virtual void WaitForEvents(double seconds) = 0;

    // Sound. Resource paths are under content/ without extension ("audio/click").
    virtual SoundId LoadSound(const std::string& resourcePath) = 0;
    virtual VoiceId Play(SoundId sound, float volume, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;

    // The system.
    virtual std::string SystemLanguage() const = 0;  // "en", "fr", ...
    virtual bool OpenUrl(const std::string& url) = 0;
    virtual bool NetworkReachable() const = 0;
    virtual void SetScreenSleep(bool allowed) = 0;
};

}  // namespace vemo::engine
