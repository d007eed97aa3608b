// The encrypted save store: every persistent value of the game goes through
// these typed calls. A missing, tampered or undecodable entry reads as the
// caller's default. The secrets come from the build's deployment settings and
// are derived once per process, on first use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/PrefsCipher.h"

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

    static void SetSecurityValue(std::string_view key, std::string_view value);
    // The empty text for a missing or rejected entry.
    static std::string GetSecurityValue(std::string_view key);

    static void SetInt(std::string_view key, int32_t value);
    static int32_t GetInt(std::string_view key, int32_t defaultValue);
    static void SetLong(std::string_view key, int64_t value);
    static int64_t GetLong(std::string_view key, int64_t defaultValue);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue);

    // True when the key has an entry that decodes (tools use this to tell
    // "absent" from "stored").
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Every entry of the engine's store, plain ones included.
    static void DeleteAll();
    static void Save();

    // The store entry name of a key.
    static std::string EntryName(std::string_view key);
    // The process-wide cipher of the deployment settings.
    static const PrefsCipher& Cipher();
};

}  // namespace vemo
