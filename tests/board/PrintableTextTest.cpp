/*
 * Feeds raw bytes to PrintableText and to the level and palette parsers, and checks that control
 * bytes, text-reordering characters and broken UTF-8 come out as \x and two hex digits. Escaping
 * goes byte by byte, so one character can turn into several escapes, while other valid UTF-8
 * passes through unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/LevelError.h"
#include "board/LevelText.h"
#include "board/PaletteText.h"
#include "core/GameError.h"

namespace vemo {
namespace {

using namespace std::string_literals;

TEST(PrintableText, EscapesWhatATerminalOrTheScreenWouldActOnAndKeepsTheRest) {
    struct Case {
        // Held as std::string because one case contains a zero byte, which would end a C string
        // early.
        std::string bytes, shown;
    } cases[] = {
        {"plain text, 12 (x)", "plain text, 12 (x)"},
        {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {"a\0b"s, "a\\x00b"},
        {"tab\tline\nreturn\r", "tab\\x09line\\x0areturn\\x0d"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xa8",
         "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xa8"},
        // C1 controls (CSI is U+009B) and the bidirectional overrides that
        // reorder what a reader sees.
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},
        {"x\xe2\x80\xaey", "x\\xe2\\x80\\xaey"},
        // Bytes that are no UTF-8: a stray continuation, a cut sequence, an
        // overlong slash, a surrogate, a lone lead byte at the end.
        {"\x80z", "\\x80z"},
        {"\xe6\x97z", "\\xe6\\x97z"},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"end\xff", "end\\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // A backslash is not escaped itself, so a file that spells out \x1b in four characters
        // shows the same as one with that byte.
        EXPECT_EQ(PrintableText(c.bytes), c.shown);
        // Escaping what is shown already changes nothing.
        EXPECT_EQ(PrintableText(PrintableText(c.bytes)), c.shown);
    }
}

TEST(PrintableText, LevelAndPaletteErrorsShowTheFilesBytesEscaped) {
    // Returns the text of what was thrown; if nothing was, the searches for expected text below
    // fail and print "no error".
    const auto message = [](auto&& load) {
        try {
            load();
        } catch (const GameError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    const std::string level = message([] {
        // The name is split after \x07 because a hex escape would take the 9 as a further digit.
        ParseLevel("0 0 0 1\n1 \x1b[31m\n"s,
                   "Levels/1Joy/\x07"
                   "9");
    });
    EXPECT_NE(level.find("\"\\x1b[31m\" is not a whole number"), std::string::npos) << level;
    EXPECT_NE(level.find("Levels/1Joy/\\x079"), std::string::npos) << level;
    const std::string strength =
        message([] { ParseLevel("0 0 0 1\n1 1\n0 0\n1\n0 ST\0EP1 1 1 0 0 5 0 1\n0 0\n"s, "lv"); });
    EXPECT_NE(strength.find("ST\\x00EP1"), std::string::npos) << strength;
    const std::string palette =
        message([] { ParsePaletteText("set A\nSTEP1 \x1b[0m\xff\n"s, "palettes/x"); });
    EXPECT_EQ(palette.find('\x1b'), std::string::npos) << palette;
    EXPECT_EQ(palette.find('\xff'), std::string::npos) << palette;
    EXPECT_NE(palette.find("line 2"), std::string::npos) << palette;
}

}  // namespace
}  // namespace vemo
