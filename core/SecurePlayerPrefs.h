// The encrypted save store: every persistent value of the game goes through
// these typed calls. A missing, tampered or undecodable entry reads as the
// caller's default. The secrets come from the build's deployment settings and
// are derived once per process, on first use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/PrefsCipher.h"
#include "platform/engine/PreferenceStore.h"

namespace vemo {

class SecurePlayerPrefs {
public:
    SecurePlayerPrefs() = delete;

    static constexpr int keySize = PrefsCipher::keySize;
    static constexpr int blockSize = PrefsCipher::blockSize;
    static constexpr int _hashLen = PrefsCipher::_hashLen;

    static std::string MakeHash(std::string_view text) { return PrefsCipher::MakeHash(text); }

    // The cipher in its text form: UTF-8 -> AES -> Base64, and back (nullopt
    // for text that is not Base64 of a whole, well-padded cipher text).
    static std::string Encrypt(std::string_view text);
    static std::optional<std::string> Decrypt(std::string_view base64);

    // Why a value cannot be stored, or the empty text when it can. The reader
    // takes only UTF-8 text, so the writer refuses anything else rather than
    // store what would read back as absent.
    static std::string RefusalOf(std::string_view value);

    // Setting the value a key holds already writes nothing (while the store
    // writes at all). Every setter returns true when the value is stored (or, inside a
    // Transaction, queued), false when it was refused (logged; nothing
    // written) or the store could not write it (see the store's status: it
    // keeps the change in memory and writes it with the next write that works).
    static bool SetSecurityValue(std::string_view key, std::string_view value);
    // The empty text for a missing or rejected entry.
    static std::string GetSecurityValue(std::string_view key);

    static bool SetInt(std::string_view key, int32_t value);
    static int32_t GetInt(std::string_view key, int32_t defaultValue);
    static bool SetLong(std::string_view key, int64_t value);
    static int64_t GetLong(std::string_view key, int64_t defaultValue);
    static bool SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue);
    static bool SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue);

    // Groups the writes made while it is open into one batch that the store
    // keeps whole or not at all. Reads inside see the writes made so far. A
    // transaction opened inside another joins it: only the outermost one
    // commits. One that ends without Commit drops its writes.
    class Transaction {
    public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Hands the batch to the store; true when it is durable.
        bool Commit();

    private:
        friend class SecurePlayerPrefs;
        bool outermost_ = false;
        std::vector<engine::PreferenceChange> changes_;
    };

    // The keys of the game whose entries exist but fail their checks (bad
    // Base64 or padding, not UTF-8, a hash that does not match).
    static std::vector<std::string_view> DamagedKeys();
    // Tells the store about damaged entries of the game's keys (it records
    // the damage and keeps a copy of its file); true when there were any.
    static bool ReportDamagedEntries();

    // True when the key has an entry that decodes (tools use this to tell
    // "absent" from "stored").
    static bool HasKey(std::string_view key);
    static bool DeleteKey(std::string_view key);
    // Every entry of the engine's store, plain ones included.
    static bool DeleteAll();
    static bool Save();

    // The store entry name of a key.
    static std::string EntryName(std::string_view key);
    // The process-wide cipher of the deployment settings.
    static const PrefsCipher& Cipher();
};

}  // namespace vemo
