#include "board/PlayState.h"

namespace vemo {

void BlockListBehaviour::Awake() {
    if (BlockList::instance != nullptr && BlockList::instance != &holder) {
        Object().Destroy();
        return;
    }
    BlockList::instance = &holder;
}

void BlockListBehaviour::OnDestroy() {
    if (BlockList::instance == &holder) {
        BlockList::instance = nullptr;
    }
}

BlockListBehaviour::~BlockListBehaviour() {
    if (BlockList::instance == &holder) {
        BlockList::instance = nullptr;
    }
}

void BlockColorBehaviour::Describe(engine::BehaviourType<BlockColorBehaviour>& type) {
    type.Field("resource", &BlockColorBehaviour::resource);
}

void BlockColorBehaviour::Awake() {
    if (!KeepSingleton(instance)) {
        return;
    }
    palette.LoadFrom(resource);
    palette.Register();
}

void MapColorBehaviour::Describe(engine::BehaviourType<MapColorBehaviour>& type) {
    type.Field("resource", &MapColorBehaviour::resource);
}

void MapColorBehaviour::Awake() {
    if (!KeepSingleton(instance)) {
        return;
    }
    palette.LoadFrom(resource);
    palette.Register();
}

}  // namespace vemo
