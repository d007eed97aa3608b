// The save store's notices reach the player over any screen, once each.
#include "screens/StoreNotice.h"

#include "platform/clients/Localization.h"
#include "tests/screens/PlayScreenFixture.h"

namespace vemo {
namespace {

// The notice is made from its template beside a play screen, and each test raises a cause, runs
// frames or seconds, and reads the result three ways: the term the behaviour reports, the group's
// alpha and the text on screen. The store and the engine belong to the fixture, so a failure
// switched on in the store is what the notice itself meets.
class StoreNoticeTest : public PlayScreenFixture {
protected:
    StoreNoticeTest() {
        notice = engine.Instantiate(StoreNotice::TemplatePath);
        // The first test loads a scene while the message is up and goes on reading the same
        // object, so it has to outlive the load.
        notice.KeepAcrossLoads();
        behaviour = notice.GetBehaviour<StoreNotice>();
    }
    float Alpha() const { return notice.GetGroup()->alpha; }
    std::string Message() const { return notice.FindChild("Message").GetText()->text; }

    engine::SceneObject notice;
    StoreNotice* behaviour = nullptr;
};

TEST_F(StoreNoticeTest, DamageAndFailedWritesAreEachToldOnceOverTheScreen) {
    ASSERT_TRUE(notice);
    ASSERT_NE(behaviour, nullptr);
    Open(3);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_TRUE(behaviour->Showing().empty());

    store.ReportDamage("a test");
    Frames(2);
    EXPECT_EQ(behaviour->Showing(), StoreNotice::DamagedTerm);
    // Half a second before the message's time is up it must still be fully opaque and the damage
    // not yet marked as seen.
    Seconds(StoreNotice::ShowSeconds - 0.5);
    EXPECT_FALSE(store.damageSeen) << "a game ended now must tell it again at its next start";
    EXPECT_EQ(Alpha(), 1);
    EXPECT_EQ(Message(), clients::Localization::Main().GetTranslation(StoreNotice::DamagedTerm));
    EXPECT_NE(Message(), StoreNotice::DamagedTerm);  // a text of the term table
    // It stays over a scene change, then goes.
    ASSERT_TRUE(engine.LoadScene("Play"));
    // The first 0.5 of the 0.7 seconds finishes the showing time, the fade follows, and 0.2 is to
    // spare.
    Seconds(StoreNotice::FadeSeconds + 0.7);
    EXPECT_TRUE(store.damageSeen);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_TRUE(behaviour->Showing().empty());
    Seconds(2);
    EXPECT_EQ(Alpha(), 0) << "damage is told once";

    // The store cannot write: told once, however many writes fail.
    store.failWrites = true;
    EXPECT_FALSE(SecurePlayerPrefs::SetInt(VemoData::NumHint, 3));
    Frames(2);
    EXPECT_EQ(behaviour->Showing(), StoreNotice::UnsavedTerm);
    Seconds(StoreNotice::ShowSeconds + StoreNotice::FadeSeconds + 0.2);
    // Writes still fail here, so this is a second failure after the first was told, and it must
    // raise nothing.
    SecurePlayerPrefs::SetInt(VemoData::NumHint, 4);
    Seconds(1);
    EXPECT_TRUE(behaviour->Showing().empty());
    EXPECT_EQ(Alpha(), 0);
}

TEST_F(StoreNoticeTest, WhatTheCloudBroughtBackIsToldWithEachPack) {
    Open(3);
    StoreNotice::TellRestored({{LevelPack::JOY, 12}, {LevelPack::JOURNEY, 35}});
    Frames(2);
    EXPECT_EQ(behaviour->Showing(), StoreNotice::RestoredTerm);
    EXPECT_EQ(Alpha(), 1);
    clients::Localization& l10n = clients::Localization::Main();
    // With the pack names translated, the second line reads like "Joy Pack 12, Journey Pack 35",
    // in the order the packs were passed.
    EXPECT_EQ(Message(), l10n.GetTranslation(StoreNotice::RestoredTerm) + "\n" +
                             l10n.GetTranslation("Joy Pack") + " 12, " +
                             l10n.GetTranslation("Journey Pack") + " 35");
    EXPECT_TRUE(StoreNotice::RestoredToTell().empty());
    Seconds(StoreNotice::ShowSeconds + StoreNotice::FadeSeconds + 0.2);
    EXPECT_TRUE(behaviour->Showing().empty());
    EXPECT_FALSE(store.damageSeen);  // no damage was told
}

TEST_F(StoreNoticeTest, EveryLanguageHasEveryMessage) {
    clients::Localization& l10n = clients::Localization::Main();
    for (const char* language : {"English", "French", "German", "Japanese", "Korean", "Russian"}) {
        for (const char* term :
             {StoreNotice::DamagedTerm, StoreNotice::UnsavedTerm, StoreNotice::RestoredTerm}) {
            const std::string text = l10n.GetTranslation(term, language);
            EXPECT_FALSE(text.empty()) << language << " " << term;
            // A term that comes back unchanged counts as untranslated, even though it is not
            // empty.
            EXPECT_NE(text, term) << language;
        }
    }
}

}  // namespace
}  // namespace vemo
