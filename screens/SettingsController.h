// The settings panel: music, sound effects, notifications and night mode
// switches, the player's online name with its name dialog, the language
// panel, the way to the skin screen and "Link a device" (a one-time code
// shown for this account, or one from another device entered to join it). The panel is
// a UI group on the controller's own object, placed in every screen that
// offers settings (content/Prefebs/SettingsPanel.json); night mode recolours
// the play screen's board at once.
#pragma once

#include <array>
#include <memory>
#include <string>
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
    engine::SceneObject language;      // UI group of the language panel
    engine::SceneObject playerName;    // text: the account's name
    engine::SceneObject nameDialog;    // UI group of the name dialog
    engine::SceneObject nameField;     // text: what the player types
    engine::SceneObject nameProblem;   // text: why a name was refused
    engine::SceneObject linkDialog;    // UI group of the link dialog
    engine::SceneObject linkControls;  // UI group: the dialog with a server
    engine::SceneObject linkAbsent;    // UI group: the one saying it needs one
    engine::SceneObject linkCode;      // text: the code to show
    engine::SceneObject linkField;     // text: the code typed
    engine::SceneObject linkMessage;   // text: what came of it
    engine::SceneObject cam;
    engine::SceneObject currentLevel;  // text
    engine::SceneObject clearBG;       // image
    engine::Color onColor{100 / 255.0f, 110 / 255.0f, 250 / 255.0f, 1};
    engine::Color offColor{127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 1};

    // The terms the panel's code puts on its labels (the layout's own
    // labels name theirs in the scene files).
    static constexpr std::array<std::string_view, 4> CodeTerms{"On", "Off", "Night", "Day"};
    // The link dialog's message line says these, besides the account's
    // reasons (PlayerAccount::LinkProblemTerms).
    static constexpr std::array<std::string_view, 3> LinkMessageTerms{
        "Link Waiting", "Link Expired", "Link Joined"};  // the last: PlayerAccount's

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
    // The link dialog: without a server it says linking needs one (and
    // offers nothing that could not work); with one, "Show a code" asks the
    // server for a one-time code for this account, shown until it expires,
    // and a code typed in the field (tapped, or reached by keys and taken
    // with Enter) joins this device to that code's account with "Join" or
    // Enter, then syncs that account's progress here. Every answer, good
    // or bad, is said in the message line; Escape or the cross closes it.
    void LinkDevice();
    void LinkClose();
    void LinkShowCode();
    void LinkType();
    void LinkJoin();
    const std::string& TypedCode() const { return code_; }
    // Letters a code field takes (the code's 8, grouped by a space).
    static constexpr size_t CodeFieldChars = 8;

private:
    void ShowSwitch(SettingsRules::Switch which, int value);
    void ShowAllSwitches();
    void MarkCurrentLanguage();
    void ShowName();
    void ShowTyped();
    void ShowProblem();
    void ShowCodeField();
    // The message line: a term, in the error colour unless `good`.
    void ShowLinkMessage(std::string term, bool good);
    void ShowLinkMessage();
    engine::Task CodeExpires(int shown);

    std::string typed_;
    std::string problemTerm_;
    std::string code_;         // the code typed so far, letters only
    bool typingCode_ = false;  // the text input goes to the code field
    std::string linkTerm_;
    bool linkGood_ = false;
    bool waiting_ = false;  // a link request is under way
    int codesShown_ = 0;    // names the code on show, for its expiry
    // Lives while the panel does: the server's answers check it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vemo
