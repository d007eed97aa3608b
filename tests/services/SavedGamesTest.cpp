#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/DailyRecord.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/MainThreadQueue.h"
#include "screens/CloudSave.h"
#include "screens/StoreNotice.h"
#include "services/CloudPayload.h"
#include "services/SavedGames.h"
#include "tests/services/ServicesFixture.h"

namespace vemo {
namespace {

using clients::SavedGameRequestStatus;
using clients::SelectUIStatus;
using clients::fakes::FakeGameServicesClient;

// ---- The merge --------------------------------------------------------------------

struct MergeCase {
    const char* name;
    const char* cloud;
    std::map<std::string_view, int> local;  // cleared counts stored before
    const char* localTime;
    std::map<std::string_view, int> expected;  // keys that must hold these afterwards
    const char* expectedTime;
    bool changed;  // the prompt flags are set and "Main" is loaded from "Init"
    bool uploads;  // the local progress is committed afterwards
};

class SavedGamesMerge : public ServicesFixture, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(SavedGamesMerge, TakesThePerPackMaximum) {
    const MergeCase& c = GetParam();
    for (const auto& [key, value] : c.local) {
        SecurePlayerPrefs::SetInt(key, value);
    }
    SecurePlayerPrefs::SetString(VemoData::PlayedTime, c.localTime);
    gameServices.PutSavedGame("SavedGame", {Bytes(c.cloud), "", {}, {}});

    saved.GPGSync();
    Settle();

    for (const auto& [key, value] : c.expected) {
        EXPECT_EQ(Int(key), value) << key;
    }
    EXPECT_EQ(SecurePlayerPrefs::GetString(VemoData::PlayedTime, "?"), c.expectedTime);
    const int flag = c.changed ? 1 : 0;
    EXPECT_EQ(Int(VemoData::ReviewReq), flag);
    EXPECT_EQ(Int(VemoData::FacebookReq), flag);
    EXPECT_EQ(Int(VemoData::ShareReq), flag);
    EXPECT_EQ(gameServices.CommitCalls().size(), c.uploads ? 1u : 0u);
    // From the title screen the main menu opens first, whichever way.
    ASSERT_GE(host.actions.size(), 2u);
    EXPECT_EQ(host.actions[0], "banner");
    EXPECT_EQ(host.actions[1], "load Main");
    EXPECT_EQ(std::count(host.actions.begin(), host.actions.end(), "banner"), 1);
    if (c.uploads) {
        const auto stored = gameServices.SavedGame("SavedGame");
        ASSERT_TRUE(stored);
        const CloudPayloadResult back = ParseCloudPayload(stored->data);
        ASSERT_TRUE(back.progress) << back.problem;
        // What was uploaded holds at least what the cloud had.
        const CloudPayloadResult before = ParseCloudPayload(std::string_view(c.cloud));
        EXPECT_GE(back.progress->journey, before.progress->journey);
        EXPECT_GE(back.progress->joy, before.progress->joy);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedGamesMerge,
    ::testing::Values(MergeCase{"CloudAheadInJourney",
                                "35:1000:0:0:0:12",
                                {{VemoData::ClearedLevel, 20},
                                 {VemoData::CurrentLevel, 21},
                                 {VemoData::ClearedJoyLevel, 15},
                                 {VemoData::CurrentJoyLevel, 9}},
                                "500",
                                {{VemoData::ClearedLevel, 35},
                                 {VemoData::CurrentLevel, 36},
                                 {VemoData::ClearedJoyLevel, 15},
                                 {VemoData::CurrentJoyLevel, 9}},
                                "1000",
                                true,
                                // JOY is ahead here: the cloud gets the union.
                                true},
                      MergeCase{"CloudAheadEverywhere",
                                "35:1000:0:0:0:12",
                                {{VemoData::ClearedLevel, 20}, {VemoData::ClearedJoyLevel, 12}},
                                "500",
                                {{VemoData::ClearedLevel, 35},
                                 {VemoData::CurrentLevel, 36},
                                 {VemoData::ClearedJoyLevel, 12},
                                 {VemoData::CurrentJoyLevel, 1}},
                                "1000",
                                true,
                                false},
                      MergeCase{"EqualEverywhereUploads",
                                "3:1000:4:5:6:7",
                                {{VemoData::ClearedLevel, 3},
                                 {VemoData::ClearedRelaxLevel, 4},
                                 {VemoData::ClearedHappyLevel, 5},
                                 {VemoData::ClearedDelightLevel, 6},
                                 {VemoData::ClearedJoyLevel, 7}},
                                "1000",
                                {{VemoData::CurrentLevel, 1},
                                 {VemoData::CurrentRelaxLevel, 1},
                                 {VemoData::CurrentJoyLevel, 1}},
                                "1000",
                                false,
                                true},
                      MergeCase{"TwoFieldsMergeOnlyJourney",
                                "35:1000",
                                {{VemoData::ClearedRelaxLevel, 4}, {VemoData::ClearedJoyLevel, 2}},
                                "0",
                                {{VemoData::ClearedLevel, 35},
                                 {VemoData::CurrentLevel, 36},
                                 {VemoData::ClearedRelaxLevel, 4},
                                 {VemoData::ClearedJoyLevel, 2}},
                                "1000",
                                true,
                                true},
                      MergeCase{"FiveFieldsLeaveJoyAlone",
                                "1:10:2:3:4",
                                {{VemoData::ClearedJoyLevel, 0}},
                                "0",
                                {{VemoData::ClearedLevel, 1},
                                 {VemoData::ClearedRelaxLevel, 2},
                                 {VemoData::CurrentRelaxLevel, 3},
                                 {VemoData::ClearedHappyLevel, 3},
                                 {VemoData::ClearedDelightLevel, 4},
                                 {VemoData::CurrentDelightLevel, 5},
                                 {VemoData::ClearedJoyLevel, 0},
                                 {VemoData::CurrentJoyLevel, 1}},
                                "10",
                                true,
                                false},
                      MergeCase{
                          "WholePackClearedGivesLevel201",
                          "0:0:200:0:0:0",
                          {},
                          "0",
                          {{VemoData::ClearedRelaxLevel, 200}, {VemoData::CurrentRelaxLevel, 201}},
                          "0",
                          true,
                          false},
                      MergeCase{"LongerLocalTimeIsKept",
                                "35:1000:0:0:0:0",
                                {{VemoData::ClearedLevel, 20}},
                                "98765.5",
                                {{VemoData::ClearedLevel, 35}, {VemoData::CurrentLevel, 36}},
                                // Kept, and counted on by the upload (to the whole millisecond).
                                "98766",
                                true,
                                // The time played here is ahead: the cloud gets it.
                                true}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Cloud texts that are not ours -------------------------------------------------

class SavedGamesBrokenCloud : public ServicesFixture,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(SavedGamesBrokenCloud, IsAFailedReadThatKeepsEverything) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedLevel, 7);
    SecurePlayerPrefs::SetString(VemoData::PlayedTime, "1234");
    gameServices.PutSavedGame("SavedGame", {Bytes(GetParam()), "", {}, {}});

    saved.GPGSync();
    Settle();

    EXPECT_EQ(Int(VemoData::ClearedLevel), 7);
    EXPECT_EQ(Int(VemoData::CurrentLevel), 1);
    EXPECT_EQ(SecurePlayerPrefs::GetString(VemoData::PlayedTime, "?"), "1234");
    EXPECT_EQ(Int(VemoData::ReviewReq), 0);
    // Nothing is written over the broken text either: support can look at it.
    EXPECT_TRUE(gameServices.CommitCalls().empty());
    EXPECT_EQ(Text(gameServices.SavedGame("SavedGame")->data), GetParam());
    // The title screen still moves on.
    EXPECT_EQ(host.actions, (std::vector<std::string>{"banner", "load Main"}));
    EXPECT_FALSE(saved.LastProblem().empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, SavedGamesBrokenCloud,
                         ::testing::Values("save", "35", "1:2:3", "1:2:3:4", "1:2:3:4:5:6:7",
                                           "x:1000", "35:soon", "-1:0", "+1:0", " 1:0", "1:0 ",
                                           "201:0", "1:0:201:0:0:0", "1:0:0:101:0:0", "1:-5",
                                           "1:NaN", "1:inf", "1:1e400", "1:1.", "1:.5",
                                           "::", "1:0:0:0:0:0:", "99999999999:0", "1:0\n",
                                           "1:100000000000000000", "1:0:0:0:0:0:9",
                                           "1:0:0:0:0:0:9/1", "1:0:0:0:0:0:9/11/20",
                                           "1:0:0:0:0:0:9/3/2", "1:0:0:0:0:0:9/-1/2",
                                           "1:0:0:0:0:0:99999999/1/1", "1:0:0:0:0:0:9/1/1:0"));

// ---- The puzzle of the day in the cloud ----------------------------------------------

TEST_F(ServicesFixture, ThePuzzleOfTheDayRidesInASeventhFieldOnlyOnceThereIsOne) {
    // Every older form still reads; the seventh field is read too.
    for (const char* older : {"3:10", "3:10:1:2:3", "3:10:1:2:3:4"}) {
        const CloudPayloadResult r = ParseCloudPayload(std::string_view(older));
        ASSERT_TRUE(r.progress) << older;
        EXPECT_FALSE(r.progress->daily);
    }
    const CloudPayloadResult seven = ParseCloudPayload(std::string_view("3:10:1:2:3:4:9855/3/7"));
    ASSERT_TRUE(seven.progress) << seven.problem;
    EXPECT_EQ(seven.progress->joy, 4);
    EXPECT_EQ(seven.progress->daily, (DailyCloud{9855, 3, 7}));
    EXPECT_EQ(BuildCloudPayload(3, "10", 1, 2, 3, 4, DailyCloud{9855, 3, 7}),
              "3:10:1:2:3:4:9855/3/7");

    // A player who never solved one uploads the six fields every version reads.
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 4);
    saved.GPGSave();
    Settle();
    ASSERT_EQ(gameServices.CommitCalls().size(), 1u);
    EXPECT_EQ(Text(gameServices.CommitCalls()[0].data), "0:0:0:0:0:4");

    // Another device is two days further on its streak: taken in quietly
    // (no prompts, no reload), and the union goes back up.
    ASSERT_TRUE(DailyRecord::RecordSolved(9853));
    gameServices.PutSavedGame("SavedGame", {Bytes("0:0:0:0:0:4:9855/3/5"), "", {}, {}});
    saved.GPGSync();
    Settle();
    EXPECT_EQ(DailyRecord::Streaks(9855).current, 3);
    EXPECT_EQ(DailyRecord::Streaks(9855).best, 5);
    EXPECT_EQ(Int(VemoData::ReviewReq), 0);
    EXPECT_FALSE(DailyRecord::RecordSolved(9855));
    ASSERT_EQ(gameServices.CommitCalls().size(), 2u);
    EXPECT_EQ(Text(gameServices.CommitCalls()[1].data), "0:0:0:0:0:4:9855/3/5");
}

TEST_F(ServicesFixture, OversizedCloudTextIsRefusedUnread) {
    const std::string huge(CloudPayloadLimit + 1, '1');
    const CloudPayloadResult result = ParseCloudPayload(huge);
    EXPECT_FALSE(result.progress);
    EXPECT_NE(result.problem.find("bytes"), std::string::npos);
}

// ---- The chains -------------------------------------------------------------------

TEST_F(ServicesFixture, FirstSyncWithAnEmptyCloudUploadsAndOpensTheMainMenu) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 4);
    SecurePlayerPrefs::SetString(VemoData::PlayedTime, "60000");
    clock.Advance(30);

    saved.GPGSync();
    Settle();

    ASSERT_EQ(gameServices.CommitCalls().size(), 1u);
    const auto& commit = gameServices.CommitCalls()[0];
    // The payload holds the time before this stretch, the metadata the new total.
    EXPECT_EQ(Text(commit.data), "0:60000:0:0:0:4");
    ASSERT_TRUE(commit.update.playedTime);
    EXPECT_EQ(commit.update.playedTime->TotalMilliseconds(), 90000);
    EXPECT_EQ(commit.update.description.value_or(""), "Saved Game at 5/2/2026 6:00:30 PM");
    EXPECT_EQ(SecurePlayerPrefs::GetString(VemoData::PlayedTime, "?"), "90000");
    EXPECT_EQ(VemoData::LoadedTime, clock.Now());
    EXPECT_EQ(gameServices.OpenCalls().size(), 2u);
    EXPECT_EQ(gameServices.OpenCalls()[0].strategy,
              clients::ConflictResolutionStrategy::UseLongestPlaytime);
    EXPECT_EQ(host.actions, (std::vector<std::string>{"banner", "load Main"}));
}

TEST_F(ServicesFixture, EveryFailureEndsInTheFinishingStep) {
    struct Case {
        const char* name;
        void (*script)(FakeGameServicesClient&);
        bool save;
    };
    const Case cases[] = {
        {"open fails",
         [](FakeGameServicesClient& g) { g.opens.Next(SavedGameRequestStatus::TimeoutError); },
         false},
        {"read fails",
         [](FakeGameServicesClient& g) { g.reads.Next(SavedGameRequestStatus::InternalError); },
         false},
        {"signed out", [](FakeGameServicesClient& g) { g.SetSignedIn(false); }, false},
        {"commit fails",
         [](FakeGameServicesClient& g) { g.commits.Next(SavedGameRequestStatus::InternalError); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameServices.SetSignedIn(true);
        c.script(gameServices);
        for (const char* scene : {"Init", "Main", "Play"}) {
            host.scene = scene;
            host.actions.clear();
            c.script(gameServices);
            c.save ? saved.GPGSave() : saved.GPGSync();
            Settle();
            if (std::string(scene) == "Init") {
                EXPECT_EQ(host.actions, (std::vector<std::string>{"banner", "load Main"}));
            } else if (std::string(scene) == "Main") {
                EXPECT_EQ(host.actions, (std::vector<std::string>{"send MainController LoadDone"}));
            } else {
                EXPECT_TRUE(host.actions.empty());
            }
        }
    }
}

// The cloud button's sync tells the player what it came to.
TEST_F(ServicesFixture, ASyncThePlayerAskedForTellsWhatItCameTo) {
    const struct {
        const char* name;
        const char* cloud;  // nullptr: no saved game yet
        SavedGameRequestStatus open, read, commit;
        const char* told;
    } cases[] = {
        {"empty cloud", nullptr, SavedGameRequestStatus::Success, SavedGameRequestStatus::Success,
         SavedGameRequestStatus::Success, CloudSave::SyncedTerm},
        {"the same progress", "0:0:0:0:0:4", SavedGameRequestStatus::Success,
         SavedGameRequestStatus::Success, SavedGameRequestStatus::Success,
         CloudSave::NothingNewTerm},
        {"this machine ahead", "0:0:0:0:0:2", SavedGameRequestStatus::Success,
         SavedGameRequestStatus::Success, SavedGameRequestStatus::Success, CloudSave::SyncedTerm},
        {"the cloud ahead", "5:0:0:0:0:4", SavedGameRequestStatus::Success,
         SavedGameRequestStatus::Success, SavedGameRequestStatus::Success,
         CloudSave::BroughtInTerm},
        {"damaged", "x:y", SavedGameRequestStatus::Success, SavedGameRequestStatus::Success,
         SavedGameRequestStatus::Success, CloudSave::DamagedTerm},
        {"open fails", "0:0:0:0:0:4", SavedGameRequestStatus::TimeoutError,
         SavedGameRequestStatus::Success, SavedGameRequestStatus::Success,
         CloudSave::UnreadableTerm},
        {"read fails", "0:0:0:0:0:4", SavedGameRequestStatus::Success,
         SavedGameRequestStatus::InternalError, SavedGameRequestStatus::Success,
         CloudSave::UnreadableTerm},
        {"write fails", "0:0:0:0:0:2", SavedGameRequestStatus::Success,
         SavedGameRequestStatus::Success, SavedGameRequestStatus::InternalError,
         CloudSave::NotWrittenTerm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.scene = "Main";
        SecurePlayerPrefs::SetInt(VemoData::ClearedLevel, 0);
        SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 4);
        gameServices.SetSignedIn(true);
        if (c.cloud) {
            gameServices.PutSavedGame("SavedGame", {Bytes(c.cloud), "", {}, {}});
        }
        gameServices.opens.Always(c.open);
        gameServices.reads.Always(c.read);
        gameServices.commits.Always(c.commit);
        std::vector<std::string> told;
        CloudSave::AwaitOutcome([&told](const char* term) { told.emplace_back(term); });
        saved.GPGSync();
        Settle();
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        // Told once: a later sync the player did not ask for says nothing.
        saved.GPGSync();
        Settle();
        EXPECT_EQ(told.size(), 1u);
    }
}

TEST_F(ServicesFixture, MergeOnTheMainMenuReloadsItToShowTheProgress) {
    host.scene = "Main";
    gameServices.PutSavedGame("SavedGame", {Bytes("5:100:0:0:0:0"), "", {}, {}});
    saved.GPGSync();
    Settle();
    EXPECT_EQ(Int(VemoData::ClearedLevel), 5);
    EXPECT_EQ(host.actions,
              (std::vector<std::string>{"send MainController LoadDone", "load Main"}));

    // On the play screen a merge goes back to the main menu.
    host.scene = "Play";
    host.actions.clear();
    gameServices.PutSavedGame("SavedGame", {Bytes("9:100:0:0:0:0"), "", {}, {}});
    saved.GPGSync();
    Settle();
    EXPECT_EQ(host.actions, (std::vector<std::string>{"load Main"}));
}

// A sync and a save asked before either is answered: each chain keeps the mode
// it was asked with. (The mode was once one flag read when an open came back,
// so the later request decided both: two writes, or two reads and no save.)
TEST_F(ServicesFixture, OverlappingSyncAndSaveEachDoTheirOwnWork) {
    const struct {
        bool saveFirst;
        const char* what;
    } cases[] = {{true, "save, then sync"}, {false, "sync, then save"}};
    for (const auto& c : cases) {
        SecurePlayerPrefs::DeleteAll();
        WriteFirstLaunchValues();
        clients::fakes::FakeGameServicesClient fresh;
        fresh.Initialize(clients::GameServicesConfiguration::Builder().EnableSavedGames().Build());
        fresh.Activate();
        fresh.SetSignedIn(true);
        // The cloud is ahead: a sync that reads it takes it and uploads nothing.
        fresh.PutSavedGame("SavedGame", {Bytes("9:100:9:9:9:9"), "", {}, {}});
        clients::ScopedClients use{{&fresh, &ads, &analytics, &share}};
        host.scene = "Play";
        if (c.saveFirst) {
            saved.GPGSave();
            saved.GPGSync();
        } else {
            saved.GPGSync();
            saved.GPGSave();
        }
        Settle();
        EXPECT_EQ(fresh.OpenCalls().size(), 2u) << c.what;
        EXPECT_EQ(fresh.ReadCalls().size(), 1u) << c.what;
        EXPECT_EQ(fresh.CommitCalls().size(), 1u) << c.what;
    }
}

// The store lost changes (a journal gone) and the cloud brings some back:
// the player hears which packs came back; the cloud never held the hints.
TEST_F(ServicesFixture, ProgressTheCloudBringsBackToADamagedStoreIsTold) {
    const struct {
        bool damaged;
        const char* cloud;
        StoreNotice::PackCounts told;
    } cases[] = {
        {true, "35:1000:0:0:0:12", {{LevelPack::JOURNEY, 35}, {LevelPack::JOY, 12}}},
        {true, "0:0:0:0:0:0", {}},        // nothing came back
        {false, "35:1000:0:0:0:12", {}},  // an ordinary merge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cloud) + (c.damaged ? " damaged" : ""));
        StoreNotice::TellRestored({});
        store = engine::MemoryPreferenceStore();
        if (c.damaged) {
            store.ReportDamage("3 saved changes of the last session are missing");
        }
        SecurePlayerPrefs::SetInt(VemoData::NumHint, 4);
        log.clear();
        gameServices.PutSavedGame("SavedGame", {Bytes(c.cloud), "", {}, {}});
        saved.GPGSync();
        Settle();
        EXPECT_EQ(StoreNotice::RestoredToTell(), c.told);
        const bool logged = std::any_of(log.begin(), log.end(), [](const std::string& l) {
            return l.find("the cloud brought back the cleared levels of JOURNEY 35, JOY 12") !=
                   std::string::npos;
        });
        EXPECT_EQ(logged, !c.told.empty());
        EXPECT_EQ(Int(VemoData::NumHint), 4);
    }
    StoreNotice::TellRestored({});
}

// Without any game-services client the cloud save is absent, not broken:
// every chain ends in its finishing step, so start-up still reaches the menu.
TEST_F(ServicesFixture, NoGameServicesClientEndsInTheFinishingStep) {
    clients::ScopedClients none{{nullptr, &ads, &analytics, &share}};
    host.scene = "Init";
    saved.GPGSync();
    EXPECT_EQ(host.actions, (std::vector<std::string>{"banner", "load Main"}));
    host.actions.clear();
    saved.GPGSave();
    EXPECT_EQ(host.actions, (std::vector<std::string>{"send MainController LoadDone"}));
}

TEST_F(ServicesFixture, TwoSavesASecondApartCountThatSecond) {
    SecurePlayerPrefs::SetString(VemoData::PlayedTime, "1000");
    host.scene = "Play";
    saved.GPGSave();
    Settle();
    clock.Advance(1.0);
    saved.GPGSave();
    Settle();
    ASSERT_EQ(gameServices.CommitCalls().size(), 2u);
    const auto first = *gameServices.CommitCalls()[0].update.playedTime;
    const auto second = *gameServices.CommitCalls()[1].update.playedTime;
    EXPECT_EQ((second - first).TotalMilliseconds(), 1000);
    EXPECT_EQ(SecurePlayerPrefs::GetString(VemoData::PlayedTime, "?"), "2000");
    EXPECT_EQ(Text(gameServices.CommitCalls()[1].data), "0:1000:0:0:0:0");
}

TEST_F(ServicesFixture, SelectionScreenOpensTheChosenOrANewSavedGame) {
    clock.SetUtcOffset(engine::TimeSpan::FromSeconds(2 * 3600));
    saved.isSaving = true;
    gameServices.selections.Next({SelectUIStatus::SavedGameSelected, "", {}});
    saved.OpenSavedGameUI();
    Settle();
    ASSERT_EQ(gameServices.SelectCalls().size(), 1u);
    const auto& select = gameServices.SelectCalls()[0];
    EXPECT_EQ(select.title, "Select saved game");
    EXPECT_EQ(select.maxEntries, 5u);
    EXPECT_TRUE(select.allowCreate);
    EXPECT_TRUE(select.allowDelete);
    ASSERT_EQ(gameServices.OpenCalls().size(), 1u);
    // "save" and the local-time mark's date: UTC ticks with the top bit set.
    const int64_t utcTicks = clock.Now().ticks - engine::TimeSpan::TicksPerHour * 2;
    const int64_t expected =
        static_cast<int64_t>(static_cast<uint64_t>(utcTicks) | 0x8000000000000000ULL);
    EXPECT_EQ(gameServices.OpenCalls()[0].fileName, "save" + std::to_string(expected));
    EXPECT_LT(expected, 0);
    // isSaving kept its value: the new game was written.
    EXPECT_EQ(gameServices.CommitCalls().size(), 1u);

    // A game picked while the last request was a write is read, not written
    // over: it holds another device's further progress, which comes here.
    gameServices.PutSavedGame("Other", {Bytes("0:0:0:0:0:9"), "", {}, {}});
    saved.isSaving = true;
    gameServices.selections.Next({SelectUIStatus::SavedGameSelected, "Other", {}});
    saved.OpenSavedGameUI();
    Settle();
    EXPECT_EQ(gameServices.OpenCalls().back().fileName, "Other");
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::ClearedJoyLevel, 0), 9);
    for (const auto& commit : gameServices.CommitCalls()) {
        EXPECT_NE(commit.game.fileName, "Other");
    }

    const size_t opened = gameServices.OpenCalls().size();
    gameServices.selections.Next({SelectUIStatus::UserClosedUI, "", {}});
    saved.OpenSavedGameUI();
    Settle();
    EXPECT_EQ(gameServices.OpenCalls().size(), opened);
}

// The new-game entry makes a game that holds the progress even when the last
// request was a read; a game picked is read then. A chooser that cannot open
// says why, and closing it says nothing.
TEST_F(ServicesFixture, TheChooserWritesANewGameAndSaysWhyItDidNotOpen) {
    SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 4);
    saved.isSaving = false;
    gameServices.selections.Next({SelectUIStatus::SavedGameSelected, "", {}});
    saved.OpenSavedGameUI();
    Settle();
    ASSERT_EQ(gameServices.CommitCalls().size(), 1u);
    EXPECT_EQ(gameServices.CommitCalls()[0].game.fileName.rfind("save", 0), 0u);
    const CloudPayloadResult written = ParseCloudPayload(gameServices.CommitCalls()[0].data);
    ASSERT_TRUE(written.progress) << written.problem;
    EXPECT_EQ(written.progress->joy, 4);

    gameServices.PutSavedGame("Other", {Bytes("0:0:0:0:0:9"), "", {}, {}});
    saved.isSaving = false;
    gameServices.selections.Next({SelectUIStatus::SavedGameSelected, "Other", {}});
    saved.OpenSavedGameUI();
    Settle();
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::ClearedJoyLevel, 0), 9);

    const struct {
        SelectUIStatus status;
        bool signedIn;
        const char* told;
    } cases[] = {{SelectUIStatus::UserClosedUI, true, nullptr},
                 {SelectUIStatus::UserClosedUI, false, CloudSave::ChooserNotSignedInTerm},
                 {SelectUIStatus::TimeoutError, true, CloudSave::ChooserUnavailableTerm}};
    for (const auto& c : cases) {
        host.actions.clear();
        gameServices.SetSignedIn(c.signedIn);
        gameServices.selections.Next({c.status, "", {}});
        saved.OpenSavedGameUI();
        Settle();
        const std::vector<std::string> want =
            c.told ? std::vector<std::string>{std::string("tell ") + c.told}
                   : std::vector<std::string>{};
        EXPECT_EQ(host.actions, want) << ToString(c.status) << (c.signedIn ? "" : ", signed out");
    }
}

// ---- The game leaving ---------------------------------------------------------------

// What the exit still waits for once the game is leaving: a chain under way
// runs to its end, save included when it brings the cloud cleared levels it
// lacks; a save that would bring only the playing time is left out.
struct LeavingCase {
    const char* name;
    const char* cloud;
    int localCleared;
    bool saveAsked;    // a level clear asked for a save (else a sync runs)
    int answersFirst;  // service answers run before the game starts leaving
    size_t commits;
    int cleared;  // "ClearedLevel" afterwards
};

class SavedGamesLeaving : public ServicesFixture,
                          public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(SavedGamesLeaving, WaitsOnlyForProgressTheCloudLacks) {
    const LeavingCase& c = GetParam();
    SecurePlayerPrefs::SetInt(VemoData::ClearedLevel, c.localCleared);
    // Always more time played here than the cloud knows of.
    SecurePlayerPrefs::SetString(VemoData::PlayedTime, "5000");
    gameServices.PutSavedGame("SavedGame", {Bytes(c.cloud), "", {}, {}});

    if (c.saveAsked) {
        saved.GPGSave();
    } else {
        saved.GPGSync();
    }
    for (int i = 0; i < c.answersFirst; ++i) {
        engine::MainThreadQueue::Main().RunPending();
    }
    saved.SetLeaving(true);
    Settle();

    // A sync is never cut short of its merge.
    EXPECT_EQ(gameServices.ReadCalls().size(), c.saveAsked ? 0u : 1u);
    EXPECT_EQ(Int(VemoData::ClearedLevel), c.cleared);
    EXPECT_EQ(gameServices.CommitCalls().size(), c.commits);
    if (c.commits > 0) {
        const CloudPayloadResult back =
            ParseCloudPayload(gameServices.SavedGame("SavedGame")->data);
        ASSERT_TRUE(back.progress) << back.problem;
        EXPECT_EQ(back.progress->journey, c.localCleared);
    }
    // And the leaving game starts no new synchronisation.
    const size_t opens = gameServices.OpenCalls().size();
    saved.GPGSync();
    Settle();
    EXPECT_EQ(gameServices.OpenCalls().size(), opens);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedGamesLeaving,
    ::testing::Values(
        LeavingCase{"SyncWithOnlyTimeNewSavesNothing", "10:1000", 10, false, 0, 0, 10},
        LeavingCase{"SyncReadBeforeLeavingWithOnlyTimeNew", "10:1000", 10, false, 1, 0, 10},
        LeavingCase{"SyncWithLevelsNewHereSaves", "10:1000", 12, false, 0, 1, 12},
        LeavingCase{"SyncWithTheCloudAheadMerges", "15:9000", 10, false, 0, 0, 15},
        LeavingCase{"SaveAskedBeforeLeavingIsCommitted", "10:1000", 11, true, 0, 1, 11}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SavedGamesText, DateTimeTextAndBinary) {
    EXPECT_EQ(GeneralDateTimeText(engine::DateTime::FromCivil(2026, 1, 9, 0, 5, 7)),
              "1/9/2026 12:05:07 AM");
    EXPECT_EQ(GeneralDateTimeText(engine::DateTime::FromCivil(2026, 12, 31, 12, 0, 0)),
              "12/31/2026 12:00:00 PM");
    // Year 1, local time ahead of UTC: the UTC ticks wrap below zero into the
    // top of the range, as the encoding keeps them within it.
    const int64_t wrapped =
        DateTimeBinary(engine::DateTime{0}, engine::TimeSpan::FromSeconds(3600));
    EXPECT_EQ(static_cast<uint64_t>(wrapped) & 0x3FFFFFFFFFFFFFFFULL,
              0x4000000000000000ULL - engine::TimeSpan::TicksPerHour);
}

}  // namespace
}  // namespace vemo
