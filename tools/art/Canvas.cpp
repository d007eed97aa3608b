/*
 * Draws antialiased shapes into a float pixel buffer. A shape is a function giving the signed
 * distance from a point to its edge, negative inside, and a paint is a function from a point to a
 * colour; both are closures over their own copies of the parameters, so they can be nested freely.
 * Fill and Erase ask Coverage how much of each pixel a shape takes. Pixels are stored with colour
 * already multiplied by alpha, whereas paints, tints and the output of Pixel and ToRgba8 use plain
 * colour. The y axis points down.
 */
#include "tools/art/Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vemo::art {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// Samples per axis on an edge pixel.
constexpr int kSamples = 4;

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Eases from 0 at e0 to 1 at e1 with a flat slope at both ends; a quarter of the way gives 0.156.
// The two edges must differ.
float SmoothStep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

Rgba Lerp(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Expects stops in rising order of t, and holds the end colours beyond the first and last. Stops
// at 0.2 and 0.6 with t = 0.3 give u = 0.25. Two stops at the same t make a hard edge: exactly
// there the earlier colour wins, and just past it the blend starts from the later one.
Rgba AtStop(const std::vector<GradientStop>& stops, float t) {
    if (stops.empty()) {
        return {};
    }
    if (t <= stops.front().t) {
        return stops.front().color;
    }
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].t) {
            const float span = stops[i].t - stops[i - 1].t;
            const float u = span > 0 ? (t - stops[i - 1].t) / span : 1;
            return Lerp(stops[i - 1].color, stops[i].color, u);
        }
    }
    return stops.back().color;
}

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a, ba = b - a;
    const float len2 = Dot(ba, ba);
    // h is how far along the segment the nearest point lies, held to 0..1 so that points past an
    // end measure to that end. A segment of no length is treated as a point.
    const float h = len2 > 0 ? Clamp01(Dot(pa, ba) / len2) : 0;
    return Length(pa - ba * h);
}

// A point at arc length s along the outline of a rounded rectangle, going
// clockwise on screen from the left end of the top edge.
Vec2 AlongRoundRect(float x0, float y0, float x1, float y1, float r, float s) {
    // w and h are the straight parts of the edges and q the length of a quarter circle. The radius
    // must not exceed half of either side, or the straight parts turn negative.
    const float w = x1 - x0 - 2 * r, h = y1 - y0 - 2 * r, q = std::numbers::pi_v<float> * r / 2;
    const float lengths[8] = {w, q, h, q, w, q, h, q};
    for (int i = 0; i < 8; ++i) {
        // Uses up s piece by piece. On a 100 by 60 box with radius 10 the pieces are 80, 15.7 and
        // 40 long, so s = 100 lands 4.3 down the straight right edge. The last piece takes
        // whatever is left, so a rounding excess in s stays on the outline.
        if (s <= lengths[i] || i == 7) {
            const float u = lengths[i] > 0 ? std::min(s / lengths[i], 1.0f) : 0;
            const float a = u * std::numbers::pi_v<float> / 2;
            switch (i) {
                case 0:
                    return {x0 + r + w * u, y0};
                case 1:
                    return {x1 - r + r * std::sin(a), y0 + r - r * std::cos(a)};
                case 2:
                    return {x1, y0 + r + h * u};
                case 3:
                    return {x1 - r + r * std::cos(a), y1 - r + r * std::sin(a)};
                case 4:
                    return {x1 - r - w * u, y1};
                case 5:
                    return {x0 + r - r * std::sin(a), y1 - r + r * std::cos(a)};
                case 6:
                    return {x0, y1 - r - h * u};
                default:
                    return {x0 + r - r * std::cos(a), y0 + r - r * std::sin(a)};
            }
        }
        s -= lengths[i];
    }
    return {x0, y0};
}

}  // namespace

float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float Length(Vec2 a) {
    return std::sqrt(Dot(a, a));
}

// Splits 0xRRGGBB into channels of 0..1: 0xFFB020 becomes 1, 0.69 and 0.125. The colour is not
// multiplied by the alpha; Fill and Clear do that.
Rgba Hex(uint32_t rgb, float a) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            a};
}

// t is not clamped, so values outside 0..1 run past the two colours.
Rgba Mix(Rgba a, Rgba b, float t) {
    return Lerp(a, b, t);
}

Paint Solid(Rgba c) {
    return [c](Vec2) { return c; };
}

// Projects the point onto the axis, giving 0 at from and 1 at to. From (0,0) to (0,100), the point
// (30,25) gives 2500 / 10000 = 0.25, and its x plays no part. If both ends coincide, t = 0 is used
// throughout.
Paint Linear(Vec2 from, Vec2 to, std::vector<GradientStop> stops) {
    const Vec2 axis = to - from;
    const float len2 = Dot(axis, axis);
    return [from, axis, len2, stops = std::move(stops)](Vec2 p) {
        return AtStop(stops, len2 > 0 ? Dot(p - from, axis) / len2 : 0);
    };
}

// t is 0 at the centre and 1 at the radius, which must not be zero.
Paint Radial(Vec2 centre, float radius, std::vector<GradientStop> stops) {
    return [centre, radius, stops = std::move(stops)](Vec2 p) {
        return AtStop(stops, Length(p - centre) / radius);
    };
}

Sdf RoundRect(float x0, float y0, float x1, float y1, float radius) {
    const Vec2 c{(x0 + x1) / 2, (y0 + y1) / 2};
    const Vec2 half{(x1 - x0) / 2, (y1 - y0) / 2};
    // A radius too large for the box is cut down to half its shorter side, which gives a pill
    // shape.
    const float r = std::min({radius, half.x, half.y});
    return [c, half, r](Vec2 p) {
        const float qx = std::abs(p.x - c.x) - half.x + r;
        const float qy = std::abs(p.y - c.y) - half.y + r;
        const Vec2 outside{std::max(qx, 0.0f), std::max(qy, 0.0f)};
        // The first term measures past the corners, the second is negative when the point is well
        // inside. With half sizes 50 and 30 and radius 10, the centre has q = (-40, -20) and
        // yields 0 - 20 - 10 = -30, the distance to the nearest edge.
        return Length(outside) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

Sdf Circle(Vec2 c, float r) {
    return [c, r](Vec2 p) { return Length(p - c) - r; };
}

// Only the sign and the edge itself are exact. With radii 40 and 10, a point 20 beyond the long
// end measures (1.5 - 1) * 10 = 5, so an Outline or Grow of an ellipse comes out uneven.
Sdf Ellipse(Vec2 c, float rx, float ry) {
    // Scaled circle distance: zero on the ellipse, never steeper than 1.
    const float m = std::min(rx, ry);
    return [c, rx, ry, m](Vec2 p) {
        const Vec2 q{(p.x - c.x) / rx, (p.y - c.y) / ry};
        return (Length(q) - 1) * m;
    };
}

// Finds the nearest edge by squared distance, which leaves one square root for the end, and tells
// inside from outside by flipping the sign at each edge crossed. Either winding works. The list
// needs at least one point, since v[0] is read first.
Sdf Polygon(std::vector<Vec2> v) {
    return [v = std::move(v)](Vec2 p) {
        float d2 = Dot(p - v[0], p - v[0]);
        float sign = 1;
        const size_t n = v.size();
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            const Vec2 e = v[j] - v[i], w = p - v[i];
            const float len2 = Dot(e, e);
            const Vec2 b = w - e * (len2 > 0 ? Clamp01(Dot(w, e) / len2) : 0);
            d2 = std::min(d2, Dot(b, b));
            // Pairing >= with < counts a vertex shared by two edges once, and a horizontal edge
            // never flips the sign.
            const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) {
                sign = -sign;
            }
        }
        return sign * std::sqrt(d2);
    };
}

Sdf Capsule(Vec2 a, Vec2 b, float width) {
    // The width is the full thickness; the round ends reach half of it beyond a and b.
    return [a, b, hw = width / 2](Vec2 p) { return SegmentDistance(p, a, b) - hw; };
}

// The minimum over the segments gives round joints and ends. A single point draws a dot, and the
// list must not be empty.
Sdf Polyline(std::vector<Vec2> pts, float width) {
    return [pts = std::move(pts), hw = width / 2](Vec2 p) {
        float d = Length(p - pts[0]);
        for (size_t i = 1; i < pts.size(); ++i) {
            d = std::min(d, SegmentDistance(p, pts[i - 1], pts[i]));
        }
        return d - hw;
    };
}

// Runs from a0 to a1 with growing angle, which is clockwise on screen as y points down. a1 must
// not be below a0, or the span is negative and only the two end dots remain.
Sdf Arc(Vec2 c, float r, float a0, float a1, float width) {
    const float span = a1 - a0;
    const Vec2 e0{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    const Vec2 e1{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    return [c, r, a0, span, e0, e1, hw = width / 2](Vec2 p) {
        const Vec2 q = p - c;
        // Measures the angle from a0 and wraps it into one turn; fmod keeps the sign, hence the
        // correction below. For an arc from -pi to 0, a point straight above has t = pi / 2 and is
        // in the span, while one straight below has 3 pi / 2 and falls to the nearer end.
        float t = std::fmod(std::atan2(q.y, q.x) - a0, kTwoPi);
        if (t < 0) {
            t += kTwoPi;
        }
        if (t <= span) {
            return std::abs(Length(q) - r) - hw;
        }
        return std::min(Length(p - e0), Length(p - e1)) - hw;
    };
}

Sdf DashedRoundRect(float x0, float y0, float x1, float y1, float radius, float dash, float gap,
                    float width) {
    const float r = std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2});
    const float perimeter =
        2 * (x1 - x0 - 2 * r) + 2 * (y1 - y0 - 2 * r) + 2 * std::numbers::pi_v<float> * r;
    // Rounds to a whole number of dashes so that the pattern closes without a seam, then stretches
    // dash and gap alike. A perimeter of 100 with dash 10 and gap 4 gives 7 dashes, a period of
    // 14.3 and dashes of 10.2.
    const int count = std::max(1, static_cast<int>(std::lround(perimeter / (dash + gap))));
    const float period = perimeter / static_cast<float>(count);
    const float on = period * dash / (dash + gap);
    std::vector<Sdf> dashes;
    for (int i = 0; i < count; ++i) {
        // Dashes centred on the middle of each edge look tidier than ones
        // starting at a corner.
        const float start = static_cast<float>(i) * period - on / 2 + (x1 - x0 - 2 * r) / 2;
        std::vector<Vec2> pts;
        constexpr int kSteps = 6;
        for (int k = 0; k <= kSteps; ++k) {
            // A dash longer than the top edge's straight part begins before s = 0, so the position
            // wraps round the outline. Seven points per dash let it bend round a corner.
            float s = std::fmod(start + on * static_cast<float>(k) / kSteps, perimeter);
            if (s < 0) {
                s += perimeter;
            }
            pts.push_back(AlongRoundRect(x0, y0, x1, y1, r, s));
        }
        dashes.push_back(Polyline(std::move(pts), width));
    }
    return Union(std::move(dashes));
}

Sdf Union(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](Vec2 p) { return std::min(a(p), b(p)); };
}

Sdf Union(std::vector<Sdf> parts) {
    return [parts = std::move(parts)](Vec2 p) {
        // Larger than the size of a drawing, so an empty list covers nothing.
        float d = 1e9f;
        for (const Sdf& s : parts) {
            d = std::min(d, s(p));
        }
        return d;
    };
}

Sdf Intersect(Sdf a, Sdf b) {
    // The larger distance is negative only where both are, that is, inside both shapes.
    return [a = std::move(a), b = std::move(b)](Vec2 p) { return std::max(a(p), b(p)); };
}

Sdf Subtract(Sdf a, Sdf b) {
    // Negating b swaps its inside and outside, so this is the part of a that lies outside b.
    return [a = std::move(a), b = std::move(b)](Vec2 p) { return std::max(a(p), -b(p)); };
}

Sdf Outline(Sdf s, float width) {
    // The band is centred on the edge, half its width on each side. To keep just the inner half,
    // intersect it with the shape itself: a width of 20 then shows 10 pixels.
    return [s = std::move(s), hw = width / 2](Vec2 p) { return std::abs(s(p)) - hw; };
}

Sdf Grow(Sdf s, float by) {
    return [s = std::move(s), by](Vec2 p) { return s(p) - by; };
}

Sdf Translate(Sdf s, Vec2 by) {
    // The sample point moves the opposite way, which makes the shape appear shifted by the given
    // amount.
    return [s = std::move(s), by](Vec2 p) { return s(p - by); };
}

Sdf Rotate(Sdf s, Vec2 pivot, float radians) {
    // Computed once here rather than for every sample. A positive angle turns the shape clockwise
    // on screen.
    const float c = std::cos(radians), sn = std::sin(radians);
    return [s = std::move(s), pivot, c, sn](Vec2 p) {
        const Vec2 q = p - pivot;
        // Inverse rotation of the sample point turns the shape forward.
        return s(Vec2{pivot.x + q.x * c + q.y * sn, pivot.y - q.x * sn + q.y * c});
    };
}

Sdf Scale(Sdf s, Vec2 pivot, float factor) {
    return [s = std::move(s), pivot, factor](Vec2 p) {
        // Multiplying the result by the factor turns it back into canvas pixels; without that,
        // edges would blur or harden and stroke widths added later would be off. The factor must
        // be positive.
        return s(pivot + (p - pivot) * (1 / factor)) * factor;
    };
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), px_(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0}) {}

// Returns the share of the pixel inside the shape, from 0 to 1. The shortcuts hold only if a shape
// never reports more than the true distance; one that does could lose its edge pixels.
float Canvas::Coverage(const Sdf& shape, float px, float py, float softness) const {
    const float d = shape(Vec2{px + 0.5f, py + 0.5f});
    if (softness > 0) {
        // With softness the edge becomes a ramp twice as wide as that value, at one half on the
        // edge itself, and a single sample is smooth enough.
        return 1 - SmoothStep(-softness, softness, d);
    }
    // A pixel's corners lie within 0.71 of its centre: further from the edge
    // than that, the whole pixel is on one side.
    if (d >= 0.75f) {
        return 0;
    }
    if (d <= -0.75f) {
        return 1;
    }
    float sum = 0;
    for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
            const Vec2 s{px + (static_cast<float>(i) + 0.5f) / kSamples,
                         py + (static_cast<float>(j) + 0.5f) / kSamples};
            // Scaling by kSamples measures the distance in sub-sample widths, so each sample fades
            // across its own small square instead of switching on or off. At d = 0.0625 it adds
            // 0.5 - 0.25 = 0.25.
            sum += Clamp01(0.5f - shape(s) * kSamples);
        }
    }
    return sum / (kSamples * kSamples);
}

void Canvas::Fill(const Sdf& shape, const Paint& paint, float opacity, float softness) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float cov =
                Coverage(shape, static_cast<float>(x), static_cast<float>(y), softness);
            if (cov <= 0) {
                continue;
            }
            // The paint is read once, at the pixel's centre, even where the shape covers only part
            // of the pixel.
            const Rgba c = paint(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            const float a = Clamp01(c.a * opacity * cov);
            Rgba& d = px_[static_cast<size_t>(y) * width_ + x];
            // Multiplies the paint by its alpha and lays it over what is there. Opaque red
            // covering half of an opaque white pixel gives 1, 0.5, 0.5 with alpha 1.
            d.r = c.r * a + d.r * (1 - a);
            d.g = c.g * a + d.g * (1 - a);
            d.b = c.b * a + d.b * (1 - a);
            d.a = a + d.a * (1 - a);
        }
    }
}

void Canvas::Erase(const Sdf& shape, float amount, float softness) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float cov =
                Coverage(shape, static_cast<float>(x), static_cast<float>(y), softness);
            if (cov <= 0) {
                continue;
            }
            // Scaling all four channels by the same factor keeps the stored form valid: the pixel
            // fades but its colour stays.
            const float k = 1 - Clamp01(amount * cov);
            Rgba& d = px_[static_cast<size_t>(y) * width_ + x];
            d = {d.r * k, d.g * k, d.b * k, d.a * k};
        }
    }
}

void Canvas::Clear(Rgba c) {
    // Replaces every pixel rather than blending, and takes a plain colour, so the multiplication
    // by alpha happens here.
    std::fill(px_.begin(), px_.end(), Rgba{c.r * c.a, c.g * c.a, c.b * c.a, c.a});
}

Canvas Canvas::Cropped(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // The rectangle may reach past the canvas; those pixels stay clear in the result.
            if (x + i >= 0 && y + j >= 0 && x + i < width_ && y + j < height_) {
                out.px_[static_cast<size_t>(j) * w + i] = Premultiplied(x + i, y + j);
            }
        }
    }
    return out;
}

Rgba Canvas::Pixel(int x, int y) const {
    const Rgba p = Premultiplied(x, y);
    // A clear pixel holds no colour to recover, and dividing by its alpha would fail.
    if (p.a <= 0) {
        return {0, 0, 0, 0};
    }
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

void Canvas::DrawImage(const Canvas& image, float x, float y, float w, float h, Rgba tint) {
    // Source pixels per canvas pixel; w and h must not be zero. An image shrunk to a third gives
    // 3, hence 3 by 3 taps, and the cap of 4 bounds the cost of stronger shrinking.
    const float sx = static_cast<float>(image.width_) / w;
    const float sy = static_cast<float>(image.height_) / h;
    // Shrinking takes several bilinear taps per pixel so no detail aliases.
    const int taps = std::clamp(static_cast<int>(std::ceil(std::max(sx, sy))), 1, 4);
    auto sample = [&image](float u, float v) {
        // Pixel centres lie at half coordinates, so 0.5 is taken off before blending neighbours.
        // The clamp repeats the border pixels instead of reading outside the image.
        u = std::clamp(u - 0.5f, 0.0f, static_cast<float>(image.width_ - 1));
        v = std::clamp(v - 0.5f, 0.0f, static_cast<float>(image.height_ - 1));
        const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
        const int x1 = std::min(x0 + 1, image.width_ - 1), y1 = std::min(y0 + 1, image.height_ - 1);
        const float fx = u - static_cast<float>(x0), fy = v - static_cast<float>(y0);
        // Blends the stored, multiplied values, so clear pixels add no colour of their own to the
        // edges.
        const Rgba top = Lerp(image.Premultiplied(x0, y0), image.Premultiplied(x1, y0), fx);
        const Rgba bottom = Lerp(image.Premultiplied(x0, y1), image.Premultiplied(x1, y1), fx);
        return Lerp(top, bottom, fy);
    };
    const int xa = std::max(0, static_cast<int>(std::floor(x)));
    const int ya = std::max(0, static_cast<int>(std::floor(y)));
    const int xb = std::min(width_, static_cast<int>(std::ceil(x + w)));
    const int yb = std::min(height_, static_cast<int>(std::ceil(y + h)));
    for (int py = ya; py < yb; ++py) {
        for (int px = xa; px < xb; ++px) {
            Rgba sum{0, 0, 0, 0};
            for (int j = 0; j < taps; ++j) {
                for (int i = 0; i < taps; ++i) {
                    const float dx = static_cast<float>(px) + (static_cast<float>(i) + 0.5f) / taps;
                    const float dy = static_cast<float>(py) + (static_cast<float>(j) + 0.5f) / taps;
                    // Skipped taps still count in the divisor below, which fades the border. With
                    // x = 10.5 and 2 taps per axis, pixel 10 loses the taps at 10.25, keeps those
                    // at 10.75 and gets half strength.
                    if (dx < x || dy < y || dx >= x + w || dy >= y + h) {
                        continue;
                    }
                    const Rgba s = sample((dx - x) * sx, (dy - y) * sy);
                    sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b, sum.a + s.a};
                }
            }
            const float n = static_cast<float>(taps * taps);
            // Colour takes both the tint's channel and its alpha, because the stored colour must
            // shrink along with the alpha.
            const Rgba s{sum.r / n * tint.r * tint.a, sum.g / n * tint.g * tint.a,
                         sum.b / n * tint.b * tint.a, sum.a / n * tint.a};
            Rgba& d = px_[static_cast<size_t>(py) * width_ + px];
            d = {s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a),
                 s.a + d.a * (1 - s.a)};
        }
    }
}

void Canvas::Composite(const Canvas& layer, float opacity) {
    // Pixels are paired by index, so the layer should have the same width as this canvas for the
    // rows to line up. The minimum only keeps the index inside both buffers.
    const size_t n = std::min(px_.size(), layer.px_.size());
    for (size_t i = 0; i < n; ++i) {
        const Rgba s = layer.px_[i];
        Rgba& d = px_[i];
        const float a = s.a * opacity;
        d = {s.r * opacity + d.r * (1 - a), s.g * opacity + d.g * (1 - a),
             s.b * opacity + d.b * (1 - a), a + d.a * (1 - a)};
    }
}

// Writes plain colour with separate alpha, row by row. Clear pixels also get a sensible colour,
// because a texture filter that blends neighbours would otherwise draw a fringe around the shapes.
std::vector<uint8_t> Canvas::ToRgba8() const {
    const size_t n = px_.size();
    std::vector<uint8_t> out(n * 4);
    auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    // Colour of each pixel, and whether it is known (visible, or filled in
    // from visible neighbours).
    std::vector<Rgba> colour(n);
    std::vector<uint8_t> known(n, 0);
    Rgba average{0, 0, 0, 0};
    float visible = 0;
    for (size_t i = 0; i < n; ++i) {
        const Rgba p = px_[i];
        out[i * 4 + 3] = to8(p.a);
        // Tests the rounded byte, not the float: an alpha below half a step counts as clear, which
        // also avoids dividing by a tiny number.
        if (out[i * 4 + 3] > 0) {
            colour[i] = {p.r / p.a, p.g / p.a, p.b / p.a, 1};
            known[i] = 1;
            average = {average.r + colour[i].r, average.g + colour[i].g, average.b + colour[i].b,
                       0};
            visible += 1;
        }
    }
    // Grow the visible colours outward a few pixels into the clear area.
    for (int pass = 0; pass < 4; ++pass) {
        // Each pass reads the old arrays and writes new ones, so colour spreads exactly one pixel
        // ring per pass. Writing in place would smear it along the scan direction.
        std::vector<Rgba> next = colour;
        std::vector<uint8_t> nextKnown = known;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const size_t i = static_cast<size_t>(y) * width_ + x;
                if (known[i]) {
                    continue;
                }
                Rgba sum{0, 0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) {
                            continue;
                        }
                        const size_t j = static_cast<size_t>(ny) * width_ + nx;
                        if (known[j]) {
                            sum = {sum.r + colour[j].r, sum.g + colour[j].g, sum.b + colour[j].b,
                                   0};
                            ++count;
                        }
                    }
                }
                if (count > 0) {
                    const float k = 1.0f / static_cast<float>(count);
                    next[i] = {sum.r * k, sum.g * k, sum.b * k, 0};
                    nextKnown[i] = 1;
                }
            }
        }
        colour = std::move(next);
        known = std::move(nextKnown);
    }
    // Pixels beyond the four rings take the mean visible colour, or white if nothing is visible.
    // Their alpha bytes were written in the first loop and stay 0.
    const Rgba fallback =
        visible > 0 ? Rgba{average.r / visible, average.g / visible, average.b / visible, 0}
                    : Rgba{1, 1, 1, 0};
    for (size_t i = 0; i < n; ++i) {
        const Rgba c = known[i] ? colour[i] : fallback;
        out[i * 4 + 0] = to8(c.r);
        out[i * 4 + 1] = to8(c.g);
        out[i * 4 + 2] = to8(c.b);
    }
    return out;
}

}  // namespace vemo::art
