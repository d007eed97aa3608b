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

    void Awake() override { Refresh(); }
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
