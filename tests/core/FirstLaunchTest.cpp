#include "core/FirstLaunch.h"

#include "CoreFixture.h"
#include "core/SecurePlayerPrefs.h"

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
}

TEST_F(FirstLaunchTest, LaterRunsWriteNothing) {
    ASSERT_TRUE(WriteFirstLaunchValues());
    SecurePlayerPrefs::SetInt("NumHint", 2);
    SecurePlayerPrefs::SetInt("ClearedJoyLevel", 40);
    EXPECT_FALSE(WriteFirstLaunchValues());
    EXPECT_EQ(SecurePlayerPrefs::GetInt("NumHint", 0), 2);
    EXPECT_EQ(SecurePlayerPrefs::GetInt("ClearedJoyLevel", 0), 40);
}

}  // namespace
}  // namespace vemo
