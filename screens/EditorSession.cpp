#include "screens/EditorSession.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "board/BoardPhase.h"
#include "board/MyLevels.h"
#include "board/SharedLevel.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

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
    // Where the main menu's level in the making is kept between runs.
    std::filesystem::path draftFile;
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

void KeepDraft() {
    const Session& s = The();
    if (!s.fromCreate || s.draftFile.empty())
        return;
    std::string error;
    if (!engine::WriteFileAtomically(s.draftFile, s.draft.ToText(), error))
        engine::Log("Editor: the level being made is not kept: " + error);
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
    const std::filesystem::path file = engine.DataFolder() / DraftFileName;
    if (s.fromCreate && Unsaved() && s.draftFile == file) {
        s.returnScene = "Main";
    } else {
        // The level a run before this one left half made, or a new one.
        std::optional<LevelDraft> kept;
        std::error_code ec;
        if (!s.fromCreate && std::filesystem::is_regular_file(file, ec)) {
            try {
                if (const auto text = engine::Resources::ReadFile(file, LevelDraft::MaxDraftBytes))
                    kept = LevelDraft::FromText(*text);
            } catch (const std::exception& e) {
                engine::Log(std::string("Editor: ") + e.what());
            }
            if (!kept)
                engine::Log("Editor: " + file.string() + " holds no level in the making");
        }
        Start(kept ? std::move(*kept) : LevelDraft(), {}, "Main");
        s.fromCreate = true;
        s.draftFile = file;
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
    KeepDraft();
}

bool Unsaved() {
    const Session& s = The();
    return !s.savedState || !(*s.savedState == s.draft.Current());
}

void MarkSaved() {
    Session& s = The();
    s.savedState = s.draft.Current();
    // Saved, it is in My levels: Create starts the next one.
    if (s.fromCreate && !s.draftFile.empty()) {
        std::error_code ec;
        std::filesystem::remove(s.draftFile, ec);
    }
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
