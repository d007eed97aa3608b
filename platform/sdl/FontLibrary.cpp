/*
 * Turns a language, weight and pixel size into an open SDL_ttf font. Get reduces the language to a
 * FontChoice, Face finds and remembers the font file for it, MapFile maps that file into memory,
 * and the font is opened over the mapping. Each stage caches failures as well as successes, so a
 * missing font costs one search and not one per text. Clear drops open fonts and mappings; Forget
 * also drops the lookups and the record of what was logged.
 */
#include "platform/sdl/FontLibrary.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/engine/Languages.h"
#include "platform/engine/Log.h"

namespace vemo::sdl {
namespace {

// One choice a language of the game, in the order of engine::Languages.
const std::vector<FontChoice>& Choices() {
    // Built once on first use and not changed afterwards, so references into it stay valid and
    // FaceId can use positions in it.
    static const std::vector<FontChoice> choices = [] {
        std::vector<FontChoice> all;
        for (const engine::Language& language : engine::Languages) {
            FontChoice choice{std::string(language.code), {}};
            std::copy(language.fonts.begin(), language.fonts.end(), choice.families);
            all.push_back(choice);
        }
        return all;
    }();
    return choices;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

// Only the requested code is lowercased, so the table's own codes must be lower case to match.
// Without a separator the whole string is the code.
const FontChoice& FontChoiceFor(const std::string& language) {
    // "pt-BR", "ja_JP": only the language part picks the font.
    std::string code = Lower(language.substr(0, language.find_first_of("-_")));
    for (const FontChoice& choice : Choices()) {
        if (code == choice.lang) {
            return choice;
        }
    }
    return Choices().front();  // Latin script
}

// A font file mapped read-only: every size of the face reads from it, and
// only the pages FreeType touches are ever loaded.
struct FontLibrary::Mapping {
    void* data = nullptr;
    size_t size = 0;
    // Runs for failed mappings too, where `data` is still null and there is nothing to unmap.
    ~Mapping() {
        if (data) {
            munmap(data, size);
        }
    }
};

FontLibrary::FontLibrary() = default;

FontLibrary::~FontLibrary() {
    Clear();
}

// Fonts are closed before the mappings go, because FreeType reads glyphs from that memory for as
// long as a face is open. Pointers returned by Get are dead after this.
void FontLibrary::Clear() {
    for (auto& [key, open] : fonts_) {
        if (open.font) {
            TTF_CloseFont(open.font);
        }
    }
    fonts_.clear();
    files_.clear();
}

// Returns null when the file can't be mapped. The null is stored as well, so the file isn't tried
// again until Clear.
const FontLibrary::Mapping* FontLibrary::MapFile(const std::filesystem::path& file) {
    if (auto it = files_.find(file); it != files_.end()) {
        return it->second.get();
    }
    auto mapping = std::make_unique<Mapping>();
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    std::string why;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
        why = fd < 0 ? std::strerror(errno) : "empty or unreadable";
    } else {
        void* data = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) {
            why = std::strerror(errno);
        } else {
            mapping->data = data;
            mapping->size = static_cast<size_t>(st.st_size);
            ++filesOpened_;
        }
    }
    // A mapping outlives its descriptor, so closing here is right on both paths.
    if (fd >= 0) {
        close(fd);
    }
    if (!mapping->data) {
        if (reported_.insert("open:" + file.string()).second) {
            engine::Log("fonts: cannot open " + file.string() + ": " + why);
        }
        mapping.reset();
    }
    return files_.emplace(file, std::move(mapping)).first->second.get();
}

void FontLibrary::Forget() {
    Clear();
    faces_.clear();
    reported_.clear();
}

// The returned pointer refers into `faces_` and holds until Forget; Clear leaves it valid.
const FontFace* FontLibrary::Face(const std::string& language, bool bold) {
    const std::string lang = FontChoiceFor(language).lang;
    auto key = std::make_pair(lang, bold);
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        it = faces_.emplace(key, FindFontFace(lang, bold)).first;
        // insert(...).second is true only the first time a key is added, which limits the log to
        // one line per language and weight.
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
    // The entry's position doubled, plus one for bold: the third language gives 4 and 5. An
    // unknown language shares the first entry's numbers, 0 and 1.
    return static_cast<int>(&choice - Choices().data()) * 2 + (bold ? 1 : 0);
}

TTF_Font* FontLibrary::Get(const std::string& language, bool bold, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1000);
    const FontFace* face = Face(FontChoiceFor(language).lang, bold);
    if (!face) {
        return nullptr;
    }
    // Synthetic bold is part of the key because the style is set on the font object itself; a
    // shared one would turn regular text bold.
    auto key = std::make_tuple(face->file.string(), face->index, face->syntheticBold);
    // A null font from an earlier failure is returned as it is, with no new attempt.
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        OpenFont& open = it->second;
        if (open.font && open.pixelSize != pixelSize) {
            if (TTF_SetFontSize(open.font, pixelSize) != 0) {
                engine::Log("fonts: cannot set " + face->file.string() + " to " +
                            std::to_string(pixelSize) + " px: " + TTF_GetError());
                return nullptr;  // keeps its size: the next call tries again
            }
            // Recorded only once SDL_ttf has accepted the size, so the field matches the font's
            // real state.
            open.pixelSize = pixelSize;
        }
        return open.font;
    }
    TTF_Font* font = nullptr;
    if (const Mapping* mapping = MapFile(face->file)) {
        SDL_RWops* rw = SDL_RWFromConstMem(mapping->data, static_cast<int>(mapping->size));
        // The 1 hands `rw` to SDL_ttf, which closes it with the font; the mapped bytes stay with
        // `files_`.
        font = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, face->index) : nullptr;
        if (!font) {
            if (reported_.insert("open:" + face->file.string()).second) {
                engine::Log("fonts: cannot open " + face->file.string() + ": " + TTF_GetError());
            }
        } else {
            ++facesOpened_;
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
            if (face->syntheticBold) {
                TTF_SetFontStyle(font, TTF_STYLE_BOLD);
            }
        }
    }
    fonts_.emplace(std::move(key), OpenFont{font, pixelSize});
    return font;
}

}  // namespace vemo::sdl
