// A short message at the bottom of the screen ("Link copied to the
// clipboard"), kept across scene loads for its few seconds; a new one
// replaces the one showing.
#pragma once

#include <string>

namespace vemo {

namespace engine {
class Engine;
}

inline constexpr const char* NoticeObjectName = "Notice";
inline constexpr double NoticeSeconds = 3.0;

// `language`: the code of the font's language (LocalizedText::LanguageCode),
// for a message in the player's language; empty: Latin.
void ShowNotice(engine::Engine& engine, const std::string& message,
                const std::string& language = {});

// Takes the notice showing away (a screen that says the same itself).
void HideNotice(engine::Engine& engine);

}  // namespace vemo
