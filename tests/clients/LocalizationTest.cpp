// The localisation package: the shipped term table, lookups with their
// fallbacks, the chosen language kept in the store, and system locales
// mapped to the six languages.
#include <algorithm>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/clients/Localization.h"
#include "platform/engine/Resources.h"
#include "tests/clients/ClientsFixture.h"

namespace vemo::clients {
namespace {

// The game's languages (engine::Languages): the shipped table has a column
// for each, in that order.
const std::vector<std::string> SixLanguages(Localization::LanguageNames.begin(),
                                            Localization::LanguageNames.end());

// The gaps are deliberate parts of the table: "Day" has no French text and "Untranslated" has no
// text at all. The fallback checks below depend on both. Empty fields still count as fields, so
// every row has the seven that the header asks for.
TermTable SmallTable() {
    return TermTable::Parse(
        "Key,English,French,German,Japanese,Korean,Russian\n"
        "Night,Night,Nuit,Nacht,夜,밤,Ночь\n"
        "Day,Day,,Tag,昼,낮,День\n"
        "Untranslated,,,,,,\n",
        "small.csv");
}

// Adds nothing to the fixture; it gives these tests their own suite name while they use its store
// and log lines.
class LocalizationTest : public ClientsFixture {};

TEST_F(LocalizationTest, ShippedTableHasEveryTermInAllSixLanguages) {
    Localization localization;
    // Stops the test when loading fails, as the checks below would then say nothing about the
    // shipped terms. The last log line is added to show the reason.
    ASSERT_TRUE(localization.LoadResource(Localization::TermsResource))
        << (logLines.empty() ? "" : logLines.back());
    const TermTable& table = localization.Table();
    // Compares order as well as names.
    EXPECT_EQ(table.Languages(), SixLanguages);
    for (const auto& key : table.Keys()) {
        for (const auto& language : SixLanguages) {
            // A lookup would hide a gap by falling back to English or to the key, so the table is
            // asked directly and both a missing and an empty text count as failures.
            const auto text = table.Text(key, language);
            EXPECT_TRUE(text.has_value() && !text->empty())
                << "term \"" << key << "\" has no " << language << " text";
        }
    }
    // The loop above sees only terms that are in the table, so a term dropped altogether would go
    // unnoticed. These are therefore named one by one.
    for (const char* key :
         {"Joy Pack", "Relax Pack", "Happy Pack", "Delight Pack", "Journey Pack", "Night", "Day"}) {
        EXPECT_TRUE(table.HasTerm(key)) << key;
    }
    // The language names of the language panel, each in its own language too.
    for (const auto& language : SixLanguages) {
        EXPECT_TRUE(table.HasTerm(language)) << language;
    }
    // The same word is used twice with two roles: first the term to look up, then the language to
    // answer in.
    EXPECT_EQ(localization.GetTranslation("Japanese", "Japanese"), "日本語");
    EXPECT_EQ(localization.GetTranslation("French", "French"), "Français");
    EXPECT_EQ(localization.GetTranslation("Journey Pack", "English"), "Journey Pack");
    EXPECT_TRUE(logLines.empty());
}

// The order is the current language, then English, then the key itself. In French, "Night" gives
// "Nuit", "Day" falls back to the English "Day", and "Untranslated" comes back as its own key.
TEST_F(LocalizationTest, LookupFollowsTheCurrentLanguageWithFallbacks) {
    Localization localization(SmallTable());
    EXPECT_EQ(localization.CurrentLanguage(), "English") << "nothing chosen yet";
    EXPECT_EQ(localization.GetTranslation("Night"), "Night");

    ASSERT_TRUE(localization.SetCurrentLanguage("Korean"));
    EXPECT_EQ(localization.GetTranslation("Night"), "밤");
    ASSERT_TRUE(localization.SetCurrentLanguage("French"));
    EXPECT_EQ(localization.GetTranslation("Night"), "Nuit");
    EXPECT_EQ(localization.GetTranslation("Day"), "Day") << "no French text: English";
    EXPECT_EQ(localization.GetTranslation("Untranslated"), "Untranslated")
        << "no text at all: the key";
    EXPECT_EQ(localization.GetTranslation("Sunset"), "Sunset") << "unknown term: the key";
}

TEST_F(LocalizationTest, MissingTermIsLoggedOnce) {
    Localization localization(SmallTable());
    for (int i = 0; i < 3; ++i) {
        localization.GetTranslation("Sunset");
    }
    // Counts only lines with the key in quotation marks, so unrelated log lines don't disturb the
    // result. Three lookups of the same missing term have to leave one such line.
    const auto mentions = std::count_if(logLines.begin(), logLines.end(), [](const auto& line) {
        return line.find("\"Sunset\"") != std::string::npos;
    });
    EXPECT_EQ(mentions, 1);
}

TEST_F(LocalizationTest, ChosenLanguageIsKeptInTheStoreAndUnknownNamesChangeNothing) {
    {
        // Lives in its own block and is gone before the next object is made, so German can reach
        // that one only through the store.
        Localization localization(SmallTable());
        ASSERT_TRUE(localization.SetCurrentLanguage("German"));
        // A refused name returns false and leaves the earlier choice standing, which the check for
        // German below confirms.
        EXPECT_FALSE(localization.SetCurrentLanguage("Portuguese"));
        EXPECT_FALSE(localization.SetCurrentLanguage(""));
        EXPECT_EQ(localization.CurrentLanguage(), "German");
    }
    Localization nextRun(SmallTable());
    EXPECT_EQ(nextRun.CurrentLanguage(), "German");
    EXPECT_EQ(nextRun.GetTranslation("Night"), "Nacht");

    // A stored name the table no longer has reads as English.
    store.SetString(Localization::LanguagePreference, "Klingon");
    // The same object answered German a moment ago and only the store has changed, so the current
    // language follows the store and isn't fixed when the object is built.
    EXPECT_EQ(nextRun.CurrentLanguage(), "English");
}

TEST_F(LocalizationTest, LanguageNamesMatchTheirBaseLanguage) {
    Localization localization(SmallTable());
    struct Case {
        const char* name;
        std::optional<std::string> expected;
    };
    // Letter case, outer spaces and a region in brackets don't matter, and locale codes are
    // understood as well. A language outside the table gives nothing rather than English, so
    // callers can tell an unknown name from a real match.
    const Case cases[] = {
        {"French", "French"},
        {"french", "French"},
        {" Korean ", "Korean"},
        {"French (Canada)", "French"},
        {"English (United States)", "English"},
        {"fr-CA", "French"},
        {"ja", "Japanese"},
        {"Portuguese", std::nullopt},
        {"pt-BR", std::nullopt},
        {"Portuguese (Brazil)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localization.FindLanguage(c.name), c.expected) << c.name;
        EXPECT_EQ(localization.HasLanguage(c.name), c.expected.has_value()) << c.name;
    }
}

TEST_F(LocalizationTest, SystemLocalesMapToTheSixLanguages) {
    struct Case {
        const char* locale;
        const char* expected;
    };
    // The leading language part decides, whatever follows it: "ru_RU@euro" is read as "ru" and
    // gives Russian. Unlike FindLanguage, this mapping has an answer for everything, so "pt-BR",
    // "C" and the empty string all become English.
    const Case cases[] = {
        {"fr_FR", "French"},      {"fr-CA", "French"},       {"de_DE.UTF-8", "German"},
        {"de-AT", "German"},      {"ja_JP", "Japanese"},     {"ja", "Japanese"},
        {"ko-KR", "Korean"},      {"ru_RU@euro", "Russian"}, {"RU", "Russian"},
        {"en_GB", "English"},     {"pt-BR", "English"},      {"zh-Hans-CN", "English"},
        {"C", "English"},         {"POSIX", "English"},      {"", "English"},
        {"Japanese", "Japanese"}, {"fra", "French"},         {"ger", "German"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Localization::LanguageFromLocale(c.locale), c.expected) << c.locale;
    }
}

TEST_F(LocalizationTest, TermTableParsesQuotedFields) {
    // Covers a leading byte order mark, Windows line ends, a blank line between rows, and commas
    // and line breaks inside quotes. A doubled quote stands for one, so the English field reads
    // Hello, "friend". If the mark were kept, the first header would no longer be "Key", and a
    // table without that column is rejected.
    const auto table = TermTable::Parse(
        "\xEF\xBB\xBFKey,English,French\r\n"
        "\"Greeting, long\",\"Hello, \"\"friend\"\"\",\"Bonjour\nà toi\"\r\n"
        "\r\n"
        "Plain,Plain,Simple\r\n",
        "quoted.csv");
    EXPECT_EQ(table.Languages(), (std::vector<std::string>{"English", "French"}));
    EXPECT_EQ(table.Text("Greeting, long", "English"), "Hello, \"friend\"");
    EXPECT_EQ(table.Text("Greeting, long", "French"), "Bonjour\nà toi");
    EXPECT_EQ(table.Text("Plain", "French"), "Simple");
    // Nothing comes back, with no fallback to English: the table only reports what it holds, and
    // the fallbacks belong to GetTranslation.
    EXPECT_EQ(table.Text("Plain", "German"), std::nullopt);
}

TEST_F(LocalizationTest, BrokenTablesAreRejectedWithFileAndLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* where;  // expected in the message
    };
    const Case cases[] = {
        {"empty", "", "t.csv:1:"},
        {"no key column", "Term,English\nA,A\n", "t.csv:1:"},
        {"no language", "Key\nA\n", "t.csv:1:"},
        {"short row", "Key,English,French\nA,A,A\nB,B\n", "t.csv:3:"},
        {"long row", "Key,English\nA,A,extra\n", "t.csv:2:"},
        {"repeated key", "Key,English\nA,A\nA,B\n", "t.csv:3:"},
        {"empty key", "Key,English\n,A\n", "t.csv:2:"},
        {"unclosed quote", "Key,English\nA,A\nB,\"B\n", "t.csv:3:"},
        {"stray quote", "Key,English\nA,A\"B\n", "t.csv:2:"},
        {"text after a quoted field of two lines", "Key,English\nA,\"A\nB\"C\n", "t.csv:3:"},
        {"repeated language", "Key,English,English\nA,A,A\n", "t.csv:1:"},
        {"not UTF-8", "Key,English\nA,\xFF\n", "t.csv:1:"},
        {"a surrogate in UTF-8", "Key,English\nA,\xED\xA0\x80\n", "t.csv:1:"},
        {"an overlong slash", "Key,English\nA,\xE0\x80\xAF\n", "t.csv:1:"},
    };
    for (const auto& c : cases) {
        try {
            TermTable::Parse(c.text, "t.csv");
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const TermTableError& error) {
            EXPECT_NE(std::string(error.what()).find(c.where), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
}

TEST_F(LocalizationTest, BrokenOrMissingFileKeepsTheTableInUse) {
    // A folder of this process's own: test runs may share the build tree.
    const auto dir = std::filesystem::path(VEMO_TEST_BINARY_DIR) /
                     ("i18n-content-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "i18n");
    { std::ofstream(dir / "i18n" / "broken.csv") << "Key,English\nA,A,B\n"; }
    // The root is shared by the whole process, so it has to be put back for tests that load the
    // shipped table.
    const auto previousRoot = engine::Resources::Root();
    engine::Resources::SetRoot(dir);
    Localization localization(SmallTable());
    // Resources are named relative to the root and without the ending; the message checked below
    // shows ".csv" added.
    EXPECT_FALSE(localization.LoadResource("i18n/broken"));
    EXPECT_FALSE(localization.LoadResource("i18n/absent"));
    EXPECT_FALSE(localization.LoadResource("../escape"));
    // Restored before the checks, because a failing ASSERT_EQ leaves the test at once and would
    // skip it.
    engine::Resources::SetRoot(previousRoot);
    std::filesystem::remove_all(dir);

    EXPECT_EQ(localization.GetTranslation("Night", "German"), "Nacht");
    // One line for each refused load, in call order, which is why the broken file is found at
    // index 0.
    ASSERT_EQ(logLines.size(), 3u);
    EXPECT_NE(logLines[0].find("broken.csv:2:"), std::string::npos) << logLines[0];
}

// A term table that is no file (a pipe nothing writes to, a link to an
// endless device) or too large is refused at once, never read for ever.
TEST_F(LocalizationTest, ATermFileThatIsNoFileOrTooLargeIsRefused) {
    namespace fs = std::filesystem;
    const auto dir = fs::path(VEMO_TEST_BINARY_DIR) / ("i18n-odd-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process number may have left; mkfifo fails when the
    // name already exists.
    fs::remove_all(dir);
    fs::create_directories(dir / "i18n");
    ASSERT_EQ(::mkfifo((dir / "i18n" / "pipe.csv").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "i18n" / "zero.csv");
    {
        // The block closes the stream, so the whole file is on disk before it is loaded.
        std::ofstream big(dir / "i18n" / "big.csv");
        big << "Key,English\n";
        // A well-formed row, so size is the only ground for refusal. With the 12 bytes of the
        // header and the 3 after the long key, the file is 15 bytes over the limit.
        big << std::string(engine::limits::MaxFileBytes, 'x') << ",y\n";
    }
    const auto previousRoot = engine::Resources::Root();
    engine::Resources::SetRoot(dir);
    Localization localization(SmallTable());
    const struct {
        const char* resource;
        const char* said;
    } cases[] = {{"i18n/pipe", "not a regular file"},
                 {"i18n/zero", "not a regular file"},
                 {"i18n/big", "is larger than"}};
    for (const auto& c : cases) {
        // Emptied for each case, so exactly one line is expected and index 0 belongs to the
        // resource just tried.
        logLines.clear();
        EXPECT_FALSE(localization.LoadResource(c.resource)) << c.resource;
        ASSERT_EQ(logLines.size(), 1u) << c.resource;
        EXPECT_NE(logLines[0].find(c.said), std::string::npos) << logLines[0];
    }
    engine::Resources::SetRoot(previousRoot);
    EXPECT_EQ(localization.GetTranslation("Night", "German"), "Nacht");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vemo::clients
