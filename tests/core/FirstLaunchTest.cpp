#include "core/FirstLaunch.h"

#include "CoreFixture.h"
#include "core/SecurePlayerPrefs.h"

#include <stdexcept>

namespace vemo {
namespace {

using FirstLaunchTest = CoreFixture;

TEST_F(FirstLaunchTest, AFreshInstallHoldsExactlyTheFirstLaunchValues) {
    ASSERT_TRUE(WriteFirstLaunchValues());
    size_t written = 0;
    for (const PreferenceKey& key : PreferenceKeys()) {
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
    EXPECT_EQ(store.Entries().size(), 30u);
    // A few values a new player must see, written out here on their own.
    for (const auto& [key, value] : {std::pair{"NumHint", 5},
                                     {"Effect", 1},
                                     {"Skin", 1},
                                     {"Noti", 1},
                                     {"NumDelightLevel", 100},
                                     {"CurrentLevel", 1}}) {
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

// A store whose process dies after a number of writes.
class DyingStore final : public engine::PreferenceStore {
public:
    DyingStore(engine::PreferenceStore& inner, int writesLeft)
        : inner_(inner), writesLeft_(writesLeft) {}
    std::string GetString(std::string_view n) const override { return inner_.GetString(n); }
    bool HasKey(std::string_view n) const override { return inner_.HasKey(n); }
    void SetString(std::string_view n, std::string_view v) override {
        if (writesLeft_-- == 0)
            throw std::runtime_error("killed");
        inner_.SetString(n, v);
    }
    void DeleteKey(std::string_view n) override { inner_.DeleteKey(n); }
    void DeleteAll() override { inner_.DeleteAll(); }
    void Save() override {}
    std::vector<std::pair<std::string, std::string>> Entries() const override {
        return inner_.Entries();
    }

private:
    engine::PreferenceStore& inner_;
    int writesLeft_;
};

TEST_F(FirstLaunchTest, AFirstLaunchCutShortIsDoneAgainOnTheNextRun) {
    for (int writes = 0; writes < 30; ++writes) {
        SCOPED_TRACE(writes);
        store.DeleteAll();
        {
            DyingStore dying(store, writes);
            engine::ScopedServices during(&clock, &dying);
            EXPECT_THROW(WriteFirstLaunchValues(), std::runtime_error);
        }
        ASSERT_TRUE(WriteFirstLaunchValues());
        EXPECT_EQ(SecurePlayerPrefs::GetInt("NumHint", 0), 5);
        EXPECT_EQ(SecurePlayerPrefs::GetInt("FirstLaunch", 0), 1);
    }
}

}  // namespace
}  // namespace vemo
