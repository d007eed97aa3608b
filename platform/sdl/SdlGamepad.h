// Gamepads through SDL's game-controller layer, turned into the keys the
// game already answers to: the d-pad and the left stick are the arrows, A is
// Return (press, pick up, put down), B is the back key, the shoulder buttons
// undo (Ctrl+Z) and redo (Ctrl+Y), Back/Select is Shift+Tab and Start is
// Tab. Pads may come and go while the game runs.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/engine/Backend.h"

// SDL stays out of the headers other code includes.
union SDL_Event;
struct _SDL_GameController;

namespace vemo::sdl {

class SdlGamepad {
public:
    // Starts SDL's game-controller layer (headless runs too: a pad is input,
    // not drawing); false, logged once, when it cannot start.
    bool Start();
    // Closes every pad and SDL's game-controller layer; call it before
    // SDL_Quit, which frees the pads behind our back.
    void Stop();
    ~SdlGamepad();
    // Turns a controller event into game events; false when `e` is not one.
    bool Translate(const SDL_Event& e, std::vector<engine::InputEvent>& out);
    size_t Connected() const { return pads_.size(); }

private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        // The stick's last direction, so that it sends one arrow per push.
        int stickX = 0, stickY = 0;
    };
    void Open(int deviceIndex);
    std::map<int32_t, Pad> pads_;  // by SDL joystick instance id
    bool started_ = false;
};

}  // namespace vemo::sdl
