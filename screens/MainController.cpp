/*
 * Fills the main menu from stored progress in Start, then leaves the rest to its operations and to
 * endless sequences for the badges and the title. Decisions come from MainRules and stored values
 * from SecurePlayerPrefs. Actions that need a signed-in player pass through SignIn, whose answer
 * may come after the menu is gone. A sync raises the cover, and each way it can end has to reach
 * LoadDone, or the menu stays blocked. AttendanceController shares only stored counts with the
 * menu, so it reloads the scene once the seventh stamp changes the lock.
 */
#include "screens/MainController.h"

#include <algorithm>
#include <charconv>

#include "Deployment.h"
#include "board/BlockController.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesClient.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "screens/AudioManager.h"
#include "screens/CloudSave.h"
#include "screens/EditorSession.h"
#include "screens/LocalizedText.h"
#include "screens/PlayFeedback.h"
#include "services/GPGIDs.h"

namespace vemo {

using engine::Color;
using engine::Ease;
using engine::SceneObject;
using engine::Vector2;

namespace {

void ButtonSound() {
    AudioManager::Play(&AudioManager::BtnEffect);
}

// The colour of an object's image (or, for a holder such as the spinner's
// pivot, of the first image below it) and of its text.
void SetColor(const SceneObject& object, Color color) {
    // The whole colour is replaced, alpha included, so callers hide an object by passing alpha 0
    // and show it again with alpha 1.
    if (const SceneObject holder = object.FirstInChildren(engine::ComponentKind::Image, true)) {
        holder.GetImage()->color = color;
    }
    if (engine::Text* text = object.GetText()) {
        text->color = color;
    }
}

clients::GameServicesClient* Services() {
    return clients::Clients::Installed().gameServices;
}

// True only when Services() is not null, so code behind this test may use the pointer without
// checking it again.
bool SignedIn() {
    const clients::GameServicesClient* services = Services();
    return services && services->IsAuthenticated();
}

}  // namespace

void MainController::Describe(engine::BehaviourType<MainController>& type) {
    type.Field("title1", &MainController::title1);
    type.Field("title2", &MainController::title2);
    type.Field("LoadingBG", &MainController::LoadingBG);
    type.Field("Loading", &MainController::Loading);
    type.Field("JourneyLockBG", &MainController::JourneyLockBG);
    type.Field("JourneyLock", &MainController::JourneyLock);
    type.Field("joyLevel", &MainController::joyLevel);
    type.Field("relaxLevel", &MainController::relaxLevel);
    type.Field("happyLevel", &MainController::happyLevel);
    type.Field("delightLevel", &MainController::delightLevel);
    type.Field("journeyLevel", &MainController::journeyLevel);
    type.Field("newJoy", &MainController::newJoy);
    type.Field("newRelax", &MainController::newRelax);
    type.Field("newHappy", &MainController::newHappy);
    type.Field("newDelight", &MainController::newDelight);
    type.Field("newJourney", &MainController::newJourney);
    type.Field("rateDialog", &MainController::rateDialog);

    type.Operation("SelectPack", &MainController::SelectPack);
    type.Operation("Capture", &MainController::Capture);
    type.Operation("RateOk", &MainController::RateOk);
    type.Operation("RateLater", &MainController::RateLater);
    type.Operation("RateNo", &MainController::RateNo);
    type.Operation("Sync", &MainController::Sync);
    type.Operation("SyncUI", &MainController::SyncUI);
    // CloudSave reaches LoadDone through this string, so a change of name here has to be made
    // there too, or the cover stays up after a sync.
    type.Operation("LoadDone", &MainController::LoadDone);
    type.Operation("Ranking", &MainController::Ranking);
    type.Operation("Achievement", &MainController::Achievement);
    type.Operation("Daily", &MainController::Daily);
    type.Operation("Statistics", &MainController::Statistics);
    type.Operation("MyLevels", &MainController::MyLevels);
    type.Operation("Create", &MainController::Create);
    type.Operation("NewJoy", &MainController::NewJoy);
    type.Operation("NewRelax", &MainController::NewRelax);
    type.Operation("NewHappy", &MainController::NewHappy);
    type.Operation("NewDelight", &MainController::NewDelight);
    type.Operation("NewJourney", &MainController::NewJourney);
    type.Operation("TitleMove", &MainController::TitleMove);
}

// ---- Set-up -----------------------------------------------------------------

void MainController::Start() {
    // 1. Music.
    AudioManager::Play(&AudioManager::PlayBGM);

    // 2. Badges on packs whose size changed since the player last saw them.
    const auto& packs = MainRules::Packs();
    for (size_t i = 0; i < packs.size(); ++i) {
        const MainRules::PackInfo& pack = packs[i];
        // A missing count falls back to the pack's present size, so a new player sees no badges.
        if (MainRules::AnnounceNewLevels(SecurePlayerPrefs::GetInt(pack.countKey, pack.size),
                                         pack.size)) {
            // (A switch rather than a table of member pointers: GCC's bounds
            // sanitizer misreads indexing into such a table.)
            switch (i) {
                case 0:
                    NewJoy();
                    break;
                case 1:
                    NewRelax();
                    break;
                case 2:
                    NewHappy();
                    break;
                case 3:
                    NewDelight();
                    break;
                default:
                    NewJourney();
                    break;
            }
            // Stored at once, so the badge blinks for this visit only: the next Start finds equal
            // sizes and starts no loop.
            SecurePlayerPrefs::SetInt(pack.countKey, pack.size);
        }
    }

    // 3. The JOURNEY lock.
    if (MainRules::JourneyUnlocked(SecurePlayerPrefs::GetInt(VemoData::ClearedLevel, 0),
                                   SecurePlayerPrefs::GetInt(VemoData::AttendDays, 0))) {
        // Only the lock's look changes here; SelectPack tests the same two stored values again
        // before it opens the pack.
        SetColor(JourneyLockBG, {0, 0, 0, 0});
        SetColor(JourneyLock, {0, 0, 0, 0});
    }

    // 4, 5. Progress.
    totalClearedLevel = Util::TotalClearedLevel();
    // The order has to match MainRules::Packs(), as the loop pairs texts and packs by index. The
    // badge switch above depends on that order as well.
    const SceneObject texts[] = {joyLevel, relaxLevel, happyLevel, delightLevel, journeyLevel};
    for (size_t i = 0; i < packs.size(); ++i) {
        if (engine::Text* text = texts[i].GetText()) {
            text->text = MainRules::ProgressText(SecurePlayerPrefs::GetInt(packs[i].clearedKey, 0),
                                                 packs[i].size);
        }
    }

    // 6. The title.
    TitleMove();

    // 7. The rating prompt.
    if (MainRules::RateDialogOpens(SecurePlayerPrefs::GetInt(VemoData::ReviewReq, 0),
                                   Util::TotalClearedLevel())) {
        ShowGroup(rateDialog, true);
    }
}

void MainController::Update(float dt) {
    if (!Loading) {
        return;
    }
    // The angle is read back from the object each frame, while the target is kept in targetAngle,
    // since the rotation alone does not tell which half turn is under way.
    spinner_.angle = Loading.Rotation();
    spinner_.target = targetAngle;
    spinner_ = MainRules::SpinnerStep(spinner_, dt);
    targetAngle = spinner_.target;
    Loading.SetRotation(spinner_.angle);
}

// ---- Loops --------------------------------------------------------------------

engine::Task MainController::BadgeLoop(SceneObject badge) {
    // Has no end of its own: red and white take turns, a quarter of a second each, so one blink
    // lasts half a second.
    for (;;) {
        SetColor(badge, {1, 0, 0, 1});
        co_await engine::Wait(0.25);
        SetColor(badge, {1, 1, 1, 1});
        co_await engine::Wait(0.25);
    }
}

void MainController::Move(SceneObject piece, Vector2 from, Vector2 out, Vector2 back) {
    engine::Engine* eng = &GetEngine();
    const SceneObject self = Object();
    // Out in 0.8 s and back in 0.2 s, one second in all. The return starts from the completion
    // callback, so the two tweens do not pull at the piece together. That callback holds the
    // engine and object handles by value and does not use this menu's pointer.
    Tween(from, out, 0.8, Ease::OutCubic)
        .OnStep([piece](Vector2 p) { piece.SetAnchoredPosition(p); })
        .OnComplete([eng, self, piece, out, back] {
            eng->Tween(self, out, back, 0.2, Ease::InCubic).OnStep([piece](Vector2 p) {
                piece.SetAnchoredPosition(p);
            });
        });
}

engine::Task MainController::TitleLoop() {
    // Both pieces are moved at title1's height, so title2 ends its first move on the same y within
    // its own slot.
    const float y = title1.AnchoredPosition().y;
    // The pieces at rest (their places in their slots): the swings stay
    // inside the canvas and keep the pieces apart, whatever the layout.
    const auto rest = [](SceneObject piece) {
        engine::CanvasRect r = piece.CanvasBounds();
        // Taking the current offset off gives the bounds at anchored x 0, the place each swing
        // returns to. With bounds at x 300 and an offset of 40, the rest position is 260.
        r.x -= piece.AnchoredPosition().x;
        return r;
    };
    const float reach = MainRules::SwayReach(rest(title1), rest(title2), 160, 16, 1080);
    // The entry overshoots by 80 at most, and by less when the layout leaves less room.
    const float entry = std::min(80.0f, reach);
    Move(title1, title1.AnchoredPosition(), {entry, y}, {0, y});
    Move(title2, title2.AnchoredPosition(), {-entry, y}, {0, y});
    // Longer than the one second Move needs, so the entry is over before the first swing takes
    // hold of the pieces. The 2.0 s wait in the loop likewise leaves a second of rest after each
    // swing.
    co_await engine::Wait(1.8);
    Vector2 side1{reach, y}, side2{-reach, y};
    for (;;) {
        // Swapped before use, so title1 swings left first and title2 right, then the other way
        // round. They always move in opposite directions, which is why SwayReach halves the gap
        // between them.
        std::swap(side1, side2);
        Move(title1, {0, y}, side1, {0, y});
        Move(title2, {0, y}, side2, {0, y});
        co_await engine::Wait(2.0);
    }
}

// ---- Buttons ------------------------------------------------------------------

void MainController::SelectPack(const std::string& text) {
    ButtonSound();
    int index = -1;
    // The whole text has to be a number: "2" passes, while "2x", an empty text or a number too
    // large for int gives no pack. PackAt then turns away numbers outside the table, such as 7.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    const MainRules::PackInfo* pack =
        ec == std::errc() && end == text.data() + text.size() ? MainRules::PackAt(index) : nullptr;
    if (!pack) {
        engine::Log("main menu: \"" + text + "\" is no pack (0 to 4); staying here");
        return;
    }
    if (pack->pack == LevelPack::JOURNEY &&
        !MainRules::JourneyUnlocked(SecurePlayerPrefs::GetInt(VemoData::ClearedLevel, 0),
                                    SecurePlayerPrefs::GetInt(VemoData::AttendDays, 0))) {
        // Locked: say what opens it.
        const int stamps = std::clamp(SecurePlayerPrefs::GetInt(VemoData::AttendDays, 0), 0, 7);
        PlayFeedback::Tell(GetEngine(), LocalizedText::Compose(PlayFeedback::JourneyLockedTerm,
                                                               std::to_string(stamps)));
        return;
    }
    // LoadScene is given only a scene name, so the choice is left in VemoData before the scene is
    // asked for.
    VemoData::CurrentPack = pack->pack;
    LoadScene("Select");
}

void MainController::Create() {
    AudioManager::Play(&AudioManager::BtnEffect);
    EditorSession::OpenCreate(GetEngine());
}

void MainController::Daily() {
    AudioManager::Play(&AudioManager::BtnEffect);
    LoadScene("Daily");
}

void MainController::Statistics() {
    AudioManager::Play(&AudioManager::BtnEffect);
    LoadScene("Stats");
}

void MainController::MyLevels() {
    AudioManager::Play(&AudioManager::BtnEffect);
    LoadScene("MyLevels");
}

void MainController::Capture() {
    GetEngine().SaveScreenshot(
        std::to_string(SecurePlayerPrefs::GetInt(VemoData::CurrentLevel, 1)) + ".png");
}

void MainController::RateOk() {
    GetEngine().OpenUrl(deployment::StoreUrl);
    // State 1 is one for which RateDialogOpens returns false, so the prompt does not open again.
    // RateNo stores the same value.
    SecurePlayerPrefs::SetInt(VemoData::ReviewReq, 1);
    ShowGroup(rateDialog, false);
}

void MainController::RateLater() {
    ButtonSound();
    // Each "later" moves the prompt on: state 0 becomes 2 (asks from 20 cleared levels), 2 becomes
    // 3 (from 30), and 3 becomes 1, which ends the asking.
    SecurePlayerPrefs::SetInt(
        VemoData::ReviewReq,
        MainRules::RateLaterState(SecurePlayerPrefs::GetInt(VemoData::ReviewReq, 0)));
    ShowGroup(rateDialog, false);
}

void MainController::RateNo() {
    ButtonSound();
    SecurePlayerPrefs::SetInt(VemoData::ReviewReq, 1);
    ShowGroup(rateDialog, false);
}

void MainController::ShowCover() {
    if (engine::Image* cover = LoadingBG.GetImage()) {
        // The faint cover takes the input, so the buttons below cannot start a second action
        // during a sync. LoadDone gives the input back.
        cover->catchInput = true;
        cover->color = {1, 1, 1, 0.2f};
    }
    SetColor(Loading, {1, 1, 1, 1});
    WantFrames(true);  // the spinner turns while the cover shows
}

void MainController::LoadDone() {
    if (engine::Image* cover = LoadingBG.GetImage()) {
        cover->catchInput = false;
        cover->color = {1, 1, 1, 0};
    }
    SetColor(Loading, {1, 1, 1, 0});
    WantFrames(false);
}

void MainController::SignIn(void (MainController::*then)()) {
    clients::GameServicesClient* services = Services();
    if (!services) {
        engine::Log("main menu: no game services in this build; sign-in is not possible");
        // Of the callers, only Sync has raised the cover and waits for an outcome, so only its
        // failure has to report one and call LoadDone. Ranking and Achievement simply end here.
        if (then == &MainController::SyncSignedIn) {
            CloudSave::Outcome(CloudSave::NotSignedInTerm);
            LoadDone();
        }
        return;
    }
    // The callback keeps the object's handle rather than this pointer, because the scene may
    // change before the player answers. The menu is looked up again when the answer comes.
    const SceneObject self = Object();
    services->Authenticate([self, then](bool success) {
        MainController* menu = self.GetBehaviour<MainController>();
        if (!success) {
            if (menu && then == &MainController::SyncSignedIn) {
                CloudSave::Outcome(CloudSave::NotSignedInTerm);
                menu->LoadDone();
            }
            return;
        }
        SecurePlayerPrefs::SetInt(VemoData::GPGDenied, 0);
        if (menu) {
            (menu->*then)();
        } else {
            CloudSave::Sync();  // the sign-in counts even if the menu is gone
        }
    });
}

void MainController::Sync() {
    ButtonSound();
    ShowCover();
    // The player hears what the sync came to, even over the menu it reloads.
    engine::Engine* eng = &GetEngine();
    // Registered before the sign-in test, because the paths below can report an outcome straight
    // away. It holds the engine, not the menu, which may be replaced meanwhile.
    CloudSave::AwaitOutcome([eng](const char* term) {
        PlayFeedback::Tell(*eng, clients::Localization::Main().GetTranslation(term));
    });
    if (SignedIn()) {
        SyncSignedIn();
        return;
    }
    SignIn(&MainController::SyncSignedIn);
}

void MainController::SyncSignedIn() {
    // The cloud save calls LoadDone by name when it ends.
    if (!CloudSave::Sync()) {
        CloudSave::Outcome(CloudSave::NotSignedInTerm);
        LoadDone();
    }
}

void MainController::SyncUI() {
    CloudSave::OpenChooser();
}

void MainController::ReportAchievements() {
    clients::GameServicesClient* services = Services();
    if (!services) {
        return;
    }
    // With 250 levels cleared, 100 and 200 are reported. No record is kept here of what was sent
    // before, so earned ones are sent again each time. A threshold without an id is skipped.
    for (int threshold : MainRules::EarnedAchievements(totalClearedLevel)) {
        if (const char* id = GPGIDs::AchievementFor(threshold)) {
            services->ReportProgress(id, 100.0, [](bool) {});
        }
    }
}

void MainController::Ranking() {
    ButtonSound();
    // A signed-in player goes straight to the board; otherwise RankingSignedIn first sends the
    // score.
    if (SignedIn()) {
        Services()->ShowLeaderboardUI(GPGIDs::leaderboard_cleared_level);
        return;
    }
    SignIn(&MainController::RankingSignedIn);
}

void MainController::RankingSignedIn() {
    clients::GameServicesClient* services = Services();
    if (!services) {
        return;
    }
    // The board opens from the callback, once the score has been accepted. The services are
    // fetched again there rather than kept, and the achievements and the cloud sync below do not
    // wait for it.
    services->ReportScore(totalClearedLevel, GPGIDs::leaderboard_cleared_level, [](bool success) {
        clients::GameServicesClient* s = Services();
        if (success && s) {
            s->ShowLeaderboardUI(GPGIDs::leaderboard_cleared_level);
        }
    });
    ReportAchievements();
    CloudSave::Sync();
}

void MainController::Achievement() {
    ButtonSound();
    if (SignedIn()) {
        Services()->ShowAchievementsUI();
        return;
    }
    SignIn(&MainController::AchievementSignedIn);
}

void MainController::AchievementSignedIn() {
    ReportAchievements();
    // Unlike the leaderboard, this screen opens without waiting for the reports just sent to be
    // answered.
    if (clients::GameServicesClient* services = Services()) {
        services->ShowAchievementsUI();
    }
    CloudSave::Sync();
}

// ---- Attendance -------------------------------------------------------------------

void AttendanceController::Describe(engine::BehaviourType<AttendanceController>& type) {
    type.Field("confirm", &AttendanceController::confirm);
    type.Operation("Confirm", &AttendanceController::Confirm);
}

void AttendanceController::Start() {
    const engine::DateTime now = engine::GetClock().Now();
    // The decision uses the values from before today's stamp. Once that is stored, a second visit
    // on the same day opens no card, though the markers below are still drawn.
    if (MainRules::AttendanceOpens(Util::TotalClearedLevel(),
                                   SecurePlayerPrefs::GetInt(VemoData::ClearedLevel, 0),
                                   SecurePlayerPrefs::GetInt(VemoData::AttendDays, 0),
                                   SecurePlayerPrefs::GetInt(VemoData::AttendDay, 0),
                                   SecurePlayerPrefs::GetInt(VemoData::AttendDate, 0), now)) {
        ShowGroup(Object(), true);
        // The stamp and its date are one write: never one without the other.
        SecurePlayerPrefs::Transaction stamp;
        SecurePlayerPrefs::SetInt(VemoData::AttendDay, now.DayOfYear());
        SecurePlayerPrefs::SetInt(VemoData::AttendDate, MainRules::DateNumber(now));
        SecurePlayerPrefs::SetInt(VemoData::AttendDays,
                                  SecurePlayerPrefs::GetInt(VemoData::AttendDays, 0) + 1);
        stamp.Commit();
    }
    // A stored count above seven still draws only the seven markers.
    for (int n = 1; n <= SecurePlayerPrefs::GetInt(VemoData::AttendDays, 0) &&
                    n <= MainRules::AttendanceDaysToUnlock;
         ++n) {
        const SceneObject day = Find("Day" + std::to_string(n));
        const std::vector<SceneObject> images = day.FindInChildren(engine::ComponentKind::Image);
        // The second image is made clear and the third coloured, so a day with fewer than three
        // images is left as it is.
        if (images.size() >= 3) {
            images[1].GetImage()->color = {1, 1, 1, 0};
            images[2].GetImage()->color = {30.0f / 255, 200.0f / 255, 170.0f / 255, 1};
        }
        // Reached only with seven or more stamps: the button then names the pack just opened. The
        // font language is set with the text, as this bypasses LocalizedText::Refresh.
        if (n == MainRules::AttendanceDaysToUnlock) {
            if (engine::Text* text = confirm.GetText()) {
                clients::Localization& l10n = clients::Localization::Main();
                text->text = l10n.GetTranslation("Journey Pack");
                text->language = LocalizedText::LanguageCode(l10n.CurrentLanguage());
            }
        }
    }
}

void AttendanceController::Confirm() {
    ButtonSound();
    ShowGroup(Object(), false);
    // The menu may have drawn its lock before the seventh stamp was stored. Loading Main again
    // runs MainController::Start, which now finds JOURNEY unlocked. With fewer stamps the card
    // just closes.
    if (SecurePlayerPrefs::GetInt(VemoData::AttendDays, 0) == MainRules::AttendanceDaysToUnlock) {
        LoadScene("Main");
    }
}

}  // namespace vemo
