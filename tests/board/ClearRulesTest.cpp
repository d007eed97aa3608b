/*
 * Drives the level-clear and hint rules against an in-memory preference store and a clock that
 * moves only when told to. Most tests seed string keys through Prefs, build a Progress by hand or
 * with ReadProgress, run one rule and read the same keys back. The rules also use static VemoData
 * fields such as CurrentPack, isHint and HintList, so a test must set those it depends on before
 * the call.
 */
#include "board/ClearRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/Services.h"

namespace vemo {
namespace {

using Prefs = SecurePlayerPrefs;

class ClearRulesTest : public ::testing::Test {
protected:
    // The state is static and outlives the fixture, so it is reset on both sides of a test. Both
    // resets run while the services below are installed: members are built before this body and
    // destroyed after the destructor's body.
    ClearRulesTest() { VemoData::ResetRuntimeState(); }
    ~ClearRulesTest() override { VemoData::ResetRuntimeState(); }
    engine::MemoryPreferenceStore store;
    engine::ManualClock clock;
    // Declared last because it is given pointers to the clock and the store. Members are destroyed
    // in reverse order, so it goes before either of them.
    engine::ScopedServices services{&clock, &store};
};

TEST_F(ClearRulesTest, FirstClearRaisesClearedAndTotalAndReportsThem) {
    Prefs::SetInt("ClearedHappyLevel", 6);
    Prefs::SetInt("CurrentHappyLevel", 7);
    Prefs::SetInt("ClearedJoyLevel", 93);
    VemoData::CurrentPack = LevelPack::HAPPY;
    ClearRules::Progress p = ClearRules::ReadProgress();
    // The total spans the packs: 6 Happy plus 93 Joy make 99, so the clear below is number 100.
    EXPECT_EQ(p.totalClearedLevel, 99);
    const auto report = ClearRules::RecordClear(p, LevelPack::HAPPY);
    EXPECT_TRUE(report.firstClear);
    EXPECT_TRUE(p.needIncreaseHintGetCount);
    EXPECT_EQ(report.leaderboardScore, 100);
    EXPECT_EQ(report.achievementLevels, 100);
    EXPECT_EQ(Prefs::GetInt("ClearedHappyLevel", 0), 7);
    EXPECT_EQ(Prefs::GetInt("CurrentHappyLevel", 0), 8);

    // The next first clear makes 101: a score, no achievement.
    p.currentLevel = 8;
    // Progress is not read again between the two clears; p goes back in with only currentLevel
    // moved by hand.
    const auto next = ClearRules::RecordClear(p, LevelPack::HAPPY);
    EXPECT_EQ(next.leaderboardScore, 101);
    EXPECT_EQ(next.achievementLevels, std::nullopt);
}

TEST_F(ClearRulesTest, ReplayStoresOnlyTheNextCurrentLevelEvenPastThePack) {
    Prefs::SetInt("ClearedLevel", 200);
    // The fields are current level, cleared level, total and the hint flag. Level 200 is not above
    // the 200 already cleared, so this is a replay and the total stays at 250.
    ClearRules::Progress p{200, 200, 250, false};
    const auto report = ClearRules::RecordClear(p, LevelPack::JOURNEY);
    EXPECT_FALSE(report.firstClear);
    EXPECT_FALSE(p.needIncreaseHintGetCount);
    EXPECT_EQ(report.leaderboardScore, std::nullopt);
    EXPECT_EQ(p.totalClearedLevel, 250);
    EXPECT_EQ(Prefs::GetInt("CurrentLevel", 0), 201);
    EXPECT_EQ(Prefs::GetInt("ClearedLevel", 0), 200);
}

TEST_F(ClearRulesTest, EveryThirdFirstClearEarnsAHintUnlessTheStockIsFull) {
    const struct {
        int count, hints;
        bool earned;
        int countAfter, hintsAfter;
    } cases[] = {
        {0, 4, false, 1, 4},
        {1, 4, false, 2, 4},
        {2, 4, true, 0, 5},
        {2, 9, true, 0, 10},
        {2, 10, false, 0, 10},
        {1, 10, false, 0, 10},
        {3, 4, true, 0, 5},     // a count left at 3 by
                                // an older version
        {2, 11, false, 3, 11},  // more than the cap: nothing earned, the count waits
    };
    // Both keys are seeded again for each row, so rows do not depend on their order. From 2 and 9
    // the count reaches 3, pays one hint and restarts at 0 with 10 hints. At exactly 10 hints the
    // count drops to 0 unpaid.
    for (const auto& c : cases) {
        Prefs::SetInt("HintGetCount", c.count);
        Prefs::SetInt("NumHint", c.hints);
        EXPECT_EQ(ClearRules::AwardHint(), c.earned) << c.count << "/" << c.hints;
        // The default of -1 tells a missing key from a stored 0.
        EXPECT_EQ(Prefs::GetInt("HintGetCount", -1), c.countAfter) << c.count << "/" << c.hints;
        EXPECT_EQ(Prefs::GetInt("NumHint", -1), c.hintsAfter) << c.count << "/" << c.hints;
    }
}

// Counts the store's batches: one clear must be exactly one.
class CountingStore final : public engine::PreferenceStore {
public:
    explicit CountingStore(engine::PreferenceStore& inner) : inner_(inner) {}
    std::string GetString(std::string_view n) const override { return inner_.GetString(n); }
    bool HasKey(std::string_view n) const override { return inner_.HasKey(n); }
    bool Apply(std::span<const engine::PreferenceChange> changes) override {
        // The changes are copied because a span only borrows the caller's memory. Recording comes
        // before forwarding, so a batch the inner store refuses is counted too.
        batches.emplace_back(changes.begin(), changes.end());
        return inner_.Apply(changes);
    }
    bool DeleteAll() override { return inner_.DeleteAll(); }
    bool Save() override { return inner_.Save(); }
    std::vector<std::pair<std::string, std::string>> Entries() const override {
        return inner_.Entries();
    }
    engine::StoreStatus Status() const override { return inner_.Status(); }
    void ReportDamage(std::string_view what) override { inner_.ReportDamage(what); }

    std::vector<std::vector<engine::PreferenceChange>> batches;

private:
    // Not owned: the wrapped store must outlive this one.
    engine::PreferenceStore& inner_;
};

TEST_F(ClearRulesTest, OneClearIsOneBatchOfEverythingItChanges) {
    Prefs::SetInt("ClearedJoyLevel", 4);
    Prefs::SetInt("CurrentJoyLevel", 5);
    Prefs::SetInt("HintGetCount", 2);
    Prefs::SetInt("NumHint", 3);
    Prefs::SetString("PlayedTime", "1000");
    clock.SetNow(engine::DateTime::FromCivil(2026, 5, 1, 10, 0, 0));
    VemoData::MarkLoaded(clock.Now());
    clock.Advance(90);
    VemoData::CurrentPack = LevelPack::JOY;
    ClearRules::Progress p = ClearRules::ReadProgress();
    CountingStore counting(store);
    // Swapped in after the seeding and ReadProgress, so the only writes counted are those of
    // StoreClear.
    engine::ScopedServices during(&clock, &counting);
    const auto report = ClearRules::StoreClear(p, LevelPack::JOY, clock.Now());
    EXPECT_TRUE(report.firstClear);
    EXPECT_TRUE(report.hintEarned);
    EXPECT_TRUE(report.stored);
    ASSERT_EQ(counting.batches.size(), 1u);
    // ... the earned hint counted for the statistics too.
    EXPECT_EQ(counting.batches[0].size(), 6u);
    // The six changes in the batch are the six keys read from here on.
    EXPECT_EQ(Prefs::GetInt("HintsEarned", 0), 1);
    EXPECT_EQ(Prefs::GetInt("ClearedJoyLevel", 0), 5);
    EXPECT_EQ(Prefs::GetInt("CurrentJoyLevel", 0), 6);
    EXPECT_EQ(Prefs::GetInt("HintGetCount", -1), 0);
    EXPECT_EQ(Prefs::GetInt("NumHint", 0), 4);
    // Playing time is kept in milliseconds: 1000 plus the 90 seconds since MarkLoaded gives 91000.
    EXPECT_EQ(Prefs::GetString("PlayedTime", ""), "91000");
    // The time is counted once: the next stretch starts at the clear.
    EXPECT_EQ(VemoData::LoadedTime, clock.Now());

    // A store that cannot write: the report says so, nothing is half stored.
    store.failWrites = true;
    p = ClearRules::ReadProgress();
    // The failure arises in the inner store and reaches the report through the result
    // CountingStore::Apply passes on. Had the clear gone in, the level below would be 6 and the
    // hint count 1.
    EXPECT_FALSE(ClearRules::StoreClear(p, LevelPack::JOY, clock.Now()).stored);
    store.failWrites = false;
    EXPECT_EQ(Prefs::GetInt("ClearedJoyLevel", 0), 5);
    EXPECT_EQ(Prefs::GetInt("HintGetCount", -1), 0);
}

TEST_F(ClearRulesTest, ABrokenPlayingTimeDoesNotCostTheClear) {
    Prefs::SetString("PlayedTime", "twelve minutes");
    ClearRules::Progress p{1, 0, 0, false};
    EXPECT_TRUE(ClearRules::StoreClear(p, LevelPack::RELAX, clock.Now()).stored);
    EXPECT_EQ(Prefs::GetInt("ClearedRelaxLevel", 0), 1);
    // Text that is no number is left as it was, not replaced by a fresh count, while the level
    // still gets stored.
    EXPECT_EQ(Prefs::GetString("PlayedTime", ""), "twelve minutes");
}

TEST_F(ClearRulesTest, CountsAtTheEndOfTheIntRangeStayThere) {
    // Stored levels are anyone's: totals and levels at INT_MAX must not wrap.
    Prefs::SetInt("ClearedLevel", INT32_MAX - 1);
    Prefs::SetInt("ClearedJoyLevel", 5);
    VemoData::CurrentPack = LevelPack::JOURNEY;
    EXPECT_EQ(ClearRules::ReadProgress().totalClearedLevel, INT32_MAX);
    // Current is one above cleared, so this is a first clear. Cleared may still rise by one to
    // INT32_MAX, but the total and the next current level are already at the limit and must stay.
    ClearRules::Progress p{INT32_MAX, INT32_MAX - 1, INT32_MAX, false};
    const auto report = ClearRules::RecordClear(p, LevelPack::JOURNEY);
    EXPECT_EQ(report.leaderboardScore, INT32_MAX);
    EXPECT_EQ(Prefs::GetInt("CurrentLevel", 0), INT32_MAX);
    EXPECT_EQ(Prefs::GetInt("ClearedLevel", 0), INT32_MAX);
}

TEST_F(ClearRulesTest, SaveOfferNeedsTheNewestLevelTenInAllAndNoSignIn) {
    EXPECT_TRUE(ClearRules::ShouldOfferSave({5, 5, 10, true}, false));
    EXPECT_FALSE(ClearRules::ShouldOfferSave({5, 5, 10, true}, true));
    // This row differs twice, in a current level below the cleared one and in the flag. The next
    // row shows that a total of 11 is refused, so the rule is not "ten or more".
    EXPECT_FALSE(ClearRules::ShouldOfferSave({4, 5, 10, false}, false));
    EXPECT_FALSE(ClearRules::ShouldOfferSave({5, 5, 11, true}, false));
}

TEST_F(ClearRulesTest, HintNudgeNeedsMoreThanThreeMinutesAndAHintToUse) {
    using engine::TimeSpan;
    const TimeSpan three = TimeSpan::FromSeconds(180);
    const TimeSpan threeAndOne = TimeSpan::FromSeconds(181);
    EXPECT_FALSE(HintRules::ShouldNudge(three, false, 5, true));
    EXPECT_TRUE(HintRules::ShouldNudge(threeAndOne, false, 2, false));
    // With the last flag false, a stock of 2 is enough and 1 is not; with it true, even 0 will do.
    // Exactly 180 seconds is still too early.
    EXPECT_FALSE(HintRules::ShouldNudge(threeAndOne, false, 1, false));
    EXPECT_TRUE(HintRules::ShouldNudge(threeAndOne, false, 1, true));
    EXPECT_TRUE(HintRules::ShouldNudge(threeAndOne, false, 0, true));
    EXPECT_FALSE(HintRules::ShouldNudge(threeAndOne, true, 5, true));
}

TEST_F(ClearRulesTest, APendingHintIsRevealedOnABlockNotYetShown) {
    EXPECT_FALSE(HintRules::RevealOnPress(2));  // no hint pending
    VemoData::isHint = true;
    VemoData::HintList = {2};
    EXPECT_FALSE(HintRules::RevealOnPress(2));  // already shown: the hint keeps waiting
    EXPECT_TRUE(VemoData::isHint);
    // Only a successful reveal uses up the pending hint, and the block joins the end of the list.
    EXPECT_TRUE(HintRules::RevealOnPress(0));
    EXPECT_FALSE(VemoData::isHint);
    EXPECT_EQ(VemoData::HintList, (std::vector<int>{2, 0}));
}

}  // namespace
}  // namespace vemo
