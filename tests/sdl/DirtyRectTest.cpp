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

// Positions and sizes are in canvas units, 1080 by 1920, which the test window shows at half size:
// 2 units make 1 pixel. Fields not set here keep the defaults of DrawCommand.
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

// Width and height give the text's box, not a limit on its pixels: one step below makes a text run
// past its box, and the changed area has to cover that too.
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
        // The cell at a row and column becomes command 1 + row * 10 + col, after the panel at 0.
        // The steps of the first test address commands by these indices, so the order of the
        // pushes here must not change.
        for (int col = 0; col < 10; ++col) {
            // Red grows by column from 0.2 to 0.65 and blue falls by row from 0.9 to 0.35, so a
            // cell drawn in the wrong place shows. With alpha 0.7 a cell drawn twice without the
            // panel under it being redrawn would come out too dense.
            f.commands.push_back(Sprite("Sprites/cell", 60.0f + col * 84, 200.0f + row * 84, 84, 84,
                                        Color{0.2f + 0.05f * col, 0.5f, 0.9f - 0.05f * row, 0.7f}));
        }
    }
    // The cells start at 60 and 200, so the second column and row begin at 144 and 284. This block
    // of 2 by 3 cells lies one unit off them, and its edges cut through its neighbours.
    f.commands.push_back(Sprite("Sprites/cell", 143, 283, 168, 252, Color{0.9f, 0.3f, 0.2f, 0.7f}));
    f.commands.push_back(Sprite("Sprites/cell", 480, 620, 252, 84, Color{0.2f, 0.8f, 0.3f, 0.7f}));
    DrawCommand turned = Sprite("Sprites/cell", 700, 1300, 120, 120, Color{1, 0.8f, 0.2f, 0.8f});
    turned.rotation = 30;
    // The pivot is the sprite's middle, 700 + 60 and 1300 + 60, so it turns on the spot, and its
    // corners reach outside the unturned box.
    turned.pivotX = 760;
    turned.pivotY = 1360;
    f.commands.push_back(turned);
    DrawCommand button = Sprite("Sprites/button", 100, 1500, 400, 140, Color{0.9f, 0.9f, 1, 1});
    button.sliceBorder = 20;
    f.commands.push_back(button);
    f.commands.push_back(Label("Level 12", 100, 1500, 400, 140));
    for (int i = 0; i < 5; ++i) {
        // The clip runs from 1500 to 1750. Item 0 (1450 to 1530) is cut at the top, item 3 (1720
        // to 1800) at the foot, and item 4 starts at 1810 and is wholly hidden, though its command
        // is still in the list.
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

// The sprites are generated into a scratch content folder, so the comparison depends on no game
// art. The tests draw a run of frames on one backend and hold each result against the same frame
// drawn by a new one.
class DirtyRegions : public ::testing::Test {
protected:
    void SetUp() override {
        // The resource root is shared by the whole process; it is kept here and put back in
        // TearDown so that later tests find their own content.
        previousRoot_ = engine::Resources::Root();
        engine::Resources::SetRoot(scratch_.Path() / "content");
        std::vector<uint32_t> cell(84 * 84);
        for (int y = 0; y < 84; ++y) {
            for (int x = 0; x < 84; ++x) {
                const bool edge = x < 6 || y < 6 || x >= 78 || y >= 78;
                // The inner pixels fall off by x + y in the lowest byte, from 255 - 12 = 243 to
                // 255 - 154 = 101. That never borrows from the next byte, and the slope makes a
                // sprite sampled one pixel off visible, which a flat colour would hide.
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
        // EXPECT is used because an ASSERT cannot return from a function that has a value; the
        // callers stop on an empty or wrongly sized image instead.
        EXPECT_TRUE(backend.SaveScreenshot(file));
        return test::ReadPng(file);
    }

    test::ScratchDir scratch_;
    std::filesystem::path previousRoot_;
};

// The steps build on each other: every change is applied to the frame the one before it left, and
// the screen under test keeps its canvas throughout. Moving or removing a step therefore changes
// the indices and positions the later ones meet.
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
             // Inserting at 121 pushes the blocks and everything after them back by one, so
             // commands that did not change sit at new indices. The next step erases the same
             // place, and the index table above holds again.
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
             // Item 0 goes from 1450 to 1413 and now ends at 1493, above the clip's top at 1500,
             // so it vanishes. Item 4 comes to 1773 and stays hidden below 1750.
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
        // Over a board that stays, frames redraw much of it from the base
        // layer (the board composed once), growing it tile by tile.
        {"a burst appears over the board",
         [](DrawList& f) {
             // The burst is the last command, on top of everything, and the following steps reach
             // it by back(). Nothing may be appended until the step that pops it.
             f.commands.push_back(
                 Sprite("Sprites/cell", 300, 500, 500, 500, Color{1, 1, 0.6f, 0.5f}));
         },
         true},
        {"the burst grows",
         [](DrawList& f) {
             DrawCommand& b = f.commands.back();
             // Moving the corner by 30 and adding 60 to the size keeps the middle still: in x the
             // burst goes from 300..800 to 270..830.
             b.x -= 30;
             b.y -= 30;
             b.width += 60;
             b.height += 60;
         },
         true},
        {"the burst fades as it grows",
         [](DrawList& f) {
             DrawCommand& b = f.commands.back();
             b.x -= 5;
             b.width += 10;
             b.color.a = 0.3f;
         },
         true},
        {"the burst fades further", [](DrawList& f) { f.commands.back().color.a = 0.2f; }, true},
        {"and further", [](DrawList& f) { f.commands.back().color.a = 0.1f; }, true},
        {"a cell under the burst changes: the layer goes",
         [](DrawList& f) { f.commands[60].color.g = 0.1f; }, true},
        {"the burst goes", [](DrawList& f) { f.commands.pop_back(); }, true},
    };
    auto screen = Backend();
    DrawList frame = Board();
    screen->Present(frame);
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(frame);
        // The counter runs over the backend's whole life, so the difference across one Present
        // tells whether this very frame was drawn in part. Without that check, a renderer that
        // redrew everything each time would pass the pixel comparison.
        const uint64_t partial = screen->PartialFrames();
        screen->Present(frame);
        EXPECT_EQ(screen->PartialFrames() - partial, step.partial ? 1u : 0u);
        const test::Image got = Shot(*screen, "step" + std::to_string(n));
        // A new backend has no earlier frame to build on, so its first Present draws the whole
        // frame and serves as the reference.
        auto fresh = Backend();
        fresh->Present(frame);
        const test::Image want = Shot(*fresh, "whole" + std::to_string(n));
        // Two empty images would compare as equal, so the reference must hold pixels before the
        // sizes and contents are compared.
        ASSERT_FALSE(want.Empty());
        ASSERT_EQ(got.pixels.size(), want.pixels.size());
        size_t differ = 0, firstDiffer = 0;
        for (size_t i = 0; i < want.pixels.size(); ++i) {
            // The count goes up only on a mismatch, and the index is kept only when the count was
            // still zero, so the message names the first wrong pixel.
            if (got.pixels[i] != want.pixels[i] && differ++ == 0) {
                firstDiffer = i;
            }
        }
        // The output is 600 pixels wide, so index 1230 is reported as (30, 2).
        EXPECT_EQ(differ, 0u) << "first at (" << firstDiffer % 600 << ", " << firstDiffer / 600
                              << ")";
        ++n;
    }
    // Guards the burst steps: they would give the right pixels without the base layer too, and
    // this shows that it really was used.
    EXPECT_GE(screen->BaseRegions(), 2u);
}

// A level grid in small: a gradient sprite behind the top of the list, a
// plain panel behind all of it, rows of tiles with numbers (some locked)
// drawn through the list's clip and left out once wholly outside it, a star
// behind the list, and a header over it.
struct Grid {
    // A larger offset moves the rows up. Two units are one pixel, so a change by an even number
    // shifts the list by whole pixels.
    float offset = 0;
    Color tile{0.9f, 0.6f, 0.3f, 0.85f};
    Color clear{0.12f, 0.1f, 0.2f, 1};
    const char* tileSprite = "Sprites/cell";
    std::string language = "en";
    int lockedFrom = 30;
    // Index of one more tile to lock; -1 matches no tile.
    int extraLock = -1;
    float starY = 500;

    DrawList Frame() const {
        constexpr float top = 400, height = 1200;
        DrawList f;
        f.clear = clear;
        f.commands.push_back(Rect(40, 300, 1000, 1400, Color{0.3f, 0.3f, 0.35f, 1}));
        f.commands.push_back(Sprite("Sprites/button", 100, 350, 400, 300, Color{1, 1, 1, 0.8f}));
        f.commands.push_back(Sprite("Sprites/cell", 600, starY, 24, 24, Color{1, 1, 0.8f, 0.9f}));
        for (int i = 0; i < 60; ++i) {
            const float x = 80.0f + static_cast<float>(i % 5) * 190;
            // Five tiles to a row and 190 units from row to row: 60 tiles make 12 rows, 2280
            // units, well over the 1200 the clip shows, so rows come and go at both ends.
            const float y = top + 20 + static_cast<float>(i / 5) * 190 - offset;
            // A row that only touches the clip's edge counts as outside. At offset 180 the first
            // row starts at 420 - 180 = 240 and ends at exactly 400, so it is left out, while the
            // eighth, at 1750 - 180 = 1570, has come in.
            if (y >= top + height || y + 160 <= top) {
                continue;
            }
            std::vector<DrawCommand> parts{Sprite(tileSprite, x, y, 160, 160, tile)};
            DrawCommand number = Label(std::to_string(i + 1), x, y, 160, 130);
            number.language = language;
            if (language != "en") {
                // The added mark makes the drawn text differ even where both languages would use
                // the same font and the same digits.
                number.text += "#";
            }
            // The number's box ends 30 units above the tile's foot, so at the top it goes first:
            // at offset 150 it ends at 270 + 130 = 400 and is dropped, while the tile reaches 430
            // and stays. The commands of a row thus change in number as it leaves.
            if (y + 130 > top) {
                parts.push_back(number);
            }
            if (i >= lockedFrom || i == extraLock) {
                parts.push_back(
                    Sprite("Sprites/cell", x + 100, y + 100, 46, 46, Color{0, 0, 0, 1}));
            }
            // Each part carries the same clip, 40..1040 by 400..1600; the panel, the star and the
            // header stay outside it and do not scroll with the list.
            for (DrawCommand& c : parts) {
                c.clip = true;
                c.clipX = 40;
                c.clipY = top;
                c.clipWidth = 1000;
                c.clipHeight = height;
                f.commands.push_back(c);
            }
        }
        f.commands.push_back(Rect(0, 0, 1080, 380, Color{0.2f, 0.2f, 0.3f, 0.95f}));
        return f;
    }
};

// A scrolled list is moved in place on the canvas and drawn only where that
// does not give the new frame: whatever else changes in the same frame (the
// skin's sprite, night mode's colours, the language, a lock), the pixels are
// those of a whole redraw.
TEST_F(DirtyRegions, AScrolledListMovedInPlaceEqualsAWholeRedraw) {
    struct Step {
        const char* what;
        std::function<void(Grid&)> change;
        // False makes no claim: the frame may be moved or redrawn, and only its pixels are
        // checked.
        bool moved;  // drawn by moving the list's pixels
    };
    const std::vector<Step> steps = {
        {"the list scrolls up by whole pixels", [](Grid& g) { g.offset += 30; }, true},
        {"a row leaves at the top, one comes in at the foot", [](Grid& g) { g.offset += 150; },
         true},
        {"the list scrolls back down", [](Grid& g) { g.offset -= 96; }, true},
        {"the star behind it falls as it scrolls",
         [](Grid& g) {
             // The star goes down 14 while the list goes up 40. It shows through the translucent
             // tiles, so pixels moved with the list carry an old star along, and both its old and
             // new places need drawing again.
             g.offset += 40;
             g.starY += 14;
         },
         true},
        {"a lock appears in the middle as it scrolls",
         [](Grid& g) {
             // Index 12 is the third tile of the third row, numbered 13. Its lock is one new
             // command in the middle of a list that otherwise only shifted.
             g.offset += 20;
             g.extraLock = 12;
         },
         true},
        {"the numbers change language as it scrolls",
         [](Grid& g) {
             g.offset += 20;
             g.language = "fr";
         },
         false},
        {"the tiles change colour (night) as it scrolls",
         [](Grid& g) {
             g.offset += 20;
             g.tile = Color{0.3f, 0.4f, 0.9f, 0.85f};
         },
         false},
        {"the tiles change skin as it scrolls",
         [](Grid& g) {
             g.offset -= 20;
             g.tileSprite = "Sprites/button";
         },
         false},
        {"the list scrolls again", [](Grid& g) { g.offset += 52; }, true},
        {"the background changes (night) as it scrolls",
         [](Grid& g) {
             g.offset += 20;
             g.clear = Color{0.02f, 0.02f, 0.05f, 1};
         },
         false},
        {"half a pixel: moved or drawn, never wrong", [](Grid& g) { g.offset += 13; }, false},
        {"the list scrolls once more", [](Grid& g) { g.offset += 24; }, true},
    };
    auto screen = Backend();
    Grid grid;
    screen->Present(grid.Frame());
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(grid);
        const DrawList frame = grid.Frame();
        // Read before Present, because the counter adds up over all the frames of this backend.
        const uint64_t moved = screen->ScrolledFrames();
        screen->Present(frame);
        if (step.moved) {
            EXPECT_EQ(screen->ScrolledFrames() - moved, 1u);
        }
        const test::Image got = Shot(*screen, "scroll" + std::to_string(n));
        auto fresh = Backend();
        fresh->Present(frame);
        const test::Image want = Shot(*fresh, "scrollwhole" + std::to_string(n));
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
    // Seven steps are marked as moved; an unmarked one may add to the count but not lower it.
    EXPECT_GE(screen->ScrolledFrames(), 7u);
}

// The benchmarks' bare yardstick draws on the game's renderer after the
// game's own frames: a partial frame leaves its clip set, and a yardstick
// that kept it would time a few pixels while claiming the whole screen.
TEST_F(DirtyRegions, TheBareYardstickDrawsEveryPixelItClaimsAfterAPartialGameFrame) {
    auto screen = Backend();
    DrawList frame = Board();
    screen->Present(frame);
    // Moving one small block makes the second frame a partial one. The two assertions after it
    // make sure of that, since after a whole redraw there would be no leftover clip to test
    // against.
    frame.commands[121].x += 7;
    screen->Present(frame);
    ASSERT_EQ(screen->PartialFrames(), 1u);
    ASSERT_FALSE(screen->LastRegions().empty());

    const CanvasLayout l = screen->Layout();
    const int w = l.outputWidth, h = l.outputHeight;
    const SDL_Rect canvas{30, 0, 540, 960};  // 600 x 960 letter-boxes the canvas at half size
    // The canvas rectangle is written by hand, so the layout is held to it first: (600 - 540) / 2
    // = 30 pixels of bar on either side.
    ASSERT_EQ(l.offsetX, 30.0f);
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h));
    // A null rectangle reads the whole output, bars included, and the row length is given in
    // bytes, 4 to a pixel. An ASSERT in here leaves only the lambda, not the test.
    const auto readBack = [&] {
        ASSERT_EQ(SDL_RenderReadPixels(screen->Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                       pixels.data(), w * 4),
                  0);
    };
    // The right and lower edges are exclusive, as in SDL, so neighbouring rectangles share no
    // pixel.
    const auto inside = [](const SDL_Rect& r, int x, int y) {
        return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
    };

    BareLoop bare(*screen);
    DrawList red;
    // The clear colour is blue and the canvas is filled with red, so a pixel tells which of the
    // two draws reached it: the bars must be blue and the canvas red.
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
    // The clear counts the full output, 600 * 960 = 576000, and the rectangle the canvas, 540 *
    // 960 = 518400: together 1094400. Pixels drawn twice are counted twice.
    EXPECT_EQ(bare.PixelsDrawn(), int64_t{w} * h + int64_t{canvas.w} * canvas.h);

    // A bare redraw of a dirty area writes that area and nothing else; a
    // region reaching over the output's edge counts only what is on it.
    DrawList green = red;
    green.commands[0].color = Color{0, 1, 0, 1};
    const SDL_Rect region{100, 200, 50, 40};
    // The second region reaches to 630 and 990, past the 600 by 960 output, which leaves 10 by 10
    // pixels of it. They lie in the right-hand bar, where the green rectangle does not reach.
    bare.DrawRegions(green, {region, SDL_Rect{590, 950, 40, 40}});
    readBack();
    wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const SDL_Rect corner{590, 950, 10, 10};
            // The region is tested before the canvas because it lies inside it; the other way
            // round its pixels would be expected red. Everything outside the two regions must
            // still show the first draw.
            const uint32_t want = inside(region, x, y)   ? 0xFF00FF00u
                                  : inside(corner, x, y) ? 0xFF0000FFu  // the bar: clear colour
                                  : inside(canvas, x, y) ? 0xFFFF0000u
                                                         : 0xFF0000FFu;
            wrong += pixels[static_cast<size_t>(y * w + x)] != want;
        }
    }
    EXPECT_EQ(wrong, 0u);
    // The region is cleared and then filled, 2 * 2000 pixels, and the corner only cleared, 100:
    // 4100. The count covers this draw alone, without the 1094400 of the one before.
    EXPECT_EQ(bare.PixelsDrawn(), 2 * 50 * 40 + 10 * 10);
}

}  // namespace
}  // namespace vemo::sdl
