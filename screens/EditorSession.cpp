#include "screens/EditorSession.h"

#include <utility>

#include "board/BoardPhase.h"
#include "board/MyLevels.h"
#include "board/SharedLevel.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"

namespace vemo::EditorSession {

namespace {

struct Session {
    LevelDraft draft;
    std::string savedName;
    std::string returnScene = "Main";
    unsigned long revision = 0;
    // The draft's state when it was last saved (or opened from its file).
    std::optional<LevelDraft::State> savedState;
    // The level text last cleared in test play.
    std::string clearedText;
    // Whether the draft came from the main menu's "Create" (it is resumed there).
    bool fromCreate = false;
    Brush brush;
};

Session& The() {
    static Session session;
    return session;
}

void Start(LevelDraft draft, std::string savedName, std::string_view returnScene) {
    Session& s = The();
    s.draft = std::move(draft);
    s.savedName = std::move(savedName);
    s.returnScene = returnScene.empty() ? std::string("Main") : std::string(returnScene);
    s.savedState.reset();
    if (!s.savedName.empty())
        s.savedState = s.draft.Current();
    s.clearedText.clear();
    s.fromCreate = false;
    ++s.revision;
}

void Open(engine::Engine& engine) {
    // The play screen holds one special level at a time; none while editing.
    SharedLevel::Clear();
    engine.LoadScene(SceneName);
}

}  // namespace

void OpenNew(engine::Engine& engine, std::string_view returnScene) {
    Start(LevelDraft(), {}, returnScene);
    Open(engine);
}

bool OpenSaved(engine::Engine& engine, const std::string& name, std::string_view returnScene,
               std::string& error) {
    const std::optional<LevelLayout> level = MyLevels::In(engine.DataFolder()).Load(name, error);
    if (!level)
        return false;
    Start(LevelDraft::FromLayout(*level), name, returnScene);
    // A saved level was cleared before it could be saved: the level the
    // editor makes of it (its blocks on the editor's shelves) counts so.
    std::string why;
    if (const std::optional<LevelLayout> made = The().draft.ToLayout(why))
        The().clearedText = FormatLevelText(*made);
    Open(engine);
    return true;
}

void OpenCreate(engine::Engine& engine) {
    Session& s = The();
    if (!s.fromCreate || !Unsaved()) {
        Start(LevelDraft(), {}, "Main");
        s.fromCreate = true;
    } else {
        s.returnScene = "Main";
    }
    Open(engine);
}

LevelDraft& Draft() {
    return The().draft;
}

const std::string& SavedName() {
    return The().savedName;
}

void SetSavedName(std::string name) {
    The().savedName = std::move(name);
}

const std::string& ReturnScene() {
    return The().returnScene;
}

unsigned long Revision() {
    return The().revision;
}

void Changed() {
    ++The().revision;
}

bool Unsaved() {
    const Session& s = The();
    return !s.savedState || !(*s.savedState == s.draft.Current());
}

void MarkSaved() {
    The().savedState = The().draft.Current();
}

bool ClearedInTestPlay(const LevelLayout& level) {
    const std::string& cleared = The().clearedText;
    return !cleared.empty() && cleared == FormatLevelText(level);
}

void TakeTestPlayClear() {
    std::string cleared = SharedLevel::TakeClearedTestPlay();
    if (!cleared.empty())
        The().clearedText = std::move(cleared);
}

Brush& LastBrush() {
    return The().brush;
}

void TestPlay(engine::Engine& engine, LevelLayout level) {
    VemoData::DailyLevelText.clear();
    VemoData::HintList.clear();
    SharedLevel::Set(std::move(level), SharedLevel::Origin::TestPlay);
    Board::EnterPhase(BoardPhase::Loading);
    engine.LoadScene("Play");
}

void Reset() {
    The() = Session{};
}

}  // namespace vemo::EditorSession
