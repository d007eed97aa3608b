// Gamepads driven through SDL's virtual joystick: SDL itself raises the
// controller events (hot-plugging, buttons, axes), and the game must turn
// them into the keys it answers to.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Keys.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlGamepad.h"
#include "tests/sdl/SdlTestSupport.h"

namespace vemo::sdl {
namespace {

using engine::InputEvent;

// A pad with every button and axis a game controller has, in SDL's own
// order, so that button i is SDL_GameControllerButton i.
int AttachPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}

// The game events, written the way scripts write keys: "return",
// "ctrl+z", "back".
std::vector<std::string> Describe(const std::vector<InputEvent>& events) {
    std::vector<std::string> out;
    for (const InputEvent& e : events) {
        if (e.type == InputEvent::Type::Key) {
            out.push_back(engine::KeyPressName(e.key));
        } else if (e.type == InputEvent::Type::Back) {
            out.push_back("back");
        } else {
            out.push_back("other event " + std::to_string(static_cast<int>(e.type)));
        }
    }
    return out;
}

class Gamepad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    void TearDown() override {
        gamepad_.reset();
        SDL_Quit();
    }

    // Everything SDL has queued, through the gamepad.
    std::vector<std::string> Drain() {
        std::vector<InputEvent> out;
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            gamepad_->Translate(e, out);
        }
        return Describe(out);
    }

    // Plugs a pad in while the game runs and returns its joystick.
    SDL_Joystick* PlugIn() {
        deviceIndex_ = AttachPad();
        EXPECT_GE(deviceIndex_, 0) << SDL_GetError();
        instance_ = SDL_JoystickGetDeviceInstanceID(deviceIndex_);
        EXPECT_TRUE(Drain().empty());
        EXPECT_EQ(gamepad_->Connected(), 1u);
        // The game opened it; the test moves it through the same joystick.
        return SDL_JoystickFromInstanceID(instance_);
    }

    std::vector<std::string> Press(SDL_Joystick* pad, SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED);
        return Drain();
    }
    std::vector<std::string> Release(SDL_Joystick* pad, SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED);
        return Drain();
    }

    std::unique_ptr<SdlGamepad> gamepad_ = std::make_unique<SdlGamepad>();
    int deviceIndex_ = -1;
    SDL_JoystickID instance_ = -1;
};

TEST_F(Gamepad, PadsComeAndGoWhileTheGameRuns) {
    test::LogCatcher log;
    ASSERT_TRUE(gamepad_->Start());
    EXPECT_EQ(gamepad_->Connected(), 0u);

    SDL_Joystick* pad = PlugIn();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(log.Count("gamepad: connected Test pad"), 1);
    EXPECT_EQ(Press(pad, SDL_CONTROLLER_BUTTON_A), std::vector<std::string>{"return"});

    // Unplugged with A still held and the stick pushed: gone, and nothing
    // left of it answers.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(Drain(), std::vector<std::string>{"right"});
    ASSERT_EQ(SDL_JoystickDetachVirtual(deviceIndex_), 0) << SDL_GetError();
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(gamepad_->Connected(), 0u);
    EXPECT_EQ(log.Count("gamepad: a pad was unplugged"), 1);

    // Late events naming the pad that went find nothing to work on.
    SDL_Event late{};
    late.type = SDL_CONTROLLERAXISMOTION;
    late.caxis.which = instance_;
    late.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    late.caxis.value = 32767;
    std::vector<InputEvent> out;
    EXPECT_TRUE(gamepad_->Translate(late, out));
    late = {};
    late.type = SDL_CONTROLLERDEVICEREMOVED;
    late.cdevice.which = instance_;
    EXPECT_TRUE(gamepad_->Translate(late, out));
    late = {};
    late.type = SDL_CONTROLLERDEVICEADDED;
    late.cdevice.which = 7;  // no such device
    EXPECT_TRUE(gamepad_->Translate(late, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(gamepad_->Connected(), 0u);

    // Plugged in again it is a new pad, its stick at rest.
    pad = PlugIn();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(log.Count("gamepad: connected Test pad"), 2);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(Drain(), std::vector<std::string>{"right"});
    ASSERT_EQ(SDL_JoystickDetachVirtual(deviceIndex_), 0);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(gamepad_->Connected(), 0u);
}

TEST_F(Gamepad, APadPluggedInBeforeTheGameStartsIsFound) {
    deviceIndex_ = AttachPad();
    ASSERT_GE(deviceIndex_, 0) << SDL_GetError();
    ASSERT_TRUE(gamepad_->Start());
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(gamepad_->Connected(), 1u);
}

TEST_F(Gamepad, EachButtonIsOneKeyOnPressAndNothingOnRelease) {
    ASSERT_TRUE(gamepad_->Start());
    SDL_Joystick* pad = PlugIn();
    ASSERT_NE(pad, nullptr);
    struct Case {
        SDL_GameControllerButton button;
        std::vector<std::string> press;  // empty: the game has no use for it
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, {"return"}},
        {SDL_CONTROLLER_BUTTON_B, {"back"}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {"ctrl+z"}},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {"ctrl+y"}},
        {SDL_CONTROLLER_BUTTON_BACK, {"shift+tab"}},
        {SDL_CONTROLLER_BUTTON_START, {"tab"}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, {"up"}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {"down"}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {"left"}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {"right"}},
        {SDL_CONTROLLER_BUTTON_X, {}},
        {SDL_CONTROLLER_BUTTON_Y, {}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {}},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, {}},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        EXPECT_EQ(Press(pad, c.button), c.press);
        EXPECT_TRUE(Drain().empty()) << "held: no repeat";
        EXPECT_TRUE(Release(pad, c.button).empty());
        EXPECT_EQ(Press(pad, c.button), c.press) << "pressed again";
        EXPECT_TRUE(Release(pad, c.button).empty());
    }
    // Two at once are two keys, in the order they went down.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    EXPECT_EQ(Drain(), (std::vector<std::string>{"up", "return"}));
}

TEST_F(Gamepad, TheLeftStickIsOneArrowPerPush) {
    ASSERT_TRUE(gamepad_->Start());
    SDL_Joystick* pad = PlugIn();
    ASSERT_NE(pad, nullptr);
    struct Step {
        SDL_GameControllerAxis axis;
        int16_t value;
        std::vector<std::string> keys;
        const char* what;
    };
    const Step steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 8000, {}, "a wobble at rest"},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, {"right"}, "pushed right"},
        {SDL_CONTROLLER_AXIS_LEFTX, 28000, {}, "held there"},
        {SDL_CONTROLLER_AXIS_LEFTX, 15000, {}, "eased off, not back at rest"},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, {}, "pushed again without resting"},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, {}, "back to centre"},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, {"right"}, "a second push"},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, {"left"}, "flicked straight across"},
        {SDL_CONTROLLER_AXIS_LEFTX, -30000, {}, "held left"},
        {SDL_CONTROLLER_AXIS_LEFTX, -5000, {}, "back near centre"},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, {"up"}, "pushed up (SDL's y grows downward)"},
        {SDL_CONTROLLER_AXIS_LEFTY, 0, {}, "centre"},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, {"down"}, "pushed down"},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, {"right"}, "and right too: a diagonal"},
        {SDL_CONTROLLER_AXIS_LEFTY, 0, {}, "y back"},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, {}, "x back"},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, {}, "the right stick is not the arrows"},
        {SDL_CONTROLLER_AXIS_RIGHTY, -32768, {}, "nor is its y"},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}, "a trigger pulled"},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, {}, "the other trigger"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        SDL_JoystickSetVirtualAxis(pad, s.axis, s.value);
        EXPECT_EQ(Drain(), s.keys);
    }
    // The d-pad beside a pushed stick still counts once per press.
    EXPECT_EQ(Press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT), std::vector<std::string>{"left"});
    EXPECT_TRUE(Release(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT).empty());
}

// The whole back end: a window (SDL's offscreen driver will do) takes pad
// input, and the game may close with a pad still plugged in.
TEST(GamepadInTheGame, TheWindowTakesPadInputAndClosesWithAPadPluggedIn) {
    // SDL drops pad input while no window of the game has the focus (as it
    // should: a game in the background ignores the pad), and the offscreen
    // driver's window never gets it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SdlOptions options;
    options.width = 300;
    options.height = 480;
    options.vsync = false;
    options.softwareRenderer = true;
    auto backend = std::make_unique<SdlBackend>(options);
    if (backend->Headless()) {
        GTEST_SKIP() << "no window could be made";
    }
    const int device = AttachPad();
    ASSERT_GE(device, 0) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    std::vector<InputEvent> out;
    backend->PollEvents(out);
    SDL_Joystick* pad = SDL_JoystickFromInstanceID(id);
    ASSERT_NE(pad, nullptr) << "the game did not open the pad";
    out.clear();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickUpdate();
    backend->PollEvents(out);
    EXPECT_EQ(Describe(out), std::vector<std::string>{"return"});
    backend.reset();  // with the pad still open
    SDL_Quit();
}

}  // namespace
}  // namespace vemo::sdl
