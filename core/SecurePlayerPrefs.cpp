/*
 * Turns typed values into text, encrypts them under hashed entry names and hands them to the
 * engine's preference store; reads take the same path backwards. The setters meet in
 * SetSecurityValue and the getters in GetSecurityValue, and these two, with DeleteKey, consult the
 * open transaction before the store. Two pieces of state are shared: the pointer to that
 * transaction, which has no lock, and the cache of names and decoded entries, which has one.
 */
#include "core/SecurePlayerPrefs.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "Deployment.h"
#include "core/NumberText.h"
#include "core/VemoData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/engine/Utf8.h"

namespace vemo {

namespace {

// The transaction that collects writes now, if any (the game runs on one thread).
SecurePlayerPrefs::Transaction* openTransaction = nullptr;

// Decoding an entry (Base64, AES, a hash) costs far more than finding it, and
// the game reads the same few dozen keys over and over (start-up reads each
// one twice: the damage check, then the screens). So the entry name of each
// key, and the stored text of each entry read last with what it decoded to,
// are kept. Keyed by the stored text itself, an entry that changed (a write
// of the game or of another program) is decoded afresh.
class DecodedEntries {
public:
    // Applies to each map separately. A full map is emptied whole, which costs only renewed
    // hashing or decoding, as its contents can be worked out again.
    static constexpr size_t Limit = 1024;

    // Returns a copy, because a later call may clear the map and a reference into it would dangle.
    std::string NameOf(std::string_view key) {
        std::lock_guard lock(mutex_);
        if (const auto found = names_.find(key); found != names_.end()) {
            return found->second;
        }
        if (names_.size() >= Limit) {
            names_.clear();
        }
        return names_.emplace(std::string(key), SecurePlayerPrefs::Cipher().EntryName(key))
            .first->second;
    }

    // Compares the stored text as well as the name, so a stale result is never returned for
    // changed text. Failures are remembered too: a damaged entry is decoded once and then answers
    // nullopt from the cache.
    std::optional<std::string> Decode(const std::string& name, const std::string& stored) {
        if (stored.empty()) {
            return std::nullopt;
        }
        std::lock_guard lock(mutex_);
        if (const auto found = values_.find(name);
            found != values_.end() && found->second.stored == stored) {
            return found->second.decoded;
        }
        if (values_.size() >= Limit) {
            values_.clear();
        }
        Entry& entry = values_[name];
        entry.stored = stored;
        entry.decoded = SecurePlayerPrefs::Cipher().DecodeValue(stored);
        return entry.decoded;
    }

private:
    struct Entry {
        std::string stored;
        // nullopt when `stored` failed its checks.
        std::optional<std::string> decoded;
    };
    std::mutex mutex_;
    // The transparent std::less<> lets find take a string_view without building a string for each
    // lookup.
    std::map<std::string, std::string, std::less<>> names_;
    std::unordered_map<std::string, Entry> values_;
};

DecodedEntries& Decoded() {
    static DecodedEntries entries;
    return entries;
}

}  // namespace

// SaltFromHex throws on a malformed salt; the static then stays unset and the next call tries
// again.
const PrefsCipher& SecurePlayerPrefs::Cipher() {
    // A function-local static: derived once, on first use, thread-safe.
    static const PrefsCipher cipher(deployment::PrefsKeyPassphrase,
                                    deployment::PrefsCipherPassphrase,
                                    PrefsCipher::SaltFromHex(deployment::PrefsSaltHex));
    return cipher;
}

std::string SecurePlayerPrefs::EntryName(std::string_view key) {
    return Decoded().NameOf(key);
}

// Encrypts the text alone, without the hash that EncodeValue appends, so the result is not in the
// form DecodeValue reads.
std::string SecurePlayerPrefs::Encrypt(std::string_view text) {
    return PrefsCipher::Base64Encode(Cipher().Encrypt({text.begin(), text.end()}));
}

std::optional<std::string> SecurePlayerPrefs::Decrypt(std::string_view base64) {
    const auto bytes = PrefsCipher::Base64Decode(base64);
    const auto plain = bytes ? Cipher().Decrypt(*bytes) : std::nullopt;
    if (!plain) {
        return std::nullopt;
    }
    // The bytes are returned as they are, with no check for UTF-8 or a hash.
    return std::string(plain->begin(), plain->end());
}

std::string SecurePlayerPrefs::RefusalOf(std::string_view value) {
    if (!engine::IsValidUtf8(value)) {
        return "the value is not UTF-8 text, which the store cannot read back";
    }
    return {};
}

// Only a transaction that finds none open becomes the collector; an inner one stays empty, and its
// writes land in the outer one's batch.
SecurePlayerPrefs::Transaction::Transaction() {
    if (!openTransaction) {
        openTransaction = this;
        outermost_ = true;
    }
}

SecurePlayerPrefs::Transaction::~Transaction() {
    // The second test matters after Commit: the pointer is already released and may by then belong
    // to a newer transaction, which must stay open.
    if (outermost_ && openTransaction == this) {
        openTransaction = nullptr;
    }
}

bool SecurePlayerPrefs::Transaction::Commit() {
    // For an inner transaction, true says nothing about durability: its changes wait for the
    // outermost Commit and are lost if that never comes.
    if (!outermost_ || openTransaction != this) {
        return true;
    }
    // Released before the batch is applied, so that later writes go straight to the store instead
    // of into a batch already handed over.
    openTransaction = nullptr;
    return engine::Preferences().Apply(changes_);
}

namespace {

// Keeps at most one change per entry name, the latest: setting a key to 3, then 5, then deleting
// it leaves just the deletion.
void Queue(std::vector<engine::PreferenceChange>& batch, engine::PreferenceChange change) {
    std::erase_if(batch, [&](const engine::PreferenceChange& c) { return c.name == change.name; });
    batch.push_back(std::move(change));
}

}  // namespace

bool SecurePlayerPrefs::SetSecurityValue(std::string_view key, std::string_view value) {
    if (const std::string refusal = RefusalOf(value); !refusal.empty()) {
        engine::Log("Vemo: not storing " + std::string(key) + ": " + refusal);
        return false;
    }
    // The cipher uses a fixed key and IV, so equal values give equal stored text, and an unchanged
    // value can be recognised without decoding.
    engine::PreferenceChange change{EntryName(key), Cipher().EncodeValue(value)};
    if (openTransaction) {
        Queue(openTransaction->changes_, std::move(change));
        return true;
    }
    return engine::Preferences().Apply({&change, 1});
}

std::string SecurePlayerPrefs::GetSecurityValue(std::string_view key) {
    const std::string name = EntryName(key);
    if (openTransaction) {
        // Queue leaves at most one change per name, so the first match is the current one. A
        // queued deletion has no value and must read as empty here, not fall through to the older
        // entry still in the store.
        for (const engine::PreferenceChange& c : openTransaction->changes_) {
            if (c.name == name) {
                return c.value ? Decoded().Decode(name, *c.value).value_or(std::string())
                               : std::string();
            }
        }
    }
    const std::string stored = engine::Preferences().GetString(name);
    return Decoded().Decode(name, stored).value_or(std::string());
}

bool SecurePlayerPrefs::SetInt(std::string_view key, int32_t value) {
    return SetSecurityValue(key, std::to_string(value));
}

int32_t SecurePlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) {
    // The empty text of a missing or rejected entry does not parse, which is how the default comes
    // in. A number outside the type's range does the same: 3000000000 written by SetLong reads as
    // the default here.
    return ParseInt32(GetSecurityValue(key)).value_or(defaultValue);
}

bool SecurePlayerPrefs::SetLong(std::string_view key, int64_t value) {
    return SetSecurityValue(key, std::to_string(value));
}

int64_t SecurePlayerPrefs::GetLong(std::string_view key, int64_t defaultValue) {
    return ParseInt64(GetSecurityValue(key)).value_or(defaultValue);
}

bool SecurePlayerPrefs::SetFloat(std::string_view key, float value) {
    // Seven significant digits can round the value: 1234567.875 is stored as 1234568.
    return SetSecurityValue(key, FormatFloat(value));
}

float SecurePlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return ParseFloat(GetSecurityValue(key)).value_or(defaultValue);
}

bool SecurePlayerPrefs::SetString(std::string_view key, std::string_view value) {
    return SetSecurityValue(key, value);
}

std::string SecurePlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    std::string value = GetSecurityValue(key);
    // A stored empty text cannot be told from a missing entry, so it also gives the default.
    return value.empty() ? std::string(defaultValue) : value;
}

bool SecurePlayerPrefs::HasKey(std::string_view key) {
    return !GetSecurityValue(key).empty();
}

bool SecurePlayerPrefs::DeleteKey(std::string_view key) {
    // A change without a value stands for a deletion.
    engine::PreferenceChange change{EntryName(key), std::nullopt};
    if (openTransaction) {
        Queue(openTransaction->changes_, std::move(change));
        return true;
    }
    return engine::Preferences().Apply({&change, 1});
}

bool SecurePlayerPrefs::DeleteAll() {
    if (openTransaction) {
        // The store is emptied at once, even inside a transaction. Changes queued so far are
        // dropped, or Commit would bring them back; ones queued afterwards are kept.
        openTransaction->changes_.clear();
    }
    return engine::Preferences().DeleteAll();
}

bool SecurePlayerPrefs::Save() {
    return engine::Preferences().Save();
}

// Asks the store directly, so changes queued in an open transaction are not looked at.
std::vector<std::string_view> SecurePlayerPrefs::DamagedKeys() {
    std::vector<std::string_view> damaged;
    const engine::PreferenceStore& store = engine::Preferences();
    for (const PreferenceKey& key : PreferenceKeys()) {
        const std::string name = EntryName(key.name);
        // An empty entry is a missing one, as the reader has it.
        const std::string stored = store.GetString(name);
        if (!stored.empty() && !Decoded().Decode(name, stored)) {
            damaged.push_back(key.name);
        }
    }
    return damaged;
}

bool SecurePlayerPrefs::ReportDamagedEntries() {
    const std::vector<std::string_view> damaged = DamagedKeys();
    if (damaged.empty()) {
        return false;
    }
    std::string names;
    for (std::string_view key : damaged) {
        names += (names.empty() ? "" : ", ") + std::string(key);
    }
    engine::Preferences().ReportDamage(std::to_string(damaged.size()) +
                                       " saved values fail their integrity check (" + names +
                                       "): they read as their defaults");
    return true;
}

}  // namespace vemo
