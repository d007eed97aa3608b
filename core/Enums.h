// The shared enumerations of the game.
#pragma once

#include <cstdint>

namespace vemo {

enum class LevelPack : int32_t { JOY = 0, RELAX = 1, HAPPY = 2, DELIGHT = 3, JOURNEY = 4 };

// Colour strength of a block: STEP1..STEP3 add 1..3 units to every cell they cover.
enum class Block : int32_t { STEP1 = 0, STEP2 = 1, STEP3 = 2 };

// Colour roles on the board.
enum class Map : int32_t { STEP0 = 0, BG = 1, OUTLINE = 2, OUTLINE_BLOCK = 3 };

// Editor modes; declared for completeness, no behaviour reads them.
enum class MapMode : int32_t { DISABLED = 0, CREATE = 1, ERASE = 2 };
enum class BlockMode : int32_t { DISABLED = 0, CREATE = 1, ERASE = 2, MOVE = 3 };

}  // namespace vemo
