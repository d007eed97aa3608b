// Every text a player can meet on any screen: each term a scene or template
// names (and each term code puts on a label: the settings panel's switches,
// the name dialog's reasons, the house promotions) has a text in
// all six languages, and every character of those texts, and of the texts
// written into the layouts as they stand (the language names of the language
// panel, each in its own tongue), is in the font its language is drawn with.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "board/LevelCode.h"
#include "platform/clients/Localization.h"
#include "platform/clients/TermTable.h"
#include "platform/clients/desktop/HouseAds.h"
#include "platform/sdl/FontLibrary.h"
#include "screens/CloudSave.h"
#include "screens/HousePromotions.h"
#include "screens/LocalizedText.h"
#include "screens/MenuController.h"
#include "screens/PlayFeedback.h"
#include "screens/PlayerAccount.h"
#include "screens/SettingsController.h"
#include "services/MyLevelsController.h"

namespace vemo::sdl {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kContent = fs::path(VEMO_SOURCE_DIR) / "content";

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// UTF-8 to code points; false on a malformed sequence.
bool Decode(const std::string& s, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80         ? 0
                      : (b >> 5) == 6  ? 1
                      : (b >> 4) == 14 ? 2
                      : (b >> 3) == 30 ? 3
                                       : -1;
        if (n < 0 || i + static_cast<size_t>(n) >= s.size()) {
            return false;
        }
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

// One text of a layout: the term it shows (empty: its own text as written),
// the language of that text, and where it is.
struct LayoutText {
    std::string term;
    std::string text, language;
    bool bold = false;
    std::string where;
    float fontSize = 40, width = 100, height = 100;
    bool wrap = false;
    std::string align = "MiddleCenter";
    // The box's left and top within its parent (canvas units, y up), and the
    // boxes of the siblings that show something (an image or a text).
    float x = 0, y = 0;
    std::vector<std::array<float, 4>> neighbours = {};  // x, y, width, height
};

// A sibling's rectangle when it shows an image or a text.
std::optional<std::array<float, 4>> ShownBox(const json& o) {
    if (!o.is_object() || !(o.contains("image") || o.contains("text")) || !o.contains("size") ||
        o["size"].size() != 2) {
        return std::nullopt;
    }
    float x = 0, y = 0;
    if (auto p = o.find("position"); p != o.end() && p->size() >= 2) {
        x = (*p)[0].get<float>();
        y = (*p)[1].get<float>();
    }
    return std::array<float, 4>{x, y, o["size"][0].get<float>(), o["size"][1].get<float>()};
}

void Collect(const json& object, const std::string& where, std::vector<LayoutText>& out,
             const json* siblings = nullptr) {
    if (!object.is_object()) {
        return;
    }
    const std::string here = where + "/" + object.value("name", std::string("?"));
    std::string term;
    if (auto b = object.find("behaviours"); b != object.end() && b->is_array()) {
        for (const json& behaviour : *b) {
            if (behaviour.is_object() && behaviour.value("type", "") == "LocalizedText") {
                term = behaviour.at("fields").at("term").get<std::string>();
            }
        }
    }
    if (auto t = object.find("text"); t != object.end() && t->is_object()) {
        LayoutText text{term, t->value("text", ""), t->value("language", "en"),
                        t->value("bold", false), here};
        text.fontSize = t->value("size", 40.0f);
        text.wrap = t->value("wrap", false);
        text.align = t->value("align", std::string("MiddleCenter"));
        if (auto size = object.find("size"); size != object.end() && size->size() == 2) {
            text.width = (*size)[0].get<float>();
            text.height = (*size)[1].get<float>();
        }
        if (auto p = object.find("position"); p != object.end() && p->size() >= 2) {
            text.x = (*p)[0].get<float>();
            text.y = (*p)[1].get<float>();
        }
        if (siblings != nullptr) {
            for (const json& s : *siblings) {
                if (&s != &object) {
                    if (auto box = ShownBox(s)) {
                        text.neighbours.push_back(*box);
                    }
                }
            }
        }
        out.push_back(std::move(text));
    } else if (!term.empty()) {
        out.push_back({term, "", "en", false, here});
    }
    if (auto c = object.find("children"); c != object.end() && c->is_array()) {
        for (const json& child : *c) {
            Collect(child, here, out, &*c);
        }
    }
}

std::vector<LayoutText> AllLayoutTexts() {
    std::vector<LayoutText> texts;
    for (const fs::path& dir : {kContent / "scenes", kContent / "Prefebs"}) {
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.path().extension() != ".json") {
                continue;
            }
            const json file = json::parse(ReadText(entry.path()));
            const std::string name = fs::relative(entry.path(), kContent).generic_string();
            if (auto objects = file.find("objects"); objects != file.end()) {
                for (const json& o : *objects) {
                    Collect(o, name, texts, &*objects);
                }
            } else {
                Collect(file, name, texts);
            }
        }
    }
    return texts;
}

// Where layouts place an object of this name, with its size.
std::vector<std::pair<std::string, std::pair<float, float>>> SlotSizes(const std::string& name) {
    std::vector<std::pair<std::string, std::pair<float, float>>> found;
    std::function<void(const json&, const std::string&)> walk = [&](const json& o,
                                                                    const std::string& where) {
        if (!o.is_object()) {
            return;
        }
        if (o.value("name", "") == name && o.contains("size") && o["size"].size() == 2) {
            found.push_back({where, {o["size"][0].get<float>(), o["size"][1].get<float>()}});
        }
        if (auto c = o.find("children"); c != o.end() && c->is_array()) {
            for (const json& child : *c) {
                walk(child, where + "/" + o.value("name", "?"));
            }
        }
    };
    for (const auto& entry : fs::recursive_directory_iterator(kContent / "Prefebs")) {
        if (entry.path().extension() == ".json") {
            walk(json::parse(ReadText(entry.path())), entry.path().filename().string());
        }
    }
    return found;
}

// Terms whose text the code completes, with the widest value it puts in.
std::vector<std::pair<std::string, std::string>> ComposedTerms() {
    return {{MenuController::CaptionTerm, MenuController::WidestLevel},
            {PlayFeedback::LevelLockedTerm, "199"},
            {PlayFeedback::JourneyLockedTerm, "6"},
            {PlayFeedback::PhotoSavedTerm, PlayFeedback::WidestPhotoPath}};
}

// Terms shown in boxes made in code (the feedback notice), as layout texts.
std::vector<LayoutText> CodeBoxTexts() {
    std::vector<LayoutText> out;
    std::vector<const char*> terms = {PlayFeedback::LevelLockedTerm,
                                      PlayFeedback::JourneyLockedTerm};
    terms.insert(terms.end(), std::begin(CloudSave::OutcomeTerms),
                 std::end(CloudSave::OutcomeTerms));
    for (const char* term : terms) {
        LayoutText t{term, "", "en", false, "FeedbackNotice"};
        t.fontSize = PlayFeedback::NoticeTextSize;
        t.width = PlayFeedback::NoticeTextWidth;
        t.height = PlayFeedback::NoticeTextHeight;
        t.wrap = true;
        out.push_back(t);
    }
    LayoutText photo{PlayFeedback::PhotoSavedTerm, "", "en", false, "PhotoNotice"};
    photo.fontSize = PlayFeedback::PhotoTextSize;
    photo.width = PlayFeedback::NoticeTextWidth;
    photo.height = PlayFeedback::PhotoTextHeight;
    photo.wrap = true;
    out.push_back(photo);
    // My levels: the share panel's note and the code field's problem.
    using Mine = MyLevelsController;
    for (const char* term : {Mine::CopiedTerm, Mine::LinkSentTerm, Mine::NotSentTerm}) {
        LayoutText t{term, "", "en", false, "MyLevels/ShareNote"};
        t.fontSize = Mine::NoteTextSize;
        t.width = Mine::NoteWidth;
        t.height = Mine::NoteHeight;
        t.wrap = true;
        out.push_back(t);
    }
    for (int p = static_cast<int>(LevelCodeProblem::Empty);
         p <= static_cast<int>(LevelCodeProblem::NotALevel); ++p) {
        LayoutText t{std::string(LevelCodeTerm(static_cast<LevelCodeProblem>(p))), "", "en", false,
                     "MyLevels/CodeProblem"};
        t.fontSize = Mine::ProblemTextSize;
        t.width = Mine::ProblemWidth;
        t.height = Mine::ProblemHeight;
        t.wrap = true;
        out.push_back(t);
    }
    return out;
}

// The least room between a line of text and an object beside it.
constexpr float MinGap = 12;

class ScreenTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }

    // Fails for each character of `text` that the font of `language` lacks.
    void ExpectDrawable(const std::string& text, const std::string& language, bool bold,
                        const std::string& where) {
        std::vector<uint32_t> cps;
        ASSERT_TRUE(Decode(text, cps)) << where << ": not UTF-8";
        TTF_Font* font = fonts_.Get(language, bold, 32);
        ASSERT_NE(font, nullptr) << "no font for " << language;
        for (uint32_t cp : cps) {
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
                << where << " (" << language << (bold ? ", bold" : "") << "): U+" << std::hex << cp
                << " in \"" << text << "\"";
        }
    }

    FontLibrary fonts_;
};

TEST_F(ScreenTexts, EveryTermOfEveryScreenIsInAllSixLanguagesAndItsFont) {
    const clients::TermTable table =
        clients::TermTable::Parse(ReadText(kContent / "i18n" / "terms.csv"), "terms.csv");
    std::vector<LayoutText> texts = AllLayoutTexts();
    ASSERT_FALSE(texts.empty());
    for (const LayoutText& t : CodeBoxTexts()) {
        texts.push_back(t);
    }
    for (std::string_view term : SettingsController::CodeTerms) {
        texts.push_back({std::string(term), "", "en", true, "SettingsController"});
    }
    for (std::string_view term : PlayerAccount::ProblemTerms) {
        texts.push_back({std::string(term), "", "en", false, "NameProblem"});
    }
    for (std::string_view term : PlayerAccount::LinkProblemTerms) {
        texts.push_back({std::string(term), "", "en", false, "LinkMessage"});
    }
    for (std::string_view term : SettingsController::LinkMessageTerms) {
        texts.push_back({std::string(term), "", "en", false, "LinkMessage"});
    }
    for (std::string_view term : HousePromotions::Terms) {
        texts.push_back({std::string(term), "", "en", false, "HouseAds"});
    }
    std::set<std::string> terms;
    for (const LayoutText& t : texts) {
        if (t.term.empty()) {
            // Written into the layout as it stands: drawn in its own language.
            ExpectDrawable(t.text, t.language, t.bold, t.where);
            continue;
        }
        terms.insert(t.term);
        ASSERT_TRUE(table.HasTerm(t.term)) << t.where << ": no term \"" << t.term << "\"";
        for (std::string_view language : clients::Localization::LanguageNames) {
            const std::optional<std::string> text = table.Text(t.term, language);
            EXPECT_TRUE(text && !text->empty())
                << t.where << ": term \"" << t.term << "\" has no " << language << " text";
            if (text) {
                ExpectDrawable(*text, LocalizedText::LanguageCode(std::string(language)), t.bold,
                               t.where + " [" + t.term + "]");
            }
        }
    }
    // The settings panel's own labels are among them.
    for (const char* term : {"Settings", "Night Mode", "Language", "Exit Title", "Skin Gem"}) {
        EXPECT_EQ(terms.count(term), 1u) << term;
    }
}

// Texts are drawn at their size and never shrunk: in every language each
// one fits its box (a line across, or its wrapped lines down). The settings
// panel's switches show the panel's own terms.
TEST_F(ScreenTexts, EveryTextFitsItsBoxInEveryLanguage) {
    const clients::TermTable table =
        clients::TermTable::Parse(ReadText(kContent / "i18n" / "terms.csv"), "terms.csv");
    std::vector<LayoutText> boxes = AllLayoutTexts();
    // The promotions' boxes are made in code: the full-width banner's, and
    // the exit dialog's rectangle, which takes the layout's slot.
    namespace desktop = clients::desktop;
    LayoutText banner{"", "", "en", false, "HouseBanner/ExitDialogAd"};
    banner.width = desktop::HouseAds::FullWidthBoxWidth;
    banner.height = desktop::HouseAds::FullWidthBoxHeight;
    boxes.push_back(banner);
    for (const auto& [where, size] : SlotSizes("ExitDialogAd")) {
        LayoutText slot{"", "", "en", false, where + "/ExitDialogAd"};
        slot.width = size.first;
        slot.height = size.second;
        boxes.push_back(slot);
    }
    ASSERT_GT(boxes.size(), 1 + AllLayoutTexts().size()) << "no exit dialog slot found";
    for (const LayoutText& t : CodeBoxTexts()) {
        boxes.push_back(t);
    }
    for (LayoutText& t : boxes) {
        if (t.width <= 0 || t.height <= 0) {
            continue;  // a text placed by code
        }
        std::vector<std::pair<std::string, std::string>> shown;  // text, language code
        auto add = [&](std::string_view term) {
            for (std::string_view language : clients::Localization::LanguageNames) {
                if (auto text = table.Text(term, language)) {
                    shown.emplace_back(*text, LocalizedText::LanguageCode(std::string(language)));
                }
            }
        };
        auto endsWith = [&](std::string_view end) {
            return t.where.size() >= end.size() &&
                   t.where.compare(t.where.size() - end.size(), end.size(), end) == 0;
        };
        if (endsWith("SwitchText")) {
            for (std::string_view term : SettingsController::CodeTerms) {
                add(term);
            }
        } else if (endsWith("/NameProblem")) {
            for (std::string_view term : PlayerAccount::ProblemTerms) {
                add(term);
            }
        } else if (endsWith("/LinkMessage")) {
            for (std::string_view term : PlayerAccount::LinkProblemTerms) {
                add(term);
            }
            for (std::string_view term : SettingsController::LinkMessageTerms) {
                add(term);
            }
        } else if (endsWith("/ExitDialogAd")) {
            // The exit dialog's rectangle shows a promotion inside its margin.
            t.fontSize = clients::desktop::HouseAds::TextSize;
            t.width -= 2 * clients::desktop::HouseAds::TextMarginX;
            t.height -= 2 * clients::desktop::HouseAds::TextMarginY;
            t.wrap = true;
            for (std::string_view term : HousePromotions::Terms) {
                add(term);
            }
        } else if (!t.term.empty()) {
            add(t.term);
            // A term the code fills in shows its widest value.
            for (const auto& [term, widest] : ComposedTerms()) {
                if (t.term == term) {
                    for (auto& entry : shown) {
                        entry.first = LocalizedText::Fill(entry.first, widest);
                    }
                }
            }
        } else {
            shown.emplace_back(t.text, t.language);
        }
        for (const auto& [text, language] : shown) {
            if (text.empty()) {
                continue;
            }
            TTF_Font* font =
                fonts_.Get(language, t.bold, static_cast<int>(std::lround(t.fontSize)));
            ASSERT_NE(font, nullptr) << language;
            int w = 0, h = 0;
            if (!t.wrap) {
                ASSERT_EQ(TTF_SizeUTF8(font, text.c_str(), &w, &h), 0);
            } else {
                SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(
                    font, text.c_str(), SDL_Color{0, 0, 0, 255}, static_cast<Uint32>(t.width));
                ASSERT_NE(s, nullptr);
                w = s->w;
                h = s->h;
                SDL_FreeSurface(s);
            }
            EXPECT_LE(w, t.width + 2) << t.where << " (" << language << "): \"" << text << "\" is "
                                      << w << " wide in a box of " << t.width;
            // Drawn where its alignment puts it, a single line keeps clear of
            // what stands beside it (a switch, a button, an icon).
            if (!t.wrap) {
                const float left = t.align.find("Left") != std::string::npos ? t.x
                                   : t.align.find("Right") != std::string::npos
                                       ? t.x + t.width - static_cast<float>(w)
                                       : t.x + (t.width - static_cast<float>(w)) / 2;
                const float right = left + static_cast<float>(w);
                for (const auto& [nx, ny, nw, nh] : t.neighbours) {
                    const bool beside = ny > t.y - t.height && ny - nh < t.y;  // rows overlap
                    const bool apart = nx >= t.x + t.width - 0.5f || nx + nw <= t.x + 0.5f;
                    if (!beside || !apart) {
                        continue;  // above or below it, or the ground it stands on
                    }
                    const float gap = nx >= t.x + t.width - 0.5f ? nx - right : left - (nx + nw);
                    EXPECT_GE(gap, MinGap)
                        << t.where << " (" << language << "): \"" << text << "\" comes within "
                        << gap << " of its neighbour at x " << nx;
                }
            }
            // Down, only wrapped texts can run out of their box (a single
            // line's leading may stand a little over it).
            EXPECT_TRUE(!t.wrap || h <= t.height + t.fontSize * 0.3f)
                << t.where << " (" << language << "): \"" << text << "\" is " << h
                << " tall in a box of " << t.height;
        }
    }
}

// A locked tile's lock stands in a corner of the tile, clear of the ink of
// the widest numbers the grid shows, which are centred in their box.
TEST_F(ScreenTexts, ALockedLevelsLockKeepsOffItsNumber) {
    std::optional<LayoutText> number;
    for (const LayoutText& t : AllLayoutTexts()) {
        if (t.where.rfind("Prefebs/Level.json", 0) == 0 && t.where.size() >= 7 &&
            t.where.compare(t.where.size() - 7, 7, "/Number") == 0) {
            number = t;
        }
    }
    ASSERT_TRUE(number) << "no Number in Prefebs/Level.json";
    TTF_Font* font =
        fonts_.Get("en", number->bold, static_cast<int>(std::lround(number->fontSize)));
    ASSERT_NE(font, nullptr);
    for (const char* text : {"200", "188", "100"}) {
        int w = 0, h = 0;
        ASSERT_EQ(TTF_SizeUTF8(font, text, &w, &h), 0);
        int inkTop = 0, inkBottom = 0;  // above the baseline, y up
        for (const char* c = text; *c != 0; ++c) {
            int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
            ASSERT_EQ(TTF_GlyphMetrics32(font, static_cast<uint32_t>(*c), &minx, &maxx, &miny,
                                         &maxy, &advance),
                      0);
            inkTop = std::max(inkTop, maxy);
            inkBottom = std::min(inkBottom, miny);
        }
        const float lineTop = number->y - (number->height - TTF_FontHeight(font)) / 2;
        const float baseline = lineTop - TTF_FontAscent(font);
        const float top = baseline + inkTop, bottom = baseline + inkBottom;
        const float left = number->x + (number->width - w) / 2, right = left + w;
        for (const auto& [nx, ny, nw, nh] : number->neighbours) {
            if (nw >= number->width) {
                continue;  // the tile itself
            }
            const bool clear =
                nx >= right + 4 || nx + nw <= left - 4 || ny <= bottom - 4 || ny - nh >= top + 4;
            EXPECT_TRUE(clear) << "\"" << text << "\" (ink " << left << ".." << right << " x, "
                               << bottom << ".." << top << " y) runs into the neighbour at (" << nx
                               << ", " << ny << ")";
        }
    }
}

TEST_F(ScreenTexts, TheLanguagePanelNamesEachLanguageInItsOwnTongue) {
    std::map<std::string, std::string> shown;  // language code -> text
    for (const LayoutText& t : AllLayoutTexts()) {
        if (t.where.rfind("Prefebs/SettingsPanel.json", 0) == 0 &&
            t.where.find("/LanguagePanel/") != std::string::npos && t.term.empty() &&
            t.where.size() > 4 && t.where.compare(t.where.size() - 4, 4, "Name") == 0) {
            shown[t.language] = t.text;
        }
    }
    const std::map<std::string, std::string> wanted = {{"en", "English"}, {"fr", "Français"},
                                                       {"de", "Deutsch"}, {"ja", "日本語"},
                                                       {"ko", "한국어"},  {"ru", "Русский"}};
    EXPECT_EQ(shown, wanted);
}

}  // namespace
}  // namespace vemo::sdl
