// What the game's own advertisements (the bottom banner, the exit dialog's
// rectangle) promote: a pack the player has not opened yet, night mode when
// it is off, and always the next skin. Each line is a localisation term.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vemo::HousePromotions {

inline constexpr std::array<std::string_view, 5> Terms{
    "Promo Relax", "Promo Happy", "Promo Delight", "Promo Night", "Promo Skin"};

// The terms that fit the player's progress now, in showing order.
std::vector<std::string> Current();

}  // namespace vemo::HousePromotions
