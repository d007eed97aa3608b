// The moves of the level in play, for undo and redo. Every put-down that
// changes where a block lies is a move (block, from, to); a reset is a move
// of every block back to the tray. Undoing and redoing go through the same
// board rules as a drag: the block's strength is taken off the grid where it
// lies and added back where it goes, and only a place the placement test
// accepts is taken, so the board never reaches a state a drag could not.
//
// The history belongs to one showing of a level: the board controller that
// owns it ends with the play screen, and a clear empties it.
#pragma once

#include <optional>
#include <vector>

#include "core/BlockData.h"
#include "core/VemoData.h"

namespace vemo {

struct CellPosition {
    int row = 0, column = 0;
    friend constexpr bool operator==(CellPosition, CellPosition) = default;
};

struct Move {
    enum class Kind : uint8_t { Place, Reset };
    Kind kind = Kind::Place;
    // Place: the block and its origin cell before and after.
    int block = -1;
    CellPosition from, to;
    // Reset: every block's origin cell before and after, in block order.
    std::vector<CellPosition> before, after;
};

class MoveHistory {
public:
    // A new move; whatever could be redone is gone.
    void Record(Move move);
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < moves_.size(); }
    // Undoes the last move on the grid and the records: true when it was
    // applied (the history steps back); false, changing nothing, when there
    // is none or the board rules refuse it.
    bool Undo(std::vector<BlockData>& blocks, VemoData::Grid& map);
    bool Redo(std::vector<BlockData>& blocks, VemoData::Grid& map);
    // The move the last Undo or Redo applied.
    const Move* Last() const { return last_; }
    void Clear();
    size_t Size() const { return moves_.size(); }

    // Every block's origin cell, in block order.
    static std::vector<CellPosition> Positions(const std::vector<BlockData>& blocks);
    // Lifts `block` off the grid and puts it down with its origin at `to`,
    // if the placement test accepts that place; false changes nothing.
    static bool Place(std::vector<BlockData>& blocks, VemoData::Grid& map, int block,
                      CellPosition to);
    // Lifts every block and puts each down at its place in `to`, in block
    // order; false (nothing changed) when a place is refused.
    static bool PlaceAll(std::vector<BlockData>& blocks, VemoData::Grid& map,
                         const std::vector<CellPosition>& to);

private:
    std::vector<Move> moves_;
    size_t done_ = 0;
    const Move* last_ = nullptr;
};

}  // namespace vemo
