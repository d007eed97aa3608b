// The desktop's font lookup: fontconfig finds the installed files of the
// families each language wants. (The web build ships its font files with the
// site instead: platform/web.)
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>

#include "platform/sdl/FontLibrary.h"

namespace vemo::sdl {
namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Our own fontconfig configuration, loaded once and released at exit (the
// library's implicit global one is never freed).
class FontConfig {
public:
    static FcConfig* Get() {
        static FontConfig instance;
        return instance.config_;
    }
    ~FontConfig() {
        if (config_) {
            FcConfigDestroy(config_);
        }
    }

private:
    FontConfig() : config_(FcInitLoadConfigAndFonts()) {}
    FcConfig* config_;
};

// Asks fontconfig for one family and accepts the answer only when it really
// is that family (fontconfig always answers with *something*).
std::optional<FontFace> MatchFamily(const char* family, const std::string& lang, bool bold) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfig* config = FontConfig::Get();
    if (!config) {
        FcPatternDestroy(pattern);
        return std::nullopt;
    }
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        return std::nullopt;
    }
    std::optional<FontFace> face;
    FcChar8* file = nullptr;
    FcChar8* matchedFamily = nullptr;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        // A face may list several family names (localised ones too): accept
        // the match when any of them is the one we asked for.
        bool familyOk = false;
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (Lower(reinterpret_cast<const char*>(name)) == Lower(family)) {
                familyOk = true;
                break;
            }
        }
        if (familyOk) {
            face = FontFace{reinterpret_cast<const char*>(file), index, family,
                            bold && weight < FC_WEIGHT_DEMIBOLD};
        }
    }
    FcPatternDestroy(match);
    return face;
}

}  // namespace

void PrepareFontLookup() {
    FontConfig::Get();
}

std::optional<FontFace> FindFontFace(const std::string& language, bool bold) {
    const FontChoice& choice = FontChoiceFor(language);
    for (const char* family : choice.families) {
        if (!family) {
            break;
        }
        if (auto face = MatchFamily(family, choice.lang, bold)) {
            return face;
        }
    }
    return std::nullopt;
}

}  // namespace vemo::sdl
