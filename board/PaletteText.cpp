/*
 * Turns palette text into sets of role and colour pairs. LoadPaletteResource fetches the text and
 * ParsePaletteText walks it once, adding each colour line to the set opened last. Role names,
 * repeated roles and empty sets are not checked here, so a caller has to test for what it needs.
 * The first bad line throws, and no partial result is returned.
 */
#include "board/PaletteText.h"

#include "board/LevelError.h"
#include "core/GameError.h"
#include "platform/engine/Resources.h"

namespace vemo {

namespace {
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    // The carriage return is trimmed at this end only, which makes files with Windows line endings
    // read the same.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}
}  // namespace

std::vector<PaletteSet> ParsePaletteText(std::string_view text, const std::string& resource) {
    std::vector<PaletteSet> sets;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = Trim(text.substr(pos, end - pos));
        // On the last line end is text.size(), so pos goes one past it and the loop stops. Text
        // that ends in a newline gives one more, empty line, which is skipped.
        pos = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Always throws, so the code after each call can rely on the condition just tested, such
        // as space being a valid index.
        const auto fail = [&](const std::string& problem) {
            throw GameError(PrintableText("palette \"" + resource + "\", line " +
                                          std::to_string(lineNumber) + ": " + problem));
        };
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) {
            fail("expected \"set NAME\" or \"ROLE RRGGBB\"");
        }
        const std::string_view head = line.substr(0, space);
        const std::string_view rest = Trim(line.substr(space + 1));
        if (head == "set") {
            sets.push_back({std::string(rest), {}});
            continue;
        }
        if (sets.empty()) {
            fail("a colour before the first \"set\" line");
        }
        // An even length also keeps rest[i + 1] in the loop below within bounds.
        if (rest.size() != 6 && rest.size() != 8) {
            fail("colour \"" + std::string(rest) + "\" is not RRGGBB or RRGGBBAA");
        }
        // Alpha stays 1 unless a fourth pair overwrites it. For F6C3B8 the first pair is 15 * 16 +
        // 6 = 246, and 246 / 255 gives a red of about 0.965.
        float channel[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < rest.size(); i += 2) {
            const int hi = HexDigit(rest[i]);
            const int lo = HexDigit(rest[i + 1]);
            if (hi < 0 || lo < 0) {
                fail("colour \"" + std::string(rest) + "\" is not hexadecimal");
            }
            channel[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        sets.back().entries.push_back(
            {std::string(head), engine::Color{channel[0], channel[1], channel[2], channel[3]}});
    }
    return sets;
}

std::vector<PaletteSet> LoadPaletteResource(const std::string& resource) {
    const auto text = engine::Resources::LoadText(resource, MaxPaletteBytes);
    if (!text) {
        throw GameError(
            PrintableText("palette \"" + resource + "\" not found in the game's content"));
    }
    return ParsePaletteText(*text, resource);
}

}  // namespace vemo
