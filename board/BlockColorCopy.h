// Palette upkeep: when its scene object starts, every block colour set takes
// the ninth entry's colour of set 0, so that entry is shared by all sets.
#pragma once

namespace vemo {

class BlockColorCopy {
public:
    int src = 0;   // kept for the scene layout; not read
    int dest = 0;  // kept for the scene layout; not read

    void Start();
};

}  // namespace vemo
