/*
 * Runs the services' operations from named scene buttons and logs many of the outcomes. Controller
 * signs in and subscribes to the rewarded video in Start, then saves to or loads from one fixed
 * saved game; SavedGamesBehaviour does so with a saved game the player picks. Both follow one
 * chain: open, then either read the bytes and store them on disk or commit the record held in
 * progress_. The later steps run in callbacks, which keep a SceneObject and look the behaviour up
 * again where they need it. Ads and analytics may be absent and are tested before use.
 */
#include "services/Controller.h"

#include <string>

#include "GPGIDs.h"
#include "core/GameError.h"
#include "core/NumberText.h"
#include "core/VemoData.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/MobileAdsClient.h"
#include "platform/clients/RewardedVideoAd.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "services/AdController.h"
#include "services/MyLevelsController.h"
#include "services/NativeShare.h"
#include "services/SavedGames.h"

namespace vemo {

using clients::SavedGameMetadata;
using clients::SavedGameRequestStatus;
using clients::SelectUIStatus;

namespace {

// The engine's own (unencrypted) preference "level" of the diagnostics.
constexpr std::string_view PlainLevel = "level";

// The number is kept as text; text that does not parse gives the fallback.
int PlainInt(std::string_view key, int fallback) {
    const std::string text = engine::Preferences().GetString(key);
    return ParseInt32(text).value_or(fallback);
}

void SetPlainInt(std::string_view key, int value) {
    engine::Preferences().SetString(key, std::to_string(value));
}

std::string StatusName(SavedGameRequestStatus status) {
    return std::string(clients::ToString(status));
}

clients::GameServicesClient& Services() {
    return clients::Clients::GameServices();
}

// Null where no ads client is installed, so a caller has to test it.
clients::MobileAdsClient* Ads() {
    return clients::Clients::Installed().ads;
}

std::vector<uint8_t> Restorable(GameProgress& progress) {
    return progress.ToBytes();
}

}  // namespace

// ---- Controller -----------------------------------------------------------------

void Controller::Describe(engine::BehaviourType<Controller>& type) {
    type.Operation("GPGSaveGame", &Controller::GPGSaveGame);
    type.Operation("GPGLoadGame", &Controller::GPGLoadGame);
    type.Operation("GPGShowLeaderboard", &Controller::GPGShowLeaderboard);
    type.Operation("GPGReportScore", &Controller::GPGReportScore);
    type.Operation("GPGShowAchivement", &Controller::GPGShowAchivement);
    type.Operation("GPGReportProgress", &Controller::GPGReportProgress);
    type.Operation("AnalyticsLogScreen", &Controller::AnalyticsLogScreen);
    type.Operation("AnalyticsLogEvent", &Controller::AnalyticsLogEvent);
    // Two names lead to one method here, and likewise for the rewarded request below, so a button
    // may carry either.
    type.Operation("ADBannerRequest", &Controller::RequestBanner);
    type.Operation("RequestBanner", &Controller::RequestBanner);
    type.Operation("ADBannerShow", &Controller::ADBannerShow);
    type.Operation("ADRewardedRequest", &Controller::RequestRewardBasedVideo);
    type.Operation("RequestRewardBasedVideo", &Controller::RequestRewardBasedVideo);
    type.Operation("ADRewardedShow", &Controller::ADRewardedShow);
}

void Controller::Start() {
    // Puts the diagnostic level back to 1 at each start; a GPGSaveGame adds 5, so two saves leave
    // 11.
    SetPlainInt(PlainLevel, 1);
    if (clients::AnalyticsClient* analytics = clients::Clients::Installed().analytics) {
        analytics->StartSession();
    }
    clients::GameServicesClient& services = Services();
    // Saved games have to be enabled in the configuration, which is set before the client is
    // activated and asked to sign in.
    services.Initialize(clients::GameServicesConfiguration::Builder().EnableSavedGames().Build());
    services.SetDebugLogEnabled(true);
    services.Activate();
    // The sign-in result is dropped; the leaderboard and achievements operations ask
    // IsAuthenticated when they run.
    services.Authenticate({});
    if (clients::MobileAdsClient* ads = Ads()) {
        clients::RewardedVideoAd& video = ads->RewardBasedVideo();
        clients::RewardedVideoAd::Events events;
        events.onAdLoaded = [] {
            engine::Log("HandleRewardBasedVideoLoaded");
            engine::Log("Sender RewardBasedVideoAd");
        };
        events.onAdFailedToLoad = [](const std::string& message) {
            engine::Log("HandleRewardBasedVideoFailedToLoad " + message);
        };
        events.onAdRewarded = [](const clients::Reward& reward) {
            engine::Log("HandleRewardBasedVideoRewarded Type: " + reward.type +
                        " Amount: " + FormatDouble(reward.amount));
        };
        // The one handler here that needs the object: a closed video is used up, so the next is
        // requested at once.
        events.onAdClosed = [this] {
            engine::Log("HandleRewardBasedVideoClosed");
            RequestRewardBasedVideo();
        };
        videoEvents_ = video.Subscribe(std::move(events));
    }
}

void Controller::GPGSaveGame() {
    // OnSavedGameOpened reads this flag when the open answers, to choose between committing and
    // reading.
    isSave = true;
    SetPlainInt(PlainLevel, PlainInt(PlainLevel, 0) + 5);
    try {
        // Read afresh for each save and before the open, so a record that cannot be loaded ends
        // the operation with no saved game touched.
        progress_ = GameProgress::LoadFromDisk();
    } catch (const GameError& e) {
        engine::Log(std::string("GPGSaveGame: ") + e.what());
        return;
    }
    OpenTestSave();
}

void Controller::GPGLoadGame() {
    isSave = false;
    OpenTestSave();
}

void Controller::OpenTestSave() {
    // The answer may come after the object is gone, so the callback keeps the scene object and
    // finds the controller through it instead of capturing this.
    const engine::SceneObject self = Object();
    Services().OpenWithAutomaticConflictResolution(
        TestSavedGame, clients::DataSource::ReadCacheOrNetwork,
        clients::ConflictResolutionStrategy::UseLongestPlaytime,
        [self](SavedGameRequestStatus status, const SavedGameMetadata& game) {
            if (auto* controller = self ? self.GetBehaviour<Controller>() : nullptr) {
                controller->OnSavedGameOpened(status, game);
            }
        });
}

void Controller::OnSavedGameOpened(SavedGameRequestStatus status, const SavedGameMetadata& game) {
    if (status != SavedGameRequestStatus::Success) {
        engine::Log("OnSavedGameOpened Error " + StatusName(status));
        return;
    }
    engine::Log("OnSavedGameOpened " + StatusName(status));
    // The load path needs nothing from the controller, so its callback captures nothing and writes
    // straight to disk.
    if (!isSave) {
        Services().ReadBinaryData(game, [](SavedGameRequestStatus s,
                                           const std::vector<uint8_t>& data) {
            if (s != SavedGameRequestStatus::Success) {
                engine::Log("OnSavedGameDataRead Error " + StatusName(s));
                return;
            }
            try {
                // If FromBytes throws, SaveToDisk is not called, and the record on disk stays as
                // it was.
                GameProgress::FromBytes(data).SaveToDisk();
            } catch (const GameError& e) {
                engine::Log(std::string("OnSavedGameDataRead: ") + e.what());
                return;
            }
            engine::Log("OnSavedGameDataRead level = " + std::to_string(PlainInt(PlainLevel, 1)));
        });
        return;
    }
    clients::SavedGameMetadataUpdate update;
    // The played time goes into the metadata because UseLongestPlaytime settles a conflict by
    // comparing those times.
    update.playedTime = progress_.TotalPlayingTime();
    update.description = "Saved game at " + GeneralDateTimeText(engine::GetClock().Now());
    Services().CommitUpdate(game, update, Restorable(progress_),
                            [](SavedGameRequestStatus s, const SavedGameMetadata&) {
                                engine::Log(s == SavedGameRequestStatus::Success
                                                ? "OnSavedGameWritten " + StatusName(s)
                                                : "OnSavedGameWritten Error " + StatusName(s));
                            });
}

void Controller::GPGShowLeaderboard() {
    clients::GameServicesClient& services = Services();
    // Shown at once when signed in; otherwise the sign-in runs first and the leaderboard appears
    // only if it succeeds. That callback uses no member, so it needs no check on the object.
    if (services.IsAuthenticated()) {
        services.ShowLeaderboardUI(GPGIDs::leaderboard_cleared_level);
        return;
    }
    services.Authenticate([](bool success) {
        if (success) {
            Services().ShowLeaderboardUI(GPGIDs::leaderboard_cleared_level);
        }
    });
}

void Controller::GPGReportScore() {
    // A fixed score, sent to the same leaderboard id that cleared levels are reported to.
    Services().ReportScore(12345, GPGIDs::leaderboard_cleared_level, {});
}

void Controller::GPGShowAchivement() {
    // Without a sign-in the press does nothing; unlike the leaderboard, it does not start one.
    if (Services().IsAuthenticated()) {
        Services().ShowAchievementsUI();
    }
}

void Controller::GPGReportProgress() {
    // Progress is a percentage, so 100.0 unlocks the achievement in one call.
    Services().ReportProgress(GPGIDs::achievement_clear_100_levels, 100.0, {});
}

void Controller::AnalyticsLogScreen() {
    if (clients::AnalyticsClient* analytics = clients::Clients::Installed().analytics) {
        analytics->LogScreen("SampleScene");
    }
}

void Controller::AnalyticsLogEvent() {
    if (clients::AnalyticsClient* analytics = clients::Clients::Installed().analytics) {
        analytics->LogEvent("Category", "Action", "Label", 0);
    }
}

void Controller::RequestBanner() {
    clients::MobileAdsClient* ads = Ads();
    if (!ads) {
        engine::Log("RequestBanner: no ads in this build");
        return;
    }
    bannerView = ads->CreateBannerView(std::string(VemoData::AdBannerID),
                                       clients::AdSize::SmartBanner(), clients::AdPosition::Bottom);
    clients::AdRequest request;
    request.testDevices = {"diagnostics"};
    clients::BannerView::Events events;
    events.onAdLoaded = [] { engine::Log("HandleAdLoaded Banner"); };
    events.onAdFailedToLoad = [](const std::string& message) {
        engine::Log("HandleFailedToReceiveAd Banner event received with message: " + message);
    };
    // Subscribed before LoadAd, so that the result of this load finds the handlers in place.
    bannerEvents_ = bannerView->Subscribe(std::move(events));
    bannerView->LoadAd(request);
}

void Controller::ADBannerShow() {
    // Null until RequestBanner has run with an ads client, and again after
    // UninstallOnlineServices.
    if (bannerView) {
        bannerView->Show();
    }
}

void Controller::RequestRewardBasedVideo() {
    engine::Log("RequestRewardBasedVideo");
    if (clients::MobileAdsClient* ads = Ads()) {
        ads->RewardBasedVideo().LoadAd(clients::AdRequest::Plain(),
                                       std::string(VemoData::AdRewardID));
    }
}

void Controller::ADRewardedShow() {
    // The null test comes first, so IsLoaded is asked only of a client that exists. A press before
    // a video has loaded does nothing.
    if (clients::MobileAdsClient* ads = Ads(); ads && ads->RewardBasedVideo().IsLoaded()) {
        ads->RewardBasedVideo().Show();
    }
}

// ---- _SavedGames ----------------------------------------------------------------

void SavedGamesBehaviour::Describe(engine::BehaviourType<SavedGamesBehaviour>& type) {
    type.Operation("GPGSaveGame", &SavedGamesBehaviour::GPGSaveGame);
    type.Operation("GPGLoadGame", &SavedGamesBehaviour::GPGLoadGame);
    type.Operation("OnClickSaveLoad", &SavedGamesBehaviour::OnClickSaveLoad);
}

void SavedGamesBehaviour::Start() {
    try {
        // Read once here and kept: a save commits this record, where Controller reads the disk
        // again for each save.
        progress_ = GameProgress::LoadFromDisk();
    } catch (const GameError& e) {
        engine::Log(std::string("_SavedGames: ") + e.what());
    }
}

void SavedGamesBehaviour::GPGSaveGame() {
    saveorload = SaveOrLoad::Save;
    // Passing true lets the player make a new saved game; a load passes false, since only an
    // existing one has anything to read.
    ShowChooser(true);
}

void SavedGamesBehaviour::GPGLoadGame() {
    saveorload = SaveOrLoad::Load;
    ShowChooser(false);
}

void SavedGamesBehaviour::OnClickSaveLoad(const std::string& which) {
    // The comparison is exact: "Save" or an empty text means load.
    OnClickSaveLoadFlag(which == "save" || which == "1" || which == "true");
}

void SavedGamesBehaviour::OnClickSaveLoadFlag(bool save) {
    // Set ahead of the sign-in branch because OnSelected reads it once a game has been picked.
    saveorload = save ? SaveOrLoad::Save : SaveOrLoad::Load;
    if (Services().IsAuthenticated()) {
        ShowChooser(save);
        return;
    }
    const engine::SceneObject self = Object();
    Services().Authenticate([self, save](bool success) {
        // The chooser opens only if the sign-in succeeded and the behaviour still exists;
        // otherwise the press ends here without a message.
        if (auto* b = success && self ? self.GetBehaviour<SavedGamesBehaviour>() : nullptr) {
            b->ShowChooser(save);
        }
    });
}

void SavedGamesBehaviour::ShowChooser(bool allowCreate) {
    const engine::SceneObject self = Object();
    Services().ShowSelectSavedGameUI(
        std::string(SavedGames::SelectTitle), SavedGames::SelectMaxEntries, allowCreate, true,
        [self](SelectUIStatus status, const SavedGameMetadata& game) {
            // A pick that arrives after the behaviour has gone is dropped.
            if (auto* b = self ? self.GetBehaviour<SavedGamesBehaviour>() : nullptr) {
                b->OnSelected(status, game);
            }
        });
}

void SavedGamesBehaviour::OnSelected(SelectUIStatus status, const SavedGameMetadata& game) {
    // A chooser that was cancelled or failed ends here, before a saved game is opened.
    if (status != SelectUIStatus::SavedGameSelected) {
        return;
    }
    const std::string fileName = SavedGames::ChosenFileName(game);
    // Copied into the callback, so a press made while the open is pending does not turn this save
    // into a load or the reverse.
    const bool save = saveorload == SaveOrLoad::Save;
    const engine::SceneObject self = Object();
    Services().OpenWithAutomaticConflictResolution(
        fileName, clients::DataSource::ReadCacheOrNetwork,
        clients::ConflictResolutionStrategy::UseLongestPlaytime,
        [self, save](SavedGameRequestStatus result, const SavedGameMetadata& opened) {
            auto* b = self ? self.GetBehaviour<SavedGamesBehaviour>() : nullptr;
            // The load below uses nothing of the behaviour, yet it too is given up when the
            // behaviour is gone.
            if (result != SavedGameRequestStatus::Success || !b) {
                return;
            }
            if (!save) {
                Services().ReadBinaryData(
                    opened, [](SavedGameRequestStatus s, const std::vector<uint8_t>& data) {
                        // A saved game without bytes is ignored, so it cannot replace the record
                        // on disk.
                        if (s != SavedGameRequestStatus::Success || data.empty()) {
                            return;
                        }
                        try {
                            GameProgress::FromBytes(data).SaveToDisk();
                        } catch (const GameError& e) {
                            engine::Log(std::string("_SavedGames: ") + e.what());
                        }
                    });
                return;
            }
            clients::SavedGameMetadataUpdate update;
            update.playedTime = b->progress_.TotalPlayingTime();
            update.description = GeneralDateTimeText(engine::GetClock().Now());
            // With an empty callback the result of the commit is neither logged nor acted on.
            Services().CommitUpdate(opened, update, Restorable(b->progress_), {});
        });
}

void RegisterServiceBehaviours(engine::Engine& engine) {
    // Scenes find a behaviour by these strings, so changing one breaks the scenes that carry it;
    // "_SavedGames" is not the name of its class.
    engine.Register<AdController>("AdController");
    engine.Register<NativeShare>("NativeShare");
    engine.Register<MyLevelsController>("MyLevelsController");
    engine.Register<Controller>("Controller");
    engine.Register<SavedGamesBehaviour>("_SavedGames");
}

}  // namespace vemo
