// The game services on a desktop: a local account whose saved games,
// leaderboard scores and achievements live in the cloud folder (CloudFiles.h).
// Signing in needs no panel: it succeeds when the folder is usable and fails
// cleanly when it is not (missing, read-only, a share that went away).
//
// All file work runs on one worker thread of the client, in call order;
// every result is posted to the main-thread queue and delivered at the start
// of a later frame, never from inside the call, so the frame keeps its
// budget while a sync runs. Results of a client that is gone are dropped.
// Where there are no threads (a browser tab, whose cloud folder is in the
// page's memory) the work runs within the call instead, and the results are
// still delivered at the start of a later frame.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clients/AccountClient.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/desktop/CloudFiles.h"
#include "platform/clients/desktop/ServicesSettings.h"
#include "platform/clients/desktop/ServicesWorker.h"

namespace vemo::clients::desktop {

using clients::AchievementEntry;
using clients::LeaderboardEntry;

class DesktopGameServices final : public GameServicesClient, public AccountClient {
public:
    // Where the game's own screens take over what the services would show.
    using Screens = AccountScreens;

    enum class Worker { Thread, Inline };
    DesktopGameServices(std::filesystem::path dataDir, ServicesSettings settings,
                        Worker worker = Worker::Thread);
    ~DesktopGameServices() override;
    DesktopGameServices(const DesktopGameServices&) = delete;
    DesktopGameServices& operator=(const DesktopGameServices&) = delete;

    // ---- The account (main thread) -------------------------------------------
    const std::string& AccountName() const { return settings_.accountName; }
    // A new name for this player: kept in the settings file; the saved games
    // and scores from now on are those of that name's account (the old
    // account's files stay in the folder). False with the reason.
    bool SetAccountName(const std::string& name, std::string& problem);
    const std::filesystem::path& CloudDir() const { return settings_.cloudDir; }
    const std::string& DeviceId() const { return settings_.deviceId; }
    // The cloud folder was usable at the last look (start-up's reachability).
    bool IsReachable() const;
    // The cloud folder is the desktop services' whole reach: usable, they
    // are reachable whatever the network says.
    bool ReachableWithoutNetwork() const override { return IsReachable(); }
    // Why the last operation failed, for the log and the settings panel.
    std::string LastProblem() const override;

    void SetScreens(Screens screens) override { screens_ = std::move(screens); }
    const Screens& GetScreens() const { return screens_; }

    // ---- AccountClient (results on the main thread) ---------------------------
    std::string PlayerName() const override { return settings_.accountName; }
    RenameRefusal Rename(const std::string& name, std::string& problem) override;
    void LoadLeaderboard(const std::string& leaderboardId,
                         std::function<void(std::vector<LeaderboardEntry>)> done) override;
    void LoadAchievements(std::function<void(std::vector<AchievementEntry>)> done) override;
    void LoadSavedGames(std::function<void(std::vector<SavedGameMetadata>)> done) override;
    void DeleteSavedGame(const std::string& fileName, std::function<void(bool)> done) override;

    // Blocks until the worker has done everything asked so far (shut-down,
    // tests, benchmarks); the results are then waiting on the main queue.
    void WaitIdle();

    // ---- GameServicesClient ----------------------------------------------------
    void Initialize(const GameServicesConfiguration& configuration) override;
    void SetDebugLogEnabled(bool enabled) override { debugLog_ = enabled; }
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
    // What a job needs of the account, copied at the call.
    struct Who {
        std::string name;
        std::string key;
        std::string device;
    };
    Who Current() const;
    // Runs `job` on the worker; `job` returns the main-thread delivery.
    void Run(std::function<std::function<void()>()> job);
    // Worker side.
    bool CheckFolder(bool create = false);
    void Note(const std::string& problem);
    std::optional<ProfileFile> OwnProfile(const Who& who);
    bool WriteProfile(const Who& who, const ProfileFile& profile);
    static SavedGameMetadata MetadataOf(const SavedGameFile& file, bool isOpen);

    std::filesystem::path dataDir_;
    ServicesSettings settings_;
    CloudFolder folder_;
    Screens screens_;
    bool initialised_ = false;
    bool savedGames_ = false;
    bool activated_ = false;
    bool debugLog_ = false;
    bool authenticated_ = false;

    // Shared with the worker.
    mutable std::mutex stateMutex_;
    bool reachable_ = false;
    std::string lastProblem_;
    // Worker only: the copies opened and not yet committed, by account and name.
    std::map<std::pair<std::string, std::string>, SavedGameFile> open_;

    // Last, so that it ends (finishing what was asked) before the rest.
    ServicesWorker worker_;
};

}  // namespace vemo::clients::desktop
