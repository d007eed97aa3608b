// The settings screens' sprites: the skin screen's entry card, the frame
// that marks the chosen skin and the veil with a lock over a skin not yet
// earned.
#pragma once

#include <vector>

#include "tools/art/Sprites.h"

namespace vemo::art {

void AddSettingsSprites(std::vector<SpriteInfo>& sprites);

}  // namespace vemo::art
