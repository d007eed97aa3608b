// The main menu ("Main"): the five pack buttons with their progress, the
// new-level badges, the JOURNEY lock, the swaying title, the rating prompt,
// the cloud sync with its loading cover, the leaderboard and achievements.
#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "screens/MainRules.h"

namespace vemo {

class MainController : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<MainController>& type);

    // Set up with the layout.
    engine::SceneObject title1, title2;
    engine::SceneObject LoadingBG, Loading;  // images
    engine::SceneObject JourneyLockBG, JourneyLock;
    engine::SceneObject joyLevel, relaxLevel, happyLevel, delightLevel, journeyLevel;
    engine::SceneObject newJoy, newRelax, newHappy, newDelight, newJourney;
    engine::SceneObject rateDialog;

    void Start() override;
    void Update(float dt) override;

    // Opens the puzzle of the day's calendar ("Daily").
    void Daily();
    // Opens the player's statistics ("Stats").
    void Statistics();
    // The player's own levels ("MyLevels").
    void MyLevels();
    // Opens the level editor ("Create") on the level being made, or a new one.
    void Create();
    void SelectPack(const std::string& pack);
    void Capture();
    void RateOk();
    void RateLater();
    void RateNo();
    void Sync();
    void SyncUI();
    void LoadDone();
    void Ranking();
    void Achievement();
    void NewJoy() { StartSequence(BadgeLoop(newJoy)); }
    void NewRelax() { StartSequence(BadgeLoop(newRelax)); }
    void NewHappy() { StartSequence(BadgeLoop(newHappy)); }
    void NewDelight() { StartSequence(BadgeLoop(newDelight)); }
    void NewJourney() { StartSequence(BadgeLoop(newJourney)); }
    void TitleMove() { StartSequence(TitleLoop()); }

    int TotalClearedLevel() const { return totalClearedLevel; }

private:
    engine::Task BadgeLoop(engine::SceneObject badge);
    engine::Task TitleLoop();
    void Move(engine::SceneObject piece, engine::Vector2 from, engine::Vector2 out,
              engine::Vector2 back);
    void ReportAchievements();
    void ShowCover();
    // Signs in, then runs `then` on this menu if it is still there.
    void SignIn(void (MainController::*then)());
    void RankingSignedIn();
    void AchievementSignedIn();
    void SyncSignedIn();

    MainRules::Spinner spinner_;
    float targetAngle = 0;
    int totalClearedLevel = 0;
};

// The attendance card on the main menu: a stamp a day for a player who has
// cleared five levels but no JOURNEY level, the seventh unlocking JOURNEY.
class AttendanceController : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<AttendanceController>& type);

    engine::SceneObject confirm;  // text of the card's button

    void Start() override;
    void Confirm();
};

}  // namespace vemo
