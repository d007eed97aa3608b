/*
 * Stores a local account's scores, achievements and saved games as files in a folder, with the
 * slow part kept off the main thread. A call that works in that folder copies the flags and
 * account it needs, then hands Run a job; the job does the file work and returns a closure, which
 * gives the result to the caller's callback on the main thread. Initialize and Activate have to
 * come before Authenticate, whose delivered success the later reports and saved-game calls depend
 * on. A saved game is opened, read and committed through the copies in open_, which only jobs
 * touch. The mutex guards just the reachability flag and the last problem, the two values both
 * threads use.
 */
#include "platform/clients/desktop/DesktopGameServices.h"
#include "platform/engine/FileWrite.h"

#include <algorithm>
#include <exception>
#include <set>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"

namespace vemo::clients::desktop {

namespace fs = std::filesystem;

namespace {
// Put before the text of each line this class logs.
constexpr const char* DefaultSavedGameLine = "vemo services: ";

// Read on the main thread when a call is made, so a stored time is that of the request and not of
// the moment a queued job got to run.
int64_t NowTicks() {
    return engine::GetClock().Now().ticks;
}

}  // namespace

// folder_ reads the member settings_ because the parameter has already been moved from; this
// relies on settings_ being declared before folder_. The body needs no lock, as no job has been
// queued yet. A problem found here is kept for LastProblem but not logged.
DesktopGameServices::DesktopGameServices(fs::path dataDir, ServicesSettings settings, Worker worker)
    : dataDir_(std::move(dataDir)),
      settings_(std::move(settings)),
      folder_(settings_.cloudDir),
      worker_(worker == Worker::Thread) {
    // Start-up asks for reachability before its first frame: look once now.
    std::string problem;
    reachable_ = folder_.Usable(problem, true);
    if (!reachable_) {
        lastProblem_ = problem;
    }
}

DesktopGameServices::~DesktopGameServices() = default;

// A job may use folder_ and open_, but it should read the main thread's members only through
// copies captured at the call. State such as authenticated_ is changed in the returned delivery. A
// failure the worker reports as text ends in Note, which takes the lock itself and so can be
// called from there.
void DesktopGameServices::Run(std::function<std::function<void()>()> job) {
    // Without a worker thread it runs now, with the delivery still posted for later.
    worker_.Run(std::move(job),
                [this](const std::string& why) { Note("the cloud folder failed: " + why); });
}

void DesktopGameServices::WaitIdle() {
    worker_.WaitIdle();
}

// Queued jobs keep this copy, so a rename made while they wait does not move their work to the new
// account.
DesktopGameServices::Who DesktopGameServices::Current() const {
    return {settings_.accountName, AccountKey(settings_.accountName), settings_.deviceId};
}

bool DesktopGameServices::IsReachable() const {
    std::lock_guard lock(stateMutex_);
    return reachable_;
}

std::string DesktopGameServices::LastProblem() const {
    std::lock_guard lock(stateMutex_);
    return lastProblem_;
}

// The lock ends before the logging, so a reader of LastProblem does not wait for the log. The text
// stays until another problem replaces it; a later success does not clear it.
void DesktopGameServices::Note(const std::string& problem) {
    {
        std::lock_guard lock(stateMutex_);
        lastProblem_ = problem;
    }
    engine::Log(std::string(DefaultSavedGameLine) + problem);
}

// Looks at the folder again for each job, since a share can come or go between calls. The look
// itself is done outside the lock, so IsReachable on the main thread does not wait for a slow
// disk. Only Authenticate passes true for create; the other jobs expect the folder to exist.
bool DesktopGameServices::CheckFolder(bool create) {
    std::string problem;
    const bool usable = folder_.Usable(problem, create);
    {
        std::lock_guard lock(stateMutex_);
        reachable_ = usable;
    }
    if (!usable) {
        Note(problem);
    }
    return usable;
}

// The change is made on a copy and taken over only once it is saved, so a refused name or a failed
// write leaves the running account as it was. The write happens within this call, on the calling
// thread.
bool DesktopGameServices::SetAccountName(const std::string& name, std::string& problem) {
    if (auto why = PlayerNameProblem(name)) {
        problem = *why;
        return false;
    }
    ServicesSettings changed = settings_;
    changed.accountName = name;
    if (!SaveServicesSettings(dataDir_, changed, problem)) {
        return false;
    }
    settings_ = changed;
    return true;
}

// SetAccountName gives only a text, so after a failure the name is tested again to find the kind
// of refusal. Empty and too long are sorted out first, since what remains is reported as a bad
// character. A name that passes every test can only have failed at saving. The limit is compared
// with bytes, so a two-byte UTF-8 letter counts as two.
RenameRefusal DesktopGameServices::Rename(const std::string& name, std::string& problem) {
    if (SetAccountName(name, problem)) {
        return RenameRefusal::None;
    }
    if (name.empty()) {
        return RenameRefusal::Empty;
    }
    if (name.size() > PlayerNameLimit) {
        return RenameRefusal::TooLong;
    }
    return PlayerNameProblem(name) ? RenameRefusal::BadCharacter : RenameRefusal::NotSaved;
}

// Touches no files. Both this and Activate must have run when Authenticate is called, as it copies
// their flags at that moment.
void DesktopGameServices::Initialize(const GameServicesConfiguration& configuration) {
    initialised_ = true;
    savedGames_ = configuration.SavedGamesEnabled();
}

// Succeeds only when the set-up is complete, the folder is usable and this device has a readable
// profile or a new one could be written. A call made before the delivery has run still sees the
// client as signed out, so a score reported right after this one fails; wait for the callback.
void DesktopGameServices::Authenticate(SignInCallback callback) {
    const bool ready = initialised_ && activated_;
    const Who who = Current();
    Run([this, ready, who, callback = std::move(callback)]() -> std::function<void()> {
        bool ok = ready && CheckFolder(true);
        if (ok) {
            // The account shows on the leaderboard from its first sign-in.
            std::string problem;
            if (!folder_.MakeFolder(folder_.AccountDir(who.key), problem)) {
                Note(problem);
                ok = false;
            } else if (!OwnProfile(who)) {
                // Reached both when there was no profile and when a damaged one was just set
                // aside; the new one starts with no scores and no achievements.
                ok = WriteProfile(who, ProfileFile{who.name, who.device, {}, {}});
            }
        }
        return [this, ok, callback] {
            // A failed repeat does not sign the player out: once true, the flag stays true.
            authenticated_ = authenticated_ || ok;
            if (callback) {
                callback(ok);
            }
        };
    });
}

// Gives no profile in two cases. A missing file is normal for a new account or device and passes
// silently; a file that cannot be read or parsed is logged and set aside. Callers treat both alike
// and start from an empty profile, which they write to the same path.
std::optional<ProfileFile> DesktopGameServices::OwnProfile(const Who& who) {
    const fs::path path = folder_.ProfilePath(who.key, who.device);
    std::string text, problem;
    std::optional<ProfileFile> profile;
    bool missing = false;
    if (folder_.Read(path, ProfileFileLimit, text, problem, &missing)) {
        profile = ParseProfile(text, &problem);
    } else if (missing) {
        return std::nullopt;
    }
    if (!profile) {
        Note(path.string() + ": " + problem + "; set aside, a new profile is started");
        folder_.SetAside(path);
    }
    return profile;
}

bool DesktopGameServices::WriteProfile(const Who& who, const ProfileFile& profile) {
    std::string problem;
    if (!folder_.Write(folder_.ProfilePath(who.key, who.device), FormatProfile(profile), problem)) {
        Note(problem);
        return false;
    }
    return true;
}

// Keeps the highest score for each leaderboard in this device's own profile. It fails when not
// signed in, for a refused leaderboard name, for a negative score or for an unusable folder; the
// folder is looked at last, so bad input costs no file access.
void DesktopGameServices::ReportScore(int64_t score, const std::string& leaderboardId,
                                      ReportCallback callback) {
    const bool signedIn = authenticated_;
    const Who who = Current();
    Run([this, signedIn, who, score, leaderboardId,
         callback = std::move(callback)]() -> std::function<void()> {
        bool ok = signedIn && !NameProblem(leaderboardId) && score >= 0 && CheckFolder();
        if (ok) {
            ProfileFile profile =
                OwnProfile(who).value_or(ProfileFile{who.name, who.device, {}, {}});
            profile.name = who.name;
            // emplace leaves an existing entry alone. With 500 stored, a report of 300 writes
            // nothing and still counts as success, while 700 replaces the 500 and is written.
            auto [entry, inserted] = profile.bestScores.emplace(leaderboardId, score);
            if (!inserted && entry->second >= score) {
                ok = true;
            } else {
                entry->second = std::max(entry->second, score);
                // The limit is tested before writing, so a leaderboard that would be one entry too
                // many fails and the file keeps its old content. The enlarged profile is local to
                // this job and is dropped.
                ok = profile.bestScores.size() <= ProfileEntryLimit && WriteProfile(who, profile);
            }
        }
        return [ok, callback] {
            if (callback) {
                callback(ok);
            }
        };
    });
}

// Only a finished achievement is stored. Progress of 99.9 is answered with success when the other
// checks pass, but leaves no trace; 100 or more records the unlock with the time of this call.
void DesktopGameServices::ReportProgress(const std::string& achievementId, double progress,
                                         ReportCallback callback) {
    const bool signedIn = authenticated_;
    const Who who = Current();
    const int64_t now = NowTicks();
    Run([this, signedIn, who, achievementId, progress, now,
         callback = std::move(callback)]() -> std::function<void()> {
        bool ok = signedIn && !NameProblem(achievementId) && CheckFolder();
        if (ok && progress >= 100.0) {
            ProfileFile profile =
                OwnProfile(who).value_or(ProfileFile{who.name, who.device, {}, {}});
            profile.name = who.name;
            // The first unlock's time stays.
            if (profile.achievements.emplace(achievementId, now).second) {
                // Reached only for a first unlock on this device. A repeat skips the write and
                // keeps ok true.
                ok = profile.achievements.size() <= ProfileEntryLimit && WriteProfile(who, profile);
            }
        }
        return [ok, callback] {
            if (callback) {
                callback(ok);
            }
        };
    });
}

// The game's screen is called directly, within this call; without one there is only a log line.
void DesktopGameServices::ShowLeaderboardUI(const std::string& leaderboardId) {
    if (screens_.leaderboard) {
        screens_.leaderboard(leaderboardId);
        return;
    }
    engine::Log(std::string(DefaultSavedGameLine) + "no leaderboard screen in this build");
}

void DesktopGameServices::ShowAchievementsUI() {
    if (screens_.achievements) {
        screens_.achievements();
        return;
    }
    engine::Log(std::string(DefaultSavedGameLine) + "no achievements screen in this build");
}

// The file keeps whole milliseconds and the metadata wants ticks, hence the multiplication;
// CommitUpdate divides by the same constant on the way back. isOpen comes from the caller, because
// the file does not know whether a copy is held in open_.
SavedGameMetadata DesktopGameServices::MetadataOf(const SavedGameFile& file, bool isOpen) {
    SavedGameMetadata metadata;
    metadata.fileName = file.name;
    metadata.description = file.description;
    metadata.totalTimePlayed =
        engine::TimeSpan::FromTicks(file.playedMs * engine::TimeSpan::TicksPerMillisecond);
    metadata.lastModifiedTimestamp = engine::DateTime{file.modifiedTicks};
    metadata.isOpen = isOpen;
    return metadata;
}

// Loads the chosen version into open_, where ReadBinaryData and CommitUpdate look for it. The data
// source and strategy are not used: ResolveVersions decides in every case. The tests run from
// sign-in to set-up to name to folder, and the first that fails sets the status; an unusable
// folder is reported as a timeout.
void DesktopGameServices::OpenWithAutomaticConflictResolution(const std::string& fileName,
                                                              DataSource,
                                                              ConflictResolutionStrategy,
                                                              OpenCallback callback) {
    const bool signedIn = authenticated_;
    // Saved games work only when the set-up asked for them.
    const bool enabled = savedGames_;
    const Who who = Current();
    Run([this, signedIn, enabled, who, fileName,
         callback = std::move(callback)]() -> std::function<void()> {
        SavedGameRequestStatus status = SavedGameRequestStatus::Success;
        SavedGameMetadata metadata;
        if (!signedIn) {
            status = SavedGameRequestStatus::AuthenticationError;
        } else if (!enabled) {
            status = SavedGameRequestStatus::BadInputError;
        } else if (auto why = NameProblem(fileName)) {
            Note("the saved game \"" + fileName + "\" is refused: " + *why);
            status = SavedGameRequestStatus::BadInputError;
        } else if (!CheckFolder()) {
            status = SavedGameRequestStatus::TimeoutError;
        } else {
            std::vector<std::string> problems;
            const std::vector<SavedGameFile> versions =
                folder_.Versions(who.key, fileName, problems);
            for (const std::string& p : problems) {
                Note(p + "; set aside, not merged");
            }
            // No version at all is not an error. The game then opens as an empty copy that carries
            // only its name, so the first commit can create it.
            const SavedGameFile* chosen = ResolveVersions(versions);
            SavedGameFile copy;
            if (chosen) {
                copy = *chosen;
            } else {
                copy.name = fileName;
            }
            metadata = MetadataOf(copy, true);
            // Opening the same game again replaces the earlier copy. The account key is part of
            // the map key, so equal file names of two accounts stay apart.
            open_[{who.key, fileName}] = std::move(copy);
        }
        return [status, metadata, callback] {
            if (callback) {
                callback(status, metadata);
            }
        };
    });
}

// Answers from the copy made at opening, without touching the folder, so a version another device
// writes in between is not seen. The metadata must come from an open, with isOpen set; after a
// commit the copy is gone and the game has to be opened again.
void DesktopGameServices::ReadBinaryData(const SavedGameMetadata& game, ReadCallback callback) {
    const bool signedIn = authenticated_;
    const Who who = Current();
    Run([this, signedIn, who, game, callback = std::move(callback)]() -> std::function<void()> {
        SavedGameRequestStatus status = SavedGameRequestStatus::Success;
        std::vector<uint8_t> data;
        const auto found = open_.find({who.key, game.fileName});
        if (!signedIn) {
            status = SavedGameRequestStatus::AuthenticationError;
        } else if (!game.isOpen || found == open_.end()) {
            status = SavedGameRequestStatus::BadInputError;
        } else {
            data = found->second.data;
        }
        return [status, data = std::move(data), callback] {
            if (callback) {
                callback(status, data);
            }
        };
    });
}

// Writes the new data as the successor of the opened copy. The job is mutable so that the data can
// be moved into the file rather than copied; it can therefore run only once. Data over the limit
// is refused before the opened copy is touched, so the caller can try again with less.
void DesktopGameServices::CommitUpdate(const SavedGameMetadata& game,
                                       const SavedGameMetadataUpdate& update,
                                       std::vector<uint8_t> data, CommitCallback callback) {
    const bool signedIn = authenticated_;
    const Who who = Current();
    const int64_t now = NowTicks();
    Run([this, signedIn, who, game, update, now, data = std::move(data),
         callback = std::move(callback)]() mutable -> std::function<void()> {
        SavedGameRequestStatus status = SavedGameRequestStatus::Success;
        SavedGameMetadata metadata;
        const auto found = open_.find({who.key, game.fileName});
        if (!signedIn) {
            status = SavedGameRequestStatus::AuthenticationError;
        } else if (!game.isOpen || found == open_.end() || data.size() > SavedGameDataLimit) {
            status = SavedGameRequestStatus::BadInputError;
        } else if (!CheckFolder()) {
            status = SavedGameRequestStatus::TimeoutError;
        } else {
            // Copied before the erase, which ends the life of what found points to. From here on
            // the game counts as closed even if the write fails, so another try needs a new open.
            // The version grows from the one opened: a copy opened at 4 is written as 5.
            SavedGameFile file = found->second;
            open_.erase(found);
            file.version += 1;
            if (update.playedTime) {
                // The division drops any part of a millisecond, and a negative time is stored as
                // 0. Without an update the played time of the opened copy is kept.
                file.playedMs = std::max<int64_t>(
                    0, update.playedTime->ticks / engine::TimeSpan::TicksPerMillisecond);
            }
            if (update.description) {
                file.description = *update.description;
            }
            file.writer = who.name;
            file.device = who.device;
            file.modifiedTicks = now;
            file.data = std::move(data);
            // A description the format cannot hold (too long, a control
            // character) is dropped rather than the save.
            if (!ParseSavedGame(FormatSavedGame(file))) {
                file.description.clear();
            }
            std::string problem;
            // The device is part of the path, so this commit is aimed at this machine's version of
            // the game; Versions and ResolveVersions bring the machines together at the next open.
            const fs::path path = folder_.SavedGamePath(who.key, file.name, who.device);
            folder_.RemoveStaleTemporaries(path);
            if (!folder_.Write(path, FormatSavedGame(file), problem)) {
                Note(problem);
                status = SavedGameRequestStatus::InternalError;
            } else {
                metadata = MetadataOf(file, false);
            }
        }
        return [status, metadata, callback] {
            if (callback) {
                callback(status, metadata);
            }
        };
    });
}

// With a screen and a signed-in player the callback is handed on, and the screen has to answer it.
// Otherwise the answer goes through Run although there is no work to do, so that it arrives in a
// later frame like other results and not inside this call.
void DesktopGameServices::ShowSelectSavedGameUI(const std::string& title, unsigned maxEntries,
                                                bool allowCreate, bool allowDelete,
                                                SelectCallback callback) {
    if (screens_.selectSavedGame && authenticated_) {
        screens_.selectSavedGame(title, maxEntries, allowCreate, allowDelete, std::move(callback));
        return;
    }
    // A missing chooser looks to the game like a player who closed it, with empty metadata.
    const SelectUIStatus status =
        authenticated_ ? SelectUIStatus::UserClosedUI : SelectUIStatus::AuthenticationError;
    if (!authenticated_) {
        engine::Log(std::string(DefaultSavedGameLine) + "sign in first to choose a saved game");
    } else {
        engine::Log(std::string(DefaultSavedGameLine) + "no saved-game chooser in this build");
    }
    Run([status, callback = std::move(callback)]() -> std::function<void()> {
        return [status, callback] {
            if (callback) {
                callback(status, SavedGameMetadata{});
            }
        };
    });
}

// Builds the table from all profiles in the folder. It does not ask for a sign-in, and an unusable
// folder gives an empty list, not an error.
void DesktopGameServices::LoadLeaderboard(const std::string& leaderboardId,
                                          std::function<void(std::vector<LeaderboardEntry>)> done) {
    const Who who = Current();
    Run([this, who, leaderboardId, done = std::move(done)]() -> std::function<void()> {
        std::vector<LeaderboardEntry> entries;
        if (CheckFolder()) {
            std::vector<std::string> problems;
            // One line per account: its best score over all its machines.
            std::map<std::string, LeaderboardEntry> best;
            // The same account key can come up several times, once for each profile it has. Scores
            // of 300 and 500 under one key become a single line with 500.
            for (const auto& [key, profile] : folder_.Profiles(problems)) {
                const auto score = profile.bestScores.find(leaderboardId);
                if (score == profile.bestScores.end()) {
                    continue;
                }
                auto [entry, inserted] = best.emplace(
                    key, LeaderboardEntry{profile.name, score->second, key == who.key});
                // The name moves with the score, so a line shows the name stored beside its best
                // result. On equal scores the first profile found keeps its name.
                if (!inserted && score->second > entry->second.score) {
                    entry->second.score = score->second;
                    entry->second.name = profile.name;
                }
            }
            for (const std::string& p : problems) {
                Note(p + "; set aside");
            }
            for (auto& [key, entry] : best) {
                entries.push_back(std::move(entry));
            }
            // The entries arrive in order of account key, and the stable sort keeps that order
            // among equal scores, so ties do not change places between two loads.
            std::stable_sort(entries.begin(), entries.end(),
                             [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
                                 return a.score > b.score;
                             });
        }
        return [entries = std::move(entries), done] {
            if (done) {
                done(entries);
            }
        };
    });
}

// Joins the unlocks from this account's profiles and skips those of others. The list comes out in
// order of achievement id, and is empty when the folder is unusable.
void DesktopGameServices::LoadAchievements(
    std::function<void(std::vector<AchievementEntry>)> done) {
    const Who who = Current();
    Run([this, who, done = std::move(done)]() -> std::function<void()> {
        std::map<std::string, int64_t> unlocked;
        if (CheckFolder()) {
            std::vector<std::string> problems;
            for (const auto& [key, profile] : folder_.Profiles(problems)) {
                if (key != who.key) {
                    continue;
                }
                for (const auto& [id, ticks] : profile.achievements) {
                    auto [entry, inserted] = unlocked.emplace(id, ticks);
                    if (!inserted) {
                        // Unlocked on two machines, an achievement keeps the earlier time: 200 and
                        // 150 ticks give 150.
                        entry->second = std::min(entry->second, ticks);
                    }
                }
            }
        }
        std::vector<AchievementEntry> entries;
        for (const auto& [id, ticks] : unlocked) {
            entries.push_back({id, ticks});
        }
        return [entries = std::move(entries), done] {
            if (done) {
                done(entries);
            }
        };
    });
}

// Lists one entry for each saved game name, using the same choice of version as opening does.
// Nothing is put into open_ and isOpen is false, so an entry must be opened before it can be read
// or committed.
void DesktopGameServices::LoadSavedGames(std::function<void(std::vector<SavedGameMetadata>)> done) {
    const Who who = Current();
    Run([this, who, done = std::move(done)]() -> std::function<void()> {
        std::vector<SavedGameMetadata> games;
        if (CheckFolder()) {
            for (const std::string& name : folder_.SavedGameNames(who.key)) {
                std::vector<std::string> problems;
                const auto versions = folder_.Versions(who.key, name, problems);
                if (const SavedGameFile* chosen = ResolveVersions(versions)) {
                    games.push_back(MetadataOf(*chosen, false));
                }
            }
        }
        return [games = std::move(games), done] {
            if (done) {
                done(games);
            }
        };
    });
}

void DesktopGameServices::DeleteSavedGame(const std::string& fileName,
                                          std::function<void(bool)> done) {
    const Who who = Current();
    Run([this, who, fileName, done = std::move(done)]() -> std::function<void()> {
        // The name is tested before a path is made from it, so a refused name never gets as far as
        // removing a folder. The whole folder of the game goes, not just one file in it.
        bool ok = !NameProblem(fileName) && CheckFolder();
        if (ok) {
            std::string problem;
            ok = folder_.RemoveFolder(folder_.SavedGameDir(who.key, fileName), problem);
            if (!ok) {
                Note(problem);
            }
        }
        return [ok, done] {
            if (done) {
                done(ok);
            }
        };
    });
}

}  // namespace vemo::clients::desktop
