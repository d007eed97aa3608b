// Fonts for the game's texts. SDL2_ttf does no glyph fallback, so each text
// picks its font by language: DejaVu Sans for the Latin and Cyrillic
// languages, a CJK face (Noto Sans CJK JP or KR, else WenQuanYi Micro Hei) for
// Japanese and Korean. Font files are found through fontconfig on the
// desktop (FontFinder.cpp); the web build has its own FindFontFace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

typedef struct _TTF_Font TTF_Font;

namespace vemo::sdl {

struct FontFace {
    std::filesystem::path file;
    int index = 0;               // face inside a collection (.ttc)
    std::string family;          // what fontconfig says the face is called
    bool syntheticBold = false;  // no bold face: embolden the regular one
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

// The families a language's texts are drawn with, most wanted first.
struct FontChoice {
    std::string lang;  // fontconfig language tag
    const char* families[3];
};
const FontChoice& FontChoiceFor(const std::string& language);

// Finds the face for a language; nothing when none of the wanted families is
// installed.
std::optional<FontFace> FindFontFace(const std::string& language, bool bold);
// Reads the desktop's font configuration ahead of the first text, which
// then need not wait for it (its files take a while to read). Any thread may
// call it; the web build has nothing to read.
void PrepareFontLookup();

// Open TTF fonts by (language, bold, pixel size). Needs TTF_Init done. Each
// font file is mapped into memory once, and each face is opened once and set
// to the size asked for: FreeType works out a face's hinting data (over all
// its glyphs) when the face is opened, which costs far more than a size
// change, and a text's image is kept once drawn.
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The font for a text, set to that size, or null (logged once per
    // language) when no font could be found or opened. The same font may come
    // back for another size: use it before the next call.
    TTF_Font* Get(const std::string& language, bool bold, int pixelSize);
    // A small number naming the face a language resolves to, for cache keys.
    int FaceId(const std::string& language, bool bold);
    void Clear();
    // Font files have come or gone (the web build fetches its CJK fonts on
    // demand): look every face up again, and report anew what is missing.
    void Forget();

    // How many font files were read (mapped) and how many faces opened.
    int FilesOpened() const { return filesOpened_; }
    int FacesOpened() const { return facesOpened_; }

private:
    struct Mapping;
    struct OpenFont {
        TTF_Font* font = nullptr;
        int pixelSize = 0;  // what it is set to now
    };
    const FontFace* Face(const std::string& language, bool bold);
    const Mapping* MapFile(const std::filesystem::path& file);

    std::map<std::pair<std::string, bool>, std::optional<FontFace>> faces_;
    std::map<std::filesystem::path, std::unique_ptr<Mapping>> files_;
    // By face (file, index, synthetic bold): languages that share a face share
    // its font.
    std::map<std::tuple<std::string, int, bool>, OpenFont> fonts_;
    std::set<std::string> reported_;
    int filesOpened_ = 0;
    int facesOpened_ = 0;
};

}  // namespace vemo::sdl
