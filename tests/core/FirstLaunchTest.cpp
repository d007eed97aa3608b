/*
 * Checks WriteFirstLaunchValues against the in-memory store and pinned clock of CoreFixture. The
 * call returns true when it treats the store as a new install and false when it finds a mark or a
 * player's progress, and the tests read the entries back to see what it wrote in each case. The
 * PreferenceKeys table supplies the expected first values. The last test puts a store that fails
 * partway in front of the fixture's one, so the next run meets whatever the broken one left
 * behind.
 */
#include "core/FirstLaunch.h"

#include "CoreFixture.h"
#include "core/SecurePlayerPrefs.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace vemo {
namespace {

using FirstLaunchTest = CoreFixture;

TEST_F(FirstLaunchTest, AFreshInstallHoldsExactlyTheFirstLaunchValues) {
    ASSERT_TRUE(WriteFirstLaunchValues());
    size_t written = 0;
    for (const PreferenceKey& key : PreferenceKeys()) {
        // Reads the stored text itself, with no caller's default in the way, so an entry that was
        // not written shows as "".
        const std::string stored = SecurePlayerPrefs::GetSecurityValue(key.name);
        switch (key.firstLaunchRule) {
            case PreferenceKey::FirstLaunchRule::NotWritten:
                EXPECT_EQ(stored, "") << key.name;
                break;
            case PreferenceKey::FirstLaunchRule::DayOfYear:
                EXPECT_EQ(stored, std::to_string(clock.Now().DayOfYear())) << key.name;
                ++written;
                break;
            case PreferenceKey::FirstLaunchRule::Value:
                EXPECT_EQ(stored, key.firstLaunch) << key.name;
                ++written;
                break;
        }
    }
    EXPECT_EQ(written, 30u);
    // The loop only looks at keys in the table; an equal entry count shows that nothing outside it
    // was stored.
    EXPECT_EQ(store.Entries().size(), 30u);
    // A few values a new player must see, written out here on their own.
    for (const auto& [key, value] : {std::pair{"NumHint", 5},
                                     {"Effect", 1},
                                     {"Skin", 1},
                                     {"Noti", 1},
                                     {"NumDelightLevel", 100},
                                     {"CurrentLevel", 1}}) {
        // The default of -1 matches none of the expected values, so a missing entry fails here.
        EXPECT_EQ(SecurePlayerPrefs::GetInt(key, -1), value) << key;
    }
    EXPECT_EQ(SecurePlayerPrefs::GetString("PlayedTime", ""), "0");
}

TEST_F(FirstLaunchTest, LaterRunsWriteNothing) {
    ASSERT_TRUE(WriteFirstLaunchValues());
    SecurePlayerPrefs::SetInt("NumHint", 2);
    SecurePlayerPrefs::SetInt("ClearedJoyLevel", 40);
    EXPECT_FALSE(WriteFirstLaunchValues());
    EXPECT_EQ(SecurePlayerPrefs::GetInt("NumHint", 0), 2);
    EXPECT_EQ(SecurePlayerPrefs::GetInt("ClearedJoyLevel", 0), 40);
}

TEST_F(FirstLaunchTest, AStoreWithProgressButNoFirstLaunchMarkKeepsItsProgress) {
    std::vector<std::string> logged;
    const engine::LogSink previous =
        engine::SetLogSink([&](std::string_view l) { logged.emplace_back(l); });
    ASSERT_TRUE(WriteFirstLaunchValues());
    SecurePlayerPrefs::SetInt("ClearedLevel", 196);
    SecurePlayerPrefs::SetInt("NumHint", 8);
    SecurePlayerPrefs::SetString("PlayedTime", "360000");
    // Only the first pass below finds this key missing. The second starts from the store the first
    // one repaired, which also gives it a "FirstLaunch" entry to damage.
    SecurePlayerPrefs::DeleteKey("Skin");
    // "FirstLaunch" lost: deleted, or a flipped bit that fails its check.
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted);
        if (deleted) {
            SecurePlayerPrefs::DeleteKey("FirstLaunch");
        } else {
            std::string entry = store.GetString(SecurePlayerPrefs::EntryName("FirstLaunch"));
            // Picks whichever of the two letters is not there already, so the text surely changes
            // while its length and Base64 alphabet stay valid.
            entry[3] = entry[3] == 'A' ? 'B' : 'A';
            // Goes straight to the store, because SecurePlayerPrefs::SetString would encode a
            // fresh entry that passes its check.
            store.SetString(SecurePlayerPrefs::EntryName("FirstLaunch"), entry);
        }
        logged.clear();
        EXPECT_FALSE(WriteFirstLaunchValues());
        EXPECT_EQ(SecurePlayerPrefs::GetInt("ClearedLevel", 0), 196);
        EXPECT_EQ(SecurePlayerPrefs::GetInt("NumHint", 0), 8);
        EXPECT_EQ(SecurePlayerPrefs::GetString("PlayedTime", ""), "360000");
        EXPECT_EQ(SecurePlayerPrefs::GetInt("Skin", 10), 1);  // the missing one filled in
        EXPECT_EQ(SecurePlayerPrefs::GetInt("FirstLaunch", 0), 1);
        ASSERT_FALSE(logged.empty());
        EXPECT_NE(logged.back().find("holds progress but no first-launch mark"), std::string::npos);
        EXPECT_EQ(store.Status().damaged, !deleted);  // a failed check is damage to tell of
    }
    engine::SetLogSink(previous);
}

// Keys only later runs write (the attendance day, the chosen language) are a
// player's own: a store holding just one of them has progress.
TEST_F(FirstLaunchTest, AStoreWithOnlyALateKeyIsNoFirstLaunch) {
    for (const std::string_view key : {VemoData::AttendDay, VemoData::LanguageSelect}) {
        SCOPED_TRACE(key);
        // The first pass leaves a first-launch mark behind; without this the second would be an
        // ordinary later run.
        store.DeleteAll();
        SecurePlayerPrefs::SetInt(key, 3);
        EXPECT_FALSE(WriteFirstLaunchValues());
        EXPECT_EQ(SecurePlayerPrefs::GetInt(key, 0), 3);
        EXPECT_EQ(SecurePlayerPrefs::GetInt("FirstLaunch", 0), 1);
    }
}

// A store without transactions whose process dies after a number of
// writes: it applies a batch in order, one entry at a time.
class DyingStore final : public engine::PreferenceStore {
public:
    DyingStore(engine::PreferenceStore& inner, int writesLeft)
        : inner_(inner), writesLeft_(writesLeft) {}
    std::string GetString(std::string_view n) const override { return inner_.GetString(n); }
    bool HasKey(std::string_view n) const override { return inner_.HasKey(n); }
    bool Apply(std::span<const engine::PreferenceChange> changes) override {
        for (const auto& change : changes) {
            // Counts entries across Apply calls and throws before writing the one that is over.
            // With writesLeft 2, the entries see 2, 1 and 0: two are stored and the third throws.
            if (writesLeft_-- == 0)
                throw std::runtime_error("killed");
            // Passing on one change at a time keeps the earlier ones in the inner store when a
            // later one throws.
            inner_.Apply({&change, 1});
        }
        return true;
    }
    bool DeleteAll() override { return inner_.DeleteAll(); }
    bool Save() override { return true; }
    std::vector<std::pair<std::string, std::string>> Entries() const override {
        return inner_.Entries();
    }
    engine::StoreStatus Status() const override { return {}; }
    void ReportDamage(std::string_view) override {}

private:
    // Not owned: the inner store outlives this one and carries the partial writes into the next
    // run.
    engine::PreferenceStore& inner_;
    int writesLeft_;
};

TEST_F(FirstLaunchTest, AFirstLaunchCutShortIsDoneAgainOnTheNextRun) {
    // A complete first launch leaves 30 entries, so each budget from 0 to 29 stops it before the
    // end.
    for (int writes = 0; writes < 30; ++writes) {
        SCOPED_TRACE(writes);
        store.DeleteAll();
        {
            DyingStore dying(store, writes);
            // Declared after the dying store, so it is destroyed first and never refers to a store
            // that is gone.
            engine::ScopedServices during(&clock, &dying);
            EXPECT_THROW(WriteFirstLaunchValues(), std::runtime_error);
        }
        // Must be true even with 29 of the 30 entries in place. A mark written earlier in the
        // batch would make a half-filled store look like a later run.
        ASSERT_TRUE(WriteFirstLaunchValues());
        EXPECT_EQ(SecurePlayerPrefs::GetInt("NumHint", 0), 5);
        EXPECT_EQ(SecurePlayerPrefs::GetInt("FirstLaunch", 0), 1);
    }
}

}  // namespace
}  // namespace vemo
