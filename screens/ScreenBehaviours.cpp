/*
 * Ties the screens' behaviour classes to the names by which scene files ask for them. Each name is
 * a plain string that repeats the class name, and nothing in C++ holds the two together. Renaming
 * a class therefore leaves the scenes as they are, while changing a string cuts off the scenes
 * that still use the old one.
 */
#include "screens/ScreenBehaviours.h"

#include "platform/engine/Engine.h"
#include "screens/AndroidBackButtonCtrl.h"
#include "screens/AudioManager.h"
#include "screens/DailyController.h"
#include "screens/GuideSlide.h"
#include "screens/HintBehaviours.h"
#include "screens/Init.h"
#include "screens/LevelEditor.h"
#include "screens/LocalizedText.h"
#include "screens/MainController.h"
#include "screens/MenuController.h"
#include "screens/NightModeColor.h"
#include "screens/SelectController.h"
#include "screens/SelectSkinController.h"
#include "screens/SettingsController.h"
#include "screens/StatsController.h"
#include "screens/StoreNotice.h"
#include "screens/StrengthMarksSwitch.h"

namespace vemo {

// A new screen behaviour needs its header included above and a line here before a scene can name
// it.
void RegisterScreenBehaviours(engine::Engine& engine) {
    engine.Register<AudioManager>("AudioManager");
    engine.Register<MenuController>("MenuController");
    engine.Register<HintBlinking>("HintBlinking");
    engine.Register<HintButtonBlinking>("HintButtonBlinking");
    engine.Register<HintGetEffect>("HintGetEffect");
    engine.Register<LocalizedText>("LocalizedText");
    engine.Register<CenterPivot>("CenterPivot");
    engine.Register<GuideSlide>("GuideSlide");
    engine.Register<SettingsController>("SettingsController");
    engine.Register<StrengthMarksSwitch>("StrengthMarksSwitch");
    engine.Register<SelectSkinController>("SelectSkinController");
    engine.Register<AndroidBackButtonCtrl>("AndroidBackButtonCtrl");
    engine.Register<Init>("Init");
    engine.Register<Starfall>("Starfall");
    engine.Register<MainController>("MainController");
    engine.Register<AttendanceController>("AttendanceController");
    // The level list uses two behaviours from one header: this one for the title and way back,
    // SelectLevelController for the grid.
    engine.Register<SelectMenuController>("SelectMenuController");
    engine.Register<DailyController>("DailyController");
    engine.Register<StatsController>("StatsController");
    engine.Register<LevelEditor>("LevelEditor");
    engine.Register<SelectLevelController>("SelectLevelController");
    engine.Register<NightModeColor>("NightModeColor");
    engine.Register<StoreNotice>("StoreNotice");
}

}  // namespace vemo
