#include "core/PrefsCipher.h"

// SHA-1's own calls (SHA1_Init, _Update, _Final) are marked deprecated in
// OpenSSL 3 in favour of EVP; the key derivation below needs their plain,
// copyable state.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/engine/Utf8.h"

namespace vemo {

namespace {

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// MD5 and AES-256-CBC fetched once, kept to the end: given EVP_md5() or
// EVP_aes_256_cbc(), OpenSSL 3 looks the algorithm up again at every call,
// which cost each entry name and each value read about 100,000 instructions.
const EVP_MD* Md5() {
    static const EVP_MD* const md = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
        return fetched ? fetched : EVP_md5();
    }();
    return md;
}
const EVP_CIPHER* Aes256Cbc() {
    static const EVP_CIPHER* const cipher = [] {
        const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
        return fetched ? fetched : EVP_aes_256_cbc();
    }();
    return cipher;
}

}  // namespace

// HMAC's inner and outer hash states are taken once from the pass phrase and
// copied for each of the rounds, so a round costs two SHA-1 blocks. OpenSSL's
// PKCS5_PBKDF2_HMAC gives the same bytes but sets its HMAC up anew every
// round through EVP, which made the two derivations at every start about
// four times as dear.
// (An OpenSSL built without its deprecated calls, as the web build's is,
// derives through PKCS5_PBKDF2_HMAC.)
std::vector<uint8_t> PrefsCipher::Pbkdf2(std::string_view passphrase,
                                         const std::array<uint8_t, 8>& salt, size_t length,
                                         int iterations) {
#ifdef OPENSSL_NO_DEPRECATED_3_0
    std::vector<uint8_t> out(length);
    if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha1(),
                          static_cast<int>(length), out.data()) != 1) {
        throw std::runtime_error("PBKDF2 derivation failed");
    }
    return out;
#else
    unsigned char key[SHA_CBLOCK] = {};
    if (passphrase.size() > SHA_CBLOCK) {
        SHA1(reinterpret_cast<const unsigned char*>(passphrase.data()), passphrase.size(), key);
    } else {
        std::copy(passphrase.begin(), passphrase.end(), key);
    }
    unsigned char pad[SHA_CBLOCK];
    SHA_CTX inner, outer;
    for (size_t i = 0; i < SHA_CBLOCK; ++i) {
        pad[i] = static_cast<unsigned char>(key[i] ^ 0x36);
    }
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, SHA_CBLOCK);
    for (size_t i = 0; i < SHA_CBLOCK; ++i) {
        pad[i] = static_cast<unsigned char>(key[i] ^ 0x5c);
    }
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, SHA_CBLOCK);
    // The message is read before the digest is written: `out` may be `message`.
    const auto hmac = [&](const unsigned char* message, size_t size, unsigned char* out) {
        SHA_CTX c = inner;
        SHA1_Update(&c, message, size);
        SHA1_Final(out, &c);
        c = outer;
        SHA1_Update(&c, out, SHA_DIGEST_LENGTH);
        SHA1_Final(out, &c);
        OPENSSL_cleanse(&c, sizeof c);
    };
    std::vector<uint8_t> out(length);
    unsigned char u[SHA_DIGEST_LENGTH], t[SHA_DIGEST_LENGTH];
    for (uint32_t block = 1, done = 0; done < length; ++block) {
        unsigned char first[8 + 4];
        std::copy(salt.begin(), salt.end(), first);
        for (int b = 0; b < 4; ++b) {
            first[8 + b] = static_cast<unsigned char>(block >> (24 - 8 * b));
        }
        hmac(first, sizeof first, u);
        std::memcpy(t, u, sizeof t);
        for (int round = 1; round < iterations; ++round) {
            hmac(u, sizeof u, u);
            for (size_t k = 0; k < sizeof t; ++k) {
                t[k] ^= u[k];
            }
        }
        const size_t n = std::min<size_t>(SHA_DIGEST_LENGTH, length - done);
        std::copy(t, t + n, out.begin() + static_cast<std::ptrdiff_t>(done));
        done += static_cast<uint32_t>(n);
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    return out;
#endif
}

namespace {

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

PrefsCipher::PrefsCipher(std::string_view keyPassphrase, std::string_view cipherPassphrase,
                         const std::array<uint8_t, 8>& salt) {
    // The first fetch starts OpenSSL's library (its configuration and
    // providers): done here, where the slow derivation runs, off the thread
    // that reads the first entries.
    Md5();
    Aes256Cbc();
    _saltForKey = Base64Encode(Pbkdf2(keyPassphrase, salt, blockSize / 8, Iterations));
    // One 48-byte stream: the key, then the IV from the same continuing output.
    const auto material = Pbkdf2(cipherPassphrase, salt, keySize / 8 + blockSize / 8, Iterations);
    std::copy(material.begin(), material.begin() + keySize / 8, _keys.begin());
    std::copy(material.begin() + keySize / 8, material.end(), _iv.begin());
}

std::string PrefsCipher::MakeHash(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, Md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 failed");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

std::string PrefsCipher::EntryName(std::string_view key) const {
    std::string salted(key);
    salted += _saltForKey;
    return MakeHash(salted);
}

std::string PrefsCipher::EncodeValue(std::string_view value) const {
    std::string plain(value);
    plain += MakeHash(value);
    return Base64Encode(Encrypt(std::vector<uint8_t>(plain.begin(), plain.end())));
}

std::optional<std::string> PrefsCipher::DecodeValue(std::string_view stored) const {
    if (stored.empty()) {
        return std::nullopt;
    }
    const auto cipher = Base64Decode(stored);
    if (!cipher) {
        return std::nullopt;
    }
    const auto plain = Decrypt(*cipher);
    if (!plain) {
        return std::nullopt;
    }
    const std::string s(plain->begin(), plain->end());
    if (!engine::IsValidUtf8(s) || s.size() < static_cast<size_t>(_hashLen)) {
        return std::nullopt;
    }
    std::string value = s.substr(0, s.size() - _hashLen);
    if (MakeHash(value) != std::string_view(s).substr(s.size() - _hashLen)) {
        return std::nullopt;
    }
    return value;
}

std::vector<uint8_t> PrefsCipher::Encrypt(const std::vector<uint8_t>& plain) const {
    CipherContext ctx(EVP_CIPHER_CTX_new());
    std::vector<uint8_t> out(plain.size() + blockSize / 8);
    int written = 0;
    int last = 0;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), Aes256Cbc(), nullptr, _keys.data(), _iv.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data(), &written, plain.data(),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        throw std::runtime_error("AES encryption failed");
    }
    out.resize(static_cast<size_t>(written + last));
    return out;
}

std::optional<std::vector<uint8_t>> PrefsCipher::Decrypt(const std::vector<uint8_t>& cipher) const {
    if (cipher.empty() || cipher.size() % (blockSize / 8) != 0) {
        return std::nullopt;
    }
    CipherContext ctx(EVP_CIPHER_CTX_new());
    std::vector<uint8_t> out(cipher.size() + blockSize / 8);
    int written = 0;
    int last = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), Aes256Cbc(), nullptr, _keys.data(), _iv.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out.data(), &written, cipher.data(),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        return std::nullopt;  // bad padding
    }
    out.resize(static_cast<size_t>(written + last));
    return out;
}

std::string PrefsCipher::Base64Encode(const std::vector<uint8_t>& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::vector<uint8_t>> PrefsCipher::Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool lastQuad = i + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<size_t>(k)];
            if (c == '=' && lastQuad && k >= 2) {
                v[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0 || (v[k] = Base64Value(c)) < 0) {
                return std::nullopt;  // a character after "=", or outside the alphabet
            }
        }
        // Bits that the padding drops must be zero, so every byte string has
        // exactly one text (and a stored entry cannot be altered unnoticed).
        if ((padding == 2 && (v[1] & 0x0F) != 0) || (padding == 1 && (v[2] & 0x03) != 0)) {
            return std::nullopt;
        }
        const uint32_t triple = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) |
                                (uint32_t(v[2]) << 6) | uint32_t(v[3]);
        out.push_back(static_cast<uint8_t>(triple >> 16));
        if (padding < 2)
            out.push_back(static_cast<uint8_t>(triple >> 8));
        if (padding < 1)
            out.push_back(static_cast<uint8_t>(triple));
    }
    return out;
}

std::array<uint8_t, 8> PrefsCipher::SaltFromHex(std::string_view hex) {
    if (hex.size() != 16) {
        throw std::invalid_argument("the store salt must be 16 hex digits");
    }
    std::array<uint8_t, 8> salt{};
    for (size_t i = 0; i < 8; ++i) {
        const int hi = std::stoi(std::string(hex.substr(i * 2, 1)), nullptr, 16);
        const int lo = std::stoi(std::string(hex.substr(i * 2 + 1, 1)), nullptr, 16);
        salt[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return salt;
}

}  // namespace vemo
