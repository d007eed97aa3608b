// The player's account at the game services, beside GameServicesClient: what
// the game's own screens list (the leaderboard, the achievements, the saved
// games) and the player's name. A back end that offers accounts (the
// desktop's cloud folder, the in-memory fake, a server) implements both
// interfaces. Every callback runs on the main thread, at the start of a frame
// after the call that asked for it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clients/SavedGameMetadata.h"
#include "platform/clients/SavedGameStatus.h"
#include "platform/engine/MainThreadQueue.h"

namespace vemo::clients {

struct LeaderboardEntry {
    std::string name;
    int64_t score = 0;
    bool self = false;
};

struct AchievementEntry {
    std::string id;
    // Local date-time ticks of the unlock; 0 while locked.
    int64_t unlockedTicks = 0;
};

// Why a new name was refused.
enum class RenameRefusal { None, Empty, TooLong, BadCharacter, NotSaved };

// A player's name: 1 to PlayerNameLimit bytes of UTF-8 without control
// characters; every back end keeps to it.
inline constexpr size_t PlayerNameLimit = 32;

// The screens the game draws for the account: the services' leaderboard,
// achievements and saved-game chooser calls (ShowLeaderboardUI, ...) show them.
struct AccountScreens {
    std::function<void(const std::string& leaderboardId)> leaderboard;
    std::function<void()> achievements;
    std::function<void(
        const std::string& title, unsigned maxEntries, bool allowCreate, bool allowDelete,
        std::function<void(SelectUIStatus status, const SavedGameMetadata& game)> callback)>
        selectSavedGame;
};

// Why joining devices to one account did not happen.
enum class LinkProblem {
    None,
    NoServer,     // the account lives on this device only: there is nothing to join
    Offline,      // the server cannot be reached now
    NotSignedIn,  // this device has not signed in yet
    BadCode,      // no such code, or used, or expired
    TooMany,      // the server asks to wait before the next try
    NotSaved,     // the new sign-in could not be stored here
};

struct LinkAnswer {
    LinkProblem problem = LinkProblem::None;
    std::string code;  // RequestLinkCode: the one-time code to show
    std::string name;  // UseLinkCode: the name of the account joined
};

// What a one-time code looks like: 8 of these letters and digits (never 0,
// O, 1 or I, so that it reads aloud and types back without doubt).
inline constexpr const char* LinkCodeLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr size_t LinkCodeLength = 8;
// Minutes a code can be used for.
inline constexpr int LinkCodeMinutes = 10;

class AccountClient {
public:
    virtual ~AccountClient() = default;

    virtual void SetScreens(AccountScreens screens) = 0;

    // The player's name as the leaderboard shows it (empty: none yet).
    virtual std::string PlayerName() const = 0;
    // A new name for the player, kept by the back end; the saved games and
    // scores from now on are those of that name. None when it was taken;
    // otherwise why not, with a line for the log in `problem`.
    virtual RenameRefusal Rename(const std::string& name, std::string& problem) = 0;

    // Best scores of a leaderboard, highest first, the player's own marked.
    virtual void LoadLeaderboard(const std::string& leaderboardId,
                                 std::function<void(std::vector<LeaderboardEntry>)> done) = 0;
    // The player's unlocked achievements.
    virtual void LoadAchievements(std::function<void(std::vector<AchievementEntry>)> done) = 0;
    // The player's saved games, newest first.
    virtual void LoadSavedGames(std::function<void(std::vector<SavedGameMetadata>)> done) = 0;
    virtual void DeleteSavedGame(const std::string& fileName, std::function<void(bool)> done) = 0;

    // Another device on this account: a back end whose account lives on a
    // server shows a one-time code for it, and joins this device to the
    // account of a code shown on another (from then on signed in as that
    // account). Others have nothing to join and answer NoServer.
    virtual bool LinksDevices() const { return false; }
    virtual void RequestLinkCode(std::function<void(LinkAnswer)> done) { NoLink(std::move(done)); }
    virtual void UseLinkCode(const std::string&, std::function<void(LinkAnswer)> done) {
        NoLink(std::move(done));
    }

private:
    static void NoLink(std::function<void(LinkAnswer)> done) {
        engine::MainThreadQueue::Main().Post([done = std::move(done)] {
            if (done) {
                done({LinkProblem::NoServer, {}, {}});
            }
        });
    }
};

}  // namespace vemo::clients
