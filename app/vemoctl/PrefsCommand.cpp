// vemoctl prefs: reads and edits a player's encrypted save store.
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "app/vemoctl/Command.h"
#include "core/NumberText.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/engine/SqlitePreferenceStore.h"

namespace vemo::ctl {

namespace {

constexpr const char* kUsage =
    "usage: vemoctl prefs list --data-dir DIR [--json]\n"
    "       vemoctl prefs get KEY [--int|--string] --data-dir DIR\n"
    "       vemoctl prefs set KEY VALUE [--int|--string] --data-dir DIR\n"
    "       vemoctl prefs delete KEY --data-dir DIR\n"
    "\n"
    "KEY is a key name of the game (list shows them all). Values are shown\n"
    "decrypted; entries that fail their integrity check show as absent.\n"
    "--int / --string choose the value type; the default is the key's own type.\n"
    "A value the game could not read back (empty, not UTF-8) is refused (exit 2);\n"
    "a write the store could not make (locked, disk full) exits 1 with the reason.\n";

// Auto means no type flag was given; TypeOf turns it into Int or String before a value is handled.
enum class ValueType { Auto, Int, String };

// An empty verb or dataDir means it was not given. The verb is not part of positional, so "set KEY
// 5" leaves two entries there.
struct Options {
    std::string verb;
    std::vector<std::string> positional;
    std::string dataDir;
    ValueType type = ValueType::Auto;
    bool json = false;
};

// Returns nullopt once it has printed what is wrong. It does not judge the verb or count the
// words: RunPrefsCommand checks the verb and each handler checks its own number of arguments.
std::optional<Options> Parse(const Invocation& call) {
    Options o;
    const auto& a = call.args;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--data-dir") {
            if (i + 1 >= a.size()) {
                call.err << "vemoctl prefs: --data-dir needs a folder\n";
                return std::nullopt;
            }
            o.dataDir = a[++i];
        } else if (a[i].starts_with("--data-dir=")) {
            // 11 is the length of "--data-dir=", so "--data-dir=/x" gives "/x". With nothing after
            // the sign the folder stays empty, and RunPrefsCommand reports it as missing.
            o.dataDir = a[i].substr(11);
        } else if (a[i] == "--int" || a[i] == "--string") {
            const ValueType t = a[i] == "--int" ? ValueType::Int : ValueType::String;
            // Repeating the same flag is accepted; only a mix of the two is refused.
            if (o.type != ValueType::Auto && o.type != t) {
                call.err << "vemoctl prefs: choose one of --int and --string\n";
                return std::nullopt;
            }
            o.type = t;
        } else if (a[i] == "--json") {
            o.json = true;
        } else if (a[i] == "--help" || a[i] == "-h") {
            o.verb = "help";
            // Help ends the parsing at once, so later arguments are not looked at, but a mistake
            // before it is still reported.
            return o;
        } else if (a[i].starts_with("--") && a[i].size() > 2) {
            call.err << "vemoctl prefs: unknown option " << a[i] << "\n";
            return std::nullopt;
        } else if (o.verb.empty()) {
            o.verb = a[i];
        } else {
            // Words with a single dash arrive here too, apart from -h, so "set KEY -5" takes -5 as
            // the value. A bare "--" is also an ordinary word.
            o.positional.push_back(a[i]);
        }
    }
    return o;
}

// An explicit flag beats the key's own type. Without one, a key the game does not know is treated
// as a string.
ValueType TypeOf(const Options& o, std::string_view key) {
    if (o.type != ValueType::Auto) {
        return o.type;
    }
    const PreferenceKey* known = FindPreferenceKey(key);
    return known && known->kind == PreferenceKey::Kind::Int ? ValueType::Int : ValueType::String;
}

// Walks the game's table of keys, not the store, and computes the entry name each key would have.
// Store entries that match none of those names can only be counted.
int List(const Options& o, const Invocation& call) {
    std::set<std::string> attributed;
    nlohmann::json keys = nlohmann::json::array();
    for (const PreferenceKey& key : PreferenceKeys()) {
        const std::string name(key.name);
        attributed.insert(SecurePlayerPrefs::EntryName(name));
        const std::string value = SecurePlayerPrefs::GetSecurityValue(name);
        // An empty value is how absence shows, which is why Set refuses to store one.
        const bool present = !value.empty();
        if (o.json) {
            keys.push_back({{"key", name},
                            {"type", key.kind == PreferenceKey::Kind::Int ? "int" : "string"},
                            {"value", present ? nlohmann::json(value) : nlohmann::json(nullptr)}});
        } else {
            call.out << name << " = " << (present ? value : "(absent)") << "\n";
        }
    }
    size_t unattributed = 0;
    for (const auto& [entry, value] : engine::Preferences().Entries()) {
        // Adds 1 for each entry outside the set: with five entries and three of them matching, the
        // result is 2. Names are compared, not values, so a known key listed as absent can still
        // have an entry that counts as attributed.
        unattributed += attributed.count(entry) == 0;
    }
    if (o.json) {
        call.out << nlohmann::json{{"keys", keys}, {"unattributed", unattributed}}.dump(2) << "\n";
    } else {
        call.out << unattributed << " other entr" << (unattributed == 1 ? "y" : "ies")
                 << " not attributed to a key of the game\n";
    }
    return ExitOk;
}

// Only a note on stderr: the caller carries on, so entries under other names can still be read,
// set or deleted.
void WarnIfUnknown(std::string_view key, const Invocation& call) {
    if (!FindPreferenceKey(key)) {
        call.err << "vemoctl prefs: note: '" << key
                 << "' is not a key of the game (key names are case-sensitive)\n";
    }
}

// The value alone goes to stdout and all messages go to stderr, so a script can capture the output
// directly.
int Get(const Options& o, const Invocation& call) {
    if (o.positional.size() != 1) {
        call.err << "vemoctl prefs get: give exactly one KEY\n" << kUsage;
        return ExitUsage;
    }
    const std::string& key = o.positional[0];
    WarnIfUnknown(key, call);
    const std::string value = SecurePlayerPrefs::GetSecurityValue(key);
    if (value.empty()) {
        call.err << key << " is absent\n";
        return ExitFailed;
    }
    if (TypeOf(o, key) == ValueType::Int) {
        // The stored form is text, so an integer has to be parsed before printing. With --string
        // the same entry is printed as it stands, without this check.
        const auto number = ParseInt32(value);
        if (!number) {
            call.err << key << " holds \"" << value
                     << "\", which is not an integer (the game reads its default)\n";
            return ExitFailed;
        }
        call.out << *number << "\n";
    } else {
        call.out << value << "\n";
    }
    return ExitOk;
}

// A write that did not reach the disk is no success: say why.
int StoreFailed(const char* verb, const std::string& key, const Invocation& call) {
    // The reason is read from the store's present status, so call this straight after the failed
    // write. It returns ExitFailed so that callers can pass the result on.
    const engine::StoreStatus status = engine::Preferences().Status();
    call.err << "vemoctl prefs " << verb << ": " << key << " was not stored: "
             << (status.writeError.empty() ? "the store could not write it" : status.writeError)
             << "\n";
    return ExitFailed;
}

// All checks on the value come before the first write: a refused value exits with ExitUsage and
// leaves the store alone, while a failed write goes through StoreFailed.
int Set(const Options& o, const Invocation& call) {
    if (o.positional.size() != 2) {
        call.err << "vemoctl prefs set: give KEY and VALUE\n" << kUsage;
        return ExitUsage;
    }
    const std::string& key = o.positional[0];
    const std::string& value = o.positional[1];
    WarnIfUnknown(key, call);
    bool stored = false;
    if (TypeOf(o, key) == ValueType::Int) {
        const auto number = ParseInt32(value);
        if (!number) {
            call.err << "vemoctl prefs set: \"" << value << "\" is not a 32-bit integer\n";
            return ExitUsage;
        }
        stored = SecurePlayerPrefs::SetInt(key, *number);
    } else {
        // What the game could never read back is refused here, not stored.
        if (value.empty()) {
            call.err << "vemoctl prefs set: an empty value reads as absent; to remove " << key
                     << " use: vemoctl prefs delete " << key << "\n";
            return ExitUsage;
        }
        // An empty refusal means the value is acceptable; otherwise the text is the reason to
        // show.
        if (const std::string refusal = SecurePlayerPrefs::RefusalOf(value); !refusal.empty()) {
            call.err << "vemoctl prefs set: " << key << " not stored: " << refusal << "\n";
            return ExitUsage;
        }
        stored = SecurePlayerPrefs::SetString(key, value);
    }
    // Success needs both the change and the Save. If the change itself fails, Save is not called.
    if (!stored || !SecurePlayerPrefs::Save()) {
        return StoreFailed("set", key, call);
    }
    return ExitOk;
}

int Delete(const Options& o, const Invocation& call) {
    if (o.positional.size() != 1) {
        call.err << "vemoctl prefs delete: give exactly one KEY\n" << kUsage;
        return ExitUsage;
    }
    WarnIfUnknown(o.positional[0], call);
    if (!SecurePlayerPrefs::DeleteKey(o.positional[0]) || !SecurePlayerPrefs::Save()) {
        return StoreFailed("delete", o.positional[0], call);
    }
    return ExitOk;
}

}  // namespace

// Settles the command line first and opens the store only for a known verb with a folder, so a
// mistyped action does not touch the player's data.
int RunPrefsCommand(const Invocation& call) {
    const auto options = Parse(call);
    // A failed Parse is passed on as a null pointer. The code below dereferences options, so it
    // depends on this call returning a status in that case.
    if (const std::optional<int> answered =
            AnswerUsage(options ? &options->verb : nullptr, kUsage, call)) {
        return *answered;
    }
    using Handler = int (*)(const Options&, const Invocation&);
    // A new action needs an entry here, a handler with this signature and a line in kUsage.
    static const std::map<std::string, Handler> verbs = {
        {"list", List}, {"get", Get}, {"set", Set}, {"delete", Delete}};
    const auto verb = verbs.find(options->verb);
    if (verb == verbs.end()) {
        call.err << (options->verb.empty()
                         ? "vemoctl prefs: say what to do\n"
                         : "vemoctl prefs: unknown action '" + options->verb + "'\n")
                 << kUsage;
        return ExitUsage;
    }
    if (options->dataDir.empty()) {
        call.err << "vemoctl prefs: --data-dir DIR is required (the game's data folder)\n";
        return ExitUsage;
    }
    // The store's own notices (a broken file set aside) go to stderr.
    engine::SetLogSink([&call](std::string_view line) { call.err << line << "\n"; });
    std::string error;
    auto store = engine::SqlitePreferenceStore::Open(options->dataDir, &error);
    if (!store) {
        call.err << "vemoctl prefs: " << error << "\n";
        engine::SetLogSink({});
        return ExitUsage;
    }
    // Makes the opened store the one the handlers reach through engine::Preferences(). It gets a
    // plain pointer, so store must be declared first: locals are destroyed in reverse order, and
    // the store then outlives its use here.
    engine::ScopedServices services(&engine::GetClock(), store.get());
    const int rc = verb->second(*options, call);
    // The status is kept in rc so that the sink can be cleared after the handler and before
    // services and store are destroyed.
    engine::SetLogSink({});
    return rc;
}

}  // namespace vemo::ctl
