#include "tools/art/AccessSprites.h"

#include <cmath>
#include <numbers>

namespace vemo::art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kStroke = 13;  // the icons' stroke, as the other tool bar icons

// A hooked arrow: a half-turn arc over the icon with the head at its left
// end (undo), mirrored for redo.
void HookArrow(Canvas& c, bool mirrored) {
    auto x = [mirrored](float v) { return mirrored ? 128 - v : v; };
    const Vec2 m{64, 70};
    const float r = 30;
    // The hook: from the left end of the arc round over the top to the
    // right, then straight down-left as the tail.
    const Sdf arc = Arc({x(m.x), m.y}, r, -kPi, 0, kStroke);  // over the top
    const Sdf tail = Capsule({x(m.x + r), m.y}, {x(m.x + r - 4), m.y + 22}, kStroke);
    const Vec2 tip{x(m.x - r), m.y + 26};
    const Sdf head =
        Grow(Polygon({tip, {x(m.x - r - 20), m.y - 2}, {x(m.x - r + 20), m.y - 2}}), 3);
    c.Fill(Union({arc, tail, head}), Solid(Grey(1)));
}

void IconUndo(Canvas& c) {
    HookArrow(c, false);
}
void IconRedo(Canvas& c) {
    HookArrow(c, true);
}

// The focus ring: a bright band between two dark edges, so that it reads on
// light buttons, on the day board and on the night board alike. Nine-slice
// with a 40-pixel border; the middle is clear.
constexpr float kRing = 128;
void FocusRing(Canvas& c) {
    const Sdf outer = RoundRect(2, 2, kRing - 2, kRing - 2, 26);
    c.Fill(Intersect(outer, Outline(outer, 20)), Solid(Hex(0x1C2340)));
    const Sdf middle = RoundRect(6, 6, kRing - 6, kRing - 6, 22);
    c.Fill(Intersect(middle, Outline(middle, 10)), Solid(Hex(0xFFB020)));
}

// The frame around the hint outline of the block in hand (or in focus),
// so that its outline stands out from the other revealed ones: a white band
// inside a dark edge, square-cornered like the board. Nine-slice, 40 pixels.
void HintFrame(Canvas& c) {
    const Sdf outer = RoundRect(2, 2, kRing - 2, kRing - 2, 14);
    c.Fill(Intersect(outer, Outline(outer, 18)), Solid(Hex(0x1C2340, 0.9f)));
    const Sdf inner = RoundRect(6, 6, kRing - 6, kRing - 6, 10);
    c.Fill(Intersect(inner, Outline(inner, 8)), Solid(Grey(1)));
}

// Strength marks: one, two or three dots on a cell, so that a strength is
// told by its shape and not only by its shade. Each dot is white inside a
// dark ring, which reads on the lightest and the fullest colour alike; the
// dots sit on a diagonal from the bottom left, inside every skin's face.
constexpr float kMarkCell = 168;  // a cell sprite, two pixels a canvas unit
constexpr float kDot = 18, kRingW = 6;
void Dots(Canvas& c, int count) {
    const Vec2 m{kMarkCell / 2, kMarkCell / 2};
    const float step = 40;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) - static_cast<float>(count - 1) / 2;
        const Vec2 at{m.x + t * step, m.y - t * step};
        c.Fill(Circle(at, kDot + kRingW), Solid(Hex(0x1C2340, 0.85f)));
        c.Fill(Circle(at, kDot), Solid(Grey(1)));
    }
}
void Mark1(Canvas& c) {
    Dots(c, 1);
}
void Mark2(Canvas& c) {
    Dots(c, 2);
}
void Mark3(Canvas& c) {
    Dots(c, 3);
}
// The settings row's icon: the three marks side by side.
void IconMarks(Canvas& c) {
    for (int i = 0; i < 3; ++i) {
        const float x = 26 + 38 * static_cast<float>(i);
        for (int j = 0; j <= i; ++j) {
            c.Fill(Circle({x, 100 - 30 * static_cast<float>(j)}, 12), Solid(Grey(1)));
        }
    }
}

}  // namespace

void AddAccessSprites(std::vector<SpriteInfo>& s) {
    s.push_back({"icon_undo", 128, 128, 0, "icon: undo the last move", IconUndo});
    s.push_back({"icon_redo", 128, 128, 0, "icon: redo the move undone", IconRedo});
    s.push_back({"focus_ring", static_cast<int>(kRing), static_cast<int>(kRing), 40,
                 "keyboard focus ring (nine-slice) around the focused button or block", FocusRing});
    s.push_back({"hint_frame", static_cast<int>(kRing), static_cast<int>(kRing), 40,
                 "frame (nine-slice) around the hint outline of the block carried or in focus",
                 HintFrame});
    const int cell = static_cast<int>(kMarkCell);
    s.push_back({"mark1", cell, cell, 0, "strength mark: one dot (strength 1)", Mark1});
    s.push_back({"mark2", cell, cell, 0, "strength mark: two dots (strength 2)", Mark2});
    s.push_back({"mark3", cell, cell, 0, "strength mark: three dots (strength 3)", Mark3});
    s.push_back(
        {"icon_marks", 128, 128, 0, "icon: strength marks (one, two, three dots)", IconMarks});
}

}  // namespace vemo::art
