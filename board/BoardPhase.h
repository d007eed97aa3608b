// The play screen's board has one phase at a time, and this is its one
// owner: the level loader moves it from loading to in play when the board has
// flown in, the board controller to cleared at a clear and through resetting
// back to in play, and leaving the screen back to loading. Touch
// (VemoData::touchEnabled, which the handlers read) is on exactly in play;
// nothing else writes it.
#pragma once

namespace vemo {

enum class BoardPhase {
    Loading,    // the level is read, the board built and flying in; or the screen is left
    InPlay,     // blocks take presses
    Resetting,  // the blocks fly back to their start; input returns when they are home
    Cleared,    // the level is solved: only the clear menu takes presses
};

namespace Board {

BoardPhase Phase();
void EnterPhase(BoardPhase phase);
// The board has flown in for this level (in play, resetting or cleared): its
// snapshot of the start (MapDataInit) is taken.
bool Landed();

}  // namespace Board

}  // namespace vemo
