// Palette upkeep, a behaviour of the board scenes: when its scene object
// starts, every block colour set takes the ninth entry's colour of set 0, so
// that entry is shared by all sets. The palette outlives the scenes, so the
// copy runs again with every board scene; it is the only change the palette
// lists see at run time.
#pragma once

#include "platform/engine/Behaviour.h"

namespace vemo {

class BlockColorCopy : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<BlockColorCopy>& type);

    int src = 0;   // kept for the scene layout; not read
    int dest = 0;  // kept for the scene layout; not read

    void Start() override;
};

}  // namespace vemo
