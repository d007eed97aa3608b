// The cloud save: the player's progress (cleared levels of every pack and the
// playing time) mirrored in the saved game "SavedGame" of the game services.
// A sync opens it, reads it and merges it into the save store by the per-pack
// maximum; a save opens it and commits the local progress. Every chain ends
// in the finishing step, so start-up and the main menu never wait forever.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clients/SavedGameMetadata.h"
#include "platform/clients/SavedGameStatus.h"
#include "platform/engine/DateTime.h"
#include "screens/CloudSave.h"
#include "services/CloudPayload.h"

namespace vemo {

namespace engine {
class Engine;
}
namespace clients {
class AccountClient;
class GameServicesClient;
}  // namespace clients

class SavedGames {
public:
    // What the cloud save does to the running game: which scene is on, load
    // another, ask a named object to run an operation, show the banner, tell
    // the player something (a term of the term table).
    class Host {
    public:
        virtual ~Host() = default;
        virtual std::string ActiveScene() const = 0;
        virtual void LoadScene(std::string_view scene) = 0;
        virtual void Send(std::string_view object, std::string_view operation) = 0;
        virtual void ShowBanner() = 0;
        virtual void Tell(std::string_view term) = 0;
    };

    static constexpr std::string_view SavedGameName = "SavedGame";
    static constexpr std::string_view SelectTitle = "Select saved game";
    static constexpr unsigned SelectMaxEntries = 5;

    static SavedGames& Instance();

    // What the last request asked for: a write (true) or a read (false). Each
    // chain keeps the mode it was asked with, so a save and a sync that
    // overlap never swap; an open from the saved-game chooser takes this one.
    bool isSaving = false;

    // The game the finishing step and the merge act on; none: they only
    // touch the save store.
    void SetHost(Host* host) { host_ = host; }

    // Signs in at start-up without asking: sets the services up, then, unless
    // they are out of reach or the player declined signing in before,
    // authenticates silently and syncs on success.
    static void SignInDirectly(clients::GameServicesClient& services);
    // A new name for the player: the back end's rules decide, and a refusal
    // names the rule broken as a term the settings panel shows. Signed in,
    // the player goes on under the new name at once.
    static bool RenameAccount(clients::AccountClient& account,
                              clients::GameServicesClient& services, const std::string& name,
                              std::string& problemTerm);
    // The file a saved game chosen in the services' list opens: its own, or
    // a new "save<date>" for the list's new-game entry.
    static std::string ChosenFileName(const clients::SavedGameMetadata& game);

    void GPGSync();
    void GPGSave();
    // The save of a level clear: the clear stored the playing time so far
    // with its bookkeeping, so this save writes no playing time of its own.
    void SaveAfterClear();
    void OpenSavedGame(const std::string& fileName);
    // The services' saved-game chooser. A game picked opens in the mode of
    // the last request; the new-game entry always writes the progress into
    // the new game (there is nothing in it to read). A chooser that could
    // not open says why.
    void OpenSavedGameUI();
    void OnSavedGameSelected(clients::SelectUIStatus status,
                             const clients::SavedGameMetadata& game);

    // `saving`: the mode the chain was started with; `addStretch`: a save
    // adds the stretch of play since LoadedTime to "PlayedTime" (false when
    // a clear just did).
    void SavedGameOpened(clients::SavedGameRequestStatus status,
                         const clients::SavedGameMetadata& game, bool saving,
                         bool addStretch = true);
    void SavedGameLoaded(clients::SavedGameRequestStatus status, const std::vector<uint8_t>& data);
    void SavedGameWritten(clients::SavedGameRequestStatus status,
                          const clients::SavedGameMetadata& game);
    void ProcessCloudData(const std::vector<uint8_t>& data);

    // Start-up moves on to the main menu, the main menu drops its loading
    // overlay; elsewhere nothing happens.
    void FinishingStep();

    // Why the last cloud text was refused (empty when it was read).
    const std::string& LastProblem() const { return lastProblem_; }

    // The game is ending. A chain under way is not cut in half: a save
    // already asked for (a level clear's) goes on to its commit, a sync
    // reads and merges what the cloud has, and the save after it goes on
    // when it brings the cloud cleared levels it lacks. What is left out is
    // a save that would bring the cloud nothing but this stretch's playing
    // time (the save store keeps that time and the next sync takes it to
    // the cloud), and no new sync starts.
    void SetLeaving(bool leaving) { leaving_ = leaving; }
    bool Leaving() const { return leaving_; }

private:
    SavedGames() = default;
    void Open(const std::string& fileName, bool saving, bool addStretch);

    // The save that ends a sync (see SetLeaving).
    void SaveAfterSync(bool cloudLacksLevels);

    Host* host_ = nullptr;
    std::string lastProblem_;
    // What the sync in progress brings the player (a term of CloudSave).
    const char* news_ = CloudSave::SyncedTerm;
    bool leaving_ = false;
};

// What a merge of cloud progress did to the save store.
struct MergeOutcome {
    // Some pack took the cloud's count.
    bool changed = false;
    // Some pack, or the playing time, is ahead here: the cloud lacks it.
    bool localAhead = false;
    // Some pack is ahead here (not only the playing time).
    bool levelsAhead = false;
};

// The per-pack maximum of the cloud's and the stored counts, in the order
// JOURNEY, RELAX, HAPPY, DELIGHT, JOY: a pack the cloud is ahead in takes the
// cloud's count and the next level as its current one. When anything changed,
// the three prompt flags are set and "PlayedTime" becomes the longer of the
// two playing times (a merge never shortens the time played here).
MergeOutcome MergeCloudProgress(const CloudProgress& cloud);

// The stored progress as the six-field cloud text.
std::string LocalCloudPayload();

// "5/2/2026 6:00:00 PM": the date-time text of saved-game descriptions.
std::string GeneralDateTimeText(engine::DateTime local);
// A local date-time's 64-bit encoding: UTC ticks since year 1 with the top
// bit set as the local-time mark (negative as a signed number).
int64_t DateTimeBinary(engine::DateTime local, engine::TimeSpan utcOffset);

// The host over the game's engine.
class EngineSavedGamesHost final : public SavedGames::Host {
public:
    explicit EngineSavedGamesHost(engine::Engine& engine) : engine_(engine) {}
    std::string ActiveScene() const override;
    void LoadScene(std::string_view scene) override;
    void Send(std::string_view object, std::string_view operation) override;
    void ShowBanner() override;
    void Tell(std::string_view term) override;

private:
    engine::Engine& engine_;
};

}  // namespace vemo
