#include "platform/clients/desktop/CloudFiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <tuple>

#include <fcntl.h>
#include <unistd.h>

#include "platform/engine/Utf8.h"

namespace vemo::clients::desktop {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view SavedGameMagic = "vemo-saved-game 1";
constexpr std::string_view ProfileMagic = "vemo-profile 1";
constexpr std::string_view SavedGameExtension = ".vsave";
constexpr std::string_view ProfileExtension = ".vprofile";

bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

std::optional<std::string> TextProblem(std::string_view text, size_t limit) {
    if (text.size() > limit) {
        return "longer than " + std::to_string(limit) + " bytes";
    }
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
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
    explicit HeaderReader(std::string_view text) : rest_(text) {}

    bool Line(std::string_view& line) {
        const size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            return false;
        }
        line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return true;
    }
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

template <class Int>
bool Digits(std::string_view text, Int& out) {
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

std::vector<fs::path> Listing(const fs::path& dir, std::string_view extension, bool dirs) {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (out.size() >= ListingLimit) {
            break;
        }
        const fs::path& p = it->path();
        const std::string file = p.filename().string();
        std::error_code typeError;
        // Links are not followed: a link in a shared folder could point anywhere.
        const fs::file_status status = it->symlink_status(typeError);
        if (typeError) {
            continue;
        }
        if (dirs) {
            if (fs::is_directory(status) && !NameProblem(file)) {
                out.push_back(p);
            }
        } else if (fs::is_regular_file(status) && file.size() > extension.size() &&
                   file.ends_with(extension) &&
                   !NameProblem(file.substr(0, file.size() - extension.size()))) {
            out.push_back(p);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::optional<std::string> NameProblem(std::string_view name) {
    if (name.empty()) {
        return std::string("the name is empty");
    }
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
            key += Hex[u >> 4];
            key += Hex[u & 15];
        }
    }
    return key;
}

std::string FormatSavedGame(const SavedGameFile& file) {
    std::string text(SavedGameMagic);
    text += "\nname " + file.name;
    text += "\nversion " + std::to_string(file.version);
    text += "\nplayed-ms " + std::to_string(file.playedMs);
    text += "\ndescription " + file.description;
    text += "\nwriter " + file.writer;
    text += "\ndevice " + file.device;
    text += "\nmodified " + std::to_string(file.modifiedTicks);
    text += "\ndata " + std::to_string(file.data.size()) + "\n";
    text.append(file.data.begin(), file.data.end());
    return text;
}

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
    if (in.Rest().size() != size) {
        return Fail<R>(problem, "the data is " + std::to_string(in.Rest().size()) +
                                    " bytes, not the " + std::to_string(size) + " announced");
    }
    file.data.assign(in.Rest().begin(), in.Rest().end());
    return file;
}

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
        line.remove_prefix(score ? 6 : 12);
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) {
            return Fail<R>(problem, "a score or achievement line without its value");
        }
        const std::string_view id = line.substr(0, space);
        int64_t number = 0;
        if (NameProblem(id) || !Digits(line.substr(space + 1), number)) {
            return Fail<R>(problem, "a score or achievement line that does not read");
        }
        auto& table = score ? file.bestScores : file.achievements;
        if (table.size() >= ProfileEntryLimit || !table.emplace(std::string(id), number).second) {
            return Fail<R>(problem, "too many or repeated scores or achievements");
        }
    }
    if (!in.Rest().empty()) {
        return Fail<R>(problem, "something after the \"end\" line");
    }
    return file;
}

bool ReadLimited(const fs::path& file, size_t limit, std::string& out, std::string& problem) {
    std::error_code ec;
    const auto status = fs::symlink_status(file, ec);
    if (ec || !fs::is_regular_file(status)) {
        problem = "not a plain file";
        return false;
    }
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        problem = ec.message();
        return false;
    }
    if (size > limit) {
        problem = "the file is " + std::to_string(size) + " bytes, more than the " +
                  std::to_string(limit) + " it may be";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "cannot be opened";
        return false;
    }
    // It may have grown since: never more than the limit.
    out.assign(limit + 1, '\0');
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (in.bad()) {
        problem = "cannot be read";
        return false;
    }
    if (got > limit) {
        problem = "the file grew past " + std::to_string(limit) + " bytes while it was read";
        return false;
    }
    out.resize(got);
    return true;
}

bool CloudFolder::Usable(std::string& problem, bool create) const {
    std::error_code ec;
    if (root_.empty()) {
        problem = "no cloud folder is set";
        return false;
    }
    if (create) {
        fs::create_directories(root_ / "accounts", ec);
    }
    if (!fs::is_directory(root_ / "accounts", ec)) {
        problem = "the cloud folder " + root_.string() + " cannot be used" +
                  (ec ? ": " + ec.message() : std::string());
        return false;
    }
    const fs::path probe = root_ / "accounts" / (".probe-" + std::to_string(getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        problem = "the cloud folder " + root_.string() + " takes no files: " + ErrorText(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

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

std::vector<SavedGameFile> CloudFolder::Versions(std::string_view accountKey, std::string_view name,
                                                 std::vector<std::string>& problems) const {
    std::vector<SavedGameFile> out;
    for (const fs::path& p : Listing(SavedGameDir(accountKey, name), SavedGameExtension, false)) {
        std::string text, problem;
        if (!ReadLimited(p, SavedGameFileLimit, text, problem)) {
            problems.push_back(p.string() + ": " + problem);
            SetAside(p);
            continue;
        }
        std::optional<SavedGameFile> file = ParseSavedGame(text, &problem);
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
    for (const fs::path& p : Listing(AccountDir(accountKey) / "saves", "", true)) {
        names.push_back(p.filename().string());
    }
    return names;
}

std::vector<std::string> CloudFolder::AccountKeys() const {
    std::vector<std::string> keys;
    for (const fs::path& p : Listing(root_ / "accounts", "", true)) {
        keys.push_back(p.filename().string());
    }
    return keys;
}

std::multimap<std::string, ProfileFile> CloudFolder::Profiles(
    std::vector<std::string>& problems) const {
    std::multimap<std::string, ProfileFile> out;
    for (const std::string& key : AccountKeys()) {
        for (const fs::path& p : Listing(AccountDir(key), ProfileExtension, false)) {
            std::string text, problem;
            std::optional<ProfileFile> file;
            if (ReadLimited(p, ProfileFileLimit, text, problem)) {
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

void CloudFolder::SetAside(const fs::path& file) const {
    if (readOnly_) {
        return;
    }
    std::error_code ec;
    const fs::path broken = root_ / "broken";
    fs::create_directories(broken, ec);
    const std::string base =
        file.parent_path().filename().string() + "-" + file.filename().string();
    for (int n = 1; n < 1000; ++n) {
        const fs::path target = broken / (base + ".broken-" + std::to_string(n));
        if (!fs::exists(fs::symlink_status(target, ec))) {
            fs::rename(file, target, ec);
            return;
        }
    }
}

const SavedGameFile* ResolveVersions(const std::vector<SavedGameFile>& versions) {
    const SavedGameFile* best = nullptr;
    for (const SavedGameFile& v : versions) {
        if (!best) {
            best = &v;
            continue;
        }
        const auto key = [](const SavedGameFile& f) {
            return std::tie(f.version, f.playedMs, f.modifiedTicks, f.device);
        };
        if (key(v) > key(*best)) {
            best = &v;
        }
    }
    return best;
}

}  // namespace vemo::clients::desktop
