// How blocks and shadows show the strengths under them. The strengths come
// from the grid (VemoData::MapData) and the palette steps from BoardRules;
// these calls only choose colours and paint the cells' images. They work on
// the block at `index` of BlockList::instance, so the board controller passes
// the carried block and automatic play the block it is moving.
#pragma once

#include "core/BlockData.h"
#include "platform/engine/DrawList.h"
#include "platform/engine/SceneObject.h"

namespace vemo::engine {
class Engine;
}

namespace vemo::BoardColoring {

// The record of block `index`, or null when there is no such block.
BlockData* Record(int index);

// Paints a cell in the palette step of strength `value`; a strength of 0 or
// less leaves the cell as it is.
void ModifyColor(int value, engine::SceneObject cell);
// Each block cell shows the strength of the grid under it.
void ModifyBlockColor(engine::Engine& engine, int index);
// Each shadow cell shows what its grid cell would hold with the block put
// down there (the block's Value is off the grid during a carry).
void ModifyShadowColor(engine::Engine& engine, int index);
// The carried block in its own step's colour, every image at 70 % opacity.
void ResetBlockColor(engine::Engine& engine, int index);
// Every other block whose rectangle overlaps block `index` shows the grid
// strengths under its cells again.
void SubRGBfromBlock(engine::Engine& engine, int index);
// Block `index` in its own palette colour (palette alpha).
void ResetColor(engine::Engine& engine, int index);
// A block at rest: on the board it shows the mix under each cell
// (ModifyBlockColor); wholly in the tray it wears the shade the level opened
// with, its own colour at BlockOpacity, however it came back there.
void ShowResting(engine::Engine& engine, int index);
// Block `index` in the full (step 3) colour.
void FillColor(engine::Engine& engine, int index);

}  // namespace vemo::BoardColoring
