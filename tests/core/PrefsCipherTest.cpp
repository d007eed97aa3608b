// Compatibility vectors for the save store's cryptography. The expected values
// were computed with the openssl and md5sum command-line tools, not with our
// code, so they pin the format that existing save files are written in.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "core/PrefsCipher.h"

namespace vemo {
namespace {

constexpr const char* kKeyPassphrase = "k7x2m9q4w8e1r5t3y6u0i2o4p8a1s3d5";
constexpr const char* kCipherPassphrase = "z9c8v7b6n5m4l3k2j1h0g9f8d7s6a5q4";

const PrefsCipher& TestCipher() {
    static const PrefsCipher cipher(kKeyPassphrase, kCipherPassphrase,
                                    PrefsCipher::SaltFromHex("0a1b2c3d4e5f6071"));
    return cipher;
}

TEST(PrefsCipherVectors, MakeHashIsLowerCaseHexMd5OfUtf8) {
    const struct {
        const char* text;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"NumHint", "eebf42863a28051619dda91a0a92b288"},
        {"héllo wörld", "ed0c22cc110ede12327851863c078138"},
        {"日本語のテキスト", "6161712f6b31d73e38679943c0bbea92"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrefsCipher::MakeHash(c.text), c.md5) << c.text;
    }
}

// Our key derivation against OpenSSL's own PBKDF2 over the cases where an
// HMAC key schedule goes wrong: empty, block-sized and over-long pass phrases
// (the last hashed first), and outputs that end inside, at and past a block.
TEST(PrefsCipherVectors, KeyDerivationMatchesOpenSslsPbkdf2) {
    const auto salt = PrefsCipher::SaltFromHex("0a1b2c3d4e5f6071");
    const std::string passphrases[] = {"",
                                       "a",
                                       std::string(63, 'p'),
                                       std::string(64, 'q'),
                                       std::string(65, 'r'),
                                       std::string(200, 's'),
                                       kCipherPassphrase};
    for (const std::string& passphrase : passphrases) {
        for (const size_t length : {1u, 16u, 20u, 21u, 48u, 60u}) {
            for (const int iterations : {1, 3}) {  // the game's 1000: the vectors below
                std::vector<uint8_t> expected(length);
                ASSERT_EQ(PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()),
                                            salt.data(), static_cast<int>(salt.size()), iterations,
                                            EVP_sha1(), static_cast<int>(length), expected.data()),
                          1);
                EXPECT_EQ(PrefsCipher::Pbkdf2(passphrase, salt, length, iterations), expected)
                    << passphrase.size() << "-byte pass phrase, " << length << " bytes, "
                    << iterations << " rounds";
            }
        }
    }
}

TEST(PrefsCipherVectors, DerivedSaltAndEntryNames) {
    EXPECT_EQ(TestCipher().SaltForKey(), "Gcmg4QWwwYjbJjiAZcwmqQ==");
    EXPECT_EQ(TestCipher().EntryName("NumHint"), "3adb7f907d876e495b42259c274a5b32");
    EXPECT_EQ(TestCipher().EntryName("PlayedTime"), "9a40f4085f8f687122785ec1ecec034f");
    EXPECT_NE(TestCipher().EntryName("numhint"), TestCipher().EntryName("NumHint"));
}

TEST(PrefsCipherVectors, StoredValuesEncodeAndDecode) {
    const struct {
        const char* value;
        const char* stored;
    } cases[] = {
        {"5", "J99dZZsnmv+WS/J6DkuVY8uQBjdbJ9e/sF0h1R7RSNcULmryfE75fH3zMV+2pRgC"},
        {"Größe 日本", "1GmfIyfog1dvV2FXF3Y7LLFKlnQITmklJqEWwyZOZKIOjz5fjtAjTWf0C4ZCnnia"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TestCipher().EncodeValue(c.value), c.stored) << c.value;
        EXPECT_EQ(TestCipher().DecodeValue(c.stored), std::optional<std::string>(c.value));
    }
}

TEST(PrefsCipherDecode, AnythingButAWholeUntamperedEntryReadsAsMissing) {
    const std::string good = TestCipher().EncodeValue("12");
    // The value "12" with a hash that is not its own, encrypted properly.
    const std::string plain = "13" + PrefsCipher::MakeHash("12");
    const std::string wrongHash =
        PrefsCipher::Base64Encode(TestCipher().Encrypt({plain.begin(), plain.end()}));
    // The value's own hash but for its last hex digit.
    std::string lastDigit = "12" + PrefsCipher::MakeHash("12");
    lastDigit.back() = lastDigit.back() == '0' ? '1' : '0';
    const std::string wrongLastDigit =
        PrefsCipher::Base64Encode(TestCipher().Encrypt({lastDigit.begin(), lastDigit.end()}));
    const std::string shortPlain = "abc";
    const std::string tooShort =
        PrefsCipher::Base64Encode(TestCipher().Encrypt({shortPlain.begin(), shortPlain.end()}));
    // A longer entry ends in "==": the bits its padding drops are set.
    std::string strayBits = TestCipher().EncodeValue("a value of twenty ch");
    EXPECT_TRUE(strayBits.ends_with("=="));
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char& last = strayBits[strayBits.size() - 3];
    last = alphabet[alphabet.find(last) ^ 1];
    const std::string rejected[] = {
        "",
        "not base64!",
        good.substr(0, good.size() - 4),  // truncated by a whole block of text
        good.substr(0, good.size() - 1),  // not a multiple of four
        "QUJD",                           // valid Base64, 3 bytes: not a whole cipher block
        good.substr(0, 22) + "==",        // one cipher block, bad padding
        wrongHash,
        wrongLastDigit,
        tooShort,
        "=" + good.substr(1),
        strayBits,
    };
    for (const auto& s : rejected) {
        EXPECT_EQ(TestCipher().DecodeValue(s), std::nullopt) << '"' << s << '"';
    }
    // A flipped bit in the last block garbles the padding or the hash.
    std::string flipped = good;
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(TestCipher().DecodeValue(flipped), std::nullopt);
}

TEST(PrefsCipherBase64, StrictDecoding) {
    EXPECT_EQ(PrefsCipher::Base64Decode("TWFu"), (std::vector<uint8_t>{'M', 'a', 'n'}));
    EXPECT_EQ(PrefsCipher::Base64Decode("TWE="), (std::vector<uint8_t>{'M', 'a'}));
    EXPECT_EQ(PrefsCipher::Base64Decode("TQ=="), (std::vector<uint8_t>{'M'}));
    EXPECT_EQ(PrefsCipher::Base64Decode(""), std::vector<uint8_t>{});
    // The last two ("TR==", "TWF=") spell "M" and "Ma" with stray bits in the padding.
    for (const char* bad : {"TQ=", "T===", "TQ==TQ==", "TW-u", "TWE=\n", "TQ=a", "TR==", "TWF="}) {
        EXPECT_EQ(PrefsCipher::Base64Decode(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace vemo
