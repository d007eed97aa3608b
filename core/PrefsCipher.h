// The cryptography of the save store: entry names hide the key behind an MD5
// hash with a derived salt, values are AES-256-CBC over the value followed by
// its MD5 hex text, stored as Base64. One instance holds one derivation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemo {

class PrefsCipher {
public:
    static constexpr int keySize = 256;
    static constexpr int blockSize = 128;
    static constexpr int _hashLen = 32;
    static constexpr int Iterations = 1000;

    // Runs both PBKDF2-HMAC-SHA1 derivations (1000 iterations each).
    PrefsCipher(std::string_view keyPassphrase, std::string_view cipherPassphrase,
                const std::array<uint8_t, 8>& salt);

    // PBKDF2-HMAC-SHA1: `length` bytes derived from the pass phrase.
    static std::vector<uint8_t> Pbkdf2(std::string_view passphrase,
                                       const std::array<uint8_t, 8>& salt, size_t length,
                                       int iterations);

    // 32 lower-case hex digits of the MD5 of the UTF-8 text.
    static std::string MakeHash(std::string_view text);

    // The store entry name of a key.
    std::string EntryName(std::string_view key) const;
    // The stored value text of a value.
    std::string EncodeValue(std::string_view value) const;
    // The value back from its stored text; nullopt for anything that is not a
    // whole, untampered entry (bad Base64, bad length or padding, not UTF-8,
    // too short, hash mismatch).
    std::optional<std::string> DecodeValue(std::string_view stored) const;

    std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& plain) const;
    std::optional<std::vector<uint8_t>> Decrypt(const std::vector<uint8_t>& cipher) const;

    const std::string& SaltForKey() const { return _saltForKey; }

    static std::string Base64Encode(const std::vector<uint8_t>& bytes);
    // Strict RFC 4648 standard alphabet with "=" padding; nullopt otherwise.
    static std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);
    // Parses the 16 hex digits of a deployment salt; throws on a bad form.
    static std::array<uint8_t, 8> SaltFromHex(std::string_view hex);

private:
    std::string _saltForKey;
    std::array<uint8_t, 32> _keys{};
    std::array<uint8_t, 16> _iv{};
};

}  // namespace vemo
