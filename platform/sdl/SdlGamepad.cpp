/*
 * Turns SDL's game controller events into the engine's key and back events. After Start brings up
 * SDL's controller subsystem, Translate takes one event at a time: device events open or close
 * pads, while button presses and left stick pushes append to the caller's list. Open pads sit in a
 * map keyed by joystick instance id, which also remembers each stick axis's last direction between
 * events. Stop closes them and undoes Start.
 */
#include "platform/sdl/SdlGamepad.h"

#include <SDL.h>

#include <string>

#include "platform/engine/Log.h"

namespace vemo::sdl {

namespace {

using engine::InputEvent;
using engine::Key;
using engine::KeyPress;

// A push past this much of the stick's travel is an arrow; it must come
// back inside the smaller value before the same direction counts again.
constexpr int kPush = 20000;
constexpr int kRest = 12000;

void KeyEvent(std::vector<InputEvent>& out, KeyPress press) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.key = press;
    out.push_back(e);
}

}  // namespace

bool SdlGamepad::Start() {
    if (started_) {
        return true;
    }
    // SDL counts starts of a subsystem; started_ keeps this to one, matched by the one
    // SDL_QuitSubSystem in Stop.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        engine::Log(std::string("gamepad: SDL's game controllers cannot start: ") + SDL_GetError());
        return false;
    }
    started_ = true;
    // Pads already plugged in arrive as "added" events too.
    return true;
}

void SdlGamepad::Stop() {
    if (!started_) {
        return;
    }
    // After SDL_Quit the pads are already closed and freed: touching them
    // again would read freed memory.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
        for (auto& [id, pad] : pads_) {
            SDL_GameControllerClose(pad.controller);
        }
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    pads_.clear();
    started_ = false;
}

// A second Stop does nothing: SdlBackend's destructor already calls it before SDL_Quit, so by then
// started_ is false.
SdlGamepad::~SdlGamepad() {
    Stop();
}

void SdlGamepad::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) {
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        engine::Log(std::string("gamepad: cannot open a pad: ") + SDL_GetError());
        return;
    }
    // The device index shifts as pads come and go; the instance id stays with the pad, and later
    // events carry it.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (pads_.count(id) != 0) {
        // Opening an open pad again only raises SDL's reference count, so this close drops the
        // extra reference and the stored handle stays valid.
        SDL_GameControllerClose(controller);  // already open
        return;
    }
    pads_[id].controller = controller;
    const char* name = SDL_GameControllerName(controller);
    engine::Log(std::string("gamepad: connected ") + (name ? name : "a pad"));
}

// True means the event was a controller's and is dealt with, even when it added nothing to `out`.
// Button releases are not handled and return false.
bool SdlGamepad::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index; in the removed and axis events it is an instance id.
            Open(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it != pads_.end()) {
                SDL_GameControllerClose(it->second.controller);
                pads_.erase(it);
                engine::Log("gamepad: a pad was unplugged");
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    KeyEvent(out, {Key::Up});
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    KeyEvent(out, {Key::Down});
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    KeyEvent(out, {Key::Left});
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    KeyEvent(out, {Key::Right});
                    break;
                case SDL_CONTROLLER_BUTTON_A:
                    KeyEvent(out, {Key::Return});
                    break;
                case SDL_CONTROLLER_BUTTON_B: {
                    InputEvent back;
                    back.type = InputEvent::Type::Back;
                    out.push_back(back);
                    break;
                }
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
                    KeyEvent(out, {Key::Z, true});
                    break;
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
                    KeyEvent(out, {Key::Y, true});
                    break;
                case SDL_CONTROLLER_BUTTON_START:
                    KeyEvent(out, {Key::Tab});
                    break;
                case SDL_CONTROLLER_BUTTON_BACK:
                    KeyEvent(out, {Key::Tab, false, true});
                    break;
                default:
                    break;
            }
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(e.caxis.which);
            if (it == pads_.end()) {
                return true;
            }
            Pad& pad = it->second;
            const int v = e.caxis.value;
            // 25000 gives 1 and -25000 gives -1; 15000 gives 0 yet is not resting, so it changes
            // nothing below.
            const int direction = v > kPush ? 1 : v < -kPush ? -1 : 0;
            const bool resting = v > -kRest && v < kRest;
            int* last = nullptr;
            Key less = Key::Left, more = Key::Right;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                last = &pad.stickX;
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                last = &pad.stickY;
                less = Key::Up;
                more = Key::Down;
            } else {
                // The right stick and the triggers are swallowed without effect.
                return true;
            }
            // Rising to 21000 sends one arrow; dipping to 15000 and back sends none, as *last is
            // still 1. Falling to 11000 clears it, so the next push counts. A jump straight to
            // -21000 sends the opposite arrow at once.
            if (resting) {
                *last = 0;
            } else if (direction != 0 && direction != *last) {
                *last = direction;
                KeyEvent(out, {direction < 0 ? less : more});
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace vemo::sdl
