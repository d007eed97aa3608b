/*
 * Shows and flips the strength marks setting, whose state lives in StrengthMarks rather than here.
 * Start loads it, Toggle sets its opposite, and both then call Show, as does a change of language.
 * Show reads the state afresh, so Load or Set has to come first.
 */
#include "screens/StrengthMarksSwitch.h"

#include "board/StrengthMarks.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Components.h"
#include "screens/AudioManager.h"
#include "screens/LocalizedText.h"

namespace vemo {

void StrengthMarksSwitch::Describe(engine::BehaviourType<StrengthMarksSwitch>& type) {
    type.Field("text", &StrengthMarksSwitch::text);
    type.Field("image", &StrengthMarksSwitch::image);
    type.Field("onColor", &StrengthMarksSwitch::onColor);
    type.Field("offColor", &StrengthMarksSwitch::offColor);
    type.Operation("Toggle", &StrengthMarksSwitch::Toggle);
    type.Operation("LanguageChanged", &StrengthMarksSwitch::LanguageChanged);
}

void StrengthMarksSwitch::Start() {
    StrengthMarks::Load();
    Show();
}

void StrengthMarksSwitch::Toggle() {
    AudioManager::Play(&AudioManager::BtnEffect);
    StrengthMarks::Set(!StrengthMarks::On());
    Show();
}

void StrengthMarksSwitch::LanguageChanged() {
    Show();
}

void StrengthMarksSwitch::Show() {
    const bool on = StrengthMarks::On();
    // Label and indicator are looked up separately, so if one of them is missing the other is
    // still updated.
    if (engine::Text* label = text.GetText()) {
        clients::Localization& l10n = clients::Localization::Main();
        label->text = l10n.GetTranslation(on ? "On" : "Off");
        label->language = LocalizedText::LanguageCode(l10n.CurrentLanguage());
    }
    if (engine::Image* indicator = image.GetImage()) {
        indicator->color = on ? onColor : offColor;
    }
}

}  // namespace vemo
