// The settings screens' decisions as plain functions: what each switch of the
// settings panel stores and shows, which skins the total of cleared levels
// opens, and where the back key leads from each screen.
#pragma once

#include <string>
#include <string_view>

namespace vemo::SettingsRules {

// The four switches of the settings panel.
enum class Switch { Effect, Music, Noti, NightMode };

// A switch's preference key and the value read when the key is missing.
struct SwitchKey {
    std::string_view key;
    int missing = 0;
};
SwitchKey KeyOf(Switch s);

// How a switch looks for a stored value: its label (a term of the term
// table) and whether its indicator takes the "on" colour. Night mode is the
// odd one: its label names the mode, and the indicator is lit by day.
struct SwitchLook {
    std::string_view term;
    bool onColor = false;
};
SwitchLook LookOf(Switch s, int value);

// The value a press stores: a switch at 1 goes to 0, any other value to 1.
int Toggled(int value);

// Skin i (1..6) opens at 50 x (i - 1) cleared levels in all packs together.
inline constexpr int LevelsPerSkin = 50;
bool SkinLocked(int skin, int totalClearedLevel);

// What the back key does on a screen whose controller says `sceneToGo`.
// "Exit" opens or closes the exit dialog; an empty `sceneToGo` (the skin
// screen) goes back where the player came from, `prevScene`, and to the
// main menu when that is unknown or the skin screen itself.
inline constexpr std::string_view ExitTarget = "Exit";
struct BackAction {
    bool toggleExitDialog = false;
    std::string scene;  // the scene to load otherwise
};
BackAction BackKeyAction(std::string_view sceneToGo, std::string_view prevScene);

}  // namespace vemo::SettingsRules
