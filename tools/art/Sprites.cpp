/*
 * Draws the game's cell skins, board pieces, buttons, icons and effects as layers of
 * distance-field shapes, and lists them together with three other groups of sprites in one
 * catalogue. Build ties each name and size to a plain drawing function, and Catalogue runs it
 * once. Nothing is painted until Render makes a canvas of the listed size and hands it to that
 * function. Layers go on in call order, so a later fill covers an earlier one. Coordinates are
 * pixels with y pointing down, and the functions here paint in white and greys, leaving colour to
 * the game's tint.
 */
#include "tools/art/Sprites.h"

#include "tools/art/AccessSprites.h"
#include "tools/art/SettingsSprites.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "tools/art/MenuSprites.h"

namespace vemo::art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float Deg(float d) {
    return d * kPi / 180;
}

// One look for the whole game: block tiles leave a 6-unit gap between
// neighbours, corners share one radius family, and every outline is 4 units.
constexpr float kC = kCellPx;    // cell sprite edge, pixels
constexpr float kTileInset = 6;  // 3 units each side of a block tile
constexpr float kTileRadius = 30;
constexpr float kOutlineW = 8;  // 4 units
constexpr float kIconStroke = 13;

Sdf Tile(float radius = kTileRadius, float inset = kTileInset) {
    return RoundRect(inset, inset, kC - inset, kC - inset, radius);
}

// The band of width w just inside a shape's edge.
Sdf InnerBand(const Sdf& s, float w) {
    // Outline lies across the edge, half of its width on each side, so it is asked for twice w and
    // the intersection drops the outer half: a band of 5 takes an outline of 10.
    return Intersect(s, Outline(s, 2 * w));
}

// A fixed mix of grid position and seed, so the same grain gets the same value on every run. The
// arithmetic is unsigned because it is meant to wrap. The shifts fold high bits into the low ones,
// which are the bits Noise keeps.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Scales the low 16 bits to 0 to 1, both ends included.
float Noise(int x, int y, uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) & 0xFFFF) / 65535.0f;
}

// With y pointing down, angles grow clockwise on screen and -90 degrees is straight up: 42 pixels
// from {64, 54} at -90 degrees gives {64, 12}.
Vec2 Polar(Vec2 c, float r, float a) {
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// ---------------------------------------------------------------- skins ----
// Blocks are tinted by the palette colour at 70 % opacity: the skins keep
// their faces near white so the tint shows the palette's own shade, and shape
// them with light greys only.

void Skin1Flat(Canvas& c) {
    const Sdf tile = Tile();
    c.Fill(tile, Solid(Grey(1)));
    c.Fill(InnerBand(tile, 5), Solid(Grey(0.90f)));
}

// The corner radius of 44 is shared with Outline2; change both together. The shade at the bottom
// is the tile minus a copy of itself moved up 12 pixels, which leaves a crescent along the lower
// edge.
void Skin2Jelly(Canvas& c) {
    const Sdf tile = Tile(44);
    c.Fill(tile, Linear({0, 10}, {0, 160}, {{0, Grey(0.92f)}, {1, Grey(0.82f)}}));
    // Weight at the bottom, like a soft sweet settling.
    c.Fill(Subtract(tile, Translate(Tile(44), {0, -12})), Solid(Grey(0.72f)), 1, 3);
    // Gloss across the top and a bright glint.
    c.Fill(RoundRect(22, 16, 146, 74, 30),
           Linear({0, 16}, {0, 80}, {{0, Grey(1)}, {0.6f, Grey(1, 0.7f)}, {1, Grey(1, 0.1f)}}));
    c.Fill(Rotate(Ellipse({44, 44}, 11, 6), {44, 44}, Deg(-40)), Solid(Grey(1)));
}

void Skin3Gem(Canvas& c) {
    const float o0 = kTileInset, o1 = kC - kTileInset, i0 = 34, i1 = kC - 34;
    const Sdf outer = RoundRect(o0, o0, o1, o1, 16);
    // The outer corners of each facet lie 2 pixels beyond the gem, so the intersection with the
    // rounded outer shape decides the silhouette and no gap opens along the edge.
    auto facet = [&](std::vector<Vec2> pts, float grey) {
        c.Fill(Intersect(outer, Polygon(std::move(pts))), Solid(Grey(grey)));
    };
    // The greys place the light above and to the left: top 0.97, left 0.89, right 0.80, bottom
    // 0.70. Neighbouring facets share their inner corner points, so they meet along the diagonals.
    facet({{o0 - 2, o0 - 2}, {o1 + 2, o0 - 2}, {i1, i0}, {i0, i0}}, 0.97f);  // top
    facet({{o1 + 2, o0 - 2}, {o1 + 2, o1 + 2}, {i1, i1}, {i1, i0}}, 0.80f);  // right
    facet({{o1 + 2, o1 + 2}, {o0 - 2, o1 + 2}, {i0, i1}, {i1, i1}}, 0.70f);  // bottom
    facet({{o0 - 2, o1 + 2}, {o0 - 2, o0 - 2}, {i0, i0}, {i0, i1}}, 0.89f);  // left
    // The table: split on the diagonal, light above.
    const Sdf table = RoundRect(i0, i0, i1, i1, 6);
    c.Fill(table, Solid(Grey(0.93f)));
    // The triangle reaches 1 pixel past the table, yet its long side still runs through the
    // table's top right and bottom left corners, because x + y stays at i0 + i1 along it.
    c.Fill(Intersect(table, Polygon({{i0 - 1, i0 - 1}, {i1 + 1, i0 - 1}, {i0 - 1, i1 + 1}})),
           Solid(Grey(1)));
    // Facet edges catch the light.
    for (const auto& [a, b] : std::vector<std::pair<Vec2, Vec2>>{{{o0 + 5, o0 + 5}, {i0, i0}},
                                                                 {{o1 - 5, o0 + 5}, {i1, i0}}}) {
        c.Fill(Capsule(a, b, 2.5f), Solid(Grey(1, 0.9f)));
    }
    c.Fill(Rotate(Ellipse({58, 58}, 12, 3.5f), {58, 58}, Deg(-45)), Solid(Grey(1)));
}

void Skin4Bubble(Canvas& c) {
    // A faint tile keeps the block's cells reading as one piece.
    c.Fill(Tile(), Solid(Grey(1, 0.30f)));
    const Vec2 m{kC / 2, kC / 2};
    // Outline4 repeats this centre and the radius of 70, so the two must change together.
    const Sdf ball = Circle(m, 70);
    c.Fill(ball, Radial({70, 66}, 100, {{0, Grey(0.95f)}, {0.55f, Grey(0.90f)}, {1, Grey(0.70f)}}));
    c.Fill(InnerBand(ball, 4), Solid(Grey(0.80f)));
    // Shine: a curved streak and a dot at the upper left.
    c.Fill(Arc(m, 52, Deg(195), Deg(250), 9), Solid(Grey(1)));
    // The dot continues the streak's curve: it has the same distance of 52 from the centre, and
    // its radius of 4.5 matches the streak's width of 9.
    c.Fill(Circle(Polar(m, 52, Deg(272)), 4.5f), Solid(Grey(1)));
}

void Skin5Pillow(Canvas& c) {
    const Sdf tile = Tile(36);
    // Puffed in the middle, with a fine woven grain.
    const Paint puff =
        Radial({84, 78}, 104, {{0, Grey(1)}, {0.45f, Grey(0.96f)}, {1, Grey(0.76f)}});
    // The paint keeps its own copy of puff, so it does not depend on the local variable.
    c.Fill(tile, [puff](Vec2 p) {
        Rgba col = puff(p);
        // The product of the sines runs from -1 to 1, so weave runs from 0 to 1 and the grain
        // darkens a pixel by at most 2.5 percent. The pattern repeats every 6 pixels in both
        // directions, and alpha is left alone.
        const float weave = 0.5f + 0.5f * std::sin(p.x * kPi / 3) * std::sin(p.y * kPi / 3);
        const float k = 1 - 0.025f * weave;
        return Rgba{col.r * k, col.g * k, col.b * k, col.a};
    });
    c.Fill(InnerBand(tile, 3), Solid(Grey(0.82f)));
    // Stitches, with a faint pressed groove under them.
    c.Fill(Outline(RoundRect(24, 24, kC - 24, kC - 24, 18), 7), Solid(Grey(0.88f)));
    // The stitches follow the same rectangle and radius as the groove. At 4.5 pixels against 7
    // they leave 1.25 pixels of groove showing on each side.
    c.Fill(DashedRoundRect(24, 24, kC - 24, kC - 24, 18, 11, 8, 4.5f), Solid(Grey(0.58f)));
}

void Skin6Candy(Canvas& c) {
    const Sdf tile = Tile();
    c.Fill(tile, Solid(Grey(1)));
    // Diagonal stripes; 42 px divides the cell, so they run on across the
    // cells of a block.
    const Sdf stripes = [](Vec2 p) {
        // Folds x + y into 0 to 42, with the stripe's middle at 21. At {30, 40} the sum of 70
        // folds to 28, and 7 - 9 = -2 is negative, so the point is inside the stripe. At {0, 0}
        // the result is 21 - 9 = 12, outside.
        float t = std::fmod(p.x + p.y, 42.0f);
        // fmod keeps the sign of its input, so points with a negative sum would otherwise break
        // the even spacing.
        if (t < 0) {
            t += 42;
        }
        // One pixel straight across the stripe changes x + y by the square root of 2, so the
        // division turns the result into a distance in pixels, as smooth edges need.
        return (std::abs(t - 21) - 9) / std::numbers::sqrt2_v<float>;
    };
    c.Fill(Intersect(tile, stripes), Solid(Grey(0.84f)));
    c.Fill(InnerBand(tile, 6), Solid(Grey(0.90f)));
    c.Fill(InnerBand(tile, 2), Solid(Grey(0.80f)));
}

// Outlines match their skin's silhouette, 4 units wide, for hint outlines and
// shadow frames.
void Outline1(Canvas& c) {
    c.Fill(InnerBand(Tile(), kOutlineW), Solid(Grey(1)));
}
void Outline2(Canvas& c) {
    c.Fill(InnerBand(Tile(44), kOutlineW), Solid(Grey(1)));
}
// Repeats the rectangles of Skin3Gem. The frame is drawn along all four diagonals, while the skin
// itself puts a bright line on the upper two alone.
void Outline3(Canvas& c) {
    const float o0 = kTileInset, o1 = kC - kTileInset, i0 = 34, i1 = kC - 34;
    c.Fill(InnerBand(RoundRect(o0, o0, o1, o1, 16), kOutlineW), Solid(Grey(1)));
    c.Fill(Outline(RoundRect(i0, i0, i1, i1, 6), 5), Solid(Grey(1)));
    for (const auto& [a, b] : std::vector<std::pair<Vec2, Vec2>>{{{o0 + 6, o0 + 6}, {i0, i0}},
                                                                 {{o1 - 6, o0 + 6}, {i1, i0}},
                                                                 {{o1 - 6, o1 - 6}, {i1, i1}},
                                                                 {{o0 + 6, o1 - 6}, {i0, i1}}}) {
        c.Fill(Capsule(a, b, 5), Solid(Grey(1)));
    }
}
void Outline4(Canvas& c) {
    c.Fill(InnerBand(Circle({kC / 2, kC / 2}, 70), kOutlineW), Solid(Grey(1)));
    // The faint tile edge goes with the faint tile behind the ball in Skin4Bubble.
    c.Fill(InnerBand(Tile(), 3), Solid(Grey(1, 0.45f)));
}
void Outline5(Canvas& c) {
    // The inset of 10 is the tile's 6 plus half of the 8 pixel stroke, so the dashes cover the
    // same 6 to 14 pixels from the edge as the solid outlines. The radius of 32 is likewise the
    // pillow's 36 less 4.
    c.Fill(DashedRoundRect(10, 10, kC - 10, kC - 10, 32, 16, 9, kOutlineW), Solid(Grey(1)));
}
void Outline6(Canvas& c) {
    const Sdf tile = Tile();
    c.Fill(InnerBand(tile, kOutlineW), Solid(Grey(1)));
    // Same step of 42 and same middle of 21 as in Skin6Candy, so these stripes run along the
    // centre of the skin's own. They are narrower, 5 to each side instead of 9.
    const Sdf stripes = [](Vec2 p) {
        float t = std::fmod(p.x + p.y, 42.0f);
        if (t < 0) {
            t += 42;
        }
        return (std::abs(t - 21) - 5) / std::numbers::sqrt2_v<float>;
    };
    // The tile is inset by a further kOutlineW, which starts the stripes where the solid frame
    // ends instead of drawing over it.
    c.Fill(Intersect(Tile(kTileRadius, kTileInset + kOutlineW), stripes), Solid(Grey(1, 0.35f)));
}

// ----------------------------------------------------------- the board ----

constexpr float kBoardInset = 4;
constexpr float kBoardRadius = 26;

// The inset of 4 against the tile's 6 makes a board cell 2 pixels larger on each side, so a rim of
// the board stays visible around a block tile of the same scale.
void BoardCell(Canvas& c) {
    c.Fill(RoundRect(kBoardInset, kBoardInset, kC - kBoardInset, kC - kBoardInset, kBoardRadius),
           Solid(Grey(1)));
}
void BoardOutline(Canvas& c) {
    c.Fill(InnerBand(RoundRect(kBoardInset, kBoardInset, kC - kBoardInset, kC - kBoardInset,
                               kBoardRadius),
                     4),
           Solid(Grey(1)));
}
// The band covers 1 to 7 pixels from the sprite's edge and a block tile starts at 6, so 5 pixels
// stay in view. The radius grows by the same 5 that the inset shrinks, which keeps the corners
// concentric.
void ShadowOutline(Canvas& c) {
    // Just outside a block tile, so the shadow cell drawn over it leaves the
    // frame showing.
    c.Fill(InnerBand(RoundRect(1, 1, kC - 1, kC - 1, kTileRadius + 5), 6), Solid(Grey(1)));
}

// ------------------------------------------------------------------ UI ----

// Level grid tiles: 160 units at 2 px per unit. A raised face over a darker
// lip; the shadow is a separate image under it.
constexpr float kLevelPx = 320;
// Shares its top and sides with LevelBody but ends 12 pixels higher, at 294 against 306. That
// difference is the lip.
Sdf LevelFace() {
    return RoundRect(14, 10, kLevelPx - 14, kLevelPx - 26, 52);
}
Sdf LevelBody() {
    return RoundRect(14, 10, kLevelPx - 14, kLevelPx - 14, 52);
}

void LevelTile(Canvas& c) {
    // The body must go on first: the face covers all of it except the lip.
    c.Fill(LevelBody(), Solid(Grey(0.74f)));
    c.Fill(LevelFace(), Solid(Grey(1)));
}
void LevelShadow(Canvas& c) {
    c.Fill(RoundRect(18, 26, kLevelPx - 18, kLevelPx - 6, 52), Solid(Grey(0, 0.28f)), 1, 9);
}
void BtnOutline(Canvas& c) {
    // Follows the body rather than the face, so the frame takes in the lip as well.
    c.Fill(InnerBand(LevelBody(), 12), Solid(Grey(1)));
}

// Nine-slice pieces are drawn at one pixel per canvas unit: the game keeps
// the border's pixels at their size on the canvas.
void Button(Canvas& c) {
    const float s = 160;
    // Face and lip are the same 150 pixel high shape, 10 pixels apart, and together they fill the
    // sprite from edge to edge.
    c.Fill(RoundRect(0, 10, s, s, 40), Solid(Grey(0.74f)));
    c.Fill(RoundRect(0, 0, s, s - 10, 40), Solid(Grey(1)));
}
void ButtonFlat(Canvas& c) {
    c.Fill(RoundRect(0, 0, 160, 160, 40), Solid(Grey(1)));
}
void Panel(Canvas& c) {
    const float s = 192;
    // The margin of 24 pixels at the sides leaves room inside the sprite for the shadow to fade
    // out.
    c.Fill(RoundRect(24, 30, s - 24, s - 16, 44), Solid(Grey(0, 0.30f)), 1, 14);
    c.Fill(RoundRect(24, 22, s - 24, s - 26, 44), Solid(Grey(1)));
}
void PanelFrame(Canvas& c) {
    const float s = 192;
    // Uses the very rectangle and radius of the panel's face, so that the frame lies on its edge
    // when the two images are stacked.
    c.Fill(InnerBand(RoundRect(24, 22, s - 24, s - 26, 44), 6), Solid(Grey(1)));
}
void ButtonRound(Canvas& c) {
    c.Fill(Circle({120, 128}, 110), Solid(Grey(0.74f)));
    c.Fill(Circle({120, 116}, 110), Solid(Grey(1)));
}
void Badge(Canvas& c) {
    c.Fill(Circle({48, 48}, 46), Solid(Grey(1)));
    c.Fill(InnerBand(Circle({48, 48}, 46), 4), Solid(Grey(0.85f)));
}
void Toggle(Canvas& c) {
    // Switch track with its knob on the right (mirror for off).
    c.Fill(RoundRect(4, 4, 188, 100, 48), Solid(Grey(1)));
    // Track and knob are both white, so this soft shadow and the grey rim are what set the knob
    // apart. The knob, 38 in radius, keeps 10 pixels from the track's edge at the top, bottom and
    // right.
    c.Fill(Circle({140, 56}, 40), Solid(Grey(0, 0.18f)), 1, 5);
    c.Fill(Circle({140, 52}, 38), Solid(Grey(1)));
    c.Fill(InnerBand(Circle({140, 52}, 38), 3), Solid(Grey(0.82f)));
}

// ---------------------------------------------------------------- icons ----
// 64 units square at 2 px per unit, strokes 6.5 units, round caps.

const Paint kWhite = Solid(Grey(1));

void IconHint(Canvas& c) {
    const Vec2 h{64, 54};
    Sdf bulb = Union(Circle(h, 30), Polygon({{42, 70}, {86, 70}, {78, 92}, {50, 92}}));
    // The glint is cut out of the bulb, so the background shows through it and it needs no second
    // colour.
    bulb = Subtract(bulb, Arc(h, 18, Deg(195), Deg(255), 7));
    c.Fill(bulb, kWhite);
    c.Fill(Capsule({52, 102}, {76, 102}, 10), kWhite);
    c.Fill(Capsule({57, 116}, {71, 116}, 9), kWhite);
    // The rays start 42 pixels from the bulb's centre. With the bulb's radius of 30 and a round
    // cap of 4.5, a gap of 7.5 pixels is left.
    for (float a : {-90.0f, -35.0f, -145.0f}) {
        c.Fill(Capsule(Polar(h, 42, Deg(a)), Polar(h, 52, Deg(a)), 9), kWhite);
    }
}

void IconReset(Canvas& c) {
    const Vec2 m{64, 68};
    // The arc sweeps 285 degrees and leaves a gap of 75 at the top, where the arrowhead at a0
    // points.
    const float r = 38, a0 = Deg(-50), a1 = Deg(235);
    c.Fill(Arc(m, r, a0, a1, kIconStroke), kWhite);
    const Vec2 end = Polar(m, r, a0);
    const Vec2 radial{std::cos(a0), std::sin(a0)};
    // The direction in which the angle falls, away from the arc and into the gap. At -50 degrees
    // the arc ends near {88.4, 38.9}, and 19 pixels along the tangent put the arrow's tip near
    // {73.9, 26.7}, before the growth by 3.
    const Vec2 tangent{std::sin(a0), -std::cos(a0)};  // counter-clockwise on screen
    c.Fill(Grow(Polygon({end + tangent * 19, end + radial * 17 - tangent * 5,
                         end - radial * 17 - tangent * 5}),
                3),
           kWhite);
}

void IconNext(Canvas& c) {
    c.Fill(Polyline({{50, 26}, {88, 64}, {50, 102}}, 15), kWhite);
}
// The mirror image of IconNext about x = 64: 50 becomes 78 and 88 becomes 40. Edit the two
// together.
void IconPrev(Canvas& c) {
    c.Fill(Polyline({{78, 26}, {40, 64}, {78, 102}}, 15), kWhite);
}
void IconBack(Canvas& c) {
    c.Fill(Union(Capsule({30, 64}, {102, 64}, kIconStroke),
                 Polyline({{60, 32}, {28, 64}, {60, 96}}, kIconStroke)),
           kWhite);
}

// A circle with a pointed cap whose sides touch it as tangents, so there is no kink where they
// meet. The radius must be above zero, because r is divided by a distance derived from it.
Sdf Drop(Vec2 centre, float r) {
    const float d = r * 2.1f;
    const Vec2 tip{centre.x, centre.y - d};
    // The angle at the centre between the tip and each touching point, about 61.6 degrees for any
    // radius. With r = 28 the tip is 58.8 pixels above the centre, and the sides touch 24.6 pixels
    // out and 13.3 up.
    const float phi = std::acos(r / d);
    return Union(Circle(centre, r),
                 Polygon({tip,
                          {centre.x + r * std::sin(phi), centre.y - r * std::cos(phi)},
                          {centre.x - r * std::sin(phi), centre.y - r * std::cos(phi)}}));
}

void IconPalette(Canvas& c) {
    const Sdf big = Drop({56, 80}, 28);
    c.Fill(Subtract(big, Arc({56, 80}, 17, Deg(100), Deg(165), 6)), kWhite);
    c.Fill(Drop({100, 52}, 15), kWhite);
    c.Fill(Drop({98, 104}, 12), kWhite);
}

void IconSkin(Canvas& c) {
    Sdf shirt = Grow(Polygon({{42, 26},
                              {86, 26},
                              {112, 44},
                              {102, 62},
                              {90, 56},
                              {90, 104},
                              {38, 104},
                              {38, 56},
                              {26, 62},
                              {16, 44}}),
                     5);
    // The collar is cut after the shirt has been grown by 5; the other way round, the growth would
    // eat into the hole.
    shirt = Subtract(shirt, Circle({64, 18}, 15));
    c.Fill(shirt, kWhite);
}

void IconCamera(Canvas& c) {
    Sdf body = Union(RoundRect(12, 38, 116, 106, 16), RoundRect(42, 24, 86, 48, 8));
    body = Subtract(body, Circle({64, 72}, 25));
    body = Subtract(body, Circle({98, 54}, 5));
    c.Fill(body, kWhite);
    // The lens goes on after the hole of radius 25 is cut, which leaves a clear ring 10 pixels
    // wide around it.
    c.Fill(Circle({64, 72}, 15), kWhite);
}

void IconShare(Canvas& c) {
    const Vec2 a{92, 30}, b{36, 64}, d{92, 98};
    c.Fill(Union({Circle(a, 15), Circle(b, 15), Circle(d, 15), Capsule(a, b, 9), Capsule(b, d, 9)}),
           kWhite);
}

void IconSettings(Canvas& c) {
    const Vec2 m{64, 64};
    std::vector<Sdf> parts{Circle(m, 38)};
    for (int k = 0; k < 8; ++k) {
        // Each tooth is the one at twelve o'clock turned about the centre. Its foot at y = 34 lies
        // inside the disc, whose top is at 26, so the teeth join it without a seam.
        parts.push_back(Rotate(RoundRect(54, 8, 74, 34, 5), m, Deg(45.0f * static_cast<float>(k))));
    }
    c.Fill(Subtract(Union(std::move(parts)), Circle(m, 16)), kWhite);
}

void IconMusic(Canvas& c) {
    // The beam runs from x = 51 to 113, the outer edges of the two 10 pixel stems at 56 and 108,
    // so it ends flush with them.
    Sdf note = Union({Rotate(Ellipse({42, 98}, 17, 12), {42, 98}, Deg(-22)),
                      Rotate(Ellipse({94, 86}, 17, 12), {94, 86}, Deg(-22)),
                      Capsule({56, 94}, {56, 32}, 10), Capsule({108, 82}, {108, 20}, 10),
                      Polygon({{51, 26}, {113, 12}, {113, 32}, {51, 46}})});
    c.Fill(note, kWhite);
}

void IconSound(Canvas& c) {
    c.Fill(Grow(Polygon({{20, 50}, {40, 50}, {64, 28}, {64, 100}, {40, 78}, {20, 78}}), 4), kWhite);
    c.Fill(Arc({66, 64}, 22, Deg(-45), Deg(45), 10), kWhite);
    c.Fill(Arc({66, 64}, 42, Deg(-48), Deg(48), 10), kWhite);
}

void IconNotification(Canvas& c) {
    Sdf bell = Union({Circle({64, 52}, 30), Polygon({{34, 52}, {94, 52}, {102, 90}, {26, 90}}),
                      RoundRect(16, 84, 112, 98, 7), Circle({64, 18}, 8)});
    c.Fill(bell, kWhite);
    // The clapper is the part of a circle below y = 103, which leaves 5 pixels between it and the
    // bell's rim at 98.
    c.Fill(Intersect(Circle({64, 106}, 12), RoundRect(40, 103, 88, 130, 0)), kWhite);
}

void IconNight(Canvas& c) {
    c.Fill(Subtract(Circle({58, 68}, 44), Circle({88, 44}, 38)), kWhite);
    // A four-pointed star from eight corners: tips at distance s, and notches at 0.28 s on both
    // axes between them. The two sparkles below fit inside the circle cut from the moon, so they
    // do not touch the crescent.
    auto sparkle = [&](Vec2 p, float s) {
        c.Fill(Grow(Polygon({{p.x, p.y - s},
                             {p.x + s * 0.28f, p.y - s * 0.28f},
                             {p.x + s, p.y},
                             {p.x + s * 0.28f, p.y + s * 0.28f},
                             {p.x, p.y + s},
                             {p.x - s * 0.28f, p.y + s * 0.28f},
                             {p.x - s, p.y},
                             {p.x - s * 0.28f, p.y - s * 0.28f}}),
                    1),
               kWhite);
    };
    sparkle({98, 30}, 12);
    sparkle({112, 60}, 8);
}

void IconDay(Canvas& c) {
    const Vec2 m{64, 64};
    c.Fill(Circle(m, 25), kWhite);
    for (int k = 0; k < 8; ++k) {
        const float a = Deg(45.0f * static_cast<float>(k));
        c.Fill(Capsule(Polar(m, 38, a), Polar(m, 52, a), 11), kWhite);
    }
}

void IconLock(Canvas& c) {
    c.Fill(
        Union({Arc({64, 52}, 24, Deg(180), Deg(360), kIconStroke),
               Capsule({40, 52}, {40, 66}, kIconStroke), Capsule({88, 52}, {88, 66}, kIconStroke)}),
        kWhite);
    // The body starts at y = 60 while the shackle's legs run down to 66, so the two fills overlap
    // and no gap shows.
    Sdf body = RoundRect(24, 60, 104, 116, 14);
    body = Subtract(body, Union(Circle({64, 82}, 9), Capsule({64, 84}, {64, 98}, 8)));
    c.Fill(body, kWhite);
}

// Ten corners alternate between the outer and inner radius, starting straight up. Both radii must
// be larger than round.
Sdf Star(Vec2 m, float outer, float inner, float round) {
    std::vector<Vec2> pts;
    for (int k = 0; k < 10; ++k) {
        const float a = Deg(-90 + 36.0f * static_cast<float>(k));
        // The radii are cut by round first because Grow adds it back while rounding the tips. For
        // IconStar, 58 - 6 = 52 is drawn and then grown to 58 again.
        pts.push_back(Polar(m, (k % 2 == 0 ? outer : inner) - round, a));
    }
    return Grow(Polygon(std::move(pts)), round);
}

void IconStar(Canvas& c) {
    c.Fill(Star({64, 68}, 58, 25, 6), kWhite);
}
void IconCheck(Canvas& c) {
    c.Fill(Polyline({{24, 66}, {52, 94}, {104, 38}}, 16), kWhite);
}
void IconClose(Canvas& c) {
    c.Fill(Union(Capsule({34, 34}, {94, 94}, 16), Capsule({94, 34}, {34, 94}, 16)), kWhite);
}
void IconPlay(Canvas& c) {
    c.Fill(Grow(Polygon({{46, 30}, {46, 98}, {100, 64}}), 7), kWhite);
}

void IconVideo(Canvas& c) {
    c.Fill(
        Subtract(RoundRect(12, 26, 116, 102, 18), Grow(Polygon({{54, 46}, {54, 82}, {84, 64}}), 3)),
        kWhite);
}

void IconTrophy(Canvas& c) {
    // The half circle has the width of the rectangle above it, 32 to 96, and starts at y = 40, 2
    // pixels before the rectangle ends, so the bowl has no seam.
    const Sdf bowl = Union(RoundRect(32, 16, 96, 42, 4),
                           Intersect(Circle({64, 40}, 32), RoundRect(20, 40, 108, 80, 0)));
    c.Fill(Union({bowl, Arc({32, 42}, 15, Deg(90), Deg(270), 9),
                  Arc({96, 42}, 15, Deg(-90), Deg(90), 9), RoundRect(57, 66, 71, 94, 3),
                  RoundRect(36, 92, 92, 110, 7)}),
           kWhite);
    // Painted in a darker grey instead of being cut out, so it takes the tint as a deeper shade of
    // the cup.
    c.Fill(Star({64, 40}, 13, 5.5f, 1.5f), Solid(Grey(0.75f)));
}

void IconLeaderboard(Canvas& c) {
    c.Fill(Union({RoundRect(12, 62, 44, 112, 7), RoundRect(48, 26, 80, 112, 7),
                  RoundRect(84, 78, 116, 112, 7)}),
           kWhite);
}

void IconCloud(Canvas& c) {
    // The flat base spans 22 to 118, exactly the left edge of the first circle and the right edge
    // of the last.
    c.Fill(Union({Circle({46, 70}, 24), Circle({74, 56}, 30), Circle({98, 76}, 20),
                  RoundRect(22, 66, 118, 98, 16)}),
           kWhite);
}

void IconHome(Canvas& c) {
    const Sdf house = Grow(
        Polygon({{64, 20}, {112, 62}, {100, 62}, {100, 106}, {28, 106}, {28, 62}, {16, 62}}), 4);
    // The door runs on to y = 120, past the house's bottom at 110, so it is open at the foot.
    c.Fill(Subtract(house, RoundRect(54, 76, 74, 120, 6)), kWhite);
}

void IconLanguage(Canvas& c) {
    const Vec2 m{64, 64};
    const Sdf globe = Circle(m, 44);
    // The lines of latitude are the long sides of a rectangle at y = 40 and 88, clipped to the
    // globe. Its short sides touch the globe at x = 20 and 108 and disappear in the ring.
    c.Fill(Union({Outline(globe, 10), Intersect(Grow(globe, -1), Outline(Ellipse(m, 18, 44), 8)),
                  Intersect(globe, Capsule({20, 64}, {108, 64}, 8)),
                  Intersect(globe, Outline(RoundRect(20, 40, 108, 88, 0), 7))}),
           kWhite);
}

// ---------------------------------------------------------- effects etc ----

void Finger(Canvas& c) {
    // A hand pointing up; the game tints it to a skin tone. White skin,
    // mid-grey contour and creases, so the tint gives a darker outline.
    const Sdf index = Capsule({78, 30}, {78, 104}, 34);
    const Sdf palm = RoundRect(58, 84, 154, 176, 36);
    const Sdf middle = Capsule({103, 84}, {103, 112}, 30);
    const Sdf ring = Capsule({127, 92}, {127, 118}, 28);
    const Sdf little = Capsule({148, 104}, {148, 126}, 22);
    // The thumb folds across the front of the fist.
    const Sdf thumb = Capsule({62, 118}, {100, 134}, 30);
    const Sdf hand = Union({index, palm, middle, ring, little, thumb});
    const Paint skin = Linear({50, 0}, {170, 0}, {{0, Grey(1)}, {1, Grey(0.88f)}});
    const Paint contour = Solid(Grey(0.42f));
    // The hand grown by 7 is filled first, and the hand itself then covers all but a rim 7 pixels
    // wide.
    c.Fill(Grow(hand, 7), contour);
    c.Fill(hand, skin);
    const Paint crease = Solid(Grey(0.58f));
    // The creases sit where neighbouring fingers overlap: the index reaches x = 95 and the middle
    // finger starts at 88, so the line goes at 91. Without them the union would read as one white
    // shape.
    c.Fill(Capsule({91, 80}, {91, 100}, 4), crease);
    c.Fill(Capsule({115, 90}, {115, 108}, 4), crease);
    c.Fill(Capsule({138, 102}, {138, 116}, 4), crease);
    // The thumb is already part of the hand, so it is drawn again over a slightly larger crease
    // shape to stand out against the palm.
    c.Fill(Grow(thumb, 4), crease);
    c.Fill(thumb, skin);
    // The nail.
    c.Fill(RoundRect(68, 20, 88, 44, 9), Solid(Grey(0.95f)));
    c.Fill(Outline(RoundRect(68, 20, 88, 44, 9), 3), Solid(Grey(0.68f)));
}

void ClearBurst(Canvas& c) {
    const Vec2 m{128, 128};
    c.Fill(Outline(Circle(m, 96), 30), Solid(Grey(1, 0.35f)), 1, 10);
    c.Fill(Outline(Circle(m, 96), 12), Solid(Grey(1)));
    for (int k = 0; k < 12; ++k) {
        // The offset of 15 degrees keeps the long rays off the axes. Their ends at 126 plus a cap
        // of 3 would pass the canvas half-width of 128; at 15 degrees they reach about 124.7.
        const float a = Deg(15 + 30.0f * static_cast<float>(k));
        const bool longRay = k % 2 == 0;
        c.Fill(Capsule(Polar(m, 112, a), Polar(m, longRay ? 126 : 120, a), 6), Solid(Grey(1)));
    }
    for (int k = 0; k < 6; ++k) {
        const float a = Deg(60.0f * static_cast<float>(k));
        c.Fill(Star(Polar(m, 72, a), 10, 4, 1.5f), Solid(Grey(1, 0.9f)));
    }
}

// Alpha falls to zero at 31 pixels, the radius of the circle itself, so no hard rim shows.
void Particle(Canvas& c) {
    c.Fill(
        Circle({32, 32}, 31),
        Radial(
            {32, 32}, 31,
            {{0, Grey(1, 1)}, {0.25f, Grey(1, 0.85f)}, {0.6f, Grey(1, 0.25f)}, {1, Grey(1, 0)}}));
}

void Stamp(Canvas& c) {
    const Vec2 m{96, 96};
    const float tilt = Deg(-14);
    // The stamp is finished on a canvas of its own, so the worn specks are erased from the
    // complete ink before it is laid on the target.
    Canvas ink(c.Width(), c.Height());
    ink.Fill(Outline(Circle(m, 82), 10), kWhite);
    ink.Fill(Outline(Circle(m, 66), 4), kWhite);
    ink.Fill(Rotate(Star(m, 44, 19, 4), m, tilt), kWhite);
    for (int k = 0; k < 10; ++k) {
        // The dots sit at 74, midway between the rings at 66 and 82. They are placed one by one,
        // so the tilt is added to each angle.
        const float a = Deg(18 + 36.0f * static_cast<float>(k)) + tilt;
        ink.Fill(Circle(Polar(m, 74, a), 2.5f), kWhite);
    }
    // Worn ink: a fixed speckle in 3-pixel grains, so the stamp looks pressed
    // rather than printed.
    ink.Erase(
        [](Vec2 p) {
            const int gx = static_cast<int>(p.x / 3), gy = static_cast<int>(p.y / 3);
            // A negative value means inside the shape, so about 9 percent of the grains are
            // erased, at a strength of 0.6. The seed is fixed; a new one moves the specks.
            return Noise(gx, gy, 7) < 0.09f ? -1.0f : 1.0f;
        },
        0.6f);
    c.Composite(ink);
}

// Sizes must agree with the pixel coordinates written into each drawing function, since apart from
// Stamp the functions here do not ask the canvas for its size.
std::vector<SpriteInfo> Build() {
    std::vector<SpriteInfo> s;
    const int cell = kCellPx;
    const char* skinUse[6] = {
        "block cell skin 1: flat tile",       "block cell skin 2: glossy jelly",
        "block cell skin 3: bevelled gem",    "block cell skin 4: bubble in a faint tile",
        "block cell skin 5: stitched pillow", "block cell skin 6: candy stripes"};
    // skinUse, skins and outlines run in parallel: entry i describes the sprites numbered i + 1,
    // so a new skin needs a place in all three and a higher count in both loops.
    void (*skins[6])(Canvas&) = {Skin1Flat,   Skin2Jelly,  Skin3Gem,
                                 Skin4Bubble, Skin5Pillow, Skin6Candy};
    void (*outlines[6])(Canvas&) = {Outline1, Outline2, Outline3, Outline4, Outline5, Outline6};
    for (int i = 0; i < 6; ++i) {
        s.push_back({"skin" + std::to_string(i + 1), cell, cell, 0, skinUse[i], skins[i]});
    }
    for (int i = 0; i < 6; ++i) {
        s.push_back({"skinoutline" + std::to_string(i + 1), cell, cell, 0,
                     "outline of skin " + std::to_string(i + 1) + " (hint outlines, shadow frames)",
                     outlines[i]});
    }
    s.push_back({"board_cell", cell, cell, 0,
                 "empty board cell, tinted STEP0 (or a preset strength)", BoardCell});
    s.push_back(
        {"board_outline", cell, cell, 0, "board cell outline, tinted OUTLINE", BoardOutline});
    s.push_back({"shadow_outline", cell, cell, 0,
                 "frame of a block's shadow cell, tinted OUTLINE_BLOCK", ShadowOutline});
    s.push_back({"level_tile", 320, 320, 0,
                 "level grid button face (image 1, level colour; image 2 greyed when locked)",
                 LevelTile});
    s.push_back({"level_shadow", 320, 320, 0,
                 "level grid button's own image: soft shadow under the tile", LevelShadow});
    s.push_back(
        {"btn_outline", 320, 320, 0, "frame on the first uncleared level's tile", BtnOutline});
    // The border of 52 must hold the whole curve of the corners. At the bottom that is the lip of
    // 10 plus the radius of 40, so 50 pixels, and the stretched middle has straight edges.
    s.push_back({"button", 160, 160, 52, "raised button background with a lip", Button});
    s.push_back({"button_flat", 160, 160, 52, "flat rounded button background", ButtonFlat});
    s.push_back({"button_round", 240, 240, 0, "round raised icon button (120 units)", ButtonRound});
    // By the same rule, the face's lower corners take 26 + 44 = 70 pixels, within the border of
    // 76.
    s.push_back({"panel", 192, 192, 76, "dialog panel with its drop shadow", Panel});
    s.push_back(
        {"panel_frame", 192, 192, 76, "frame drawn over a panel in an accent colour", PanelFrame});
    s.push_back({"badge", 96, 96, 0, "round counter badge (hint count)", Badge});
    s.push_back({"toggle", 192, 104, 0,
                 "settings switch track and knob (knob right: on; mirrored: off)", Toggle});
    struct Icon {
        const char* name;
        const char* use;
        void (*draw)(Canvas&);
    };
    const Icon icons[] = {
        {"icon_hint", "hint (light bulb)", IconHint},
        {"icon_reset", "reset (circular arrow)", IconReset},
        {"icon_prev", "previous level", IconPrev},
        {"icon_next", "next level", IconNext},
        {"icon_palette", "palette change (paint drops)", IconPalette},
        {"icon_skin", "skins (shirt)", IconSkin},
        {"icon_camera", "screenshot (camera)", IconCamera},
        {"icon_share", "share", IconShare},
        {"icon_back", "back", IconBack},
        {"icon_settings", "settings (gear)", IconSettings},
        {"icon_music", "music", IconMusic},
        {"icon_sound", "sound effects (speaker)", IconSound},
        {"icon_notification", "notifications (bell)", IconNotification},
        {"icon_night", "night mode (moon)", IconNight},
        {"icon_day", "day mode (sun)", IconDay},
        {"icon_lock", "locked", IconLock},
        {"icon_star", "star", IconStar},
        {"icon_check", "done / confirm", IconCheck},
        {"icon_close", "close", IconClose},
        {"icon_play", "play", IconPlay},
        {"icon_video", "rewarded video", IconVideo},
        {"icon_trophy", "achievements (trophy)", IconTrophy},
        {"icon_leaderboard", "leaderboard", IconLeaderboard},
        {"icon_cloud", "cloud save", IconCloud},
        {"icon_home", "main menu (home)", IconHome},
        {"icon_language", "language (globe)", IconLanguage},
    };
    for (const Icon& icon : icons) {
        s.push_back({icon.name, 128, 128, 0, std::string("icon: ") + icon.use, icon.draw});
    }
    s.push_back({"finger", 192, 192, 0,
                 "pointing hand of the guide and automatic play, tinted skin tone", Finger});
    s.push_back(
        {"clear_burst", 256, 256, 0, "\"ClearImage\" level clear ring, tinted STEP3", ClearBurst});
    s.push_back({"particle", 64, 64, 0, "soft round particle (falling stars, sparkles)", Particle});
    s.push_back({"stamp", 192, 192, 0, "attendance card stamp", Stamp});
    AddSettingsSprites(s);
    AppendMenuSprites(s);
    AddAccessSprites(s);
    return s;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep
// references to its entries.
const std::vector<SpriteInfo>& Catalogue() {
    static const std::vector<SpriteInfo> all = Build();
    return all;
}

// Each call draws afresh on a new canvas; nothing is cached.
Canvas Render(const SpriteInfo& sprite) {
    Canvas c(sprite.width, sprite.height);
    sprite.draw(c);
    return c;
}

}  // namespace vemo::art
