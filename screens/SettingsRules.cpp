/*
 * Pure decisions over values the caller passes in: nothing here reads or writes the preferences or
 * loads a scene. KeyOf says where a switch is stored and LookOf turns the stored value into a
 * label and an indicator. Toggled gives the value to store next.
 */
#include "screens/SettingsRules.h"

#include "core/VemoData.h"

namespace vemo::SettingsRules {

SwitchKey KeyOf(Switch s) {
    switch (s) {
        case Switch::Effect:
            return {VemoData::Effect, 1};
        case Switch::Music:
            return {VemoData::Sound, 0};
        case Switch::Noti:
            return {VemoData::Noti, 1};
        case Switch::NightMode:
            return {VemoData::NightMode, 0};
    }
    return {};
}

SwitchLook LookOf(Switch s, int value) {
    const bool on = value == 1;
    if (s == Switch::NightMode) {
        // The switch reads as on when night is on: "Night" lit, "Day" not.
        return on ? SwitchLook{"Night", true} : SwitchLook{"Day", false};
    }
    return on ? SwitchLook{"On", true} : SwitchLook{"Off", false};
}

int Toggled(int value) {
    return value == 1 ? 0 : 1;
}

bool SkinLocked(int skin, int totalClearedLevel) {
    // The first skin is open whatever the store says.
    return skin > 1 && totalClearedLevel < LevelsPerSkin * (skin - 1);
}

BackAction BackKeyAction(std::string_view sceneToGo, std::string_view prevScene) {
    // Tested before the non-empty case: "Exit" is itself non-empty and would otherwise be returned
    // as a scene to load.
    if (sceneToGo == ExitTarget) {
        return {true, {}};
    }
    if (!sceneToGo.empty()) {
        return {false, std::string(sceneToGo)};
    }
    if (prevScene.empty() || prevScene == "Skin") {
        return {false, "Main"};
    }
    return {false, std::string(prevScene)};
}

}  // namespace vemo::SettingsRules
