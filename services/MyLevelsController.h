// The "My levels" screen (here beside the sharer it hands levels to): the player's saved levels
// (board/MyLevels), a page of cards at a time, each with the level's picture and four ways on: play
// it (as a friend's level is played: no pack moves), edit it, share it as its code, delete it after
// asking. A friend's code, typed or pasted, plays its level at once; a code that does not read says
// why and changes nothing. A file in the levels folder that is no level of ours is passed over.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/LevelCode.h"
#include "board/LevelText.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/Task.h"

namespace vemo {

class MyLevelsController : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<MyLevelsController>& type);

    static constexpr int PageSize = 4;
    // The scene's name, where a level played from here comes back to.
    static constexpr const char* SceneName = "MyLevels";
    // The caption of one of the player's levels ("My level {0}").
    static constexpr const char* CaptionTerm = "My Level Caption";
    // The screen's name in the player's language ("My levels").
    static constexpr const char* TitleTerm = "My Levels";
    // The longest code the field takes (a pasted link included).
    static constexpr size_t CodeFieldBytes = 1400;
    // The picture handed to the sharer with a level's code, in the data folder.
    static constexpr const char* SharePicture = "my_level.png";
    static constexpr const char* EditorOpenFailedTerm = "Editor Open Failed";
    // What the share panel's note says after the sharer answered: the code
    // copied, the link sent, nothing shared.
    static constexpr const char* CopiedTerm = "My Level Share Copied";
    static constexpr const char* LinkSentTerm = "My Level Share Link Sent";
    static constexpr const char* NotSentTerm = "My Level Share Not Sent";
    // The boxes code fills with those notes, and with a code's problem.
    static constexpr float NoteWidth = 780, NoteHeight = 120, NoteTextSize = 32;
    static constexpr float ProblemWidth = 780, ProblemHeight = 130, ProblemTextSize = 32;

    void Start() override;
    void Update(float dt) override;

    // The card buttons; the argument is the card's slot on the page ("0".."3").
    void Play(const std::string& slot);
    // Opens the level editor on the card's level; back from there is here.
    void Edit(const std::string& slot);
    // Opens the level editor on a new, empty level.
    void NewLevel();
    void Share(const std::string& slot);
    void AskDelete(const std::string& slot);
    void DeleteOk();
    void DeleteCancel();
    void ShareClose();
    void PrevPage();
    void NextPage();
    void EnterCode();
    void CodeOk();
    void CodeCancel();
    void BackToMain();

    // What a player may paste: a bare code, or a link that carries one in its
    // "play" query parameter ("https://host/?play=CODE"), which is taken out.
    static std::string CodeOf(const std::string& typed);

    // The levels listed, in order (tests).
    struct Listed {
        std::string name;  // "level-3"
        int number = 0;
        LevelLayout level;
    };
    const std::vector<Listed>& Levels() const { return levels_; }
    int Page() const { return page_; }

private:
    void ReadLevels();
    void ShowPage();
    void DrawThumbnail(const engine::SceneObject& into, const LevelLayout& level) const;
    const Listed* AtSlot(const std::string& slot) const;
    void ShowTyped();
    void ShowShareNote(bool opened);
    engine::Task ShareAfterPicture(std::string code, std::string link, std::string picture);
    std::string Caption(int number) const;

    std::vector<Listed> levels_;
    int page_ = 0;
    std::string deleting_;  // the name the delete dialog asks about
    std::string typed_;
    bool linkShared_ = false;
    // The sharer's answer comes a frame later: only to a screen still there.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vemo
