// Sprites of keyboard play and move history: the undo and redo arrows of
// the play screen's tool bar and the ring that marks the focused button or
// block.
#pragma once

#include <vector>

#include "tools/art/Sprites.h"

namespace vemo::art {

void AddAccessSprites(std::vector<SpriteInfo>& sprites);

}  // namespace vemo::art
