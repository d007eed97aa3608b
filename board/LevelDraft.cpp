/*
 * Keeps an editable level as one whole state, with stacks of earlier and of undone states beside
 * it. An edit checks its arguments, changes a copy of the current state and hands the copy to
 * Commit, so a refused edit leaves the level and its history alone. Undo and Redo move states
 * between the stacks. ToLayout works out the board's bounds and gives the blocks starting places,
 * FromLayout goes the other way, and ToText and FromText carry a draft through plain text whether
 * or not it makes a level yet.
 */
#include "board/LevelDraft.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace vemo {

// Makes next the current state and the old one the newest undo step. An edit that changes nothing,
// such as painting board over board, adds no step and keeps the redo states, though the edit
// itself still returns true.
void LevelDraft::Commit(State next) {
    if (next == state_)
        return;
    undo_.push_back(std::move(state_));
    // The oldest step sits at the front, so the 201st edit drops the first.
    if (undo_.size() > MaxUndo)
        undo_.erase(undo_.begin());
    // The undone states followed from the old state, not from the one being stored now.
    redo_.clear();
    state_ = std::move(next);
}

bool LevelDraft::SetCell(int row, int column, bool board) {
    if (!VemoData::InGrid(row, column))
        return false;
    State next = state_;
    next.shape[row][column] = board ? 1 : 0;
    // A cell off the board keeps preset 0. Otherwise a cell taken off and put back would return
    // with its old preset, and drafts that look alike would compare unequal.
    if (!board)
        next.preset[row][column] = 0;
    Commit(std::move(next));
    return true;
}

bool LevelDraft::SetPreset(int row, int column, int strength) {
    if (!VemoData::InGrid(row, column) || strength < 0 || strength > 3 ||
        state_.shape[row][column] != 1) {
        return false;
    }
    State next = state_;
    next.preset[row][column] = strength;
    Commit(std::move(next));
    return true;
}

bool LevelDraft::PaintCells(const std::vector<std::pair<int, int>>& cells, bool board) {
    if (cells.empty())
        return false;
    State next = state_;
    for (const auto& [r, c] : cells) {
        // Returning halfway through a stroke is harmless: the cells painted so far are only in the
        // local copy.
        if (!VemoData::InGrid(r, c))
            return false;
        next.shape[r][c] = board ? 1 : 0;
        if (!board)
            next.preset[r][c] = 0;
    }
    Commit(std::move(next));
    return true;
}

bool LevelDraft::PaintPresets(const std::vector<std::pair<int, int>>& cells, int strength) {
    if (strength < 0 || strength > 3)
        return false;
    State next = state_;
    bool any = false;
    for (const auto& [r, c] : cells) {
        if (!VemoData::InGrid(r, c))
            return false;
        // Cells off the board are passed over rather than refused, so a stroke may cross the
        // board's edge.
        if (state_.shape[r][c] == 1) {
            next.preset[r][c] = strength;
            any = true;
        }
    }
    if (!any)
        return false;
    Commit(std::move(next));
    return true;
}

// Takes the cells by value to sort them and drop repeats: (0,1), (0,0), (0,1) becomes (0,0),
// (0,1). The cells must lie on the grid, but board under them is not asked for.
bool LevelDraft::AddBlock(std::vector<std::pair<int, int>> cells, int strength) {
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    if (cells.empty() || strength < 1 || strength > 3 ||
        static_cast<int>(state_.blocks.size()) >= MaxBlocks) {
        return false;
    }
    for (const auto& [r, c] : cells) {
        if (!VemoData::InGrid(r, c))
            return false;
    }
    State next = state_;
    next.blocks.push_back({strength, std::move(cells)});
    Commit(std::move(next));
    return true;
}

bool LevelDraft::MoveBlock(int index, int rows, int columns) {
    if (index < 0 || index >= static_cast<int>(state_.blocks.size()))
        return false;
    State next = state_;
    // Each cell gets the same shift, so the list stays sorted.
    for (auto& [r, c] : next.blocks[static_cast<size_t>(index)].cells) {
        r += rows;
        c += columns;
        if (!VemoData::InGrid(r, c))
            return false;
    }
    Commit(std::move(next));
    return true;
}

bool LevelDraft::SetStrength(int index, int strength) {
    if (index < 0 || index >= static_cast<int>(state_.blocks.size()) || strength < 1 ||
        strength > 3) {
        return false;
    }
    State next = state_;
    next.blocks[static_cast<size_t>(index)].strength = strength;
    Commit(std::move(next));
    return true;
}

bool LevelDraft::DeleteBlock(int index) {
    if (index < 0 || index >= static_cast<int>(state_.blocks.size()))
        return false;
    State next = state_;
    next.blocks.erase(next.blocks.begin() + index);
    Commit(std::move(next));
    return true;
}

bool LevelDraft::Clear() {
    if (state_ == State{})
        return false;
    Commit(State{});
    return true;
}

// Each step leaves one stack as another enters the other stack, so both together stay within
// MaxUndo without a check here or in Redo.
bool LevelDraft::Undo() {
    if (undo_.empty())
        return false;
    redo_.push_back(std::move(state_));
    state_ = std::move(undo_.back());
    undo_.pop_back();
    return true;
}

bool LevelDraft::Redo() {
    if (redo_.empty())
        return false;
    undo_.push_back(std::move(state_));
    state_ = std::move(redo_.back());
    redo_.pop_back();
    return true;
}

std::optional<LevelLayout> LevelDraft::ToLayout(std::string& error) const {
    LevelLayout level;
    // The bounds start inside out: the first board cell sets all four, and a rowMax still below 0
    // means there was none.
    int rowMin = VemoData::Row, rowMax = -1, columnMin = VemoData::Column, columnMax = -1;
    for (int r = 0; r < VemoData::Row; ++r) {
        for (int c = 0; c < VemoData::Column; ++c) {
            if (state_.shape[r][c] != 1)
                continue;
            rowMin = std::min(rowMin, r);
            rowMax = std::max(rowMax, r);
            columnMin = std::min(columnMin, c);
            columnMax = std::max(columnMax, c);
        }
    }
    if (rowMax < 0) {
        error = "the level has no board cell";
        return std::nullopt;
    }
    level.shape = state_.shape;
    level.preset = state_.preset;
    level.rowMin = rowMin;
    level.rowMax = rowMax;
    level.columnMin = columnMin;
    level.columnMax = columnMax;
    // The blocks start on shelves below the board, left to right, a new
    // shelf when a row is full: the tray the player drags them from.
    int shelfRow = rowMax + 2;
    // With a board ending in row 9 the first shelf is row 11. Blocks 5 and 6 wide and 2 high start
    // in columns 0 and 6; a third, 3 wide, would start in column 13, so it opens a new shelf at
    // row 11 + 2 + 1 = 14.
    int shelfColumn = 0;
    int shelfHeight = 0;
    for (const DraftBlock& draft : state_.blocks) {
        int top = VemoData::Row, left = VemoData::Column, bottom = 0, right = 0;
        for (const auto& [r, c] : draft.cells) {
            top = std::min(top, r);
            left = std::min(left, c);
            bottom = std::max(bottom, r);
            right = std::max(right, c);
        }
        const int height = bottom - top + 1;
        const int width = right - left + 1;
        if (shelfColumn + width > VemoData::Column) {
            shelfRow += shelfHeight + 1;
            shelfColumn = 0;
            shelfHeight = 0;
        }
        // Checked for each block, so a board reaching the last row still makes a level when it has
        // no blocks.
        if (shelfRow + height > VemoData::Row) {
            error = "there is no room below the board for every block to start in";
            return std::nullopt;
        }
        BlockData block;
        // Numbered by place in the list, as ParseLevelText demands when the level is read back.
        block.blockId = static_cast<int>(level.blocks.size());
        block.blockColor = static_cast<Block>(draft.strength - 1);
        block.Value = draft.strength;
        block.sizeRow = height;
        block.sizeColumn = width;
        block.fitPositionRow = top;
        block.fitPositionColumn = left;
        block.initialPositionRow = block.PositionRow = shelfRow;
        block.initialPositionColumn = block.PositionColumn = shelfColumn;
        for (const auto& [r, c] : draft.cells) {
            // Cells become offsets from the rectangle's top left: (5, 4) in a block at (4, 3)
            // becomes (1, 1).
            const SingleBlockData cell(r - top, c - left, engine::ObjectHandle{});
            block.singleBlockList.push_back(cell);
            block.shadowBlockList.push_back(cell);
            block.hintBlockList.push_back(cell);
        }
        level.blocks.push_back(std::move(block));
        shelfColumn += width + 1;
        shelfHeight = std::max(shelfHeight, height);
    }
    level.numBlock = static_cast<int>(level.blocks.size());
    return level;
}

// Fills state_ directly rather than through Commit, so the draft opens with nothing to undo. The
// blocks' starting places are dropped, since ToLayout gives out new ones.
LevelDraft LevelDraft::FromLayout(const LevelLayout& level) {
    LevelDraft draft;
    for (int r = level.rowMin; r <= level.rowMax; ++r) {
        for (int c = level.columnMin; c <= level.columnMax; ++c) {
            if (!VemoData::InGrid(r, c) || level.shape[r][c] != 1)
                continue;
            draft.state_.shape[r][c] = 1;
            // ToText writes a preset as one digit and FromText takes only 0 to 3, so other values
            // must not get in.
            draft.state_.preset[r][c] = std::clamp(level.preset[r][c], 0, 3);
        }
    }
    for (const BlockData& b : level.blocks) {
        DraftBlock block{std::clamp(b.Value, 1, 3), {}};
        for (const SingleBlockData& cell : b.singleBlockList)
            block.cells.emplace_back(b.fitPositionRow + cell.rowId,
                                     b.fitPositionColumn + cell.columnId);
        std::sort(block.cells.begin(), block.cells.end());
        draft.state_.blocks.push_back(std::move(block));
    }
    return draft;
}

std::string LevelDraft::ToText() const {
    std::string out = "vemo-draft 1\n";
    for (int r = 0; r < VemoData::Row; ++r) {
        for (int c = 0; c < VemoData::Column; ++c)
            out += state_.shape[r][c] == 1 ? static_cast<char>('0' + state_.preset[r][c]) : '.';
        out += '\n';
    }
    for (const DraftBlock& block : state_.blocks) {
        out += std::to_string(block.strength);
        for (const auto& [r, c] : block.cells)
            out += " " + std::to_string(r) + "," + std::to_string(c);
        out += '\n';
    }
    return out;
}

std::optional<LevelDraft> LevelDraft::FromText(std::string_view text) {
    if (text.size() > MaxDraftBytes)
        return std::nullopt;
    std::istringstream in{std::string(text)};
    std::string line;
    if (!std::getline(in, line) || line != "vemo-draft 1")
        return std::nullopt;
    LevelDraft draft;
    for (int r = 0; r < VemoData::Row; ++r) {
        if (!std::getline(in, line) || line.size() != static_cast<size_t>(VemoData::Column))
            return std::nullopt;
        for (int c = 0; c < VemoData::Column; ++c) {
            const char ch = line[static_cast<size_t>(c)];
            if (ch == '.')
                continue;
            if (ch < '0' || ch > '3')
                return std::nullopt;
            draft.state_.shape[r][c] = 1;
            draft.state_.preset[r][c] = ch - '0';
        }
    }
    // Each block goes in as the editor's own edit would, with its checks.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int strength = 0;
        if (!(words >> strength))
            return std::nullopt;
        std::vector<std::pair<int, int>> cells;
        std::string cell;
        while (words >> cell) {
            const size_t comma = cell.find(',');
            // Both start at -1 because from_chars leaves its number alone when the digits are
            // missing or too large for an int; AddBlock then refuses the cell as off the grid. The
            // pointer checks catch leftovers, as in "3a,4".
            int r = -1, c = -1;
            if (comma == std::string::npos ||
                std::from_chars(cell.data(), cell.data() + comma, r).ptr != cell.data() + comma ||
                std::from_chars(cell.data() + comma + 1, cell.data() + cell.size(), c).ptr !=
                    cell.data() + cell.size()) {
                return std::nullopt;
            }
            cells.emplace_back(r, c);
        }
        if (!draft.AddBlock(std::move(cells), strength))
            return std::nullopt;
    }
    // AddBlock goes through Commit, so each block read has left an undo step.
    draft.undo_.clear();
    return draft;
}

}  // namespace vemo
