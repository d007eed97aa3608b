#include "services/SavedGames.h"

#include "screens/CloudSave.h"

#include <algorithm>
#include <cstdio>

#include "core/DailyRecord.h"
#include "core/Enums.h"
#include "core/GameProgress.h"
#include "core/NumberText.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/clients/AccountClient.h"
#include "platform/clients/BannerView.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "screens/PlayFeedback.h"
#include "screens/PlayerAccount.h"
#include "screens/StoreNotice.h"
#include "services/AdController.h"

namespace vemo {

using clients::SavedGameMetadata;
using clients::SavedGameRequestStatus;
using clients::SelectUIStatus;

namespace {

constexpr std::string_view InitScene = "Init";
constexpr std::string_view MainScene = "Main";
constexpr std::string_view PlayScene = "Play";

// The stored playing time in milliseconds; a text that is no number (a
// store entry from elsewhere) counts as none rather than stopping the save.
double StoredPlayedMs() {
    const std::string text = SecurePlayerPrefs::GetString(VemoData::PlayedTime, "0");
    const std::optional<double> ms = ParseDouble(text);
    if (!ms || !(*ms > 0.0) || *ms > PlayedTimeLimitMs) {
        return 0.0;
    }
    return *ms;
}

}  // namespace

SavedGames& SavedGames::Instance() {
    static SavedGames instance;
    return instance;
}

void SavedGames::GPGSync() {
    news_ = CloudSave::SyncedTerm;
    if (leaving_) {
        return;
    }
    isSaving = false;
    OpenSavedGame(std::string(SavedGameName));
}

void SavedGames::GPGSave() {
    isSaving = true;
    OpenSavedGame(std::string(SavedGameName));
}

void SavedGames::SaveAfterClear() {
    isSaving = true;
    Open(std::string(SavedGameName), true, false);
}

void SavedGames::OpenSavedGame(const std::string& fileName) {
    Open(fileName, isSaving, true);
}

void SavedGames::Open(const std::string& fileName, bool saving, bool addStretch) {
    // No game services at all: a failed open, so the screens move on.
    clients::GameServicesClient* services = clients::Clients::Installed().gameServices;
    if (services == nullptr) {
        FinishingStep();
        return;
    }
    // The mode is fixed now, with the request, not read when its answer comes.
    services->OpenWithAutomaticConflictResolution(
        fileName, clients::DataSource::ReadCacheOrNetwork,
        clients::ConflictResolutionStrategy::UseLongestPlaytime,
        [this, saving, addStretch](SavedGameRequestStatus status, const SavedGameMetadata& game) {
            SavedGameOpened(status, game, saving, addStretch);
        });
}

void SavedGames::OpenSavedGameUI() {
    clients::GameServicesClient* services = clients::Clients::Installed().gameServices;
    if (services == nullptr) {
        if (host_) {
            host_->Tell(CloudSave::ChooserUnavailableTerm);
        }
        return;
    }
    services->ShowSelectSavedGameUI(std::string(SelectTitle), SelectMaxEntries, true, true,
                                    [this](SelectUIStatus status, const SavedGameMetadata& game) {
                                        OnSavedGameSelected(status, game);
                                    });
}

void SavedGames::OnSavedGameSelected(SelectUIStatus status, const SavedGameMetadata& game) {
    switch (status) {
        case SelectUIStatus::SavedGameSelected:
            break;
        case SelectUIStatus::UserClosedUI:
            return;
        case SelectUIStatus::AuthenticationError:
            if (host_) {
                host_->Tell(CloudSave::ChooserNotSignedInTerm);
            }
            return;
        default:
            if (host_) {
                host_->Tell(CloudSave::ChooserUnavailableTerm);
            }
            return;
    }
    // A new game holds nothing to read: it is made to hold the progress, so
    // that it shows in the list, whatever the last request was. A game that
    // is there is read and merged (each pack keeps the further of the two),
    // never written over: it may hold another device's progress, which a
    // write from here would drop.
    isSaving = game.fileName.empty();
    OpenSavedGame(ChosenFileName(game));
}

std::string SavedGames::ChosenFileName(const SavedGameMetadata& game) {
    if (!game.fileName.empty()) {
        return game.fileName;
    }
    const engine::Clock& clock = engine::GetClock();
    return "save" + std::to_string(DateTimeBinary(clock.Now(), clock.UtcOffset()));
}

// The back end's rules decide; the player is told which one the name broke.
bool SavedGames::RenameAccount(clients::AccountClient& account,
                               clients::GameServicesClient& services, const std::string& name,
                               std::string& problemTerm) {
    std::string problem;
    switch (account.Rename(name, problem)) {
        case clients::RenameRefusal::None:
            // Signed in, the player goes on under the new name at once: the
            // account shows on the shared leaderboard and its saved game
            // holds the progress. The old name's files stay as they were.
            if (services.IsAuthenticated()) {
                services.Authenticate([](bool success) {
                    if (success) {
                        SavedGames::Instance().GPGSync();
                    }
                });
            }
            return true;
        case clients::RenameRefusal::Empty:
            problemTerm = PlayerAccount::EmptyTerm;
            break;
        case clients::RenameRefusal::TooLong:
            problemTerm = PlayerAccount::TooLongTerm;
            break;
        case clients::RenameRefusal::BadCharacter:
            problemTerm = PlayerAccount::BadCharacterTerm;
            break;
        case clients::RenameRefusal::NotSaved:
            problemTerm = PlayerAccount::NotSavedTerm;
            break;
    }
    engine::Log("vemo services: the name was not changed: " + problem);
    return false;
}

void SavedGames::SignInDirectly(clients::GameServicesClient& services) {
    services.Initialize(clients::GameServicesConfiguration::Builder().EnableSavedGames().Build());
    services.SetDebugLogEnabled(false);
    services.Activate();
    const bool reachable = services.ReachableWithoutNetwork();
    if (!reachable || SecurePlayerPrefs::GetInt(VemoData::GPGDenied, 0) != 0) {
        engine::Log("vemo services: not signed in (" +
                    (reachable ? std::string("sign-in was declined") : services.LastProblem()) +
                    ")");
        return;
    }
    services.Authenticate([](bool success) {
        if (!success) {
            return;
        }
        SecurePlayerPrefs::SetInt(VemoData::GPGDenied, 0);
        SavedGames::Instance().GPGSync();
    });
}

void SavedGames::SavedGameOpened(SavedGameRequestStatus status, const SavedGameMetadata& game,
                                 bool saving, bool addStretch) {
    if (status != SavedGameRequestStatus::Success) {
        CloudSave::Outcome(CloudSave::UnreadableTerm);
        FinishingStep();
        return;
    }
    clients::GameServicesClient* installed = clients::Clients::Installed().gameServices;
    if (installed == nullptr) {
        FinishingStep();
        return;
    }
    clients::GameServicesClient& services = *installed;
    if (!saving) {
        services.ReadBinaryData(game,
                                [this](SavedGameRequestStatus s, const std::vector<uint8_t>& data) {
                                    SavedGameLoaded(s, data);
                                });
        return;
    }
    // The payload carries the time before this stretch of play; the
    // metadata the new total.
    const std::string payload = LocalCloudPayload();
    const engine::DateTime now = engine::GetClock().Now();
    engine::TimeSpan total = engine::TimeSpan::FromMilliseconds(StoredPlayedMs());
    if (addStretch) {
        total = total + PlayingStretch();
        SecurePlayerPrefs::SetString(VemoData::PlayedTime, FormatDouble(total.TotalMilliseconds()));
        VemoData::MarkLoaded(now);
    }

    clients::SavedGameMetadataUpdate update;
    update.playedTime = total;
    update.description = "Saved Game at " + GeneralDateTimeText(now);
    services.CommitUpdate(game, update, std::vector<uint8_t>(payload.begin(), payload.end()),
                          [this](SavedGameRequestStatus s, const SavedGameMetadata& written) {
                              SavedGameWritten(s, written);
                          });
}

void SavedGames::SavedGameLoaded(SavedGameRequestStatus status, const std::vector<uint8_t>& data) {
    if (status != SavedGameRequestStatus::Success) {
        CloudSave::Outcome(CloudSave::UnreadableTerm);
        FinishingStep();
        return;
    }
    ProcessCloudData(data);
}

void SavedGames::SavedGameWritten(SavedGameRequestStatus status, const SavedGameMetadata&) {
    CloudSave::Outcome(status == SavedGameRequestStatus::Success ? news_
                                                                 : CloudSave::NotWrittenTerm);
    FinishingStep();
}

void SavedGames::ProcessCloudData(const std::vector<uint8_t>& data) {
    if (data.empty()) {
        news_ = CloudSave::SyncedTerm;  // the first copy goes up
        GPGSave();
        return;
    }
    const CloudPayloadResult parsed = ParseCloudPayload(data);
    if (!parsed.progress) {
        // Not one of the forms the game writes: read as a failed read, so the
        // screens move on, and nothing of it reaches the save store. The
        // broken text stays in the cloud for support; the next save replaces it.
        lastProblem_ = parsed.problem;
        CloudSave::Outcome(CloudSave::DamagedTerm);
        engine::Log("cloud save: \"" + std::string(SavedGameName) +
                    "\" was not merged: " + parsed.problem + "; the progress here is kept");
        FinishingStep();
        return;
    }
    lastProblem_.clear();
    const MergeOutcome merged = MergeCloudProgress(*parsed.progress);
    news_ = merged.changed       ? CloudSave::BroughtInTerm
            : merged.levelsAhead ? CloudSave::SyncedTerm
                                 : CloudSave::NothingNewTerm;
    if (merged.changed && !merged.localAhead) {
        CloudSave::Outcome(news_);  // nothing goes back up
    }
    const std::string scene = host_ ? host_->ActiveScene() : std::string();
    if (merged.changed) {
        if (scene == InitScene) {
            host_->ShowBanner();
            host_->LoadScene(MainScene);
        } else if (scene == PlayScene) {
            host_->LoadScene(MainScene);
        }
        // This machine was ahead in another pack: the cloud gets the union,
        // so that the other machines see it too.
        if (merged.localAhead) {
            SaveAfterSync(merged.levelsAhead);
        }
    } else {
        SaveAfterSync(merged.levelsAhead);
    }
    if (scene == MainScene) {
        host_->Send("MainController", "LoadDone");
        host_->LoadScene(MainScene);
    }
}

void SavedGames::SaveAfterSync(bool cloudLacksLevels) {
    if (leaving_ && !cloudLacksLevels) {
        CloudSave::Outcome(news_);
        FinishingStep();
        return;
    }
    GPGSave();
}

void SavedGames::FinishingStep() {
    if (!host_) {
        return;
    }
    const std::string scene = host_->ActiveScene();
    if (scene == InitScene) {
        host_->ShowBanner();
        host_->LoadScene(MainScene);
    } else if (scene == MainScene) {
        host_->Send("MainController", "LoadDone");
    }
}

MergeOutcome MergeCloudProgress(const CloudProgress& cloud) {
    struct Pack {
        LevelPack pack;
        int32_t count;
    };
    const Pack packs[] = {{LevelPack::JOURNEY, cloud.journey},
                          {LevelPack::RELAX, cloud.relax},
                          {LevelPack::HAPPY, cloud.happy},
                          {LevelPack::DELIGHT, cloud.delight},
                          {LevelPack::JOY, cloud.joy}};
    MergeOutcome outcome;
    StoreNotice::PackCounts cameBack;
    // All that the cloud brings is stored together or not at all: a pack's
    // count never without its current level.
    SecurePlayerPrefs::Transaction merge;
    for (const Pack& p : packs) {
        const int32_t local = SecurePlayerPrefs::GetInt(Util::ClearedLevelKeyOf(p.pack), 0);
        if (local < p.count) {
            SecurePlayerPrefs::SetInt(Util::ClearedLevelKeyOf(p.pack), p.count);
            SecurePlayerPrefs::SetInt(Util::CurrentLevelKeyOf(p.pack), p.count + 1);
            outcome.changed = true;
            cameBack.emplace_back(p.pack, p.count);
        } else if (local > p.count) {
            outcome.localAhead = true;
            outcome.levelsAhead = true;
        }
    }
    const double localMs = StoredPlayedMs();
    if (localMs > static_cast<double>(cloud.playedMs)) {
        outcome.localAhead = true;
    }
    // The puzzle of the day merges on its own: a later streak or a better best
    // from the cloud is taken in quietly (no prompt flags, no time), and one
    // ahead here goes up with the next save.
    if (cloud.daily) {
        DailyRecord::MergeFromCloud(*cloud.daily);
    }
    if (DailyRecord::ForCloud() != cloud.daily) {
        outcome.localAhead = true;
    }
    if (outcome.changed) {
        SecurePlayerPrefs::SetInt(VemoData::ReviewReq, 1);
        SecurePlayerPrefs::SetInt(VemoData::FacebookReq, 1);
        SecurePlayerPrefs::SetInt(VemoData::ShareReq, 1);
        // The longer time wins: the cloud's replaces a shorter one here, a
        // longer one here is kept (it is time really played on this machine,
        // and the saved game's conflicts are settled by the longest time).
        if (static_cast<double>(cloud.playedMs) > localMs) {
            SecurePlayerPrefs::SetString(VemoData::PlayedTime, std::to_string(cloud.playedMs));
        }
    }
    merge.Commit();
    // The store had lost changes and the cloud brought some of them back:
    // only the cleared levels (and the playing time) live in the cloud, so
    // the player is told which came back, and that the rest did not.
    const engine::StoreStatus store = engine::Preferences().Status();
    if (!cameBack.empty() && store.damaged) {
        std::string names;
        for (const auto& [pack, count] : cameBack) {
            names += (names.empty() ? "" : ", ") + std::string(Util::PackName(pack)) + " " +
                     std::to_string(count);
        }
        engine::Log(
            "cloud save: the save store had lost changes; the cloud brought back the "
            "cleared levels of " +
            names + "; hints and counters are not in the cloud save and stay as they were");
        StoreNotice::TellRestored(std::move(cameBack));
    }
    return outcome;
}

std::string LocalCloudPayload() {
    return BuildCloudPayload(SecurePlayerPrefs::GetInt(VemoData::ClearedLevel, 0),
                             SecurePlayerPrefs::GetString(VemoData::PlayedTime, "0"),
                             SecurePlayerPrefs::GetInt(VemoData::ClearedRelaxLevel, 0),
                             SecurePlayerPrefs::GetInt(VemoData::ClearedHappyLevel, 0),
                             SecurePlayerPrefs::GetInt(VemoData::ClearedDelightLevel, 0),
                             SecurePlayerPrefs::GetInt(VemoData::ClearedJoyLevel, 0),
                             DailyRecord::ForCloud());
}

std::string GeneralDateTimeText(engine::DateTime local) {
    const int hour = local.Hour();
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d %s", local.Month(), local.Day(),
                  local.Year(), hour12, local.Minute(), local.Second(), hour < 12 ? "AM" : "PM");
    return text;
}

int64_t DateTimeBinary(engine::DateTime local, engine::TimeSpan utcOffset) {
    // The ticks of year 10000: UTC ticks are kept within [0, that).
    constexpr int64_t TicksCeiling = 0x4000000000000000LL;
    int64_t utc = local.ticks - utcOffset.ticks;
    if (utc < 0) {
        utc += TicksCeiling;
    }
    const uint64_t bits = static_cast<uint64_t>(utc) | 0x8000000000000000ULL;
    return static_cast<int64_t>(bits);
}

std::string EngineSavedGamesHost::ActiveScene() const {
    return engine_.ActiveSceneName();
}

void EngineSavedGamesHost::LoadScene(std::string_view scene) {
    engine_.LoadScene(scene);
}

void EngineSavedGamesHost::Send(std::string_view object, std::string_view operation) {
    if (const engine::SceneObject target = engine_.Find(object)) {
        target.Send(operation);
    }
}

void EngineSavedGamesHost::Tell(std::string_view term) {
    PlayFeedback::Tell(engine_, clients::Localization::Main().GetTranslation(term));
}

void EngineSavedGamesHost::ShowBanner() {
    if (AdController::bannerView) {
        AdController::bannerView->Show();
    }
}

}  // namespace vemo
