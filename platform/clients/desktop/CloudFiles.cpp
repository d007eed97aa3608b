/*
 * Finds, checks, reads and writes saved games and player profiles in a shared folder tree.
 * CloudFolder builds the paths, OpenBeneath turns the folder part into a descriptor, and files are
 * then opened relative to it. Versions and Profiles read each listed file under a size limit, pass
 * the text to a strict parser, and report and set aside what fails. The Format functions write the
 * exact line order that the Parse functions demand, so each pair has to change together.
 * ResolveVersions chooses one copy from a list such as Versions returns.
 */
#include "platform/clients/desktop/CloudFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/SavedGameRule.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/Utf8.h"

namespace vemo::clients::desktop {

namespace fs = std::filesystem;

namespace {

// Compared with the whole first line, so a file with even one more character there is refused
// before its fields are looked at.
constexpr std::string_view SavedGameMagic = "vemo-saved-game 1";
constexpr std::string_view ProfileMagic = "vemo-profile 1";
constexpr std::string_view SavedGameExtension = ".vsave";
constexpr std::string_view ProfileExtension = ".vprofile";

bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Returns nullopt for good text, otherwise a fragment without a subject, such as "longer than 200
// bytes", which PlayerNameProblem completes with "the name " in front. Empty text passes; a caller
// that needs some text checks that itself.
std::optional<std::string> TextProblem(std::string_view text, size_t limit) {
    if (text.size() > limit) {
        return "longer than " + std::to_string(limit) + " bytes";
    }
    for (const char c : text) {
        // Plain char may be signed, and then a UTF-8 byte such as 0xc3 would be negative and count
        // as below 0x20.
        const auto u = static_cast<unsigned char>(c);
        // The headers hold one field per line, so a newline inside a value would end its line
        // early and push the rest into the next field.
        if (u < 0x20 || u == 0x7f) {
            return std::string("holds a control character");
        }
    }
    if (!engine::IsValidUtf8(text)) {
        return std::string("is not UTF-8 text");
    }
    return std::nullopt;
}

// Takes the next line ("key value") of a header, which must have this key.
class HeaderReader {
public:
    // Keeps only a view, so the text must outlive the reader and the values it hands out.
    explicit HeaderReader(std::string_view text) : rest_(text) {}

    // Takes the text up to the next newline and drops that newline. A last piece without one gives
    // false and stays in rest_, so a header cut short is not taken for a full line.
    bool Line(std::string_view& line) {
        const size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            return false;
        }
        line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return true;
    }
    // The space after the key is required even for an empty value: "description " gives "", while
    // "description" alone is refused. A line with the wrong key is used up all the same, so
    // another key cannot be tried on it.
    bool Field(std::string_view key, std::string_view& value) {
        std::string_view line;
        if (!Line(line) || line.size() < key.size() + 1 || line.substr(0, key.size()) != key ||
            line[key.size()] != ' ') {
            return false;
        }
        value = line.substr(key.size() + 1);
        return true;
    }
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// Accepts only the spelling that std::to_string gives for zero and positive numbers: "0" passes,
// "07" and "+7" do not. `out` is to be used only after true.
template <class Int>
bool Digits(std::string_view text, Int& out) {
    // The largest int64_t, 9223372036854775807, has 19 digits; a larger number of that length
    // passes here and is refused by from_chars as out of range.
    if (text.empty() || text.size() > 19) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    if (text.size() > 1 && text[0] == '0') {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

template <class T>
std::optional<T> Fail(std::string* problem, std::string why) {
    if (problem) {
        *problem = std::move(why);
    }
    return std::nullopt;
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // The source is left at -1, so its destructor closes nothing and the descriptor keeps one
    // owner.
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // Swaps instead of closing: the old descriptor goes to `other` and is closed when that object
    // dies.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Opens the folder `dir`, which lies inside `root`, one step at a time from
// the root and without following a link at any step, so that a link put
// anywhere on the path (an account, its saves, a saved game, broken/) can
// lead nowhere outside. The root itself is the player's choice and may be a
// link. With `create`, missing folders are made on the way.
// `missing` (when given) says whether a step was simply not there.
Fd OpenBeneath(const fs::path& root, const fs::path& dir, bool create, std::string& problem,
               bool* missing = nullptr) {
    // Reset first and set later only by a step below the root, so a root that is gone is not
    // reported as a file merely absent.
    if (missing) {
        *missing = false;
    }
    // The root is not made here, so `create` still needs one that exists.
    Fd at(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at) {
        problem = "the cloud folder " + root.string() + " cannot be opened: " + ErrorText(errno);
        return Fd{};
    }
    // Works on the text of the paths alone: /c/accounts/ann under /c gives accounts/ann, while
    // /d/x under /c gives ../d/x and is refused.
    const fs::path relative = dir.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") {
        problem = dir.string() + " is not inside the cloud folder";
        return Fd{};
    }
    fs::path walked = root;
    for (const fs::path& part : relative) {
        // A `dir` equal to the root comes out as ".", which needs no step.
        if (part == ".") {
            continue;
        }
        walked /= part;
        // EEXIST is no failure, as the folder is often there already. It may also mean a file or a
        // link, which the openat below finds out.
        if (create && ::mkdirat(at.get(), part.c_str(), 0755) != 0 && errno != EEXIST) {
            problem = "cannot make " + walked.string() + ": " + ErrorText(errno);
            return Fd{};
        }
        // Opened relative to the step before, not by the whole path, so an upper folder swapped
        // for a link meanwhile does not redirect the walk.
        Fd next(::openat(at.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            // Saved at once, since building the message may change errno.
            const int error = errno;
            if (missing) {
                *missing = error == ENOENT;
            }
            // A link may come back as ELOOP or ENOTDIR and a plain file as ENOTDIR, so one message
            // covers both.
            problem = walked.string() + (error == ELOOP || error == ENOTDIR
                                             ? std::string(": a link or not a folder, not used")
                                             : ": " + ErrorText(error));
            return Fd{};
        }
        // The swap hands the parent's descriptor to `next`, which closes it at the end of this
        // round.
        at = std::move(next);
    }
    return at;
}

Fd OpenFolder(const fs::path& dir, std::string& problem) {
    // A bare file name has an empty parent path, which stands for the current folder. Links are
    // followed here, unlike below the root in OpenBeneath.
    Fd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        problem = "cannot open " + dir.string() + ": " + ErrorText(errno);
    }
    return fd;
}

// Reads `name` in the folder `dir`: a plain file (not a link) of at most
// `limit` bytes. `missing` tells a file that is not there from one that fails.
bool ReadLimitedAt(int dir, const std::string& name, size_t limit, std::string& out,
                   std::string& problem, bool* missing = nullptr) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the S_ISREG test then
    // refuses it.
    Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        if (missing) {
            *missing = errno == ENOENT;
        }
        problem = errno == ELOOP ? std::string("not a plain file")
                                 : "cannot be opened: " + ErrorText(errno);
        return false;
    }
    struct stat info {};
    // Asked of the open descriptor and not of the name, so the file checked is the one that is
    // read.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a plain file";
        return false;
    }
    const auto size = static_cast<uintmax_t>(info.st_size);
    if (size > limit) {
        problem = "the file is " + std::to_string(size) + " bytes, more than the " +
                  std::to_string(limit) + " it may be";
        return false;
    }
    // It may have grown since: never more than the limit.
    out.assign(limit + 1, '\0');
    // The buffer has one byte more than the limit to show growth: with a limit of 10, a file that
    // had 10 bytes at fstat and has 12 now fills 11 and is refused below. A file that shrank just
    // gives fewer bytes.
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            problem = "cannot be read";
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    if (got > limit) {
        problem = "the file grew past " + std::to_string(limit) + " bytes while it was read";
        return false;
    }
    out.resize(got);
    return true;
}

bool WriteAtomicallyAt(int dir, const fs::path& shown, std::string_view bytes,
                       std::string& problem) {
    return engine::WriteFileAtomicallyAt(dir, shown, bytes, problem);
}

// The entries of the folder `dir` inside `root` (reached without links):
// folders with plain names, or plain files with the extension. Links are
// never listed: one in a shared folder could point anywhere.
std::vector<fs::path> Listing(const fs::path& root, const fs::path& dir, std::string_view extension,
                              bool dirs) {
    std::vector<fs::path> out;
    std::string problem;
    Fd fd = OpenBeneath(root, dir, false, problem);
    // To the caller a folder that is missing or refused looks the same as an empty one.
    if (!fd) {
        return out;
    }
    // closedir closes the descriptor its stream was given, so the stream gets a duplicate and `fd`
    // stays open for fstatat.
    DIR* listing = ::fdopendir(::dup(fd.get()));
    if (listing == nullptr) {
        return out;
    }
    while (const dirent* entry = ::readdir(listing)) {
        // Counts the entries kept, not those passed over.
        if (out.size() >= ListingLimit) {
            break;
        }
        const std::string file = entry->d_name;
        if (file == "." || file == "..") {
            continue;
        }
        struct stat info {};
        if (::fstatat(fd.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        // For files the extension is cut off and the rest must be a valid name: "deck.vsave" is
        // judged as "deck", while ".vsave" is too short to pass. For folders the extension is
        // ignored.
        if (dirs) {
            if (S_ISDIR(info.st_mode) && !NameProblem(file)) {
                out.push_back(dir / file);
            }
        } else if (S_ISREG(info.st_mode) && file.size() > extension.size() &&
                   file.ends_with(extension) &&
                   !NameProblem(file.substr(0, file.size() - extension.size()))) {
            out.push_back(dir / file);
        }
    }
    ::closedir(listing);
    // readdir promises no order; sorting gives callers the same order for the same entries.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::optional<std::string> NameProblem(std::string_view name) {
    if (name.empty()) {
        return std::string("the name is empty");
    }
    // Counted in bytes, which equals characters here because only ASCII passes the loop below.
    if (name.size() > NameLimit) {
        return "the name is longer than " + std::to_string(NameLimit) + " characters";
    }
    if (name.front() == '.') {
        return std::string("the name starts with \".\"");
    }
    for (const char c : name) {
        if (!NameChar(c)) {
            return std::string("the name may hold only letters, digits, \"_\", \"-\" and \".\"");
        }
    }
    return std::nullopt;
}

std::optional<std::string> PlayerNameProblem(std::string_view name) {
    if (name.empty()) {
        return std::string("the name is empty");
    }
    if (auto problem = TextProblem(name, PlayerNameLimit)) {
        return "the name " + *problem;
    }
    return std::nullopt;
}

// The result has only a-z, 0-9 and "_", so it can neither be ".." nor hold a separator. As "_"
// itself is escaped, to "_5f", only names that differ in nothing but the case of A-Z share a key.
// An empty name gives an empty key.
std::string AccountKey(std::string_view playerName) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string key;
    for (const char c : playerName) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z') {
            key += static_cast<char>(u - 'A' + 'a');
        } else if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            key += c;
        } else {
            key += '_';
            // High half first: a space is 0x20 and gives "_20", and a letter of the two bytes 0xc3
            // 0xa9 gives "_c3_a9".
            key += Hex[u >> 4];
            key += Hex[u & 15];
        }
    }
    return key;
}

// Checks nothing itself: a field that breaks the rules of ParseSavedGame is written all the same
// and makes the file unreadable later.
std::string FormatSavedGame(const SavedGameFile& file) {
    std::string text(SavedGameMagic);
    text += "\nname " + file.name;
    text += "\nversion " + std::to_string(file.version);
    text += "\nplayed-ms " + std::to_string(file.playedMs);
    text += "\ndescription " + file.description;
    text += "\nwriter " + file.writer;
    text += "\ndevice " + file.device;
    text += "\nmodified " + std::to_string(file.modifiedTicks);
    // The newline after the count ends the header and the raw data starts right behind it, so the
    // data may hold newlines of its own.
    text += "\ndata " + std::to_string(file.data.size()) + "\n";
    text.append(file.data.begin(), file.data.end());
    return text;
}

// Asks for the lines in one fixed order and stops at the first that fails. `file` is returned only
// at the end, so a caller gets a complete one or none.
std::optional<SavedGameFile> ParseSavedGame(std::string_view text, std::string* problem) {
    using R = SavedGameFile;
    if (text.size() > SavedGameFileLimit) {
        return Fail<R>(problem, "larger than " + std::to_string(SavedGameFileLimit) + " bytes");
    }
    HeaderReader in(text);
    std::string_view line, value;
    if (!in.Line(line) || line != SavedGameMagic) {
        return Fail<R>(problem, "not a saved game of this game (first line)");
    }
    SavedGameFile file;
    if (!in.Field("name", value) || NameProblem(value)) {
        return Fail<R>(problem, "no valid \"name\" line");
    }
    file.name = value;
    if (!in.Field("version", value) || !Digits(value, file.version)) {
        return Fail<R>(problem, "no valid \"version\" line");
    }
    if (!in.Field("played-ms", value) || !Digits(value, file.playedMs)) {
        return Fail<R>(problem, "no valid \"played-ms\" line");
    }
    // An empty description is allowed, while an empty name, writer or device is refused.
    if (!in.Field("description", value) || TextProblem(value, TextFieldLimit)) {
        return Fail<R>(problem, "no valid \"description\" line");
    }
    file.description = value;
    if (!in.Field("writer", value) || PlayerNameProblem(value)) {
        return Fail<R>(problem, "no valid \"writer\" line");
    }
    file.writer = value;
    if (!in.Field("device", value) || NameProblem(value)) {
        return Fail<R>(problem, "no valid \"device\" line");
    }
    file.device = value;
    if (!in.Field("modified", value) || !Digits(value, file.modifiedTicks)) {
        return Fail<R>(problem, "no valid \"modified\" line");
    }
    size_t size = 0;
    if (!in.Field("data", value) || !Digits(value, size) || size > SavedGameDataLimit) {
        return Fail<R>(problem, "no valid \"data\" line");
    }
    // An exact match is required, so a file cut short and one with extra bytes both fail: "data
    // 100" followed by 90 bytes is refused.
    if (in.Rest().size() != size) {
        return Fail<R>(problem, "the data is " + std::to_string(in.Rest().size()) +
                                    " bytes, not the " + std::to_string(size) + " announced");
    }
    file.data.assign(in.Rest().begin(), in.Rest().end());
    return file;
}

// Both tables are sorted maps, so equal profiles give equal bytes. The "end" line does what the
// byte count does in a saved game: without it, a profile cut after a whole line would still read.
std::string FormatProfile(const ProfileFile& file) {
    std::string text(ProfileMagic);
    text += "\nname " + file.name;
    text += "\ndevice " + file.device;
    for (const auto& [id, score] : file.bestScores) {
        text += "\nscore " + id + " " + std::to_string(score);
    }
    for (const auto& [id, ticks] : file.achievements) {
        text += "\nachievement " + id + " " + std::to_string(ticks);
    }
    text += "\nend\n";
    return text;
}

std::optional<ProfileFile> ParseProfile(std::string_view text, std::string* problem) {
    using R = ProfileFile;
    if (text.size() > ProfileFileLimit) {
        return Fail<R>(problem, "larger than " + std::to_string(ProfileFileLimit) + " bytes");
    }
    HeaderReader in(text);
    std::string_view line, value;
    if (!in.Line(line) || line != ProfileMagic) {
        return Fail<R>(problem, "not a player profile of this game (first line)");
    }
    ProfileFile file;
    if (!in.Field("name", value) || PlayerNameProblem(value)) {
        return Fail<R>(problem, "no valid \"name\" line");
    }
    file.name = value;
    if (!in.Field("device", value) || NameProblem(value)) {
        return Fail<R>(problem, "no valid \"device\" line");
    }
    file.device = value;
    // Score and achievement lines may come in any mix, or not at all.
    while (true) {
        if (!in.Line(line)) {
            return Fail<R>(problem, "the profile ends without its \"end\" line");
        }
        if (line == "end") {
            break;
        }
        const bool score = line.starts_with("score ");
        const bool achievement = line.starts_with("achievement ");
        if (!score && !achievement) {
            return Fail<R>(problem, "a line that is neither a score nor an achievement");
        }
        // The lengths of "score " and "achievement ". For "score arena 1500" this leaves "arena
        // 1500", which is split at the space into the id "arena" and the number 1500.
        line.remove_prefix(score ? 6 : 12);
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) {
            return Fail<R>(problem, "a score or achievement line without its value");
        }
        const std::string_view id = line.substr(0, space);
        int64_t number = 0;
        // A second space on the line ends up in the number part, where Digits refuses it.
        if (NameProblem(id) || !Digits(line.substr(space + 1), number)) {
            return Fail<R>(problem, "a score or achievement line that does not read");
        }
        auto& table = score ? file.bestScores : file.achievements;
        // The limit holds for each table by itself. emplace gives false for an id already there,
        // so a repeat fails the whole profile instead of one value quietly winning.
        if (table.size() >= ProfileEntryLimit || !table.emplace(std::string(id), number).second) {
            return Fail<R>(problem, "too many or repeated scores or achievements");
        }
    }
    if (!in.Rest().empty()) {
        return Fail<R>(problem, "something after the \"end\" line");
    }
    return file;
}

// Takes a path that need not lie in a cloud folder: the file itself must not be a link, but the
// folders above it may be.
bool ReadLimited(const fs::path& file, size_t limit, std::string& out, std::string& problem) {
    const Fd dir = OpenFolder(file.parent_path(), problem);
    return dir && ReadLimitedAt(dir.get(), file.filename().string(), limit, out, problem);
}

bool CloudFolder::Usable(std::string& problem, bool create) const {
    if (root_.empty()) {
        problem = "no cloud folder is set";
        return false;
    }
    if (create) {
        // This has to come first, as OpenBeneath does not make the root. An error is not reported
        // here; the walk below fails on the root and gives the reason.
        std::error_code ec;
        fs::create_directories(root_, ec);
    }
    std::string why;
    const Fd accounts = OpenBeneath(root_, root_ / "accounts", create, why);
    if (!accounts) {
        problem = "the cloud folder " + root_.string() + " cannot be used: " + why;
        return false;
    }
    // The process id keeps two running games from using the same probe, and the leading "." makes
    // it a name that NameProblem refuses.
    const std::string probe = ".probe-" + std::to_string(getpid());
    // Making a real file shows what the mode bits may not, such as a share mounted read-only.
    const int fd = ::openat(accounts.get(), probe.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = "the cloud folder " + root_.string() + " takes no files: " + ErrorText(errno);
        return false;
    }
    ::close(fd);
    ::unlinkat(accounts.get(), probe.c_str(), 0);
    return true;
}

bool CloudFolder::Read(const fs::path& file, size_t limit, std::string& out, std::string& problem,
                       bool* missing) const {
    if (missing) {
        *missing = false;
    }
    // `missing` becomes true here for an absent folder, or in ReadLimitedAt for an absent file;
    // either way the file is not there.
    const Fd dir = OpenBeneath(root_, file.parent_path(), false, problem, missing);
    if (!dir) {
        return false;
    }
    return ReadLimitedAt(dir.get(), file.filename().string(), limit, out, problem, missing);
}

bool CloudFolder::Write(const fs::path& file, std::string_view bytes, std::string& problem) const {
    // Only folders below the root are made, so a write fails when the root itself is gone.
    const Fd dir = OpenBeneath(root_, file.parent_path(), true, problem);
    return dir && WriteAtomicallyAt(dir.get(), file, bytes, problem);
}

bool CloudFolder::MakeFolder(const fs::path& dir, std::string& problem) const {
    return static_cast<bool>(OpenBeneath(root_, dir, true, problem));
}

bool CloudFolder::RemoveFolder(const fs::path& dir, std::string& problem) const {
    // Only a real folder reached without links is removed (remove_all does
    // not follow a link it meets inside it).
    bool missing = false;
    // Only the outcome of the walk matters; its descriptor is closed at once. `problem` may hold
    // text although the result is true, so callers must go by the result.
    if (!OpenBeneath(root_, dir, false, problem, &missing)) {
        return missing;  // nothing there is nothing to remove
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (ec) {
        problem = "cannot remove " + dir.string() + ": " + ec.message();
        return false;
    }
    return true;
}

void CloudFolder::RemoveStaleTemporaries(const fs::path& file) const {
    std::string problem;
    const Fd dir = OpenBeneath(root_, file.parent_path(), false, problem);
    if (!dir) {
        return;
    }
    DIR* listing = ::fdopendir(::dup(dir.get()));
    if (listing == nullptr) {
        return;
    }
    // A temporary is known by both ends of its name: the engine's prefix in front and, for
    // example, "-deck.vsave" behind. One still being written would match too, so no write of this
    // file may be running.
    const std::string suffix = "-" + file.filename().string();
    // Names are collected first and removed afterwards, so the folder is not changed by this loop
    // while it is read.
    std::vector<std::string> stale;
    size_t looked = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (++looked > ListingLimit) {
            break;
        }
        const std::string name = entry->d_name;
        if (name.starts_with(engine::TemporaryPrefix) && name.ends_with(suffix)) {
            stale.push_back(name);
        }
    }
    ::closedir(listing);
    for (const std::string& name : stale) {
        ::unlinkat(dir.get(), name.c_str(), 0);
    }
}

// This and the path functions below only join text and check nothing. A part that starts with "/"
// would replace all before it, so names must have passed NameProblem first.
fs::path CloudFolder::AccountDir(std::string_view accountKey) const {
    return root_ / "accounts" / std::string(accountKey);
}

fs::path CloudFolder::SavedGameDir(std::string_view accountKey, std::string_view name) const {
    return AccountDir(accountKey) / "saves" / std::string(name);
}

fs::path CloudFolder::SavedGamePath(std::string_view accountKey, std::string_view name,
                                    std::string_view device) const {
    return SavedGameDir(accountKey, name) / (std::string(device) + std::string(SavedGameExtension));
}

fs::path CloudFolder::ProfilePath(std::string_view accountKey, std::string_view device) const {
    return AccountDir(accountKey) / (std::string(device) + std::string(ProfileExtension));
}

// A copy that fails adds one line to `problems` and the loop goes on, so one bad file does not
// hide the others.
std::vector<SavedGameFile> CloudFolder::Versions(std::string_view accountKey, std::string_view name,
                                                 std::vector<std::string>& problems) const {
    std::vector<SavedGameFile> out;
    for (const fs::path& p :
         Listing(root_, SavedGameDir(accountKey, name), SavedGameExtension, false)) {
        std::string text, problem;
        if (!Read(p, SavedGameFileLimit, text, problem)) {
            problems.push_back(p.string() + ": " + problem);
            SetAside(p);
            continue;
        }
        std::optional<SavedGameFile> file = ParseSavedGame(text, &problem);
        // Folder and content must agree, or a copy put in the wrong folder would compete with the
        // versions of another saved game.
        if (file && file->name != name) {
            file.reset();
            problem = "it names another saved game";
        }
        if (!file) {
            problems.push_back(p.string() + ": " + problem);
            SetAside(p);
            continue;
        }
        out.push_back(std::move(*file));
    }
    return out;
}

std::vector<std::string> CloudFolder::SavedGameNames(std::string_view accountKey) const {
    std::vector<std::string> names;
    for (const fs::path& p : Listing(root_, AccountDir(accountKey) / "saves", "", true)) {
        names.push_back(p.filename().string());
    }
    return names;
}

std::vector<std::string> CloudFolder::AccountKeys() const {
    std::vector<std::string> keys;
    for (const fs::path& p : Listing(root_, root_ / "accounts", "", true)) {
        keys.push_back(p.filename().string());
    }
    return keys;
}

std::multimap<std::string, ProfileFile> CloudFolder::Profiles(
    std::vector<std::string>& problems) const {
    std::multimap<std::string, ProfileFile> out;
    for (const std::string& key : AccountKeys()) {
        for (const fs::path& p : Listing(root_, AccountDir(key), ProfileExtension, false)) {
            std::string text, problem;
            std::optional<ProfileFile> file;
            // When the read fails, `file` stays empty and `problem` already has the reason, so
            // both kinds of failure share the branch below.
            if (Read(p, ProfileFileLimit, text, problem)) {
                file = ParseProfile(text, &problem);
            }
            if (!file) {
                problems.push_back(p.string() + ": " + problem);
                SetAside(p);
                continue;
            }
            out.emplace(key, std::move(*file));
        }
    }
    return out;
}

// Gives no result: if a folder cannot be opened or the move fails, the file stays where it is.
void CloudFolder::SetAside(const fs::path& file) const {
    if (readOnly_) {
        return;
    }
    std::string problem;
    const Fd from = OpenBeneath(root_, file.parent_path(), false, problem);
    const Fd broken = OpenBeneath(root_, root_ / "broken", true, problem);
    if (!from || !broken) {
        return;
    }
    const std::string name = file.filename().string();
    // The parent folder goes into the new name, since device file names repeat: slot1/deck.vsave
    // becomes "slot1-deck.vsave.broken-1".
    const std::string base = file.parent_path().filename().string() + "-" + name;
    // Looks for the first free number, since renameat would replace a file already there. With all
    // 999 taken, the file is left in place.
    for (int n = 1; n < 1000; ++n) {
        const std::string target = base + ".broken-" + std::to_string(n);
        struct stat info {};
        if (::fstatat(broken.get(), target.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT) {
            ::renameat(from.get(), name.c_str(), broken.get(), target.c_str());
            return;
        }
    }
}

// Keeps the best copy so far and replaces it only when SavedGameSupersedes says so. The result
// points into `versions` and is valid only while that vector lives unchanged; an empty one gives
// nullptr.
const SavedGameFile* ResolveVersions(const std::vector<SavedGameFile>& versions) {
    const SavedGameFile* best = nullptr;
    for (const SavedGameFile& v : versions) {
        if (!best) {
            best = &v;
            continue;
        }
        // Only these four values take part in the choice, not the writer, the description or the
        // data.
        const auto stamp = [](const SavedGameFile& f) {
            return SavedGameStamp{f.version, f.playedMs, f.modifiedTicks, f.device};
        };
        if (SavedGameSupersedes(stamp(v), stamp(*best))) {
            best = &v;
        }
    }
    return best;
}

}  // namespace vemo::clients::desktop
