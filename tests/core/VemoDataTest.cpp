#include "core/VemoData.h"

#include <gtest/gtest.h>

#include <set>

#include "core/SecurePlayerPrefs.h"

namespace vemo {
namespace {

TEST(VemoDataKeys, TheKeyTableHasEveryKeyOnce) {
    const auto& keys = PreferenceKeys();
    // The 32 keys of the game's first version, the attendance date and the
    // four of the puzzle of the day, and the nine counters of the statistics.
    EXPECT_EQ(keys.size(), 46u);
    std::set<std::string_view> names;
    for (const auto& key : keys) {
        EXPECT_TRUE(names.insert(key.name).second) << key.name;
    }
    // The defaults that differ from the first-launch values.
    EXPECT_EQ(FindPreferenceKey("NumHint")->firstLaunch, "5");
    EXPECT_EQ(FindPreferenceKey("NumHint")->defaultValue, "0");
    EXPECT_EQ(FindPreferenceKey("PlayedTime")->kind, PreferenceKey::Kind::Text);
    EXPECT_EQ(FindPreferenceKey("AttendDay")->firstLaunchRule,
              PreferenceKey::FirstLaunchRule::NotWritten);
    EXPECT_EQ(FindPreferenceKey("nope"), nullptr);
    EXPECT_EQ(names.count(VemoData::SavedGame), 0u);
}

TEST(VemoDataState, ResetRestoresTheProcessStartValues) {
    VemoData::MapData[19][11] = 3;
    VemoData::MapShapeData[0][0] = 1;
    VemoData::HintList = {1, 2};
    VemoData::CurrentPack = LevelPack::DELIGHT;
    VemoData::touchEnabled = true;
    VemoData::ResetRuntimeState();
    EXPECT_EQ(VemoData::MapData[19][11], 0);
    EXPECT_EQ(VemoData::MapShapeData[0][0], 0);
    EXPECT_TRUE(VemoData::HintList.empty());
    EXPECT_EQ(VemoData::CurrentPack, LevelPack::JOY);
    EXPECT_FALSE(VemoData::touchEnabled);
    EXPECT_EQ(VemoData::MapData.size(), 20u);
    EXPECT_EQ(VemoData::MapData[0].size(), 12u);
    EXPECT_TRUE(VemoData::InGrid(19, 11));
    EXPECT_FALSE(VemoData::InGrid(20, 0));
    EXPECT_FALSE(VemoData::InGrid(0, -1));
}

}  // namespace
}  // namespace vemo
