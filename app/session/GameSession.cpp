#include "app/session/GameSession.h"

#include "board/LevelCode.h"
#include "board/RandomSource.h"
#include "board/SharedLevel.h"
#include "core/FirstLaunch.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Services.h"
#include "screens/AdSlots.h"
#include "screens/RegisterGame.h"
#include "screens/StoreNotice.h"
#include "services/Notice.h"

namespace vemo::app {

namespace {

// --play CODE: the play screen on the code's level, or, for a code that does
// not read, the main menu and the reason in the log.
// The problem of the code asked for, told on screen once the game is up.
LevelCodeProblem codeProblem = LevelCodeProblem::None;

std::string SceneForCode(const Settings& settings) {
    codeProblem = LevelCodeProblem::None;
    if (!settings.playCode)
        return settings.scene;
    LevelCodeResult read = DecodeLevelCode(*settings.playCode);
    if (!read.level) {
        engine::Log("vemo: --play: " + LevelCodeMessage(read.problem) + " (" + read.detail + ")");
        codeProblem = read.problem;
        SharedLevel::Clear();
        return "Main";
    }
    SharedLevel::Set(std::move(*read.level));
    return settings.scene;
}

}  // namespace

GameSession::GameSession(Parts parts, const Settings& settings) : scene_(SceneForCode(settings)) {
    engine::PreferenceStore* store = parts.store;
    if (store == nullptr) {
        engine::Log("vemo: no save store (" + parts.storeProblem + "): progress will not be kept");
        standIn_ = std::make_unique<engine::MemoryPreferenceStore>();
        standIn_->StandInFor(parts.storeProblem);
        store = standIn_.get();
    }
    engine::SetPreferences(store);
    engine::SetClock(&parts.clock);
    // The title screen starts the first counted stretch of play and writes a
    // new player's starting values; a run that opens another screen straight
    // away (a level link, a demo) does it here.
    if (scene_ != "Init") {
        VemoData::MarkLoaded(parts.clock.Now());
        WriteFirstLaunchValues();
    }
    // --pack P --level N: that level becomes the pack's current one and the
    // play screen (or the scene asked for, such as "AutoPlay") opens on it.
    if (settings.pack) {
        VemoData::CurrentPack = *settings.pack;
        SecurePlayerPrefs::SetInt(Util::CurrentLevelKeyOf(*settings.pack), *settings.level);
    }
    engine_ = std::make_unique<engine::Engine>(parts.backend, parts.clock);
    engine_->SetDataFolder(parts.dataFolder);
    // The palette of every level is drawn from these dice; the log keeps the
    // seed so that a run can be shown again with --seed.
    const uint64_t seed = parts.seed ? *parts.seed : engine::Random::PlatformSeed();
    engine_->Random().Seed(seed);
    dice_ = std::make_unique<ScopedGameRandom>(engine_->Random());
    engine::Log("vemo: random seed " + std::to_string(seed));
    RegisterGameBehaviours(*engine_);
    // The save store's notices to the player, over every screen.
    if (const engine::SceneObject notice = engine_->Instantiate(StoreNotice::TemplatePath)) {
        notice.KeepAcrossLoads();
    }
    if (parts.services) {
        services_ = parts.services(*engine_);
    }
    requested_ = engine_->LoadScene(scene_);
    if (codeProblem != LevelCodeProblem::None) {
        ShowNotice(*engine_,
                   clients::Localization::Main().GetTranslation(LevelCodeTerm(codeProblem)));
    }
}

GameSession::~GameSession() {
    // However the game ends (the exit dialog, the window's close button, the
    // end of a script, a page closed) it ends as a confirmed exit: the
    // banners go; every setting and all progress were stored as they were made.
    AdSlots::DestroyAll();
    services_.reset();
    dice_.reset();
    engine_.reset();
    engine::SetClock(nullptr);
    engine::SetPreferences(nullptr);
}

void GameSession::Step(double dt) {
    engine_->RunFrame(dt);
}

bool GameSession::Opened() {
    if (!requested_ || engine_->ActiveSceneName() != scene_) {
        engine::Log("vemo: cannot open scene \"" + scene_ + "\": " +
                    (engine_->LastLoadError().empty() ? std::string("no such scene")
                                                      : engine_->LastLoadError()));
        return false;
    }
    opened_ = true;
    // Past the title screen the player is signed in all the same.
    if (scene_ != "Init" && services_) {
        services_->SignInDirectly();
    }
    return true;
}

void GameSession::Leave() {
    if (left_) {
        return;
    }
    left_ = true;
    // Everything the way out stores (the playing time, what the cloud save
    // brings) is one commit, durable before the process ends; one that fails
    // stays in memory and the store's last save tries it again. No frame
    // runs for it: a scene load that was waiting (the title's move to the
    // main menu) would only be built to be torn down.
    SecurePlayerPrefs::Transaction leaving;
    if (opened_) {
        engine_->BeginLeaving();
        engine_->SetFocus(false);
    }
    if (services_) {
        services_->Finish();
    }
    leaving.Commit();
    AdSlots::DestroyAll();
}

}  // namespace vemo::app
