// The window's size and full-screen state between runs: what the file may
// hold, and a round trip through a data folder.
#include "platform/sdl/WindowPlace.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/SdlBackend.h"

namespace vemo::sdl {
namespace {

// The accepted rows show that the two lines may come in either order and that both bounds, 64 and
// 16384, are themselves allowed. The refused rows each break one rule, so a failure points at that
// rule; the last, an empty text, holds neither line.
TEST(WindowPlace, ReadsOnlyAWholeWellFormedFile) {
    struct Case {
        const char* text;
        std::optional<WindowPlace> place;
    } cases[] = {
        {"size 540x960\nfullscreen 0\n", WindowPlace{540, 960, false}},
        {"fullscreen 1\nsize 1280x720\n", WindowPlace{1280, 720, true}},
        {"size 64x16384\nfullscreen 0\n", WindowPlace{64, 16384, false}},
        {"size 540x960\nfullscreen 0", std::nullopt},                  // cut short
        {"size 540x960\n", std::nullopt},                              // a line missing
        {"size 540x960\nsize 600x900\nfullscreen 0\n", std::nullopt},  // repeated
        {"size 63x960\nfullscreen 0\n", std::nullopt},                 // too small
        {"size 540x16385\nfullscreen 0\n", std::nullopt},              // too big
        {"size 540x-960\nfullscreen 0\n", std::nullopt},
        {"size 540 x 960\nfullscreen 0\n", std::nullopt},
        {"size 540x960\nfullscreen yes\n", std::nullopt},
        {"size 540x960\nfullscreen 0\nmaximised 1\n", std::nullopt},  // unknown line
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // The text is printed on failure because the rows have no names.
        EXPECT_EQ(ParseWindowPlace(c.text), c.place) << c.text;
    }
    EXPECT_EQ(ParseWindowPlace(std::string(300, '\n')), std::nullopt);
}

TEST(WindowPlace, WhatIsWrittenIsReadBackAndABrokenFileReadsAsNone) {
    // The folder has a fixed name in the build tree, so it is cleared first: a file from an
    // earlier run would spoil the check that a missing file reads as none.
    const auto dir = std::filesystem::path(VEMO_TEST_BINARY_DIR) / "window-place";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    EXPECT_EQ(ReadWindowPlace(dir), std::nullopt);
    std::string error;
    // Both places go to one folder, so the second write must fully replace the first.
    for (const WindowPlace place : {WindowPlace{720, 1280, false}, WindowPlace{600, 900, true}}) {
        ASSERT_TRUE(WriteWindowPlace(dir, place, error)) << error;
        EXPECT_EQ(ReadWindowPlace(dir), place);
    }
    // Opening the stream empties the good file, and the temporary closes at the end of the
    // statement, so the cut text is there before the read.
    std::ofstream(dir / WindowPlaceFile) << "size 720x";
    EXPECT_EQ(ReadWindowPlace(dir), std::nullopt);
}

// Either Alt key works, with Return or keypad Enter, but an added Shift refuses the switch. The
// repeat rows reuse combinations that switch when first pressed, so only the repeat flag can
// explain their result.
TEST(FullscreenKeys, F11AndAltReturnAloneSwitchAndHeldKeysDoNotRepeat) {
    struct Case {
        SDL_Keycode key;
        uint16_t mod;
        bool repeat, toggles;
    } cases[] = {
        {SDLK_F11, KMOD_NONE, false, true},
        {SDLK_F11, KMOD_NONE, true, false},
        {SDLK_RETURN, KMOD_LALT, false, true},
        {SDLK_KP_ENTER, KMOD_RALT, false, true},
        {SDLK_RETURN, KMOD_NONE, false, false},
        {SDLK_RETURN, KMOD_LCTRL, false, false},
        {SDLK_RETURN, KMOD_LALT | KMOD_LSHIFT, false, false},
        {SDLK_RETURN, KMOD_LALT, true, false},
        {SDLK_F10, KMOD_NONE, false, false},
        {SDLK_SPACE, KMOD_LALT, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFullscreenToggle(c.key, c.mod, c.repeat), c.toggles)
            << SDL_GetKeyName(c.key) << " mod " << c.mod << " repeat " << c.repeat;
    }
}

}  // namespace
}  // namespace vemo::sdl
