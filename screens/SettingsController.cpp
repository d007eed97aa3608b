/*
 * Turns the panel's button presses into stored preferences, live changes to sound, colours and
 * language, and account requests for names and link codes. Each switch takes one path: Stored
 * reads it, Toggled flips it, Store keeps it and ShowSwitch redraws it. Both text fields share the
 * text input owned by the panel's object, and typingCode_ tells Update which one the edits belong
 * to. Messages are kept as terms, so a language change can translate them again. Link requests
 * answer through callbacks: waiting_ admits one at a time, alive_ tells whether the panel still
 * exists, and codesShown_ tells an old expiry from a newer code.
 */
#include "screens/SettingsController.h"

#include <string>
#include <vector>

#include "board/MapColor.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/AccountClient.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Utf8.h"
#include "screens/AudioManager.h"
#include "screens/BannerAd.h"
#include "screens/LocalizedText.h"
#include "screens/MenuController.h"
#include "screens/NightModeColor.h"
#include "screens/PlayerAccount.h"

namespace vemo {

using engine::Color;
using engine::SceneObject;
using SettingsRules::Switch;

namespace {

constexpr std::string_view PlayScene = "Play";
// Taken by position: reordering LinkMessageTerms would swap the waiting and expired messages
// without a compile error.
constexpr std::string_view LinkWaitingTerm = SettingsController::LinkMessageTerms[0];
constexpr std::string_view LinkExpiredTerm = SettingsController::LinkMessageTerms[1];
using PlayerAccount::LinkJoinedTerm;
constexpr std::string_view SkinScene = "Skin";

void ButtonSound() {
    AudioManager::Play(&AudioManager::BtnEffect);
}

// A switch the player has not touched yet reads as its own default, k.missing, so switches can
// start out differently.
int Stored(Switch which) {
    const SettingsRules::SwitchKey k = SettingsRules::KeyOf(which);
    return SecurePlayerPrefs::GetInt(k.key, k.missing);
}

void Store(Switch which, int value) {
    SecurePlayerPrefs::SetInt(SettingsRules::KeyOf(which).key, value);
}

// The label in the player's language, drawn with that language's font.
void SetLabel(const SceneObject& object, std::string_view term) {
    if (engine::Text* text = object.GetText()) {
        clients::Localization& l10n = clients::Localization::Main();
        text->text = l10n.GetTranslation(term);
        text->language = LocalizedText::LanguageCode(l10n.CurrentLanguage());
    }
}

// Walks the tree depth first, an object before its children. Objects without behaviours are not
// sent the message, but their children are still visited.
void SendLanguageChanged(const SceneObject& object) {
    if (!object.Behaviours().empty()) {
        object.Send("LanguageChanged");
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        SendLanguageChanged(object.Child(i));
    }
}

// A name may be written in any script: its letters pick the font (kana and
// kanji the Japanese one, hangul the Korean one), otherwise the player's
// language does.
std::string FontForName(const std::string& name) {
    bool cjk = false;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        // Only lead bytes of three-byte UTF-8 sequences (1110xxxx) pass, and only with two more
        // bytes after them, so the reads at i + 1 and i + 2 stay inside the name. ASCII,
        // continuation bytes and other lengths do not influence the choice.
        if ((b & 0xF0) != 0xE0 || i + 2 >= name.size()) {
            continue;
        }
        // Joins the 4 + 6 + 6 payload bits. The bytes EA B0 80 give 0xA000 | 0xC00 | 0 = 0xAC00,
        // the first hangul syllable, so the name gets "ko"; E3 81 82 gives 0x3042, a kana, which
        // sets cjk.
        const uint32_t cp = ((b & 0x0Fu) << 12) |
                            ((static_cast<unsigned char>(name[i + 1]) & 0x3Fu) << 6) |
                            (static_cast<unsigned char>(name[i + 2]) & 0x3Fu);
        // Tested before the Japanese range because 0x3130-0x318F lies inside 0x3000-0x9FFF. Hangul
        // decides at once, while kana and kanji are merely remembered, so a name mixing both gets
        // the Korean font wherever its hangul stands.
        if ((cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) ||
            (cp >= 0x3130 && cp <= 0x318F)) {
            return "ko";
        }
        cjk = cjk || (cp >= 0x3000 && cp <= 0x9FFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
    }
    return cjk ? "ja"
               : LocalizedText::LanguageCode(clients::Localization::Main().CurrentLanguage());
}

// At most `keep` characters of a name, with an ellipsis where the rest was:
// a long name never runs out of its box. A field keeps the end the player is
// typing at, a label the start.
std::string Shortened(const std::string& name, size_t keep, bool keepEnd) {
    // Byte offsets where characters begin: anything but a 10xxxxxx continuation byte. Cutting at
    // these offsets never splits a UTF-8 character. They count code points, so a letter with a
    // separate combining mark counts as two.
    std::vector<size_t> starts;
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) {
            starts.push_back(i);
        }
    }
    if (starts.size() <= keep) {
        return name;
    }
    // The ellipsis comes on top of `keep`. With keep = 18, a 20-character name shows its first 18
    // and the ellipsis; with keep = 24 and keepEnd, a 26-character one is cut at starts[2] and
    // shows its last 24.
    return keepEnd ? "\u2026" + name.substr(starts[starts.size() - keep])
                   : name.substr(0, starts[keep]) + "\u2026";
}

// `name` picks the font and `shown` is what is drawn. The two differ because a shortened text may
// have lost the very letters that decide the font.
void SetName(const SceneObject& object, const std::string& name, const std::string& shown) {
    if (engine::Text* text = object.GetText()) {
        text->text = shown;
        text->language = FontForName(name);
    }
}

// Spaces around a typed name are slips of the thumb, not part of it.
std::string Trimmed(const std::string& s) {
    // A name of spaces alone, or an empty one, comes back empty. Otherwise the slice runs from the
    // first to the last non-space: "  Ann " gives from = 2, last = 4 and a length of 3. Spaces
    // inside the name stay.
    const size_t from = s.find_first_not_of(' ');
    if (from == std::string::npos) {
        return {};
    }
    return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

void Tint(const SceneObject& object, const Color& color) {
    if (engine::Image* image = object.GetImage()) {
        image->color = color;
    }
}

}  // namespace

// The strings are the names by which layouts fill the fields and buttons call the operations.
// Renaming one here means renaming it in the layouts too, and "LanguageSelect" is also compared in
// MarkCurrentLanguage.
void SettingsController::Describe(engine::BehaviourType<SettingsController>& type) {
    type.Field("effectText", &SettingsController::effectText);
    type.Field("effectImage", &SettingsController::effectImage);
    type.Field("bgmText", &SettingsController::bgmText);
    type.Field("bgmImage", &SettingsController::bgmImage);
    type.Field("notiText", &SettingsController::notiText);
    type.Field("notiImage", &SettingsController::notiImage);
    type.Field("nightModeText", &SettingsController::nightModeText);
    type.Field("nightModeImage", &SettingsController::nightModeImage);
    type.Field("language", &SettingsController::language);
    type.Field("playerName", &SettingsController::playerName);
    type.Field("nameDialog", &SettingsController::nameDialog);
    type.Field("nameField", &SettingsController::nameField);
    type.Field("nameProblem", &SettingsController::nameProblem);
    type.Field("linkDialog", &SettingsController::linkDialog);
    type.Field("linkControls", &SettingsController::linkControls);
    type.Field("linkAbsent", &SettingsController::linkAbsent);
    type.Field("linkCode", &SettingsController::linkCode);
    type.Field("linkField", &SettingsController::linkField);
    type.Field("linkMessage", &SettingsController::linkMessage);
    type.Field("cam", &SettingsController::cam);
    type.Field("currentLevel", &SettingsController::currentLevel);
    type.Field("clearBG", &SettingsController::clearBG);
    type.Field("onColor", &SettingsController::onColor);
    type.Field("offColor", &SettingsController::offColor);

    type.Operation("Settings", &SettingsController::Settings);
    type.Operation("Close", &SettingsController::Close);
    type.Operation("Effect", &SettingsController::Effect);
    type.Operation("BGM", &SettingsController::BGM);
    type.Operation("Noti", &SettingsController::Noti);
    type.Operation("NightMode", &SettingsController::NightMode);
    type.Operation("ChangeMapColor", &SettingsController::ChangeMapColor);
    type.Operation("ChangeBlockOutlineColor", &SettingsController::ChangeBlockOutlineColor);
    type.Operation("Skin", &SettingsController::Skin);
    type.Operation("Language", &SettingsController::Language);
    type.Operation("LanguageClose", &SettingsController::LanguageClose);
    type.Operation("LanguageSelect", &SettingsController::LanguageSelect);
    type.Operation("Rename", &SettingsController::Rename);
    type.Operation("RenameOk", &SettingsController::RenameOk);
    type.Operation("RenameCancel", &SettingsController::RenameCancel);
    type.Operation("LinkDevice", &SettingsController::LinkDevice);
    type.Operation("LinkClose", &SettingsController::LinkClose);
    type.Operation("LinkShowCode", &SettingsController::LinkShowCode);
    type.Operation("LinkType", &SettingsController::LinkType);
    type.Operation("LinkJoin", &SettingsController::LinkJoin);
}

void SettingsController::Start() {
    engine::Engine& eng = GetEngine();
    if (!cam) {
        cam = eng.MainCamera();
    }
    const std::string& scene = eng.ActiveSceneName();
    if (scene == PlayScene) {
        // The play screen's night mode recolours its caption and clear
        // background: a layout that forgets them is told so at once.
        if (!currentLevel.GetText()) {
            engine::Log("SettingsController on \"" + scene +
                        "\": field \"currentLevel\" names no text: set it where the scene places "
                        "Prefebs/SettingsPanel");
        }
        if (!clearBG.GetImage()) {
            engine::Log("SettingsController on \"" + scene +
                        "\": field \"clearBG\" names no image: set it where the scene places "
                        "Prefebs/SettingsPanel");
        }
    }
    // Back from the skin screen that the panel opened: the panel the player
    // left is open again. Reached by the tool bar, the screen comes back as
    // it was left.
    if (VemoData::prevScene == SkinScene && VemoData::skinFromPanel) {
        MenuController::Show(Object());
    }
    // Cleared on every start, so that one trip through the panel does not reopen it on a later
    // visit. prevScene then names this screen, which is what the skin screen reads to find its way
    // back.
    VemoData::skinFromPanel = false;
    VemoData::prevScene = scene;
    ShowAllSwitches();
    ShowName();
}

void SettingsController::Update(float) {
    engine::Engine& eng = GetEngine();
    // Edits are taken only while this object owns the text input, which Rename and LinkType start
    // and the closing operations stop.
    if (!eng.OwnsTextInput(Object())) {
        return;
    }
    using Kind = engine::Engine::TextEdit::Kind;
    bool changed = false;
    if (typingCode_) {
        for (const engine::Engine::TextEdit& edit : eng.TextEdits()) {
            switch (edit.kind) {
                case Kind::Insert:
                    // Letters and digits only, in capitals, at most a code's.
                    for (char c : edit.text) {
                        // Lower case is raised before the test, and whatever is neither letter nor
                        // digit is dropped: "ab-1" adds "AB1". Characters beyond CodeFieldChars
                        // are dropped one by one, so a long paste fills the field with its
                        // beginning.
                        if (c >= 'a' && c <= 'z') {
                            c = static_cast<char>(c - 'a' + 'A');
                        }
                        const bool letter = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                        if (letter && code_.size() < CodeFieldChars) {
                            code_ += c;
                        }
                    }
                    changed = true;
                    break;
                case Kind::Erase:
                    if (!code_.empty()) {
                        // Removing one byte removes one character here, since the filter above
                        // lets nothing but ASCII into code_. The name field needs EraseLastUtf8
                        // instead.
                        code_.pop_back();
                    }
                    changed = true;
                    break;
                case Kind::Submit:
                    // Edits earlier in the same batch are already in code_, so text and Enter
                    // arriving in one frame are joined together. LinkJoin and LinkClose can end
                    // the text input, so the loop must not go on after them.
                    LinkJoin();
                    return;
                case Kind::Cancel:
                    LinkClose();
                    return;
            }
        }
        if (changed) {
            ShowCodeField();
        }
        return;
    }
    for (const engine::Engine::TextEdit& edit : eng.TextEdits()) {
        switch (edit.kind) {
            case Kind::Insert:
                // The limit is in bytes, not characters: 48 bytes hold 48 Latin letters but 16
                // three-byte kana.
                engine::AppendUtf8Within(typed_, edit.text, NameFieldBytes);
                changed = true;
                break;
            case Kind::Erase:
                engine::EraseLastUtf8(typed_);
                changed = true;
                break;
            case Kind::Submit:
                RenameOk();
                return;  // the list is gone with the dialog
            case Kind::Cancel:
                RenameCancel();
                return;
        }
    }
    // Redraws once after the whole batch. The Submit and Cancel paths return earlier and leave the
    // drawing to the operation they call.
    if (changed) {
        ShowTyped();
    }
}

void SettingsController::ShowSwitch(Switch which, int value) {
    // Draws the value it is given and does not read the store, so the caller must pass the same
    // value it stored.
    const SettingsRules::SwitchLook look = SettingsRules::LookOf(which, value);
    const Color& indicator = look.onColor ? onColor : offColor;
    switch (which) {
        case Switch::Effect:
            SetLabel(effectText, look.term);
            Tint(effectImage, indicator);
            break;
        case Switch::Music:
            SetLabel(bgmText, look.term);
            Tint(bgmImage, indicator);
            break;
        case Switch::Noti:
            SetLabel(notiText, look.term);
            Tint(notiImage, indicator);
            break;
        case Switch::NightMode:
            SetLabel(nightModeText, look.term);
            Tint(nightModeImage, indicator);
            break;
    }
}

void SettingsController::ShowAllSwitches() {
    for (Switch s : {Switch::Effect, Switch::Music, Switch::Noti, Switch::NightMode}) {
        ShowSwitch(s, Stored(s));
    }
}

void SettingsController::Settings() {
    ButtonSound();
    MenuController::Show(Object());
}

void SettingsController::Close() {
    ButtonSound();
    // The text input ends whichever field had it, and typingCode_ goes back to false with it so
    // that later edits are not sent to the code field. A link request under way is not cancelled:
    // waiting_ stays set until its answer comes.
    GetEngine().StopTextInput(Object());
    typingCode_ = false;
    MenuController::Hide(Object());
    MenuController::Hide(language);
    MenuController::Hide(nameDialog);
    MenuController::Hide(linkDialog);
}

void SettingsController::Effect() {
    const int value = SettingsRules::Toggled(Stored(Switch::Effect));
    if (AudioManager::instance) {
        // The live flag changes before ButtonSound runs, so the first click after switching on
        // already finds effects enabled.
        AudioManager::instance->effect = value == 1;
    }
    // Turning effects on lets the player hear them at once; turning them off
    // is silent.
    if (value == 1) {
        ButtonSound();
    }
    Store(Switch::Effect, value);
    ShowSwitch(Switch::Effect, value);
}

void SettingsController::BGM() {
    const int value = SettingsRules::Toggled(Stored(Switch::Music));
    // Without an AudioManager the choice is still stored and shown; just the immediate start or
    // stop of the music is skipped.
    if (AudioManager* audio = AudioManager::instance) {
        audio->sound = value == 1;
        if (value == 1) {
            audio->PlayBGM();
        } else {
            audio->StopBGM();
        }
    }
    Store(Switch::Music, value);
    ShowSwitch(Switch::Music, value);
}

void SettingsController::Noti() {
    ButtonSound();
    const int value = SettingsRules::Toggled(Stored(Switch::Noti));
    Store(Switch::Noti, value);
    ShowSwitch(Switch::Noti, value);
}

void SettingsController::NightMode() {
    ButtonSound();
    const int value = SettingsRules::Toggled(Stored(Switch::NightMode));
    // The shared map colour and the stored value both change before anything is recoloured, so the
    // calls below find the new mode in place.
    VemoData::SelectedMapColor = value;
    Store(Switch::NightMode, value);
    ShowSwitch(Switch::NightMode, value);
    NightModeColor::Switched(value == 1);
    BannerAd::Relabel();
    if (GetEngine().ActiveSceneName() != PlayScene) {
        return;
    }
    // Read back from the store, which makes the Store call above a precondition: moved below this
    // line, the caption and background would take the old mode's colours.
    const bool night = Stored(Switch::NightMode) == 1;
    if (engine::Text* caption = currentLevel.GetText()) {
        caption->color = night ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1};
    }
    Tint(clearBG, night ? Color{0.1f, 0.1f, 0.1f, 1} : Color{1, 1, 1, 1});
    ChangeMapColor();
    ChangeBlockOutlineColor();
}

// Recolours the board already on screen in place. Cells are found by name, so this depends on the
// objects being called MapBG_ and MapOutline_ followed by row and column, such as "MapBG_3_4" for
// row 3, column 4.
void SettingsController::ChangeMapColor() {
    const MapColor* palette = MapColor::instance;
    if (palette == nullptr) {
        engine::Log("SettingsController: no map palette to recolour the board with");
        return;
    }
    if (engine::Camera* camera = cam.GetCamera()) {
        camera->background = palette->ColorSelect(Map::BG);
    }
    const Color empty = palette->ColorSelect(Map::STEP0);
    const Color outline = palette->ColorSelect(Map::OUTLINE);
    for (int r = VemoData::MapRowMin; r <= VemoData::MapRowMax; ++r) {
        for (int c = VemoData::MapColumnMin; c <= VemoData::MapColumnMax; ++c) {
            // InGrid comes first because the short circuit keeps MapShapeData from being indexed
            // with a position outside the grid. Positions whose shape value is not 1 are skipped.
            if (!VemoData::InGrid(r, c) || VemoData::MapShapeData[r][c] != 1) {
                continue;
            }
            const std::string cell = std::to_string(r) + "_" + std::to_string(c);
            // Only cells whose initial value is 0 take the empty colour; the others keep their
            // background, while the outline below is tinted for both.
            if (VemoData::MapDataInit[r][c] == 0) {
                Tint(Find("MapBG_" + cell), empty);
            }
            Tint(Find("MapOutline_" + cell), outline);
        }
    }
}

void SettingsController::ChangeBlockOutlineColor() {
    const MapColor* palette = MapColor::instance;
    if (palette == nullptr) {
        return;
    }
    const Color frame = palette->ColorSelect(Map::OUTLINE_BLOCK);
    // Blocks are found by the "Outline" tag, not by cell name, so they are reached wherever they
    // stand. One image per tagged object is tinted, the first in its hierarchy.
    for (const SceneObject& outline : GetEngine().FindAllWithTag("Outline")) {
        Tint(outline.FirstInChildren(engine::ComponentKind::Image, true), frame);
    }
}

void SettingsController::Skin() {
    ButtonSound();
    // Set before the scene changes, so that Start can tell this trip from one made by the tool bar
    // and reopen the panel on return.
    VemoData::skinFromPanel = true;
    LoadScene(SkinScene);
}

void SettingsController::Language() {
    ButtonSound();
    MarkCurrentLanguage();
    MenuController::Show(language);
}

void SettingsController::LanguageClose() {
    ButtonSound();
    MenuController::Hide(language);
}

void SettingsController::LanguageSelect(const std::string& languageName) {
    ButtonSound();
    clients::Localization& l10n = clients::Localization::Main();
    // An unknown language or a failed switch leaves all labels as they are. HasLanguage is asked
    // first, so SetCurrentLanguage is not called with a name it lacks.
    if (!l10n.HasLanguage(languageName) || !l10n.SetCurrentLanguage(languageName)) {
        return;
    }
    // Every label of the screen speaks the new language at once: the
    // localised labels and whatever else answers "LanguageChanged" (a title
    // put up by code), and the switches' own labels.
    for (const SceneObject& root : GetEngine().Roots()) {
        SendLanguageChanged(root);
    }
    ShowAllSwitches();
    MarkCurrentLanguage();
    BannerAd::Relabel();
    // The name itself is not translated, but one without kana, kanji or hangul is drawn in the
    // current language's font. The two calls after it translate their kept terms again.
    ShowName();
    ShowProblem();
    ShowLinkMessage();
}

// The language panel's button of the current language wears the "on" colour.
void SettingsController::MarkCurrentLanguage() {
    const std::string current = clients::Localization::Main().CurrentLanguage();
    for (const SceneObject& button : language.FindInChildren(engine::ComponentKind::Button, true)) {
        for (const engine::ButtonBinding& binding : button.GetButton()->onClick) {
            // Buttons are recognised by what they call, and the binding's argument is the language
            // name. Buttons bound to other operations, such as a close button, keep their colour.
            if (binding.operation == "LanguageSelect") {
                Tint(button, binding.argument.text == current ? onColor : Color{1, 1, 1, 1});
            }
        }
    }
}

void SettingsController::ShowName() {
    const std::string name = PlayerAccount::Name();
    SetName(playerName, name, Shortened(name, NameRowChars, false));
}

void SettingsController::ShowTyped() {
    // A bar after the text marks where typing goes on.
    SetName(nameField, typed_, Shortened(typed_, NameFieldChars, true) + "|");
}

void SettingsController::ShowProblem() {
    // An empty term means no problem; the text is cleared directly instead of asking for the
    // translation of an empty term.
    if (problemTerm_.empty()) {
        if (engine::Text* text = nameProblem.GetText()) {
            text->text.clear();
        }
        return;
    }
    SetLabel(nameProblem, problemTerm_);
}

void SettingsController::Rename() {
    ButtonSound();
    // Editing starts from the account's name each time, so whatever an earlier cancelled dialog
    // left in typed_ is dropped, along with its refusal.
    typed_ = PlayerAccount::Name();
    problemTerm_.clear();
    ShowTyped();
    ShowProblem();
    MenuController::Show(nameDialog);
    GetEngine().StartTextInput(Object());
}

void SettingsController::RenameOk() {
    ButtonSound();
    std::string problem;
    // The trimmed copy goes to the account while typed_ stays as typed. On refusal the method
    // returns before stopping the text input, so the player can correct the name straight away.
    if (!PlayerAccount::Rename(Trimmed(typed_), problem)) {
        // A refusal that gives no reason still needs a message: an empty term would make
        // ShowProblem clear the line.
        problemTerm_ = problem.empty() ? PlayerAccount::NotSavedTerm : problem;
        ShowProblem();
        return;
    }
    problemTerm_.clear();
    GetEngine().StopTextInput(Object());
    MenuController::Hide(nameDialog);
    ShowName();
}

void SettingsController::RenameCancel() {
    ButtonSound();
    problemTerm_.clear();
    GetEngine().StopTextInput(Object());
    MenuController::Hide(nameDialog);
}

// ---- Link a device ----------------------------------------------------------

void SettingsController::ShowCodeField() {
    // The space is for display and never enters code_: "ABCD1234" shows as "ABCD 1234", and "ABCD"
    // has no space until a fifth character comes. The bar appears only while the field is being
    // typed in.
    std::string shown = code_.substr(0, 4);
    if (code_.size() > 4) {
        shown += " " + code_.substr(4);
    }
    if (engine::Text* text = linkField.GetText()) {
        text->text = typingCode_ ? shown + "|" : shown;
    }
}

void SettingsController::ShowLinkMessage(std::string term, bool good) {
    // Term and colour are kept as well as drawn, so the overload without arguments can repeat the
    // message after a language change.
    linkTerm_ = std::move(term);
    linkGood_ = good;
    ShowLinkMessage();
}

void SettingsController::ShowLinkMessage() {
    engine::Text* text = linkMessage.GetText();
    if (!text) {
        return;
    }
    if (linkTerm_.empty()) {
        text->text.clear();
        return;
    }
    SetLabel(linkMessage, linkTerm_);
    text->color = linkGood_ ? Color{0.16f, 0.55f, 0.49f, 1} : Color{0.82f, 0.22f, 0.25f, 1};
}

void SettingsController::LinkDevice() {
    ButtonSound();
    code_.clear();
    typingCode_ = false;
    const bool server = PlayerAccount::LinksDevices();
    // Without a server nothing here could work: a short dialog says so and
    // offers only its way out.
    for (auto [group, shown] : {std::pair{linkControls, server}, std::pair{linkAbsent, !server}}) {
        if (engine::UIGroup* g = group.GetGroup()) {
            // Both groups are set on each opening, as exact opposites. The hidden one also loses
            // its input, since being transparent alone would not say that it takes no presses.
            g->alpha = shown ? 1.0f : 0.0f;
            g->input = shown;
        }
    }
    // The dialog can be closed and reopened during a request. Its waiting message is then kept;
    // otherwise the last result is cleared so that it does not greet the player again.
    if (!waiting_) {
        ShowLinkMessage({}, false);
    }
    ShowCodeField();
    MenuController::Show(linkDialog);
}

void SettingsController::LinkClose() {
    ButtonSound();
    if (typingCode_) {
        GetEngine().StopTextInput(Object());
        typingCode_ = false;
    }
    MenuController::Hide(linkDialog);
}

void SettingsController::LinkShowCode() {
    ButtonSound();
    // One flag serves showing and joining, so neither can start while the other awaits its answer.
    if (waiting_) {
        return;
    }
    // Set before the request goes out: if the answer came during the call itself, setting it
    // afterwards would leave waiting_ true and block both operations.
    waiting_ = true;
    ShowLinkMessage(std::string(LinkWaitingTerm), true);
    // A weak pointer, so the pending answer does not itself keep alive_ going. The callback must
    // test it before touching any member, because `this` may no longer exist when the server
    // replies.
    std::weak_ptr<int> alive = alive_;
    PlayerAccount::ShowLinkCode([this, alive](const PlayerAccount::LinkOutcome& got) {
        if (!alive.lock()) {
            return;
        }
        waiting_ = false;
        if (!got.ok) {
            ShowLinkMessage(got.problemTerm, false);
            return;
        }
        if (engine::Text* text = linkCode.GetText()) {
            text->text = got.code;
        }
        ShowLinkMessage({}, true);
        // Each code gets the next number, and its timer carries that number. If code 1 is followed
        // by code 2, timer 1 wakes, sees 1 != 2 and leaves the newer code alone.
        StartSequence(CodeExpires(++codesShown_));
    });
}

engine::Task SettingsController::CodeExpires(int shown) {
    // The factor 60.0 turns the code's lifetime in minutes into seconds. The count starts when the
    // answer arrives here.
    co_await engine::Wait(clients::LinkCodeMinutes * 60.0);
    if (shown != codesShown_) {
        co_return;  // a newer code is on show
    }
    if (engine::Text* text = linkCode.GetText()) {
        text->text.clear();
    }
    ShowLinkMessage(std::string(LinkExpiredTerm), false);
}

void SettingsController::LinkType() {
    ButtonSound();
    // Tapping the field again while typing does not start the text input a second time, and the
    // code typed so far is kept.
    if (!typingCode_) {
        typingCode_ = true;
        GetEngine().StartTextInput(Object());
    }
    ShowCodeField();
}

void SettingsController::LinkJoin() {
    ButtonSound();
    if (waiting_) {
        return;
    }
    // Reached by the button or by Enter from Update. Typing ends before the request, and the field
    // is redrawn to take away the bar.
    if (typingCode_) {
        GetEngine().StopTextInput(Object());
        typingCode_ = false;
        ShowCodeField();
    }
    waiting_ = true;
    ShowLinkMessage(std::string(LinkWaitingTerm), true);
    std::weak_ptr<int> alive = alive_;
    PlayerAccount::UseLinkCode(code_, [this, alive](const PlayerAccount::LinkOutcome& got) {
        if (!alive.lock()) {
            return;
        }
        waiting_ = false;
        if (!got.ok) {
            // code_ is left alone on failure, so the player can tap the field and correct a
            // mistyped code.
            ShowLinkMessage(got.problemTerm, false);
            return;
        }
        code_.clear();
        ShowCodeField();
        // The code on show, if any, was the account's this device left.
        ++codesShown_;
        if (engine::Text* text = linkCode.GetText()) {
            text->text.clear();
        }
        ShowLinkMessage(std::string(LinkJoinedTerm), true);
        // The device now belongs to the other account, so the name in the panel's row has to be
        // read again.
        ShowName();
    });
}

}  // namespace vemo
