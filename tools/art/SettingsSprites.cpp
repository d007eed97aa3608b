#include "tools/art/SettingsSprites.h"

#include <numbers>

namespace vemo::art {

namespace {

// A skin entry is a 440-unit card drawn at one pixel per unit, with the
// same raised face over a darker lip as the game's buttons.
constexpr float kCard = 440;
constexpr float kLip = 14;
constexpr float kRadius = 56;

Sdf CardFace() {
    return RoundRect(8, 6, kCard - 8, kCard - 8 - kLip, kRadius);
}
Sdf CardBody() {
    return RoundRect(8, 6, kCard - 8, kCard - 8, kRadius);
}

void SkinCard(Canvas& c) {
    c.Fill(RoundRect(12, 18, kCard - 12, kCard - 2, kRadius), Solid(Grey(0, 0.22f)), 1, 6);
    c.Fill(CardBody(), Solid(Grey(0.80f)));
    c.Fill(CardFace(), Solid(Grey(1)));
}

// The chosen skin: a band along the face's edge and a tick in a round badge
// at the top right corner (the tick is cut out, so it shows the card).
void SkinChoice(Canvas& c) {
    c.Fill(Intersect(CardFace(), Outline(CardFace(), 24)), Solid(Grey(1)));
    const Vec2 m{kCard - 66, 62};
    c.Fill(Circle(m, 38), Solid(Grey(1)));
    c.Erase(Polyline({{m.x - 17, m.y + 1}, {m.x - 5, m.y + 14}, {m.x + 18, m.y - 12}}, 10));
}

// A skin not yet earned: a veil over the whole face and a padlock in the
// middle, both tinted half-transparent grey by the skin screen.
void SkinLock(Canvas& c) {
    c.Fill(CardBody(), Solid(Grey(1)));
    const Vec2 m{kCard / 2, 170};
    c.Erase(Circle(m, 78), 0.6f);
    const float stroke = 16;
    const Sdf shackle = Union(
        {Arc({m.x, m.y - 8}, 28, std::numbers::pi_v<float>, 2 * std::numbers::pi_v<float>, stroke),
         Capsule({m.x - 28, m.y - 8}, {m.x - 28, m.y + 6}, stroke),
         Capsule({m.x + 28, m.y - 8}, {m.x + 28, m.y + 6}, stroke)});
    Sdf body = RoundRect(m.x - 44, m.y, m.x + 44, m.y + 62, 14);
    body = Subtract(
        body, Union(Circle({m.x, m.y + 26}, 10), Capsule({m.x, m.y + 28}, {m.x, m.y + 44}, 9)));
    c.Fill(Union(shackle, body), Solid(Grey(0.2f)));
}

}  // namespace

void AddSettingsSprites(std::vector<SpriteInfo>& s) {
    const int card = static_cast<int>(kCard);
    s.push_back({"skin_card", card, card, 0, "skin screen entry: the card (image 1, the button)",
                 SkinCard});
    s.push_back({"skin_choice", card, card, 0,
                 "skin screen entry: frame and tick of the chosen skin (image 2, tinted grey)",
                 SkinChoice});
    s.push_back({"skin_lock", card, card, 0,
                 "skin screen entry: veil and padlock of a locked skin (image 4, tinted "
                 "half-transparent grey)",
                 SkinLock});
}

}  // namespace vemo::art
