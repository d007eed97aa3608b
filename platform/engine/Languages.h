// The languages the game speaks: one row each. The term table
// (content/i18n/terms.csv) has a column per row, the settings panel a button
// per row (tools/scenes/make_settings_scenes.py), and everything else reads
// this table: the names start-up and the panel use, the locale codes the
// system language is matched against, the text language code texts carry and
// the font families that draw it.
#pragma once

#include <array>
#include <string_view>

namespace vemo::engine {

struct Language {
    std::string_view name;                 // "Japanese": the term table's column
    std::string_view code;                 // "ja": ISO 639-1, the texts' language
    std::array<std::string_view, 2> iso3;  // the two ISO 639-2 forms ("fra", "fre")
    std::array<const char*, 3> fonts;      // font families, most wanted first
    bool eastAsian;                        // drawn with the CJK font (a large file on the web)
};

inline constexpr std::array<Language, 6> Languages{{
    {"English", "en", {"eng", "eng"}, {"DejaVu Sans", nullptr, nullptr}, false},
    {"French", "fr", {"fra", "fre"}, {"DejaVu Sans", nullptr, nullptr}, false},
    {"German", "de", {"deu", "ger"}, {"DejaVu Sans", nullptr, nullptr}, false},
    {"Japanese", "ja", {"jpn", "jpn"}, {"Noto Sans CJK JP", "WenQuanYi Micro Hei", nullptr}, true},
    {"Korean", "ko", {"kor", "kor"}, {"Noto Sans CJK KR", "WenQuanYi Micro Hei", nullptr}, true},
    {"Russian", "ru", {"rus", "rus"}, {"DejaVu Sans", nullptr, nullptr}, false},
}};

// The row of a language name or a language code ("Korean", "ko"); the first
// row (English) for anything else.
constexpr const Language& LanguageOf(std::string_view nameOrCode) {
    for (const Language& language : Languages) {
        if (nameOrCode == language.name || nameOrCode == language.code) {
            return language;
        }
    }
    return Languages.front();
}

}  // namespace vemo::engine
