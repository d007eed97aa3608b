// The art tool's canvas and PNG writer, and the committed sprites as the
// game loads them (through SDL_image).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "tools/art/Canvas.h"
#include "tools/art/Png.h"
#include "tools/art/Sprites.h"

namespace vemo::art {
namespace {

// An image as tightly packed RGBA bytes, row by row from the top. With width 4, At(2, 1, 3) reads
// byte (1 * 4 + 2) * 4 + 3 = 27, the alpha of the third pixel in the second row. Coordinates must
// lie inside the image.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint8_t At(int x, int y, int channel) const {
        return rgba[(static_cast<size_t>(y) * width + x) * 4 + channel];
    }
};

// Takes ownership of the surface and frees it. A null surface, from a file that failed to load,
// gives a 0x0 image, so the size checks in the tests report it.
Decoded FromSurface(SDL_Surface* loaded) {
    Decoded d;
    if (!loaded) {
        return d;
    }
    // RGBA32 fixes the byte order as red, green, blue, alpha on any machine, whatever format the
    // loader chose.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    d.width = s->w;
    d.height = s->h;
    d.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        // Copied row by row because a surface's pitch may be larger than width * 4; the padding
        // must not get into the packed buffer.
        std::copy(row, row + s->w * 4, d.rgba.begin() + static_cast<std::ptrdiff_t>(y) * s->w * 4);
    }
    SDL_FreeSurface(s);
    return d;
}

Decoded DecodeBytes(const std::vector<uint8_t>& png) {
    // The final 1 makes SDL_image close the stream. The stream only points into png, which is
    // enough because decoding ends before this returns.
    return FromSurface(
        IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1));
}

Decoded LoadCommitted(const std::string& name) {
    const std::string path = std::string(VEMO_SOURCE_DIR) + "/content/Sprites/" + name + ".png";
    return FromSurface(IMG_Load(path.c_str()));
}

TEST(ArtPng, DecodesToTheSamePixelsAsWritten) {
    // Gradients, partial alpha and clear areas.
    Canvas c(37, 23);
    c.Fill(RoundRect(2, 3, 30, 20, 6),
           Linear({0, 0}, {37, 23}, {{0, Hex(0xFF2040)}, {1, Hex(0x20C0FF, 0.5f)}}));
    c.Fill(Circle({30, 8}, 6), Solid(Grey(0.25f, 0.8f)));
    const std::vector<uint8_t> pixels = c.ToRgba8();
    const Decoded d = DecodeBytes(EncodePng(c.Width(), c.Height(), pixels));
    // A failed decode shows up here as width 0, with the loader's reason printed.
    ASSERT_EQ(d.width, 37) << IMG_GetError();
    ASSERT_EQ(d.height, 23);
    EXPECT_EQ(d.rgba, pixels);
}

// The first buffer has 63 bytes, one short of the 64 that 4x4 RGBA needs. The second is empty,
// which does match 0 * 4 * 4, so only the zero width can be what is refused.
TEST(ArtPng, RejectsPixelBuffersOfTheWrongSize) {
    EXPECT_THROW(EncodePng(4, 4, std::vector<uint8_t>(4 * 4 * 4 - 1)), ArtError);
    EXPECT_THROW(EncodePng(0, 4, {}), ArtError);
}

// Adding up alpha measures the area the circle covers: for r = 31.3 about 3078 pixels, with some 6
// allowed either way. The centre lies off the pixel grid, so symmetry cannot hide a rounding
// error.
TEST(ArtCanvas, FilledAreaAndSmoothEdges) {
    Canvas c(100, 100);
    const float r = 31.3f;
    c.Fill(Circle({50.2f, 49.7f}, r), Solid(Grey(1)));
    double area = 0;
    int partial = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const float a = c.Premultiplied(x, y).a;
            area += a;
            // Counts rim pixels that are neither clear nor full. The circumference is about 197
            // pixels, so over 150 of them is within reach of a smooth edge, while a hard edge
            // would give none.
            partial += a > 0.02f && a < 0.98f;
        }
    }
    const double exact = std::numbers::pi * r * r;
    EXPECT_NEAR(area, exact, exact * 0.002);
    EXPECT_GT(partial, 150);  // a smooth rim all round, not a staircase
    EXPECT_FLOAT_EQ(c.Premultiplied(50, 50).a, 1);
    EXPECT_FLOAT_EQ(c.Premultiplied(2, 2).a, 0);
}

TEST(ArtCanvas, ClearPixelsTakeTheNeighbouringColour) {
    // Filtered scaling in the game must not pull black into a white edge.
    Canvas c(20, 20);
    c.Fill(RoundRect(5, 5, 15, 15, 2), Solid(Grey(1)));
    const std::vector<uint8_t> px = c.ToRgba8();
    // Pixel (3, 10), two pixels left of the shape's edge at x = 5: fully clear, yet its red must
    // be the shape's white.
    const size_t justOutside = (static_cast<size_t>(10) * 20 + 3) * 4;
    EXPECT_EQ(px[justOutside + 3], 0);
    EXPECT_EQ(px[justOutside + 0], 255);
}

// Alpha-weighted mean grey and coverage of a decoded sprite.
struct Tone {
    double grey = 0, coverage = 0;
};
// Colour counts in proportion to alpha, so clear pixels do not darken the mean: one opaque white
// and one clear pixel give grey 1 and coverage 0.5. A fully clear image gives grey 0 instead of
// dividing by zero.
Tone ToneOf(const Decoded& d) {
    double weight = 0, grey = 0;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double a = d.At(x, y, 3) / 255.0;
            weight += a;
            grey += a * (d.At(x, y, 0) + d.At(x, y, 1) + d.At(x, y, 2)) / (3 * 255.0);
        }
    }
    return {weight > 0 ? grey / weight : 0, weight / (d.width * d.height)};
}

TEST(ArtSprites, CommittedFilesHaveTheCataloguedSizes) {
    for (const SpriteInfo& s : Catalogue()) {
        const Decoded d = LoadCommitted(s.name);
        EXPECT_EQ(d.width, s.width) << s.name << ": " << IMG_GetError();
        EXPECT_EQ(d.height, s.height) << s.name;
        EXPECT_GT(ToneOf(d).coverage, 0.005) << s.name << " is empty";
    }
}

TEST(ArtSprites, NineSliceCentresAndEdgesStretchCleanly) {
    for (const SpriteInfo& s : Catalogue()) {
        // A border of 0 marks a sprite that is not nine-sliced.
        if (s.sliceBorder == 0) {
            continue;
        }
        const Decoded d = LoadCommitted(s.name);
        ASSERT_EQ(d.width, s.width) << s.name;
        const int b = s.sliceBorder;
        // Leaves at least one pixel between the borders, and keeps row and column b inside the
        // image for the comparisons below.
        ASSERT_LT(2 * b, std::min(d.width, d.height)) << s.name;
        // Every pixel between the borders equals the one on the border line,
        // across and along: the stretched parts repeat one row or column.
        for (int y = 0; y < d.height; ++y) {
            for (int x = b; x < d.width - b; ++x) {
                for (int ch = 0; ch < 4; ++ch) {
                    // Comparing with column b makes the whole stretch uniform, since pixels equal
                    // to the same one equal each other. ASSERT stops at the first mismatch, which
                    // would otherwise be reported for pixel after pixel.
                    ASSERT_EQ(d.At(x, y, ch), d.At(b, y, ch)) << s.name << " at " << x << "," << y;
                }
            }
        }
        for (int y = b; y < d.height - b; ++y) {
            for (int x = 0; x < d.width; ++x) {
                for (int ch = 0; ch < 4; ++ch) {
                    ASSERT_EQ(d.At(x, y, ch), d.At(x, b, ch)) << s.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(ArtSprites, SkinsTintToThePaletteShadeAndDifferFromEachOther) {
    std::vector<Decoded> skins;
    for (int i = 1; i <= 6; ++i) {
        skins.push_back(LoadCommitted("skin" + std::to_string(i)));
        // This reference is good only until the next push_back, which may move the vector's
        // contents.
        const Decoded& d = skins.back();
        ASSERT_EQ(d.width, kCellPx);
        const Tone t = ToneOf(d);
        // Light enough that the tint shows the palette colour, not a muddy one.
        EXPECT_GT(t.grey, 0.8) << "skin" << i;
        EXPECT_GT(t.coverage, 0.6) << "skin" << i;
        // Neighbouring cells stay apart: the sprite's edge pixels are clear.
        EXPECT_EQ(d.At(0, kCellPx / 2, 3), 0) << "skin" << i;
        // With the check above, this samples the middle of the left and bottom edges.
        EXPECT_EQ(d.At(kCellPx / 2, kCellPx - 1, 3), 0) << "skin" << i;
    }
    for (size_t a = 0; a < skins.size(); ++a) {
        // Starting at a + 1 compares each of the 15 pairs once and no skin with itself.
        for (size_t b = a + 1; b < skins.size(); ++b) {
            double diff = 0;
            for (size_t k = 0; k < skins[a].rgba.size(); ++k) {
                // The bytes are promoted to int before subtracting, so a negative difference does
                // not wrap.
                diff += std::abs(skins[a].rgba[k] - skins[b].rgba[k]);
            }
            // The mean difference per byte, alpha included, as a share of 255: 0.02 is about 5
            // levels on average.
            EXPECT_GT(diff / static_cast<double>(skins[a].rgba.size()) / 255.0, 0.02)
                << "skin" << a + 1 << " and skin" << b + 1 << " look alike";
        }
    }
}

TEST(ArtSprites, OutlinesAreFramesOpenInTheMiddle) {
    for (int i = 1; i <= 6; ++i) {
        const Decoded d = LoadCommitted("skinoutline" + std::to_string(i));
        ASSERT_EQ(d.width, kCellPx);
        // The centre must be less than half opaque for the cell beneath to show through.
        EXPECT_LT(d.At(kCellPx / 2, kCellPx / 2, 3), 128) << "skinoutline" << i;
        int solid = 0;
        // Walks the middle row from the left edge to the centre, so it crosses one side of the
        // frame only; at least 5 nearly opaque pixels must turn up there.
        for (int x = 0; x < kCellPx / 2; ++x) {
            solid += d.At(x, kCellPx / 2, 3) > 200;
        }
        EXPECT_GT(solid, 4) << "skinoutline" << i << " has no visible frame";
    }
}

}  // namespace
}  // namespace vemo::art
