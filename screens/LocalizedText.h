// Puts a localisation term's text, in the player's language, into the text
// of its object (and picks the font for that language).
#pragma once

#include <string>

#include "platform/engine/Behaviour.h"

namespace vemo {

class LocalizedText : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<LocalizedText>& type);

    std::string term;
    // What stands for "{0}" in the term's text ("Level {0}"); set by code.
    std::string argument;

    void Awake() override { Refresh(); }
    // Shows the term with `value` for its placeholder.
    void Show(std::string value);
    // The term's text in the current language with `value` for "{0}".
    static std::string Compose(std::string_view term, std::string_view value);
    static std::string Fill(std::string text, std::string_view value);
    // Again after the language changed.
    void Refresh();

    // The font language code of one of the game's languages ("Japanese" -> "ja").
    static std::string LanguageCode(const std::string& languageName);
};

// Keeps an object's rectangle centred where the layout put it while its scale
// changes, so pop-in and burst animations grow from the middle rather than
// from the top-left corner.
class CenterPivot : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<CenterPivot>&) {}

    void Awake() override;
    void Update(float dt) override;

private:
    engine::Vector2 centre_;
};

}  // namespace vemo
