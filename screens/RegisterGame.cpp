/*
 * Gathers the three registration calls, demo first, then board, then screens, into one for a given
 * engine.
 */
#include "screens/RegisterGame.h"

#include "board/RegisterBoard.h"
#include "platform/engine/DemoBehaviours.h"
#include "screens/ScreenBehaviours.h"

namespace vemo {

void RegisterGameBehaviours(engine::Engine& engine) {
    engine::RegisterDemoBehaviours(engine);
    RegisterBoardBehaviours(engine);
    RegisterScreenBehaviours(engine);
}

}  // namespace vemo
