// What the engine hands the platform to draw for one frame: a clear colour and
// draw commands in back-to-front order. Coordinates are canvas pixels of the
// 1080 x 1920 reference canvas, origin at the top-left corner, y downward; the
// back end letter-boxes the canvas into its window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemo::engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

enum class TextAlign : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct DrawCommand {
    enum class Kind : uint8_t { Image, Text };
    Kind kind = Kind::Image;

    // Destination rectangle before rotation.
    float x = 0, y = 0, width = 0, height = 0;
    // Clockwise degrees on screen about (pivotX, pivotY), canvas pixels.
    float rotation = 0, pivotX = 0, pivotY = 0;
    // Final colour: the component's colour with every enclosing group's alpha
    // already multiplied in.
    Color color;

    // Image: resource path of the sprite ("Sprites/skin1"); empty draws a
    // plain rectangle in `color`. A non-zero sliceBorder keeps that many
    // source pixels at each edge unstretched (nine-slice frames and buttons).
    std::string sprite;
    float sliceBorder = 0;

    // Text: UTF-8 string drawn inside the rectangle; the language code
    // ("en", "fr", "de", "ja", "ko", "ru") picks a font that has its glyphs.
    std::string text;
    float fontSize = 40;
    TextAlign align = TextAlign::MiddleCenter;
    bool wrap = false;
    bool bold = false;
    std::string language = "en";

    // When `clip` is set, only the part inside this canvas rectangle shows
    // (the viewport of a scrolling list).
    bool clip = false;
    float clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;

    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

struct DrawList {
    Color clear{0, 0, 0, 1};
    std::vector<DrawCommand> commands;

    // Two lists that compare equal draw the same pixels.
    friend bool operator==(const DrawList&, const DrawList&) = default;
};

}  // namespace vemo::engine
