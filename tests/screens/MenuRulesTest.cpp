/*
 * Checks the rules behind the menus without loading a scene. The first tests pass plain numbers
 * and flags to functions and compare the answers, mostly from tables whose rows sit on either side
 * of a limit. The later ones, on the fixture, go through shared state: they set the board arrays
 * or stored preferences, call a rule, then read the same state back. Each row there writes the
 * keys it depends on first, because the rule under test may have changed them in the row before.
 */
#include <gtest/gtest.h>

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "screens/MenuRules.h"
#include "tests/screens/ScreensFixture.h"

namespace vemo {
namespace {

using MenuRules::NextTarget;

// The current level has already moved on when the rule is asked, so 201 of 200 means the pack is
// finished. That check has to come before the skin check: in the second row, 150 is a multiple of
// 50 and 101 is one past the cleared 100, yet the answer is Main. The last row has a total of 50
// too, but 6 is not 40 + 1, so it counts as a replay.
TEST(MenuRules, NextRoutesByProgress) {
    struct Case {
        int currentLevel, totalLevel, totalCleared, clearedLevel;
        NextTarget expected;
    } cases[] = {
        {201, 200, 250, 200, NextTarget::Main},  // the pack's last level was played
        {101, 100, 150, 100, NextTarget::Main},  // same in a pack of 100
        {11, 200, 50, 10, NextTarget::Skin},     // first clear bringing the total to 50
        {41, 200, 300, 40, NextTarget::Skin},    // ... to 300
        {41, 200, 350, 40, NextTarget::Play},    // past 300 no more skins
        {41, 200, 51, 40, NextTarget::Play},     // not a multiple of 50
        {6, 200, 50, 40, NextTarget::Play},      // a replay below the newest cleared level
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            MenuRules::NextScene(c.currentLevel, c.totalLevel, c.totalCleared, c.clearedLevel),
            c.expected)
            << "current " << c.currentLevel << " total cleared " << c.totalCleared;
    }
    EXPECT_EQ(MenuRules::SceneName(NextTarget::Main), "Main");
    EXPECT_EQ(MenuRules::SceneName(NextTarget::Skin), "Skin");
    EXPECT_EQ(MenuRules::SceneName(NextTarget::Play), "Play");
}

// A target must lie from 1 up to the smaller of the pack size and the cleared level plus one. With
// 200 cleared, 201 passes the second limit (200 + 1), so the pack size alone refuses it.
TEST(MenuRules, LevelStepsStayInsideThePackAndTheClearedLevels) {
    struct Case {
        int target, totalLevel, clearedLevel;
        bool offered;
    } cases[] = {
        {0, 200, 0, false},                              // before level 1
        {1, 200, 0, true},                               // back to the first level
        {2, 200, 0, false},                              // past the first uncleared level
        {6, 200, 5, true},                               // the first uncleared level
        {5, 200, 5, true},                               // a cleared level
        {201, 200, 200, false},                          // past the pack's end, all cleared
        {200, 200, 200, true},  {101, 100, 100, false},  // a pack of 100
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuRules::CanStepTo(c.target, c.totalLevel, c.clearedLevel), c.offered)
            << "target " << c.target << " cleared " << c.clearedLevel;
    }
}

// Sets run from 0 to 9. A value outside that range restarts at 0 instead of wrapping: 12 gives 0,
// where (12 + 1) % 10 would give 3.
TEST(MenuRules, ColorSetCyclesThroughTen) {
    const std::pair<int, int> cases[] = {{0, 1}, {8, 9}, {9, 0}, {12, 0}, {-5, 0}};
    for (auto [current, next] : cases) {
        EXPECT_EQ(MenuRules::NextColorSet(current), next) << current;
    }
}

// The block starts at the level rounded down to a multiple of 50 and ends 49 later: 149 gives
// 100~149. The end is not cut to the pack's size, so level 200 reads 200~249.
TEST(MenuRules, ScreenNameNamesTheBlockOfFifty) {
    EXPECT_EQ(MenuRules::ScreenName(LevelPack::JOY, 1), "JOY 0~49");
    EXPECT_EQ(MenuRules::ScreenName(LevelPack::JOY, 50), "JOY 50~99");
    EXPECT_EQ(MenuRules::ScreenName(LevelPack::JOY, 200), "JOY 200~249");
    EXPECT_EQ(MenuRules::ScreenName(LevelPack::RELAX, 149), "RELAX 100~149");
    EXPECT_EQ(MenuRules::ScreenName(LevelPack::RELAX, 50), "RELAX 50~99");
    EXPECT_EQ(MenuRules::ScreenName(LevelPack::JOURNEY, 200), "JOURNEY 200~249");
    EXPECT_EQ(MenuRules::ScreenName(LevelPack::DELIGHT, 99), "DELIGHT 50~99");
}

// An offer needs a level above 10 and fewer than 4 hints. Facebook comes first while its flag is
// 0, even if the share flag is already 1, as in the last row.
TEST(MenuRules, SocialOffersOpenOneAtATime) {
    using MenuRules::SocialOffer;
    struct Case {
        int level, numHint, facebookReq, shareReq;
        SocialOffer expected;
    } cases[] = {
        {11, 3, 0, 0, SocialOffer::Facebook}, {11, 3, 1, 0, SocialOffer::Share},
        {11, 3, 1, 1, SocialOffer::None},     {11, 4, 0, 0, SocialOffer::None},
        {10, 0, 0, 0, SocialOffer::None},     {150, 0, 0, 1, SocialOffer::Facebook},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuRules::ChooseSocialOffer(c.level, c.numHint, c.facebookReq, c.shareReq),
                  c.expected)
            << "level " << c.level << " hints " << c.numHint;
    }
}

// A true first flag suppresses the dialog whatever the second says; otherwise the second picks
// which dialog appears.
TEST(MenuRules, HintDialogFollowsThePendingHintAndTheVideo) {
    using MenuRules::HintDialog;
    EXPECT_EQ(MenuRules::ChooseHintDialog(true, true), HintDialog::None);
    EXPECT_EQ(MenuRules::ChooseHintDialog(true, false), HintDialog::None);
    EXPECT_EQ(MenuRules::ChooseHintDialog(false, true), HintDialog::WithVideo);
    EXPECT_EQ(MenuRules::ChooseHintDialog(false, false), HintDialog::NoAds);
}

// Adds nothing to the fixture, but gives these tests a suite name of their own: GoogleTest does
// not allow TEST and TEST_F to share one.
class MenuStoreRules : public ScreensFixture {};

TEST_F(MenuStoreRules, ResetRestoresTheBoardAsBuilt) {
    VemoData::MapDataInit[3][4] = 2;
    VemoData::MapDataInit[19][11] = 1;
    VemoData::MapData[3][4] = 3;
    VemoData::MapData[0][0] = 1;
    MenuRules::RestoreInitialGrid();
    EXPECT_EQ(VemoData::MapData, VemoData::MapDataInit);
    // Equality alone would also hold if the copy ran the wrong way; the 2 shows that MapDataInit
    // was the source.
    EXPECT_EQ(VemoData::MapData[3][4], 2);
    EXPECT_EQ(VemoData::MapData[0][0], 0);
}

// A stock of 0 or less is refused and left as it was, so -1 stays -1 and is not raised to 0.
TEST_F(MenuStoreRules, PayingAHintNeedsOneInStock) {
    struct Case {
        int stock;
        bool paid;
        int after;
    } cases[] = {{0, false, 0}, {1, true, 0}, {2, true, 1}, {10, true, 9}, {-1, false, -1}};
    for (const Case& c : cases) {
        SecurePlayerPrefs::SetInt(VemoData::NumHint, c.stock);
        const MenuRules::HintPurchase purchase = MenuRules::PayHint();
        EXPECT_EQ(purchase.paid, c.paid) << c.stock;
        EXPECT_EQ(purchase.numHint, c.after) << c.stock;
        // The returned count and the stored one must agree, whether or not the hint was paid.
        EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::NumHint, 0), c.after) << c.stock;
    }
}

// Granting adds to the stored stock without a limit, 9 + 5 = 14; the cap of 10 belongs to the
// separate clamp.
TEST_F(MenuStoreRules, GrantedHintsAreNotCapped) {
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 9);
    EXPECT_EQ(MenuRules::GrantHints(5), 14);
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::NumHint, 0), 14);
    EXPECT_EQ(MenuRules::ClampHintStock(14), 10);
    EXPECT_EQ(MenuRules::ClampHintStock(10), 10);
    EXPECT_EQ(MenuRules::ClampHintStock(3), 3);
}

// The offer needs fewer than 3 hints and a day that differs from the stored one. Days are compared
// for equality only, so the same number from another year is refused.
TEST_F(MenuStoreRules, DailyBonusIsOfferedOncePerDayToALowStock) {
    struct Case {
        int stock, launchDay, today;
        bool offered;
        int launchDayAfter;
    } cases[] = {
        {2, 72, 73, true, 73},   // low stock, a new day: the day is used up
        {0, 73, 73, false, 73},  // same day again
        {3, 72, 73, false, 72},  // stock too high: the day stays available
        {0, 0, 1, true, 1},      // never offered
        {2, 73, 73, false, 73},  // same day-of-year a year later counts as the same day
    };
    for (const Case& c : cases) {
        SecurePlayerPrefs::SetInt(VemoData::NumHint, c.stock);
        SecurePlayerPrefs::SetInt(VemoData::LaunchDay, c.launchDay);
        // This call also records the day when it makes the offer, so asking again on that day gets
        // a refusal. Call it once per visit and keep the answer.
        EXPECT_EQ(MenuRules::CheckDailyBonus(c.today), c.offered)
            << "stock " << c.stock << " day " << c.launchDay << " today " << c.today;
        EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::LaunchDay, 0), c.launchDayAfter);
    }
}

}  // namespace
}  // namespace vemo
