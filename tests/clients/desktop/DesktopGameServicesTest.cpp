/*
 * Runs whole desktop clients against one cloud folder and checks what a player would notice:
 * signing in, saving and loading across machines, leaderboards, achievements, stored settings, and
 * links placed inside the folder. A test makes a client with Machine, starts an operation with a
 * callback, then calls Settle, which waits for the worker and empties the main-thread queue so
 * that the callback runs. Machines share the cloud folder and have a data folder each, so one
 * computer can play several. A saved game must be opened before it is committed, and the metadata
 * from that opening ties the commit to the version that was read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/desktop/DesktopGameServices.h"
#include "tests/clients/ClientsFixture.h"

namespace vemo::clients::desktop {
namespace {

namespace fs = std::filesystem;

// The helpers turn operations that answer by callback into calls that return a value. Their
// callbacks write to locals by reference, which holds only because each helper settles the client
// before it returns.
class DesktopServicesTest : public ClientsFixture {
protected:
    // The folder is named after the running test and the process, and emptied first. The cloud
    // folder below it is only named here, not created, so a test can put a file or a link in its
    // place before a client sees it.
    DesktopServicesTest()
        : root_(fs::path(VEMO_TEST_BINARY_DIR) / "desktop-services" /
                (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "-" + std::to_string(getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_);
        cloud = root_ / "cloud";
    }
    // Members are destroyed after this body has run, so without the resets both clients would
    // still be alive, worker threads included, while their folders are being deleted.
    ~DesktopServicesTest() override {
        clientA.reset();
        clientB.reset();
        fs::remove_all(root_);
    }

    // Reads the value of cloud at the moment of the call, so a test can point later machines
    // elsewhere by assigning to it. The client is returned initialized and activated but not
    // signed in. Two machines with the same player and different devices stand for one person with
    // two computers.
    std::unique_ptr<DesktopGameServices> Machine(
        const std::string& device, const std::string& player = "Alice",
        DesktopGameServices::Worker worker = DesktopGameServices::Worker::Thread) {
        const fs::path data = root_ / device;
        fs::create_directories(data);
        auto client = std::make_unique<DesktopGameServices>(
            data, ServicesSettings{cloud, player, device, {}, {}}, worker);
        client->Initialize(GameServicesConfiguration::Builder().EnableSavedGames().Build());
        client->Activate();
        return client;
    }
    // Waits for the worker, then delivers its results as a frame would.
    static void Settle(DesktopGameServices& client) {
        for (int i = 0; i < 4; ++i) {
            client.WaitIdle();
            Drain();
        }
    }
    static bool SignIn(DesktopGameServices& client) {
        std::optional<bool> result;
        client.Authenticate([&](bool ok) { result = ok; });
        Settle(client);
        // A callback that never came counts as a failed sign-in.
        return result.value_or(false);
    }
    // Opens, then commits `text` with `playedMs`; the commit's status.
    static SavedGameRequestStatus Save(DesktopGameServices& client, const std::string& text,
                                       int64_t playedMs, const std::string& name = "SavedGame") {
        std::optional<SavedGameMetadata> opened;
        client.OpenWithAutomaticConflictResolution(
            name, DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
            [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
                if (s == SavedGameRequestStatus::Success) {
                    opened = m;
                }
            });
        Settle(client);
        if (!opened) {
            return SavedGameRequestStatus::InternalError;
        }
        return Commit(client, *opened, text, playedMs);
    }
    // Takes the metadata from the caller rather than opening the game itself, so a test can commit
    // on top of a version it read earlier, even after another machine has written.
    static SavedGameRequestStatus Commit(DesktopGameServices& client, const SavedGameMetadata& game,
                                         const std::string& text, int64_t playedMs) {
        SavedGameMetadataUpdate update;
        update.playedTime = engine::TimeSpan::FromMilliseconds(static_cast<double>(playedMs));
        update.description = "Saved Game at now";
        std::optional<SavedGameRequestStatus> status;
        client.CommitUpdate(
            game, update, std::vector<uint8_t>(text.begin(), text.end()),
            [&](SavedGameRequestStatus s, const SavedGameMetadata&) { status = s; });
        Settle(client);
        return status.value_or(SavedGameRequestStatus::InternalError);
    }
    // Starts as a failure, so an operation that never answers cannot be taken for a success.
    struct Opened {
        SavedGameRequestStatus status = SavedGameRequestStatus::InternalError;
        SavedGameMetadata game;
        std::string text;
    };
    // Opening gives only the metadata; the bytes need a second request with it. The status is that
    // of the last step that ran, and the text stays empty when the opening failed.
    static Opened Load(DesktopGameServices& client, const std::string& name = "SavedGame") {
        Opened out;
        client.OpenWithAutomaticConflictResolution(
            name, DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
            [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
                out.status = s;
                out.game = m;
            });
        Settle(client);
        if (out.status != SavedGameRequestStatus::Success) {
            return out;
        }
        client.ReadBinaryData(out.game,
                              [&](SavedGameRequestStatus s, const std::vector<uint8_t>& data) {
                                  out.status = s;
                                  out.text.assign(data.begin(), data.end());
                              });
        Settle(client);
        return out;
    }

    fs::path root_;
    fs::path cloud;
    // Held here so that the destructor can end them before the folders go. Clients that a test
    // keeps in locals are gone by then, since the test body has already returned.
    std::unique_ptr<DesktopGameServices> clientA, clientB;
};

TEST_F(DesktopServicesTest, SignInNeedsAUsableFolderAndNoPanel) {
    clientA = Machine("d-a");
    EXPECT_TRUE(clientA->IsReachable());
    EXPECT_FALSE(clientA->IsAuthenticated());
    std::optional<bool> result;
    clientA->Authenticate([&](bool ok) { result = ok; });
    // Never from inside the call, only from the main-thread queue.
    clientA->WaitIdle();
    EXPECT_FALSE(result);
    Drain();
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_TRUE(clientA->IsAuthenticated());

    // A cloud folder that is a file, or lies under one: a clean failure.
    std::ofstream(root_ / "plain-file") << "x";
    // Neither place can become a folder: the first is already a file, and the second would need
    // that file as its parent.
    for (const fs::path& bad : {root_ / "plain-file", root_ / "plain-file" / "cloud"}) {
        cloud = bad;
        auto client = Machine("d-bad");
        EXPECT_FALSE(client->IsReachable());
        EXPECT_FALSE(SignIn(*client));
        EXPECT_FALSE(client->IsAuthenticated());
        EXPECT_FALSE(client->LastProblem().empty());
    }
}

TEST_F(DesktopServicesTest, OperationsRefuseASignedOutPlayerAndBadNames) {
    clientA = Machine("d-a");
    // The name is a good one here, so the refusal can only be about the missing sign-in.
    EXPECT_EQ(Load(*clientA).status, SavedGameRequestStatus::AuthenticationError);
    ASSERT_TRUE(SignIn(*clientA));
    // These would lead out of the saves folder or name no file. They are refused as bad input,
    // which is a different answer from a folder that cannot be used.
    for (const char* name : {"../SavedGame", "a/b", "", ".."}) {
        EXPECT_EQ(Load(*clientA, name).status, SavedGameRequestStatus::BadInputError) << name;
    }
    // A game that was not opened cannot be committed.
    SavedGameMetadata notOpen;
    notOpen.fileName = "SavedGame";
    EXPECT_EQ(Commit(*clientA, notOpen, "1:1", 1), SavedGameRequestStatus::BadInputError);
    // Refusing a name or a commit is no reason to set a file aside, so the folder for broken files
    // must not have appeared.
    EXPECT_FALSE(fs::exists(cloud / "broken"));
}

// The saved game passes from one machine to the other and back, with each side loading what the
// other wrote.
TEST_F(DesktopServicesTest, TwoMachinesOfOneAccountShareTheSavedGame) {
    clientA = Machine("d-a");
    clientB = Machine("d-b");
    ASSERT_TRUE(SignIn(*clientA));
    ASSERT_TRUE(SignIn(*clientB));
    // Nothing saved yet: an empty saved game opens.
    const Opened empty = Load(*clientB);
    EXPECT_EQ(empty.status, SavedGameRequestStatus::Success);
    EXPECT_TRUE(empty.text.empty());

    // What a write killed half-way left behind goes with this machine's next write.
    const fs::path saves = cloud / "accounts" / "alice" / "saves" / "SavedGame";
    fs::create_directories(saves);
    std::ofstream(saves / ".tmp-99-0-d-a.vsave") << "half";
    EXPECT_EQ(Save(*clientA, "3:1000:0:0:0:0", 1000), SavedGameRequestStatus::Success);
    EXPECT_FALSE(fs::exists(saves / ".tmp-99-0-d-a.vsave"));
    const Opened seen = Load(*clientB);
    EXPECT_EQ(seen.text, "3:1000:0:0:0:0");
    EXPECT_EQ(seen.game.totalTimePlayed.TotalMilliseconds(), 1000);
    EXPECT_EQ(seen.game.description, "Saved Game at now");
    // B builds on what it read: its write is the newer one.
    EXPECT_EQ(Commit(*clientB, seen.game, "4:900:0:0:0:0", 900), SavedGameRequestStatus::Success);
    EXPECT_EQ(Load(*clientA).text, "4:900:0:0:0:0");

    // Another account in the same folder has saved games of its own.
    auto bob = Machine("d-c", "Bob");
    ASSERT_TRUE(SignIn(*bob));
    EXPECT_TRUE(Load(*bob).text.empty());
}

TEST_F(DesktopServicesTest, WithoutAThreadResultsStillComeAtALaterFrame) {
    // The browser's client: the work is done within the call, but what it
    // reports still waits for the main-thread queue.
    clientA = Machine("d-a", "Alice", DesktopGameServices::Worker::Inline);
    clientB = Machine("d-b");
    std::optional<bool> signedIn;
    clientA->Authenticate([&](bool ok) { signedIn = ok; });
    // Tests whether the optional holds anything, not whether the sign-in worked. The work is over
    // by now, so a value here would mean that the callback ran inside the call, where a caller is
    // not ready for it.
    EXPECT_FALSE(signedIn);
    Drain();
    // Comparing with a filled optional fails both for a missing answer and for a refusal.
    ASSERT_EQ(signedIn, std::optional<bool>(true));
    ASSERT_TRUE(SignIn(*clientB));
    std::optional<SavedGameRequestStatus> opened;
    clientA->OpenWithAutomaticConflictResolution(
        "SavedGame", DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
        [&](SavedGameRequestStatus s, const SavedGameMetadata&) { opened = s; });
    EXPECT_FALSE(opened);
    // Drain without WaitIdle is enough for this client, because no thread is left to wait for.
    Drain();
    EXPECT_EQ(opened, std::optional(SavedGameRequestStatus::Success));
    // Its saves reach the folder like the threaded client's.
    EXPECT_EQ(Save(*clientA, "5:2000:0:0:0:0", 2000), SavedGameRequestStatus::Success);
    EXPECT_EQ(Load(*clientB).text, "5:2000:0:0:0:0");
    EXPECT_EQ(Save(*clientB, "6:3000:0:0:0:0", 3000), SavedGameRequestStatus::Success);
    EXPECT_EQ(Load(*clientA).text, "6:3000:0:0:0:0");
}

TEST_F(DesktopServicesTest, WritesThatCrossedKeepTheLongestPlayedTime) {
    clientA = Machine("d-a");
    clientB = Machine("d-b");
    ASSERT_TRUE(SignIn(*clientA));
    ASSERT_TRUE(SignIn(*clientB));
    // Both read the same version, then both write without seeing the other.
    const Opened a = Load(*clientA);
    const Opened b = Load(*clientB);
    EXPECT_EQ(Commit(*clientA, a.game, "10:5000:0:0:0:0", 5000), SavedGameRequestStatus::Success);
    EXPECT_EQ(Commit(*clientB, b.game, "2:7000:0:0:0:0", 7000), SavedGameRequestStatus::Success);
    // Neither write was built on the other, so the played time decides and 7000 ms beats 5000. A
    // must come to the same answer although it wrote the losing save itself; otherwise the two
    // machines would go on with different games.
    for (DesktopGameServices* client : {clientA.get(), clientB.get()}) {
        const Opened resolved = Load(*client);
        EXPECT_EQ(resolved.text, "2:7000:0:0:0:0");
        EXPECT_EQ(resolved.game.totalTimePlayed.TotalMilliseconds(), 7000);
    }
}

TEST_F(DesktopServicesTest, AFolderThatGoesAwayFailsTheOperationCleanly) {
    clientA = Machine("d-a");
    ASSERT_TRUE(SignIn(*clientA));
    // The game is opened while the folder is still there, so the commit below has valid metadata
    // and can fail only because of the folder.
    const Opened opened = Load(*clientA);
    ASSERT_EQ(opened.status, SavedGameRequestStatus::Success);
    fs::remove_all(cloud);
    // Only success is ruled out here; which error is given is left open.
    EXPECT_NE(Commit(*clientA, opened.game, "1:1", 1), SavedGameRequestStatus::Success);
    EXPECT_NE(Load(*clientA).status, SavedGameRequestStatus::Success);
    EXPECT_FALSE(clientA->IsReachable());
    // Not made again under the vanished share's place.
    EXPECT_FALSE(fs::exists(cloud));
}

TEST_F(DesktopServicesTest, LeaderboardListsEveryAccountWithItsBestScore) {
    clientA = Machine("d-a", "Alice");
    clientB = Machine("d-b", "Bob");
    // A third machine that spells the name in lower case. Both spellings give the same account
    // key, so it adds to the first player's entry and not a third one to the board.
    auto aliceLaptop = Machine("d-c", "alice");
    for (auto* c : {clientA.get(), clientB.get(), aliceLaptop.get()}) {
        ASSERT_TRUE(SignIn(*c));
    }
    // Returns what the callback said, or false if it never came.
    const auto report = [](DesktopGameServices& c, int64_t score) {
        std::optional<bool> ok;
        c.ReportScore(score, "leaderboard_cleared_level", [&](bool r) { ok = r; });
        Settle(c);
        return ok.value_or(false);
    };
    EXPECT_TRUE(report(*clientA, 120));
    // The report succeeds even though the score changes nothing: true means that it was handled,
    // not that there is a new best.
    EXPECT_TRUE(report(*clientA, 90));  // lower: the best stays
    EXPECT_TRUE(report(*clientB, 200));
    EXPECT_TRUE(report(*aliceLaptop, 130));
    std::vector<LeaderboardEntry> board;
    clientA->LoadLeaderboard("leaderboard_cleared_level",
                             [&](std::vector<LeaderboardEntry> e) { board = std::move(e); });
    Settle(*clientA);
    // Three machines give two entries, the highest first. The 130 is the better of 120 from one
    // machine and 130 from the other, and it counts as the player's own although the machine
    // asking reported only 120.
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].name, "Bob");
    EXPECT_EQ(board[0].score, 200);
    EXPECT_FALSE(board[0].self);
    EXPECT_EQ(board[1].score, 130);
    EXPECT_TRUE(board[1].self);

    // Achievements keep their first unlock time; partial progress unlocks nothing.
    const auto unlock = [](DesktopGameServices& c, const char* id, double progress) {
        c.ReportProgress(id, progress, {});
        Settle(c);
    };
    unlock(*clientA, "achievement_clear_100_levels", 100.0);
    // Taken before the clock moves on. The second report comes 60 seconds later and must leave
    // this time as it was.
    const int64_t first = clock.Now().ticks;
    clock.Advance(60);
    unlock(*clientA, "achievement_clear_100_levels", 100.0);
    unlock(*clientA, "achievement_clear_200_levels", 50.0);
    std::vector<AchievementEntry> unlocked;
    clientA->LoadAchievements([&](std::vector<AchievementEntry> e) { unlocked = std::move(e); });
    Settle(*clientA);
    // The achievement reported twice is listed once, and the one at 50.0 is not listed.
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_EQ(unlocked[0].id, "achievement_clear_100_levels");
    EXPECT_EQ(unlocked[0].unlockedTicks, first);
}

TEST_F(DesktopServicesTest, ResultsOfAClientThatIsGoneAreDropped) {
    clientA = Machine("d-a");
    bool called = false;
    clientA->Authenticate([&](bool) { called = true; });
    // The order matters: the result must already be waiting in the main-thread queue when the
    // client is destroyed. Drain then meets a result whose owner is gone and has to drop it, since
    // the callback may refer to things that no longer exist.
    clientA->WaitIdle();
    clientA.reset();
    Drain();
    EXPECT_FALSE(called);
}

TEST(DesktopServicesSettings, FileLinesOptionAndDefaults) {
    const fs::path data = fs::path(VEMO_TEST_BINARY_DIR) / ("settings-" + std::to_string(getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    std::vector<std::string> notes;
    // With an empty data folder and no option the defaults apply: a cloud folder inside the data
    // folder, some account name, and a device id that can serve as a file name.
    ServicesSettings first = LoadServicesSettings(data, {}, notes);
    EXPECT_EQ(first.cloudDir, data / "cloud");
    EXPECT_FALSE(first.accountName.empty());
    EXPECT_FALSE(NameProblem(first.deviceId));
    // The device id stays from one run to the next.
    EXPECT_EQ(LoadServicesSettings(data, {}, notes).deviceId, first.deviceId);

    // The string is split after \x01 because a hex escape takes every hex digit that follows, and
    // b, a and d are all hex digits. Six lines are written; the comment and the cloud folder are
    // fine, the other four are not.
    std::ofstream(data / ServicesSettingsFile) << "# mine\ncloud-dir=/srv/sync/vemo\n"
                                               << "account-name=\x01"
                                                  "bad\nbogus\ncolour=red\n"
                                               << "device-id=../x\n";
    // Cleared so that the count below covers this load alone.
    notes.clear();
    const ServicesSettings read = LoadServicesSettings(data, {}, notes);
    EXPECT_EQ(read.cloudDir, "/srv/sync/vemo");
    EXPECT_EQ(read.accountName, SystemUserName());
    EXPECT_NE(read.deviceId, "../x");
    // One note for each line that could not be used: the control character in the account name,
    // the line without an equals sign, the unknown key and the device id that is no plain name. A
    // line that is refused falls back to its default and does not stop the others from being read.
    EXPECT_EQ(notes.size(), 4u);
    // The command line wins.
    EXPECT_EQ(LoadServicesSettings(data, "/elsewhere", notes).cloudDir, "/elsewhere");

    DesktopGameServices client(data, read);
    std::string problem;
    // The empty name is refused before the good one is set, so the reload below can show only the
    // second.
    EXPECT_FALSE(client.SetAccountName("", problem));
    EXPECT_TRUE(client.SetAccountName("Zoë", problem)) << problem;
    notes.clear();
    const ServicesSettings renamed = LoadServicesSettings(data, {}, notes);
    EXPECT_EQ(renamed.accountName, "Zoë");
    // Storing a new name must keep the other settings in the file.
    EXPECT_EQ(renamed.cloudDir, "/srv/sync/vemo");
    fs::remove_all(data);
}

}  // namespace
}  // namespace vemo::clients::desktop

namespace vemo::clients::desktop {
namespace {

// The cloud folder is shared with a sync tool and other machines: a link put
// anywhere on a path inside it (an account, its saves, the broken/ folder)
// must not take a read or a write outside. The game reads nothing through
// it and writes nothing there; what lies outside stays as it was.
class CloudLinks : public DesktopServicesTest {
protected:
    // A folder outside the cloud folder, with a saved game in it to be merged.
    fs::path Outside() {
        // The planted save is made to win: version 50 and 999999 ms are far above anything these
        // tests write. If a client followed a link to it, its text would come out of Load, so a
        // missing "200:999999" shows that it was not read.
        const fs::path outside = root_ / "outside";
        fs::create_directories(outside / "saves" / "SavedGame");
        SavedGameFile planted;
        planted.name = "SavedGame";
        planted.version = 50;
        planted.playedMs = 999999;
        planted.writer = "Mallory";
        planted.device = "d-m";
        const std::string data = "200:999999:200:100:100:200";
        planted.data.assign(data.begin(), data.end());
        std::ofstream(outside / "saves" / "SavedGame" / "d-m.vsave") << FormatSavedGame(planted);
        std::ofstream(outside / "saves" / "SavedGame" / "d-m.vprofile") << "not a profile";
        return outside;
    }
    // Directory iteration has no fixed order, so the list is sorted to make two of them
    // comparable. A file added, removed or renamed outside shows up as a difference.
    static std::vector<std::string> Files(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            out.push_back(fs::relative(e.path(), dir).string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(CloudLinks, ALinkedFolderOnThePathIsNeitherReadNorWritten) {
    // The same folder is reached by a link at three depths, since checking only the last part of a
    // path would miss a link further up.
    const struct {
        const char* name;
        const char* link;    // inside the cloud folder
        const char* target;  // inside the outside folder
    } cases[] = {
        {"the account's saves", "accounts/alice/saves", "saves"},
        {"the account", "accounts/alice", "saves/SavedGame"},
        {"one saved game", "accounts/alice/saves/SavedGame", "saves/SavedGame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing. The client of the case before has already been reset, so
        // no one is using the folders that are removed here.
        fs::remove_all(root_);
        const fs::path outside = Outside();
        // Creates only the parents, because the last part of the path has to be free for the link.
        fs::create_directories((cloud / c.link).parent_path());
        fs::create_directories(cloud / "accounts" / "bob");
        fs::create_directory_symlink(outside / c.target, cloud / c.link);
        const auto before = Files(outside);

        clientA = Machine("d-a");
        // Whether the sign-in or the save works is not asserted. What counts is that nothing from
        // outside is read and nothing out there changes.
        SignIn(*clientA);
        const Opened seen = Load(*clientA);
        EXPECT_EQ(seen.text.find("200:999999"), std::string::npos) << seen.text;
        Save(*clientA, "1:10:0:0:0:1", 10);
        // Ends the client before the outside folder is listed, so that it cannot still be at work
        // during the comparison.
        clientA.reset();
        EXPECT_EQ(Files(outside), before);
        // The link must also not have been replaced by a real folder of the same name.
        EXPECT_TRUE(fs::is_symlink(cloud / c.link));
    }
}

TEST_F(CloudLinks, ALinkedBrokenFolderTakesNothingAside) {
    const fs::path outside = Outside();
    fs::create_directories(cloud / "accounts" / "alice" / "saves" / "SavedGame");
    // This file cannot be parsed, so loading would normally move it to broken/, and here that is a
    // link to the outside folder.
    std::ofstream(cloud / "accounts" / "alice" / "saves" / "SavedGame" / "d-x.vsave") << "junk";
    fs::create_directory_symlink(outside, cloud / "broken");
    const auto before = Files(outside);
    clientA = Machine("d-a");
    ASSERT_TRUE(SignIn(*clientA));
    // A file that can be neither read nor moved must not keep the player from opening the saved
    // game.
    EXPECT_EQ(Load(*clientA).status, SavedGameRequestStatus::Success);
    EXPECT_EQ(Files(outside), before);
    // The unreadable file stays where it is rather than leave the folder.
    EXPECT_TRUE(fs::exists(cloud / "accounts" / "alice" / "saves" / "SavedGame" / "d-x.vsave"));
}

}  // namespace
}  // namespace vemo::clients::desktop
