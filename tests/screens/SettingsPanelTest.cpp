// The settings panel on the real play screen (the play menu places it), the
// language panel, night mode's recolouring, and the way to the skin screen
// and back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/MapColor.h"
#include "core/FirstLaunch.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Localization.h"
#include "screens/AudioManager.h"
#include "screens/PlayerAccount.h"
#include "screens/SettingsController.h"
#include "tests/screens/PlayScreenFixture.h"

namespace vemo {
namespace {

using engine::Color;

std::string Str(const Color& c) {
    std::ostringstream out;
    out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    return out.str();
}

class SettingsPanel : public PlayScreenFixture {
protected:
    SettingsPanel() { SecurePlayerPrefs::SetInt(VemoData::NumHint, 5); }

    void OpenPanel() {
        Click("SettingsButton");
        ASSERT_TRUE(Shown("SettingsPanel"));
    }
    SettingsController& Controller() {
        return *Find("SettingsPanel").GetBehaviour<SettingsController>();
    }
    Color ImageColor(const std::string& name) const {
        const engine::Image* image = Find(name).GetImage();
        return image ? image->color : Color{-1, -1, -1, -1};
    }
    Color TextColor(const std::string& name) const {
        const engine::Text* text = Find(name).GetText();
        return text ? text->color : Color{-1, -1, -1, -1};
    }
    // The map palette's colour of a role in the day (0) or night (1) set.
    static Color MapRole(Map role, int set) {
        const int kept = VemoData::SelectedMapColor;
        VemoData::SelectedMapColor = set;
        const Color c = MapColor::instance->ColorSelect(role);
        VemoData::SelectedMapColor = kept;
        return c;
    }
    std::string Ja(const std::string& term) const {
        return clients::Localization::Main().GetTranslation(term, "Japanese");
    }
};

TEST_F(SettingsPanel, AFreshInstallShowsMusicOffEffectsOnNotificationsOnAndDay) {
    ASSERT_TRUE(WriteFirstLaunchValues());
    SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
    Open(4);
    EXPECT_FALSE(Shown("SettingsPanel"));
    const SettingsController& c = Controller();
    struct Case {
        const char* switchName;
        const char* label;
        bool lit;
    } cases[] = {{"BGMSwitch", "Off", false},
                 {"EffectSwitch", "On", true},
                 {"NotiSwitch", "On", true},
                 {"NightModeSwitch", "Day", false}};
    for (const Case& k : cases) {
        EXPECT_EQ(TextOf(std::string(k.switchName) + "Text"), k.label) << k.switchName;
        EXPECT_EQ(ImageColor(k.switchName), k.lit ? c.onColor : c.offColor) << k.switchName;
    }
    EXPECT_EQ(c.onColor, (Color{100 / 255.0f, 110 / 255.0f, 250 / 255.0f, 1}));
    EXPECT_EQ(c.offColor, (Color{127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 1}));
}

TEST_F(SettingsPanel, EffectsAndMusicSwitchStoreAndTellTheSoundPlayer) {
    Open(4);
    OpenPanel();
    AudioManager& audio = *AudioManager::instance;
    backend.sounds.clear();
    Click("EffectSwitch");  // off: silent
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::Effect, -1), 0);
    EXPECT_FALSE(audio.effect);
    EXPECT_EQ(TextOf("EffectSwitchText"), "Off");
    EXPECT_TRUE(PlayedClips().empty());
    Click("NotiSwitch");  // a button like any other, but effects are off now
    EXPECT_TRUE(PlayedClips().empty());
    Click("EffectSwitch");  // on: heard at once
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::Effect, -1), 1);
    EXPECT_TRUE(audio.effect);
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"audio/button"}));

    backend.sounds.clear();
    Click("BGMSwitch");  // music on, without a button sound
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::Sound, -1), 1);
    EXPECT_TRUE(audio.sound);
    EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"audio/music"}));
    EXPECT_EQ(TextOf("BGMSwitchText"), "On");
    Click("BGMSwitch");  // and off again: the music stops
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::Sound, -1), 0);
    EXPECT_FALSE(audio.sound);
    ASSERT_FALSE(backend.sounds.empty());
    EXPECT_EQ(backend.sounds.back().kind, engine::NullBackend::SoundCall::Kind::Stop);
    EXPECT_EQ(PlayedClips().size(), 1u);

    Click("NotiSwitch");  // notifications were switched off above: back on
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::Noti, -1), 1);
    EXPECT_EQ(TextOf("NotiSwitchText"), "On");
}

TEST_F(SettingsPanel, NightModeRecoloursThePlayScreenAtOnceAndBack) {
    Open(4);
    OpenPanel();
    // Pick up nothing: a board cell no block starts on, and a shadow frame.
    int er = -1, ec = -1;
    for (int r = VemoData::MapRowMin; r <= VemoData::MapRowMax && er < 0; ++r) {
        for (int c = VemoData::MapColumnMin; c <= VemoData::MapColumnMax; ++c) {
            if (VemoData::MapShapeData[r][c] == 1 && VemoData::MapDataInit[r][c] == 0) {
                er = r;
                ec = c;
                break;
            }
        }
    }
    ASSERT_GE(er, 0) << "level 4 has no empty board cell";
    const std::string cell = std::to_string(er) + "_" + std::to_string(ec);
    const std::vector<engine::SceneObject> frames = engine.FindAllWithTag("Outline");
    ASSERT_FALSE(frames.empty());
    auto frameColor = [&] {
        return frames.front().FirstInChildren(engine::ComponentKind::Image).GetImage()->color;
    };
    const engine::Camera* camera = engine.MainCamera().GetCamera();

    for (int night : {1, 0}) {
        SCOPED_TRACE(night ? "night" : "day");
        Click("NightModeSwitch");
        EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::NightMode, -1), night);
        EXPECT_EQ(VemoData::SelectedMapColor, night);
        EXPECT_EQ(TextOf("NightModeSwitchText"), night ? "Night" : "Day");
        EXPECT_EQ(camera->background, MapRole(Map::BG, night)) << Str(camera->background);
        EXPECT_EQ(ImageColor("MapBG_" + cell), MapRole(Map::STEP0, night));
        EXPECT_EQ(ImageColor("MapOutline_" + cell), MapRole(Map::OUTLINE, night));
        EXPECT_EQ(frameColor(), MapRole(Map::OUTLINE_BLOCK, night)) << Str(frameColor());
        const Color caption = night ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1};
        const Color clearBG = night ? Color{0.1f, 0.1f, 0.1f, 1} : Color{1, 1, 1, 1};
        EXPECT_EQ(TextColor("CurrentLevel"), caption);
        EXPECT_EQ(ImageColor("ClearBG"), clearBG);
    }
    EXPECT_NE(MapRole(Map::BG, 0), MapRole(Map::BG, 1));
}

TEST_F(SettingsPanel, NightModeAwayFromThePlayScreenOnlyStoresAndLabels) {
    ASSERT_TRUE(engine.LoadScene("Skin"));
    Frames(1);
    const engine::SceneObject panel = engine.Instantiate("Prefebs/SettingsPanel");
    ASSERT_TRUE(panel);
    Frames(1);
    const Color before = engine.MainCamera().GetCamera()->background;
    panel.Send("NightMode");
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::NightMode, -1), 1);
    EXPECT_EQ(VemoData::SelectedMapColor, 1);
    EXPECT_EQ(TextOf("NightModeSwitchText"), "Night");
    EXPECT_EQ(engine.MainCamera().GetCamera()->background, before);
    // The panel knows it is not on the play screen: no complaint about the
    // play screen's caption and clear background.
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("currentLevel"), std::string::npos) << line;
    }
}

TEST_F(SettingsPanel, PanelsOpenAndCloseAndALanguageRelabelsTheWholeScreen) {
    Open(4);
    OpenPanel();
    Click("SettingsLanguageButton");
    EXPECT_TRUE(Shown("LanguagePanel"));
    Click("LanguageCloseButton");
    EXPECT_FALSE(Shown("LanguagePanel"));
    EXPECT_TRUE(Shown("SettingsPanel"));

    Click("NightModeSwitch");
    Click("SettingsLanguageButton");
    Click("LanguageJapanese");
    EXPECT_EQ(clients::Localization::Main().CurrentLanguage(), "Japanese");
    EXPECT_EQ(TextOf("NightModeSwitchText"), Ja("Night"));
    EXPECT_EQ(Find("NightModeSwitchText").GetText()->language, "ja");
    EXPECT_EQ(TextOf("EffectSwitchText"), Ja("On"));
    EXPECT_EQ(TextOf("SettingsTitle"), Ja("Settings"));
    EXPECT_EQ(TextOf("ResetButtonLabel"), Ja("Reset"));  // the play menu too
    EXPECT_EQ(ImageColor("LanguageJapanese"), Controller().onColor);
    EXPECT_EQ(ImageColor("LanguageEnglish"), (Color{1, 1, 1, 1}));

    // A name the package does not have changes nothing; a regional one is
    // its base language.
    Find("SettingsPanel").Send("LanguageSelect", engine::OperationArgument::Text("Klingon"));
    EXPECT_EQ(clients::Localization::Main().CurrentLanguage(), "Japanese");
    EXPECT_EQ(TextOf("SettingsTitle"), Ja("Settings"));
    Find("SettingsPanel").Send("LanguageSelect", engine::OperationArgument::Text("fr-CA"));
    EXPECT_EQ(clients::Localization::Main().CurrentLanguage(), "French");
    EXPECT_EQ(TextOf("NightModeSwitchText"), "Nuit");

    // Closing the settings closes the language panel with it.
    Find("SettingsPanel").Send("Close");
    EXPECT_FALSE(Shown("SettingsPanel"));
    EXPECT_FALSE(Shown("LanguagePanel"));
}

// On the level grid the pack's title is put up by code: it follows a
// language chosen there too.
TEST_F(SettingsPanel, TheLevelGridsTitleFollowsALanguageChosenThere) {
    VemoData::CurrentPack = LevelPack::RELAX;
    ASSERT_TRUE(engine.LoadScene("Select"));
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Select") << engine.LastLoadError();
    EXPECT_EQ(TextOf("PackName"), "Relax Pack");
    Find("SettingsPanel").Send("LanguageSelect", engine::OperationArgument::Text("Russian"));
    EXPECT_EQ(TextOf("PackName"),
              clients::Localization::Main().GetTranslation("Relax Pack", "Russian"));
    EXPECT_EQ(Find("PackName").GetText()->language, "ru");
}

TEST_F(SettingsPanel, ASkinChosenFromThePanelReturnsToItsScreenWithThePanelOpen) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 60);
    Open(4);
    EXPECT_EQ(VemoData::prevScene, "Play");
    OpenPanel();
    Click("SettingsSkinButton");
    Frames(1);
    ASSERT_EQ(engine.ActiveSceneName(), "Skin");
    Click("2");
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::Skin, -1), 2);
    Frames(1);
    ASSERT_EQ(engine.ActiveSceneName(), "Play");
    Frames(1);
    EXPECT_TRUE(Shown("SettingsPanel"));
    EXPECT_EQ(VemoData::prevScene, "Play");
    // The board wears the new skin.
    Seconds(1.5);
    const engine::SceneObject block = Find("Block_0");
    ASSERT_TRUE(block);
    EXPECT_EQ(block.FirstInChildren(engine::ComponentKind::Image).GetImage()->sprite,
              "Sprites/skin2");
    // Opened the ordinary way, the panel stays closed.
    Click("SettingsCloseButton");
    ASSERT_TRUE(engine.LoadScene("Play"));
    Frames(2);
    EXPECT_FALSE(Shown("SettingsPanel"));
}

// The panel opens on the way back only for a player who went to the skins
// from it: by the tool bar's Skins button the play screen comes back as it
// was left, whether a skin was chosen or the back key pressed.
TEST_F(SettingsPanel, BackFromTheSkinsOpensThePanelOnlyWhenTheSkinsWereReachedFromIt) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 60);
    const struct {
        const char* way;
        bool fromPanel, chooseSkin;
    } cases[] = {
        {"panel, skin chosen", true, true},
        {"panel, back key", true, false},
        {"tool bar, skin chosen", false, true},
        {"tool bar, back key", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        Open(4);
        Seconds(1.5);
        if (c.fromPanel) {
            OpenPanel();
            Click("SettingsSkinButton");
        } else {
            Click("SkinButton");
        }
        Frames(1);
        ASSERT_EQ(engine.ActiveSceneName(), "Skin");
        if (c.chooseSkin) {
            Click("2");
        } else {
            engine.HandleEvent({engine::InputEvent::Type::Back, 0, 0});
            Frames(1);  // the back key is read in this frame, the load comes in the next
        }
        Frames(1);
        ASSERT_EQ(engine.ActiveSceneName(), "Play");
        Frames(1);
        EXPECT_EQ(Shown("SettingsPanel"), c.fromPanel);
    }
}

// The name row and its dialog, over an account with rules of its own: at
// most 5 bytes, not empty. What it refuses stays in the dialog with its
// reason in the player's language; what it takes is shown in the row.
class NameDialog : public SettingsPanel {
protected:
    NameDialog() {
        previous_ =
            PlayerAccount::Install({[this] { return name; },
                                    [this](const std::string& wanted, std::string& problemTerm) {
                                        asked.push_back(wanted);
                                        if (wanted.empty() || wanted.size() > 5) {
                                            problemTerm = wanted.empty()
                                                              ? PlayerAccount::EmptyTerm
                                                              : PlayerAccount::TooLongTerm;
                                            return false;
                                        }
                                        name = wanted;
                                        return true;
                                    },
                                    {},
                                    {}});
    }
    ~NameDialog() override { PlayerAccount::Install(previous_); }

    void Type(const std::string& text) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Text;
        e.text = text;
        engine.HandleEvent(e);
        Frames(1);
    }
    void Press(engine::Key key) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Key;
        e.key = {key};
        engine.HandleEvent(e);
        Frames(1);
    }
    std::string Typed() { return Controller().TypedName(); }

    std::string name = "Sam";
    std::vector<std::string> asked;

private:
    PlayerAccount::Account previous_;
};

TEST_F(NameDialog, ARefusedNameIsExplainedAndATakenOneIsShown) {
    Open(4);
    OpenPanel();
    EXPECT_EQ(TextOf("PlayerNameText"), "Sam");
    Click("RenameButton");
    ASSERT_TRUE(Shown("NameDialog"));
    EXPECT_EQ(TextOf("NameField"), "Sam|");

    // Too long: refused, the reason shown, the name kept everywhere.
    Type("my!");
    Click("NameOkButton");
    EXPECT_EQ(asked.back(), "Sammy!");
    EXPECT_TRUE(Shown("NameDialog"));
    EXPECT_EQ(TextOf("NameProblem"), "That name is too long.");
    EXPECT_EQ(TextOf("PlayerNameText"), "Sam");

    // The reason follows the language; Backspace takes a whole character.
    Find("SettingsPanel").Send("LanguageSelect", engine::OperationArgument::Text("Japanese"));
    EXPECT_EQ(TextOf("NameProblem"), Ja(PlayerAccount::TooLongTerm));
    Type("\xc3\xa9");  // é, two bytes
    Press(engine::Key::Backspace);
    Press(engine::Key::Backspace);
    EXPECT_EQ(Typed(), "Sammy");
    EXPECT_EQ(TextOf("NameField"), "Sammy|");

    // Spaces around a name are dropped; all spaces is an empty name.
    for (int i = 0; i < 5; ++i) {
        Press(engine::Key::Backspace);
    }
    Type("   ");
    Press(engine::Key::Return);
    EXPECT_EQ(asked.back(), "");
    EXPECT_EQ(TextOf("NameProblem"), Ja(PlayerAccount::EmptyTerm));
    Type("Mia ");
    Press(engine::Key::Return);
    EXPECT_EQ(asked.back(), "Mia");
    EXPECT_FALSE(Shown("NameDialog"));
    EXPECT_EQ(TextOf("PlayerNameText"), "Mia");

    // Escape cancels: nothing asked, the panel still open, and keys are
    // keys again (no typing reaches a closed dialog).
    Click("RenameButton");
    EXPECT_EQ(TextOf("NameProblem"), "");
    Type("Zed");
    const size_t asks = asked.size();
    engine.HandleEvent({engine::InputEvent::Type::Back, 0, 0});
    Frames(1);
    EXPECT_FALSE(Shown("NameDialog"));
    EXPECT_TRUE(Shown("SettingsPanel"));
    EXPECT_EQ(asked.size(), asks);
    Type("x");
    EXPECT_EQ(TextOf("PlayerNameText"), "Mia");
    EXPECT_FALSE(engine.OwnsTextInput(Find("SettingsPanel")));
}

TEST_F(SettingsPanel, WithoutAnAccountTheNameDialogSaysSo) {
    const PlayerAccount::Account none = PlayerAccount::Install({});
    Open(4);
    OpenPanel();
    EXPECT_EQ(TextOf("PlayerNameText"), "");
    Click("RenameButton");
    Click("NameOkButton");
    EXPECT_TRUE(Shown("NameDialog"));
    EXPECT_EQ(TextOf("NameProblem"), "There is no online account on this device.");
    PlayerAccount::Install(none);
}

}  // namespace
}  // namespace vemo
