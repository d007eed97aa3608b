// The back key on each screen, and the exit dialog with its advertisement
// slot, its confirmation and its cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/fakes/FakeBannerView.h"
#include "screens/AdSlots.h"
#include "screens/AndroidBackButtonCtrl.h"
#include "screens/AudioManager.h"
#include "screens/MenuController.h"
#include "tests/screens/PlayScreenFixture.h"

namespace vemo {
namespace {

// Sends input events to the engine and checks the scene, dialog, sounds and banners that result.
// BackKey supplies the key press and the check of a scene change; ExitDialog builds on it, putting
// the dialog, an audio object and two fake banners into the Demo scene. PressBack runs a single
// frame, so a scene load it causes is still pending; WentTo must follow directly, since it looks
// for that pending load and then runs the frame that carries it out. The AdSlots pointers are
// static and outlive a test, so the fixture's destructor empties them.
class BackKey : public PlayScreenFixture {
protected:
    BackKey() { SecurePlayerPrefs::SetInt(VemoData::NumHint, 5); }
    ~BackKey() override {
        // ExitDialog's banners are already destroyed when this body runs, and PlayScreenFixture is
        // torn down after it. Emptying the slots here keeps the base teardown and the next test
        // from finding pointers to dead views.
        AdSlots::bannerView = nullptr;
        AdSlots::exitDialogAd = nullptr;
    }

    void PressBack() {
        engine.HandleEvent({engine::InputEvent::Type::Back, 0, 0});
        Frames(1);
    }
    // A load asked for in the last frame took the game to the scene.
    ::testing::AssertionResult WentTo(const std::string& scene) {
        // Checked before the scene name: otherwise a press that did nothing would pass whenever
        // the game already stood on the wanted scene.
        if (!engine.SceneLoadPending()) {
            return ::testing::AssertionFailure() << "no scene load was asked for";
        }
        Frames(1);
        if (engine.ActiveSceneName() != scene) {
            return ::testing::AssertionFailure()
                   << "the active scene is \"" << engine.ActiveSceneName() << "\" ("
                   << engine.LastLoadError() << ")";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(BackKey, ThePlayScreenGoesToTheLevelGridEvenWithAPanelOpen) {
    Open(4);
    Click("SettingsButton");
    ASSERT_TRUE(Shown("SettingsPanel"));
    // Drops whatever the steps before played, so the list compared below holds the back key's
    // sound alone, and exactly once.
    backend.sounds.clear();
    PressBack();
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"audio/button"}));
    EXPECT_TRUE(WentTo("Select"));
}

// (Whether the settings panel opens there: SettingsPanel's tests.)
TEST_F(BackKey, TheSkinScreenGoesBackWhereThePlayerCameFrom) {
    Open(4);
    ASSERT_TRUE(engine.LoadScene("Skin"));
    Frames(1);
    ASSERT_EQ(engine.ActiveSceneName(), "Skin");
    PressBack();
    // Besides checking the first way back, this lands the game on Play again, so the second visit
    // to Skin also starts from there.
    ASSERT_TRUE(WentTo("Play"));
    // The screen's own back arrow does the same.
    ASSERT_TRUE(engine.LoadScene("Skin"));
    Frames(1);
    Click("SkinBackButton");
    EXPECT_TRUE(WentTo("Play"));
}

// Every button of the play screen's bars leads to its screen.
TEST_F(BackKey, ThePlayScreensBarsLeadToTheirScreens) {
    const struct {
        const char* button;
        bool clearMenu;
        const char* scene;
    } cases[] = {{"SelectLevelButton", false, "Select"},
                 {"SkinButton", false, "Skin"},
                 {"ClearLevelsButton", true, "Select"},
                 {"SettingsButton", false, ""}};  // the panel, on this screen
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        log.clear();
        // The case before may have left for another scene, so each one opens the level afresh.
        Open(4);
        if (c.clearMenu) {
            // Shown by hand, so that its button can be clicked without clearing the level first.
            MenuController::Show(Find("ClearMenu"));
        }
        Click(c.button);
        // An empty scene name marks the button that stays here: it must ask for no load and show
        // its panel instead.
        if (*c.scene == 0) {
            EXPECT_FALSE(engine.SceneLoadPending());
            EXPECT_TRUE(Shown("SettingsPanel"));
        } else {
            EXPECT_TRUE(WentTo(c.scene));
        }
    }
}

class ExitDialog : public BackKey {
protected:
    void SetUp() override {
        // A screen with the dialog and no other back-key controller.
        ASSERT_TRUE(engine.LoadScene("Demo"));
        Frames(1);
        // Made after the frame that brings in Demo, so that the dialog and the audio object belong
        // to that scene and are not lost in the change.
        ASSERT_TRUE(engine.Instantiate("Prefebs/ExitDialog"));
        const engine::SceneObject sound = engine.CreateObject("AudioManager");
        sound.AddAudio();
        sound.AddBehaviour<AudioManager>()->_btnEffect = "audio/button";
        Frames(1);
        banner = ads.CreateBannerView("banner", clients::AdSize::SmartBanner(),
                                      clients::AdPosition::Bottom);
        exitAd = ads.CreateBannerView("exit", clients::AdSize::MediumRectangle(),
                                      clients::AdPosition::Center);
        // Starts hidden to match the closed dialog, so a visible banner later is the work of the
        // key press.
        exitAd->Hide();
        // The slots get plain pointers while the fixture keeps ownership. That is why a test can
        // still read a banner's record after the slot has been set to null.
        AdSlots::bannerView = banner.get();
        AdSlots::exitDialogAd = exitAd.get();
    }
    const clients::fakes::FakeBannerRecord& Record(const clients::BannerView& view) const {
        // The cast is unchecked and relies on the view being a FakeBannerView.
        return static_cast<const clients::fakes::FakeBannerView&>(view).Record();
    }
    bool DialogOpen() const { return Shown("ExitDialog"); }

    std::unique_ptr<clients::BannerView> banner, exitAd;
};

TEST_F(ExitDialog, BackOpensAndClosesItWithItsAdvertisement) {
    // Two full rounds, so that reopening is covered too: the advertisement has to come back the
    // second time, and closing plays the sound just as opening does.
    for (bool open : {true, false, true, false}) {
        backend.sounds.clear();
        PressBack();
        EXPECT_EQ(DialogOpen(), open);
        EXPECT_EQ(Record(*exitAd).visible, open);
        EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"audio/button"}));
    }
    EXPECT_FALSE(engine.SceneLoadPending());
    EXPECT_FALSE(engine.QuitRequested());
}

TEST_F(ExitDialog, CancelClosesItWithTheButtonSound) {
    PressBack();
    backend.sounds.clear();
    Click("ExitCancelButton");
    EXPECT_FALSE(DialogOpen());
    EXPECT_FALSE(Record(*exitAd).visible);
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"audio/button"}));
    EXPECT_FALSE(engine.QuitRequested());
}

TEST_F(ExitDialog, ConfirmingQuitsSilentlyAndTakesBothBannersAway) {
    PressBack();
    backend.sounds.clear();
    Click("ExitOkButton");
    EXPECT_TRUE(engine.QuitRequested());
    // The sound of the opening press was cleared above, so an empty list means that the
    // confirmation itself plays nothing.
    EXPECT_TRUE(PlayedClips().empty());
    EXPECT_TRUE(Record(*banner).destroyed);
    EXPECT_TRUE(Record(*exitAd).destroyed);
    EXPECT_EQ(AdSlots::bannerView, nullptr);
    EXPECT_EQ(AdSlots::exitDialogAd, nullptr);
}

// A screen that places a back-key controller of its own beside the
// dialog's: one press still opens the dialog, and the next closes it.
TEST_F(ExitDialog, ASecondControllerForTheSameDialogLeavesTheKeyToOne) {
    const engine::SceneObject extra = engine.CreateObject("AndroidBackButtonCtrl");
    auto* ctrl = extra.AddBehaviour<AndroidBackButtonCtrl>();
    ctrl->sceneToGo = "Exit";
    ctrl->exitDialog = Find("ExitDialog");
    Frames(1);
    PressBack();
    // If both controllers acted on one press, the second would close what the first had just
    // opened, and the dialog would be found shut here.
    EXPECT_TRUE(DialogOpen());
    PressBack();
    EXPECT_FALSE(DialogOpen());
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("another one"), std::string::npos) << line;
    }
}

TEST_F(ExitDialog, WithoutAdvertisementsTheDialogStillWorks) {
    AdSlots::bannerView = nullptr;
    AdSlots::exitDialogAd = nullptr;
    PressBack();
    EXPECT_TRUE(DialogOpen());
    PressBack();
    EXPECT_FALSE(DialogOpen());
    // The two presses before opened and closed the dialog; this third one opens it again so that
    // its OK button can be clicked.
    PressBack();
    Click("ExitOkButton");
    EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
}  // namespace vemo
