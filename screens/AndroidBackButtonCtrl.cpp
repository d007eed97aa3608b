#include "screens/AndroidBackButtonCtrl.h"

#include "board/SharedLevel.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "screens/AdSlots.h"
#include "screens/AudioManager.h"
#include "screens/MenuController.h"
#include "screens/SettingsRules.h"

namespace vemo {

void AndroidBackButtonCtrl::Describe(engine::BehaviourType<AndroidBackButtonCtrl>& type) {
    type.Field("sceneToGo", &AndroidBackButtonCtrl::sceneToGo);
    type.Field("exitDialog", &AndroidBackButtonCtrl::exitDialog);
    type.Operation("Back", &AndroidBackButtonCtrl::Back);
    type.Operation("confirmOk", &AndroidBackButtonCtrl::confirmOk);
    type.Operation("confirmCancel", &AndroidBackButtonCtrl::confirmCancel);
}

namespace {

AndroidBackButtonCtrl* FirstController(const engine::SceneObject& object) {
    if (auto* ctrl = object.GetBehaviour<AndroidBackButtonCtrl>()) {
        return ctrl;
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        if (auto* ctrl = FirstController(object.Child(i))) {
            return ctrl;
        }
    }
    return nullptr;
}

}  // namespace

void AndroidBackButtonCtrl::Start() {
    for (const engine::SceneObject& root : GetEngine().Roots()) {
        AndroidBackButtonCtrl* first = FirstController(root);
        if (first == nullptr) {
            continue;
        }
        handlesKey_ = first == this;
        if (!handlesKey_ && (first->sceneToGo != sceneToGo || !(first->exitDialog == exitDialog))) {
            engine::Log("AndroidBackButtonCtrl on \"" + Object().Name() +
                        "\": the scene has another one, on \"" + first->Object().Name() +
                        "\", that takes the back key; keep one per scene");
        }
        return;
    }
}

void AndroidBackButtonCtrl::Update(float) {
    if (handlesKey_ && GetEngine().BackKeyDown()) {
        Back();
    }
}

bool AndroidBackButtonCtrl::DialogOpen() const {
    const engine::UIGroup* group = exitDialog.GetGroup();
    return group != nullptr && group->input;
}

void AndroidBackButtonCtrl::Back() {
    AudioManager::Play(&AudioManager::BtnEffect);
    if (GetEngine().Find(OverlayName)) {
        GetEngine().Click(GetEngine().Find(OverlayCloseName));
        return;
    }
    const SettingsRules::BackAction action =
        SettingsRules::BackKeyAction(sceneToGo, VemoData::prevScene);
    if (!action.toggleExitDialog) {
        // Back from the skin screen is a return like choosing a skin: the
        // settings panel the player left opens again.
        if (sceneToGo.empty()) {
            VemoData::prevScene = GetEngine().ActiveSceneName();
        }
        // The puzzle of the day came from the calendar, not a level grid,
        // and a test play from the level editor; any other level from
        // outside the packs goes back where it came from, and is over once
        // the play screen is left.
        std::string scene = action.scene;
        if (scene == "Select" && VemoData::PlayingDaily()) {
            scene = "Daily";
        } else if (scene == "Select" && SharedLevel::TestPlaying()) {
            scene = "Editor";
        } else if (SharedLevel::Current() != nullptr && scene != "Play") {
            if (scene == "Select" && !SharedLevel::From().scene.empty()) {
                scene = SharedLevel::From().scene;
            }
            SharedLevel::Clear();
        }
        // A friend's level or a test play is over once the play screen is
        // left, as its menu's buttons leave it.
        if (scene != "Play" && GetEngine().ActiveSceneName() == "Play") {
            SharedLevel::Clear();
        }
        LoadScene(scene);
        return;
    }
    if (DialogOpen()) {
        AdSlots::HideExitDialogAd();
        MenuController::Hide(exitDialog);
    } else {
        AdSlots::ShowExitDialogAd();
        MenuController::Show(exitDialog);
    }
}

void AndroidBackButtonCtrl::confirmOk() {
    ExitGame(GetEngine());
}

void AndroidBackButtonCtrl::confirmCancel() {
    AudioManager::Play(&AudioManager::BtnEffect);
    AdSlots::HideExitDialogAd();
    MenuController::Hide(exitDialog);
}

void ExitGame(engine::Engine& engine) {
    AdSlots::DestroyAll();
    engine.Quit();
}

}  // namespace vemo
