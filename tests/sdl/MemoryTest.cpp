// Memory stays bounded through animations: fonts are opened once per size
// from one mapping of each file, and the textures an animation makes frame
// after frame (a burst growing, a menu scaling in) do not pile up.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "platform/engine/Resources.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/sdl/SdlTestSupport.h"

namespace vemo::sdl {
namespace {

using engine::Color;
using engine::DrawCommand;
using engine::DrawList;

class FontSizes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }
};

TEST_F(FontSizes, EachFaceIsOpenedOnceAndSetToTheSizeAsked) {
    FontLibrary fonts;
    if (!fonts.Get("en", false, 20)) {
        GTEST_SKIP() << "no Latin font installed (fonts-dejavu-core)";
    }
    // A text scaling in passes through a run of sizes, frame after frame,
    // and settles on one; French and German share the Latin face.
    std::vector<int> height(41, 0);
    for (int size = 1; size <= 40; ++size) {
        TTF_Font* font = fonts.Get(size % 2 ? "fr" : "de", false, size);
        ASSERT_NE(font, nullptr) << size;
        height[size] = TTF_FontHeight(font);
    }
    EXPECT_LT(height[10], height[20]);
    EXPECT_LT(height[20], height[40]);
    EXPECT_EQ(fonts.FilesOpened(), 1);
    EXPECT_EQ(fonts.FacesOpened(), 1);

    // Bold is its own file and face; switching between the two, each keeps
    // the size it was asked for (a text measured at a stale size is placed
    // wrongly).
    for (int size : {40, 12, 40, 7, 33}) {
        TTF_Font* bold = fonts.Get("en", true, 30);
        ASSERT_NE(bold, nullptr);
        const int boldHeight = TTF_FontHeight(bold);
        TTF_Font* regular = fonts.Get("en", false, size);
        ASSERT_NE(regular, nullptr);
        EXPECT_EQ(TTF_FontHeight(regular), height[size]) << size;
        EXPECT_EQ(TTF_FontHeight(fonts.Get("en", true, 30)), boldHeight);
    }
    EXPECT_EQ(fonts.FilesOpened(), 2);
    EXPECT_EQ(fonts.FacesOpened(), 2);
}

class TextureCache : public ::testing::Test {
protected:
    void SetUp() override {
        previousRoot_ = engine::Resources::Root();
        engine::Resources::SetRoot(scratch_.Path() / "content");
        std::vector<uint32_t> burst(64 * 64, 0xC0FFFFFFu);
        ASSERT_TRUE(WritePng(scratch_.Path() / "content" / "Sprites" / "burst.png", 64, 64, burst));
    }
    void TearDown() override { engine::Resources::SetRoot(previousRoot_); }

    test::ScratchDir scratch_;
    std::filesystem::path previousRoot_;
};

TEST_F(TextureCache, AnAnimationsFramesDoNotPileUpWhileStillPicturesStayCached) {
    SdlOptions options;
    options.headless = true;
    options.width = 1080;
    options.height = 1920;
    SdlBackend backend(options);
    EXPECT_LE(backend.CacheBudget(), 48ll << 20);
    EXPECT_GE(backend.CacheBudget(), 16ll << 20);

    DrawCommand still;
    still.sprite = "Sprites/burst";
    still.x = 40;
    still.y = 40;
    still.width = 84;
    still.height = 84;
    still.color = Color{0.2f, 0.6f, 0.9f, 0.7f};
    DrawCommand label;
    label.kind = DrawCommand::Kind::Text;
    label.text = "CLEAR";
    label.x = 0;
    label.y = 1500;
    label.width = 1080;
    label.height = 200;
    label.bold = true;
    DrawList frame;
    frame.commands = {still, still, label};

    // A burst grows from nothing to 1000 pixels while it fades, and the
    // label scales in with it: each frame a new size and colour.
    int64_t largestFrame = 0;
    const int64_t stillBytes = 84ll * 84 * 4;
    for (int step = 1; step <= 60; ++step) {
        DrawCommand burst = still;
        burst.width = burst.height = 1000.0f * static_cast<float>(step) / 60.0f;
        burst.x = burst.y = 540.0f - burst.width / 2;
        burst.color.a = 1.0f - static_cast<float>(step) / 70.0f;
        DrawCommand grow = label;
        grow.fontSize = 40.0f + static_cast<float>(step);
        frame.commands = {still, burst, still, grow};
        backend.Present(frame);
        const int64_t size = static_cast<int64_t>(burst.width) + 1;
        largestFrame = std::max(largestFrame, size * size * 4);
        // The still sprite, this frame's and at most last frame's steps.
        EXPECT_LE(backend.CachedBytes(), stillBytes + 2 * largestFrame + (1 << 20))
            << "frame " << step;
    }
    // The animation over, the picture settles: its textures are kept, not
    // remade (the count of cached bytes does not move).
    frame.commands = {still, label};
    backend.Present(frame);
    const int64_t settled = backend.CachedBytes();
    for (int i = 0; i < 5; ++i) {
        frame.commands[0].color.b = 0.9f - 0.01f * static_cast<float>(i % 2);
        backend.Present(frame);
    }
    EXPECT_LE(backend.CachedBytes(), settled + stillBytes);
    EXPECT_LE(backend.CachedBytes(), 4ll << 20);
}

// A long session goes from screen to screen: what one screen drew goes
// once other frames have been drawn for a while (or soon after the scene
// changed), unless it is still on screen, and comes back the same when its
// screen does.
TEST_F(TextureCache, WhatNoScreenDrawsGoesAfterAWhileAndComesBackTheSame) {
    std::vector<uint32_t> card(200 * 200, 0xE0F0C080u);
    ASSERT_TRUE(WritePng(scratch_.Path() / "content" / "Sprites" / "card.png", 200, 200, card));
    SdlOptions options;
    options.headless = true;
    options.width = 540;
    options.height = 960;
    SdlBackend backend(options);

    DrawCommand picture;
    picture.sprite = "Sprites/card";
    picture.x = 100;
    picture.y = 300;
    picture.width = 600;
    picture.height = 600;
    picture.color = Color{0.9f, 0.5f, 0.3f, 0.8f};
    DrawCommand caption;
    caption.kind = DrawCommand::Kind::Text;
    caption.text = "Level 7";
    caption.x = 0;
    caption.y = 100;
    caption.width = 1080;
    caption.height = 160;
    caption.fontSize = 60;
    DrawList skins;
    skins.commands = {picture, caption};
    // A small sprite moving makes a new frame every time.
    DrawCommand mover;
    mover.sprite = "Sprites/burst";
    mover.width = mover.height = 84;
    mover.color = Color{1, 1, 1, 1};
    const auto animate = [&](DrawList frame, uint64_t frames) {
        frame.commands.push_back(mover);
        for (uint64_t i = 0; i < frames; ++i) {
            frame.commands.back().x = static_cast<float>(i % 600);
            frame.commands.back().y = 1700;
            backend.Present(frame);
        }
    };
    animate(skins, 10);
    backend.Present(skins);
    const auto first = scratch_.Path() / "first.png";
    ASSERT_TRUE(backend.SaveScreenshot(first));
    ASSERT_EQ(backend.SpritesHeld(), 2u);

    // Another screen, with only the mover (its tinted copy at half size).
    const int64_t moverBytes = 42ll * 42 * 4;
    animate(DrawList{}, SdlBackend::kIdleFrames / 2);
    EXPECT_EQ(backend.SpritesHeld(), 2u) << "let go too soon";
    animate(DrawList{}, SdlBackend::kIdleFrames + 60);
    EXPECT_EQ(backend.SpritesHeld(), 1u) << "the card is still held";
    EXPECT_EQ(backend.CachedBytes(), moverBytes) << "the caption is still held";

    // Left on screen while only the mover is redrawn, the card and the
    // caption stay: nothing is made again.
    animate(skins, 1);
    const int64_t held = backend.CachedBytes();
    animate(skins, 3 * SdlBackend::kIdleFrames);
    EXPECT_EQ(backend.SpritesHeld(), 2u);
    EXPECT_EQ(backend.CachedBytes(), held);

    // A new scene: what it has not drawn in its first frames goes then,
    // without waiting the idle time out.
    backend.SceneChanged();
    animate(DrawList{}, SdlBackend::kSceneSettleFrames + 1);
    EXPECT_EQ(backend.SpritesHeld(), 1u) << "the old scene's card is still held";
    EXPECT_EQ(backend.CachedBytes(), moverBytes) << "the old scene's caption is still held";

    backend.Present(skins);
    const auto again = scratch_.Path() / "again.png";
    ASSERT_TRUE(backend.SaveScreenshot(again));
    const test::Image a = test::ReadPng(first), b = test::ReadPng(again);
    EXPECT_EQ(a.width, b.width);
    EXPECT_TRUE(a.pixels == b.pixels) << "the screen came back different";
}

}  // namespace
}  // namespace vemo::sdl
