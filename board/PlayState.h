// The play screen's state behaviours: the block holder and the two palettes.
//
// `BlockList` lives with its scene, so each load of "Play" starts with no
// blocks. The palettes `BlockColor` and `MapColor` keep the first instance
// across scene loads; copies in scenes entered later destroy themselves.
#pragma once

#include "board/BlockColor.h"
#include "board/MapColor.h"
#include "core/BlockList.h"
#include "platform/engine/Behaviour.h"

namespace vemo {

class BlockListBehaviour : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<BlockListBehaviour>&) {}
    void Awake() override;
    void OnDestroy() override;
    ~BlockListBehaviour() override;

    BlockList holder;
};

class BlockColorBehaviour : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<BlockColorBehaviour>& type);
    void Awake() override;

    // The palette text resource it reads ("palettes/BlockColor").
    std::string resource = BlockColor::ResourceName;
    BlockColor palette;
    static inline BlockColorBehaviour* instance = nullptr;
    // Why the palette of this run did not load ("" while it did).
    static inline std::string loadError;
};

class MapColorBehaviour : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<MapColorBehaviour>& type);
    void Awake() override;

    std::string resource = MapColor::ResourceName;
    MapColor palette;
    static inline MapColorBehaviour* instance = nullptr;
    static inline std::string loadError;
};

}  // namespace vemo
