// The services' diagnostic controller: every operation of the game services,
// the ads and the analytics on a button of its own, each result in the log.
// Only the "Diagnostics" scene carries it.
#pragma once

#include <memory>
#include <string>

#include "core/GameProgress.h"
#include "platform/clients/BannerView.h"
#include "platform/clients/SavedGameMetadata.h"
#include "platform/clients/SavedGameStatus.h"
#include "platform/clients/Subscription.h"
#include "platform/engine/Behaviour.h"

namespace vemo {

class Controller : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<Controller>& type);

    static constexpr const char* TestSavedGame = "TestGameSave";
    // Its own banner, apart from the game's.
    static inline std::unique_ptr<clients::BannerView> bannerView;

    bool isSave = false;

    void Start() override;

    void GPGSaveGame();
    void GPGLoadGame();
    void GPGShowLeaderboard();
    void GPGReportScore();
    void GPGShowAchivement();
    void GPGReportProgress();
    void AnalyticsLogScreen();
    void AnalyticsLogEvent();
    void RequestBanner();
    void ADBannerShow();
    void RequestRewardBasedVideo();
    void ADRewardedShow();

private:
    void OpenTestSave();
    void OnSavedGameOpened(clients::SavedGameRequestStatus status,
                           const clients::SavedGameMetadata& game);

    GameProgress progress_;
    clients::Subscription videoEvents_;
    clients::Subscription bannerEvents_;
};

// The saved-game chooser's diagnostic path ("_SavedGames" in scene files):
// save the progress record into a chosen saved game, or load one back.
class SavedGamesBehaviour : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<SavedGamesBehaviour>& type);

    enum class SaveOrLoad { Save = 0, Load = 1 };
    SaveOrLoad saveorload = SaveOrLoad::Save;

    void Start() override;
    void GPGSaveGame();
    void GPGLoadGame();
    // The button's text argument says which: "save" (or "1", "true") saves.
    void OnClickSaveLoad(const std::string& which);
    void OnClickSaveLoadFlag(bool save);

private:
    void ShowChooser(bool allowCreate);
    void OnSelected(clients::SelectUIStatus status, const clients::SavedGameMetadata& game);

    GameProgress progress_;
};

// Registers the services' behaviour types with an engine (scene files name
// them): the ads controller, sharing and the diagnostics.
void RegisterServiceBehaviours(engine::Engine& engine);

}  // namespace vemo
