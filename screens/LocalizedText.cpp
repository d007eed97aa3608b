/*
 * Looks up a term's translation, puts the argument into its placeholder and writes the result,
 * with the matching font language, into the object's text. Show stores a new argument before it
 * runs Refresh, and a language change runs Refresh alone, so the last argument survives the
 * switch. CenterPivot works apart from this: it records a centre once in Awake and places the
 * object around it again in each Update.
 */
#include "screens/LocalizedText.h"

#include "platform/clients/Localization.h"
#include "platform/engine/Languages.h"

namespace vemo {

void LocalizedText::Describe(engine::BehaviourType<LocalizedText>& type) {
    type.Field("term", &LocalizedText::term);
    type.Operation("Refresh", &LocalizedText::Refresh);
    type.Operation("LanguageChanged", &LocalizedText::Refresh);
}

void LocalizedText::Refresh() {
    engine::Text* text = Object().GetText();
    if (!text || term.empty()) {
        return;
    }
    clients::Localization& l10n = clients::Localization::Main();
    text->text = Fill(l10n.GetTranslation(term), argument);
    text->language = LanguageCode(l10n.CurrentLanguage());
}

void LocalizedText::Show(std::string value) {
    argument = std::move(value);
    Refresh();
}

std::string LocalizedText::Fill(std::string text, std::string_view value) {
    // Only the first {0} is replaced; a text without one comes back unchanged and the value is
    // dropped.
    const size_t at = text.find("{0}");
    if (at != std::string::npos) {
        text.replace(at, 3, value);
    }
    return text;
}

std::string LocalizedText::Compose(std::string_view term, std::string_view value) {
    return Fill(clients::Localization::Main().GetTranslation(term), value);
}

std::string LocalizedText::LanguageCode(const std::string& languageName) {
    return std::string(engine::LanguageOf(languageName).code);
}

void CenterPivot::Awake() {
    const engine::SceneObject self = Object();
    const engine::Vector2 pos = self.AnchoredPosition();
    const engine::Vector2 size = self.Size();
    const engine::Vector3 scale = self.LocalScale();
    centre_ = {pos.x + size.x * scale.x / 2, pos.y - size.y * scale.y / 2};
}

void CenterPivot::Update(float) {
    const engine::SceneObject self = Object();
    const engine::Vector2 size = self.Size();
    const engine::Vector3 scale = self.LocalScale();
    // With width 100, scale 0.5 and a centre at x 50, the left edge goes to 25.
    self.SetAnchoredPosition({centre_.x - size.x * scale.x / 2, centre_.y + size.y * scale.y / 2});
}

}  // namespace vemo
