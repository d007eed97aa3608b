// In a window drawn by SDL's software renderer a partial frame sends only
// its dirty rectangles to the X server: what the server shows (read back
// from it) must be the whole frame all the same, and a pixel outside every
// dirty rectangle must be left alone by the frame. (One back end only: a
// second, headless one would end the window's video driver.) Needs a display: ctest
// runs this under xvfb-run (vemo_sdl_window_present); without one it skips.
#ifdef VEMO_TEST_WITH_X11
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "platform/engine/Resources.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/sdl/SdlTestSupport.h"

// Last: X11's headers define macros (KeyPress, None...) that clash with ours.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vemo::sdl {
namespace {

using engine::Color;
using engine::DrawCommand;
using engine::DrawList;

DrawCommand Rect(float x, float y, float w, float h, Color c) {
    DrawCommand d;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.color = c;
    return d;
}

// A board with a block to drag and a clipped list of tiles to scroll over
// a gradient sprite.
DrawList Screen(float blockX, float listOffset) {
    DrawList f;
    f.clear = Color{0.1f, 0.1f, 0.18f, 1};
    f.commands.push_back(Rect(40, 100, 1000, 1700, Color{0.3f, 0.32f, 0.36f, 1}));
    DrawCommand back = Rect(60, 900, 960, 500, Color{1, 1, 1, 0.7f});
    back.sprite = "Sprites/ramp";
    f.commands.push_back(back);
    for (int i = 0; i < 20; ++i) {
        const float y = 820.0f + static_cast<float>(i) * 120 - listOffset;
        if (y >= 1620 || y + 100 <= 820) {
            continue;
        }
        DrawCommand tile = Rect(100.0f + static_cast<float>(i % 3) * 300, y, 260, 100,
                                Color{0.2f + 0.04f * static_cast<float>(i), 0.6f, 0.5f, 0.8f});
        tile.sprite = "Sprites/ramp";
        tile.clip = true;
        tile.clipX = 60;
        tile.clipY = 820;
        tile.clipWidth = 960;
        tile.clipHeight = 800;
        f.commands.push_back(tile);
    }
    DrawCommand block = Rect(blockX, 300, 240, 240, Color{0.9f, 0.3f, 0.2f, 0.75f});
    block.sprite = "Sprites/ramp";
    f.commands.push_back(block);
    return f;
}

class PartialPresent : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no display: run under xvfb-run";
        }
        previousRoot_ = engine::Resources::Root();
        engine::Resources::SetRoot(scratch_.Path() / "content");
        std::vector<uint32_t> ramp(64 * 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                ramp[static_cast<size_t>(y * 64 + x)] =
                    0xE0000000u | static_cast<uint32_t>(x * 4) << 16 |
                    static_cast<uint32_t>(y * 4) << 8 | static_cast<uint32_t>(255 - x * 2);
            }
        }
        ASSERT_TRUE(WritePng(scratch_.Path() / "content" / "Sprites" / "ramp.png", 64, 64, ramp));
        SdlOptions options;
        options.width = 540;
        options.height = 960;
        options.vsync = false;
        options.softwareRenderer = true;
        window_ = std::make_unique<SdlBackend>(options);
        if (window_->Headless() || window_->VideoDriver() != "x11") {
            GTEST_SKIP() << "no X11 window here";
        }
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window_->Window(), &info));
        display_ = info.info.x11.display;
        xwindow_ = info.info.x11.window;
        // Wait for the window to be mapped before reading it back.
        std::vector<engine::InputEvent> events;
        for (int i = 0; i < 50; ++i) {
            window_->PollEvents(events);
            SDL_Delay(10);
        }
    }
    void TearDown() override {
        window_.reset();
        if (!previousRoot_.empty()) {
            engine::Resources::SetRoot(previousRoot_);
        }
    }

    // What the X server shows in the window, as 0xRRGGBB.
    std::vector<uint32_t> Shown(int& w, int& h) {
        XSync(display_, False);
        XWindowAttributes a{};
        XGetWindowAttributes(display_, xwindow_, &a);
        w = a.width;
        h = a.height;
        std::vector<uint32_t> out(static_cast<size_t>(w * h));
        XImage* image = XGetImage(display_, xwindow_, 0, 0, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image) {
            ADD_FAILURE() << "cannot read the window back";
            return out;
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                out[static_cast<size_t>(y * w + x)] =
                    static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
            }
        }
        XDestroyImage(image);
        return out;
    }
    // The last frame drawn whole by the window's own renderer, read back
    // before it is shown (which the screenshot does), as 0xRRGGBB.
    std::vector<uint32_t> Whole() {
        const auto file = scratch_.Path() / "whole.png";
        EXPECT_TRUE(window_->SaveScreenshot(file));
        const test::Image image = test::ReadPng(file);
        std::vector<uint32_t> out(image.pixels.size());
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = image.pixels[i] & 0xFFFFFFu;
        }
        return out;
    }
    // A mark painted on the server's copy of the window, far from anything
    // that moves: a frame that sends none of its pixels leaves it there.
    void PaintMark() {
        GC gc = DefaultGC(display_, DefaultScreen(display_));
        XSetForeground(display_, gc, 0x00FF00u);
        XFillRectangle(display_, xwindow_, gc, kMark.x, kMark.y, static_cast<unsigned>(kMark.w),
                       static_cast<unsigned>(kMark.h));
        XSync(display_, False);
    }
    // Pixels the window shows that are not the frame drawn whole, outside
    // the mark (and, if `markKept`, whether the mark is still all there).
    size_t WrongPixels(bool& markKept) {
        int w = 0, h = 0;
        const std::vector<uint32_t> shown = Shown(w, h);
        const std::vector<uint32_t> want = Whole();
        EXPECT_EQ(shown.size(), want.size());
        if (shown.size() != want.size()) {
            return shown.size();
        }
        size_t wrong = 0;
        markKept = true;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y * w + x);
                if (x >= kMark.x && x < kMark.x + kMark.w && y >= kMark.y &&
                    y < kMark.y + kMark.h) {
                    markKept = markKept && shown[i] == 0x00FF00u;
                } else {
                    wrong += shown[i] != want[i];
                }
            }
        }
        return wrong;
    }

    static constexpr SDL_Rect kMark{20, 850, 12, 12};
    test::ScratchDir scratch_;
    std::filesystem::path previousRoot_;
    std::unique_ptr<SdlBackend> window_;
    Display* display_ = nullptr;
    Window xwindow_ = 0;
};

TEST_F(PartialPresent, TheWindowShowsEachPartialFrameWholeAndNothingElseIsSent) {
    float blockX = 120, offset = 0;
    window_->Present(Screen(blockX, offset));
    struct Step {
        const char* what;
        float blockStep, scrollStep;
    };
    for (const Step& step :
         {Step{"the block is dragged", 36, 0}, Step{"the list scrolls", 0, 40},
          Step{"a row scrolls out, one in", 0, 90}, Step{"both at once", -50, -60}}) {
        SCOPED_TRACE(step.what);
        PaintMark();
        blockX += step.blockStep;
        offset += step.scrollStep;
        const uint64_t partial = window_->PartialFrames();
        window_->Present(Screen(blockX, offset));
        EXPECT_EQ(window_->PartialFrames() - partial, 1u);
        bool markKept = false;
        EXPECT_EQ(WrongPixels(markKept), 0u);
        EXPECT_TRUE(markKept) << "the whole window was sent";
    }
    EXPECT_GE(window_->ScrolledFrames(), 2u);

    // A new window size: the next frame is drawn and sent whole.
    SDL_SetWindowSize(window_->Window(), 600, 900);
    std::vector<engine::InputEvent> events;
    for (int i = 0; i < 30; ++i) {
        window_->PollEvents(events);
        SDL_Delay(10);
    }
    PaintMark();
    offset += 40;
    const uint64_t partial = window_->PartialFrames();
    window_->Present(Screen(blockX, offset));
    EXPECT_EQ(window_->PartialFrames(), partial);
    bool markKept = true;
    EXPECT_EQ(WrongPixels(markKept), 0u);
    EXPECT_FALSE(markKept) << "a whole frame sends the whole window";
}

}  // namespace
}  // namespace vemo::sdl
#endif
