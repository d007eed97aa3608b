// FOR TESTS ONLY: an in-memory game-services client that tests script. It
// never ships: the game's own build does not link it.
//
// It behaves like the real services where a test relies on it: sign-in fails
// unless the client was initialised and activated first, and takes effect
// when its callback is delivered; reports and saved-game operations
// fail while the player is signed out; a saved game must be open to be read
// or committed, and a commit closes it; an open meets a scripted conflict and
// keeps the version with the longest played time. Results come from the
// scripts below (success by default, on the next drain) and every call is
// recorded with its arguments and the engine-clock time it was made.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clients/AccountClient.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/fakes/CallTime.h"
#include "platform/clients/fakes/FakeScheduler.h"
#include "platform/clients/fakes/ScriptedResults.h"

namespace vemo::clients::fakes {

class FakeGameServicesClient final : public GameServicesClient, public AccountClient {
public:
    struct StoredGame {
        std::vector<uint8_t> data;
        std::string description;
        engine::TimeSpan playedTime;
        engine::DateTime lastModified;
    };
    // What the player does on the selection screen: closes it, or picks a
    // saved game by name (an empty name is "new saved game"), after deleting
    // the listed games when deleting is allowed.
    struct Selection {
        SelectUIStatus status = SelectUIStatus::UserClosedUI;
        std::string fileName;
        std::vector<std::string> deleted;
    };

    struct ScoreReport {
        int64_t score;
        std::string leaderboardId;
        CallTime time;
    };
    struct ProgressReport {
        std::string achievementId;
        double progress;
        CallTime time;
    };
    struct OpenCall {
        std::string fileName;
        DataSource source;
        ConflictResolutionStrategy strategy;
        CallTime time;
    };
    struct ReadCall {
        SavedGameMetadata game;
        CallTime time;
    };
    struct CommitCall {
        SavedGameMetadata game;
        SavedGameMetadataUpdate update;
        std::vector<uint8_t> data;
        CallTime time;
    };
    struct SelectCall {
        std::string title;
        unsigned maxEntries;
        bool allowCreate;
        bool allowDelete;
        CallTime time;
    };

    // --- scripts -----------------------------------------------------------
    ScriptedResults<bool> signIns{true};
    // Score and achievement reports alike.
    ScriptedResults<bool> reports{true};
    ScriptedResults<SavedGameRequestStatus> opens{SavedGameRequestStatus::Success};
    ScriptedResults<SavedGameRequestStatus> reads{SavedGameRequestStatus::Success};
    ScriptedResults<SavedGameRequestStatus> commits{SavedGameRequestStatus::Success};
    ScriptedResults<Selection> selections{Selection{}};

    // Whether the services say they can be reached without the network.
    bool reachableWithoutNetwork = false;

    // The player's state, set directly (no callback).
    void SetSignedIn(bool signedIn) { authenticated_ = signedIn; }
    void PutSavedGame(const std::string& fileName, StoredGame game);
    // Another device's version of the saved game, met by the next open.
    void AddCloudConflict(const std::string& fileName, StoredGame game);
    std::optional<StoredGame> SavedGame(const std::string& fileName) const;
    bool IsOpen(const std::string& fileName) const { return openGames_.contains(fileName); }
    // Achievements whose 100 % report succeeded, and the best score per board.
    const std::set<std::string>& UnlockedAchievements() const { return unlocked_; }
    std::optional<int64_t> BestScore(const std::string& leaderboardId) const;

    FakeScheduler& Scheduler() { return scheduler_; }

    // --- what the game did ---------------------------------------------------
    // Operation names in call order ("Initialize", "Authenticate", ...).
    const std::vector<std::string>& Calls() const { return calls_; }
    const std::optional<GameServicesConfiguration>& Configuration() const { return configuration_; }
    std::optional<bool> DebugLogEnabled() const { return debugLog_; }
    bool Activated() const { return activated_; }
    const std::vector<CallTime>& SignInCalls() const { return signInCalls_; }
    const std::vector<ScoreReport>& ScoreReports() const { return scoreReports_; }
    const std::vector<ProgressReport>& ProgressReports() const { return progressReports_; }
    const std::vector<std::string>& LeaderboardScreens() const { return leaderboardScreens_; }
    size_t AchievementScreens() const { return achievementScreens_; }
    const std::vector<OpenCall>& OpenCalls() const { return openCalls_; }
    const std::vector<ReadCall>& ReadCalls() const { return readCalls_; }
    const std::vector<CommitCall>& CommitCalls() const { return commitCalls_; }
    const std::vector<SelectCall>& SelectCalls() const { return selectCalls_; }

    // --- GameServicesClient ----------------------------------------------------
    void Initialize(const GameServicesConfiguration& configuration) override;
    void SetDebugLogEnabled(bool enabled) override;
    void Activate() override;
    void Authenticate(SignInCallback callback) override;
    bool IsAuthenticated() const override { return authenticated_; }
    bool ReachableWithoutNetwork() const override { return reachableWithoutNetwork; }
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

    // --- AccountClient ----------------------------------------------------------
    // The one player of the fake: the leaderboard lists this name alone, with
    // its best score. Names follow the services' rules; `renameSaves` = false
    // makes an acceptable name fail as a store that cannot write does.
    bool renameSaves = true;
    const AccountScreens& Screens() const { return screens_; }
    void SetScreens(AccountScreens screens) override { screens_ = std::move(screens); }
    std::string PlayerName() const override { return playerName_; }
    RenameRefusal Rename(const std::string& name, std::string& problem) override;
    void LoadLeaderboard(const std::string& leaderboardId,
                         std::function<void(std::vector<LeaderboardEntry>)> done) override;
    void LoadAchievements(std::function<void(std::vector<AchievementEntry>)> done) override;
    void LoadSavedGames(std::function<void(std::vector<SavedGameMetadata>)> done) override;
    void DeleteSavedGame(const std::string& fileName, std::function<void(bool)> done) override;

private:
    // The status a saved-game operation ends with: the scripted one, or the
    // failure the services would give whatever was scripted.
    SavedGameRequestStatus Effective(SavedGameRequestStatus scripted) const;
    SavedGameMetadata MetadataOf(const std::string& fileName, bool isOpen) const;

    std::optional<GameServicesConfiguration> configuration_;
    std::optional<bool> debugLog_;
    bool activated_ = false;
    bool authenticated_ = false;

    std::map<std::string, StoredGame> games_;
    std::map<std::string, StoredGame> conflicts_;
    std::set<std::string> openGames_;
    std::set<std::string> unlocked_;
    std::map<std::string, int64_t> bestScores_;
    std::string playerName_ = "Player";
    AccountScreens screens_;

    std::vector<std::string> calls_;
    std::vector<CallTime> signInCalls_;
    std::vector<ScoreReport> scoreReports_;
    std::vector<ProgressReport> progressReports_;
    std::vector<std::string> leaderboardScreens_;
    size_t achievementScreens_ = 0;
    std::vector<OpenCall> openCalls_;
    std::vector<ReadCall> readCalls_;
    std::vector<CommitCall> commitCalls_;
    std::vector<SelectCall> selectCalls_;

    // Last member: destroyed first, so no delivery outlives the state above.
    FakeScheduler scheduler_;
};

}  // namespace vemo::clients::fakes
