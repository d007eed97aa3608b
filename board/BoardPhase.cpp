/*
 * Holds the current phase in one file-local variable and sets the touch switch from it at every
 * change.
 */
#include "board/BoardPhase.h"

#include "core/VemoData.h"

namespace vemo::Board {

namespace {
BoardPhase phase = BoardPhase::Loading;
}

BoardPhase Phase() {
    return phase;
}

void EnterPhase(BoardPhase next) {
    phase = next;
    VemoData::touchEnabled = next == BoardPhase::InPlay;
}

bool Landed() {
    return phase != BoardPhase::Loading;
}

}  // namespace vemo::Board
