// The software canvas redraws only where a frame differs from the last one:
// the pixels must come out exactly as a whole redraw of the same frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>

#include "platform/engine/Resources.h"
#include "platform/sdl/BareLoop.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/sdl/SdlTestSupport.h"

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

DrawCommand Sprite(const char* path, float x, float y, float w, float h, Color c) {
    DrawCommand d = Rect(x, y, w, h, c);
    d.sprite = path;
    return d;
}

DrawCommand Label(const std::string& text, float x, float y, float w, float h) {
    DrawCommand d = Rect(x, y, w, h, Color{1, 1, 1, 0.9f});
    d.kind = DrawCommand::Kind::Text;
    d.text = text;
    d.fontSize = 44;
    return d;
}

// A play screen in small: a panel, a board of translucent tinted cells,
// blocks over it, a turned sprite, a nine-slice button, texts and a
// clipped list.
DrawList Board() {
    DrawList f;
    f.clear = Color{0.12f, 0.1f, 0.2f, 1};
    f.commands.push_back(Rect(20, 100, 1040, 1700, Color{0.3f, 0.3f, 0.35f, 1}));
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 10; ++col) {
            f.commands.push_back(Sprite("Sprites/cell", 60.0f + col * 84, 200.0f + row * 84, 84, 84,
                                        Color{0.2f + 0.05f * col, 0.5f, 0.9f - 0.05f * row, 0.7f}));
        }
    }
    f.commands.push_back(Sprite("Sprites/cell", 143, 283, 168, 252, Color{0.9f, 0.3f, 0.2f, 0.7f}));
    f.commands.push_back(Sprite("Sprites/cell", 480, 620, 252, 84, Color{0.2f, 0.8f, 0.3f, 0.7f}));
    DrawCommand turned = Sprite("Sprites/cell", 700, 1300, 120, 120, Color{1, 0.8f, 0.2f, 0.8f});
    turned.rotation = 30;
    turned.pivotX = 760;
    turned.pivotY = 1360;
    f.commands.push_back(turned);
    DrawCommand button = Sprite("Sprites/button", 100, 1500, 400, 140, Color{0.9f, 0.9f, 1, 1});
    button.sliceBorder = 20;
    f.commands.push_back(button);
    f.commands.push_back(Label("Level 12", 100, 1500, 400, 140));
    for (int i = 0; i < 5; ++i) {
        DrawCommand item = Rect(600, 1450.0f + i * 90, 400, 80, Color{0.5f, 0.2f, 0.6f, 0.9f});
        item.clip = true;
        item.clipX = 600;
        item.clipY = 1500;
        item.clipWidth = 400;
        item.clipHeight = 250;
        f.commands.push_back(item);
    }
    return f;
}

class DirtyRegions : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = engine::Resources::Root();
        engine::Resources::SetRoot(scratch_.Path() / "content");
        std::vector<uint32_t> cell(84 * 84);
        for (int y = 0; y < 84; ++y) {
            for (int x = 0; x < 84; ++x) {
                const bool edge = x < 6 || y < 6 || x >= 78 || y >= 78;
                cell[static_cast<size_t>(y * 84 + x)] =
                    edge ? 0xFFD0D0D0u : 0xE0FFFFFFu - static_cast<uint32_t>(x + y);
            }
        }
        const auto sprites = scratch_.Path() / "content" / "Sprites";
        ASSERT_TRUE(WritePng(sprites / "cell.png", 84, 84, cell));
        ASSERT_TRUE(WritePng(sprites / "button.png", 84, 84, cell));
    }
    void TearDown() override { engine::Resources::SetRoot(previousRoot_); }

    std::unique_ptr<SdlBackend> Backend() const {
        SdlOptions options;
        options.headless = true;
        options.width = 600;  // letter-boxed, with bars left and right
        options.height = 960;
        return std::make_unique<SdlBackend>(options);
    }
    test::Image Shot(SdlBackend& backend, const std::string& name) {
        const auto file = scratch_.Path() / (name + ".png");
        EXPECT_TRUE(backend.SaveScreenshot(file));
        return test::ReadPng(file);
    }

    test::ScratchDir scratch_;
    std::filesystem::path previousRoot_;
};

TEST_F(DirtyRegions, EachChangedFrameEqualsAWholeRedrawOfIt) {
    struct Step {
        const char* what;
        std::function<void(DrawList&)> change;
        bool partial;  // small enough to be drawn in part
    };
    // Indices into Board(): 0 the panel, 1..120 the cells, 121 and 122 the
    // blocks, 123 the turned sprite, 124 the button, 125 its label, 126..130
    // the clipped list.
    const std::vector<Step> steps = {
        {"a block moves by a few pixels", [](DrawList& f) { f.commands[121].x += 7; }, true},
        {"a block moves again, onto other cells", [](DrawList& f) { f.commands[121].y += 130.5f; },
         true},
        {"a cell's colour changes", [](DrawList& f) { f.commands[40].color.r = 0.95f; }, true},
        {"a shadow appears under the blocks",
         [](DrawList& f) {
             f.commands.insert(f.commands.begin() + 121,
                               Sprite("Sprites/cell", 312, 452, 168, 84, Color{0, 0, 0, 0.3f}));
         },
         true},
        {"the shadow goes again", [](DrawList& f) { f.commands.erase(f.commands.begin() + 121); },
         true},
        {"the turned sprite turns further", [](DrawList& f) { f.commands[123].rotation = 75; },
         true},
        {"the label's text grows past its box",
         [](DrawList& f) { f.commands[125].text = "Level 123 of 200, well done"; }, true},
        {"the label shrinks back", [](DrawList& f) { f.commands[125].text = "Level 12"; }, true},
        {"the list scrolls inside its clip",
         [](DrawList& f) {
             for (size_t i = 126; i <= 130; ++i) {
                 f.commands[i].y -= 37;
             }
         },
         true},
        {"a block leaves over the canvas edge", [](DrawList& f) { f.commands[122].x = 1000; },
         true},
        {"the last command goes", [](DrawList& f) { f.commands.pop_back(); }, true},
        {"the panel changes colour: nearly all of it",
         [](DrawList& f) { f.commands[0].color.g = 0.4f; }, false},
        {"the clear colour changes", [](DrawList& f) { f.clear.b = 0.3f; }, false},
        {"a cell fades to nothing", [](DrawList& f) { f.commands[77].color.a = 0; }, true},
    };
    auto screen = Backend();
    DrawList frame = Board();
    screen->Present(frame);
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(frame);
        const uint64_t partial = screen->PartialFrames();
        screen->Present(frame);
        EXPECT_EQ(screen->PartialFrames() - partial, step.partial ? 1u : 0u);
        const test::Image got = Shot(*screen, "step" + std::to_string(n));
        auto fresh = Backend();
        fresh->Present(frame);
        const test::Image want = Shot(*fresh, "whole" + std::to_string(n));
        ASSERT_FALSE(want.Empty());
        ASSERT_EQ(got.pixels.size(), want.pixels.size());
        size_t differ = 0, firstDiffer = 0;
        for (size_t i = 0; i < want.pixels.size(); ++i) {
            if (got.pixels[i] != want.pixels[i] && differ++ == 0) {
                firstDiffer = i;
            }
        }
        EXPECT_EQ(differ, 0u) << "first at (" << firstDiffer % 600 << ", " << firstDiffer / 600
                              << ")";
        ++n;
    }
}

// The benchmarks' bare yardstick draws on the game's renderer after the
// game's own frames: a partial frame leaves its clip set, and a yardstick
// that kept it would time a few pixels while claiming the whole screen.
TEST_F(DirtyRegions, TheBareYardstickDrawsEveryPixelItClaimsAfterAPartialGameFrame) {
    auto screen = Backend();
    DrawList frame = Board();
    screen->Present(frame);
    frame.commands[121].x += 7;
    screen->Present(frame);
    ASSERT_EQ(screen->PartialFrames(), 1u);
    ASSERT_FALSE(screen->LastRegions().empty());

    const CanvasLayout l = screen->Layout();
    const int w = l.outputWidth, h = l.outputHeight;
    const SDL_Rect canvas{30, 0, 540, 960};  // 600 x 960 letter-boxes the canvas at half size
    ASSERT_EQ(l.offsetX, 30.0f);
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    const auto readBack = [&] {
        ASSERT_EQ(SDL_RenderReadPixels(screen->Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       pixels.data(), w * 4),
                  0);
    };
    const auto inside = [](const SDL_Rect& r, int x, int y) {
        return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
    };

    BareLoop bare(*screen);
    DrawList red;
    red.clear = Color{0, 0, 1, 1};
    red.commands.push_back(Rect(0, 0, 1080, 1920, Color{1, 0, 0, 1}));
    bare.Draw(red);
    readBack();
    size_t wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t want = inside(canvas, x, y) ? 0xFFFF0000u : 0xFF0000FFu;
            wrong += pixels[static_cast<size_t>(y * w + x)] != want;
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(bare.PixelsDrawn(), int64_t{w} * h + int64_t{canvas.w} * canvas.h);

    // A bare redraw of a dirty area writes that area and nothing else; a
    // region reaching over the output's edge counts only what is on it.
    DrawList green = red;
    green.commands[0].color = Color{0, 1, 0, 1};
    const SDL_Rect region{100, 200, 50, 40};
    bare.DrawRegions(green, {region, SDL_Rect{590, 950, 40, 40}});
    readBack();
    wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const SDL_Rect corner{590, 950, 10, 10};
            const uint32_t want = inside(region, x, y)   ? 0xFF00FF00u
                                  : inside(corner, x, y) ? 0xFF0000FFu  // the bar: clear colour
                                  : inside(canvas, x, y) ? 0xFFFF0000u
                                                         : 0xFF0000FFu;
            wrong += pixels[static_cast<size_t>(y * w + x)] != want;
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(bare.PixelsDrawn(), 2 * 50 * 40 + 10 * 10);
}

}  // namespace
}  // namespace vemo::sdl
