/*
 * Keeps a list of moves and a cursor, done_: entries below it are applied, entries from it onwards
 * can be redone. Undo and Redo apply the entry beside the cursor through Place or PlaceAll and
 * shift the cursor only when that succeeds. Record leaves blocks and grid alone; it only notes a
 * move.
 */
#include "board/MoveHistory.h"

#include "board/BoardRules.h"

namespace vemo {

void MoveHistory::Record(Move move) {
    // Drops the undone tail. With five moves and two undone, done_ is 3, so entries 3 and 4 go and
    // the new move becomes entry 3.
    moves_.resize(done_);
    moves_.push_back(std::move(move));
    done_ = moves_.size();
    // last_ points into moves_, whose elements may just have been destroyed or moved to new
    // storage.
    last_ = nullptr;
}

void MoveHistory::Clear() {
    moves_.clear();
    done_ = 0;
    last_ = nullptr;
}

std::vector<CellPosition> MoveHistory::Positions(const std::vector<BlockData>& blocks) {
    std::vector<CellPosition> positions;
    positions.reserve(blocks.size());
    for (const BlockData& block : blocks) {
        positions.push_back({block.PositionRow, block.PositionColumn});
    }
    return positions;
}

bool MoveHistory::Place(std::vector<BlockData>& blocks, VemoData::Grid& map, int block,
                        CellPosition to) {
    if (block < 0 || static_cast<size_t>(block) >= blocks.size()) {
        return false;
    }
    BlockData& record = blocks[static_cast<size_t>(block)];
    // The block comes off the grid before the test, so that its own strength does not count
    // against it where the old and new places overlap. A refusal adds it back at its unchanged
    // position.
    BoardRules::SubRGBfromMap(record, map);
    if (!BoardRules::CheckMoveAvailable(record, to.row, to.column, map)) {
        BoardRules::AddRGBtoMap(record, map);
        return false;
    }
    record.PositionRow = to.row;
    record.PositionColumn = to.column;
    BoardRules::AddRGBtoMap(record, map);
    return true;
}

bool MoveHistory::PlaceAll(std::vector<BlockData>& blocks, VemoData::Grid& map,
                           const std::vector<CellPosition>& to) {
    if (to.size() != blocks.size()) {
        return false;
    }
    // A refusal can come after some blocks are already down, so the whole grid and all origins are
    // kept for putting back.
    const VemoData::Grid savedMap = map;
    const std::vector<CellPosition> saved = Positions(blocks);
    for (const BlockData& block : blocks) {
        BoardRules::SubRGBfromMap(block, map);
    }
    // With every block lifted, each one put down in turn only adds to the
    // grid, so every partial sum stays within the final one.
    for (size_t i = 0; i < blocks.size(); ++i) {
        BlockData& block = blocks[i];
        if (!BoardRules::CheckMoveAvailable(block, to[i].row, to[i].column, map)) {
            map = savedMap;
            for (size_t j = 0; j < blocks.size(); ++j) {
                blocks[j].PositionRow = saved[j].row;
                blocks[j].PositionColumn = saved[j].column;
            }
            return false;
        }
        block.PositionRow = to[i].row;
        block.PositionColumn = to[i].column;
        BoardRules::AddRGBtoMap(block, map);
    }
    return true;
}

bool MoveHistory::Undo(std::vector<BlockData>& blocks, VemoData::Grid& map) {
    if (!CanUndo()) {
        return false;
    }
    const Move& move = moves_[done_ - 1];
    const bool applied = move.kind == Move::Kind::Place ? Place(blocks, map, move.block, move.from)
                                                        : PlaceAll(blocks, map, move.before);
    if (applied) {
        --done_;
        last_ = &move;
    }
    return applied;
}

bool MoveHistory::Redo(std::vector<BlockData>& blocks, VemoData::Grid& map) {
    if (!CanRedo()) {
        return false;
    }
    // done_ is the index of the first undone move: with done_ at 2 of 3 moves, entry 2 is applied
    // again and done_ becomes 3.
    const Move& move = moves_[done_];
    const bool applied = move.kind == Move::Kind::Place ? Place(blocks, map, move.block, move.to)
                                                        : PlaceAll(blocks, map, move.after);
    if (applied) {
        ++done_;
        last_ = &move;
    }
    return applied;
}

}  // namespace vemo
