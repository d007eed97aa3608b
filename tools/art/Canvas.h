// The art tool's drawing surface: an RGBA float canvas (premultiplied alpha)
// that fills shapes given as signed distance functions. Pixels well inside or
// outside a shape are decided from one sample; pixels on an edge are
// supersampled, so every edge is smooth without blurring the interior.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vemo::art {

struct Vec2 {
    float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
float Dot(Vec2 a, Vec2 b);
float Length(Vec2 a);

// Straight (not premultiplied) colour, components 0..1.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};
// A grey level with an alpha: most of the game's sprites are white and grey,
// tinted by the palette at run time.
constexpr Rgba Grey(float v, float a = 1) {
    return {v, v, v, a};
}
Rgba Hex(uint32_t rgb, float a = 1);
Rgba Mix(Rgba a, Rgba b, float t);

// A shape: signed distance in pixels (negative inside). The distance must
// not change faster than the point moves (exact distances and their min/max
// do not), which is what lets the canvas skip supersampling away from edges.
using Sdf = std::function<float(Vec2)>;

// Colour at a point (straight alpha).
using Paint = std::function<Rgba(Vec2)>;

struct GradientStop {
    float t;
    Rgba color;
};

Paint Solid(Rgba c);
Paint Linear(Vec2 from, Vec2 to, std::vector<GradientStop> stops);
Paint Radial(Vec2 centre, float radius, std::vector<GradientStop> stops);

// Shapes, all in pixel coordinates of the canvas they are drawn on.
Sdf RoundRect(float x0, float y0, float x1, float y1, float radius);
Sdf Circle(Vec2 c, float r);
Sdf Ellipse(Vec2 c, float rx, float ry);
// Closed polygon, even-odd rule.
Sdf Polygon(std::vector<Vec2> points);
// A stroke of the given width along a segment, with round caps.
Sdf Capsule(Vec2 a, Vec2 b, float width);
// A stroke through the points (round joins and caps).
Sdf Polyline(std::vector<Vec2> points, float width);
// A stroke along a circle's arc from angle a0 to a1 (radians, counter-
// clockwise on screen means decreasing y; angles follow atan2(y, x) with y
// down, so they run clockwise on screen), round caps.
Sdf Arc(Vec2 c, float r, float a0, float a1, float width);
// Dashes along a rounded rectangle's outline: `dash` pixels on, `gap` off,
// stroked with round caps.
Sdf DashedRoundRect(float x0, float y0, float x1, float y1, float radius, float dash, float gap,
                    float width);

Sdf Union(Sdf a, Sdf b);
Sdf Union(std::vector<Sdf> parts);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
// The outline of a shape: a band `width` wide centred on its edge.
Sdf Outline(Sdf s, float width);
// Grows (positive) or shrinks (negative) a shape, rounding its corners.
Sdf Grow(Sdf s, float by);
Sdf Translate(Sdf s, Vec2 by);
// Rotation by `radians` about `pivot`.
Sdf Rotate(Sdf s, Vec2 pivot, float radians);
// Uniform scale about `pivot`.
Sdf Scale(Sdf s, Vec2 pivot, float factor);

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Paints the shape over what is there (source over). `softness` > 0
    // spreads the edge over that many pixels either side, for shadows and
    // glows; `opacity` scales the paint's alpha.
    void Fill(const Sdf& shape, const Paint& paint, float opacity = 1, float softness = 0);
    // Removes coverage inside the shape (destination out).
    void Erase(const Sdf& shape, float amount = 1, float softness = 0);
    // Paints the whole canvas.
    void Clear(Rgba c);

    // Draws `image` scaled into the rectangle (x, y, w, h), its colour
    // multiplied by `tint` (straight alpha), bilinear sampling of a box-
    // filtered source when shrinking.
    void DrawImage(const Canvas& image, float x, float y, float w, float h, Rgba tint = {});
    // Lays `layer` over this canvas at the same size.
    void Composite(const Canvas& layer, float opacity = 1);

    // A copy of the rectangle (x, y, w, h); parts outside are clear.
    Canvas Cropped(int x, int y, int w, int h) const;

    // Premultiplied pixel.
    Rgba Premultiplied(int x, int y) const { return px_[static_cast<size_t>(y) * width_ + x]; }
    // Straight-alpha pixel.
    Rgba Pixel(int x, int y) const;

    // 8-bit straight RGBA rows, top to bottom. Fully transparent pixels take
    // the colour of their nearest visible neighbours, so that filtered
    // scaling in the game does not pull dark fringes into the edges.
    std::vector<uint8_t> ToRgba8() const;

private:
    float Coverage(const Sdf& shape, float px, float py, float softness) const;

    int width_, height_;
    std::vector<Rgba> px_;
};

}  // namespace vemo::art
