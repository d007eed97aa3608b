// The holder of the current level's blocks. One lives on the "Play" scene and
// ends with it, so every load of the play screen starts with no blocks; the
// scene behaviour that owns it sets and clears `instance`.
#pragma once

#include <vector>

#include "core/BlockData.h"

namespace vemo {

class BlockList {
public:
    std::vector<BlockData> blockList;

    // The live holder, or null when no play screen is loaded.
    static inline BlockList* instance = nullptr;
};

}  // namespace vemo
