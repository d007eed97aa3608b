// The back end draws what a frame's list says, pixel for pixel: checked on
// the headless software canvas, whose PNGs are the same on every machine.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VEMO_LSAN 1
#endif

#include "platform/engine/FileWrite.h"
#include "platform/engine/Resources.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/sdl/SdlTestSupport.h"

namespace vemo::sdl {
namespace {

using engine::Color;
using engine::DrawCommand;
using engine::DrawList;
using test::Pixel;

DrawCommand Rect(float x, float y, float w, float h, Color c) {
    DrawCommand d;
    d.x = x;
    d.y = y;
    d.width = w;
    d.height = h;
    d.color = c;
    return d;
}

DrawCommand Sprite(const std::string& path, float x, float y, float w, float h, Color c) {
    DrawCommand d = Rect(x, y, w, h, c);
    d.sprite = path;
    return d;
}

int Expected(float c) {
    return static_cast<int>(std::lround(c * 255.0f));
}

// Source-over blending of straight (not premultiplied) colours.
int Over(float src, float alpha, float dst) {
    return static_cast<int>(std::lround((src * alpha + dst * (1.0f - alpha)) * 255.0f));
}

// A 600 x 960 canvas: the 1080 x 1920 reference canvas at half size, with
// 30-pixel bars left and right. Headless (the software renderer) always;
// in a window with the accelerated renderer too when there is a display
// (run the suite under xvfb-run to cover that path).
class Drawing : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        previousRoot_ = engine::Resources::Root();
        engine::Resources::SetRoot(scratch_.Path() / "content");
#ifdef VEMO_LSAN
        // The system's GL driver (Mesa) keeps allocations it never frees;
        // they are not ours to find.
        if (GetParam()) {
            __lsan_disable();
            lsanDisabled_ = true;
        }
#endif
        SdlOptions options;
        options.headless = !GetParam();
        options.width = 600;
        options.height = 960;
        options.vsync = false;
        options.keepSoftwareGl = true;  // under xvfb-run the GL path is llvmpipe's
        backend_ = std::make_unique<SdlBackend>(options);
        if (GetParam() && (backend_->Headless() || !backend_->Accelerated() ||
                           backend_->Layout().outputWidth != 600)) {
            GTEST_SKIP() << "no display with an accelerated renderer";
        }
    }
    void TearDown() override {
        backend_.reset();
        engine::Resources::SetRoot(previousRoot_);
#ifdef VEMO_LSAN
        if (lsanDisabled_) {
            __lsan_enable();
        }
#endif
    }

    test::Image Draw(const DrawList& frame) {
        backend_->Present(frame);
        const auto file = scratch_.Path() / "shot.png";
        EXPECT_TRUE(backend_->SaveScreenshot(file));
        return test::ReadPng(file);
    }

    void MakeSprite(const std::string& name, int w, int h, std::vector<uint32_t> argb) {
        ASSERT_TRUE(WritePng(scratch_.Path() / "content" / (name + ".png"), w, h, argb));
    }

    // Canvas pixels to output pixels of this 600 x 960 canvas.
    static int X(float canvasX) {
        return static_cast<int>(30 + canvasX / 2);
    }
    static int Y(float canvasY) {
        return static_cast<int>(canvasY / 2);
    }

    test::ScratchDir scratch_;
    std::filesystem::path previousRoot_;
    std::unique_ptr<SdlBackend> backend_;
    bool lsanDisabled_ = false;
};

void ExpectPixel(const test::Image& image, int x, int y, Pixel want, int tolerance = 1) {
    const Pixel got = image.At(x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << "blue at " << x << "," << y;
}

TEST_P(Drawing, PlainRectanglesLandOnTheirCanvasPixelsInsideTheLetterBox) {
    DrawList frame;
    frame.clear = Color{0.1f, 0.2f, 0.3f, 1};
    frame.commands.push_back(Rect(100, 200, 200, 100, Color{1, 0, 0, 1}));
    // Reaches past the canvas's left edge: clipped, the bar keeps its colour.
    frame.commands.push_back(Rect(-300, 1000, 400, 40, Color{0, 1, 0, 1}));
    const test::Image shot = Draw(frame);
    ASSERT_EQ(shot.width, 600);
    ASSERT_EQ(shot.height, 960);
    const Pixel clear{Expected(0.1f), Expected(0.2f), Expected(0.3f)};
    ExpectPixel(shot, 10, 480, clear, 0);         // left bar
    ExpectPixel(shot, 590, 10, clear, 0);         // right bar
    ExpectPixel(shot, X(500), Y(900), clear, 0);  // canvas, nothing drawn
    // The red rectangle covers output x 80..179, y 100..149 exactly.
    ExpectPixel(shot, X(100), Y(200), {255, 0, 0}, 0);
    ExpectPixel(shot, X(299), Y(299), {255, 0, 0}, 0);
    ExpectPixel(shot, X(100) - 1, Y(250), clear, 0);
    ExpectPixel(shot, X(300), Y(250), clear, 0);
    ExpectPixel(shot, X(200), Y(200) - 1, clear, 0);
    ExpectPixel(shot, X(200), Y(300), clear, 0);
    ExpectPixel(shot, X(0), Y(1010), {0, 255, 0}, 0);
    ExpectPixel(shot, X(0) - 1, Y(1010), clear, 0);
}

TEST_P(Drawing, TranslucentLayersMixBySourceOverBlending) {
    DrawList frame;
    frame.clear = Color{0, 0, 0, 1};
    frame.commands.push_back(Rect(0, 0, 1080, 1920, Color{1, 1, 1, 1}));
    frame.commands.push_back(Rect(100, 100, 400, 400, Color{0, 0, 1, 1}));
    // A block cell at the game's block opacity over the blue one and over
    // the white background, then a second translucent cell over the first.
    frame.commands.push_back(Rect(300, 300, 400, 400, Color{1, 0, 0, 0.7f}));
    frame.commands.push_back(Rect(600, 600, 200, 200, Color{0, 1, 0, 0.7f}));
    const test::Image shot = Draw(frame);
    // Red over blue.
    ExpectPixel(shot, X(400), Y(400), {Over(1, 0.7f, 0), Over(0, 0.7f, 0), Over(0, 0.7f, 1)});
    // Red over white.
    ExpectPixel(shot, X(650), Y(350), {Over(1, 0.7f, 1), Over(0, 0.7f, 1), Over(0, 0.7f, 1)});
    // Green over (red over white).
    const float r1 = static_cast<float>(Over(1, 0.7f, 1)) / 255,
                g1 = static_cast<float>(Over(0, 0.7f, 1)) / 255;
    ExpectPixel(shot, X(650), Y(650), {Over(0, 0.7f, r1), Over(1, 0.7f, g1), Over(0, 0.7f, g1)}, 2);
    // Untouched blue and white.
    ExpectPixel(shot, X(150), Y(150), {0, 0, 255}, 0);
    ExpectPixel(shot, X(900), Y(1500), {255, 255, 255}, 0);
}

TEST_P(Drawing, AFullScreenPanelHidesWhatIsUnderItAndNothingElse) {
    DrawList frame;
    frame.clear = Color{0, 0, 0, 1};
    frame.commands.push_back(Rect(0, 0, 1080, 1920, Color{1, 0, 0, 1}));
    // Short of the canvas by four canvas pixels at the bottom: hides nothing.
    frame.commands.push_back(Rect(0, 0, 1080, 1916, Color{0, 1, 0, 1}));
    test::Image shot = Draw(frame);
    ExpectPixel(shot, X(500), 959, {255, 0, 0}, 0);
    ExpectPixel(shot, X(500), 100, {0, 255, 0}, 0);
    // A full panel, then a translucent layer over it.
    frame.commands.push_back(Rect(-10, -10, 1100, 1940, Color{0, 0, 1, 1}));
    frame.commands.push_back(Rect(0, 0, 540, 1920, Color{1, 1, 1, 0.5f}));
    shot = Draw(frame);
    ExpectPixel(shot, X(800), 959, {0, 0, 255}, 0);
    ExpectPixel(shot, X(100), 100, {Over(1, 0.5f, 0), Over(1, 0.5f, 0), 255});
    ExpectPixel(shot, 10, 100, {0, 0, 0}, 0);  // the bars stay the clear colour
}

TEST_P(Drawing, ATranslucentLayerOverTheWholeCanvasShadesTheBarsToo) {
    DrawList frame;
    frame.clear = Color{0, 0, 1, 1};
    frame.commands.push_back(Rect(0, 0, 1080, 1920, Color{1, 1, 1, 1}));
    // Short of the canvas on the right: a part of the picture, not a shade.
    frame.commands.push_back(Rect(0, 0, 1000, 1920, Color{0, 0, 0, 0.5f}));
    test::Image shot = Draw(frame);
    ExpectPixel(shot, 10, 480, {0, 0, 255}, 0);
    ExpectPixel(shot, X(500), Y(900), {Over(0, 0.5f, 1), Over(0, 0.5f, 1), Over(0, 0.5f, 1)});
    // The dim under a dialog, then the dialog's panel: the bars are dimmed,
    // the panel is not, and nothing spills past the canvas but the dim.
    frame.commands.pop_back();
    frame.commands.push_back(Rect(0, 0, 1080, 1920, Color{0, 0, 0, 0.5f}));
    frame.commands.push_back(Rect(-200, 800, 600, 200, Color{1, 0, 0, 1}));
    shot = Draw(frame);
    ExpectPixel(shot, 10, 100, {0, 0, Over(0, 0.5f, 1)});
    ExpectPixel(shot, 590, 900, {0, 0, Over(0, 0.5f, 1)});
    ExpectPixel(shot, X(500), Y(1500), {Over(0, 0.5f, 1), Over(0, 0.5f, 1), Over(0, 0.5f, 1)});
    ExpectPixel(shot, X(100), Y(900), {255, 0, 0}, 0);
    ExpectPixel(shot, 10, Y(900), {0, 0, Over(0, 0.5f, 1)});
}

TEST_P(Drawing, ClippedCommandsShowOnlyInsideTheirViewport) {
    std::vector<uint32_t> white(4 * 4, 0xFFFFFFFFu);
    MakeSprite("Sprites/white", 4, 4, white);
    auto clipTo = [](DrawCommand c, float x, float y, float w, float h) {
        c.clip = true;
        c.clipX = x;
        c.clipY = y;
        c.clipWidth = w;
        c.clipHeight = h;
        return c;
    };
    DrawList frame;
    frame.clear = Color{0, 0, 0, 1};
    frame.commands.push_back(Rect(0, 0, 1080, 1920, Color{0, 0, 1, 1}));
    // An opaque full-canvas panel inside a viewport hides nothing outside it.
    frame.commands.push_back(clipTo(Rect(0, 0, 1080, 1920, Color{0, 1, 0, 1}), 0, 1400, 1080, 200));
    // A list item half out of its viewport, a plain one and a sprite.
    frame.commands.push_back(
        clipTo(Rect(100, 100, 400, 400, Color{1, 0, 0, 1}), 200, 200, 800, 200));
    frame.commands.push_back(
        clipTo(Sprite("Sprites/white", 600, 100, 400, 400, Color{1, 1, 1, 1}), 200, 200, 800, 200));
    // After the clipped ones, an unclipped command draws everywhere again.
    frame.commands.push_back(Rect(100, 800, 200, 200, Color{1, 1, 0, 1}));
    const test::Image shot = Draw(frame);
    ExpectPixel(shot, X(500), Y(1000), {0, 0, 255}, 0);
    ExpectPixel(shot, X(500), Y(1500), {0, 255, 0}, 0);
    ExpectPixel(shot, X(150), Y(300), {0, 0, 255}, 0);  // left of the viewport
    ExpectPixel(shot, X(300), Y(150), {0, 0, 255}, 0);  // above it
    ExpectPixel(shot, X(300), Y(300), {255, 0, 0}, 0);
    ExpectPixel(shot, X(300), Y(450), {0, 0, 255}, 0);  // below it
    ExpectPixel(shot, X(800), Y(300), {255, 255, 255}, 0);
    ExpectPixel(shot, X(800), Y(150), {0, 0, 255}, 0);
    ExpectPixel(shot, X(200), Y(900), {255, 255, 0}, 0);
}

TEST_P(Drawing, SpritesAreTintedByTheirColourAndAlpha) {
    // A sprite with a white left half and an orange right half.
    std::vector<uint32_t> pixels(8 * 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            pixels[static_cast<size_t>(y * 8 + x)] = x < 4 ? 0xFFFFFFFFu : 0xFFC86432u;
        }
    }
    MakeSprite("Sprites/half", 8, 8, pixels);
    DrawList frame;
    frame.clear = Color{0, 0, 0, 1};
    frame.commands.push_back(Rect(0, 0, 1080, 1920, Color{0, 0, 1, 1}));
    frame.commands.push_back(Sprite("Sprites/half", 0, 0, 400, 400, Color{1, 1, 1, 1}));
    frame.commands.push_back(Sprite("Sprites/half", 0, 800, 400, 400, Color{0.5f, 1, 0, 1}));
    frame.commands.push_back(Sprite("Sprites/half", 600, 800, 400, 400, Color{1, 0, 0, 0.5f}));
    const test::Image shot = Draw(frame);
    ExpectPixel(shot, X(50), Y(200), {255, 255, 255});
    ExpectPixel(shot, X(350), Y(200), {0xC8, 0x64, 0x32});
    ExpectPixel(shot, X(50), Y(1000), {128, 255, 0});
    ExpectPixel(shot, X(350), Y(1000), {100, 0x64, 0});
    // Half-transparent red tint over the blue background.
    ExpectPixel(shot, X(650), Y(1000), {Over(1, 0.5f, 0), 0, Over(0, 0.5f, 1)}, 2);
    ExpectPixel(shot, X(950), Y(1000), {Over(200.0f / 255, 0.5f, 0), 0, Over(0, 0.5f, 1)}, 2);
}

TEST_P(Drawing, NineSliceKeepsItsBorderAndStretchesTheMiddle) {
    // 12 x 12: a 3-pixel red frame around a blue middle.
    std::vector<uint32_t> pixels(12 * 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool edge = x < 3 || y < 3 || x >= 9 || y >= 9;
            pixels[static_cast<size_t>(y * 12 + x)] = edge ? 0xFFFF0000u : 0xFF0000FFu;
        }
    }
    MakeSprite("Sprites/frame", 12, 12, pixels);
    DrawList frame;
    DrawCommand sliced = Sprite("Sprites/frame", 100, 100, 800, 400, Color{1, 1, 1, 1});
    sliced.sliceBorder = 3;  // 3 canvas pixels: 2 output pixels here
    frame.commands.push_back(sliced);
    const test::Image shot = Draw(frame);
    // The box spans output pixels 80..479 by 50..249. Unsliced, the red frame
    // would be a quarter of it; sliced, it is two pixels wide.
    ExpectPixel(shot, 80, 150, {255, 0, 0}, 0);
    ExpectPixel(shot, 81, 150, {255, 0, 0}, 0);
    ExpectPixel(shot, 84, 150, {0, 0, 255}, 0);
    ExpectPixel(shot, 280, 50, {255, 0, 0}, 0);
    ExpectPixel(shot, 280, 54, {0, 0, 255}, 0);
    ExpectPixel(shot, 479, 249, {255, 0, 0}, 0);
    ExpectPixel(shot, 475, 245, {0, 0, 255}, 0);
    ExpectPixel(shot, 480, 150, {0, 0, 0}, 0);
}

TEST_P(Drawing, RotationTurnsClockwiseAboutThePivot) {
    DrawList frame;
    frame.clear = Color{0, 0, 0, 1};
    // A flat bar turned a quarter clockwise about its left end: it then hangs
    // down from that point.
    DrawCommand bar = Rect(400, 400, 400, 40, Color{1, 1, 0, 1});
    bar.rotation = 90;
    bar.pivotX = 400;
    bar.pivotY = 420;
    frame.commands.push_back(bar);
    const test::Image shot = Draw(frame);
    ExpectPixel(shot, X(700), Y(420), {0, 0, 0}, 0);      // where the bar was
    ExpectPixel(shot, X(400), Y(700), {255, 255, 0}, 0);  // where it hangs now
    ExpectPixel(shot, X(400), Y(200), {0, 0, 0}, 0);      // not counter-clockwise
}

TEST_P(Drawing, AMissingSpriteDrawsNothingAndIsLoggedOnce) {
    test::LogCatcher log;
    DrawList frame;
    frame.clear = Color{0, 0, 0, 1};
    frame.commands.push_back(Sprite("Sprites/nothere", 0, 0, 1080, 1920, Color{1, 1, 1, 1}));
    frame.commands.push_back(Rect(0, 0, 100, 100, Color{0, 1, 0, 1}));
    backend_->Present(frame);
    const test::Image shot = Draw(frame);
    ExpectPixel(shot, X(500), Y(500), {0, 0, 0}, 0);
    ExpectPixel(shot, X(10), Y(10), {0, 255, 0}, 0);
    EXPECT_EQ(log.Count("Sprites/nothere"), 1);
}

TEST_P(Drawing, NonsenseCommandsAreSkipped) {
    DrawList frame;
    frame.clear = Color{0, 0, 0, 1};
    const float nan = std::nanf("");
    frame.commands.push_back(Rect(nan, 0, 100, 100, Color{1, 1, 1, 1}));
    frame.commands.push_back(Rect(0, 0, -100, 100, Color{1, 1, 1, 1}));
    frame.commands.push_back(Rect(-1e30f, -1e30f, 1e30f, 1e30f, Color{1, 1, 1, 1}));
    frame.commands.push_back(Rect(0, 0, 1080, 1920, Color{1, 1, 1, 0}));
    DrawCommand text = Rect(0, 0, 1080, 1920, Color{1, 1, 1, 1});
    text.kind = DrawCommand::Kind::Text;
    text.text = "\xff\xfe broken";
    text.fontSize = 1e30f;
    frame.commands.push_back(text);
    const test::Image shot = Draw(frame);
    ExpectPixel(shot, X(20), Y(20), {0, 0, 0}, 0);
}

struct Extent {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};
Extent Lit(const test::Image& image, int threshold = 100) {
    Extent e;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Pixel p = image.At(x, y);
            if (p.r + p.g + p.b > threshold) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
        }
    }
    return e;
}

TEST_P(Drawing, TextsAreDrawnInTheirBoxByAlignment) {
    struct Case {
        engine::TextAlign align;
        std::string text, language;
    };
    const Case cases[] = {
        {engine::TextAlign::UpperLeft, "Joy Pack", "en"},
        {engine::TextAlign::MiddleCenter, "Набор", "ru"},
        {engine::TextAlign::LowerRight, "よろこびパック", "ja"},
        {engine::TextAlign::MiddleRight, "기쁨 팩", "ko"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DrawList frame;
        frame.clear = Color{0, 0, 0, 1};
        DrawCommand t = Rect(200, 600, 600, 400, Color{1, 1, 1, 1});
        t.kind = DrawCommand::Kind::Text;
        t.text = c.text;
        t.language = c.language;
        t.fontSize = 60;
        t.align = c.align;
        frame.commands.push_back(t);
        const Extent e = Lit(Draw(frame));
        ASSERT_FALSE(e.Empty());
        EXPECT_GE(e.left, X(200));
        EXPECT_LE(e.right, X(800));
        EXPECT_GE(e.top, Y(600));
        EXPECT_LE(e.bottom, Y(1000));
        const int col = static_cast<int>(c.align) % 3, row = static_cast<int>(c.align) / 3;
        if (col == 0) {
            EXPECT_LT(e.left, X(220));
        } else if (col == 2) {
            EXPECT_GT(e.right, X(780));
        } else {
            EXPECT_NEAR((e.left + e.right) / 2, X(500), 6);
        }
        if (row == 0) {
            EXPECT_LT(e.top, Y(640));
        } else if (row == 2) {
            EXPECT_GT(e.bottom, Y(950));
        } else {
            EXPECT_NEAR((e.top + e.bottom) / 2, Y(800), 8);
        }
    }
}

TEST_P(Drawing, WrappedTextStaysInsideItsWidth) {
    DrawList frame;
    frame.clear = Color{0, 0, 0, 1};
    DrawCommand t = Rect(300, 200, 400, 1200, Color{1, 1, 1, 1});
    t.kind = DrawCommand::Kind::Text;
    t.text = "Choisir une sauvegarde dans la liste des parties";
    t.fontSize = 60;
    t.wrap = true;
    t.align = engine::TextAlign::UpperCenter;
    frame.commands.push_back(t);
    const Extent e = Lit(Draw(frame));
    ASSERT_FALSE(e.Empty());
    EXPECT_GE(e.left, X(300));
    EXPECT_LE(e.right, X(700));
    EXPECT_GT(e.bottom - e.top, 60);  // several lines of 30 output pixels
}

// A text that would need an image of gigabytes (here every word its own line
// of a large font, 2000 lines) is not drawn, and says so once, instead of
// stalling the frame; ordinary wrapped text beside it still draws.
TEST_P(Drawing, ATextTooLargeToRenderIsSkippedNotRendered) {
    test::LogCatcher log;
    DrawList frame;
    frame.clear = Color{0, 0, 0, 1};
    DrawCommand huge = Rect(0, 0, 100, 1920, Color{1, 1, 1, 1});
    huge.kind = DrawCommand::Kind::Text;
    huge.wrap = true;
    huge.fontSize = 500;
    for (int i = 0; i < 1000; ++i) {
        huge.text += "a ";
    }
    frame.commands.push_back(huge);
    DrawCommand small = Rect(300, 200, 400, 400, Color{1, 1, 1, 1});
    small.kind = DrawCommand::Kind::Text;
    small.text = "Choisir une sauvegarde";
    small.fontSize = 60;
    small.wrap = true;
    frame.commands.push_back(small);
    const Extent e = Lit(Draw(frame));
    ASSERT_FALSE(e.Empty());
    EXPECT_GE(e.left, X(300));  // only the small text shows
    backend_->Present(frame);
    EXPECT_EQ(log.Count("would need too large an image"), 1);
}

// Temporary files a write left in `folder` (a finished or failed one leaves none).
size_t TemporaryFilesIn(const std::filesystem::path& folder) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        n += entry.path().filename().string().starts_with(engine::TemporaryPrefix) ? 1 : 0;
    }
    return n;
}

TEST_P(Drawing, ScreenshotsFailCleanly) {
    const auto file = scratch_.Path() / "early.png";
    EXPECT_FALSE(backend_->SaveScreenshot(file));  // nothing drawn yet
    EXPECT_FALSE(std::filesystem::exists(file));
    backend_->Present(DrawList{});
    // A folder where the file should go.
    std::filesystem::create_directories(scratch_.Path() / "taken.png");
    EXPECT_FALSE(backend_->SaveScreenshot(scratch_.Path() / "taken.png"));
    EXPECT_TRUE(backend_->SaveScreenshot(scratch_.Path() / "sub" / "ok.png"));
    EXPECT_EQ(TemporaryFilesIn(scratch_.Path() / "sub"), 0u);
}

// A full disk once left a 0-byte PNG renamed into place and reported success.
TEST_P(Drawing, AScreenshotOnAFullDiskFailsAndKeepsTheOldPicture) {
    test::LogCatcher log;
    backend_->Present(DrawList{});
    const auto file = scratch_.Path() / "kept.png";
    ASSERT_TRUE(backend_->SaveScreenshot(file));
    const auto size = std::filesystem::file_size(file);
    ASSERT_GT(size, 100u);
    for (size_t space : {size_t{0}, size_t{64}, size / 2}) {
        engine::SetDiskSpaceForTesting(space);
        EXPECT_FALSE(backend_->SaveScreenshot(file)) << space;
        EXPECT_FALSE(backend_->SaveScreenshot(scratch_.Path() / "new.png")) << space;
        engine::SetDiskSpaceForTesting(std::nullopt);
        EXPECT_EQ(std::filesystem::file_size(file), size) << space;
        EXPECT_FALSE(std::filesystem::exists(scratch_.Path() / "new.png")) << space;
        EXPECT_EQ(TemporaryFilesIn(scratch_.Path()), 0u) << space;
    }
    EXPECT_EQ(log.Count("No space left on device"), 6);
    // The picture written is a whole PNG that reads back.
    SDL_Surface* back = IMG_Load(file.string().c_str());
    ASSERT_NE(back, nullptr) << IMG_GetError();
    EXPECT_GT(back->w, 0);
    SDL_FreeSurface(back);
}

TEST(SoftwareGl, GlDriversThatDrawOnTheCpuAreKnownByName) {
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
        {"", false},
    };
    for (const auto& [name, cpu] : cases) {
        EXPECT_EQ(IsSoftwareGl(name), cpu) << name;
    }
}

TEST(CanvasLayout, LetterBoxesThePortraitCanvas) {
    struct Case {
        int w, h;
        float scale, offsetX, offsetY;
    };
    const Case cases[] = {
        {1080, 1920, 1.0f, 0, 0},          {540, 960, 0.5f, 0, 0},
        {600, 960, 0.5f, 30, 0},           {1080, 2400, 1.0f, 0, 240},
        {1920, 1080, 0.5625f, 656.25f, 0},
    };
    for (const Case& c : cases) {
        const CanvasLayout l = LayoutFor(c.w, c.h);
        EXPECT_FLOAT_EQ(l.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(l.offsetX, c.offsetX) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(l.offsetY, c.offsetY) << c.w << "x" << c.h;
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, Drawing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Window" : "Headless";
                         });

class HeadlessEvents : public Drawing {};

TEST_P(HeadlessEvents, MouseTouchAndKeysBecomeOnePointerBackAndFocus) {
    using Type = engine::InputEvent::Type;
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = 80;  // output pixels: canvas (100, 200) on this letter-box
    e.button.y = 100;
    push(e);
    e.button.which = SDL_TOUCH_MOUSEID;  // SDL's echo of a touch: ignored
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;  // not the pointer
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.5f;  // headless: the canvas is the "window"
    e.tfinger.y = 0.25f;
    push(e);
    e.tfinger.fingerId = 8;  // a second finger: ignored
    push(e);
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 7;
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    push(e);
    e.key.repeat = 1;  // held down: one back press only
    push(e);
    e.key.repeat = 0;
    e.key.keysym.sym = SDLK_AC_BACK;
    push(e);
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(e);
    e = {};
    e.type = SDL_QUIT;
    push(e);

    std::vector<engine::InputEvent> events;
    backend_->PollEvents(events);
    const std::vector<Type> want = {Type::PointerDown, Type::PointerDown, Type::PointerUp,
                                    Type::Back,        Type::Back,        Type::FocusLost,
                                    Type::FocusGained, Type::Quit};
    ASSERT_EQ(events.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(events[i].type, want[i]) << i;
    }
    EXPECT_FLOAT_EQ(events[0].x, 100);
    EXPECT_FLOAT_EQ(events[0].y, 200);
    EXPECT_FLOAT_EQ(events[1].x, 540);  // (300 - 30) * 2
    EXPECT_FLOAT_EQ(events[1].y, 480);
}

TEST_P(HeadlessEvents, AMouseMovingWithNoButtonHeldWakesNothing) {
    using Type = engine::InputEvent::Type;
    // SDL queues no motion events at all while they are ignored, so a mouse
    // hovering over an idle window does not wake it into drawing frames.
    auto button = [this](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        EXPECT_EQ(SDL_PushEvent(&e), 1);
        std::vector<engine::InputEvent> events;
        backend_->PollEvents(events);
        return events.size() == 1 ? events[0].type : Type::Quit;
    };
    EXPECT_EQ(SDL_GetEventState(SDL_MOUSEMOTION), SDL_IGNORE);
    EXPECT_EQ(button(SDL_MOUSEBUTTONDOWN), Type::PointerDown);
    EXPECT_EQ(SDL_GetEventState(SDL_MOUSEMOTION), SDL_ENABLE);  // a drag
    EXPECT_EQ(button(SDL_MOUSEBUTTONUP), Type::PointerUp);
    EXPECT_EQ(SDL_GetEventState(SDL_MOUSEMOTION), SDL_IGNORE);
}

TEST_P(HeadlessEvents, SystemCallsAnswerWithoutADisplay) {
    EXPECT_FALSE(backend_->SystemLanguage().empty());
    EXPECT_FALSE(backend_->OpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(backend_->OpenUrl("/bin/sh"));
    (void)backend_->NetworkReachable();  // answers at once, whatever the machine
    backend_->SetScreenSleep(false);
    backend_->SetScreenSleep(true);
    std::vector<engine::InputEvent> drained;
    backend_->PollEvents(drained);
    const uint64_t before = SDL_GetTicks64();
    backend_->WaitForEvents(0.05);
    EXPECT_GE(SDL_GetTicks64() - before, 40u);
}

TEST_P(HeadlessEvents, SoundsPlayOnTheDummyDriverAndStaleVoicesStayStopped) {
    test::LogCatcher log;
    EXPECT_EQ(backend_->LoadSound("audio/none"), -1);
    EXPECT_EQ(log.Count("audio/none"), 1);
    // One second of a 440 Hz tone, made here.
    const auto dir = scratch_.Path() / "content" / "audio";
    std::filesystem::create_directories(dir);
    std::vector<int16_t> samples(22050);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i) * 0.125));
    }
    {
        // A minimal PCM WAV file.
        FILE* f = fopen((dir / "tone.wav").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, f); };
        auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, f); };
        const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
        fwrite("RIFF", 1, 4, f);
        u32(36 + bytes);
        fwrite("WAVEfmt ", 1, 8, f);
        u32(16);
        u16(1);
        u16(1);
        u32(22050);
        u32(44100);
        u16(2);
        u16(16);
        fwrite("data", 1, 4, f);
        u32(bytes);
        fwrite(samples.data(), 2, samples.size(), f);
        fclose(f);
    }
    const engine::SoundId tone = backend_->LoadSound("audio/tone");
    ASSERT_GE(tone, 0);
    EXPECT_EQ(backend_->LoadSound("audio/tone"), tone);
    const engine::VoiceId first = backend_->Play(tone, 0.5f, true);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(backend_->IsPlaying(first));
    backend_->Stop(first);
    EXPECT_FALSE(backend_->IsPlaying(first));
    const engine::VoiceId second = backend_->Play(tone, 1.0f, false);
    ASSERT_GE(second, 0);
    EXPECT_NE(second, first);
    backend_->Stop(first);  // stale: must not stop the new voice
    EXPECT_TRUE(backend_->IsPlaying(second));
    EXPECT_EQ(backend_->Play(99, 1.0f, false), -1);
}

INSTANTIATE_TEST_SUITE_P(Renderers, HeadlessEvents, ::testing::Values(false),
                         [](const auto&) { return "Headless"; });

}  // namespace
}  // namespace vemo::sdl
