/*
 * Stores levels as numbered text files in one folder and finds them again by scanning it, with no
 * separate index. Load, Save and Delete turn a name into a number with NumberOf and build the path
 * from that number with FileOf, so the caller's text never becomes part of a path. Save without a
 * name asks List for the numbers in use. Failures are reported through the return value, with the
 * reason in error.
 */
#include "board/MyLevels.h"

#include <algorithm>
#include <system_error>

#include "board/LevelError.h"
#include "core/GameError.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/Resources.h"

namespace vemo {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kPrefix = "level-";
constexpr std::string_view kExtension = ".txt";
// Numbers stay short so that a name never grows without end.
constexpr int kMaxNumber = 999999;
}  // namespace

int MyLevels::NumberOf(const std::string& name) {
    // The bare prefix is refused here too, so digits has at least one character when digits[0] is
    // read below.
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0)
        return 0;
    const std::string digits = name.substr(kPrefix.size());
    // Refusing a leading zero leaves one spelling for each number: "level-7" gives 7, while
    // "level-07" and "level-0" give 0. Six digits at most also keep std::stoi within the range of
    // int.
    if (digits.size() > 6 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    return std::stoi(digits);
}

fs::path MyLevels::FileOf(int number) const {
    return folder_ / (std::string(kPrefix) + std::to_string(number) + std::string(kExtension));
}

std::vector<MyLevels::Entry> MyLevels::List() const {
    std::vector<Entry> out;
    std::error_code ec;
    fs::directory_iterator it(folder_, ec), end;
    // A folder with a great many files is read no further than a bound: the
    // game's own files are few.
    size_t looked = 0;
    // looked counts passed-over entries as well, so the scan ends after 500 * 4 = 2000 entries
    // whatever they are.
    for (; !ec && it != end && looked < MaxMyLevels * 4; it.increment(ec), ++looked) {
        const fs::path& file = it->path();
        if (file.extension() != kExtension || !it->is_regular_file(ec))
            continue;
        const std::string stem = file.stem().string();
        if (const int n = NumberOf(stem); n > 0)
            out.push_back({stem, n});
    }
    // Directory order is unspecified. Sorting first makes the trim below keep the lowest numbers
    // and lets Save read the highest one from back().
    std::sort(out.begin(), out.end(),
              [](const Entry& a, const Entry& b) { return a.number < b.number; });
    if (out.size() > MaxMyLevels)
        out.resize(MaxMyLevels);
    return out;
}

std::optional<LevelLayout> MyLevels::Load(const std::string& name, std::string& error) const {
    const int n = NumberOf(name);
    if (n == 0) {
        error = "\"" + PrintableText(name) + "\" is no saved level's name";
        return std::nullopt;
    }
    const fs::path file = FileOf(n);
    try {
        const auto text = engine::Resources::ReadFile(file, MaxLevelBytes);
        if (!text) {
            error = "no saved level " + name;
            return std::nullopt;
        }
        return ParseLevel(*text, file.string());
    } catch (const std::exception& e) {
        error = PrintableText(e.what());
        return std::nullopt;
    }
}

std::optional<std::string> MyLevels::Save(const LevelLayout& level, std::string& error,
                                          const std::string& name) const {
    int n = 0;
    if (!name.empty()) {
        // A given name skips the count limit, so a level can still be saved over when MaxMyLevels
        // is reached.
        n = NumberOf(name);
        if (n == 0) {
            error = "\"" + PrintableText(name) + "\" is no saved level's name";
            return std::nullopt;
        }
    } else {
        const std::vector<Entry> saved = List();
        if (saved.size() >= MaxMyLevels) {
            error = "there are already " + std::to_string(MaxMyLevels) + " saved levels";
            return std::nullopt;
        }
        // Counts on from the highest number and leaves gaps alone: with level-1 and level-4 saved,
        // the next is level-5.
        n = saved.empty() ? 1 : saved.back().number + 1;
        if (n > kMaxNumber) {
            error = "no free number for a new level";
            return std::nullopt;
        }
    }
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        error = "cannot make " + folder_.string() + ": " + ec.message();
        return std::nullopt;
    }
    if (!engine::WriteFileAtomically(FileOf(n), FormatLevelText(level), error))
        return std::nullopt;
    return std::string(kPrefix) + std::to_string(n);
}

bool MyLevels::Delete(const std::string& name, std::string& error) const {
    const int n = NumberOf(name);
    if (n == 0) {
        error = "\"" + PrintableText(name) + "\" is no saved level's name";
        return false;
    }
    std::error_code ec;
    // remove answers false both for a file that is not there and for a failure; ec is set only for
    // the failure, and that picks the message.
    if (!fs::remove(FileOf(n), ec)) {
        error = ec ? "cannot delete " + name + ": " + ec.message() : "no saved level " + name;
        return false;
    }
    return true;
}

}  // namespace vemo
