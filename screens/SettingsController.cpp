#include "screens/SettingsController.h"

#include <string>

#include "board/MapColor.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "screens/AudioManager.h"
#include "screens/LocalizedText.h"
#include "screens/MenuController.h"

namespace vemo {

using engine::Color;
using engine::SceneObject;
using SettingsRules::Switch;

namespace {

constexpr std::string_view PlayScene = "Play";
constexpr std::string_view SkinScene = "Skin";

void ButtonSound() {
    AudioManager::Play(&AudioManager::BtnEffect);
}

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

void SendLanguageChanged(const SceneObject& object) {
    if (!object.Behaviours().empty()) {
        object.Send("LanguageChanged");
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        SendLanguageChanged(object.Child(i));
    }
}

void Tint(const SceneObject& object, const Color& color) {
    if (engine::Image* image = object.GetImage()) {
        image->color = color;
    }
}

}  // namespace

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
    // Back from the skin screen: the panel the player left is open again.
    if (VemoData::prevScene == SkinScene) {
        MenuController::Show(Object());
    }
    VemoData::prevScene = scene;
    ShowAllSwitches();
}

void SettingsController::ShowSwitch(Switch which, int value) {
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
    MenuController::Hide(Object());
    MenuController::Hide(language);
}

void SettingsController::Effect() {
    const int value = SettingsRules::Toggled(Stored(Switch::Effect));
    if (AudioManager::instance) {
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
    VemoData::SelectedMapColor = value;
    Store(Switch::NightMode, value);
    ShowSwitch(Switch::NightMode, value);
    if (GetEngine().ActiveSceneName() != PlayScene) {
        return;
    }
    const bool night = Stored(Switch::NightMode) == 1;
    if (engine::Text* caption = currentLevel.GetText()) {
        caption->color = night ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1};
    }
    Tint(clearBG, night ? Color{0.1f, 0.1f, 0.1f, 1} : Color{1, 1, 1, 1});
    ChangeMapColor();
    ChangeBlockOutlineColor();
}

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
            if (!VemoData::InGrid(r, c) || VemoData::MapShapeData[r][c] != 1) {
                continue;
            }
            const std::string cell = std::to_string(r) + "_" + std::to_string(c);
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
    for (const SceneObject& outline : GetEngine().FindAllWithTag("Outline")) {
        Tint(outline.FirstInChildren(engine::ComponentKind::Image, true), frame);
    }
}

void SettingsController::Skin() {
    ButtonSound();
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
}

// The language panel's button of the current language wears the "on" colour.
void SettingsController::MarkCurrentLanguage() {
    const std::string current = clients::Localization::Main().CurrentLanguage();
    for (const SceneObject& button : language.FindInChildren(engine::ComponentKind::Button, true)) {
        for (const engine::ButtonBinding& binding : button.GetButton()->onClick) {
            if (binding.operation == "LanguageSelect") {
                Tint(button, binding.argument.text == current ? onColor : Color{1, 1, 1, 1});
            }
        }
    }
}

}  // namespace vemo
