// SDL2_ttf draws a missing glyph as an empty box, and it never falls back to
// another font: every character of every localised text must be in the font
// its language picks.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/sdl/FontLibrary.h"
#include "tests/sdl/SdlTestSupport.h"

namespace vemo::sdl {
namespace {

// Keys are in lower case because the header names are lowered before the lookup. A column may be
// headed by the language's name or its code; one that is not listed, such as a key column, is
// passed over.
const std::map<std::string, std::string> kLanguageColumns = {
    {"english", "en"}, {"french", "fr"},  {"german", "de"}, {"japanese", "ja"},
    {"korean", "ko"},  {"russian", "ru"}, {"en", "en"},     {"fr", "fr"},
    {"de", "de"},      {"ja", "ja"},      {"ko", "ko"},     {"ru", "ru"},
};

// One table row per line; fields split on `sep`, with "..." quoting and ""
// for a quote inside.
std::vector<std::vector<std::string>> ReadTable(const std::string& text, char sep) {
    // There is one row from the start, so rows.back() is valid at once. Text that ends in a line
    // break leaves a last row holding one empty field.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Between quotes, separators and line breaks belong to the field. The doubled quote has to
        // be tested first, or its first half would close the field.
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == sep) {
            rows.back().push_back(std::move(field));
            // A moved-from string has no promised content, so it is cleared before the next field
            // is gathered.
            field.clear();
        } else if (c == '\n' || c == '\r') {
            // A carriage return and line feed together end one row, not two; either of them alone
            // ends a row as well.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            rows.back().push_back(std::move(field));
            field.clear();
            rows.emplace_back();
        } else {
            field += c;
        }
    }
    // The last field has no separator after it, so it is stored here.
    rows.back().push_back(std::move(field));
    return rows;
}

// UTF-8 to code points; false on a malformed sequence.
bool Decode(const std::string& s, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of bytes that follow, 0 to 3; -1 marks a byte that cannot
        // start a character. For 0xE3 the upper four bits are 14, so two follow.
        int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // i + n is the index of the sequence's last byte, so this also refuses one cut off by the
        // end of the text.
        if (n < 0 || i + static_cast<size_t>(n) >= s.size()) {
            return false;
        }
        // The mask keeps the lead byte's own bits, and each further byte adds six. E3 81 82 gives
        // 3, then 0xC1, then 0x3042. On failure, out keeps what was decoded before the bad byte.
        uint32_t cp = n == 0 ? b : b & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c >> 6) != 2) {
                return false;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

// SDL_ttf is started once for all the tests of this suite and closed after the last one.
class Fonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }
};

TEST_F(Fonts, EachLanguageFindsItsInstalledFamily) {
    struct Case {
        std::string language;
        std::vector<std::string> families;
    };
    // The codes include regions written with a hyphen and with an underscore, and "xx", a language
    // nobody speaks, which must still get the default family. Japanese and Korean accept either of
    // two families, depending on what is installed.
    const Case cases[] = {
        {"en", {"DejaVu Sans"}},
        {"fr", {"DejaVu Sans"}},
        {"de-AT", {"DejaVu Sans"}},
        {"ru", {"DejaVu Sans"}},
        {"xx", {"DejaVu Sans"}},
        {"ja", {"Noto Sans CJK JP", "WenQuanYi Micro Hei"}},
        {"ko_KR", {"Noto Sans CJK KR", "WenQuanYi Micro Hei"}},
    };
    for (const Case& c : cases) {
        for (bool bold : {false, true}) {
            const std::optional<FontFace> face = FindFontFace(c.language, bold);
            ASSERT_TRUE(face) << c.language << " bold " << bold
                              << ": install fonts-dejavu-core and fonts-noto-cjk";
            EXPECT_NE(std::find(c.families.begin(), c.families.end(), face->family),
                      c.families.end())
                << c.language << " got " << face->family;
            EXPECT_TRUE(std::filesystem::exists(face->file)) << face->file;
        }
    }
}

TEST_F(Fonts, EveryLocalisedTextHasAllItsGlyphs) {
    const std::filesystem::path dir = std::filesystem::path(VEMO_SOURCE_DIR) / "content" / "i18n";
    if (!std::filesystem::is_directory(dir)) {
        GTEST_SKIP() << "no content/i18n yet";
    }
    FontLibrary fonts;
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".csv" && ext != ".tsv") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const auto rows = ReadTable(buffer.str(), ext == ".tsv" ? '\t' : ',');
        ASSERT_FALSE(rows.empty());
        std::map<size_t, std::string> languageOf;
        for (size_t col = 0; col < rows[0].size(); ++col) {
            std::string name = rows[0][col];
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            if (auto it = kLanguageColumns.find(name); it != kLanguageColumns.end()) {
                languageOf[col] = it->second;
            }
        }
        ASSERT_FALSE(languageOf.empty()) << entry.path() << ": no language columns";
        for (size_t r = 1; r < rows.size(); ++r) {
            for (const auto& [col, language] : languageOf) {
                // A row may have fewer fields than the header, as the one after a final line break
                // does; the columns it lacks are skipped.
                if (col >= rows[r].size()) {
                    continue;
                }
                const std::string& text = rows[r][col];
                std::vector<uint32_t> cps;
                ASSERT_TRUE(Decode(text, cps))
                    << entry.path() << " line " << r + 1 << ": not UTF-8";
                // The bold face can be a different font file with its own set of glyphs, so both
                // weights are checked.
                for (bool bold : {false, true}) {
                    TTF_Font* font = fonts.Get(language, bold, 32);
                    ASSERT_NE(font, nullptr) << language;
                    for (uint32_t cp : cps) {
                        // EXPECT rather than ASSERT, so one run lists every missing character and
                        // not just the first.
                        EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
                            << entry.path().filename() << " line " << r + 1 << " (" << language
                            << (bold ? ", bold" : "") << "): U+" << std::hex << cp << " in \""
                            << text << "\"";
                        ++checked;
                    }
                }
            }
        }
    }
    // Tables whose texts are all empty would pass the loops without a single check; this makes
    // that a failure.
    EXPECT_GT(checked, 0) << "no localised text found in " << dir;
}

TEST(TermTable, QuotedFieldsAndLineEndsAreRead) {
    // One input holds the awkward cases together: a two-character line end, a comma and doubled
    // quotes inside quoted fields, and a last row with no line end.
    const auto rows = ReadTable("Key,English\r\n\"A, b\",\"say \"\"hi\"\"\"\nC,d", ',');
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"A, b", "say \"hi\""}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"C", "d"}));
}

}  // namespace
}  // namespace vemo::sdl
