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
    // The data folder the draft is kept in between runs ("" for none).
    std::filesystem::path dataFolder;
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

std::optional<LevelDraft> ReadKept(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    std::optional<LevelDraft> kept;
    try {
        if (const auto text = engine::Resources::ReadFile(file, LevelDraft::MaxDraftBytes))
            kept = LevelDraft::FromText(*text);
    } catch (const std::exception& e) {
        engine::Log(std::string("Editor: ") + e.what());
    }
    if (!kept)
        engine::Log("Editor: " + file.string() + " holds no level in the making");
    return kept;
}

// Unsaved changes are kept in the data folder at every edit: the main
// menu's level in the making, or a saved level's changes beside it.
void KeepDraft() {
    const Session& s = The();
    if (s.dataFolder.empty() || (!s.fromCreate && s.savedName.empty()))
        return;
    const std::filesystem::path file = KeptFile(s.dataFolder, s.savedName);
    std::string error;
    if (!s.savedName.empty() && !Unsaved()) {
        // Back to the level as saved: nothing to keep.
        std::error_code ec;
        std::filesystem::remove(file, ec);
    } else if (!engine::WriteFileAtomically(file, s.draft.ToText(), error)) {
        engine::Log("Editor: the level being made is not kept: " + error);
    }
}

void Open(engine::Engine& engine) {
    // The play screen holds one special level at a time; none while editing.
    SharedLevel::Clear();
    engine.LoadScene(SceneName);
}

}  // namespace

std::filesystem::path KeptFile(const std::filesystem::path& dataFolder,
                               const std::string& savedName) {
    if (savedName.empty())
        return dataFolder / DraftFileName;
    return dataFolder / ("editor-draft-" + savedName + ".txt");
}

void OpenNew(engine::Engine& engine, std::string_view returnScene) {
    Start(LevelDraft(), {}, returnScene);
    // Kept once saved, as changes to that level.
    The().dataFolder = engine.DataFolder();
    Open(engine);
}

bool OpenSaved(engine::Engine& engine, const std::string& name, std::string_view returnScene,
               std::string& error) {
    const std::optional<LevelLayout> level = MyLevels::In(engine.DataFolder()).Load(name, error);
    if (!level)
        return false;
    Session& s = The();
    if (s.savedName == name && s.dataFolder == engine.DataFolder() && Unsaved()) {
        // Left with changes this run: they are still here, with their history.
        s.returnScene = returnScene.empty() ? std::string("Main") : std::string(returnScene);
        Open(engine);
        return true;
    }
    Start(LevelDraft::FromLayout(*level), name, returnScene);
    s.dataFolder = engine.DataFolder();
    // A saved level was cleared before it could be saved: the level the
    // editor makes of it (its blocks on the editor's shelves) counts so.
    std::string why;
    if (const std::optional<LevelLayout> made = s.draft.ToLayout(why))
        s.clearedText = FormatLevelText(*made);
    // Changes a run before this one left unsaved.
    if (std::optional<LevelDraft> kept = ReadKept(KeptFile(s.dataFolder, name))) {
        s.draft = std::move(*kept);
        ++s.revision;
    }
    Open(engine);
    return true;
}

void OpenCreate(engine::Engine& engine, std::string_view returnScene) {
    Session& s = The();
    const std::filesystem::path folder = engine.DataFolder();
    const std::string back = returnScene.empty() ? std::string("Main") : std::string(returnScene);
    if (s.fromCreate && Unsaved() && s.dataFolder == folder) {
        s.returnScene = back;
    } else {
        // The level a run before this one left half made, or a new one.
        std::optional<LevelDraft> kept;
        if (!s.fromCreate)
            kept = ReadKept(KeptFile(folder, {}));
        Start(kept ? std::move(*kept) : LevelDraft(), {}, back);
        s.fromCreate = true;
        s.dataFolder = folder;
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
    if (s.dataFolder.empty())
        return;
    std::error_code ec;
    if (!s.savedName.empty())
        std::filesystem::remove(KeptFile(s.dataFolder, s.savedName), ec);
    // Saved, it is in My levels: Create starts the next one.
    if (s.fromCreate)
        std::filesystem::remove(KeptFile(s.dataFolder, {}), ec);
}

void Forget(engine::Engine& engine, const std::string& name) {
    Session& s = The();
    if (s.savedName == name && s.dataFolder == engine.DataFolder())
        s = Session{};
    std::error_code ec;
    std::filesystem::remove(KeptFile(engine.DataFolder(), name), ec);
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
