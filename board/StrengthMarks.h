// Strength marks: when the player switches them on, every block cell,
// shadow cell and board cell with a strength carries one, two or three dots,
// so strengths are told apart by shape as well as by shade. A mark follows
// the colour its cell shows (the palette step), whatever set that colour,
// and its cell's transparency.
#pragma once

namespace vemo::engine {
class Engine;
}

namespace vemo::StrengthMarks {

// The preference key: 1 shows the marks, 0 (the default) does not.
inline constexpr const char* Key = "StrengthMarks";

// The switch as last read from the store (Load) or set (Set).
bool On();
void Load();
void Set(bool on);

// Brings the marks of the blocks and shadows up to date (or hides them):
// every frame, as their colours change with every carry.
void Refresh(engine::Engine& engine);
// The board cells' marks: their strengths are fixed for the level, so once
// the board is built and whenever the switch changes.
void RefreshBoard(engine::Engine& engine);

}  // namespace vemo::StrengthMarks
