#include "tools/art/MenuSprites.h"

#include <cmath>
#include <numbers>

namespace vemo::art {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Sdf Band(const Sdf& s, float w) {
    return Intersect(s, Outline(s, 2 * w));
}

// The logo: three translucent tiles of the game's strengths laid over each
// other, the overlaps deepening as the colours add up, like blocks on the
// board. Drawn in colour (it is not tinted).
void TitleLogo(Canvas& c) {
    const float s = 400;
    const Rgba coral = Hex(0xFF7A70), gold = Hex(0xF5C542), blue = Hex(0x4FA3F0);
    const Sdf a = RoundRect(40, 70, 250, 280, 44);
    const Sdf b = RoundRect(150, 40, 360, 250, 44);
    const Sdf d = RoundRect(95, 160, 305, 370, 44);
    // Soft shadow under the whole stack.
    c.Fill(Translate(Union({a, b, d}), {0, 12}), Solid(Grey(0, 0.25f)), 1, 14);
    c.Fill(a, Solid(coral), 0.88f);
    c.Fill(b, Solid(gold), 0.80f);
    c.Fill(d, Solid(blue), 0.78f);
    // A bright rim and a glint on each tile.
    for (const Sdf& t : {a, b, d}) {
        c.Fill(Band(t, 6), Solid(Grey(1, 0.55f)));
    }
    c.Fill(Capsule({80, 110}, {130, 96}, 14), Solid(Grey(1, 0.7f)));
    c.Fill(Capsule({190, 80}, {240, 66}, 14), Solid(Grey(1, 0.7f)));
    c.Fill(Capsule({135, 200}, {185, 186}, 14), Solid(Grey(1, 0.7f)));
    (void)s;
}

// The pack button's emblem: a small board of four cells with one strong
// cell, white and grey so that the pack's colour tints it.
void PackEmblem(Canvas& c) {
    const float s = 300;
    c.Fill(RoundRect(10, 16, s - 10, s - 4, 60), Solid(Grey(0.72f)));
    c.Fill(RoundRect(10, 6, s - 10, s - 16, 60), Solid(Grey(1)));
    const float cell = 96, gap = 14, x0 = (s - 2 * cell - gap) / 2, y0 = x0 - 6;
    const float tones[4] = {0.80f, 0.88f, 0.88f, 0.70f};
    for (int k = 0; k < 4; ++k) {
        const float x = x0 + static_cast<float>(k % 2) * (cell + gap);
        const float y = y0 + static_cast<float>(k / 2) * (cell + gap);
        c.Fill(RoundRect(x, y, x + cell, y + cell, 20), Solid(Grey(tones[k])));
    }
    c.Fill(Capsule({x0 + 22, y0 + 24}, {x0 + 52, y0 + 16}, 10), Solid(Grey(1, 0.9f)));
}

// A day of the attendance card: a card with a dashed ring where the stamp
// lands.
void DaySlot(Canvas& c) {
    const float w = 360, h = 400;
    c.Fill(RoundRect(8, 16, w - 8, h - 6, 44), Solid(Grey(0, 0.18f)), 1, 8);
    c.Fill(RoundRect(8, 8, w - 8, h - 14, 44), Solid(Grey(1)));
    c.Fill(Band(RoundRect(8, 8, w - 8, h - 14, 44), 5), Solid(Grey(0.86f)));
    const Vec2 m{w / 2, 180};
    const float r = 132, dash = 2 * kPi * r / 28;
    (void)dash;
    for (int k = 0; k < 28; ++k) {
        const float a0 = 2 * kPi * static_cast<float>(k) / 28;
        c.Fill(Arc(m, r, a0, a0 + 2 * kPi / 28 * 0.55f, 6), Solid(Grey(0.80f)));
    }
}

// The face of a day not stamped yet: a soft disc for its number.
void DayFace(Canvas& c) {
    const Vec2 m{120, 120};
    c.Fill(Circle(m, 112), Radial({104, 98}, 130, {{0, Grey(1)}, {1, Grey(0.86f)}}));
    c.Fill(Band(Circle(m, 112), 4), Solid(Grey(0.78f)));
}

// The loading spinner: an arc that fades along its length.
void Spinner(Canvas& c) {
    const Vec2 m{128, 128};
    const int steps = 24;
    for (int k = 0; k < steps; ++k) {
        const float t = static_cast<float>(k) / steps;
        const float a0 = -kPi / 2 + t * 1.6f * kPi;
        c.Fill(Arc(m, 92, a0, a0 + 1.6f * kPi / steps + 0.02f, 24),
               Solid(Grey(1, 0.15f + 0.85f * t)));
    }
    c.Fill(Circle({128 + 92 * std::cos(-kPi / 2 + 1.6f * kPi),
                   128 + 92 * std::sin(-kPi / 2 + 1.6f * kPi)},
                  12),
           Solid(Grey(1)));
}

// The saved games: two save disks, one stacked behind the other, so that
// the button reads as "your saves" beside the cloud's sync.
void IconSaves(Canvas& c) {
    const Sdf disk = Grow(Polygon({{19, 43}, {79, 43}, {89, 53}, {89, 113}, {19, 113}}), 5);
    const Sdf holes = Union(RoundRect(31, 48, 67, 65, 4), Circle({54, 91}, 11));
    const Sdf behind = Subtract(Translate(disk, {18, -18}), Grow(disk, 6));
    c.Fill(Union(behind, Subtract(disk, holes)), Solid(Grey(1)));
}

}  // namespace

void AppendMenuSprites(std::vector<SpriteInfo>& s) {
    s.push_back({"title_logo", 400, 400, 0, "title logo: three mixing tiles (in colour, untinted)",
                 TitleLogo});
    s.push_back({"pack_emblem", 300, 300, 0, "main menu pack button emblem, tinted the pack colour",
                 PackEmblem});
    s.push_back(
        {"day_slot", 360, 400, 0, "attendance day marker: card with the stamp ring", DaySlot});
    s.push_back({"day_face", 240, 240, 0,
                 "attendance day marker face under the day number (clear once stamped)", DayFace});
    s.push_back({"spinner", 256, 256, 0, "loading spinner of the cloud sync cover", Spinner});
    s.push_back(
        {"icon_saves", 128, 128, 0, "icon: saved games (two stacked save disks)", IconSaves});
}

}  // namespace vemo::art
