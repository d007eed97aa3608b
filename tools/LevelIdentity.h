// Two levels are the same puzzle when one is the other moved, mirrored (left
// to right or top to bottom) or turned half round: same board, same presets
// and the same blocks. The identity key is the same for all of them.
#pragma once

#include <string>

#include "board/LevelText.h"

namespace vemo::tools {

std::string LevelIdentityKey(const LevelLayout& level);

}  // namespace vemo::tools
