// The game's side of the server: two data folders (two devices) sync one
// account's saved game, scores and achievements through a real server, and a
// device whose server is gone fails cleanly and keeps its place.
#include <fstream>

#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/desktop/ServerGameServices.h"
#include "platform/engine/MainThreadQueue.h"
#include "tests/server/ServerFixture.h"

namespace {

using namespace vemo::servertest;

class ServerClientTest : public ServerTest {};

using vemo::clients::GameServicesConfiguration;
using vemo::clients::SavedGameMetadata;
using vemo::clients::SavedGameMetadataUpdate;
using vemo::clients::SavedGameRequestStatus;
using vemo::clients::desktop::ServerGameServices;
using vemo::clients::desktop::ServicesSettings;

class Device {
public:
    Device(const fs::path& dir, const std::string& url, const std::string& name) : dir_(dir) {
        fs::create_directories(dir);
        ServicesSettings settings{dir / "cloud", name, "d-" + name, {}, {}};
        client_ = std::make_unique<ServerGameServices>(dir, settings, url);
        client_->Initialize(GameServicesConfiguration::Builder().EnableSavedGames().Build());
        client_->Activate();
    }
    // Waits for the worker and runs the answers, as the next frames would,
    // until a chain of calls (a sign-in afresh takes two) has ended.
    void Settle() {
        do {
            client_->WaitIdle();
        } while (vemo::engine::MainThreadQueue::Main().RunPending() > 0);
    }
    bool SignIn() {
        bool ok = false;
        client_->Authenticate([&](bool success) { ok = success; });
        Settle();
        return ok;
    }
    // Open, read, commit: the cloud save's round.
    std::string Sync(const std::string& newData, int64_t playedMs,
                     SavedGameRequestStatus* commitStatus = nullptr) {
        SavedGameMetadata open;
        SavedGameRequestStatus status = SavedGameRequestStatus::InternalError;
        client_->OpenWithAutomaticConflictResolution(
            "SavedGame", vemo::clients::DataSource::ReadCacheOrNetwork,
            vemo::clients::ConflictResolutionStrategy::UseLongestPlaytime,
            [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
                status = s;
                open = m;
            });
        Settle();
        if (status != SavedGameRequestStatus::Success) {
            if (commitStatus) {
                *commitStatus = status;
            }
            return "<open failed>";
        }
        std::string read;
        client_->ReadBinaryData(open, [&](SavedGameRequestStatus, const std::vector<uint8_t>& d) {
            read.assign(d.begin(), d.end());
        });
        Settle();
        SavedGameMetadataUpdate update;
        update.playedTime = vemo::engine::TimeSpan::FromMilliseconds(static_cast<double>(playedMs));
        client_->CommitUpdate(open, update, std::vector<uint8_t>(newData.begin(), newData.end()),
                              [&](SavedGameRequestStatus s, const SavedGameMetadata&) {
                                  if (commitStatus) {
                                      *commitStatus = s;
                                  }
                              });
        Settle();
        return read;
    }
    std::string Token() {
        std::ifstream in(dir_ / vemo::clients::desktop::ServerTokenFile);
        std::string token;
        std::getline(in, token);
        return token;
    }
    ServerGameServices& Client() { return *client_; }

private:
    fs::path dir_;
    std::unique_ptr<ServerGameServices> client_;
};

TEST_F(ServerClientTest, TwoDevicesOfOneAccountSyncThroughTheServer) {
    const std::string url = "http://127.0.0.1:" + std::to_string(server_->Port());
    Device a(dir_ / "a", url, "Alice");
    ASSERT_TRUE(a.SignIn());
    EXPECT_EQ(a.Sync("A1", 1000), "");

    // The second device joins with a one-time code shown on the first.
    const std::string code = Call("POST", "/v1/link-codes", a.Token()).body.value("code", "");
    const Reply joined = Call("POST", "/v1/link", "", json{{"code", code}}.dump());
    ASSERT_EQ(joined.status, 200);
    fs::create_directories(dir_ / "b");
    std::ofstream(dir_ / "b" / vemo::clients::desktop::ServerTokenFile)
        << joined.body["token"].get<std::string>() << "\n"
        << joined.body["account"].get<std::string>() << "\n";
    Device b(dir_ / "b", url, "Alice");
    ASSERT_TRUE(b.SignIn());
    EXPECT_EQ(b.Token(), joined.body["token"]);  // signed in as Alice, no new account
    EXPECT_EQ(b.Sync("B2", 2000), "A1");
    EXPECT_EQ(a.Sync("A3", 3000), "B2");

    bool reported = false;
    b.Client().ReportScore(42, "total", [&](bool ok) { reported = ok; });
    b.Settle();
    EXPECT_TRUE(reported);
    std::vector<vemo::clients::LeaderboardEntry> board;
    a.Client().LoadLeaderboard("total", [&](auto rows) { board = std::move(rows); });
    a.Settle();
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].score, 42);
    EXPECT_TRUE(board[0].self);
}

TEST_F(ServerClientTest, AGoneServerFailsCleanlyAndTheNextStartSyncs) {
    const std::string url = "http://127.0.0.1:" + std::to_string(server_->Port());
    {
        Device a(dir_ / "a", url, "Alice");
        ASSERT_TRUE(a.SignIn());
        EXPECT_EQ(a.Sync("A1", 1000), "");
    }
    server_->Stop();
    {
        Device offline(dir_ / "a", url, "Alice");
        EXPECT_FALSE(offline.SignIn());
        SavedGameRequestStatus status = SavedGameRequestStatus::Success;
        offline.Sync("lost?", 5000, &status);
        EXPECT_NE(status, SavedGameRequestStatus::Success);
        EXPECT_FALSE(offline.Client().LastProblem().empty());
    }
    server_ = std::make_unique<ServerProcess>(dir_ / "server-data-again");
    // Same data folder, same token, a server that came back (a fresh one
    // here: it no longer knows the device, so the game signs in afresh).
    Device again(dir_ / "a", "http://127.0.0.1:" + std::to_string(server_->Port()), "Alice");
    EXPECT_TRUE(again.SignIn());
    EXPECT_EQ(again.Sync("A2", 2000), "");
}

}  // namespace
