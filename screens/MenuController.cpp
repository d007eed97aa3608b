#include "screens/MenuController.h"

#include <algorithm>
#include <memory>
#include <string>

#include "Deployment.h"
#include "board/BlockColor.h"
#include "board/BlockController.h"
#include "board/BoardPhase.h"
#include "board/ClearRules.h"
#include "board/Loader.h"
#include "board/SharedLevel.h"
#include "core/BlockList.h"
#include "core/CalendarDate.h"
#include "core/PlayerStats.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/MobileAdsClient.h"
#include "platform/clients/ShareSheet.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "screens/AudioManager.h"
#include "screens/CloudSave.h"
#include "screens/HintBehaviours.h"
#include "screens/LocalizedText.h"
#include "screens/MenuRules.h"
#include "screens/PlayFeedback.h"

namespace vemo {

using engine::Color;
using engine::Ease;
using engine::SceneObject;
using engine::Vector3;

namespace {

void ButtonSound() {
    AudioManager::Play(&AudioManager::BtnEffect);
}

void SetText(const SceneObject& object, const std::string& text) {
    if (engine::Text* t = object.GetText()) {
        t->text = text;
    }
}

// The clients may be missing in a build without online services (and in
// some tests); the menu then works offline.
clients::RewardedVideoAd* RewardedVideo() {
    clients::MobileAdsClient* ads = clients::Clients::Installed().ads;
    return ads ? &ads->RewardBasedVideo() : nullptr;
}

bool VideoLoaded() {
    const clients::RewardedVideoAd* video = RewardedVideo();
    return video && video->IsLoaded();
}

}  // namespace

void MenuController::Describe(engine::BehaviourType<MenuController>& type) {
    type.Field("cam", &MenuController::cam);
    type.Field("numHint", &MenuController::numHint);
    type.Field("currentLevel", &MenuController::currentLevel);
    type.Field("hintMenu", &MenuController::hintMenu);
    type.Field("hintMenuNoAds", &MenuController::hintMenuNoAds);
    type.Field("hintNotEnough", &MenuController::hintNotEnough);
    type.Field("tutorial1", &MenuController::tutorial1);
    type.Field("tutorial", &MenuController::tutorial);
    type.Field("save", &MenuController::save);
    type.Field("facebook", &MenuController::facebook);
    type.Field("share", &MenuController::share);
    type.Field("bonus", &MenuController::bonus);
    type.Field("clearBG", &MenuController::clearBG);
    type.Field("prevLevelButton", &MenuController::prevLevelButton);
    type.Field("nextLevelButton", &MenuController::nextLevelButton);

    type.Operation("SelectLevel", &MenuController::SelectLevel);
    type.Operation("Skin", &MenuController::Skin);
    type.Operation("Capture", &MenuController::Capture);
    type.Operation("ChangeColorSet", &MenuController::ChangeColorSet);
    type.Operation("NextLevel", &MenuController::NextLevel);
    type.Operation("PrevLevel", &MenuController::PrevLevel);
    type.Operation("Reset", &MenuController::Reset);
    type.Operation("ResetDone", &MenuController::ResetDone);
    type.Operation("Undo", &MenuController::Undo);
    type.Operation("Redo", &MenuController::Redo);
    type.Operation("Next", &MenuController::Next);
    type.Operation("Facebook", &MenuController::Facebook);
    type.Operation("MoreGame", &MenuController::MoreGame);
    type.Operation("Review", &MenuController::Review);
    type.Operation("FacebookYes", &MenuController::FacebookYes);
    type.Operation("FacebookNo", &MenuController::FacebookNo);
    type.Operation("ShareText", &MenuController::ShareText);
    type.Operation("ShareClear", &MenuController::ShareClear);
    type.Operation("ShareNo", &MenuController::ShareNo);
    type.Operation("SaveYes", &MenuController::SaveYes);
    type.Operation("SaveNo", &MenuController::SaveNo);
    type.Operation("SaveDone", &MenuController::SaveDone);
    type.Operation("Hint", &MenuController::Hint);
    type.Operation("HintPaid", &MenuController::HintPaid);
    type.Operation("HintFree", &MenuController::HintFree);
    type.Operation("HintCancel", &MenuController::HintCancel);
    type.Operation("HintNotEnoughOk", &MenuController::HintNotEnoughOk);
    type.Operation("DailyBonus", &MenuController::DailyBonus);
}

void MenuController::Show(const SceneObject& group) {
    ShowGroup(group, true);
}

void MenuController::Hide(const SceneObject& group) {
    ShowGroup(group, false);
}

void MenuController::ShowHintCount(int stock) {
    // A stored stock below zero (tampered, or restored from elsewhere) buys
    // nothing and shows as none; it is not rewritten.
    SetText(numHint, std::to_string(std::max(0, stock)));
}

// ---- Set-up -----------------------------------------------------------------

void MenuController::Start() {
    // 1. The stock the screen shows is capped.
    int stock = SecurePlayerPrefs::GetInt(VemoData::NumHint, 0);
    if (stock > VemoData::HintMax) {
        stock = VemoData::HintMax;
        SecurePlayerPrefs::SetInt(VemoData::NumHint, stock);
    }
    ShowHintCount(stock);

    // 2. The clear overlay follows night mode.
    if (engine::Image* bg = clearBG.GetImage()) {
        bg->color = SecurePlayerPrefs::GetInt(VemoData::NightMode, 0) != 0
                        ? Color{0.1f, 0.1f, 0.1f, 1}
                        : Color{1, 1, 1, 1};
    }

    // The statistics: the first game's day, and the time on this board.
    PlayerStats::StampFirstGame(ClearRules::DayOfDate(engine::GetClock().Now()));
    boardSince_ = VemoData::PlayingDaily() ? -1 : engine::GetClock().Seconds();

    // 3, 4. The caption.
    level = Util::CurrentLevelInPack();
    const bool shared = SharedLevel::Current() != nullptr;
    if (engine::Text* caption = currentLevel.GetText()) {
        caption->color =
            VemoData::SelectedMapColor != 0 ? Color{1, 1, 1, 1} : Color{0.5f, 0.5f, 0.5f, 1};
        // "Level 12" in the player's language, again when it changes.
        // The puzzle of the day is captioned with its date; a friend's level
        // has no number in any pack.
        const bool daily = VemoData::PlayingDaily();
        // One of the player's own levels carries a caption of its own.
        const SharedLevel::Home& origin = SharedLevel::From();
        const bool ownCaption = shared && !origin.captionTerm.empty();
        const std::string term = SharedLevel::TestPlaying() ? TestPlayCaptionTerm
                                 : ownCaption               ? origin.captionTerm
                                 : shared                   ? SharedCaptionTerm
                                 : daily                    ? DailyCaptionTerm
                                                            : CaptionTerm;
        const std::string value = ownCaption ? origin.captionValue
                                  : shared   ? std::string()
                                  : daily    ? FormatDate(DateOfDay(VemoData::DailyDay))
                                             : std::to_string(level);
        if (auto* localized = currentLevel.GetBehaviour<LocalizedText>()) {
            localized->term = term;
            localized->Show(value);
        } else {
            caption->text = LocalizedText::Compose(term, value);
        }
    }
    if (!VemoData::PlayingDaily() && !shared) {
        PlayFeedback::ShowClearedMark(GetEngine(), level);
    } else if (SharedLevel::TestPlaying()) {
        // A test play has one way on from its clear, and from anywhere
        // else: back to the editor, with the level as it was left there.
        Find("ClearLevelsButton").SetActive(false);
        Find("ClearMenuHint").SetActive(false);  // it earns no hint
        Find("SkinButton").SetActive(false);
        if (auto* next = Find("ClearNextButtonLabel").GetBehaviour<LocalizedText>()) {
            next->term = "Editor Back To Editor";
            next->Refresh();
        }
    } else if (shared && !SharedLevel::From().nextTerm.empty()) {
        // A level opened from a screen of its own (My levels) has one way
        // on from its clear, back there; it earns no hint.
        Find("ClearLevelsButton").SetActive(false);
        Find("ClearMenuHint").SetActive(false);
        if (auto* next = Find("ClearNextButtonLabel").GetBehaviour<LocalizedText>()) {
            next->term = SharedLevel::From().nextTerm;
            next->Refresh();
        }
    } else if (VemoData::PlayingDaily()) {
        // The clear menu of the puzzle of the day tells the day solved; it
        // earns no hint, so the note on hints is not shown.
        if (auto* title = Find("ClearMenuTitle").GetBehaviour<LocalizedText>()) {
            title->term = "Daily Solved";
            title->Refresh();
        }
        Find("ClearMenuHint").SetActive(false);
        // Its one way on is back to the calendar.
        Find("ClearLevelsButton").SetActive(false);
        if (auto* next = Find("ClearNextButtonLabel").GetBehaviour<LocalizedText>()) {
            next->term = "Daily Calendar";
            next->Refresh();
        }
    }
    UpdateLevelSteps();

    // 5. Tutorials. The cards wait inactive, so that on other levels their
    // looping demonstrations neither run nor catch presses over the tray.
    const engine::SceneObject shownTutorial =
        VemoData::PlayingDaily() || shared
            ? engine::SceneObject{}
            : (level == 1 ? tutorial1
                          : (level == 2 || level == 3 ? tutorial : engine::SceneObject{}));
    if (engine::UIGroup* g = shownTutorial.GetGroup()) {
        shownTutorial.SetActive(true);
        g->alpha = 1;
    }

    // 6. A rewarded video for the hint offer; its reward is a hint, and a
    // closed video makes room for the next one.
    if (clients::RewardedVideoAd* video = RewardedVideo()) {
        engine::Engine* eng = &GetEngine();
        clients::RewardedVideoAd::Events events;
        events.onAdRewarded = [eng](const clients::Reward&) {
            // A watched video earns the hint it then spends.
            PlayerStats::Count(VemoData::HintsEarned);
            ActivateHint(*eng);
        };
        events.onAdClosed = [video] {
            video->LoadAd(clients::AdRequest::Plain(), std::string(VemoData::AdRewardID));
        };
        videoEvents_ = video->Subscribe(std::move(events));
        if (!video->IsLoaded()) {
            RequestRewardedVideo();
        }
    }

    // 7. Analytics: one screen name per block of 50 levels.
    if (clients::AnalyticsClient* analytics = clients::Clients::Installed().analytics) {
        analytics->LogScreen(VemoData::PlayingDaily()
                                 ? std::string("DAILY")
                                 : MenuRules::ScreenName(VemoData::CurrentPack, level));
    }

    // 8. Social offers, at most one.
    switch (MenuRules::ChooseSocialOffer(VemoData::PlayingDaily() ? 0 : level, stock,
                                         SecurePlayerPrefs::GetInt(VemoData::FacebookReq, 0),
                                         SecurePlayerPrefs::GetInt(VemoData::ShareReq, 0))) {
        case MenuRules::SocialOffer::Facebook:
            Show(facebook);
            break;
        case MenuRules::SocialOffer::Share:
            Show(share);
            break;
        case MenuRules::SocialOffer::None:
            break;
    }

    // 9. The daily hint bonus.
    if (MenuRules::CheckDailyBonus(engine::GetClock().Now().DayOfYear())) {
        Show(bonus);
    }
}

void MenuController::AddBoardTime() {
    if (boardSince_ < 0) {
        return;
    }
    const double now = engine::GetClock().Seconds();
    const int whole = now > boardSince_ ? static_cast<int>(now - boardSince_) : 0;
    if (whole > 0) {
        PlayerStats::AddPackSeconds(VemoData::CurrentPack, whole);
        boardSince_ += whole;  // the part of a second left goes on counting
    }
}

void MenuController::OnDestroy() {
    AddBoardTime();
    boardSince_ = -1;
}

void MenuController::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        AddBoardTime();
        boardSince_ = -1;
    } else if (!VemoData::PlayingDaily()) {
        boardSince_ = engine::GetClock().Seconds();
    }
}

void MenuController::UpdateLevelSteps() {
    const int total = Util::TotalLevel();
    const int cleared = Util::ClearedLevel();
    // The puzzle of the day stands alone: no steps to other levels.
    // So does a test play.
    const bool alone = VemoData::PlayingDaily() || SharedLevel::TestPlaying();
    if (prevLevelButton) {
        prevLevelButton.SetActive(!alone && MenuRules::CanStepTo(level - 1, total, cleared));
    }
    if (nextLevelButton) {
        nextLevelButton.SetActive(!alone && MenuRules::CanStepTo(level + 1, total, cleared));
    }
}

void MenuController::RequestRewardedVideo() {
    if (clients::RewardedVideoAd* video = RewardedVideo()) {
        video->LoadAd(clients::AdRequest::Plain(), std::string(VemoData::AdRewardID));
    }
}

// ---- Screens and levels ---------------------------------------------------------

void MenuController::SelectLevel() {
    ButtonSound();
    VemoData::HintList.clear();
    // A level opened from a screen of its own (My levels) goes back there.
    const std::string home = SharedLevel::Current() ? SharedLevel::From().scene : std::string();
    LeaveBoard(VemoData::PlayingDaily()     ? "Daily"
               : SharedLevel::TestPlaying() ? "Editor"
               : !home.empty()              ? home
                                            : "Select");
}

void MenuController::Skin() {
    ButtonSound();
    LeaveBoard("Skin");
}

void MenuController::Capture() {
    const std::string file = std::to_string(level) + ".png";
    if (GetEngine().SaveScreenshot(file)) {
        PlayFeedback::PhotoTaken(GetEngine(), file);
    }
}

void MenuController::ChangeColorSet() {
    VemoData::fixColorSet = true;
    VemoData::SelectedColorSet = MenuRules::NextColorSet(VemoData::SelectedColorSet);
    LeaveBoard("Play");
}

// The steps go from the level on screen, which is the stored current level
// unless that lay outside the pack.
// From a friend's level the steps lead back to the pack's own current level,
// unchanged, and "next" after its clear to the main menu.
void MenuController::NextLevel() {
    if (!LeaveSharedLevel())
        SecurePlayerPrefs::SetInt(Util::CurrentLevelKey(), level + 1);
    LeaveBoard("Play");
}

void MenuController::PrevLevel() {
    if (!LeaveSharedLevel())
        SecurePlayerPrefs::SetInt(Util::CurrentLevelKey(), level - 1);
    LeaveBoard("Play");
}

bool MenuController::LeaveSharedLevel() {
    if (SharedLevel::Current() == nullptr)
        return false;
    SharedLevel::Clear();
    return true;
}

void MenuController::Next() {
    ButtonSound();
    if (VemoData::PlayingDaily()) {
        LeaveBoard("Daily");
        return;
    }
    if (SharedLevel::TestPlaying()) {
        LeaveBoard("Editor");
        return;
    }
    const std::string home = SharedLevel::Current() ? SharedLevel::From().scene : std::string();
    if (LeaveSharedLevel()) {
        LeaveBoard(home.empty() ? "Main" : home);
        return;
    }
    const MenuRules::NextTarget target = MenuRules::NextScene(
        Util::CurrentLevel(), Util::TotalLevel(), Util::TotalClearedLevel(), Util::ClearedLevel());
    LeaveBoard(MenuRules::SceneName(target));
}

void MenuController::LeaveBoard(std::string_view scene) {
    if (scene != "Play")
        LeaveSharedLevel();
    Board::EnterPhase(BoardPhase::Loading);
    LoadScene(scene);
}

// ---- Reset ------------------------------------------------------------------------

void MenuController::Reset() {
    // The board owns its phase and its records: the menu asks, and only a
    // board in play is reset (see BlockController::ResetBoard).
    if (Board::Phase() != BoardPhase::InPlay) {
        return;
    }
    AudioManager::Play(&AudioManager::ResetEffect);
    Find("BlockBoard").Send("ResetBoard");
}

void MenuController::ResetDone() {
    Find("BlockBoard").Send("ResetDone");
}

void MenuController::Undo() {
    Find("BlockBoard").Send("Undo");
}

void MenuController::Redo() {
    Find("BlockBoard").Send("Redo");
}

// ---- Pages outside the game ----------------------------------------------------------

void MenuController::Facebook() {
    GetEngine().OpenUrl(deployment::SocialUrl);
}

void MenuController::MoreGame() {
    GetEngine().OpenUrl(deployment::DeveloperUrl);
}

void MenuController::Review() {
    GetEngine().OpenUrl(deployment::StoreUrl);
}

// ---- Dialogs ------------------------------------------------------------------------

void MenuController::FacebookYes() {
    SecurePlayerPrefs::SetInt(VemoData::FacebookReq, 1);
    const int stock = MenuRules::GrantHints(MenuRules::SocialOfferHints);
    Hide(facebook);
    ShowHintCount(stock);
    Facebook();
}

void MenuController::FacebookNo() {
    ButtonSound();
    Hide(facebook);
}

void MenuController::ShareText() {
    SecurePlayerPrefs::SetInt(VemoData::ShareReq, 1);
    const int stock = MenuRules::GrantHints(MenuRules::SocialOfferHints);
    SetText(Find("NumHint"), std::to_string(stock));
    Hide(Find("ShareMenu"));
    clients::ShareIntent intent;
    intent.action = std::string(clients::ShareIntent::ACTION_SEND);
    intent.text = deployment::StoreUrl;
    intent.type = std::string(clients::ShareIntent::TypeText);
    if (clients::ShareSheet* sheet = clients::Clients::Installed().share) {
        sheet->StartChooser(intent, "");
    } else {
        engine::Log("share: no share sheet in this build; the offer's hints were given");
    }
}

void MenuController::ShareClear() {
    ButtonSound();
    // The picture the clear has just written, with the store link, as the
    // game's share of a screenshot does; no hints for this one.
    clients::ShareIntent intent;
    intent.action = std::string(clients::ShareIntent::ACTION_SEND);
    intent.text = deployment::StoreUrl;
    intent.stream = "file://" + (GetEngine().DataFolder() / ClearPictureName).string();
    intent.type = std::string(clients::ShareIntent::TypePng);
    if (clients::ShareSheet* sheet = clients::Clients::Installed().share) {
        sheet->StartChooser(intent, "");
    } else {
        engine::Log("share: no share sheet in this build; the picture stays in the data folder");
    }
}

void MenuController::ShareNo() {
    ButtonSound();
    Hide(share);
}

void MenuController::SaveYes() {
    ButtonSound();
    clients::GameServicesClient* services = clients::Clients::Installed().gameServices;
    if (!services) {
        engine::Log("save: no game services in this build; sign-in is not possible");
        return;
    }
    // The answer may come after this screen is gone: the sign-in still
    // counts, only the dialog has nothing left to close.
    const SceneObject self = Object();
    services->Authenticate([self](bool success) {
        if (!success) {
            return;
        }
        SecurePlayerPrefs::SetInt(VemoData::GPGDenied, 0);
        CloudSave::Sync();
        if (self) {
            if (auto* menu = self.GetBehaviour<MenuController>()) {
                menu->SaveDone();
            }
        }
    });
}

void MenuController::SaveNo() {
    ButtonSound();
    SaveDone();
}

void MenuController::SaveDone() {
    Hide(save);
}

// ---- Hints ----------------------------------------------------------------------------

void MenuController::PopIn(const SceneObject& dialog) {
    // The panel pops about its centre; the dimmed backdrop stays put.
    SceneObject target = dialog.FindChild("Panel");
    if (!target) {
        target = dialog;
    }
    engine::Engine* eng = &GetEngine();
    eng->Tween(target, Vector3(0, 0, 0), Vector3(1.2f, 1.2f, 1.2f), 0.3, Ease::InCubic)
        .OnStep([target](Vector3 s) { target.SetLocalScale(s); })
        .OnComplete([eng, target] {
            eng->Tween(target, Vector3(1.2f, 1.2f, 1.2f), Vector3(1, 1, 1), 0.1, Ease::InCubic)
                .OnStep([target](Vector3 s) { target.SetLocalScale(s); });
        });
}

void MenuController::Hint() {
    ButtonSound();
    Find("Hint").Send("StopBlink");
    VemoData::isHintBlinking = false;
    const MenuRules::HintDialog dialog =
        MenuRules::ChooseHintDialog(VemoData::isHint, VideoLoaded());
    if (dialog == MenuRules::HintDialog::None) {
        return;
    }
    const SceneObject shown = dialog == MenuRules::HintDialog::WithVideo ? hintMenu : hintMenuNoAds;
    Show(shown);
    PopIn(shown);
    if (dialog == MenuRules::HintDialog::NoAds) {
        RequestRewardedVideo();
    }
}

void MenuController::HintPaid() {
    ButtonSound();
    const MenuRules::HintPurchase purchase = MenuRules::PayHint();
    if (!purchase.paid) {
        Show(hintNotEnough);
    } else {
        ShowHintCount(purchase.numHint);
        ActivateHint(GetEngine());
    }
    Hide(hintMenu);
    Hide(hintMenuNoAds);
}

void MenuController::HintFree() {
    ButtonSound();
    clients::RewardedVideoAd* video = RewardedVideo();
    if (video && video->IsLoaded()) {
        video->Show();
        if (clients::AnalyticsClient* analytics = clients::Clients::Installed().analytics) {
            analytics->LogEvent("Rewarded Video", Util::PackName(VemoData::CurrentPack),
                                std::to_string(level), 0);
        }
    }
    Hide(hintMenu);
}

void MenuController::HintCancel() {
    ButtonSound();
    Hide(hintMenu);
    Hide(hintMenuNoAds);
}

void MenuController::HintNotEnoughOk() {
    Hide(hintNotEnough);
}

// ---- Daily bonus ----------------------------------------------------------------------

void MenuController::DailyBonus() {
    const int stock = MenuRules::GrantHints(MenuRules::DailyBonusHints);
    Hide(bonus);
    ShowHintCount(stock);
}

}  // namespace vemo
