// The game services over a vemo-server (server/README.md): the same account,
// saved games, leaderboard and achievements as the cloud folder, kept by a
// server that many players share. The first sign-in creates the account
// silently; its token is kept in "server-token" in the data folder (readable
// by the player only). Every call runs on the client's worker thread over
// libcurl, results are delivered on the main-thread queue; when the server
// cannot be reached the call fails cleanly and the game goes on (the next
// sync brings what this one could not).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/clients/AccountClient.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/desktop/ServicesSettings.h"
#include "platform/clients/desktop/ServicesWorker.h"

namespace vemo::clients::desktop {

inline constexpr const char* ServerTokenFile = "server-token";

// One answer of the server: status 0 when it could not be reached.
struct ServerReply {
    long status = 0;
    nlohmann::json body;
};

// A blocking HTTP call with bounded time and size (worker threads only).
ServerReply CallServer(const std::string& baseUrl, const std::string& method,
                       const std::string& path, const std::string& token, const std::string& body);

class ServerGameServices final : public GameServicesClient, public AccountClient {
public:
    enum class Worker { Thread, Inline };
    ServerGameServices(std::filesystem::path dataDir, ServicesSettings settings,
                       std::string serverUrl, Worker worker = Worker::Thread);
    ~ServerGameServices() override;
    ServerGameServices(const ServerGameServices&) = delete;
    ServerGameServices& operator=(const ServerGameServices&) = delete;

    const std::string& ServerUrl() const { return url_; }
    // A server on this machine (a loopback address) needs no network.
    bool ReachableWithoutNetwork() const override;
    std::string LastProblem() const override;
    void WaitIdle();

    // AccountClient
    void SetScreens(AccountScreens screens) override { screens_ = std::move(screens); }
    const AccountScreens& GetScreens() const { return screens_; }
    std::string PlayerName() const override { return settings_.accountName; }
    RenameRefusal Rename(const std::string& name, std::string& problem) override;
    void LoadLeaderboard(const std::string& leaderboardId,
                         std::function<void(std::vector<LeaderboardEntry>)> done) override;
    void LoadAchievements(std::function<void(std::vector<AchievementEntry>)> done) override;
    void LoadSavedGames(std::function<void(std::vector<SavedGameMetadata>)> done) override;
    void DeleteSavedGame(const std::string& fileName, std::function<void(bool)> done) override;

    // GameServicesClient
    void Initialize(const GameServicesConfiguration& configuration) override;
    void SetDebugLogEnabled(bool) override {}
    void Activate() override { activated_ = true; }
    void Authenticate(SignInCallback callback) override;
    bool IsAuthenticated() const override { return authenticated_; }
    void ReportScore(int64_t score, const std::string& leaderboardId,
                     ReportCallback callback) override;
    void ReportProgress(const std::string& achievementId, double progress,
                        ReportCallback callback) override;
    void ShowLeaderboardUI(const std::string& leaderboardId) override;
    void ShowAchievementsUI() override;
    void OpenWithAutomaticConflictResolution(const std::string& fileName, DataSource source,
                                             ConflictResolutionStrategy strategy,
                                             OpenCallback callback) override;
    void ReadBinaryData(const SavedGameMetadata& game, ReadCallback callback) override;
    void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                      std::vector<uint8_t> data, CommitCallback callback) override;
    void ShowSelectSavedGameUI(const std::string& title, unsigned maxEntries, bool allowCreate,
                               bool allowDelete, SelectCallback callback) override;

private:
    struct OpenCopy {
        uint64_t version = 0;
        int64_t playedMs = 0;
        std::string description;
        int64_t modifiedMs = 0;
        std::vector<uint8_t> data;
    };
    void Run(std::function<std::function<void()>()> job);
    // Worker side: a call with the account's token; notes a failure.
    ServerReply Call(const std::string& method, const std::string& path,
                     const nlohmann::json& body = nullptr);
    bool SignInOnWorker(const std::string& name);
    void Note(const std::string& problem);

    std::filesystem::path dataDir_;
    ServicesSettings settings_;
    std::string url_;
    AccountScreens screens_;
    bool initialised_ = false;
    bool savedGames_ = false;
    bool activated_ = false;
    bool authenticated_ = false;

    mutable std::mutex stateMutex_;
    std::string lastProblem_;
    // Worker only.
    std::string token_;
    std::string account_;
    std::map<std::string, OpenCopy> open_;

    // Last, so that it ends (finishing what was asked) before the rest.
    ServicesWorker worker_;
};

}  // namespace vemo::clients::desktop
