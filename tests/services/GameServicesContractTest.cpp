// What every game-services back end promises the game, run against each of
// them: the in-memory fake the other tests script, and the desktop's cloud
// folder, and a vemo-server process reached over HTTP. Sign-in, saved games opened,
// read and committed with their versions, a conflict between two devices
// settled by the longest played time, score and achievement reports that can
// be repeated, and failures that end the cloud save in its finishing step.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/FirstLaunch.h"
#include "core/VemoData.h"
#include "platform/clients/AccountClient.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/desktop/DesktopGameServices.h"
#include "platform/clients/fakes/FakeAnalyticsClient.h"
#include "platform/clients/fakes/FakeGameServicesClient.h"
#include "platform/clients/fakes/FakeMobileAdsClient.h"
#include "platform/clients/fakes/FakeShareSheet.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/Services.h"
#include "services/SavedGames.h"
#include "tests/services/ServicesFixture.h"
#ifdef VEMO_SERVER_BINARY
#include "platform/clients/desktop/CurlTransport.h"
#include "platform/clients/desktop/ServerGameServices.h"
#include "tests/server/ServerFixture.h"
#endif

namespace vemo {
namespace {

namespace fs = std::filesystem;
using clients::GameServicesClient;
using clients::SavedGameMetadata;
using clients::SavedGameRequestStatus;

// Copies the characters of `text` and nothing after them, so no closing zero reaches a saved game
// and "" becomes an empty vector.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The fake: another device's save is a conflict its next open meets.
struct FakeBack {
    clients::fakes::FakeGameServicesClient client;
    GameServicesClient& Services() { return client; }
    clients::AccountClient& Account() { return client; }
    // Runs the main thread's queue until it is empty, so a callback that posts another one still
    // gets its answer. The limit of 20 passes ends the loop should something keep posting for
    // ever.
    void Settle() {
        for (int i = 0; i < 20 && !engine::MainThreadQueue::Main().Empty(); ++i) {
            engine::MainThreadQueue::Main().RunPending();
        }
    }
    // Another device of the player opens `name`, and later commits to it
    // from what it saw then: met by this device's next open as a conflict.
    void OtherDeviceOpens(const std::string& name) { otherName = name; }
    // Uses the name the last OtherDeviceOpens left, so that call has to come first. The conflict
    // is only handed to the fake here; it shows at the next open of that name, which is why
    // nothing is settled.
    void OtherDeviceCommits(std::string_view text, double playedMs) {
        client.AddCloudConflict(
            otherName, {Bytes(text), "", engine::TimeSpan::FromMilliseconds(playedMs), {}});
    }
    // Carries the game's name from OtherDeviceOpens to OtherDeviceCommits, whose own arguments
    // don't say which game is meant.
    std::string otherName;
};

// What the two real back ends share: a folder of their own per test, this
// device's client (`client`, of the Derived back end) and another device's
// (`other`) that opens a game and later commits to it from what it saw then.
template <class Derived, class Client>
struct TwoDevices {
    // The test's name alone is the same for every back end of the typed suite, so `kind` keeps
    // their folders apart and the process id keeps parallel runs apart:
    // "contract-server-4242-ReportsCanBeRepeatedAndKeepTheBest". It asks for the running test, so
    // an object can be made only while one runs. The path is only worked out here; Folder makes
    // the directories.
    explicit TwoDevices(const std::string& kind)
        : root(fs::path(VEMO_TEST_BINARY_DIR) /
               ("contract-" + kind + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {}
    // The Derived part, with its `client`, is already gone when this runs, so once `other` is
    // dropped no client is left on the folders being removed. The error code keeps a failed
    // removal from throwing out of a destructor.
    ~TwoDevices() {
        other.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Can be called again for the same device, as create_directories accepts a folder that is
    // there. Derived classes call it while initialising their members, which works because `root`
    // belongs to the base and is built before them.
    fs::path Folder(const std::string& device) {
        fs::create_directories(root / device);
        return root / device;
    }
    // `client` is declared in Derived, because each back end builds it with other arguments;
    // Self() lets the shared code reach it.
    GameServicesClient& Services() { return Self().client; }
    clients::AccountClient& Account() { return Self().client; }
    // Each round first lets both clients finish their work and then runs the callbacks that work
    // queued. A callback may start the next request, which only the following round waits for, so
    // a chain of open, read and commit needs several rounds. Eight is the fixed limit: a longer
    // chain would be left half done.
    void Settle() {
        for (int i = 0; i < 8; ++i) {
            Self().client.WaitIdle();
            if (other) {
                other->WaitIdle();
            }
            engine::MainThreadQueue::Main().RunPending();
        }
    }
    // The other device, made, signs in and opens `name`.
    void OtherDeviceStarts(std::unique_ptr<Client> device, const std::string& name) {
        // A test may call this again for another game. The new client is then already built when
        // the assignment destroys the earlier one.
        other = std::move(device);
        other->Initialize(clients::GameServicesConfiguration::Builder().EnableSavedGames().Build());
        other->Activate();
        // The answer is dropped: a failed sign-in here would show only later, when the test finds
        // the wrong text kept. Settling before the open matters, since a client that is still
        // signing in could be refused its saved game.
        other->Authenticate([](bool) {});
        Settle();
        other->OpenWithAutomaticConflictResolution(
            name, clients::DataSource::ReadCacheOrNetwork,
            clients::ConflictResolutionStrategy::UseLongestPlaytime,
            [this](SavedGameRequestStatus, const SavedGameMetadata& game) { otherGame = game; });
        Settle();
    }
    // Commits from the metadata kept in `otherGame` without opening the game again. If this device
    // has committed in between, the version is therefore an old one, and that is what makes the
    // conflict. OtherDeviceStarts has to come first, as `other` is null until then.
    void OtherDeviceCommits(std::string_view text, double playedMs) {
        clients::SavedGameMetadataUpdate update;
        update.playedTime = engine::TimeSpan::FromMilliseconds(playedMs);
        other->CommitUpdate(otherGame, update, Bytes(text), {});
        Settle();
    }

    fs::path root;
    std::unique_ptr<Client> other;
    // What the other device saw at its last open, kept stale on purpose until OtherDeviceCommits
    // uses it.
    SavedGameMetadata otherGame;

private:
    // Valid because Derived inherits from TwoDevices<Derived>. It must not be used in this class's
    // constructor or destructor, when the Derived members don't exist.
    Derived& Self() { return static_cast<Derived&>(*this); }
};

// The cloud folder: another device is a second machine of the same player
// writing to the same folder.
struct DesktopBack : TwoDevices<DesktopBack, clients::desktop::DesktopGameServices> {
    DesktopBack() : TwoDevices("") {}
    // Drops the second device before `client`, which is destroyed after this body; the base
    // removes the folders last.
    ~DesktopBack() { other.reset(); }
    // Both devices name the same "cloud" folder and the same player, but each has its own data
    // folder and device id. The shared folder is the only way a save passes between them.
    clients::desktop::DesktopGameServices client{Folder("d-this"),
                                                 {root / "cloud", "Sam", "d-this", {}, {}}};
    void OtherDeviceOpens(const std::string& name) {
        OtherDeviceStarts(
            std::make_unique<clients::desktop::DesktopGameServices>(
                Folder("d-other"),
                clients::desktop::ServicesSettings{root / "cloud", "Sam", "d-other", {}, {}}),
            name);
    }
};

#ifdef VEMO_SERVER_BINARY
// A vemo-server on 127.0.0.1: another device is a second data folder joined
// to the same account with a one-time link code.
struct ServerBack : TwoDevices<ServerBack, clients::desktop::ServerGameServices> {
    ServerBack() : TwoDevices("server-") {}
    // After this body `client` is destroyed, and then the base removes the folders, the server's
    // data among them. The server has to be gone by then, so it is dropped here and not left to
    // the member order.
    ~ServerBack() {
        other.reset();
        server.reset();
    }
    // The order of these three members matters: the address needs the port of a started server,
    // and the client needs the address.
    std::unique_ptr<servertest::ServerProcess> server = Start(root);
    std::string url = "http://127.0.0.1:" + std::to_string(server->Port());
    clients::desktop::ServerGameServices client{
        Folder("d-this"), {root / "cloud", "Sam", "d-this", {}, url}, url};

    // Static, as it runs while the members are still being initialised. Emptying `at` first keeps
    // accounts of an earlier run with the same process id out of this one. It has to happen before
    // `client` makes its own folder under the same root, or that folder would be wiped too.
    static std::unique_ptr<servertest::ServerProcess> Start(const fs::path& at) {
        std::error_code ec;
        fs::remove_all(at, ec);
        fs::create_directories(at / "server");
        return std::make_unique<servertest::ServerProcess>(at / "server");
    }
    // This device must have signed in already: the first line of its token file is what allows it
    // to ask for a link code. Each call links afresh and overwrites the second device's token
    // file.
    void OtherDeviceOpens(const std::string& name) {
        std::ifstream in(root / "d-this" / clients::desktop::ServerTokenFile);
        std::string token;
        std::getline(in, token);
        const auto code = clients::desktop::CallServer(url, "POST", "/v1/link-codes", token, "");
        // Sent without a token, so the code alone tells the server which account to join.
        const auto joined = clients::desktop::CallServer(
            url, "POST", "/v1/link", "",
            nlohmann::json{{"code", code.body.value("code", "")}}.dump());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the second client is built on the folder. That client then finds a token and an
        // account there and has no reason to make an account of its own.
        std::ofstream(Folder("d-other") / clients::desktop::ServerTokenFile)
            << joined.body.value("token", "") << "\n"
            << joined.body.value("account", "") << "\n";
        OtherDeviceStarts(
            std::make_unique<clients::desktop::ServerGameServices>(
                Folder("d-other"),
                clients::desktop::ServicesSettings{root / "cloud", "Sam", "d-other", {}, url}, url),
            name);
    }
};
#endif

// Runs each test once for every type in Backs. The helpers turn the callback interface into plain
// calls: start the request, let back.Settle() deliver the answer, return it. Their callbacks write
// to local variables, so the answer has to arrive within Settle.
template <class Back>
class GameServicesContract : public ::testing::Test {
protected:
    // The queue and VemoData's state belong to the whole process, so they are cleared before a
    // test as well as after it. The members are built before this body runs, so the first-launch
    // values go to this test's own `store`, and the loaded time comes from the manual clock.
    GameServicesContract() {
        engine::MainThreadQueue::Main().Clear();
        VemoData::ResetRuntimeState();
        WriteFirstLaunchValues();
        VemoData::LoadedTime = clock.Now();
    }
    // Runs while `back` is still alive: callbacks left in the queue are thrown away before the
    // client they may refer to is destroyed.
    ~GameServicesContract() override {
        SavedGames::Instance().SetHost(nullptr);
        engine::MainThreadQueue::Main().Clear();
        VemoData::ResetRuntimeState();
    }
    GameServicesClient& Services() { return back.Services(); }
    // Left to the tests and not done in the constructor, so that one of them can try to sign in
    // without it.
    void SetUpClient() {
        Services().Initialize(
            clients::GameServicesConfiguration::Builder().EnableSavedGames().Build());
        Services().Activate();
    }
    // A callback that never came counts as a failed sign-in.
    bool SignIn() {
        std::optional<bool> result;
        Services().Authenticate([&](bool ok) { result = ok; });
        back.Settle();
        return result.value_or(false);
    }
    std::pair<SavedGameRequestStatus, SavedGameMetadata> Open(const std::string& name) {
        // Starts as an error, so an open that is never answered can't pass for a success.
        std::pair<SavedGameRequestStatus, SavedGameMetadata> got{
            SavedGameRequestStatus::InternalError, {}};
        Services().OpenWithAutomaticConflictResolution(
            name, clients::DataSource::ReadCacheOrNetwork,
            clients::ConflictResolutionStrategy::UseLongestPlaytime,
            [&](SavedGameRequestStatus s, const SavedGameMetadata& game) {
                got = {s, game};
            });
        back.Settle();
        return got;
    }
    // Tells a failed read (nullopt) from a saved game with nothing in it ("").
    std::optional<std::string> Read(const SavedGameMetadata& game) {
        std::optional<std::string> text;
        Services().ReadBinaryData(game,
                                  [&](SavedGameRequestStatus s, const std::vector<uint8_t>& d) {
                                      if (s == SavedGameRequestStatus::Success) {
                                          text = std::string(d.begin(), d.end());
                                      }
                                  });
        back.Settle();
        return text;
    }
    // The played time travels beside the text as metadata. The back end settles conflicts by it
    // and never has to read it out of `text`.
    bool Commit(const SavedGameMetadata& game, std::string_view text, double playedMs) {
        bool ok = false;
        clients::SavedGameMetadataUpdate update;
        update.playedTime = engine::TimeSpan::FromMilliseconds(playedMs);
        Services().CommitUpdate(game, update, Bytes(text),
                                [&](SavedGameRequestStatus s, const SavedGameMetadata&) {
                                    ok = s == SavedGameRequestStatus::Success;
                                });
        back.Settle();
        return ok;
    }
    // Opens `name` and commits `text` to it; the commit's success.
    bool Save(const std::string& name, std::string_view text, double playedMs) {
        const auto [status, game] = Open(name);
        return status == SavedGameRequestStatus::Success && Commit(game, text, playedMs);
    }
    // Opens the game anew each time, so it also meets a conflict that is waiting. A game never
    // saved gives "", a failed open gives nullopt.
    std::optional<std::string> Load(const std::string& name) {
        const auto [status, game] = Open(name);
        return status == SavedGameRequestStatus::Success ? Read(game) : std::nullopt;
    }

    // `services` holds pointers to the store and the clock, so both are declared before it. `back`
    // comes last and is therefore destroyed first, while the services it may use are still in
    // place.
    engine::MemoryPreferenceStore store;
    engine::ManualClock clock{engine::DateTime::FromCivil(2026, 5, 2, 18, 0, 0)};
    engine::ScopedServices services{&clock, &store};
    Back back;
};

#ifdef VEMO_SERVER_BINARY
using Backs = ::testing::Types<FakeBack, DesktopBack, ServerBack>;
#else
using Backs = ::testing::Types<FakeBack, DesktopBack>;
#endif
// Puts the back end into the test's name, as in GameServicesContract/Fake, in place of a bare
// index. Any type but the first two is called "Server", so a new back end needs its own branch.
class BackNames {
public:
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, FakeBack>      ? "Fake"
               : std::is_same_v<T, DesktopBack> ? "DesktopFolder"
                                                : "Server";
    }
};
TYPED_TEST_SUITE(GameServicesContract, Backs, BackNames);

TYPED_TEST(GameServicesContract, SignInNeedsTheSetUpAndThenHolds) {
    EXPECT_FALSE(this->SignIn());
    EXPECT_FALSE(this->Services().IsAuthenticated());
    this->SetUpClient();
    EXPECT_TRUE(this->SignIn());
    EXPECT_TRUE(this->Services().IsAuthenticated());
}

TYPED_TEST(GameServicesContract, SignedOutEverySavedGameAndReportFails) {
    this->SetUpClient();
    EXPECT_NE(this->Open("SavedGame").first, SavedGameRequestStatus::Success);
    std::optional<bool> reported;
    this->Services().ReportScore(5, "leaderboard", [&](bool ok) { reported = ok; });
    this->back.Settle();
    // An optional without a value isn't equal to false, so this also proves that the callback was
    // called.
    EXPECT_EQ(reported, false);
}

TYPED_TEST(GameServicesContract, ASavedGameReadsBackTheLastVersionCommitted) {
    this->SetUpClient();
    ASSERT_TRUE(this->SignIn());
    EXPECT_EQ(this->Load("SavedGame"), "");  // nothing saved yet
    ASSERT_TRUE(this->Save("SavedGame", "1:1000", 1000));
    const auto [status, game] = this->Open("SavedGame");
    ASSERT_EQ(status, SavedGameRequestStatus::Success);
    EXPECT_EQ(game.totalTimePlayed.TotalMilliseconds(), 1000);
    EXPECT_EQ(this->Read(game), "1:1000");
    ASSERT_TRUE(this->Commit(game, "2:2000", 2000));
    // A commit closes the game: it is opened again to be read or written.
    EXPECT_EQ(this->Read(game), std::nullopt);
    // The refused commit must leave no trace: the load below still finds "2:2000" and not
    // "3:3000".
    EXPECT_FALSE(this->Commit(game, "3:3000", 3000));
    EXPECT_EQ(this->Load("SavedGame"), "2:2000");
}

// This device's save has played 1000 ms. Against 5000 ms the other device's text wins, against 500
// ms this one's stays, though the other was committed later both times. So neither the last writer
// nor the local device wins by default.
TYPED_TEST(GameServicesContract, AConflictKeepsTheLongestPlayedTime) {
    const struct {
        double otherMs;
        const char* kept;
    } cases[] = {{5000, "other"}, {500, "mine"}};
    this->SetUpClient();
    ASSERT_TRUE(this->SignIn());
    for (const auto& c : cases) {
        // Both devices start from the same version: neither saw the other's.
        const std::string name = std::string("Game") + c.kept;
        // The order makes the conflict: the other device opens, this one saves, then the other
        // commits from its older view. The load at the end is the open that has to settle it.
        this->back.OtherDeviceOpens(name);
        ASSERT_TRUE(this->Save(name, "mine", 1000));
        this->back.OtherDeviceCommits("other", c.otherMs);
        EXPECT_EQ(this->Load(name), c.kept) << "other device played " << c.otherMs << " ms";
    }
}

TYPED_TEST(GameServicesContract, ReportsCanBeRepeatedAndKeepTheBest) {
    this->SetUpClient();
    ASSERT_TRUE(this->SignIn());
    std::vector<bool> results;
    const auto note = [&](bool ok) { results.push_back(ok); };
    // The second 5 is a plain repeat and the 3 is worse than the best. Both must be answered with
    // success, and the board must still say 5.
    for (int64_t score : {5, 5, 3}) {
        this->Services().ReportScore(score, "leaderboard_cleared_level", note);
    }
    for (int i = 0; i < 2; ++i) {
        this->Services().ReportProgress("achievement_clear_100_levels", 100.0, note);
    }
    this->back.Settle();
    // Three scores and two achievement reports make five answers, each true. They are all sent
    // before the one Settle, so reports that overlap are covered too.
    EXPECT_EQ(results, std::vector<bool>(5, true));
    std::vector<clients::LeaderboardEntry> board;
    std::vector<clients::AchievementEntry> unlocked;
    this->back.Account().LoadLeaderboard("leaderboard_cleared_level",
                                         [&](auto entries) { board = std::move(entries); });
    this->back.Account().LoadAchievements([&](auto entries) { unlocked = std::move(entries); });
    this->back.Settle();
    ASSERT_EQ(board.size(), 1u);
    EXPECT_TRUE(board[0].self);
    EXPECT_EQ(board[0].score, 5);
    EXPECT_EQ(board[0].name, this->back.Account().PlayerName());
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_EQ(unlocked[0].id, "achievement_clear_100_levels");
}

TYPED_TEST(GameServicesContract, EveryCloudSaveChainEndsInItsFinishingStep) {
    // Signed out every open fails; signed in the chain reads, merges and
    // uploads. Either way start-up moves on and the menu drops its overlay.
    const struct {
        bool signIn;
        std::string scene;
        std::vector<std::string> last;
    } cases[] = {
        {false, "Init", {"banner", "load Main"}},
        {false, "Main", {"send MainController LoadDone"}},
        {true, "Init", {"banner", "load Main"}},
        {true, "Main", {"send MainController LoadDone"}},
    };
    this->SetUpClient();
    for (const auto& c : cases) {
        // The signed-out cases come first in the table because nothing here signs out again. The
        // first signed-in case signs in and the next one finds that done.
        if (c.signIn && !this->Services().IsAuthenticated()) {
            ASSERT_TRUE(this->SignIn());
        }
        clients::fakes::FakeMobileAdsClient ads;
        clients::fakes::FakeAnalyticsClient analytics;
        clients::fakes::FakeShareSheet share;
        clients::ScopedClients use{{&this->Services(), &ads, &analytics, &share}};
        RecordingHost host;
        host.scene = c.scene;
        SavedGames::Instance().SetHost(&host);
        // false runs the sync chain, true the save chain; both must end in the same steps.
        for (bool save : {false, true}) {
            host.actions.clear();
            save ? SavedGames::Instance().GPGSave() : SavedGames::Instance().GPGSync();
            this->back.Settle();
            // Guards the iterator arithmetic below, which would start before the vector if fewer
            // steps were recorded than expected. Only the tail is compared, so the steps before it
            // may differ between chains.
            ASSERT_GE(host.actions.size(), c.last.size()) << c.scene << " save " << save;
            EXPECT_EQ(
                std::vector<std::string>(host.actions.end() - c.last.size(), host.actions.end()),
                c.last)
                << c.scene << " signed in " << c.signIn << " save " << save;
            // Sets the scene again, so that the save pass starts from the same place as the sync
            // pass.
            host.scene = c.scene;
        }
        // `host` is a local of this loop, so SavedGames has to let go of it before the case ends.
        SavedGames::Instance().SetHost(nullptr);
    }
}

}  // namespace
}  // namespace vemo
