#include "screens/ScreenBehaviours.h"

#include "platform/engine/Engine.h"
#include "screens/AudioManager.h"
#include "screens/GuideSlide.h"
#include "screens/HintBehaviours.h"
#include "screens/LocalizedText.h"
#include "screens/MenuController.h"
#include "screens/StoreNotice.h"

namespace vemo {

void RegisterScreenBehaviours(engine::Engine& engine) {
    engine.Register<AudioManager>("AudioManager");
    engine.Register<MenuController>("MenuController");
    engine.Register<HintBlinking>("HintBlinking");
    engine.Register<HintButtonBlinking>("HintButtonBlinking");
    engine.Register<HintGetEffect>("HintGetEffect");
    engine.Register<LocalizedText>("LocalizedText");
    engine.Register<CenterPivot>("CenterPivot");
    engine.Register<GuideSlide>("GuideSlide");
    engine.Register<StoreNotice>("StoreNotice");
}

}  // namespace vemo
