// Every scene and template the game ships loads with every behaviour of the
// game registered: no syntax error, no unknown behaviour, field or operation,
// no name that points at nothing.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/NullBackend.h"
#include "platform/engine/SceneLoader.h"
#include "screens/RegisterGame.h"
#include "services/Controller.h"

namespace vemo {
namespace {

TEST(ShippedContent, EverySceneAndTemplateLoadsStrictly) {
    engine::NullBackend backend;
    engine::ManualClock clock;
    engine::Engine engine(backend, clock);
    RegisterGameBehaviours(engine);
    RegisterServiceBehaviours(engine);
    const auto problems = engine::CheckAllContent(engine);
    for (const auto& problem : problems) {
        ADD_FAILURE() << problem;
    }
    EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace vemo
