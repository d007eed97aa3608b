// The game-services client: sign-in, leaderboard, achievements and the cloud
// saved games. Every callback runs on the main thread, at the start of a frame
// after the call that asked for it, never from inside that call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/SavedGameMetadata.h"
#include "platform/clients/SavedGameStatus.h"

namespace vemo::clients {

class GameServicesClient {
public:
    using SignInCallback = std::function<void(bool success)>;
    using ReportCallback = std::function<void(bool success)>;
    using OpenCallback =
        std::function<void(SavedGameRequestStatus status, const SavedGameMetadata& game)>;
    using ReadCallback =
        std::function<void(SavedGameRequestStatus status, const std::vector<uint8_t>& data)>;
    using CommitCallback =
        std::function<void(SavedGameRequestStatus status, const SavedGameMetadata& game)>;
    using SelectCallback =
        std::function<void(SelectUIStatus status, const SavedGameMetadata& game)>;

    virtual ~GameServicesClient() = default;

    // Set-up, once per run, before anything else.
    virtual void Initialize(const GameServicesConfiguration& configuration) = 0;
    virtual void SetDebugLogEnabled(bool enabled) = 0;
    // Makes this client the one the platform's social features go through.
    virtual void Activate() = 0;

    // Whether the services can be reached now without the network (a back
    // end of local or synced files): start-up signs in when the network is
    // reachable or this says yes.
    virtual bool ReachableWithoutNetwork() const { return false; }
    // Why the services last failed (for the log); empty when nothing did.
    virtual std::string LastProblem() const { return {}; }

    // Signs the local player in (the services may show their own screen).
    virtual void Authenticate(SignInCallback callback) = 0;
    virtual bool IsAuthenticated() const = 0;

    virtual void ReportScore(int64_t score, const std::string& leaderboardId,
                             ReportCallback callback) = 0;
    // Progress in percent; 100 unlocks the achievement.
    virtual void ReportProgress(const std::string& achievementId, double progress,
                                ReportCallback callback) = 0;
    virtual void ShowLeaderboardUI(const std::string& leaderboardId) = 0;
    virtual void ShowAchievementsUI() = 0;

    // Opens (creating when absent) the saved game of that name. When the
    // device's copy and the cloud's disagree, the strategy picks the one kept.
    virtual void OpenWithAutomaticConflictResolution(const std::string& fileName, DataSource source,
                                                     ConflictResolutionStrategy strategy,
                                                     OpenCallback callback) = 0;
    // The data of an open saved game (empty when nothing was saved yet).
    virtual void ReadBinaryData(const SavedGameMetadata& game, ReadCallback callback) = 0;
    // Writes data and metadata of an open saved game and closes it.
    virtual void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                              std::vector<uint8_t> data, CommitCallback callback) = 0;
    // The selection screen; the callback gets the chosen game's metadata (an
    // empty file name for "new saved game").
    virtual void ShowSelectSavedGameUI(const std::string& title, unsigned maxEntries,
                                       bool allowCreate, bool allowDelete,
                                       SelectCallback callback) = 0;
};

}  // namespace vemo::clients
