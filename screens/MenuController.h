// The play screen's menu: level caption and hint counter, tutorial overlays
// of the first levels, level steps, reset, palette change, skin screen and
// screenshot, the clear menu's next button, the hint buttons and the small
// dialogs (cloud save, social page, sharing, daily bonus, hint offers).
#pragma once

#include "platform/clients/Subscription.h"
#include "platform/engine/Behaviour.h"

namespace vemo {

class MenuController : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<MenuController>& type);

    // The play screen's caption, "Level {0}", and the widest number it shows.
    static constexpr const char* CaptionTerm = "Level Caption";
    static constexpr const char* SharedCaptionTerm = "Shared Level Caption";
    // The level editor's test play, which leads back to the editor.
    static constexpr const char* TestPlayCaptionTerm = "Test Play Caption";
    static constexpr const char* DailyCaptionTerm = "Daily Caption";
    static constexpr const char* WidestLevel = "200";

    // Set up with the layout.
    engine::SceneObject cam;
    engine::SceneObject numHint;       // text: the hint stock
    engine::SceneObject currentLevel;  // text: the level caption
    engine::SceneObject hintMenu;
    engine::SceneObject hintMenuNoAds;
    engine::SceneObject hintNotEnough;
    engine::SceneObject tutorial1;
    engine::SceneObject tutorial;
    engine::SceneObject save;
    engine::SceneObject facebook;
    engine::SceneObject share;
    engine::SceneObject bonus;
    engine::SceneObject clearBG;  // image
    // The level-step buttons, shown only where the step is offered.
    engine::SceneObject prevLevelButton;
    engine::SceneObject nextLevelButton;

    void Start() override;
    // The time on the board goes to its pack's playing time when the board
    // is left or the game loses focus.
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

    void SelectLevel();
    void Skin();
    void Capture();
    void ChangeColorSet();
    void NextLevel();
    void PrevLevel();
    void Reset();
    // The tool bar's arrows: the board steps the level's moves back or on.
    void Undo();
    void Redo();
    // Gives input back 0.7 s after a reset, once the blocks have landed.
    void ResetDone();
    void Next();
    void Facebook();
    void MoreGame();
    void Review();
    void FacebookYes();
    void FacebookNo();
    void ShareText();
    // The clear menu's share: the cleared board's picture and the store link.
    void ShareClear();
    // The picture every clear writes into the data folder.
    static constexpr const char* ClearPictureName = "orvane_vemo.png";
    void ShareNo();
    void SaveYes();
    void SaveNo();
    void SaveDone();

    void Hint();
    void HintPaid();
    void HintFree();
    void HintCancel();
    void HintNotEnoughOk();

    void DailyBonus();

    int Level() const { return level; }

    // A UI group shown (alpha 1, input on) or hidden (alpha 0, input off).
    static void Show(const engine::SceneObject& group);
    static void Hide(const engine::SceneObject& group);

private:
    void AddBoardTime();
    double boardSince_ = -1;  // engine seconds; -1 while nothing is timed
    // Leaves the board for `scene` (the play screen itself for a reload):
    // from this moment the board takes no touch and no reset.
    void LeaveBoard(std::string_view scene);
    // Ends the play of a friend's level; false when the packs were played.
    static bool LeaveSharedLevel();
    void ShowHintCount(int stock);
    void PopIn(const engine::SceneObject& dialog);
    void RequestRewardedVideo();
    void UpdateLevelSteps();

    int level = 1;
    clients::Subscription videoEvents_;
};

}  // namespace vemo
