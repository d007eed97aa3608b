/*
 * Ties the names used in scene files to the board's behaviour types, with one Register call for
 * each on the engine passed in.
 */
#include "board/RegisterBoard.h"

#include "board/AutoPlay.h"
#include "board/BlockColorCopy.h"
#include "board/BlockController.h"
#include "board/BoardOverlays.h"
#include "board/LoaderBehaviour.h"
#include "board/PlayState.h"
#include "platform/engine/Engine.h"

namespace vemo {

void RegisterBoardBehaviours(engine::Engine& engine) {
    // The string is what scenes refer to, not the C++ type: MapDataOverlay goes by "MapData" and
    // SetName by "setName". Renaming a type leaves scenes alone, while changing a string means
    // changing the scenes that use it.
    engine.Register<BlockListBehaviour>("BlockList");
    engine.Register<BlockColorBehaviour>("BlockColor");
    engine.Register<MapColorBehaviour>("MapColor");
    engine.Register<BlockColorCopy>("BlockColorCopy");
    engine.Register<LoaderBehaviour>("Loader");
    engine.Register<BlockController>("BlockController");
    engine.Register<SetName>("setName");
    engine.Register<MapDataOverlay>("MapData");
    engine.Register<MapShapeOverlay>("MapShape");
    engine.Register<SelectSkin>("SelectSkin");
    engine.Register<SelectSkinOutline>("SelectSkinOutline");
    engine.Register<AutoPlay>("AutoPlay");
    engine.Register<GuideColorSelect>("GuideColorSelect");
    engine.Register<FingerController>("FingerController");
}

}  // namespace vemo
