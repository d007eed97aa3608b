// The settings panel: music, sound effects, notifications and night mode
// switches, the player's online name with its name dialog, the language
// panel and the way to the skin screen. The panel is
// a UI group on the controller's own object, placed in every screen that
// offers settings (content/Prefebs/SettingsPanel.json); night mode recolours
// the play screen's board at once.
#pragma once

#include <array>
#include <string_view>

#include "platform/engine/Behaviour.h"
#include "screens/SettingsRules.h"

namespace vemo {

class SettingsController : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<SettingsController>& type);

    // Set up with the layout. `cam`, `currentLevel` and `clearBG` belong to
    // the screen around the panel: the camera falls back to the scene's
    // first one, the other two are needed on the play screen only.
    engine::SceneObject effectText, effectImage;
    engine::SceneObject bgmText, bgmImage;
    engine::SceneObject notiText, notiImage;
    engine::SceneObject nightModeText, nightModeImage;
    engine::SceneObject language;     // UI group of the language panel
    engine::SceneObject playerName;   // text: the account's name
    engine::SceneObject nameDialog;   // UI group of the name dialog
    engine::SceneObject nameField;    // text: what the player types
    engine::SceneObject nameProblem;  // text: why a name was refused
    engine::SceneObject cam;
    engine::SceneObject currentLevel;  // text
    engine::SceneObject clearBG;       // image
    engine::Color onColor{100 / 255.0f, 110 / 255.0f, 250 / 255.0f, 1};
    engine::Color offColor{127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 1};

    // The terms the panel's code puts on its labels (the layout's own
    // labels name theirs in the scene files).
    static constexpr std::array<std::string_view, 4> CodeTerms{"On", "Off", "Night", "Day"};

    // The most a name field takes: room for the account to refuse a name
    // as too long, never a page of text.
    static constexpr size_t NameFieldBytes = 48;
    // Characters of a name shown in the panel's row and in the dialog's
    // field; a longer one shows an ellipsis for the rest.
    static constexpr size_t NameRowChars = 18, NameFieldChars = 24;

    void Start() override;
    void Update(float dt) override;

    void Settings();
    void Close();
    void Effect();
    void BGM();
    void Noti();
    void NightMode();
    void ChangeMapColor();
    void ChangeBlockOutlineColor();
    void Skin();
    void Language();
    void LanguageClose();
    // Also asks every object of the screen to run "LanguageChanged", so
    // that labels put up by code follow the new language.
    void LanguageSelect(const std::string& languageName);
    // The name dialog: opened with the current name to edit; OK asks the
    // account to take the typed name (the dialog stays, saying why, when
    // it refuses); Cancel, or Escape, leaves the name as it was.
    void Rename();
    void RenameOk();
    void RenameCancel();
    // The name dialog's text as typed so far.
    const std::string& TypedName() const { return typed_; }

private:
    void ShowSwitch(SettingsRules::Switch which, int value);
    void ShowAllSwitches();
    void MarkCurrentLanguage();
    void ShowName();
    void ShowTyped();
    void ShowProblem();

    std::string typed_;
    std::string problemTerm_;
};

}  // namespace vemo
