// The settings screens' rules as tables: what each switch stores and shows,
// the skin locks by cleared levels, and where the back key leads.
#include <gtest/gtest.h>

#include "screens/SettingsRules.h"

namespace vemo {
namespace {

using SettingsRules::Switch;

TEST(SwitchTable, KeysDefaultsLabelsAndIndicators) {
    struct Case {
        Switch which;
        const char* key;
        int missing;
        const char* labelAt1;
        bool litAt1;
        const char* labelAt0;
        bool litAt0;
    } cases[] = {
        {Switch::Effect, "Effect", 1, "On", true, "Off", false},
        {Switch::Music, "Sound", 0, "On", true, "Off", false},
        {Switch::Noti, "Noti", 1, "On", true, "Off", false},
        // Night mode names the mode and lights its indicator when night is on.
        {Switch::NightMode, "NightMode", 0, "Night", true, "Day", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SettingsRules::KeyOf(c.which).key, c.key);
        EXPECT_EQ(SettingsRules::KeyOf(c.which).missing, c.missing);
        EXPECT_EQ(SettingsRules::LookOf(c.which, 1).term, c.labelAt1);
        EXPECT_EQ(SettingsRules::LookOf(c.which, 1).onColor, c.litAt1);
        EXPECT_EQ(SettingsRules::LookOf(c.which, 0).term, c.labelAt0);
        EXPECT_EQ(SettingsRules::LookOf(c.which, 0).onColor, c.litAt0);
        // A stored value that is neither 0 nor 1 shows as 0 and turns to 1.
        EXPECT_EQ(SettingsRules::LookOf(c.which, 7).term, c.labelAt0);
    }
    EXPECT_EQ(SettingsRules::Toggled(1), 0);
    EXPECT_EQ(SettingsRules::Toggled(0), 1);
    EXPECT_EQ(SettingsRules::Toggled(7), 1);
    EXPECT_EQ(SettingsRules::Toggled(-1), 1);
}

TEST(SkinLocks, OneSkinMorePerFiftyClearedLevels) {
    struct Case {
        int totalCleared;
        int open;  // skins 1..open are open, the rest locked
    } cases[] = {{0, 1},   {49, 1},  {50, 2},  {99, 2},  {100, 3}, {150, 4},
                 {199, 4}, {200, 5}, {249, 5}, {250, 6}, {800, 6}, {-3, 1}};
    for (const Case& c : cases) {
        for (int skin = 1; skin <= 6; ++skin) {
            EXPECT_EQ(SettingsRules::SkinLocked(skin, c.totalCleared), skin > c.open)
                << "skin " << skin << " at " << c.totalCleared;
        }
    }
}

TEST(BackKeyTargets, EachScreenGoesWhereItsControllerSays) {
    struct Case {
        const char* sceneToGo;
        const char* prevScene;
        bool dialog;
        const char* scene;
    } cases[] = {
        {"Main", "Select", false, "Main"},    // the level grid
        {"Select", "Play", false, "Select"},  // the play screen
        {"Exit", "Main", true, ""},           // the main menu
        {"Exit", "", true, ""},
        // The skin screen goes back where the player came from.
        {"", "Play", false, "Play"},
        {"", "Select", false, "Select"},
        {"", "Main", false, "Main"},
        {"", "", false, "Main"},      // opened by itself
        {"", "Skin", false, "Main"},  // never back onto itself
    };
    for (const Case& c : cases) {
        const SettingsRules::BackAction a = SettingsRules::BackKeyAction(c.sceneToGo, c.prevScene);
        EXPECT_EQ(a.toggleExitDialog, c.dialog) << c.sceneToGo << " / " << c.prevScene;
        EXPECT_EQ(a.scene, c.scene) << c.sceneToGo << " / " << c.prevScene;
    }
}

}  // namespace
}  // namespace vemo
