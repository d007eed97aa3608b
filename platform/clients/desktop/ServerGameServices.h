// The game services over a vemo-server (server/README.md): the same account,
// saved games, leaderboard and achievements as the cloud folder, kept by a
// server that many players share. The first sign-in creates the account
// silently; its token is kept in "server-token" in the data folder (readable
// by the player only; in a browser, the page's own storage). Calls go one at
// a time through the transport (libcurl on the desktop, fetch in a browser)
// and their results are delivered on the main thread; when the server cannot
// be reached the call fails cleanly and the game goes on (the next sync
// brings what this one could not).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/clients/AccountClient.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/desktop/ServerTransport.h"
#include "platform/clients/desktop/ServicesSettings.h"

namespace vemo::clients::desktop {

inline constexpr const char* ServerTokenFile = "server-token";

class ServerGameServices final : public GameServicesClient, public AccountClient {
public:
    enum class Worker { Thread, Inline };
    // Over libcurl (desktop only: CurlTransport.cpp).
    ServerGameServices(std::filesystem::path dataDir, ServicesSettings settings,
                       std::string serverUrl, Worker worker = Worker::Thread);
    ServerGameServices(std::filesystem::path dataDir, ServicesSettings settings,
                       std::string serverUrl, std::unique_ptr<ServerTransport> transport);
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
    bool LinksDevices() const override { return true; }
    void RequestLinkCode(std::function<void(LinkAnswer)> done) override;
    // Joined, the device's token and services.cfg name the account and this
    // server, and the services are signed in as it.
    void UseLinkCode(const std::string& code, std::function<void(LinkAnswer)> done) override;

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
    using Reply = std::function<void(const ServerReply&)>;
    // A call with the account's token; notes a failure, then `done`.
    void Call(const std::string& method, const std::string& path, const nlohmann::json& body,
              Reply done);
    void SignIn(const std::string& name, std::function<void(bool)> done);
    // Keeps a token the server gave this device; false (noted) when it
    // could not be stored.
    bool KeepToken(const std::string& token, const std::string& account);
    void Note(const std::string& problem);
    // Posts `deliver` for the next frame (answers never come inside a call).
    static void Later(std::function<void()> deliver);

    std::filesystem::path dataDir_;
    ServicesSettings settings_;
    std::string url_;
    AccountScreens screens_;
    bool initialised_ = false;
    bool savedGames_ = false;
    bool activated_ = false;
    bool authenticated_ = false;
    bool reachable_ = true;  // the last call had an answer
    std::string lastProblem_;
    std::string token_;
    std::string account_;
    std::map<std::string, OpenCopy> open_;

    // Last, so that it ends (finishing what was asked) before the rest.
    std::unique_ptr<ServerTransport> transport_;
};

}  // namespace vemo::clients::desktop
