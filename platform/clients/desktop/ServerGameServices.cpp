#include "platform/clients/desktop/ServerGameServices.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "platform/clients/desktop/CloudFiles.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"

namespace vemo::clients::desktop {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* LogLine = "vemo services: ";
// Far above any answer of ours (a saved game is 64 KiB before base64).
constexpr size_t ReplyLimit = 512 * 1024;

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (out->size() + n > ReplyLimit) {
        return 0;  // libcurl stops the transfer
    }
    out->append(data, n);
    return n;
}

int64_t UnixMsNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

engine::DateTime FromUnixMs(int64_t ms) {
    return engine::DateTime::FromCivil(1970, 1, 1) +
           engine::TimeSpan::FromTicks(ms * engine::TimeSpan::TicksPerMillisecond);
}

std::string ToBase64(const std::vector<uint8_t>& bytes) {
    static constexpr char Digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            v |= bytes[i + 2];
        out += Digits[(v >> 18) & 63];
        out += Digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? Digits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? Digits[v & 63] : '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> FromBase64(const std::string& text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    uint32_t v = 0;
    int bits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int d;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '+')
            d = 62;
        else if (c == '/')
            d = 63;
        else if (c == '=' && i + 2 >= text.size())
            break;
        else
            return std::nullopt;
        v = (v << 6) | static_cast<uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((v >> bits) & 0xff));
        }
    }
    return out;
}

}  // namespace

namespace {

// libcurl, loaded on the first call to a server: most games never make one,
// and linking it would load some two dozen libraries (TLS, Kerberos, LDAP,
// SSH) at every start. Null (said once in the log) when it cannot be loaded,
// and then every call fails as an unreachable server does.
struct Curl {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    decltype(&curl_easy_perform) easy_perform;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

const Curl* LoadCurl() {
    static const Curl* const loaded = []() -> const Curl* {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            engine::Log(std::string(LogLine) + "cannot load libcurl (" + (why ? why : "?") +
                        "): no server can be reached");
            return nullptr;
        }
        static Curl c;
        bool complete = true;
        const auto find = [&](auto& into, const char* name) {
            into = reinterpret_cast<std::remove_reference_t<decltype(into)>>(dlsym(library, name));
            complete = complete && into != nullptr;
        };
        find(c.global_init, "curl_global_init");
        find(c.easy_init, "curl_easy_init");
        find(c.easy_setopt, "curl_easy_setopt");
        find(c.easy_perform, "curl_easy_perform");
        find(c.easy_getinfo, "curl_easy_getinfo");
        find(c.easy_cleanup, "curl_easy_cleanup");
        find(c.slist_append, "curl_slist_append");
        find(c.slist_free_all, "curl_slist_free_all");
        if (!complete || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            engine::Log(std::string(LogLine) + "libcurl cannot start: no server can be reached");
            return nullptr;  // kept loaded: a half-started library is not unloaded
        }
        return &c;
    }();
    return loaded;
}

}  // namespace

ServerReply CallServer(const std::string& baseUrl, const std::string& method,
                       const std::string& path, const std::string& token, const std::string& body) {
    ServerReply reply;
    const Curl* lib = LoadCurl();
    CURL* curl = lib ? lib->easy_init() : nullptr;
    if (!curl) {
        return reply;
    }
    std::string url = baseUrl;
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    url += path;
    std::string received;
    curl_slist* headers = lib->slist_append(nullptr, "Content-Type: application/json");
    if (!token.empty()) {
        headers = lib->slist_append(headers, ("Authorization: Bearer " + token).c_str());
    }
    const auto set = lib->easy_setopt;
    set(curl, CURLOPT_URL, url.c_str());
    set(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    set(curl, CURLOPT_HTTPHEADER, headers);
    set(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    set(curl, CURLOPT_NOSIGNAL, 1L);
    set(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    set(curl, CURLOPT_TIMEOUT_MS, 15000L);
    curl_write_callback collect = Collect;
    set(curl, CURLOPT_WRITEFUNCTION, collect);
    set(curl, CURLOPT_WRITEDATA, static_cast<void*>(&received));
    if (method != "GET") {
        set(curl, CURLOPT_POSTFIELDS, body.c_str());
        set(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    if (lib->easy_perform(curl) == CURLE_OK) {
        lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        reply.body = json::parse(received, nullptr, false);
        if (!reply.body.is_object()) {
            reply.status = 0;  // not our server
        }
    }
    lib->slist_free_all(headers);
    lib->easy_cleanup(curl);
    return reply;
}

ServerGameServices::ServerGameServices(fs::path dataDir, ServicesSettings settings,
                                       std::string serverUrl, Worker worker)
    : dataDir_(std::move(dataDir)),
      settings_(std::move(settings)),
      url_(std::move(serverUrl)),
      worker_(worker == Worker::Thread) {
    std::ifstream in(dataDir_ / ServerTokenFile);
    std::getline(in, token_);
    std::getline(in, account_);
}

ServerGameServices::~ServerGameServices() = default;

void ServerGameServices::Run(std::function<std::function<void()>()> job) {
    // Without a worker thread it runs now, with the delivery still posted for later.
    worker_.Run(std::move(job),
                [this](const std::string& why) { Note("the server call failed: " + why); });
}

void ServerGameServices::WaitIdle() {
    worker_.WaitIdle();
}

bool ServerGameServices::ReachableWithoutNetwork() const {
    std::string_view rest = url_;
    const size_t scheme = rest.find("://");
    if (scheme == std::string_view::npos) {
        return false;
    }
    rest.remove_prefix(scheme + 3);
    const std::string_view host = rest.substr(0, rest.find_first_of(":/"));
    return host == "localhost" || host.substr(0, 4) == "127." || rest.substr(0, 5) == "[::1]";
}

std::string ServerGameServices::LastProblem() const {
    std::lock_guard lock(stateMutex_);
    return lastProblem_;
}

void ServerGameServices::Note(const std::string& problem) {
    {
        std::lock_guard lock(stateMutex_);
        lastProblem_ = problem;
    }
    engine::Log(std::string(LogLine) + problem);
}

ServerReply ServerGameServices::Call(const std::string& method, const std::string& path,
                                     const json& body) {
    ServerReply r = CallServer(url_, method, path, token_, body.is_null() ? "" : body.dump());
    if (r.status == 0) {
        Note("the server " + url_ + " cannot be reached");
    } else if (r.status >= 400 && r.status != 404) {
        Note("the server refused " + method + " " + path + ": " +
             r.body.value("message", std::to_string(r.status)));
    }
    return r;
}

bool ServerGameServices::SignInOnWorker(const std::string& name) {
    if (!token_.empty()) {
        const ServerReply me = Call("GET", "/v1/me");
        if (me.status == 200) {
            return true;
        }
        if (me.status != 401) {
            return false;  // offline: the token stays for the next start
        }
        Note("the server no longer knows this device: signing in afresh");
    }
    const ServerReply made = Call("POST", "/v1/accounts", json{{"name", name}});
    if (made.status != 200 || !made.body.contains("token")) {
        return false;
    }
    const std::string token = made.body.value("token", "");
    const std::string account = made.body.value("account", "");
    std::string problem;
    if (!engine::WriteFileAtomically(dataDir_ / ServerTokenFile, token + "\n" + account + "\n",
                                     problem)) {
        Note(problem);
        return false;
    }
    chmod((dataDir_ / ServerTokenFile).c_str(), S_IRUSR | S_IWUSR);
    token_ = token;
    account_ = account;
    return true;
}

RenameRefusal ServerGameServices::Rename(const std::string& name, std::string& problem) {
    if (name.empty()) {
        return RenameRefusal::Empty;
    }
    if (name.size() > PlayerNameLimit) {
        return RenameRefusal::TooLong;
    }
    if (auto why = PlayerNameProblem(name)) {
        problem = *why;
        return RenameRefusal::BadCharacter;
    }
    ServicesSettings changed = settings_;
    changed.accountName = name;
    if (!SaveServicesSettings(dataDir_, changed, problem)) {
        return RenameRefusal::NotSaved;
    }
    settings_ = changed;
    Run([this, name]() -> std::function<void()> {
        Call("PUT", "/v1/me", json{{"name", name}});
        return {};
    });
    return RenameRefusal::None;
}

void ServerGameServices::Initialize(const GameServicesConfiguration& configuration) {
    initialised_ = true;
    savedGames_ = configuration.SavedGamesEnabled();
}

void ServerGameServices::Authenticate(SignInCallback callback) {
    const bool ready = initialised_ && activated_;
    const std::string name = settings_.accountName;
    Run([this, ready, name, callback = std::move(callback)]() -> std::function<void()> {
        const bool ok = ready && SignInOnWorker(name);
        return [this, ok, callback] {
            authenticated_ = authenticated_ || ok;
            if (callback) {
                callback(ok);
            }
        };
    });
}

void ServerGameServices::ReportScore(int64_t score, const std::string& leaderboardId,
                                     ReportCallback callback) {
    const bool signedIn = authenticated_;
    Run([this, signedIn, score, leaderboardId,
         callback = std::move(callback)]() -> std::function<void()> {
        const bool ok =
            signedIn && !NameProblem(leaderboardId) && score >= 0 &&
            Call("PUT", "/v1/scores/" + leaderboardId, json{{"score", score}}).status == 200;
        return [ok, callback] {
            if (callback) {
                callback(ok);
            }
        };
    });
}

void ServerGameServices::ReportProgress(const std::string& achievementId, double progress,
                                        ReportCallback callback) {
    const bool signedIn = authenticated_;
    const int64_t now = UnixMsNow();
    Run([this, signedIn, achievementId, progress, now,
         callback = std::move(callback)]() -> std::function<void()> {
        bool ok = signedIn && !NameProblem(achievementId);
        if (ok && progress >= 100.0) {
            ok = Call("PUT", "/v1/achievements/" + achievementId, json{{"unlockedMs", now}})
                     .status == 200;
        }
        return [ok, callback] {
            if (callback) {
                callback(ok);
            }
        };
    });
}

void ServerGameServices::ShowLeaderboardUI(const std::string& leaderboardId) {
    if (screens_.leaderboard) {
        screens_.leaderboard(leaderboardId);
    }
}

void ServerGameServices::ShowAchievementsUI() {
    if (screens_.achievements) {
        screens_.achievements();
    }
}

void ServerGameServices::OpenWithAutomaticConflictResolution(const std::string& fileName,
                                                             DataSource, ConflictResolutionStrategy,
                                                             OpenCallback callback) {
    const bool signedIn = authenticated_;
    const bool enabled = savedGames_;
    Run([this, signedIn, enabled, fileName,
         callback = std::move(callback)]() -> std::function<void()> {
        SavedGameRequestStatus status = SavedGameRequestStatus::Success;
        SavedGameMetadata metadata;
        if (!signedIn) {
            status = SavedGameRequestStatus::AuthenticationError;
        } else if (!enabled || NameProblem(fileName)) {
            status = SavedGameRequestStatus::BadInputError;
        } else {
            const ServerReply r = Call("GET", "/v1/saves/" + fileName);
            OpenCopy copy;
            std::optional<std::vector<uint8_t>> data;
            if (r.status == 200 && (data = FromBase64(r.body.value("data", "")))) {
                copy.version = r.body.value("version", uint64_t{0});
                copy.playedMs = r.body.value("playedMs", int64_t{0});
                copy.description = r.body.value("description", "");
                copy.modifiedMs = r.body.value("modifiedMs", int64_t{0});
                copy.data = std::move(*data);
            } else if (r.status != 404) {
                status = r.status == 401 ? SavedGameRequestStatus::AuthenticationError
                                         : SavedGameRequestStatus::TimeoutError;
            }
            if (status == SavedGameRequestStatus::Success) {
                metadata.fileName = fileName;
                metadata.description = copy.description;
                metadata.totalTimePlayed = engine::TimeSpan::FromTicks(
                    copy.playedMs * engine::TimeSpan::TicksPerMillisecond);
                metadata.lastModifiedTimestamp = FromUnixMs(copy.modifiedMs);
                metadata.isOpen = true;
                open_[fileName] = std::move(copy);
            }
        }
        return [status, metadata, callback] {
            if (callback) {
                callback(status, metadata);
            }
        };
    });
}

void ServerGameServices::ReadBinaryData(const SavedGameMetadata& game, ReadCallback callback) {
    const bool signedIn = authenticated_;
    Run([this, signedIn, game, callback = std::move(callback)]() -> std::function<void()> {
        SavedGameRequestStatus status = SavedGameRequestStatus::Success;
        std::vector<uint8_t> data;
        const auto found = open_.find(game.fileName);
        if (!signedIn) {
            status = SavedGameRequestStatus::AuthenticationError;
        } else if (!game.isOpen || found == open_.end()) {
            status = SavedGameRequestStatus::BadInputError;
        } else {
            data = found->second.data;
        }
        return [status, data = std::move(data), callback] {
            if (callback) {
                callback(status, data);
            }
        };
    });
}

void ServerGameServices::CommitUpdate(const SavedGameMetadata& game,
                                      const SavedGameMetadataUpdate& update,
                                      std::vector<uint8_t> data, CommitCallback callback) {
    const bool signedIn = authenticated_;
    const std::string device = settings_.deviceId;
    Run([this, signedIn, game, update, device, data = std::move(data),
         callback = std::move(callback)]() mutable -> std::function<void()> {
        SavedGameRequestStatus status = SavedGameRequestStatus::Success;
        SavedGameMetadata metadata;
        const auto found = open_.find(game.fileName);
        if (!signedIn) {
            status = SavedGameRequestStatus::AuthenticationError;
        } else if (!game.isOpen || found == open_.end() || data.size() > SavedGameDataLimit) {
            status = SavedGameRequestStatus::BadInputError;
        } else {
            OpenCopy copy = found->second;
            open_.erase(found);
            const int64_t playedMs =
                update.playedTime ? std::max<int64_t>(0, update.playedTime->ticks /
                                                             engine::TimeSpan::TicksPerMillisecond)
                                  : copy.playedMs;
            const std::string description = update.description.value_or(copy.description);
            // The write carries the version it read; a crossed write is
            // settled by the server with the cloud folder's rule, and the
            // next sync merges whatever this one did not carry.
            const ServerReply r = Call("PUT", "/v1/saves/" + game.fileName,
                                       json{{"baseVersion", copy.version},
                                            {"playedMs", playedMs},
                                            {"description", description},
                                            {"device", device},
                                            {"data", ToBase64(data)}});
            if (r.status == 200) {
                const json& saved = r.body["save"];
                metadata.fileName = game.fileName;
                metadata.description = saved.value("description", "");
                metadata.totalTimePlayed = engine::TimeSpan::FromTicks(
                    saved.value("playedMs", int64_t{0}) * engine::TimeSpan::TicksPerMillisecond);
                metadata.lastModifiedTimestamp = FromUnixMs(saved.value("modifiedMs", int64_t{0}));
            } else {
                status = r.status == 0     ? SavedGameRequestStatus::TimeoutError
                         : r.status == 401 ? SavedGameRequestStatus::AuthenticationError
                                           : SavedGameRequestStatus::InternalError;
            }
        }
        return [status, metadata, callback] {
            if (callback) {
                callback(status, metadata);
            }
        };
    });
}

void ServerGameServices::ShowSelectSavedGameUI(const std::string& title, unsigned maxEntries,
                                               bool allowCreate, bool allowDelete,
                                               SelectCallback callback) {
    if (screens_.selectSavedGame && authenticated_) {
        screens_.selectSavedGame(title, maxEntries, allowCreate, allowDelete, std::move(callback));
        return;
    }
    const SelectUIStatus status =
        authenticated_ ? SelectUIStatus::UserClosedUI : SelectUIStatus::AuthenticationError;
    Run([status, callback = std::move(callback)]() -> std::function<void()> {
        return [status, callback] {
            if (callback) {
                callback(status, SavedGameMetadata{});
            }
        };
    });
}

void ServerGameServices::LoadLeaderboard(const std::string& leaderboardId,
                                         std::function<void(std::vector<LeaderboardEntry>)> done) {
    Run([this, leaderboardId, done = std::move(done)]() -> std::function<void()> {
        std::vector<LeaderboardEntry> entries;
        if (!NameProblem(leaderboardId)) {
            const ServerReply r = Call("GET", "/v1/leaderboards/" + leaderboardId);
            if (r.status == 200 && r.body["top"].is_array()) {
                for (const json& row : r.body["top"]) {
                    entries.push_back({row.value("name", ""), row.value("score", int64_t{0}),
                                       row.value("account", "") == account_});
                }
            }
        }
        return [entries = std::move(entries), done] {
            if (done) {
                done(entries);
            }
        };
    });
}

void ServerGameServices::LoadAchievements(std::function<void(std::vector<AchievementEntry>)> done) {
    Run([this, done = std::move(done)]() -> std::function<void()> {
        std::vector<AchievementEntry> entries;
        const ServerReply r = Call("GET", "/v1/achievements");
        if (r.status == 200 && r.body["achievements"].is_object()) {
            for (const auto& [id, at] : r.body["achievements"].items()) {
                if (at.is_number_integer()) {
                    entries.push_back({id, FromUnixMs(at.get<int64_t>()).ticks});
                }
            }
        }
        return [entries = std::move(entries), done] {
            if (done) {
                done(entries);
            }
        };
    });
}

void ServerGameServices::LoadSavedGames(std::function<void(std::vector<SavedGameMetadata>)> done) {
    Run([this, done = std::move(done)]() -> std::function<void()> {
        std::vector<SavedGameMetadata> games;
        const ServerReply r = Call("GET", "/v1/saves");
        if (r.status == 200 && r.body["saves"].is_array()) {
            for (const json& s : r.body["saves"]) {
                SavedGameMetadata m;
                m.fileName = s.value("name", "");
                m.description = s.value("description", "");
                m.totalTimePlayed = engine::TimeSpan::FromTicks(
                    s.value("playedMs", int64_t{0}) * engine::TimeSpan::TicksPerMillisecond);
                m.lastModifiedTimestamp = FromUnixMs(s.value("modifiedMs", int64_t{0}));
                games.push_back(std::move(m));
            }
            std::stable_sort(games.begin(), games.end(), [](const auto& a, const auto& b) {
                return a.lastModifiedTimestamp > b.lastModifiedTimestamp;
            });
        }
        return [games = std::move(games), done] {
            if (done) {
                done(games);
            }
        };
    });
}

void ServerGameServices::DeleteSavedGame(const std::string& fileName,
                                         std::function<void(bool)> done) {
    Run([this, fileName, done = std::move(done)]() -> std::function<void()> {
        const bool ok =
            !NameProblem(fileName) && Call("DELETE", "/v1/saves/" + fileName).status == 200;
        return [ok, done] {
            if (done) {
                done(ok);
            }
        };
    });
}

}  // namespace vemo::clients::desktop
