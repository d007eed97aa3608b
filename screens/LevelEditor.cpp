/*
 * Lets the player draw a level on a grid by pointer or keys. A press becomes a stroke held in
 * stroke_, apart from the draft; Finish turns it into one edit of the draft that EditorSession
 * keeps, and DraftChanged then asks for a new verdict and refreshes the buttons. The solver works
 * as a job on worker_, and its answer counts only while the draft's revision is still the one it
 * was asked about. Handlers mostly set dirty_, and Update repaints the grid once per frame from
 * the draft plus the stroke under way. Saving needs a test-play clear of the same layout.
 */
#include "screens/LevelEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/MyLevels.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Keys.h"
#include "platform/engine/Log.h"
#include "screens/AndroidBackButtonCtrl.h"
#include "screens/AudioManager.h"
#include "screens/EditorSession.h"
#include "screens/LocalizedText.h"
#include "screens/NightModeColor.h"

namespace vemo {

using engine::Color;
using engine::SceneObject;
using Cell = std::pair<int, int>;

namespace {

// The grid is taken row by row throughout: the parts of cell (r, c) lie at r * Columns + c in
// parts_, so Start, Update and Paint must agree on that order.
constexpr int Rows = VemoData::Row;
constexpr int Columns = VemoData::Column;

// The editor's own colours: strengths in the teal of the game's buttons,
// lightest for 1, a cell over 3 in red.
constexpr Color StrengthColors[3] = {
    {0.64f, 0.87f, 0.83f, 1}, {0.31f, 0.71f, 0.65f, 1}, {0.09f, 0.47f, 0.43f, 1}};
// Also used off the board, at half strength, when the blocks there add up to more than 3.
constexpr Color OverColor{0.88f, 0.3f, 0.3f, 1};
constexpr Color BoardDay{0.76f, 0.79f, 0.87f, 1};
constexpr Color BoardNight{0.38f, 0.42f, 0.52f, 1};
constexpr Color TrayDay{0.9f, 0.89f, 0.87f, 1};
constexpr Color TrayNight{0.15f, 0.17f, 0.2f, 1};
constexpr Color InkDay{0.22f, 0.24f, 0.3f, 1};
constexpr Color InkNight{0.93f, 0.94f, 0.97f, 1};
constexpr Color White{1, 1, 1, 1};
// An image painted with this stays active but can't be seen, so Paint hides badges and marks by
// colour alone.
constexpr Color Clear{1, 1, 1, 0};
constexpr Color Chosen{0.97f, 0.71f, 0.22f, 1};
constexpr Color Broken{0.86f, 0.2f, 0.2f, 1};
constexpr Color Teal{0.239f, 0.714f, 0.647f, 1};
constexpr Color RaisedNight{0.24f, 0.27f, 0.34f, 1};
constexpr Color PresetBadge{0.13f, 0.15f, 0.22f, 0.9f};
constexpr Color Good{0.24f, 0.71f, 0.47f, 1};
constexpr Color Doubt{0.97f, 0.71f, 0.22f, 1};

// Row 3, column 5 gives "3_5". Start appends this to each prefix to find the scene objects of a
// cell, so the format has to match the names in the scene.
std::string CellSuffix(int row, int column) {
    return std::to_string(row) + "_" + std::to_string(column);
}

// The inverse of the table in SetTool, and the two must list the same names. Start and Update go
// through it to set a tool they hold as a value. The return after the switch covers a value
// outside the enum.
const char* ToolName(LevelEditor::Tool tool) {
    switch (tool) {
        case LevelEditor::Tool::Board:
            return "Board";
        case LevelEditor::Tool::Preset:
            return "Preset";
        case LevelEditor::Tool::Block:
            return "Block";
        case LevelEditor::Tool::Move:
            return "Move";
    }
    return "Board";
}

// The block is tested as if shifted by rows and columns: with rows = 1, a block cell at (1, 2)
// covers (2, 2) and no longer (1, 2). Without the offsets it is tested where it lies.
bool Covers(const LevelDraft::DraftBlock& block, Cell cell, int rows = 0, int columns = 0) {
    return std::any_of(block.cells.begin(), block.cells.end(), [&](const Cell& c) {
        return c.first + rows == cell.first && c.second + columns == cell.second;
    });
}

}  // namespace

// The strings are the names by which the fields and operations are known outside this class, and
// they need not match the methods: "Tool" runs SetTool and "Strength" runs SetStrength, both
// taking their argument as text.
void LevelEditor::Describe(engine::BehaviourType<LevelEditor>& type) {
    type.Field("verdictText", &LevelEditor::verdictText);
    type.Field("verdictDot", &LevelEditor::verdictDot);
    type.Field("saveStatus", &LevelEditor::saveStatus);
    type.Field("message", &LevelEditor::message);
    type.Field("cursor", &LevelEditor::cursor);
    type.Field("undoButton", &LevelEditor::undoButton);
    type.Field("redoButton", &LevelEditor::redoButton);
    type.Field("saveButton", &LevelEditor::saveButton);
    type.Field("deleteButton", &LevelEditor::deleteButton);
    type.Operation("Back", &LevelEditor::Back);
    type.Operation("Undo", &LevelEditor::Undo);
    type.Operation("Redo", &LevelEditor::Redo);
    type.Operation("Tool", &LevelEditor::SetTool);
    type.Operation("Strength", &LevelEditor::SetStrength);
    type.Operation("DeleteBlock", &LevelEditor::DeleteBlock);
    type.Operation("NewLevel", &LevelEditor::NewLevel);
    type.Operation("TestPlay", &LevelEditor::TestPlay);
    type.Operation("Save", &LevelEditor::Save);
    type.Operation("LanguageChanged", &LevelEditor::LanguageChanged);
}

// Order matters here: the worker, the parts and the night setting come first, because the tool,
// strength and verdict calls at the end use them.
void LevelEditor::Start() {
    worker_ = std::make_unique<engine::LatestJobWorker>(engine::LatestJobWorker::ThreadsAllowed());
    parts_.clear();
    // Row by row, since the other methods compute a cell's index instead of searching for it.
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            const std::string suffix = CellSuffix(r, c);
            parts_.push_back({Find("EditorCell_" + suffix), Find("EditorSum_" + suffix),
                              Find("EditorPreset_" + suffix), Find("EditorPresetNumber_" + suffix),
                              Find("EditorMark_" + suffix)});
        }
    }
    night_ = SecurePlayerPrefs::GetInt(VemoData::NightMode, 0) != 0;
    // The count of switches is remembered, not the mode itself; Update compares it to learn that
    // the mode was switched while the editor is open.
    nightSeen_ = NightModeColor::Switches();
    // Back from a test play: a clear there is what lets the level be saved.
    EditorSession::TakeTestPlayClear();
    // The back key goes back where the editor was opened from, as its
    // back button does.
    if (auto* back = Find("AndroidBackButtonCtrl").GetBehaviour<AndroidBackButtonCtrl>())
        back->sceneToGo = EditorSession::ReturnScene();
    GetEngine().SetFocusLeaders(Object(), [this] {
        // The grid first, while a press could reach it (no panel over it).
        const engine::CanvasRect r = Object().CanvasBounds();
        // The grid leads the focus only if it is itself what a press at its centre would hit. With
        // a panel on top the hit is another object and the list is empty.
        SceneObject hit = GetEngine().HitTest({r.x + r.width / 2, r.y + r.height / 2});
        return hit == Object() ? std::vector<SceneObject>{Object()} : std::vector<SceneObject>{};
    });
    // The last tool and strength outlive the screen in EditorSession, so a return from a test play
    // finds the same brush. The clamp keeps the stored number within the four tools before it is
    // cast.
    const EditorSession::Brush brush = EditorSession::LastBrush();
    SetTool(ToolName(static_cast<Tool>(std::clamp(brush.tool, 0, 3))));
    SetStrength(std::to_string(brush.strength));
    message.SetActive(false);
    // Asked after the test play's clear has been taken, because the status line shown from here
    // depends on it.
    AskVerdict();
    UpdateButtons();
}

// The answers made in AskVerdict hold a pointer to this editor, so the worker is let go while the
// editor still stands.
void LevelEditor::OnDestroy() {
    worker_.reset();
}

// ---- Geometry -----------------------------------------------------------------------

std::optional<Cell> LevelEditor::CellAt(engine::Vector2 canvas) const {
    // A grid with no size yet would make the divisions below divide by zero.
    const engine::CanvasRect r = Object().CanvasBounds();
    if (r.width <= 0 || r.height <= 0)
        return std::nullopt;
    // Floor rather than a plain cast: a point just left of the grid gives, say, -0.3, which a cast
    // would turn into column 0, while floor gives -1 and the point is rejected. The right and
    // bottom edges belong to no cell: x at r.x + r.width gives Columns.
    const int column = static_cast<int>(std::floor((canvas.x - r.x) / (r.width / Columns)));
    const int row = static_cast<int>(std::floor((canvas.y - r.y) / (r.height / Rows)));
    if (!VemoData::InGrid(row, column))
        return std::nullopt;
    return Cell{row, column};
}

// Returns an index into the draft's blocks, or -1 when none covers the cell. A negative `after`
// starts from the topmost block.
int LevelEditor::TopBlockAt(Cell cell, int after) const {
    // The blocks under a cell, from the last painted (drawn on top) down,
    // starting below `after` so that taps walk through a stack.
    const auto& blocks = EditorSession::Draft().Current().blocks;
    const int n = static_cast<int>(blocks.size());
    for (int step = 1; step <= n; ++step) {
        // Counts down and wraps round. With three blocks and after = 2 the order is 1, 0, 2, so
        // `after` itself comes last and a block with nothing else under it is found again. Adding
        // 2 * n keeps the left side of % from going negative; with no blocks the loop never runs.
        const int i = ((after < 0 ? n : after) - step + 2 * n) % n;
        if (Covers(blocks[static_cast<size_t>(i)], cell))
            return i;
    }
    return -1;
}

// ---- Strokes ----------------------------------------------------------------------

void LevelEditor::Begin(Cell cell, bool byKeys) {
    // Starts a stroke without touching the draft. What the first cell holds decides what the whole
    // stroke does, so a drag never flips back and forth from cell to cell.
    const LevelDraft::State& now = EditorSession::Draft().Current();
    stroke_ = Stroke{};
    stroke_.byKeys = byKeys;
    message.SetActive(false);
    switch (tool_) {
        case Tool::Board:
            // Starting on a board cell erases, starting elsewhere adds board.
            stroke_.board = now.shape[cell.first][cell.second] != 1;
            break;
        case Tool::Preset:
            // Starting on a cell that already has the chosen strength clears presets: with
            // strength 2, a first cell of 2 makes the stroke paint 0, a first cell of 1 makes it
            // paint 2.
            stroke_.preset = now.preset[cell.first][cell.second] == strength_ ? 0 : strength_;
            break;
        case Tool::Block:
            break;
        case Tool::Move: {
            // A block already chosen keeps being the one carried from any
            // of its cells; otherwise the top one under the press.
            const int block = selected_ >= 0 && selected_ < static_cast<int>(now.blocks.size()) &&
                                      Covers(now.blocks[static_cast<size_t>(selected_)], cell)
                                  ? selected_
                                  : TopBlockAt(cell, -1);
            // A press on no block drops the choice and leaves stroke_.on false, so the drag and
            // release that follow do nothing.
            if (block < 0) {
                selected_ = -1;
                dirty_ = true;
                UpdateButtons();
                return;
            }
            // selected_ is left alone until Finish, which compares it with this block to tell a
            // tap on the chosen block from a first tap.
            stroke_.block = block;
            stroke_.from = cell;
            break;
        }
    }
    stroke_.on = true;
    AddStrokeCell(cell);
    dirty_ = true;
}

// Keeps each cell once, in the order first reached, however often the drag crosses it. `last`
// follows every visit, because Extend walks on from there.
void LevelEditor::AddStrokeCell(Cell cell) {
    stroke_.last = cell;
    if (std::find(stroke_.cells.begin(), stroke_.cells.end(), cell) == stroke_.cells.end())
        stroke_.cells.push_back(cell);
}

void LevelEditor::Extend(Cell cell) {
    if (!stroke_.on || cell == stroke_.last)
        return;
    dirty_ = true;
    if (tool_ == Tool::Move) {
        // Carried as far as every cell of the block stays on the grid.
        const auto& block =
            EditorSession::Draft().Current().blocks[static_cast<size_t>(stroke_.block)];
        // Measured from where the carry began, not from the last cell, so a drag past the edge and
        // back brings the block back with it.
        int rows = cell.first - stroke_.from.first, columns = cell.second - stroke_.from.second;
        // Each cell narrows the offset in turn. Cells in rows 1 and 2 dragged up by 4 get -1 from
        // the first, and the second, which would allow -2, leaves it. As the block starts on the
        // grid, an offset of 0 suits every cell, so a later clamp can't undo an earlier one.
        for (const Cell& c : block.cells) {
            rows = std::clamp(rows, -c.first, Rows - 1 - c.first);
            columns = std::clamp(columns, -c.second, Columns - 1 - c.second);
        }
        stroke_.rows = rows;
        stroke_.columns = columns;
        stroke_.last = cell;
        return;
    }
    // Every cell on the way, so that a quick drag leaves no gaps.
    Cell at = stroke_.last;
    // One step at a time along the longer remaining distance, rows first on a tie. From (0, 0) to
    // (1, 3) it adds (0, 1), (0, 2), (1, 2) and (1, 3). Each step shares a side with the one
    // before, and the distance falls by one each time, so the loop ends.
    while (at != cell) {
        const int dr = cell.first - at.first, dc = cell.second - at.second;
        if (std::abs(dr) >= std::abs(dc))
            at.first += dr > 0 ? 1 : -1;
        else
            at.second += dc > 0 ? 1 : -1;
        AddStrokeCell(at);
    }
}

// The one place where a stroke becomes an edit. tool_ is still the tool that began it, since
// SetTool cancels the stroke before changing tool.
void LevelEditor::Finish() {
    if (!stroke_.on)
        return;
    // The stroke is taken out and cleared before the draft is edited, so the next Paint doesn't
    // lay the preview over the finished edit.
    Stroke done = std::move(stroke_);
    stroke_ = Stroke{};
    dirty_ = true;
    LevelDraft& draft = EditorSession::Draft();
    bool edited = false;
    switch (tool_) {
        case Tool::Board:
            edited = draft.PaintCells(done.cells, done.board);
            break;
        case Tool::Preset:
            edited = draft.PaintPresets(done.cells, done.preset);
            break;
        case Tool::Block:
            edited = draft.AddBlock(done.cells, strength_);
            // The new block is chosen at once, taken to be the last in the list, where Paint's
            // preview also puts it.
            if (edited)
                selected_ = static_cast<int>(draft.Current().blocks.size()) - 1;
            else if (static_cast<int>(draft.Current().blocks.size()) >= LevelDraft::MaxBlocks)
                Say("Editor Too Many Blocks");
            break;
        case Tool::Move:
            // A carry that ends where it began counts as a tap and changes only the choice, not
            // the draft.
            if (done.rows != 0 || done.columns != 0) {
                edited = draft.MoveBlock(done.block, done.rows, done.columns);
                selected_ = done.block;
            } else if (done.block == selected_) {
                // A tap on the chosen block chooses the one under it.
                selected_ = TopBlockAt(done.from, selected_);
            } else {
                selected_ = done.block;
            }
            break;
    }
    if (edited) {
        AudioManager::Play(&AudioManager::BlockDownEffect);
        DraftChanged();
    } else {
        // With no edit the choice may still have changed, so the delete label has to follow.
        // DraftChanged would also hide the message just shown for too many blocks.
        UpdateButtons();
    }
}

// Nothing has to be undone in the draft, which a stroke doesn't touch before Finish. Safe to call
// with no stroke under way, as the button handlers do.
void LevelEditor::Cancel() {
    if (!stroke_.on)
        return;
    // A block carried by keys goes back, and the cursor with it.
    if (stroke_.byKeys && tool_ == Tool::Move)
        cursor_ = stroke_.from;
    stroke_ = Stroke{};
    dirty_ = true;
}

void LevelEditor::OnPointerDown(const engine::PointerEvent& e) {
    // A new press ends whatever was under way, a stroke by keys included, before the cursor moves
    // to the pressed cell.
    Cancel();
    if (const std::optional<Cell> cell = CellAt(e.position)) {
        cursor_ = *cell;
        Begin(*cell, false);
    }
}

void LevelEditor::OnDrag(const engine::PointerEvent& e) {
    if (stroke_.on && !stroke_.byKeys) {
        // Off the grid the stroke waits at its edge.
        const engine::CanvasRect r = Object().CanvasBounds();
        // One unit short of the far edges, because CellAt gives no cell for a point exactly on
        // them.
        const engine::Vector2 inside{std::clamp(e.position.x, r.x, r.x + r.width - 1),
                                     std::clamp(e.position.y, r.y, r.y + r.height - 1)};
        if (const std::optional<Cell> cell = CellAt(inside))
            Extend(*cell);
    }
}

void LevelEditor::OnPointerUp(const engine::PointerEvent&) {
    // A stroke begun by keys is ended by keys, so a pointer release leaves it alone.
    if (stroke_.on && !stroke_.byKeys)
        Finish();
}

// ---- Keys -------------------------------------------------------------------------

void LevelEditor::HandleKeys() {
    engine::Engine& eng = GetEngine();
    using engine::Key;
    using engine::KeyPress;
    const bool onGrid = eng.Focused() == Object();
    if (onGrid) {
        // During a stroke by keys the back key only cancels the stroke; it is consumed so that the
        // same press isn't also used to leave the screen.
        if (stroke_.on && stroke_.byKeys && eng.BackKeyDown()) {
            eng.ConsumeBackKey();
            Cancel();
        }
        const struct {
            Key key;
            int rows, columns;
        } steps[] = {{Key::Up, -1, 0}, {Key::Down, 1, 0}, {Key::Left, 0, -1}, {Key::Right, 0, 1}};
        for (const auto& step : steps) {
            // Takes presses until none is left, so several arrows in one frame each move the
            // cursor a cell. The clamp stops it at the edge instead of wrapping round.
            while (eng.TakeKey({step.key})) {
                cursor_.first = std::clamp(cursor_.first + step.rows, 0, Rows - 1);
                cursor_.second = std::clamp(cursor_.second + step.columns, 0, Columns - 1);
                dirty_ = true;
                if (stroke_.on && stroke_.byKeys)
                    Extend(cursor_);
            }
        }
        // The first press starts a stroke at the cursor, the arrows extend it and the second press
        // finishes it.
        if (eng.TakeKey({Key::Return}) || eng.TakeKey({Key::Space})) {
            if (stroke_.on && stroke_.byKeys)
                Finish();
            else
                Begin(cursor_, true);
        }
        // While keys carry a stroke the focus stays on the grid.
        if (stroke_.on && stroke_.byKeys) {
            // Taken and thrown away, in both directions.
            eng.TakeKey({Key::Tab});
            eng.TakeKey({Key::Tab, false, true});
        }
    }
    if (stroke_.on && !stroke_.byKeys)
        return;  // a finger is painting: keys wait
    // Shortcuts press the screen's own buttons, so they do just what a press
    // would, and nothing while a panel covers them.
    const struct {
        KeyPress press;
        const char* button;
    } shortcuts[] = {
        {{Key::B}, "ToolBoard"},
        {{Key::P}, "ToolPreset"},
        {{Key::K}, "ToolBlock"},
        {{Key::M}, "ToolMove"},
        {{Key::Digit1}, "Strength1"},
        {{Key::Digit2}, "Strength2"},
        {{Key::Digit3}, "Strength3"},
        {{Key::Delete}, "DeleteButton"},
        {{Key::Backspace}, "DeleteButton"},
        {{Key::Z}, "EditorUndo"},
        {{Key::Z, true}, "EditorUndo"},
        {{Key::Z, false, true}, "EditorRedo"},
        {{Key::Y, true}, "EditorRedo"},
        {{Key::Z, true, true}, "EditorRedo"},
        {{Key::T}, "TestPlayButton"},
        {{Key::S, true}, "SaveButton"},
    };
    // TakeKey stands first in the condition on purpose: during a stroke by keys the shortcut is
    // still used up, but no button is clicked, so it doesn't fire later when the stroke has ended.
    for (const auto& shortcut : shortcuts) {
        if (eng.TakeKey(shortcut.press) && !(stroke_.on && stroke_.byKeys))
            eng.Click(Find(shortcut.button));
    }
}

void LevelEditor::Update(float) {
    // Keys come before the painting below, so what they change shows in the same frame.
    HandleKeys();
    if (nightSeen_ != NightModeColor::Switches()) {
        nightSeen_ = NightModeColor::Switches();
        night_ = SecurePlayerPrefs::GetInt(VemoData::NightMode, 0) != 0;
        // The buttons get their colours inside SetTool and SetStrength, which read night_, so
        // night_ has to be updated first. Naming the current tool again doesn't cancel a stroke.
        SetTool(ToolName(tool_));
        SetStrength(std::to_string(strength_));
        dirty_ = true;
    }
    const bool showCursor = GetEngine().FocusRingShown() && GetEngine().Focused() == Object();
    if (cursor.ActiveSelf() != showCursor)
        cursor.SetActive(showCursor);
    if (showCursor) {
        // Drawn round the cell, a little larger than it.
        engine::Vector2 at = parts_[static_cast<size_t>(cursor_.first * Columns + cursor_.second)]
                                 .cell.AnchoredPosition();
        at.x -= 8;
        at.y += 8;
        // Set only when it differs, so a resting cursor isn't moved every frame.
        if (cursor.AnchoredPosition().x != at.x || cursor.AnchoredPosition().y != at.y)
            cursor.SetAnchoredPosition(at);
    }
    if (dirty_) {
        // However many handlers asked for it, the grid is painted once.
        dirty_ = false;
        Paint();
    }
}

// ---- Edits from the buttons -----------------------------------------------------------

void LevelEditor::Undo() {
    // A stroke under way is dropped first, as its block index refers to the draft before the undo.
    Cancel();
    if (EditorSession::Draft().Undo()) {
        AudioManager::Play(&AudioManager::BtnEffect);
        DraftChanged();
    }
}

void LevelEditor::Redo() {
    Cancel();
    if (EditorSession::Draft().Redo()) {
        AudioManager::Play(&AudioManager::BtnEffect);
        DraftChanged();
    }
}

// Goes through all four tools rather than stopping at the match, so that the button of the former
// tool loses its highlight.
void LevelEditor::SetTool(const std::string& name) {
    const std::pair<const char*, Tool> tools[] = {{"Board", Tool::Board},
                                                  {"Preset", Tool::Preset},
                                                  {"Block", Tool::Block},
                                                  {"Move", Tool::Move}};
    for (const auto& [text, tool] : tools) {
        if (name == text) {
            // Before tool_ changes: Cancel looks at the old tool to decide whether the cursor goes
            // back, and Finish would read the stroke's fields by the new one.
            if (tool != tool_)
                Cancel();
            tool_ = tool;
        }
        const bool on = name == text;
        const SceneObject button = Find(std::string("Tool") + text);
        if (engine::Image* image = button.GetImage())
            image->color = on ? Teal : night_ ? RaisedNight : White;
        if (engine::Text* label = Find(std::string("Tool") + text + "Label").GetText())
            label->color = on ? White : night_ ? InkNight : InkDay;
    }
    EditorSession::LastBrush().tool = static_cast<int>(tool_);
    dirty_ = true;
}

void LevelEditor::SetStrength(const std::string& digit) {
    // Text that is no number gives 0 and is turned away with everything else outside 1 to 3,
    // leaving the strength as it was.
    const int strength = std::atoi(digit.c_str());
    if (strength < 1 || strength > 3)
        return;
    strength_ = strength;
    EditorSession::LastBrush().strength = strength_;
    for (int s = 1; s <= 3; ++s) {
        const bool on = s == strength_;
        if (engine::Image* image = Find("Strength" + std::to_string(s)).GetImage())
            image->color = on ? Teal : night_ ? RaisedNight : White;
        if (engine::Text* label = Find("Strength" + std::to_string(s) + "Label").GetText())
            label->color = on ? White : night_ ? InkNight : InkDay;
    }
    // With Move, the chosen block takes the strength picked; with the other
    // tools the pick is the brush's, for the next block painted.
    LevelDraft& draft = EditorSession::Draft();
    // The comparison of strengths keeps a pick of the strength the block already has from counting
    // as an edit.
    if (tool_ == Tool::Move && selected_ >= 0 &&
        selected_ < static_cast<int>(draft.Current().blocks.size()) &&
        draft.Current().blocks[static_cast<size_t>(selected_)].strength != strength_ &&
        draft.SetStrength(selected_, strength_)) {
        DraftChanged();
    }
}

void LevelEditor::DeleteBlock() {
    Cancel();
    if (selected_ < 0 || !EditorSession::Draft().DeleteBlock(selected_)) {
        Say("Editor Choose A Block");
        return;
    }
    AudioManager::Play(&AudioManager::ResetEffect);
    // Cleared before DraftChanged, which drops the choice only when its index is past the end;
    // otherwise the block now at that index would appear chosen.
    selected_ = -1;
    DraftChanged();
}

void LevelEditor::NewLevel() {
    Cancel();
    // When Clear reports no change there is no sound and no new verdict.
    if (EditorSession::Draft().Clear()) {
        AudioManager::Play(&AudioManager::ResetEffect);
        selected_ = -1;
        DraftChanged();
    }
}

void LevelEditor::Back() {
    AudioManager::Play(&AudioManager::BtnEffect);
    Cancel();
    LoadScene(EditorSession::ReturnScene());
}

void LevelEditor::TestPlay() {
    Cancel();
    // Built afresh from the draft. If that fails, layoutProblem_ already holds the reason, because
    // each edit passes through DraftChanged and so through AskVerdict.
    std::optional<LevelLayout> level = Layout();
    if (!level) {
        // The verdict line says what is missing.
        Say(layoutProblem_);
        return;
    }
    AudioManager::Play(&AudioManager::BtnEffect);
    EditorSession::TestPlay(GetEngine(), std::move(*level));
}

void LevelEditor::Save() {
    Cancel();
    UpdateStatus();
    const std::optional<LevelLayout> level = Layout();
    // The clear is asked for this very layout, not for the draft in general.
    if (!level || !EditorSession::ClearedInTestPlay(*level)) {
        Say("Editor Save Needs Clear");
        return;
    }
    std::string error;
    // Hands over the name of the earlier save, if any, and gets back the name used, which is kept
    // for the next save.
    const std::optional<std::string> name =
        MyLevels::In(GetEngine().DataFolder()).Save(*level, error, EditorSession::SavedName());
    if (!name) {
        engine::Log("Editor: the level was not saved: " + error);
        Say("Editor Save Failed");
        return;
    }
    AudioManager::Play(&AudioManager::ClearEffect);
    EditorSession::SetSavedName(*name);
    // Marked before UpdateStatus, which would otherwise still show the level as ready to save.
    EditorSession::MarkSaved();
    Say("Editor Saved");
    UpdateStatus();
}

void LevelEditor::LanguageChanged() {
    // The texts are LocalizedText and follow by themselves.
}

// ---- After each edit ------------------------------------------------------------------

void LevelEditor::DraftChanged() {
    // First of all, since AskVerdict tags its question with the session's revision.
    EditorSession::Changed();
    const int blocks = static_cast<int>(EditorSession::Draft().Current().blocks.size());
    if (selected_ >= blocks)
        selected_ = -1;
    message.SetActive(false);
    dirty_ = true;
    AskVerdict();
    UpdateButtons();
}

// Gives nothing when the draft makes no level; the reason then goes to `error` for a caller that
// passes one.
std::optional<LevelLayout> LevelEditor::Layout(std::string* error) const {
    std::string why;
    std::optional<LevelLayout> level = EditorSession::Draft().ToLayout(why);
    if (error != nullptr)
        *error = why;
    return level;
}

void LevelEditor::AskVerdict() {
    const unsigned long revision = EditorSession::Revision();
    // The old answer goes at once, and with it the red marks, so they never stand on a draft they
    // weren't about.
    shown_.reset();
    std::string why;
    std::optional<LevelLayout> level = Layout(&why);
    // The reason is told apart by the words "no board" in ToLayout's message. If that wording
    // changes, a draft without a board would be shown as having no room.
    if (!level) {
        // Nothing to ask the solver: the draft makes no level yet.
        const bool noBoard = why.find("no board") != std::string::npos;
        layoutProblem_ = noBoard ? "Verdict No Board" : "Verdict No Room";
        tools::Verdict verdict;
        verdict.kind = tools::VerdictKind::NoBoard;
        if (noBoard) {
            // Shown straight away; the revision is the current one, so the check in ShowVerdict
            // lets it through.
            ShowVerdict(revision, verdict);
        } else {
            ShowTerm(verdictText, layoutProblem_);
            if (engine::Image* dot = verdictDot.GetImage())
                dot->color = Broken;
        }
        UpdateStatus();
        return;
    }
    layoutProblem_.clear();
    // Awake until the answer comes: an idle window would sleep through it.
    WantFrames(true);
    ShowTerm(verdictText, "Verdict Checking");
    if (engine::Image* dot = verdictDot.GetImage())
        dot->color = Color{0.6f, 0.62f, 0.68f, 1};
    UpdateStatus();
    // Off a worker thread the search holds up the frame: a smaller budget.
    const int64_t budget = tools::VerdictBudget(worker_->Threaded());
    // The job gets its own copy of the level and so never reads the draft, which may change while
    // it searches. It touches no scene object either, but returns a function that shows the
    // answer.
    worker_->Ask(
        [this, revision, budget, level = std::move(*level)](const std::atomic<bool>& stop) {
            const tools::Verdict verdict = tools::JudgeLevel(level, budget, &stop);
            // A search told to stop may end undecided merely because it was cut short, which says
            // nothing about the level, so an empty function is returned. A definite answer is
            // still passed on and left to the revision check.
            const bool abandoned = stop.load() && verdict.kind == tools::VerdictKind::Undecided;
            return abandoned ? std::function<void()>{}
                             : std::function<void()>{
                                   [this, revision, verdict] { ShowVerdict(revision, verdict); }};
        });
}

void LevelEditor::ShowVerdict(unsigned long revision, const tools::Verdict& verdict) {
    // An answer about a draft that has changed since is no answer.
    if (revision != EditorSession::Revision())
        return;
    // Only after the revision check: an outdated answer must not let the window go idle while a
    // newer question is open.
    WantFrames(false);
    shown_ = verdict;
    ShowTerm(verdictText, std::string(tools::VerdictTerm(verdict.kind)));
    if (engine::Image* dot = verdictDot.GetImage()) {
        // Green for exactly one solution, amber for several or an undecided search, red for the
        // rest.
        dot->color = verdict.kind == tools::VerdictKind::Unique ? Good
                     : verdict.kind == tools::VerdictKind::Several ||
                             verdict.kind == tools::VerdictKind::Undecided
                         ? Doubt
                         : Broken;
    }
    dirty_ = true;  // the broken block or cell is marked on the grid
}

void LevelEditor::ShowTerm(SceneObject object, const std::string& term, const std::string& value) {
    // The term is stored in the object, so a later change of language can show it again. A plain
    // text object gets the finished string once.
    if (auto* localized = object.GetBehaviour<LocalizedText>()) {
        localized->term = term;
        localized->Show(value);
    } else if (engine::Text* text = object.GetText()) {
        text->text = LocalizedText::Compose(term, value);
    }
}

// The message stays until the next stroke begins or an edit succeeds.
void LevelEditor::Say(const std::string& term) {
    message.SetActive(true);
    ShowTerm(message, term);
}

void LevelEditor::UpdateStatus() {
    const std::optional<LevelLayout> level = Layout();
    // A draft that makes no level counts as not cleared, which also keeps the empty optional from
    // being read.
    const bool cleared = level && EditorSession::ClearedInTestPlay(*level);
    // The missing clear is tested first: a draft without one asks for a test play, whether or not
    // it has unsaved changes.
    ShowTerm(saveStatus, !cleared                   ? "Editor Needs Test Play"
                         : EditorSession::Unsaved() ? "Editor Ready To Save"
                                                    : "Editor Saved");
    // Save answers a press either way (it says why not), but looks it.
    for (const SceneObject& part : saveButton.FindInChildren(engine::ComponentKind::Text))
        part.GetText()->color.a = cleared ? 1.0f : 0.45f;
    if (engine::Image* image = saveButton.GetImage())
        image->color.a = cleared ? 1.0f : 0.45f;
}

void LevelEditor::UpdateButtons() {
    const LevelDraft& draft = EditorSession::Draft();
    const auto show = [](SceneObject button, bool can) {
        if (engine::Button* b = button.GetButton())
            b->enabled = can;
        for (const SceneObject& image : button.FindInChildren(engine::ComponentKind::Image)) {
            // The button's own image is left out, so only the icon on it fades and its background
            // stays.
            if (image != button)
                image.GetImage()->color.a = can ? 1.0f : 0.3f;
        }
    };
    show(undoButton, draft.CanUndo());
    show(redoButton, draft.CanRedo());
    // Only the label fades; the button still answers, because DeleteBlock then tells the player to
    // choose a block.
    for (const SceneObject& part : deleteButton.FindInChildren(engine::ComponentKind::Text))
        part.GetText()->color.a = selected_ >= 0 ? 1.0f : 0.45f;
    UpdateStatus();
}

// ---- Drawing ---------------------------------------------------------------------------

void LevelEditor::Paint() {
    // The draft as it would be with the stroke under way, so that a drag
    // shows what its release will do.
    LevelDraft::State view = EditorSession::Draft().Current();
    std::vector<Cell> strokeCells;
    if (stroke_.on) {
        switch (tool_) {
            case Tool::Board:
                for (const Cell& c : stroke_.cells) {
                    view.shape[c.first][c.second] = stroke_.board ? 1 : 0;
                    // A preset can't stay where the board is erased, and the preview shows it
                    // going.
                    if (!stroke_.board)
                        view.preset[c.first][c.second] = 0;
                }
                break;
            case Tool::Preset:
                for (const Cell& c : stroke_.cells) {
                    // Cells off the board are passed over, so a drag across a gap leaves no preset
                    // there.
                    if (view.shape[c.first][c.second] == 1)
                        view.preset[c.first][c.second] = stroke_.preset;
                }
                break;
            case Tool::Block:
                view.blocks.push_back({strength_, stroke_.cells});
                strokeCells = stroke_.cells;
                break;
            case Tool::Move:
                // Extend has already held these offsets to the grid, which the sums below rely on,
                // as they index by cell without a check.
                for (Cell& c : view.blocks[static_cast<size_t>(stroke_.block)].cells) {
                    c.first += stroke_.rows;
                    c.second += stroke_.columns;
                }
                break;
        }
    }
    // During a carry the mark goes with the carried block, since selected_ changes only at the
    // release.
    const int chosen = stroke_.on && tool_ == Tool::Move ? stroke_.block : selected_;
    int sums[Rows][Columns] = {};
    // Strengths add up where blocks overlap, off the board too.
    for (const LevelDraft::DraftBlock& block : view.blocks) {
        for (const Cell& c : block.cells)
            sums[c.first][c.second] += block.strength;
    }
    const bool hasVerdict = shown_.has_value();
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            const CellParts& part = parts_[static_cast<size_t>(r * Columns + c)];
            const bool board = view.shape[r][c] == 1;
            const int preset = board ? view.preset[r][c] : 0;
            // A preset of 1 under a block of 2 makes 3, the darkest teal; one more block of 1
            // makes 4, and the cell turns red.
            const int total = preset + sums[r][c];
            Color fill = board ? (night_ ? BoardNight : BoardDay) : (night_ ? TrayNight : TrayDay);
            if (total > 3)
                fill = OverColor;
            else if (total > 0)
                fill = StrengthColors[total - 1];
            if (!board && total > 0)
                fill.a = 0.5f;  // a block's cell off the board
            if (engine::Image* image = part.cell.GetImage())
                image->color = fill;
            // White ink on the two darker teals, on red and on an empty cell at night; the
            // lightest teal, total 1, keeps dark ink in both modes.
            const bool dark = total >= 2 || (night_ && total == 0);
            const Color ink = dark ? White : InkDay;
            if (engine::Text* sum = part.sum.GetText()) {
                // The number appears only where a block lies, but includes the preset: preset 1
                // and block 2 show "3". A preset alone shows just its badge.
                sum->text = sums[r][c] > 0 ? std::to_string(total) : std::string();
                sum->color = ink;
            }
            if (engine::Image* image = part.dots.GetImage())
                image->color = preset > 0 ? PresetBadge : Clear;
            if (engine::Text* number = part.presetNumber.GetText())
                number->text = preset > 0 ? std::to_string(preset) : std::string();
            // Later rules win: no mark, then the chosen block or the stroke, then the broken block
            // or cell in red.
            Color mark = Clear;
            if (chosen >= 0 && chosen < static_cast<int>(view.blocks.size()) &&
                Covers(view.blocks[static_cast<size_t>(chosen)], {r, c})) {
                mark = Chosen;
            }
            if (std::find(strokeCells.begin(), strokeCells.end(), Cell{r, c}) != strokeCells.end())
                mark = Chosen;
            // The verdict is about the draft itself. During a stroke the view differs from it, and
            // a block's index or place may not match, so the red marks wait.
            if (hasVerdict && !stroke_.on) {
                const tools::Verdict& v = *shown_;
                const bool brokenBlock =
                    v.kind == tools::VerdictKind::BlockNeverFits && v.blockId >= 0 &&
                    v.blockId < static_cast<int>(view.blocks.size()) &&
                    Covers(view.blocks[static_cast<size_t>(v.blockId)], {r, c});
                const bool shortCell =
                    v.kind == tools::VerdictKind::CellStaysShort && v.row == r && v.column == c;
                if (brokenBlock || shortCell)
                    mark = Broken;
            }
            if (engine::Image* image = part.mark.GetImage())
                image->color = mark;
        }
    }
}

}  // namespace vemo
