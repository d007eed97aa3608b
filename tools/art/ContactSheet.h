// A review picture of all the art: every skin on a small day and night board
// with translucent blocks overlapping, as the game draws them, and every
// sprite over a mid-grey and a dark background.
#pragma once

#include "tools/art/Canvas.h"

namespace vemo::art {

Canvas ContactSheet();

}  // namespace vemo::art
