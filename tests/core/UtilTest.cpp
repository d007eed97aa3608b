/*
 * Checks two unrelated halves of Util. The level functions take no pack argument: they read
 * VemoData::CurrentPack, choose the preference keys from it and fetch the numbers through
 * SecurePlayerPrefs, so these tests set that shared state first and run on CoreFixture. The name
 * functions only take numbers out of object names and need no fixture.
 */
#include "core/Util.h"

#include "CoreFixture.h"
#include "core/GameError.h"
#include "core/SecurePlayerPrefs.h"

namespace vemo {
namespace {

using UtilTest = CoreFixture;

TEST_F(UtilTest, PackKeysAndCounts) {
    const struct {
        LevelPack pack;
        const char* current;
        const char* cleared;
        int total;
    } cases[] = {
        {LevelPack::JOY, "CurrentJoyLevel", "ClearedJoyLevel", 200},
        {LevelPack::RELAX, "CurrentRelaxLevel", "ClearedRelaxLevel", 200},
        {LevelPack::HAPPY, "CurrentHappyLevel", "ClearedHappyLevel", 100},
        {LevelPack::DELIGHT, "CurrentDelightLevel", "ClearedDelightLevel", 100},
        {LevelPack::JOURNEY, "CurrentLevel", "ClearedLevel", 200},
        {static_cast<LevelPack>(7), "CurrentLevel", "ClearedLevel", 200},
    };
    for (const auto& c : cases) {
        // The last row casts 7, which is no named pack, and expects JOURNEY's keys and total: an
        // unknown pack falls back to them.
        VemoData::CurrentPack = c.pack;
        EXPECT_EQ(Util::CurrentLevelKey(), c.current);
        EXPECT_EQ(Util::ClearedLevelKey(), c.cleared);
        EXPECT_EQ(Util::TotalLevel(), c.total);
        // Fresh install: nothing stored yet.
        EXPECT_EQ(Util::CurrentLevel(), 1);
        // The defaults differ: play starts at level 1, while nothing cleared counts as 0.
        EXPECT_EQ(Util::ClearedLevel(), 0);
    }
}

TEST_F(UtilTest, LevelsAreReadFromTheCurrentPackAndSummedOverAll) {
    EXPECT_EQ(Util::TotalClearedLevel(), 0);
    SecurePlayerPrefs::SetInt("CurrentHappyLevel", 14);
    SecurePlayerPrefs::SetInt("ClearedHappyLevel", 13);
    SecurePlayerPrefs::SetInt("ClearedJoyLevel", 200);
    SecurePlayerPrefs::SetInt("ClearedLevel", 2);
    VemoData::CurrentPack = LevelPack::HAPPY;
    EXPECT_EQ(Util::CurrentLevel(), 14);
    EXPECT_EQ(Util::ClearedLevel(), 13);
    VemoData::CurrentPack = LevelPack::RELAX;
    EXPECT_EQ(Util::CurrentLevel(), 1);
    // Only cleared levels are added, whichever pack is current: 13 + 200 + 2 = 215. The stored
    // current level, 14, stays out.
    EXPECT_EQ(Util::TotalClearedLevel(), 215);
}

TEST_F(UtilTest, TheTotalOfStoredLevelsStopsAtTheEndsOfTheIntRange) {
    // A sum beyond the int range stops at its end: INT32_MAX + 1 stays INT32_MAX. A sum that fits
    // is exact even with extreme parts: INT32_MAX + INT32_MIN is -1, and 5 more gives 4.
    const struct {
        int32_t joy, relax, journey;
        int total;
    } cases[] = {
        {INT32_MAX, 1, 0, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, -1, 0, INT32_MIN},
        {INT32_MAX, INT32_MIN, 5, 4},
    };
    for (const auto& c : cases) {
        SecurePlayerPrefs::SetInt("ClearedJoyLevel", c.joy);
        SecurePlayerPrefs::SetInt("ClearedRelaxLevel", c.relax);
        SecurePlayerPrefs::SetInt("ClearedLevel", c.journey);
        EXPECT_EQ(Util::TotalClearedLevel(), c.total) << c.joy << " " << c.relax;
    }
}

TEST(UtilNames, NumbersOutOfObjectNames) {
    EXPECT_EQ(Util::BlockIndex("Block_3"), 3);
    EXPECT_EQ(Util::BlockIndex("Block_12_7"), 12);
    EXPECT_EQ(Util::BlockIndex("BlockBoard"), -1);
    // A negative number is read as such, so -1 is the answer for a missing number but not every
    // negative result means that.
    EXPECT_EQ(Util::BlockIndex("Block_-2"), -2);
    EXPECT_EQ(Util::SingleBlockIndex("SingleBlock_1_2"), (std::array<int, 2>{1, 2}));
    EXPECT_EQ(Util::SingleBlockIndex("MapBG_12_4"), (std::array<int, 2>{12, 4}));
    EXPECT_EQ(Util::SingleBlockIndex("HintSingleBlock_0_3_extra"), (std::array<int, 2>{0, 3}));
    // Both numbers must be present; with one missing, the 3 is not returned on its own.
    EXPECT_EQ(Util::SingleBlockIndex("Block_3"), (std::array<int, 2>{-1, -1}));
    EXPECT_EQ(Util::SingleBlockIndex("Block"), (std::array<int, 2>{-1, -1}));
}

TEST(UtilNames, TextThatIsNotANumberIsAnError) {
    // A missing part gives -1, but a part that is there and is no whole number throws, even an
    // empty one. In "Block__3" the part after the first underscore is empty, so the 3 is never
    // used.
    for (const char* name : {"Block_", "Block_x", "Block__3", "Block_3a"}) {
        EXPECT_THROW(Util::BlockIndex(name), GameError) << name;
    }
    // The last name has digits only, but 99999999999 does not fit an int.
    for (const char* name : {"MapBG_1_", "MapBG__2", "MapBG_a_2", "MapBG_1_99999999999"}) {
        EXPECT_THROW(Util::SingleBlockIndex(name), GameError) << name;
    }
}

}  // namespace
}  // namespace vemo
