// The menu screens' sprites: the title logo, the pack emblems, the
// attendance card's day markers and the loading spinner.
#pragma once

#include <vector>

#include "tools/art/Sprites.h"

namespace vemo::art {

void AppendMenuSprites(std::vector<SpriteInfo>& sprites);

}  // namespace vemo::art
