// A level as its maker edits it in the level editor: board cells and their
// presets painted on the 20 x 12 grid, and blocks painted cell by cell where
// they lie in the solution, each with a strength 1-3. Every edit can be
// undone and redone. ToLayout turns the draft into a level, with the blocks'
// starting places packed into the rows below the board.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/LevelText.h"

namespace vemo {

class LevelDraft {
public:
    struct DraftBlock {
        int strength = 1;                        // 1-3
        std::vector<std::pair<int, int>> cells;  // grid cells in the solution, sorted
        friend bool operator==(const DraftBlock&, const DraftBlock&) = default;
    };

    struct State {
        VemoData::Grid shape{};
        VemoData::Grid preset{};
        std::vector<DraftBlock> blocks;
        friend bool operator==(const State&, const State&) = default;
    };

    // The edits that can be undone at most; older ones are let go.
    static constexpr size_t MaxUndo = 200;
    static constexpr int MaxBlocks = 24;

    // Each edit returns false, and changes nothing, when it is not allowed
    // (outside the grid, a preset off the board, an empty or too large block).
    bool SetCell(int row, int column, bool board);
    bool SetPreset(int row, int column, int strength);  // 0-3, board cells only
    // One stroke of the editor's brush, undone as one edit: every cell made
    // board (or not), or every board cell among them given the preset.
    // False, changing nothing, when a cell lies outside the grid or (for
    // presets) when none of them is a board cell.
    bool PaintCells(const std::vector<std::pair<int, int>>& cells, bool board);
    bool PaintPresets(const std::vector<std::pair<int, int>>& cells, int strength);
    bool AddBlock(std::vector<std::pair<int, int>> cells, int strength);
    bool MoveBlock(int index, int rows, int columns);
    bool SetStrength(int index, int strength);
    bool DeleteBlock(int index);
    // Everything away at once (the editor's "New"), undone as one edit; false
    // when there is nothing.
    bool Clear();

    bool Undo();
    bool Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

    const State& Current() const { return state_; }

    // The level the draft makes, or nothing with `error` saying why (no board
    // cell, no room below the board for the blocks to start in).
    std::optional<LevelLayout> ToLayout(std::string& error) const;

    // Starts from a level (to edit a saved one).
    static LevelDraft FromLayout(const LevelLayout& level);

    // The draft as text, kept so that a level half made survives the game
    // being closed (it need not be a level yet, so it has a form of its own):
    // "vemo-draft 1", twenty rows of twelve cells ('.' off the board, '0'-'3'
    // a board cell and its preset), then one line a block: its strength and
    // its cells as "row,column".
    std::string ToText() const;
    // The draft the text holds, with no history; nothing for text that is not
    // one (any line out of place, a cell off the grid, a block that no edit
    // would allow, more than MaxBlocks, more than MaxDraftBytes).
    static std::optional<LevelDraft> FromText(std::string_view text);
    static constexpr size_t MaxDraftBytes = 64 * 1024;

private:
    void Commit(State next);
    State state_;
    std::vector<State> undo_;
    std::vector<State> redo_;
};

}  // namespace vemo
