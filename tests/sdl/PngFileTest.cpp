// Sprites are read with libpng: what is written comes back pixel for pixel,
// and a file that is not a whole, bounded PNG is refused with a reason.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sdl/PngFile.h"
#include "tests/sdl/SdlTestSupport.h"

namespace vemo::sdl {
namespace {

TEST(PngFile, WhatIsWrittenReadsBackPixelForPixelAlphaIncluded) {
    test::ScratchDir dir;
    const int w = 37, h = 5;  // an odd width: rows are not a power of two
    std::vector<uint32_t> argb(static_cast<size_t>(w * h));
    for (size_t i = 0; i < argb.size(); ++i) {
        argb[i] = static_cast<uint32_t>(i * 2654435761u) | (i % 3 == 0 ? 0u : 0x80000000u);
    }
    ASSERT_TRUE(WritePng(dir.Path() / "a.png", w, h, argb));
    std::string why;
    SDL_Surface* s = LoadPng(dir.Path() / "a.png", why);
    ASSERT_NE(s, nullptr) << why;
    EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(s->w, w);
    ASSERT_EQ(s->h, h);
    size_t differ = 0;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < w; ++x) {
            differ += row[x] != argb[static_cast<size_t>(y * w + x)];
        }
    }
    EXPECT_EQ(differ, 0u);
    SDL_FreeSurface(s);
}

TEST(PngFile, BrokenTruncatedAndOversizedFilesAreRefusedWithAReason) {
    test::ScratchDir dir;
    std::vector<uint32_t> wide(9000, 0xFF102030u);  // one row wider than any sprite may be
    ASSERT_TRUE(WritePng(dir.Path() / "wide.png", 9000, 1, wide));
    std::vector<uint32_t> small(64 * 64, 0xFF405060u);
    ASSERT_TRUE(WritePng(dir.Path() / "whole.png", 64, 64, small));
    std::ifstream in(dir.Path() / "whole.png", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(dir.Path() / "cut.png", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(dir.Path() / "text.png") << "not an image at all";
    std::ofstream(dir.Path() / "empty.png");
    for (const char* name : {"wide.png", "cut.png", "text.png", "empty.png", "missing.png"}) {
        SCOPED_TRACE(name);
        std::string why;
        SDL_Surface* s = LoadPng(dir.Path() / name, why);
        EXPECT_EQ(s, nullptr);
        EXPECT_FALSE(why.empty());
        SDL_FreeSurface(s);
    }
}

}  // namespace
}  // namespace vemo::sdl
