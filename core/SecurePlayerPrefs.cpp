#include "core/SecurePlayerPrefs.h"

#include "Deployment.h"
#include "core/NumberText.h"
#include "platform/engine/Services.h"

namespace vemo {

const PrefsCipher& SecurePlayerPrefs::Cipher() {
    // A function-local static: derived once, on first use, thread-safe.
    static const PrefsCipher cipher(deployment::PrefsKeyPassphrase,
                                    deployment::PrefsCipherPassphrase,
                                    PrefsCipher::SaltFromHex(deployment::PrefsSaltHex));
    return cipher;
}

std::string SecurePlayerPrefs::EntryName(std::string_view key) {
    return Cipher().EntryName(key);
}

std::string SecurePlayerPrefs::Encrypt(std::string_view text) {
    return PrefsCipher::Base64Encode(Cipher().Encrypt({text.begin(), text.end()}));
}

std::optional<std::string> SecurePlayerPrefs::Decrypt(std::string_view base64) {
    const auto bytes = PrefsCipher::Base64Decode(base64);
    const auto plain = bytes ? Cipher().Decrypt(*bytes) : std::nullopt;
    if (!plain) {
        return std::nullopt;
    }
    return std::string(plain->begin(), plain->end());
}

void SecurePlayerPrefs::SetSecurityValue(std::string_view key, std::string_view value) {
    engine::Preferences().SetString(EntryName(key), Cipher().EncodeValue(value));
}

std::string SecurePlayerPrefs::GetSecurityValue(std::string_view key) {
    const std::string stored = engine::Preferences().GetString(EntryName(key));
    return Cipher().DecodeValue(stored).value_or(std::string());
}

void SecurePlayerPrefs::SetInt(std::string_view key, int32_t value) {
    SetSecurityValue(key, std::to_string(value));
}

int32_t SecurePlayerPrefs::GetInt(std::string_view key, int32_t defaultValue) {
    return ParseInt32(GetSecurityValue(key)).value_or(defaultValue);
}

void SecurePlayerPrefs::SetLong(std::string_view key, int64_t value) {
    SetSecurityValue(key, std::to_string(value));
}

int64_t SecurePlayerPrefs::GetLong(std::string_view key, int64_t defaultValue) {
    return ParseInt64(GetSecurityValue(key)).value_or(defaultValue);
}

void SecurePlayerPrefs::SetFloat(std::string_view key, float value) {
    SetSecurityValue(key, FormatFloat(value));
}

float SecurePlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return ParseFloat(GetSecurityValue(key)).value_or(defaultValue);
}

void SecurePlayerPrefs::SetString(std::string_view key, std::string_view value) {
    SetSecurityValue(key, value);
}

std::string SecurePlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    std::string value = GetSecurityValue(key);
    return value.empty() ? std::string(defaultValue) : value;
}

bool SecurePlayerPrefs::HasKey(std::string_view key) {
    return !GetSecurityValue(key).empty();
}

void SecurePlayerPrefs::DeleteKey(std::string_view key) {
    engine::Preferences().DeleteKey(EntryName(key));
}

void SecurePlayerPrefs::DeleteAll() {
    engine::Preferences().DeleteAll();
}

void SecurePlayerPrefs::Save() {
    engine::Preferences().Save();
}

}  // namespace vemo
