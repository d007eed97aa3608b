/*
 * Signs the player in, reports scores and unlocks, and keeps saved games by JSON requests to a
 * server. Requests pass through Call, which adds token_, records in reachable_ whether the server
 * answered and notes failures before it hands the reply on; UseLinkCode alone sends its own.
 * Initialize and activation come before Authenticate, and reporting, opening and committing need a
 * successful sign-in. A save is opened into open_, read from there and taken out again by
 * CommitUpdate, which sends the version it was opened at. Callbacks for requests refused on the
 * spot go through Later.
 */
#include "platform/clients/desktop/ServerGameServices.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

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

int64_t UnixMsNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Counts from midnight on 1 January 1970, so a time missing from a reply, read as 0, comes out as
// that date.
engine::DateTime FromUnixMs(int64_t ms) {
    return engine::DateTime::FromCivil(1970, 1, 1) +
           engine::TimeSpan::FromTicks(ms * engine::TimeSpan::TicksPerMillisecond);
}

// Packs three bytes into 24 bits and writes them as four digits of 6 bits; bytes missing at the
// end count as zero and their digits become '='. The bytes 77 and 97 give the digits 19, 22 and 4,
// so "TWE=".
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

// Collects 6 bits a digit and gives out a byte as soon as 8 are waiting. In "TWE=" the digits 19
// and 22 make 12 bits, of which the top 8 are 77 and the last 4 wait for the next digit. No value
// means malformed text; empty text is well formed and gives empty data.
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
        // Bits already given out move up and in time off the top of v; the mask below drops those
        // still there.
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

ServerGameServices::ServerGameServices(fs::path dataDir, ServicesSettings settings,
                                       std::string serverUrl,
                                       std::unique_ptr<ServerTransport> transport)
    : dataDir_(std::move(dataDir)),
      settings_(std::move(settings)),
      url_(std::move(serverUrl)),
      transport_(std::move(transport)) {
    // The token is on the first line and the account on the second, as KeepToken writes them.
    // Without the file both stay empty, and SignIn then makes a new account.
    std::ifstream in(dataDir_ / ServerTokenFile);
    std::getline(in, token_);
    std::getline(in, account_);
}

ServerGameServices::~ServerGameServices() = default;

void ServerGameServices::WaitIdle() {
    transport_->WaitIdle();
}

// Puts an answer on the main thread queue, so that a callback is not run in the middle of the call
// that asked for it.
void ServerGameServices::Later(std::function<void()> deliver) {
    engine::MainThreadQueue::Main().Post(std::move(deliver));
}

// Tells whether the url names this very machine. The scheme is cut off and the host ends at the
// first colon or slash, so a port or path does not matter; a url without "://" counts as not
// local.
bool ServerGameServices::ReachableWithoutNetwork() const {
    std::string_view rest = url_;
    const size_t scheme = rest.find("://");
    if (scheme == std::string_view::npos) {
        return false;
    }
    rest.remove_prefix(scheme + 3);
    const std::string_view host = rest.substr(0, rest.find_first_of(":/"));
    // A bracketed IPv6 host has colons of its own, which would leave host as "[", so that form is
    // compared with rest instead.
    return host == "localhost" || host.substr(0, 4) == "127." || rest.substr(0, 5) == "[::1]";
}

std::string ServerGameServices::LastProblem() const {
    return lastProblem_;
}

void ServerGameServices::Note(const std::string& problem) {
    lastProblem_ = problem;
    engine::Log(std::string(LogLine) + problem);
}

// Sends token_ as it stands at the moment of the call. A null body goes out as an empty string and
// not as the text "null". done may be empty. The reply handler uses this, so the object has to be
// there when the reply comes.
void ServerGameServices::Call(const std::string& method, const std::string& path, const json& body,
                              Reply done) {
    transport_->Send({method, path, token_, body.is_null() ? "" : body.dump()},
                     [this, method, path, done = std::move(done)](const ServerReply& r) {
                         // Status 0 means no answer at all; a refusal still shows that the server
                         // is there. This is set before done runs, because RequestLinkCode reads
                         // it while handling the reply.
                         reachable_ = r.status != 0;
                         // A 404 is not noted as a problem, since opening a save the server does
                         // not have yet is answered with one.
                         if (r.status == 0) {
                             Note("the server " + url_ + " cannot be reached");
                         } else if (r.status >= 400 && r.status != 404) {
                             Note("the server refused " + method + " " + path + ": " +
                                  r.body.value("message", std::to_string(r.status)));
                         }
                         if (done) {
                             done(r);
                         }
                     });
}

// The members change only after the file has been written, so when the write fails the old token
// and account stay in use.
bool ServerGameServices::KeepToken(const std::string& token, const std::string& account) {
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

// Without a token a new account is made; with one the server is asked whether it still knows it. A
// 200 keeps the account, a 401 leads to a new one, and every other status reports false and leaves
// the token alone. done is called without a test, so it must be callable.
void ServerGameServices::SignIn(const std::string& name, std::function<void(bool)> done) {
    const auto create = [this, name, done] {
        Call("POST", "/v1/accounts", json{{"name", name}}, [this, done](const ServerReply& made) {
            // The tests run from left to right, so KeepToken writes nothing unless the reply is a
            // 200 that carries a token.
            done(made.status == 200 && made.body.contains("token") &&
                 KeepToken(made.body.value("token", ""), made.body.value("account", "")));
        });
    };
    if (token_.empty()) {
        create();
        return;
    }
    Call("GET", "/v1/me", nullptr, [this, create, done](const ServerReply& me) {
        if (me.status == 200) {
            done(true);
        } else if (me.status != 401) {
            done(false);  // offline: the token stays for the next start
        } else {
            Note("the server no longer knows this device: signing in afresh");
            // Call sends whatever token_ holds, so the refused token is cleared before the new
            // account is asked for. The file keeps the old one until KeepToken replaces it.
            token_.clear();
            create();
        }
    });
}

// Checks the name, saves it on this device and then tells the server without waiting for the
// reply, so None means that the name was saved here. Empty and TooLong leave problem untouched.
RenameRefusal ServerGameServices::Rename(const std::string& name, std::string& problem) {
    if (name.empty()) {
        return RenameRefusal::Empty;
    }
    // size counts bytes, so a letter that takes two bytes in UTF-8 uses up two of the limit.
    if (name.size() > PlayerNameLimit) {
        return RenameRefusal::TooLong;
    }
    if (auto why = PlayerNameProblem(name)) {
        problem = *why;
        return RenameRefusal::BadCharacter;
    }
    // The new name goes into a copy, so that settings_ stay as they were if the save fails.
    ServicesSettings changed = settings_;
    changed.accountName = name;
    if (!SaveServicesSettings(dataDir_, changed, problem)) {
        return RenameRefusal::NotSaved;
    }
    settings_ = changed;
    Call("PUT", "/v1/me", json{{"name", name}}, {});
    return RenameRefusal::None;
}

void ServerGameServices::Initialize(const GameServicesConfiguration& configuration) {
    initialised_ = true;
    savedGames_ = configuration.SavedGamesEnabled();
}

void ServerGameServices::Authenticate(SignInCallback callback) {
    const auto finish = [this, callback](bool ok) {
        // A later attempt that fails tells its callback false but does not undo an earlier
        // sign-in.
        authenticated_ = authenticated_ || ok;
        if (callback) {
            callback(ok);
        }
    };
    // Without both steps no request is made, and the callback gets its false from the queue.
    if (!initialised_ || !activated_) {
        Later([finish] { finish(false); });
        return;
    }
    SignIn(settings_.accountName, finish);
}

void ServerGameServices::ReportScore(int64_t score, const std::string& leaderboardId,
                                     ReportCallback callback) {
    const auto answer = [callback](bool ok) {
        if (callback) {
            callback(ok);
        }
    };
    // The id becomes part of the request's path as it stands, so NameProblem has to pass it first.
    if (!authenticated_ || NameProblem(leaderboardId) || score < 0) {
        Later([answer] { answer(false); });
        return;
    }
    Call("PUT", "/v1/scores/" + leaderboardId, json{{"score", score}},
         [answer](const ServerReply& r) { answer(r.status == 200); });
}

void ServerGameServices::ReportProgress(const std::string& achievementId, double progress,
                                        ReportCallback callback) {
    const auto answer = [callback](bool ok) {
        if (callback) {
            callback(ok);
        }
    };
    // Keeps two cases apart that share the branch below: progress of 50.0 with a good id is
    // answered true without a request, while a bad id or a missing sign-in is answered false.
    const bool ok = authenticated_ && !NameProblem(achievementId);
    if (!ok || progress < 100.0) {
        // Only an unlock is kept; progress short of it is nobody's business.
        Later([answer, ok] { answer(ok); });
        return;
    }
    Call("PUT", "/v1/achievements/" + achievementId, json{{"unlockedMs", UnixMsNow()}},
         [answer](const ServerReply& r) { answer(r.status == 200); });
}

// Without a leaderboard screen the call does nothing, and there is no callback to tell.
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

// Fetches the save into open_, where ReadBinaryData and CommitUpdate look for it; opening the same
// name again replaces the copy. The data source and the conflict strategy play no part here.
void ServerGameServices::OpenWithAutomaticConflictResolution(const std::string& fileName,
                                                             DataSource, ConflictResolutionStrategy,
                                                             OpenCallback callback) {
    const auto answer = [callback](SavedGameRequestStatus status, const SavedGameMetadata& m) {
        if (callback) {
            callback(status, m);
        }
    };
    if (!authenticated_ || !savedGames_ || NameProblem(fileName)) {
        // The missing sign-in is named first: BadInputError appears only for a signed-in player
        // with a bad name or with saved games switched off.
        const SavedGameRequestStatus status = !authenticated_
                                                  ? SavedGameRequestStatus::AuthenticationError
                                                  : SavedGameRequestStatus::BadInputError;
        Later([answer, status] { answer(status, {}); });
        return;
    }
    Call("GET", "/v1/saves/" + fileName, nullptr, [this, fileName, answer](const ServerReply& r) {
        SavedGameRequestStatus status = SavedGameRequestStatus::Success;
        SavedGameMetadata metadata;
        // After a 404 this stays as built and the status stays Success, so a save the server does
        // not have yet opens as a new one.
        OpenCopy copy;
        std::optional<std::vector<uint8_t>> data;
        // The test asks whether decoding worked and not whether there are bytes, so a save with
        // empty data still opens. Data that is not Base64 falls to the next branch and, with
        // status 200, ends as TimeoutError.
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
            metadata.totalTimePlayed =
                engine::TimeSpan::FromTicks(copy.playedMs * engine::TimeSpan::TicksPerMillisecond);
            metadata.lastModifiedTimestamp = FromUnixMs(copy.modifiedMs);
            metadata.isOpen = true;
            // Moved last, after metadata has taken what it needs from copy.
            open_[fileName] = std::move(copy);
        }
        answer(status, metadata);
    });
}

// Answers from the copy in open_ without a request, so it gives the data as it was when the save
// was opened. After CommitUpdate the entry is gone and the answer is BadInputError until the save
// is opened again.
void ServerGameServices::ReadBinaryData(const SavedGameMetadata& game, ReadCallback callback) {
    SavedGameRequestStatus status = SavedGameRequestStatus::Success;
    std::vector<uint8_t> data;
    const auto found = open_.find(game.fileName);
    if (!authenticated_) {
        status = SavedGameRequestStatus::AuthenticationError;
    } else if (!game.isOpen || found == open_.end()) {
        status = SavedGameRequestStatus::BadInputError;
    } else {
        // Copied and not moved, so the same open save can be read more than once.
        data = found->second.data;
    }
    Later([status, data = std::move(data), callback] {
        if (callback) {
            callback(status, data);
        }
    });
}

void ServerGameServices::CommitUpdate(const SavedGameMetadata& game,
                                      const SavedGameMetadataUpdate& update,
                                      std::vector<uint8_t> data, CommitCallback callback) {
    const auto answer = [callback](SavedGameRequestStatus status, const SavedGameMetadata& m) {
        if (callback) {
            callback(status, m);
        }
    };
    const auto found = open_.find(game.fileName);
    // The limit applies to the raw bytes; the Base64 text sent is about a third longer.
    if (!authenticated_ || !game.isOpen || found == open_.end() ||
        data.size() > SavedGameDataLimit) {
        const SavedGameRequestStatus status = !authenticated_
                                                  ? SavedGameRequestStatus::AuthenticationError
                                                  : SavedGameRequestStatus::BadInputError;
        Later([answer, status] { answer(status, {}); });
        return;
    }
    // The entry goes before the request is sent and does not come back if that fails, so another
    // commit needs a new open. It is moved out first, as erase destroys it.
    OpenCopy copy = std::move(found->second);
    open_.erase(found);
    // Without a new played time the one from opening is kept. A given time is cut to whole
    // milliseconds, and a negative one becomes 0.
    const int64_t playedMs =
        update.playedTime
            ? std::max<int64_t>(0, update.playedTime->ticks / engine::TimeSpan::TicksPerMillisecond)
            : copy.playedMs;
    const std::string description = update.description.value_or(copy.description);
    // The write carries the version it read; a crossed write is settled by
    // the server with the cloud folder's rule, and the next sync merges
    // whatever this one did not carry.
    Call("PUT", "/v1/saves/" + game.fileName,
         json{{"baseVersion", copy.version},
              {"playedMs", playedMs},
              {"description", description},
              {"device", settings_.deviceId},
              {"data", ToBase64(data)}},
         [fileName = game.fileName, answer](const ServerReply& r) {
             SavedGameMetadata metadata;
             if (r.status != 200) {
                 answer(r.status == 0     ? SavedGameRequestStatus::TimeoutError
                        : r.status == 401 ? SavedGameRequestStatus::AuthenticationError
                                          : SavedGameRequestStatus::InternalError,
                        metadata);
                 return;
             }
             // A named object, so that both arms below are lvalues and saved refers to the reply
             // without copying it. A reply without a "save" object then gives an empty description
             // and times of 0.
             const json empty = json::object();
             const json& saved =
                 r.body.contains("save") && r.body["save"].is_object() ? r.body["save"] : empty;
             metadata.fileName = fileName;
             metadata.description = saved.value("description", "");
             metadata.totalTimePlayed = engine::TimeSpan::FromTicks(
                 saved.value("playedMs", int64_t{0}) * engine::TimeSpan::TicksPerMillisecond);
             metadata.lastModifiedTimestamp = FromUnixMs(saved.value("modifiedMs", int64_t{0}));
             answer(SavedGameRequestStatus::Success, metadata);
         });
}

void ServerGameServices::ShowSelectSavedGameUI(const std::string& title, unsigned maxEntries,
                                               bool allowCreate, bool allowDelete,
                                               SelectCallback callback) {
    if (screens_.selectSavedGame && authenticated_) {
        screens_.selectSavedGame(title, maxEntries, allowCreate, allowDelete, std::move(callback));
        return;
    }
    // With no screen to show, a signed-in player's request ends as if the list had been closed
    // without a choice.
    const SelectUIStatus status =
        authenticated_ ? SelectUIStatus::UserClosedUI : SelectUIStatus::AuthenticationError;
    Later([status, callback = std::move(callback)] {
        if (callback) {
            callback(status, SavedGameMetadata{});
        }
    });
}

// Asks the server without testing authenticated_. A bad id, a failed request and a leaderboard
// without rows all give done an empty list.
void ServerGameServices::LoadLeaderboard(const std::string& leaderboardId,
                                         std::function<void(std::vector<LeaderboardEntry>)> done) {
    if (NameProblem(leaderboardId)) {
        Later([done] {
            if (done) {
                done({});
            }
        });
        return;
    }
    Call("GET", "/v1/leaderboards/" + leaderboardId, nullptr, [this, done](const ServerReply& r) {
        std::vector<LeaderboardEntry> entries;
        if (r.status == 200 && r.body.contains("top") && r.body["top"].is_array()) {
            for (const json& row : r.body["top"]) {
                if (row.is_object()) {
                    // The last field marks the player's own row. It compares accounts and not
                    // names, because Rename changes the name while the account stays.
                    entries.push_back({row.value("name", ""), row.value("score", int64_t{0}),
                                       row.value("account", "") == account_});
                }
            }
        }
        if (done) {
            done(entries);
        }
    });
}

void ServerGameServices::LoadAchievements(std::function<void(std::vector<AchievementEntry>)> done) {
    Call("GET", "/v1/achievements", nullptr, [done](const ServerReply& r) {
        std::vector<AchievementEntry> entries;
        if (r.status == 200 && r.body.contains("achievements") &&
            r.body["achievements"].is_object()) {
            for (const auto& [id, at] : r.body["achievements"].items()) {
                // get would throw on a string, so an entry whose time is not an integer is passed
                // over and the others are still listed.
                if (at.is_number_integer()) {
                    entries.push_back({id, FromUnixMs(at.get<int64_t>()).ticks});
                }
            }
        }
        if (done) {
            done(entries);
        }
    });
}

// Lists what the server holds without opening it: open_ is untouched, so a save from this list has
// to be opened before it is read.
void ServerGameServices::LoadSavedGames(std::function<void(std::vector<SavedGameMetadata>)> done) {
    Call("GET", "/v1/saves", nullptr, [done](const ServerReply& r) {
        std::vector<SavedGameMetadata> games;
        if (r.status == 200 && r.body.contains("saves") && r.body["saves"].is_array()) {
            for (const json& s : r.body["saves"]) {
                if (!s.is_object()) {
                    continue;
                }
                SavedGameMetadata m;
                m.fileName = s.value("name", "");
                m.description = s.value("description", "");
                m.totalTimePlayed = engine::TimeSpan::FromTicks(
                    s.value("playedMs", int64_t{0}) * engine::TimeSpan::TicksPerMillisecond);
                m.lastModifiedTimestamp = FromUnixMs(s.value("modifiedMs", int64_t{0}));
                games.push_back(std::move(m));
            }
            // Newest first; saves with the same time keep the order the server gave them.
            std::stable_sort(games.begin(), games.end(), [](const auto& a, const auto& b) {
                return a.lastModifiedTimestamp > b.lastModifiedTimestamp;
            });
        }
        if (done) {
            done(games);
        }
    });
}

void ServerGameServices::DeleteSavedGame(const std::string& fileName,
                                         std::function<void(bool)> done) {
    const auto answer = [done](bool ok) {
        if (done) {
            done(ok);
        }
    };
    if (NameProblem(fileName)) {
        Later([answer] { answer(false); });
        return;
    }
    // Only a 200 counts as deleted, so a 404 gives false as well.
    Call("DELETE", "/v1/saves/" + fileName, nullptr,
         [answer](const ServerReply& r) { answer(r.status == 200); });
}

namespace {

// Sorts a failed reply to a link request into what the player can be told. A 503 counts as
// Offline, just like no answer, and 429 as TooMany. Everything else is put down to the code, so a
// caller to whom 401 means something different has to test for it first.
LinkProblem ProblemOf(const ServerReply& r) {
    if (r.status == 0 || r.status >= 500) {
        return LinkProblem::Offline;
    }
    if (r.status == 429) {
        return LinkProblem::TooMany;
    }
    return LinkProblem::BadCode;
}

// A code as typed: letters in either case, spaces and dashes between them.
std::optional<std::string> CodeAsShown(const std::string& typed) {
    // Collects the code without its spaces and dashes, so these do not count towards the length. A
    // small letter is raised before it is looked up, and a single character outside
    // LinkCodeLetters refuses the whole code. If A and B are among the letters, "a-b" becomes "AB"
    // and is then judged by its length.
    std::string code;
    for (char c : typed) {
        if (c == ' ' || c == '-') {
            continue;
        }
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (std::string_view(LinkCodeLetters).find(c) == std::string_view::npos) {
            return std::nullopt;
        }
        code += c;
    }
    if (code.size() != LinkCodeLength) {
        return std::nullopt;
    }
    return code;
}

}  // namespace

// Signs in first where that is still needed, then asks for a code. done is called without a test,
// so it must be callable.
void ServerGameServices::RequestLinkCode(std::function<void(LinkAnswer)> done) {
    if (!authenticated_) {
        // Signed out (the server was away at the start): once more now.
        if (!initialised_ || !activated_) {
            Later([done] { done({LinkProblem::NotSignedIn, {}, {}}); });
            return;
        }
        SignIn(settings_.accountName, [this, done](bool ok) {
            if (!ok) {
                // reachable_ comes from the sign-in's own request, so it tells a server that
                // answered from one that did not.
                done({reachable_ ? LinkProblem::NotSignedIn : LinkProblem::Offline, {}, {}});
                return;
            }
            // Set before the call below, which would otherwise take the sign-in branch again
            // instead of asking for the code.
            authenticated_ = true;
            RequestLinkCode(done);
        });
        return;
    }
    Call("POST", "/v1/link-codes", nullptr, [done](const ServerReply& r) {
        const std::string code = r.body.is_object() ? r.body.value("code", "") : "";
        // The server's code has to pass the same check as a typed one, but it is handed on exactly
        // as the server wrote it.
        if (r.status == 200 && CodeAsShown(code)) {
            done({LinkProblem::None, code, {}});
        } else {
            // 401 is picked out here because ProblemOf would report it as BadCode. A 200 without a
            // usable code counts as Offline.
            done({r.status == 200   ? LinkProblem::Offline
                  : r.status == 401 ? LinkProblem::NotSignedIn
                                    : ProblemOf(r),
                  {},
                  {}});
        }
    });
}

// Trades a typed code for the token of the account behind it and moves this device over to that
// account. The request does not go through Call, so the handler sets reachable_ and notes an
// unreachable server itself.
void ServerGameServices::UseLinkCode(const std::string& typed,
                                     std::function<void(LinkAnswer)> done) {
    const std::optional<std::string> code = CodeAsShown(typed);
    // A code of the wrong length or letters is refused here and costs no request.
    if (!code) {
        Later([done] { done({LinkProblem::BadCode, {}, {}}); });
        return;
    }
    // The code is the credential here: no token goes with it.
    transport_->Send({"POST", "/v1/link", "", json{{"code", *code}}.dump()},
                     [this, done](const ServerReply& r) {
                         reachable_ = r.status != 0;
                         if (r.status != 200 || !r.body.contains("token")) {
                             if (r.status == 0) {
                                 Note("the server " + url_ + " cannot be reached");
                             }
                             done({ProblemOf(r), {}, {}});
                             return;
                         }
                         const std::string name = r.body.value("name", "");
                         ServicesSettings changed = settings_;
                         changed.server = url_;
                         // An empty name, or one PlayerNameProblem objects to, leaves the present
                         // accountName in place.
                         if (!PlayerNameProblem(name) && !name.empty()) {
                             changed.accountName = name;
                         }
                         std::string problem;
                         // The token is written before the settings: if that fails, the device
                         // stays with its old account and nothing else has changed.
                         if (!KeepToken(r.body.value("token", ""), r.body.value("account", ""))) {
                             done({LinkProblem::NotSaved, {}, {}});
                             return;
                         }
                         if (!SaveServicesSettings(dataDir_, changed, problem)) {
                             // The token is kept: the next start signs in as the account
                             // all the same when this server is named again.
                             Note(problem);
                         } else {
                             settings_ = changed;
                         }
                         // Also reached when only the settings could not be saved, since the new
                         // token is already in use.
                         authenticated_ = true;
                         open_.clear();  // what was open belongs to the account left
                         done({LinkProblem::None, {}, name});
                     });
}

}  // namespace vemo::clients::desktop
