/*
 * Acts out the game services on maps and sets held in memory. A scripted operation notes its call
 * and takes its scripted result at once, then leaves the rest to the scheduler. Sign-in, set-up
 * and stored games are therefore checked when the result is delivered, not when the call is made.
 * Saved games go through open, then read or commit, with openGames_ deciding what is allowed; the
 * account calls at the end list or change the same state on the next drain, without scripts,
 * except that Rename answers directly.
 */
#include "platform/clients/fakes/FakeGameServicesClient.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Services.h"

namespace vemo::clients::fakes {

void FakeGameServicesClient::PutSavedGame(const std::string& fileName, StoredGame game) {
    // Replaces a game already stored under this name, and leaves openGames_ as it is.
    games_[fileName] = std::move(game);
}

void FakeGameServicesClient::AddCloudConflict(const std::string& fileName, StoredGame game) {
    // One conflict is kept for each name: a second one added before the next open replaces the
    // first.
    conflicts_[fileName] = std::move(game);
}

std::optional<FakeGameServicesClient::StoredGame> FakeGameServicesClient::SavedGame(
    const std::string& fileName) const {
    const auto found = games_.find(fileName);
    if (found == games_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<int64_t> FakeGameServicesClient::BestScore(const std::string& leaderboardId) const {
    const auto found = bestScores_.find(leaderboardId);
    if (found == bestScores_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void FakeGameServicesClient::Initialize(const GameServicesConfiguration& configuration) {
    calls_.emplace_back("Initialize");
    configuration_ = configuration;
}

void FakeGameServicesClient::SetDebugLogEnabled(bool enabled) {
    calls_.emplace_back("SetDebugLogEnabled");
    debugLog_ = enabled;
}

void FakeGameServicesClient::Activate() {
    calls_.emplace_back("Activate");
    activated_ = true;
}

void FakeGameServicesClient::Authenticate(SignInCallback callback) {
    calls_.emplace_back("Authenticate");
    signInCalls_.push_back(CallTime::Now());
    // The result is taken here but the set-up is checked at delivery, so a sign-in asked before
    // Activate() still succeeds if Activate() is called before the drain that delivers it.
    const auto scripted = signIns.Take();
    scheduler_.Schedule(scripted.when,
                        [this, ok = scripted.result, callback = std::move(callback)] {
                            // The services refuse a sign-in before the client is set up.
                            const bool success = ok && configuration_.has_value() && activated_;
                            // A failed sign-in does not sign out a player who was already signed
                            // in.
                            if (success) {
                                authenticated_ = true;
                            }
                            if (callback) {
                                callback(success);
                            }
                        });
}

void FakeGameServicesClient::ReportScore(int64_t score, const std::string& leaderboardId,
                                         ReportCallback callback) {
    calls_.emplace_back("ReportScore");
    scoreReports_.push_back({score, leaderboardId, CallTime::Now()});
    // Shares one script with ReportProgress, so results go to scores and achievements in the order
    // the two kinds of report are made.
    const auto scripted = reports.Take();
    scheduler_.Schedule(scripted.when, [this, ok = scripted.result, score, leaderboardId,
                                        callback = std::move(callback)] {
        // The sign-in is checked at delivery: a report made while signed out succeeds if a sign-in
        // has been delivered before it.
        const bool success = ok && authenticated_ && !leaderboardId.empty();
        if (success) {
            // The first score is stored as it is, even a negative one, since it is not compared
            // with zero. Later ones only raise it: 50 followed by 30 stays 50, and a further 70
            // makes it 70.
            auto [entry, inserted] = bestScores_.emplace(leaderboardId, score);
            if (!inserted) {
                entry->second = std::max(entry->second, score);
            }
        }
        if (callback) {
            callback(success);
        }
    });
}

void FakeGameServicesClient::ReportProgress(const std::string& achievementId, double progress,
                                            ReportCallback callback) {
    calls_.emplace_back("ReportProgress");
    progressReports_.push_back({achievementId, progress, CallTime::Now()});
    const auto scripted = reports.Take();
    scheduler_.Schedule(scripted.when, [this, ok = scripted.result, achievementId, progress,
                                        callback = std::move(callback)] {
        const bool success = ok && authenticated_ && !achievementId.empty();
        // A partial report can succeed without unlocking: 99.9 calls back with true and leaves
        // unlocked_ alone, while 100 or more adds the id. Repeating it changes nothing, as a set
        // holds an id once.
        if (success && progress >= 100.0) {
            unlocked_.insert(achievementId);
        }
        if (callback) {
            callback(success);
        }
    });
}

void FakeGameServicesClient::ShowLeaderboardUI(const std::string& leaderboardId) {
    calls_.emplace_back("ShowLeaderboardUI");
    // Recorded whether or not the player is signed in.
    leaderboardScreens_.push_back(leaderboardId);
}

void FakeGameServicesClient::ShowAchievementsUI() {
    calls_.emplace_back("ShowAchievementsUI");
    ++achievementScreens_;
}

// The first failure found wins: a scripted failure, then a signed-out player, then saved games not
// enabled. A signed-out player on a client without saved games therefore gets AuthenticationError,
// not BadInputError.
SavedGameRequestStatus FakeGameServicesClient::Effective(SavedGameRequestStatus scripted) const {
    if (scripted != SavedGameRequestStatus::Success) {
        return scripted;
    }
    if (!authenticated_) {
        return SavedGameRequestStatus::AuthenticationError;
    }
    if (!configuration_ || !configuration_->SavedGamesEnabled()) {
        // Saved games were not asked for when the client was set up.
        return SavedGameRequestStatus::BadInputError;
    }
    return SavedGameRequestStatus::Success;
}

// Takes the open state from the caller instead of reading openGames_. For a name that is not
// stored, only the name and that flag are filled in and the other fields keep their defaults.
SavedGameMetadata FakeGameServicesClient::MetadataOf(const std::string& fileName,
                                                     bool isOpen) const {
    SavedGameMetadata metadata;
    metadata.fileName = fileName;
    metadata.isOpen = isOpen;
    if (const auto found = games_.find(fileName); found != games_.end()) {
        metadata.description = found->second.description;
        metadata.totalTimePlayed = found->second.playedTime;
        metadata.lastModifiedTimestamp = found->second.lastModified;
    }
    return metadata;
}

void FakeGameServicesClient::OpenWithAutomaticConflictResolution(
    const std::string& fileName, DataSource source, ConflictResolutionStrategy strategy,
    OpenCallback callback) {
    calls_.emplace_back("OpenWithAutomaticConflictResolution");
    openCalls_.push_back({fileName, source, strategy, CallTime::Now()});
    const auto scripted = opens.Take();
    scheduler_.Schedule(scripted.when, [this, scripted = scripted.result, fileName, strategy,
                                        callback = std::move(callback)] {
        auto status = Effective(scripted);
        if (status == SavedGameRequestStatus::Success && fileName.empty()) {
            status = SavedGameRequestStatus::BadInputError;
        }
        // Leaves before the conflict is looked up, so a failed open keeps it for the next
        // successful one.
        if (status != SavedGameRequestStatus::Success) {
            if (callback) {
                callback(status, SavedGameMetadata{});
            }
            return;
        }
        if (auto conflict = conflicts_.find(fileName); conflict != conflicts_.end()) {
            auto local = games_.find(fileName);
            switch (strategy) {
                case ConflictResolutionStrategy::UseLongestPlaytime:
                    // The cloud version wins when there is no local game or when it was played
                    // strictly longer. With 120 seconds on both sides the local game stays; with
                    // 121 in the cloud the cloud version replaces it.
                    if (local == games_.end() ||
                        conflict->second.playedTime > local->second.playedTime) {
                        games_[fileName] = std::move(conflict->second);
                    }
                    break;
            }
            // The conflict is settled whichever side won, so the next open does not meet it again.
            conflicts_.erase(conflict);
        }
        // Opening an unknown name creates an empty game. This comes after the conflict step, so a
        // cloud version just taken over counts as existing and is not replaced by an empty one.
        if (!games_.contains(fileName)) {
            games_[fileName] = StoredGame{{}, {}, {}, engine::GetClock().Now()};
        }
        // Marked open before the callback, so that reads and commits using the metadata it
        // receives find the game open.
        openGames_.insert(fileName);
        if (callback) {
            callback(status, MetadataOf(fileName, true));
        }
    });
}

void FakeGameServicesClient::ReadBinaryData(const SavedGameMetadata& game, ReadCallback callback) {
    calls_.emplace_back("ReadBinaryData");
    readCalls_.push_back({game, CallTime::Now()});
    const auto scripted = reads.Take();
    scheduler_.Schedule(scripted.when,
                        [this, scripted = scripted.result, game, callback = std::move(callback)] {
                            auto status = Effective(scripted);
                            // Both checks are needed: the metadata is a copy taken at some earlier
                            // moment. After a commit, metadata from the earlier open still says
                            // isOpen, but the name has left openGames_, so the read is refused.
                            if (status == SavedGameRequestStatus::Success &&
                                (!game.isOpen || !openGames_.contains(game.fileName))) {
                                status = SavedGameRequestStatus::BadInputError;
                            }
                            // Gives a failed read an empty data argument that lives on after the
                            // call.
                            static const std::vector<uint8_t> none;
                            if (!callback) {
                                return;
                            }
                            if (status != SavedGameRequestStatus::Success) {
                                callback(status, none);
                                return;
                            }
                            callback(status, games_.at(game.fileName).data);
                        });
}

void FakeGameServicesClient::CommitUpdate(const SavedGameMetadata& game,
                                          const SavedGameMetadataUpdate& update,
                                          std::vector<uint8_t> data, CommitCallback callback) {
    calls_.emplace_back("CommitUpdate");
    // Records a copy of the data before the lambda below moves the original away. Refused commits
    // are recorded too.
    commitCalls_.push_back({game, update, data, CallTime::Now()});
    const auto scripted = commits.Take();
    scheduler_.Schedule(scripted.when, [this, scripted = scripted.result, game, update,
                                        data = std::move(data), callback = std::move(callback)] {
        auto status = Effective(scripted);
        // Same rule as for reading: a second commit after one open fails, because the first has
        // closed the game.
        if (status == SavedGameRequestStatus::Success &&
            (!game.isOpen || !openGames_.contains(game.fileName))) {
            status = SavedGameRequestStatus::BadInputError;
        }
        if (status != SavedGameRequestStatus::Success) {
            if (callback) {
                callback(status, SavedGameMetadata{});
            }
            return;
        }
        auto& stored = games_[game.fileName];
        stored.data = data;
        // The data is replaced whole, but the description and played time change only when the
        // update carries them; otherwise the stored values stay.
        if (update.description) {
            stored.description = *update.description;
        }
        if (update.playedTime) {
            stored.playedTime = *update.playedTime;
        }
        // Stamped with the time of delivery, which can be later than the time recorded for the
        // call.
        stored.lastModified = engine::GetClock().Now();
        // Closed before the callback, so the metadata handed over says not open and a further
        // commit needs a new open.
        openGames_.erase(game.fileName);
        if (callback) {
            callback(status, MetadataOf(game.fileName, false));
        }
    });
}

void FakeGameServicesClient::ShowSelectSavedGameUI(const std::string& title, unsigned maxEntries,
                                                   bool allowCreate, bool allowDelete,
                                                   SelectCallback callback) {
    calls_.emplace_back("ShowSelectSavedGameUI");
    selectCalls_.push_back({title, maxEntries, allowCreate, allowDelete, CallTime::Now()});
    const auto scripted = selections.Take();
    scheduler_.Schedule(scripted.when, [this, selection = scripted.result, allowCreate, allowDelete,
                                        callback = std::move(callback)] {
        SelectUIStatus status = selection.status;
        // Overrides whatever was scripted, including a closed screen, and so also keeps the
        // deletions below from happening.
        if (!authenticated_) {
            status = SelectUIStatus::AuthenticationError;
        }
        // Deleting comes before the choice is judged and does not depend on it. A player who
        // deletes a game and closes the screen has still deleted it, and picking a game deleted in
        // the same visit ends as BadInputError.
        if (status != SelectUIStatus::AuthenticationError && allowDelete) {
            for (const auto& name : selection.deleted) {
                games_.erase(name);
            }
        }
        if (status == SelectUIStatus::SavedGameSelected) {
            // The player can pick "new" only when creating is offered, and only
            // a game that is listed.
            const bool valid =
                selection.fileName.empty() ? allowCreate : games_.contains(selection.fileName);
            if (!valid) {
                status = SelectUIStatus::BadInputError;
            }
        }
        if (!callback) {
            return;
        }
        if (status != SelectUIStatus::SavedGameSelected) {
            callback(status, SavedGameMetadata{});
            return;
        }
        // For "new saved game" the metadata has an empty name. Nothing is stored here; the game
        // comes into being when it is opened under a name.
        callback(status, MetadataOf(selection.fileName, false));
    });
}

RenameRefusal FakeGameServicesClient::Rename(const std::string& name, std::string& problem) {
    calls_.emplace_back("Rename");
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, fall
    // below 0x20 and be taken for a control character.
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    RenameRefusal refusal = RenameRefusal::None;
    // Checked in this order, so a name with several faults gets the first refusal that fits. The
    // length is counted in bytes, and a name of exactly PlayerNameLimit passes.
    if (name.empty()) {
        refusal = RenameRefusal::Empty;
    } else if (name.size() > PlayerNameLimit) {
        refusal = RenameRefusal::TooLong;
    } else if (control) {
        refusal = RenameRefusal::BadCharacter;
    } else if (!renameSaves) {
        refusal = RenameRefusal::NotSaved;
    }
    // Only an accepted name replaces the old one, and `problem` is written only on refusal, so on
    // success it keeps what the caller had in it.
    if (refusal == RenameRefusal::None) {
        playerName_ = name;
    } else {
        problem = "the fake refused the name";
    }
    return refusal;
}

void FakeGameServicesClient::LoadLeaderboard(
    const std::string& leaderboardId, std::function<void(std::vector<LeaderboardEntry>)> done) {
    calls_.emplace_back("LoadLeaderboard");
    // The score is looked up at delivery, so reports delivered earlier are included. A board
    // without a score gives an empty list. `done` is called without a check here and in the loads
    // below, so it must hold a function.
    scheduler_.Schedule(Delivery::NextDrain(), [this, leaderboardId, done = std::move(done)] {
        std::vector<LeaderboardEntry> entries;
        if (const auto best = BestScore(leaderboardId)) {
            entries.push_back({playerName_, *best, true});
        }
        done(std::move(entries));
    });
}

void FakeGameServicesClient::LoadAchievements(
    std::function<void(std::vector<AchievementEntry>)> done) {
    calls_.emplace_back("LoadAchievements");
    scheduler_.Schedule(Delivery::NextDrain(), [this, done = std::move(done)] {
        std::vector<AchievementEntry> entries;
        // Ids come in the sorted order of the set, not in the order they were unlocked.
        for (const std::string& id : unlocked_) {
            entries.push_back({id, 1});
        }
        done(std::move(entries));
    });
}

void FakeGameServicesClient::LoadSavedGames(
    std::function<void(std::vector<SavedGameMetadata>)> done) {
    calls_.emplace_back("LoadSavedGames");
    scheduler_.Schedule(Delivery::NextDrain(), [this, done = std::move(done)] {
        std::vector<SavedGameMetadata> games;
        for (const auto& [name, game] : games_) {
            // Here the open state is the real one, so a listed game that is open can be read with
            // this metadata.
            games.push_back(MetadataOf(name, openGames_.contains(name)));
        }
        // Newest first. The map yields the games by name and the sort is stable, so games with
        // equal timestamps stay in name order.
        std::stable_sort(games.begin(), games.end(), [](const auto& a, const auto& b) {
            return a.lastModifiedTimestamp.ticks > b.lastModifiedTimestamp.ticks;
        });
        done(std::move(games));
    });
}

void FakeGameServicesClient::DeleteSavedGame(const std::string& fileName,
                                             std::function<void(bool)> done) {
    calls_.emplace_back("DeleteSavedGame");
    scheduler_.Schedule(Delivery::NextDrain(), [this, fileName, done = std::move(done)] {
        // True only if a game was stored under the name; deleting it twice reports true, then
        // false.
        const bool removed = games_.erase(fileName) > 0;
        // Closes the game as well, so a read or commit with metadata from before is refused
        // instead of reaching a game that is gone.
        openGames_.erase(fileName);
        done(removed);
    });
}

}  // namespace vemo::clients::fakes
