#include "platform/sdl/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "platform/engine/Log.h"

namespace vemo::sdl {
namespace {

const FontChoice kChoices[] = {
    {"en", {"DejaVu Sans", nullptr, nullptr}},
    {"fr", {"DejaVu Sans", nullptr, nullptr}},
    {"de", {"DejaVu Sans", nullptr, nullptr}},
    {"ru", {"DejaVu Sans", nullptr, nullptr}},
    {"ja", {"Noto Sans CJK JP", "WenQuanYi Micro Hei", nullptr}},
    {"ko", {"Noto Sans CJK KR", "WenQuanYi Micro Hei", nullptr}},
};

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

const FontChoice& FontChoiceFor(const std::string& language) {
    // "pt-BR", "ja_JP": only the language part picks the font.
    std::string code = Lower(language.substr(0, language.find_first_of("-_")));
    for (const FontChoice& choice : kChoices) {
        if (code == choice.lang) {
            return choice;
        }
    }
    return kChoices[0];  // Latin script
}

FontLibrary::~FontLibrary() {
    Clear();
}

void FontLibrary::Clear() {
    for (auto& [key, font] : fonts_) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
    fonts_.clear();
}

void FontLibrary::Forget() {
    Clear();
    faces_.clear();
    reported_.clear();
}

const FontFace* FontLibrary::Face(const std::string& language, bool bold) {
    const std::string lang = FontChoiceFor(language).lang;
    auto key = std::make_pair(lang, bold);
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        it = faces_.emplace(key, FindFontFace(lang, bold)).first;
        if (!it->second && reported_.insert(lang + (bold ? "/bold" : "")).second) {
            std::string wanted;
            for (const char* family : FontChoiceFor(lang).families) {
                if (family) {
                    wanted += std::string(wanted.empty() ? "" : " or ") + family;
                }
            }
            engine::Log("fonts: no font for language \"" + lang + "\" (wanted " + wanted +
                        "; install fonts-dejavu-core and fonts-noto-cjk): its texts are not drawn");
        }
    }
    return it->second ? &*it->second : nullptr;
}

int FontLibrary::FaceId(const std::string& language, bool bold) {
    const FontChoice& choice = FontChoiceFor(language);
    return static_cast<int>(&choice - kChoices) * 2 + (bold ? 1 : 0);
}

TTF_Font* FontLibrary::Get(const std::string& language, bool bold, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1000);
    const std::string lang = FontChoiceFor(language).lang;
    auto key = std::make_tuple(lang, bold, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        return it->second;
    }
    if (fonts_.size() >= 64) {
        Clear();  // texts scaled through many sizes: start over rather than grow
    }
    TTF_Font* font = nullptr;
    if (const FontFace* face = Face(lang, bold)) {
        font = TTF_OpenFontIndex(face->file.c_str(), pixelSize, face->index);
        if (!font) {
            if (reported_.insert("open:" + face->file.string()).second) {
                engine::Log("fonts: cannot open " + face->file.string() + ": " + TTF_GetError());
            }
        } else {
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
            if (face->syntheticBold) {
                TTF_SetFontStyle(font, TTF_STYLE_BOLD);
            }
        }
    }
    fonts_.emplace(key, font);
    return font;
}

}  // namespace vemo::sdl
