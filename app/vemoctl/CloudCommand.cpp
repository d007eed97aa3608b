// vemoctl cloud: what a cloud folder holds, for support: the saved games of
// every account with their metadata and payloads, the accounts with their
// scores and achievements, and the merge of a saved game into a data folder
// exactly as the game does it. The folder is only read (broken files are
// reported and left where they are); merge writes only the data folder.
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/vemoctl/Command.h"
#include "core/CalendarDate.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/clients/desktop/CloudFiles.h"
#include "platform/clients/desktop/ServicesSettings.h"
#include "platform/engine/DateTime.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "services/CloudPayload.h"
#include "services/SavedGames.h"

namespace vemo::ctl {

namespace {

namespace fs = std::filesystem;
namespace desktop = clients::desktop;

// The same text answers help on the out stream and bad arguments on the err stream, so it has to
// read well in both places.
constexpr const char* kUsage =
    "usage: vemoctl cloud show --cloud-dir DIR [--account NAME] [--json]\n"
    "       vemoctl cloud accounts --cloud-dir DIR [--json]\n"
    "       vemoctl cloud merge --cloud-dir DIR --data-dir DATA [--account NAME] [--game NAME]\n"
    "\n"
    "show prints every saved game of every account (or of one): each machine's\n"
    "copy with its version, played time, description, writer and payload, and\n"
    "which copy the game would open. accounts lists the players with their best\n"
    "scores and achievements. merge merges the saved game (default \"SavedGame\")\n"
    "of the data folder's account (or --account) into that data folder's save\n"
    "store by the game's own rule, and prints what changed.\n";

// What the command line said, for all verbs at once; Parse does not check whether an option suits
// the verb. An empty string means "not given", and the verbs rely on that: Show lists every
// account when account is empty, and Merge then takes the name from the data folder's settings.
// Only game has a default of its own.
struct Options {
    std::string verb;
    std::string cloudDir;
    std::string dataDir;
    std::string account;
    std::string game = "SavedGame";
    bool json = false;
};

// Reads the words in any order: an option that takes a value points target at its field, and the
// end of the loop body fills it; the first plain word becomes the verb. On a bad word the reason
// goes to err and nothing is returned, after which the caller adds the usage text.
std::optional<Options> Parse(const Invocation& call) {
    Options o;
    const auto& a = call.args;
    for (size_t i = 0; i < a.size(); ++i) {
        // Stays null only on paths that continue or return, so the write at the end of the loop
        // body always has a field to go to. A new branch must either set it or leave the
        // iteration.
        std::string* target = nullptr;
        if (a[i] == "--cloud-dir") {
            target = &o.cloudDir;
        } else if (a[i] == "--data-dir") {
            target = &o.dataDir;
        } else if (a[i] == "--account") {
            target = &o.account;
        } else if (a[i] == "--game") {
            target = &o.game;
        } else if (a[i] == "--json") {
            o.json = true;
            continue;
        } else if (a[i] == "--help" || a[i] == "-h") {
            // Help wins over whatever follows it and needs no --cloud-dir, because the caller
            // answers it before it looks at the other options.
            o.verb = "help";
            return o;
        } else if (a[i].starts_with("--")) {
            call.err << "vemoctl cloud: unknown option " << a[i] << "\n";
            return std::nullopt;
        } else if (o.verb.empty()) {
            o.verb = a[i];
            continue;
        } else {
            call.err << "vemoctl cloud: unexpected argument " << a[i] << "\n";
            return std::nullopt;
        }
        // An empty value is refused like a missing one, which keeps "empty" free to mean "not
        // given". With "merge --game" as the whole line, i is 1 and the size is 2, so 2 >= 2
        // reports that --game needs a value.
        if (i + 1 >= a.size() || a[i + 1].empty()) {
            call.err << "vemoctl cloud: " << a[i] << " needs a value\n";
            return std::nullopt;
        }
        *target = a[++i];
    }
    return o;
}

// The payload as text when it is printable ASCII, else as hex.
std::string Printable(const std::vector<uint8_t>& data) {
    bool plain = true;
    for (const uint8_t b : data) {
        plain = plain && b >= 0x20 && b < 0x7f;
    }
    if (plain) {
        return std::string(data.begin(), data.end());
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out = "hex:";
    for (const uint8_t b : data) {
        // High half first, then low half: 0x3c gives index 3 and index 12, which is "3c".
        out += Hex[b >> 4];
        out += Hex[b & 15];
    }
    return out;
}

std::string DateText(int64_t ticks) {
    return engine::DateTime{ticks}.ToString();
}

// Builds the record of one copy for both output forms: Show dumps it as it is for --json and reads
// the same fields back for the text form, so a renamed key must be renamed there too. The text
// form does not print the "progress" part.
nlohmann::ordered_json GameJson(const desktop::SavedGameFile& f, bool chosen) {
    nlohmann::ordered_json j = {
        {"device", f.device},           {"version", f.version},
        {"playedMs", f.playedMs},       {"description", f.description},
        {"writer", f.writer},           {"modified", DateText(f.modifiedTicks)},
        {"payload", Printable(f.data)}, {"opened", chosen}};
    // Only the game named "SavedGame" is read as progress; a copy under another name shows its raw
    // payload and gets neither "progress" nor "problem".
    if (f.name == "SavedGame") {
        const CloudPayloadResult parsed = ParseCloudPayload(f.data);
        if (parsed.progress) {
            const CloudProgress& p = *parsed.progress;
            j["progress"] = {{"JOURNEY", p.journey}, {"RELAX", p.relax}, {"HAPPY", p.happy},
                             {"DELIGHT", p.delight}, {"JOY", p.joy},     {"playedMs", p.playedMs}};
            // The daily part is optional inside a valid payload, so its key is absent, not null,
            // when the payload has none.
            if (p.daily) {
                j["progress"]["daily"] = {{"lastDay", FormatDate(DateOfDay(p.daily->lastDay))},
                                          {"streak", p.daily->run},
                                          {"bestStreak", p.daily->best}};
            }
        } else if (!f.data.empty()) {
            // An empty payload that does not parse is left without a remark, so "problem" appears
            // only where there were bytes to read.
            j["problem"] = parsed.problem;
        }
    }
    return j;
}

// Collects everything into one JSON tree first, account key to game name to array of copies, and
// prints from that tree, so both output forms show the same data. Broken files gather in problems
// on the way; they do not stop the listing but turn the exit code into ExitFailed.
int Show(const Options& o, const Invocation& call) {
    const desktop::CloudFolder folder(o.cloudDir, true);
    std::vector<std::string> keys = folder.AccountKeys();
    if (!o.account.empty()) {
        // The given name replaces the list without a look at whether the folder knows it. It must
        // go through AccountKey because the folder is addressed by key, not by the name a player
        // typed.
        keys = {desktop::AccountKey(o.account)};
    }
    nlohmann::ordered_json all = nlohmann::ordered_json::object();
    std::vector<std::string> problems;
    for (const std::string& key : keys) {
        nlohmann::ordered_json games = nlohmann::ordered_json::object();
        for (const std::string& name : folder.SavedGameNames(key)) {
            const auto versions = folder.Versions(key, name, problems);
            // The result points into versions, or is null, so versions must stay alive and
            // unchanged while chosen is used.
            const desktop::SavedGameFile* chosen = desktop::ResolveVersions(versions);
            nlohmann::ordered_json copies = nlohmann::ordered_json::array();
            // The loop variable has to be a reference: the chosen copy is recognised by its
            // address, and a copied element would never compare equal.
            for (const auto& v : versions) {
                copies.push_back(GameJson(v, &v == chosen));
            }
            games[name] = copies;
        }
        all[key] = games;
    }
    if (o.json) {
        call.out << nlohmann::ordered_json{{"accounts", all}, {"problems", problems}}.dump(2)
                 << "\n";
    } else {
        for (const auto& [key, games] : all.items()) {
            call.out << "account " << key << "\n";
            for (const auto& [name, copies] : games.items()) {
                call.out << "  saved game " << name << "\n";
                for (const auto& c : copies) {
                    // The star marks the copy the game would open. The get calls throw when a
                    // field has another type than asked for, so these types must follow the ones
                    // GameJson stores.
                    call.out << "    " << (c["opened"].get<bool>() ? "* " : "  ")
                             << c["device"].get<std::string>() << " version "
                             << c["version"].get<uint64_t>() << ", played "
                             << c["playedMs"].get<int64_t>() << " ms, by "
                             << c["writer"].get<std::string>() << " at "
                             << c["modified"].get<std::string>() << "\n"
                             << "      description: " << c["description"].get<std::string>()
                             << "\n      payload: " << c["payload"].get<std::string>() << "\n";
                    // This key is present only for some copies, and reading an absent key from a
                    // const JSON object is not allowed, hence the test first.
                    if (c.contains("problem")) {
                        call.out << "      not merged by the game: "
                                 << c["problem"].get<std::string>() << "\n";
                    }
                }
            }
        }
        for (const std::string& p : problems) {
            call.out << "broken: " << p << "\n";
        }
    }
    return problems.empty() ? ExitOk : ExitFailed;
}

// Folds the profiles, one per account and machine, into one entry per account, then prints that as
// JSON or text. As in Show, broken files are listed and make the command end with ExitFailed.
int Accounts(const Options& o, const Invocation& call) {
    const desktop::CloudFolder folder(o.cloudDir, true);
    std::vector<std::string> problems;
    const auto profiles = folder.Profiles(problems);
    struct Account {
        std::string name;
        std::vector<std::string> devices;
        std::map<std::string, int64_t> scores;        // best over the machines
        std::map<std::string, int64_t> achievements;  // first unlock over the machines
    };
    std::map<std::string, Account> accounts;
    for (const auto& [key, profile] : profiles) {
        // The first profile of a key creates the entry and later ones add to it. The name is
        // overwritten each time, so the last profile read decides it, while devices gains one
        // entry per profile.
        Account& a = accounts[key];
        a.name = profile.name;
        a.devices.push_back(profile.device);
        for (const auto& [board, score] : profile.bestScores) {
            // An emplace on a known key leaves the old value and returns its position, so the next
            // line compares old and new. Scores 300 and then 500 for one board end as 500, and in
            // the other order too.
            auto [it, inserted] = a.scores.emplace(board, score);
            it->second = std::max(it->second, score);
        }
        for (const auto& [id, ticks] : profile.achievements) {
            // The same pattern with the smaller value, since the earliest unlock counts: ticks 20
            // on one machine and 10 on another end as 10.
            auto [it, inserted] = a.achievements.emplace(id, ticks);
            it->second = std::min(it->second, ticks);
        }
    }
    nlohmann::ordered_json all = nlohmann::ordered_json::object();
    for (const auto& [key, a] : accounts) {
        nlohmann::ordered_json achievements = nlohmann::ordered_json::object();
        for (const auto& [id, ticks] : a.achievements) {
            achievements[id] = DateText(ticks);
        }
        all[key] = {{"name", a.name},
                    {"devices", a.devices},
                    {"scores", a.scores},
                    {"achievements", achievements}};
    }
    if (o.json) {
        call.out << nlohmann::ordered_json{{"accounts", all}, {"problems", problems}}.dump(2)
                 << "\n";
    } else {
        for (const auto& [key, a] : all.items()) {
            call.out << key << " \"" << a["name"].get<std::string>() << "\" on "
                     << a["devices"].size() << " machine(s)\n";
            for (const auto& [board, score] : a["scores"].items()) {
                call.out << "  best " << board << " " << score.get<int64_t>() << "\n";
            }
            for (const auto& [id, when] : a["achievements"].items()) {
                call.out << "  unlocked " << id << " at " << when.get<std::string>() << "\n";
            }
        }
        for (const std::string& p : problems) {
            call.out << "broken: " << p << "\n";
        }
    }
    return problems.empty() ? ExitOk : ExitFailed;
}

// Runs in a fixed order: settle the account and the game name, choose the copy, read its payload,
// and only then open the save store. A saved game that is absent or cannot be read therefore ends
// the command before the store is opened.
int Merge(const Options& o, const Invocation& call) {
    if (o.dataDir.empty()) {
        call.err << "vemoctl cloud merge: --data-dir is needed\n" << kUsage;
        return ExitUsage;
    }
    std::string account = o.account;
    if (account.empty()) {
        std::vector<std::string> notes;
        // Without the settings file there is no account name to take from the data folder, so the
        // user has to give one. With --account the file is not needed.
        if (!fs::exists(fs::path(o.dataDir) / desktop::ServicesSettingsFile)) {
            call.err << "vemoctl cloud merge: the data folder has no "
                     << desktop::ServicesSettingsFile << ": give --account NAME\n";
            return ExitUsage;
        }
        account = desktop::LoadServicesSettings(o.dataDir, o.cloudDir, notes).accountName;
    }
    // The game name comes from the command line and is used to look up files in the folder, so it
    // is checked before the first lookup.
    if (auto why = desktop::NameProblem(o.game)) {
        call.err << "vemoctl cloud merge: --game: " << *why << "\n";
        return ExitUsage;
    }
    const desktop::CloudFolder folder(o.cloudDir, true);
    std::vector<std::string> problems;
    const auto versions = folder.Versions(desktop::AccountKey(account), o.game, problems);
    // Unlike in Show, a broken copy does not decide the exit code here: it is reported, and the
    // merge goes on with the copies that could be read.
    for (const std::string& p : problems) {
        call.err << "broken, not merged: " << p << "\n";
    }
    const desktop::SavedGameFile* chosen = desktop::ResolveVersions(versions);
    if (!chosen) {
        call.err << "vemoctl cloud merge: \"" << account << "\" has no saved game \"" << o.game
                 << "\" in " << o.cloudDir << "\n";
        return ExitFailed;
    }
    const CloudPayloadResult parsed = ParseCloudPayload(chosen->data);
    if (!parsed.progress) {
        call.err << "vemoctl cloud merge: the saved game is not merged: " << parsed.problem << "\n";
        return ExitFailed;
    }
    std::string error;
    auto store = engine::SqlitePreferenceStore::Open(o.dataDir, &error);
    if (!store) {
        call.err << "vemoctl cloud merge: " << error << "\n";
        return ExitUsage;
    }
    engine::SystemClock clock;
    // SecurePlayerPrefs and the merge are handed no store; they work through the services set
    // here. This object is declared after the clock and the store it points to, so it is destroyed
    // before them.
    engine::ScopedServices services(&clock, store.get());
    const std::string_view keys[] = {VemoData::ClearedLevel,        VemoData::ClearedRelaxLevel,
                                     VemoData::ClearedHappyLevel,   VemoData::ClearedDelightLevel,
                                     VemoData::ClearedJoyLevel,     VemoData::CurrentLevel,
                                     VemoData::CurrentRelaxLevel,   VemoData::CurrentHappyLevel,
                                     VemoData::CurrentDelightLevel, VemoData::CurrentJoyLevel};
    // A snapshot from before the merge, kept as text so that numbers and the played time can be
    // compared alike. An absent key reads as 0, so a fresh data folder prints for instance "0 ->
    // 12".
    std::map<std::string_view, std::string> before;
    for (const std::string_view key : keys) {
        before[key] = std::to_string(SecurePlayerPrefs::GetInt(key, 0));
    }
    // The played time is stored as a string, unlike the level numbers, and has to be read back the
    // same way below.
    before[VemoData::PlayedTime] = SecurePlayerPrefs::GetString(VemoData::PlayedTime, "0");
    const MergeOutcome outcome = MergeCloudProgress(*parsed.progress);
    // The merge counts as done only once the store has been saved. The report comes after this, so
    // "merged" is not printed for progress that did not reach the disk.
    if (!store->Save()) {
        call.err << "vemoctl cloud merge: the merged progress was not stored: "
                 << store->Status().writeError << "\n";
        return ExitFailed;
    }
    call.out << "merged " << o.game << " version " << chosen->version << " from " << chosen->device
             << " (" << Printable(chosen->data) << ")\n";
    // The map is sorted, so the lines come in key order and not in the order of the list above. A
    // change to a key outside the snapshot prints no line.
    for (const auto& [key, old] : before) {
        const std::string now = key == VemoData::PlayedTime
                                    ? SecurePlayerPrefs::GetString(key, "0")
                                    : std::to_string(SecurePlayerPrefs::GetInt(key, 0));
        if (now != old) {
            call.out << "  " << key << " " << old << " -> " << now << "\n";
        }
    }
    // This rests on the merge's own answer and not on whether a line was printed above.
    if (!outcome.changed) {
        call.out << "  nothing changed: this data folder is equal or ahead in every pack\n";
    }
    return ExitOk;
}

}  // namespace

// Settles everything the verbs share, the usage, the cloud folder and the log sink, and then hands
// over to one of them. Past the AnswerUsage step the options are known to be present, because a
// failed Parse has already been answered there.
int RunCloudCommand(const Invocation& call) {
    const std::optional<Options> options = Parse(call);
    if (const std::optional<int> answered =
            AnswerUsage(options ? &options->verb : nullptr, kUsage, call)) {
        return *answered;
    }
    if (options->cloudDir.empty()) {
        call.err << "vemoctl cloud: --cloud-dir is needed\n" << kUsage;
        return ExitUsage;
    }
    std::error_code ec;
    // The form with an error code does not throw, so a path that cannot be examined is answered
    // like one that is not a folder.
    if (!fs::is_directory(options->cloudDir, ec)) {
        call.err << "vemoctl cloud: " << options->cloudDir << " is not a folder\n";
        return ExitUsage;
    }
    // Engine log lines go to err, which keeps the JSON on out readable for scripts. The sink holds
    // a reference to call, so it must not outlive this function.
    engine::SetLogSink([&call](std::string_view line) { call.err << line << "\n"; });
    // An unknown verb leaves this value as it is. The branches set status instead of returning, so
    // that each of them reaches the reset of the sink below.
    int status = ExitUsage;
    if (options->verb == "show") {
        status = Show(*options, call);
    } else if (options->verb == "accounts") {
        status = Accounts(*options, call);
    } else if (options->verb == "merge") {
        status = Merge(*options, call);
    } else {
        call.err << "vemoctl cloud: unknown verb '" << options->verb << "'\n" << kUsage;
    }
    engine::SetLogSink({});
    return status;
}

}  // namespace vemo::ctl
