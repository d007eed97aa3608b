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

}  // namespace

void AddAccessSprites(std::vector<SpriteInfo>& s) {
    s.push_back({"icon_undo", 128, 128, 0, "icon: undo the last move", IconUndo});
    s.push_back({"icon_redo", 128, 128, 0, "icon: redo the move undone", IconRedo});
    s.push_back({"focus_ring", static_cast<int>(kRing), static_cast<int>(kRing), 40,
                 "keyboard focus ring (nine-slice) around the focused button or block", FocusRing});
}

}  // namespace vemo::art
