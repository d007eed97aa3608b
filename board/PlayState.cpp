#include "board/PlayState.h"

#include "board/LevelError.h"
#include "platform/engine/Log.h"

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
    // A palette that does not load is not registered, so no level is built
    // with it: the level's load error shows this reason instead.
    try {
        palette.LoadFrom(resource);
        loadError.clear();
    } catch (const std::exception& e) {
        loadError = PrintableText(e.what());
        engine::Log(loadError);
        return;
    }
    palette.Register();
}

void MapColorBehaviour::Describe(engine::BehaviourType<MapColorBehaviour>& type) {
    type.Field("resource", &MapColorBehaviour::resource);
}

void MapColorBehaviour::Awake() {
    if (!KeepSingleton(instance)) {
        return;
    }
    // A palette that does not load is not registered, so no level is built
    // with it: the level's load error shows this reason instead.
    try {
        palette.LoadFrom(resource);
        loadError.clear();
    } catch (const std::exception& e) {
        loadError = PrintableText(e.what());
        engine::Log(loadError);
        return;
    }
    palette.Register();
}

}  // namespace vemo
