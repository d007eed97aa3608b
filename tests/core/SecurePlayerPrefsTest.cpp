/*
 * Checks SecurePlayerPrefs from two sides: through its own getters and setters, which take
 * readable keys, and through the fixture's store, where the same entries lie under encoded names
 * with encoded values. EntryName and Cipher lead from one side to the other, so a test can damage,
 * swap or inspect a raw entry and then see what a getter makes of it. Later tests cover
 * transactions, damage reports and skipped writes, and the last two pin down how stored text
 * becomes a number and back.
 */
#include "core/SecurePlayerPrefs.h"

#include <cmath>
#include <limits>
#include <regex>

#include "CoreFixture.h"
#include "core/NumberText.h"

namespace vemo {
namespace {

using Prefs = SecurePlayerPrefs;
using SecurePlayerPrefsTest = CoreFixture;

TEST_F(SecurePlayerPrefsTest, MissingAndEmptyEntriesReadAsTheDefault) {
    EXPECT_EQ(Prefs::GetInt("NumHint", 5), 5);
    EXPECT_EQ(Prefs::GetString("PlayedTime", ""), "");
    // An empty string cannot be told from a missing key: it reads back as the caller's default,
    // here "fallback".
    Prefs::SetString("Name", "");
    EXPECT_EQ(Prefs::GetString("Name", "fallback"), "fallback");
    // This empties the raw entry itself, with no encoding, so the reader has to treat empty stored
    // text as missing too instead of trying to decode it.
    store.SetString(Prefs::EntryName("NumHint"), "");
    EXPECT_EQ(Prefs::GetInt("NumHint", 4), 4);
}

TEST_F(SecurePlayerPrefsTest, ValuesRoundTripAndNeverAppearInTheClear) {
    Prefs::SetInt("NumHint", -7);
    Prefs::SetLong("Big", -9'000'000'000'123LL);
    Prefs::SetFloat("Volume", 0.25f);
    Prefs::SetString("PlayedTime", "12345.5");
    Prefs::SetString("Greeting", "こんにちは, Привет");
    EXPECT_EQ(Prefs::GetInt("NumHint", 0), -7);
    EXPECT_EQ(Prefs::GetLong("Big", 0), -9'000'000'000'123LL);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("Volume", 1.0f), 0.25f);
    EXPECT_EQ(Prefs::GetString("PlayedTime", "0"), "12345.5");
    EXPECT_EQ(Prefs::GetString("Greeting", ""), "こんにちは, Привет");

    const std::regex hexName("[0-9a-f]{32}");
    for (const auto& [name, value] : store.Entries()) {
        EXPECT_TRUE(std::regex_match(name, hexName)) << name;
        // "12345" is how the PlayedTime value begins, so a value stored as plain text would be
        // found here.
        EXPECT_EQ(value.find("12345"), std::string::npos);
    }
    // Keys are case-sensitive: a change of case gives a different entry.
    EXPECT_NE(Prefs::EntryName("NumHint"), Prefs::EntryName("numhint"));
}

// The stored text depends on the value alone and not on the key. That is why an entry copied from
// one key to another still decodes in the next test.
TEST_F(SecurePlayerPrefsTest, EqualValuesGiveEqualStoredTexts) {
    Prefs::SetInt("ClearedJoyLevel", 3);
    Prefs::SetInt("AttendDays", 3);
    EXPECT_EQ(store.GetString(Prefs::EntryName("ClearedJoyLevel")),
              store.GetString(Prefs::EntryName("AttendDays")));
}

TEST_F(SecurePlayerPrefsTest, TamperedOrGarbageEntriesReadAsTheDefault) {
    Prefs::SetInt("NumHint", 9);
    const std::string name = Prefs::EntryName("NumHint");
    const std::string good = store.GetString(name);
    // Someone copies another key's entry over this one: still a valid entry.
    Prefs::SetInt("Sound", 1);
    store.SetString(name, store.GetString(Prefs::EntryName("Sound")));
    EXPECT_EQ(Prefs::GetInt("NumHint", 0), 1);

    // The texts fail in different ways: characters outside base64, a good entry cut in half, a
    // good entry with four characters added, and base64 characters that are no encoded value. Each
    // must give the default, never part of a value.
    for (const std::string& garbage :
         {std::string("%%%not-base64%%%"), good.substr(0, good.size() / 2), good + "AAAA",
          std::string("AAAAAAAAAAAAAAAAAAAAAA=="), std::string(good.size(), 'A')}) {
        store.SetString(name, garbage);
        EXPECT_EQ(Prefs::GetInt("NumHint", 42), 42) << garbage;
        // HasKey answers whether a value can be read, not whether the store has an entry: the
        // entry is still there.
        EXPECT_FALSE(Prefs::HasKey("NumHint"));
    }
}

TEST_F(SecurePlayerPrefsTest, DeleteKeyAndDeleteAll) {
    Prefs::SetInt("NumHint", 3);
    Prefs::SetInt("Sound", 1);
    // Written straight to the store under a plain name, so the empty store after DeleteAll shows
    // that it clears more than the entries made through Prefs.
    store.SetString("PlainEngineValue", "x");
    Prefs::DeleteKey("NumHint");
    EXPECT_EQ(Prefs::GetInt("NumHint", -1), -1);
    EXPECT_EQ(Prefs::GetInt("Sound", 0), 1);
    Prefs::DeleteAll();
    EXPECT_TRUE(store.Entries().empty());
    // Inside a transaction it also drops the writes queued before it.
    Prefs::Transaction batch;
    Prefs::SetInt("NumHint", 4);
    Prefs::DeleteAll();
    // Order within the batch counts: the 4 queued before DeleteAll is gone, while this later write
    // survives it. Reads show that both before and after the commit.
    Prefs::SetInt("Sound", 1);
    EXPECT_EQ(Prefs::GetInt("NumHint", -1), -1);
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(Prefs::GetInt("NumHint", -1), -1);
    EXPECT_EQ(Prefs::GetInt("Sound", 0), 1);
}

TEST_F(SecurePlayerPrefsTest, WhatTheReaderWouldRefuseIsNotWritten) {
    Prefs::SetString("PlayedTime", "1500");
    // Four kinds of invalid UTF-8: bytes that occur in no sequence, a two-byte sequence cut after
    // its first byte, an encoded surrogate (U+D800), and "/" written in two bytes where one is
    // required.
    for (const std::string& bad : {std::string("\xff\xfe"), std::string("ab\xc3"),
                                   std::string("\xed\xa0\x80"), std::string("\xc0\xaf")}) {
        EXPECT_FALSE(Prefs::RefusalOf(bad).empty());
        EXPECT_FALSE(Prefs::SetString("PlayedTime", bad));
        EXPECT_EQ(Prefs::GetString("PlayedTime", "0"), "1500") << "the old value stays";
    }
    // Everything that is UTF-8 reads back as written.
    for (const std::string& good :
         {std::string("1500"), std::string("Größe 日本 \t\x01"), std::string("a\0b", 3)}) {
        // An empty refusal means the text is accepted. The last text is built with its length, 3,
        // because a bare literal would end at the zero byte and test only "a".
        EXPECT_TRUE(Prefs::RefusalOf(good).empty());
        EXPECT_TRUE(Prefs::SetString("PlayedTime", good));
        EXPECT_EQ(Prefs::GetString("PlayedTime", ""), good);
    }
}

TEST_F(SecurePlayerPrefsTest, ATransactionReachesTheStoreAsOneBatch) {
    Prefs::SetInt("NumHint", 5);
    const size_t before = store.Entries().size();
    {
        Prefs::Transaction clear;
        Prefs::SetInt("NumHint", 6);
        Prefs::SetInt("HintGetCount", 0);
        Prefs::DeleteKey("AttendDay");
        {
            Prefs::Transaction inner;  // joins the outer one
            Prefs::SetInt("ClearedJoyLevel", 12);
            // The inner commit succeeds but only hands its write to the outer transaction; the
            // checks below find the store unchanged.
            EXPECT_TRUE(inner.Commit());
        }
        // Reads inside see the batch; the store has none of it yet.
        EXPECT_EQ(Prefs::GetInt("NumHint", 0), 6);
        EXPECT_EQ(Prefs::GetInt("ClearedJoyLevel", 0), 12);
        // The count would reveal new keys such as HintGetCount, but not an overwritten one. The
        // next line covers that by decoding NumHint's raw entry, which must still be 5.
        EXPECT_EQ(store.Entries().size(), before);
        EXPECT_EQ(Prefs::Cipher().DecodeValue(store.GetString(Prefs::EntryName("NumHint"))), "5");
        EXPECT_TRUE(clear.Commit());
    }
    EXPECT_EQ(Prefs::GetInt("NumHint", 0), 6);
    EXPECT_EQ(Prefs::GetInt("ClearedJoyLevel", 0), 12);
    {
        // Leaving the scope without Commit discards the queued write, so NumHint stays 6.
        Prefs::Transaction dropped;
        Prefs::SetInt("NumHint", 1);
    }
    EXPECT_EQ(Prefs::GetInt("NumHint", 0), 6);
    // The store's failure is the transaction's.
    store.failWrites = true;
    Prefs::Transaction failing;
    // Inside a transaction this only queues the 2. The store is reached at Commit, so that is
    // where the failure comes back.
    Prefs::SetInt("NumHint", 2);
    EXPECT_FALSE(failing.Commit());
}

TEST_F(SecurePlayerPrefsTest, DamagedEntriesOfTheGamesKeysAreReportedToTheStore) {
    Prefs::SetInt("NumHint", 8);
    Prefs::SetInt("ClearedLevel", 196);
    Prefs::SetInt("NotAGameKey", 1);
    EXPECT_FALSE(Prefs::ReportDamagedEntries());
    EXPECT_FALSE(store.Status().damaged);
    std::string entry = store.GetString(Prefs::EntryName("ClearedLevel"));
    // Changes one character and leaves the length alone. Choosing between A and B makes sure the
    // new character differs from the old.
    entry[5] = entry[5] == 'A' ? 'B' : 'A';
    store.SetString(Prefs::EntryName("ClearedLevel"), entry);
    store.SetString(Prefs::EntryName("NotAGameKey"), "garbage");
    store.SetString(Prefs::EntryName("Skin"), "");  // empty reads as missing, no damage
    // Three entries were altered but one is reported: NotAGameKey is not among the game's keys,
    // and Skin is empty.
    EXPECT_EQ(Prefs::DamagedKeys(), std::vector<std::string_view>{"ClearedLevel"});
    EXPECT_TRUE(Prefs::ReportDamagedEntries());
    EXPECT_TRUE(store.Status().damaged);
    EXPECT_NE(store.Status().damage.find("ClearedLevel"), std::string::npos);
}

// Decoded values are kept between reads: an entry that changes under the
// game (another program's write, damage) must still read as it now is.
TEST_F(SecurePlayerPrefsTest, AnEntryChangedBehindTheGamesBackReadsAsItNowIs) {
    Prefs::SetInt("ClearedLevel", 196);
    // This read leaves a decoded 196 behind, which the direct store writes below make stale.
    EXPECT_EQ(Prefs::GetInt("ClearedLevel", 0), 196);
    const std::string name = Prefs::EntryName("ClearedLevel");
    const std::string first = store.GetString(name);
    // A valid entry put in without the setter, so only a look at the stored text can show that the
    // kept value is out of date.
    store.SetString(name, Prefs::Cipher().EncodeValue("197"));
    EXPECT_EQ(Prefs::GetInt("ClearedLevel", 0), 197);
    std::string damaged = store.GetString(name);
    damaged[5] = damaged[5] == 'A' ? 'B' : 'A';
    store.SetString(name, damaged);
    EXPECT_EQ(Prefs::GetInt("ClearedLevel", -1), -1);
    EXPECT_EQ(Prefs::DamagedKeys(), std::vector<std::string_view>{"ClearedLevel"});
    // Back to an earlier text: read as that text says, not as last decoded.
    store.SetString(name, first);
    EXPECT_EQ(Prefs::GetInt("ClearedLevel", 0), 196);
    EXPECT_TRUE(Prefs::DamagedKeys().empty());
    store.DeleteKey(name);
    EXPECT_EQ(Prefs::GetInt("ClearedLevel", -1), -1);
}

// Every write is a durable commit: setting what a key holds already is none,
// unless the store is failing, when the caller still hears of it.
TEST_F(SecurePlayerPrefsTest, SettingTheValueAKeyHoldsWritesNothing) {
    Prefs::SetInt("GPGDenied", 0);
    const std::string name = Prefs::EntryName("GPGDenied");
    const std::string entry = store.GetString(name);
    EXPECT_TRUE(Prefs::SetInt("GPGDenied", 0));
    EXPECT_EQ(store.GetString(name), entry);  // a write would encrypt afresh
    EXPECT_TRUE(Prefs::SetInt("GPGDenied", 1));
    EXPECT_NE(store.GetString(name), entry);
    {
        // Inside a transaction the comparison is with what it queued.
        Prefs::Transaction both;
        // The store already holds 1. Compared with the store, the second write would look needless
        // and be skipped, and the commit would leave 0; compared with the queued 0, it is kept.
        Prefs::SetInt("GPGDenied", 0);
        Prefs::SetInt("GPGDenied", 1);
        EXPECT_TRUE(both.Commit());
    }
    EXPECT_EQ(Prefs::GetInt("GPGDenied", -1), 1);
    store.failWrites = true;
    EXPECT_FALSE(Prefs::SetInt("NumHint", 3));
    EXPECT_FALSE(Prefs::SetInt("GPGDenied", 1));
}

// The typed getters read text written by any hand: how each text parses.
TEST_F(SecurePlayerPrefsTest, IntegerParsingRules) {
    // The default -99 matches no row's number, so it always means refused. A number too large for
    // the type is refused, not wrapped or clamped: 2147483648 is one above the int range, so
    // GetInt gives -99 while GetLong reads it.
    const struct {
        const char* text;
        int32_t expectInt;   // with default -99
        int64_t expectLong;  // with default -99
    } cases[] = {
        {"42", 42, 42},
        {"  42 \t", 42, 42},
        {"\n-42\r", -42, -42},
        {"+17", 17, 17},
        {"-0", 0, 0},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", INT32_MIN, -2147483648LL},
        {"2147483648", -99, 2147483648LL},
        {"-2147483649", -99, -2147483649LL},
        {"9223372036854775807", -99, INT64_MAX},
        {"-9223372036854775808", -99, INT64_MIN},
        {"9223372036854775808", -99, -99},
        {"4 2", -99, -99},
        {"1.5", -99, -99},
        {"1e3", -99, -99},
        {"--1", -99, -99},
        {"+-1", -99, -99},
        {"+", -99, -99},
        {"0x10", -99, -99},
        {"abc", -99, -99},
        {"12abc", -99, -99},
        {"٣", -99, -99},  // an Arabic-Indic digit is no decimal digit here
    };
    for (const auto& c : cases) {
        Prefs::SetString("Value", c.text);
        // Both getters read the same entry, written as a string: the type lies in the getter
        // called, not in what is stored.
        EXPECT_EQ(Prefs::GetInt("Value", -99), c.expectInt) << '"' << c.text << '"';
        EXPECT_EQ(Prefs::GetLong("Value", -99), c.expectLong) << '"' << c.text << '"';
    }
}

TEST_F(SecurePlayerPrefsTest, FloatParsingAndFormatting) {
    const struct {
        const char* text;
        float expect;  // with default -99
    } cases[] = {
        {"1.5", 1.5f}, {" -0.25 ", -0.25f}, {"+3", 3.0f},   {"1E+20", 1e20f},
        {".5", 0.5f},  {"5.", 5.0f},        {"abc", -99.f}, {"1.5.2", -99.f},
        {"", -99.f},   {"1,5", -99.f},      {"--2", -99.f}, {"0x1p3", -99.f},
    };
    for (const auto& c : cases) {
        Prefs::SetString("Value", c.text);
        EXPECT_FLOAT_EQ(Prefs::GetFloat("Value", -99.f), c.expect) << '"' << c.text << '"';
    }
    Prefs::SetString("Value", "Infinity");
    EXPECT_TRUE(std::isinf(Prefs::GetFloat("Value", 0.f)));

    // Floats are written with up to seven significant digits, so 3.14159265 becomes 3.141593, and
    // large ones get an exponent with a capital E and a sign. Doubles keep more: all fourteen
    // digits of 123456789012.25 survive.
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
    EXPECT_EQ(FormatFloat(1500.0f), "1500");
    EXPECT_EQ(FormatFloat(1e20f), "1E+20");
    EXPECT_EQ(FormatFloat(3.14159265f), "3.141593");
    EXPECT_EQ(FormatDouble(1500.5), "1500.5");
    EXPECT_EQ(FormatDouble(123456789012.25), "123456789012.25");
    for (float f : {0.1f, -2.5f, 1e-7f, 123456.7f, std::numeric_limits<float>::max()}) {
        Prefs::SetFloat("Value", f);
        // The tolerance is one millionth of the value itself, since the trip through text may
        // round: about 0.12 for 123456.7, but 1e-13 for 1e-7. One fixed tolerance could not suit
        // both.
        EXPECT_NEAR(Prefs::GetFloat("Value", 0.f), f, std::abs(f) * 1e-6f) << f;
    }
}

}  // namespace
}  // namespace vemo
