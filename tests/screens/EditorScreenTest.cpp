// The level editor ("Editor") on the null back end, driven as a player drives
// it: strokes of the pointer over the grid, its buttons and keys. What it
// shows is checked against the draft it edits and the verdict tools/LevelVerdict
// gives for that draft; saving is refused until a test play is cleared.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "board/MyLevels.h"
#include "board/SharedLevel.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/Keys.h"
#include "platform/engine/LatestJobWorker.h"
#include "screens/EditorSession.h"
#include "screens/LevelEditor.h"
#include "screens/LocalizedText.h"
#include "tests/screens/PlayScreenFixture.h"
#include "tools/LevelVerdict.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;
using Cell = std::pair<int, int>;
using engine::InputEvent;
using engine::Key;
using tools::VerdictKind;

// The little level of the editor's scripts: a 2 x 3 board, its lower row
// preset to 1, a strength-2 block on the lower row and a strength-3 one on
// the upper.
const std::vector<Cell> Board = {{2, 4}, {2, 5}, {2, 6}, {3, 6}, {3, 5}, {3, 4}};
const std::vector<Cell> Lower = {{3, 4}, {3, 5}, {3, 6}};
const std::vector<Cell> Upper = {{2, 4}, {2, 5}, {2, 6}};

class EditorScreen : public PlayScreenFixture {
protected:
    EditorScreen() {
        data = fs::path(VEMO_TEST_BINARY_DIR) /
               ("editor-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine.SetDataFolder(data);
        EditorSession::Reset();
        SharedLevel::Clear();
        SharedLevel::TakeClearedTestPlay();
    }
    ~EditorScreen() override {
        engine::SetDiskSpaceForTesting(std::nullopt);
        EditorSession::Reset();
        SharedLevel::Clear();
        fs::remove_all(data);
    }

    void OpenEmpty() {
        EditorSession::OpenNew(engine);
        Frames(2);
        ASSERT_EQ(engine.ActiveSceneName(), "Editor") << engine.LastLoadError();
    }
    LevelEditor& Editor() { return *Find(LevelEditor::GridName).GetBehaviour<LevelEditor>(); }
    const LevelDraft::State& Draft() const { return EditorSession::Draft().Current(); }

    engine::Vector2 At(Cell cell) const {
        const engine::CanvasRect r = Find(LevelEditor::GridName).CanvasBounds();
        return {r.x + (cell.second + 0.5f) * r.width / VemoData::Column,
                r.y + (cell.first + 0.5f) * r.height / VemoData::Row};
    }
    void Pointer(InputEvent::Type type, Cell cell) {
        const engine::Vector2 p = At(cell);
        engine.HandleEvent({type, p.x, p.y});
        Frames(1);
    }
    void Stroke(const std::vector<Cell>& cells) {
        Pointer(InputEvent::Type::PointerDown, cells.front());
        for (size_t i = 1; i < cells.size(); ++i)
            Pointer(InputEvent::Type::PointerMove, cells[i]);
        Pointer(InputEvent::Type::PointerUp, cells.back());
        Frames(1);
    }
    void Press(engine::KeyPress press) {
        InputEvent e;
        e.type = InputEvent::Type::Key;
        e.key = press;
        engine.HandleEvent(e);
        Frames(1);
    }
    void MakeTheLevel() {
        Stroke(Board);
        Click("ToolPreset");
        Click("Strength1");
        Stroke(Lower);
        Click("ToolBlock");
        Click("Strength2");
        Stroke(Lower);
        Click("Strength3");
        Stroke(Upper);
    }
    // What the verdict line must say for the draft as it stands.
    std::string VerdictWanted() const {
        std::string error;
        const std::optional<LevelLayout> level = EditorSession::Draft().ToLayout(error);
        if (!level)
            return LocalizedText::Compose("Verdict No Board", "");
        return LocalizedText::Compose(tools::VerdictTerm(tools::JudgeLevel(*level).kind), "");
    }
    std::vector<std::string> Saved() const {
        std::vector<std::string> names;
        for (const MyLevels::Entry& e : MyLevels::In(data).List())
            names.push_back(e.name);
        return names;
    }
    bool MessageShown(const std::string& term) const {
        return Find("EditorMessage").ActiveInHierarchy() &&
               TextOf("EditorMessage") == LocalizedText::Compose(term, "");
    }

    fs::path data;
};

// Each step's verdict line is the solver's verdict on the draft as it then
// stands, the broken rule named, and so after undo and redo.
TEST_F(EditorScreen, TheVerdictShownIsTheOneForTheDraftAsItStands) {
    OpenEmpty();
    const struct {
        const char* step;
        std::function<void()> act;
        VerdictKind kind;
    } steps[] = {
        {"nothing yet", [] {}, VerdictKind::NoBoard},
        {"a board", [&] { Stroke(Board); }, VerdictKind::NoBlocks},
        {"presets of 1 on the lower row",
         [&] {
             Click("ToolPreset");
             Click("Strength1");
             Stroke(Lower);
         },
         VerdictKind::NoBlocks},
        {"a strength-3 block on the lower row, 4 there",
         [&] {
             Click("ToolBlock");
             Click("Strength3");
             Stroke(Lower);
         },
         VerdictKind::CellStaysShort},  // it fits only on the upper row
        {"undone", [&] { Click("EditorUndo"); }, VerdictKind::NoBlocks},
        {"redone", [&] { Click("EditorRedo"); }, VerdictKind::CellStaysShort},
        {"made strength 2 with Move",
         [&] {
             Click("ToolMove");
             Stroke({{3, 5}});
             Click("Strength2");
         },
         VerdictKind::TooLittle},
        {"a strength-3 block on the upper row",
         [&] {
             Click("ToolBlock");
             Click("Strength3");
             Stroke(Upper);
         },
         VerdictKind::Unique},
        {"a cell beside the board, within the blocks' reach",
         [&] {
             Click("ToolBoard");
             Stroke({{2, 7}});
         },
         VerdictKind::TooLittle},
        {"a cell far from it",
         [&] {
             Stroke({{0, 0}});
         },
         VerdictKind::CellStaysShort},
        {"a block that fits nowhere",
         [&] {
             Click("ToolBlock");
             Stroke({{10, 0}, {10, 1}, {10, 2}, {10, 3}, {10, 4}});  // longer than any row
         },
         VerdictKind::BlockNeverFits},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        Frames(2);
        ASSERT_TRUE(Editor().ShownVerdict().has_value());
        EXPECT_EQ(Editor().ShownVerdict()->kind, s.kind);
        EXPECT_EQ(TextOf("VerdictText"), VerdictWanted());
    }
    // The block that breaks the rule is marked on the grid.
    EXPECT_GT(Find("EditorMark_10_2").GetImage()->color.a, 0);
    EXPECT_EQ(Find("EditorMark_0_0").GetImage()->color.a, 0);

    // A board down to the last row leaves the blocks nowhere to start: no
    // level yet, so no test play either.
    Click("ToolBoard");
    Stroke({{19, 0}});
    Frames(2);
    EXPECT_EQ(TextOf("VerdictText"), LocalizedText::Compose("Verdict No Room", ""));
    Click("TestPlayButton");
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "Editor");
    EXPECT_TRUE(MessageShown("Verdict No Room"));
}

// An answer that comes after the draft changed is dropped: here the answer
// about a level is still queued when "New" empties the draft in the same
// frame, and the line keeps saying there is no board.
TEST_F(EditorScreen, AnAnswerAboutAnOlderDraftIsNeverShown) {
    OpenEmpty();
    MakeTheLevel();
    Frames(2);
    ASSERT_EQ(Editor().ShownVerdict()->kind, VerdictKind::Unique);
    Editor().Undo();  // asks about the level without its upper block
    EXPECT_FALSE(Editor().ShownVerdict().has_value()) << "no verdict while it is worked out";
    EXPECT_EQ(TextOf("VerdictText"), LocalizedText::Compose("Verdict Checking", ""));
    Editor().NewLevel();  // before that answer is delivered
    Frames(2);
    EXPECT_EQ(Editor().ShownVerdict()->kind, VerdictKind::NoBoard);
    EXPECT_EQ(TextOf("VerdictText"), LocalizedText::Compose("Verdict No Board", ""));
}

// Without threads (the browser) the verdict runs within the frame, so a
// large level gets the small budget and is called undecided, honestly,
// rather than holding the frame up for a whole search.
TEST_F(EditorScreen, OnTheMainThreadALargeLevelIsUndecidedWithinTheSmallBudget) {
    ASSERT_LT(tools::InlineVerdictNodeBudget, tools::VerdictBudget(true));
    // A 5 x 7 board and small blocks that clear it in no way, which takes
    // a search of nearly the whole worker budget to find out.
    LevelDraft draft;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 7; ++c)
            draft.SetCell(r, c, true);
    const std::vector<std::vector<Cell>> shapes = {
        {{0, 0}, {0, 1}}, {{0, 0}, {1, 0}},         {{0, 0}, {0, 1}, {1, 0}},
        {{0, 0}},         {{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {0, 1}, {0, 2}}};
    int left = 5 * 7 * 3;
    for (int i = 0; i < 24 && left > 0; ++i) {
        const auto& shape = shapes[static_cast<size_t>(i) % shapes.size()];
        const int size = static_cast<int>(shape.size());
        int strength = 1 + i % 3;
        if (i == 23 || strength * size > left)
            strength = std::max(1, std::min(3, left / size));
        draft.AddBlock(shape, strength);
        left -= strength * size;
    }
    std::string error;
    const std::optional<LevelLayout> level = draft.ToLayout(error);
    ASSERT_TRUE(level) << error;
    ASSERT_TRUE(MyLevels::In(data).Save(*level, error)) << error;
    ASSERT_TRUE(EditorSession::OpenSaved(engine, "level-1", "Main", error)) << error;
    Frames(3);
    ASSERT_EQ(engine.ActiveSceneName(), "Editor");
    ASSERT_TRUE(Editor().ShownVerdict().has_value());
    EXPECT_EQ(Editor().ShownVerdict()->kind, VerdictKind::Undecided);
    // (The search counts the node that finds the budget spent.)
    EXPECT_LE(Editor().ShownVerdict()->nodes, tools::InlineVerdictNodeBudget + 1);
    EXPECT_EQ(TextOf("VerdictText"), LocalizedText::Compose("Verdict Undecided", ""));
}

// Where the game allows threads (its window loop), the verdict is worked out
// on the editor's worker and comes back to the screen on the main thread.
TEST_F(EditorScreen, OnAWorkerThreadTheVerdictComesBackForTheDraftAsItStands) {
    engine::LatestJobWorker::AllowThreads(true);
    struct Restore {
        ~Restore() { engine::LatestJobWorker::AllowThreads(false); }
    } restore;
    OpenEmpty();
    MakeTheLevel();
    Editor().Undo();
    Editor().Redo();
    // Frames until the answer is in (counted, not timed: the worker is on its own).
    for (int i = 0; i < 1'000'000 && !Editor().ShownVerdict(); ++i) {
        EXPECT_TRUE(Editor().WantsFrames()) << "the window stays awake for the answer";
        std::this_thread::yield();
        Frames(1);
    }
    ASSERT_TRUE(Editor().ShownVerdict().has_value());
    EXPECT_EQ(Editor().ShownVerdict()->kind, VerdictKind::Unique);
    EXPECT_EQ(TextOf("VerdictText"), VerdictWanted());
    EXPECT_FALSE(Editor().WantsFrames());
}

TEST_F(EditorScreen, SaveIsRefusedUntilATestPlayIsClearedAndThenWritesTheLevel) {
    OpenEmpty();
    MakeTheLevel();
    Click("SaveButton");
    EXPECT_TRUE(MessageShown("Editor Save Needs Clear"));
    EXPECT_TRUE(Saved().empty());

    Click("TestPlayButton");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Play") << engine.LastLoadError();
    EXPECT_TRUE(SharedLevel::TestPlaying());
    EXPECT_EQ(TextOf("CurrentLevel"), LocalizedText::Compose("Test Play Caption", ""));
    // Left uncleared: back on the editor, still refused.
    Click("SelectLevelButton");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Editor");
    Click("SaveButton");
    EXPECT_TRUE(Saved().empty());

    // Cleared (as the board marks a clear), then back by the back key.
    Click("TestPlayButton");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Play");
    const int cleared = SecurePlayerPrefs::GetInt(VemoData::ClearedJoyLevel, 0);
    SharedLevel::MarkCleared();
    engine.HandleEvent({InputEvent::Type::Back, 0, 0});
    Frames(3);
    ASSERT_EQ(engine.ActiveSceneName(), "Editor");
    EXPECT_FALSE(SharedLevel::TestPlaying());
    EXPECT_EQ(Draft().blocks.size(), 2u) << "the draft survives the test play";
    EXPECT_EQ(TextOf("SaveStatus"), LocalizedText::Compose("Editor Ready To Save", ""));

    // An edit makes it another level, not cleared; undone, it is the one cleared.
    Click("ToolBoard");
    Stroke({{0, 0}});
    Click("SaveButton");
    EXPECT_TRUE(Saved().empty());
    Click("EditorUndo");
    Click("SaveButton");
    EXPECT_TRUE(MessageShown("Editor Saved"));
    EXPECT_EQ(Saved(), std::vector<std::string>{"level-1"});
    // Saved again, it goes over its own file.
    Click("SaveButton");
    EXPECT_EQ(Saved(), std::vector<std::string>{"level-1"});
    EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::ClearedJoyLevel, 0), cleared)
        << "a test play moves no pack";
    std::string error;
    const std::optional<LevelLayout> stored = MyLevels::In(data).Load("level-1", error);
    ASSERT_TRUE(stored) << error;
    EXPECT_EQ(LevelDraft::FromLayout(*stored).Current(), Draft());
}

TEST_F(EditorScreen, ASaveThatCannotBeWrittenSaysSo) {
    OpenEmpty();
    MakeTheLevel();
    std::string error;
    SharedLevel::Set(*EditorSession::Draft().ToLayout(error), SharedLevel::Origin::TestPlay);
    SharedLevel::MarkCleared();
    SharedLevel::Clear();
    EditorSession::TakeTestPlayClear();
    engine::SetDiskSpaceForTesting(8);  // the disk is full
    Click("SaveButton");
    EXPECT_TRUE(MessageShown("Editor Save Failed"));
    EXPECT_TRUE(Saved().empty());
    EXPECT_EQ(TextOf("SaveStatus"), LocalizedText::Compose("Editor Ready To Save", ""));
    bool logged = false;
    for (const std::string& line : log)
        logged = logged || line.find("Editor: the level was not saved") != std::string::npos;
    EXPECT_TRUE(logged);
    engine::SetDiskSpaceForTesting(std::nullopt);
    Click("SaveButton");
    EXPECT_TRUE(MessageShown("Editor Saved"));
}

// Undo and redo by their buttons and by keys; each greys when there is
// nothing to take back or bring back.
TEST_F(EditorScreen, UndoAndRedoByButtonsAndKeys) {
    OpenEmpty();
    const auto enabled = [&](const char* name) { return Find(name).GetButton()->enabled; };
    EXPECT_FALSE(enabled("EditorUndo"));
    EXPECT_FALSE(enabled("EditorRedo"));
    MakeTheLevel();
    const LevelDraft::State made = Draft();
    const struct {
        const char* how;
        std::function<void()> undo, redo;
    } ways[] = {
        {"buttons", [&] { Click("EditorUndo"); }, [&] { Click("EditorRedo"); }},
        {"Z and Shift+Z", [&] { Press({Key::Z}); },
         [&] {
             Press({Key::Z, false, true});
         }},
        {"Ctrl+Z and Ctrl+Y",
         [&] {
             Press({Key::Z, true});
         },
         [&] {
             Press({Key::Y, true});
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        way.undo();
        EXPECT_EQ(Draft().blocks.size(), 1u);
        EXPECT_TRUE(enabled("EditorRedo"));
        way.redo();
        EXPECT_EQ(Draft(), made);
        EXPECT_FALSE(enabled("EditorRedo"));
    }
    // Every edit of the level goes back, one stroke at a time, to nothing.
    for (int i = 0; i < 4; ++i)
        Click("EditorUndo");
    EXPECT_EQ(Draft(), LevelDraft::State{});
    EXPECT_FALSE(enabled("EditorUndo"));
}

// The keyboard's path: Tab reaches the grid, the arrows move the cursor,
// Return starts and ends a stroke, Escape drops one, Delete deletes the
// chosen block.
TEST_F(EditorScreen, TheKeysAlonePaintMoveAndDelete) {
    OpenEmpty();
    Press({Key::Tab});
    ASSERT_EQ(engine.Focused(), Find(LevelEditor::GridName));
    Frames(1);
    EXPECT_TRUE(Find("EditorCursor").ActiveInHierarchy());
    Press({Key::Down});
    Press({Key::Right});
    EXPECT_EQ(Editor().Cursor(), (Cell{1, 1}));
    Press({Key::Return});
    Press({Key::Right});
    Press({Key::Right});
    Press({Key::Return});
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(Draft().shape[1][c], 1) << c;
    // Escape drops a stroke (and does not leave the screen).
    Press({Key::Down});
    Press({Key::Return});
    Press({Key::Left});
    engine.HandleEvent({InputEvent::Type::Back, 0, 0});
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "Editor");
    EXPECT_EQ(Draft().shape[2][3], 0);
    EXPECT_EQ(Draft().shape[2][2], 0);
    // A block by keys, then deleted.
    Press({Key::K});
    Press({Key::Digit2});
    EXPECT_EQ(Editor().CurrentTool(), LevelEditor::Tool::Block);
    EXPECT_EQ(Editor().Strength(), 2);
    Press({Key::Up});
    Press({Key::Return});
    Press({Key::Return});
    ASSERT_EQ(Draft().blocks.size(), 1u);
    EXPECT_EQ(Draft().blocks[0].strength, 2);
    EXPECT_EQ(Editor().SelectedBlock(), 0);
    Press({Key::Delete});
    EXPECT_TRUE(Draft().blocks.empty());
    // With nothing chosen, Delete says how to choose.
    Press({Key::Delete});
    EXPECT_TRUE(MessageShown("Editor Choose A Block"));
}

// The way other screens open the editor on a saved level: it opens with the
// level as saved, saves over its own file, and goes back where it came from;
// a name that is not there changes nothing.
TEST_F(EditorScreen, ASavedLevelOpensForEditingAndSavesOverItsFile) {
    OpenEmpty();
    MakeTheLevel();
    std::string error;
    const LevelLayout level = *EditorSession::Draft().ToLayout(error);
    ASSERT_TRUE(MyLevels::In(data).Save(level, error)) << error;
    ASSERT_TRUE(MyLevels::In(data).Save(level, error)) << error;  // level-2

    EXPECT_FALSE(EditorSession::OpenSaved(engine, "level-9", "Main", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(EditorSession::OpenSaved(engine, "../prefs", "Main", error));

    ASSERT_TRUE(EditorSession::OpenSaved(engine, "level-2", "Stats", error)) << error;
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Editor");
    EXPECT_EQ(LevelDraft::FromLayout(level).Current(), Draft());
    EXPECT_FALSE(EditorSession::Draft().CanUndo());
    // It was cleared before it was saved: it saves again at once.
    EXPECT_EQ(TextOf("SaveStatus"), LocalizedText::Compose("Editor Saved", ""));
    Click("SaveButton");
    EXPECT_EQ(Saved(), (std::vector<std::string>{"level-1", "level-2"}));
    // The back key leads where the back button does.
    engine.HandleEvent({InputEvent::Type::Back, 0, 0});
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "Stats");
    ASSERT_TRUE(EditorSession::OpenSaved(engine, "level-2", "Stats", error)) << error;
    Frames(2);
    Click("BackButton");
    Frames(2);
    EXPECT_EQ(engine.ActiveSceneName(), "Stats");
}

// Changes to a saved level, left unsaved, are still there when the level is
// opened again: through a test play, leaving the editor and a new run; once
// saved, or the level deleted, they are gone.
TEST_F(EditorScreen, ChangesToASavedLevelAreKeptUntilSaved) {
    OpenEmpty();
    MakeTheLevel();
    std::string error;
    const LevelLayout level = *EditorSession::Draft().ToLayout(error);
    ASSERT_TRUE(MyLevels::In(data).Save(level, error)) << error;
    ASSERT_TRUE(MyLevels::In(data).Save(level, error)) << error;  // level-2
    const fs::path kept = EditorSession::KeptFile(data, "level-1");
    const auto open = [&](const char* name) {
        ASSERT_TRUE(EditorSession::OpenSaved(engine, name, "Stats", error)) << error;
        Frames(2);
        ASSERT_EQ(engine.ActiveSceneName(), "Editor");
    };

    open("level-1");
    Click("ToolBoard");
    Stroke({{0, 0}});
    Click("TestPlayButton");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Play");
    engine.HandleEvent({InputEvent::Type::Back, 0, 0});
    Frames(3);
    ASSERT_EQ(engine.ActiveSceneName(), "Editor");
    Click("BackButton");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Stats");
    open("level-1");
    EXPECT_EQ(Draft().shape[0][0], 1);
    EXPECT_TRUE(EditorSession::Draft().CanUndo()) << "resumed this run, with its history";
    EXPECT_TRUE(EditorSession::Unsaved());

    // Another saved level opens as saved; the first keeps its changes.
    open("level-2");
    EXPECT_EQ(LevelDraft::FromLayout(level).Current(), Draft());
    EXPECT_FALSE(fs::exists(EditorSession::KeptFile(data, "level-2")));
    EditorSession::Reset();  // a new run
    open("level-1");
    EXPECT_EQ(Draft().shape[0][0], 1);
    EXPECT_TRUE(EditorSession::Unsaved());

    // Saved (after a clear), the kept changes are dropped.
    Click("TestPlayButton");
    Frames(2);
    SharedLevel::MarkCleared();
    engine.HandleEvent({InputEvent::Type::Back, 0, 0});
    Frames(3);
    Click("SaveButton");
    EXPECT_TRUE(MessageShown("Editor Saved"));
    EXPECT_FALSE(fs::exists(kept));
    EditorSession::Reset();
    open("level-1");
    EXPECT_EQ(Draft().shape[0][0], 1);
    EXPECT_FALSE(EditorSession::Unsaved());

    // Edited back to the level as saved, there is nothing to keep; a
    // deleted level takes its changes with it.
    Stroke({{0, 1}});
    EXPECT_TRUE(fs::exists(kept));
    Click("EditorUndo");
    EXPECT_FALSE(fs::exists(kept));
    Stroke({{0, 1}});
    EditorSession::Forget(engine, "level-1");
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_FALSE(EditorSession::Unsaved() && EditorSession::SavedName() == "level-1");
}

// The main menu's Create resumes an unsaved level, across runs too, and
// opens an empty one once it is saved.
TEST_F(EditorScreen, CreateResumesTheLevelBeingMade) {
    ASSERT_TRUE(engine.LoadScene("Main"));
    Frames(2);
    Click("CreateButton");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Editor") << engine.LastLoadError();
    Stroke(Board);
    Click("BackButton");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Main");
    Click("CreateButton");
    Frames(2);
    ASSERT_EQ(engine.ActiveSceneName(), "Editor");
    EXPECT_EQ(Draft().shape[2][4], 1);
    EXPECT_TRUE(EditorSession::Draft().CanUndo());

    // Closed and started again, the game still has it: it is kept in the
    // data folder at every edit.
    EditorSession::Reset();
    ASSERT_TRUE(engine.LoadScene("Main"));
    Frames(2);
    Click("CreateButton");
    Frames(2);
    EXPECT_EQ(Draft().shape[2][4], 1);
    EXPECT_EQ(Draft().shape[3][6], 1);
    // Once saved it is in My levels, and the next Create starts afresh.
    EditorSession::MarkSaved();
    EXPECT_FALSE(fs::exists(data / EditorSession::DraftFileName));
    EditorSession::Reset();
    Click("BackButton");
    Frames(2);
    Click("CreateButton");
    Frames(2);
    EXPECT_EQ(Draft(), LevelDraft::State{});

    // A kept file that holds no draft opens an empty level, and says so.
    EditorSession::Reset();
    {
        std::string error;
        ASSERT_TRUE(engine::WriteFileAtomically(data / EditorSession::DraftFileName,
                                                "vemo-draft 1\nnonsense\n", error));
    }
    Click("BackButton");
    Frames(2);
    Click("CreateButton");
    Frames(2);
    EXPECT_EQ(Draft(), LevelDraft::State{});
    bool said = false;
    for (const std::string& line : log)
        said = said || line.find("holds no level in the making") != std::string::npos;
    EXPECT_TRUE(said);
}

}  // namespace
}  // namespace vemo
