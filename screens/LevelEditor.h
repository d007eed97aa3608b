// The level editor ("Editor"): the 20 x 12 level grid on which the player
// paints board cells, their preset strengths and blocks (each block painted
// where it lies in the solution, with a strength 1-3), chooses, moves and
// deletes blocks, and undoes and redoes every edit, by pointer, touch, keys
// or gamepad. Every edit goes through the session's LevelDraft
// (EditorSession). The verdict on the draft (tools/LevelVerdict) is worked
// out off the main thread where threads are allowed, and an answer about a
// draft that has changed since is never shown. "Test play" takes the level
// to the play screen; it can be saved to My levels once cleared there.
//
// The grid object ("EditorGrid") carries this behaviour and takes the
// pointer; its cells are "EditorCell_<row>_<column>", each with the fill
// image, "EditorMark_<r>_<c>" (outline), "EditorPreset_<r>_<c>" (the preset's
// badge, with its number "EditorPresetNumber_<r>_<c>") and "EditorSum_<r>_<c>"
// (the strength the cell holds with the blocks on it).
//
// The strength pick is the brush's for the next block; with Move it also
// re-strengthens the chosen block.
//
// Keys: Tab reaches the grid first; there the arrows move the cell cursor,
// and Return or Space starts a stroke at it and ends it (a stroke painted
// over the cells the cursor crosses; with Move, the block picked up, carried
// and put down), Escape drops it. Shortcuts: B, P, K, M the tools; 1-3 the
// strength; Delete or Backspace deletes the chosen block; Z / Ctrl+Z undo,
// Shift+Z / Ctrl+Y redo; T test play; Ctrl+S save. A gamepad's d-pad, A, B
// and shoulders are the same keys.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/LevelDraft.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/LatestJobWorker.h"
#include "tools/LevelVerdict.h"

namespace vemo {

class LevelEditor : public engine::Behaviour, public engine::PointerHandler {
public:
    static void Describe(engine::BehaviourType<LevelEditor>& type);

    enum class Tool { Board, Preset, Block, Move };

    engine::SceneObject verdictText;  // LocalizedText
    engine::SceneObject verdictDot;   // image: green, gold or red
    engine::SceneObject saveStatus;   // LocalizedText: may it be saved yet
    engine::SceneObject message;      // LocalizedText: what the last action did
    engine::SceneObject cursor;       // the keys' cell cursor
    engine::SceneObject undoButton;
    engine::SceneObject redoButton;
    engine::SceneObject saveButton;
    engine::SceneObject deleteButton;

    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    void OnPointerDown(const engine::PointerEvent& e) override;
    void OnDrag(const engine::PointerEvent& e) override;
    void OnPointerUp(const engine::PointerEvent& e) override;

    // Operations (buttons and shortcuts).
    void Back();
    void Undo();
    void Redo();
    void SetTool(const std::string& name);  // "Board", "Preset", "Block", "Move"
    void SetStrength(const std::string& digit);
    void DeleteBlock();
    void NewLevel();
    void TestPlay();
    void Save();
    void LanguageChanged();

    // What the screen shows, for tests and scripts.
    Tool CurrentTool() const { return tool_; }
    int Strength() const { return strength_; }
    int SelectedBlock() const { return selected_; }
    std::pair<int, int> Cursor() const { return cursor_; }
    // The verdict on screen and the draft revision it is about (none while
    // the answer for the draft as it stands has not come).
    const std::optional<tools::Verdict>& ShownVerdict() const { return shown_; }

    static constexpr const char* GridName = "EditorGrid";

private:
    struct Stroke {
        bool on = false;
        bool byKeys = false;
        std::vector<std::pair<int, int>> cells;
        std::pair<int, int> last{-1, -1};
        bool board = true;  // Board tool: paint (true) or erase
        int preset = 0;     // Preset tool: the value painted
        // Move tool: the block carried and how far.
        int block = -1;
        std::pair<int, int> from{0, 0};
        int rows = 0, columns = 0;
    };

    std::optional<std::pair<int, int>> CellAt(engine::Vector2 canvas) const;
    void Begin(std::pair<int, int> cell, bool byKeys);
    void Extend(std::pair<int, int> cell);
    void Finish();
    void Cancel();
    void AddStrokeCell(std::pair<int, int> cell);
    int TopBlockAt(std::pair<int, int> cell, int after) const;
    void HandleKeys();

    // After every edit, undo and redo.
    void DraftChanged();
    void AskVerdict();
    void ShowVerdict(unsigned long revision, const tools::Verdict& verdict);
    void ShowTerm(engine::SceneObject object, const std::string& term,
                  const std::string& value = {});
    void Say(const std::string& term);
    void UpdateButtons();
    void UpdateStatus();
    void Paint();
    std::optional<LevelLayout> Layout(std::string* error = nullptr) const;

    // Each cell's objects, found once.
    struct CellParts {
        engine::SceneObject cell, sum, dots, presetNumber, mark;
    };
    std::vector<CellParts> parts_;

    Tool tool_ = Tool::Board;
    int strength_ = 3;
    int selected_ = -1;
    std::pair<int, int> cursor_{0, 0};
    Stroke stroke_;
    bool dirty_ = true;
    bool night_ = false;
    unsigned nightSeen_ = 0;
    std::optional<tools::Verdict> shown_;
    // The term of a verdict worked out here rather than by the solver (no
    // layout at all): no board, no room for the blocks to start.
    std::string layoutProblem_;
    std::unique_ptr<engine::LatestJobWorker> worker_;
};

}  // namespace vemo
