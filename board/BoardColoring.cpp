/*
 * Turns block records and grid strengths into image colours, reading the shared block list and
 * grid without writing to either. Each call that takes a block index goes through Record first, so
 * a bad index or a missing list paints nothing. Mixed colours then pass through GridAt and
 * ModifyColor, while own and full colours go straight from the palette to Paint. No strength is
 * cached, so a caller has to repaint after it changes the grid or moves a record.
 */
#include "board/BoardColoring.h"

#include <string>

#include "board/BlockColor.h"
#include "board/BoardRules.h"
#include "core/BlockList.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"

namespace vemo::BoardColoring {

namespace {

engine::SceneObject Cell(engine::Engine& engine, const SingleBlockData& cell) {
    return engine::SceneObject(&engine, cell.blockObject);
}

void Paint(engine::SceneObject object, const engine::Color& color) {
    if (engine::Image* image = object.GetImage()) {
        image->color = color;
    }
}

// Cell offsets count from the block's origin: an origin at row 2 with rowId 1 reads row 3. A cell
// outside the grid reads as 0 instead of indexing past MapData, and ModifyBlockColor then leaves
// its colour alone.
int GridAt(const BlockData& block, const SingleBlockData& cell) {
    const int r = block.PositionRow + cell.rowId;
    const int c = block.PositionColumn + cell.columnId;
    return VemoData::InGrid(r, c) ? VemoData::MapData[r][c] : 0;
}

}  // namespace

BlockData* Record(int index) {
    if (BlockList::instance == nullptr || index < 0 ||
        index >= static_cast<int>(BlockList::instance->blockList.size())) {
        return nullptr;
    }
    return &BlockList::instance->blockList[static_cast<size_t>(index)];
}

void ModifyColor(int value, engine::SceneObject cell) {
    if (const auto step = BoardRules::StepForStrength(value)) {
        Paint(cell, BlockColor::instance->ColorSelect(*step));
    }
}

void ModifyBlockColor(engine::Engine& engine, int index) {
    if (BlockData* block = Record(index)) {
        for (const SingleBlockData& cell : block->singleBlockList) {
            ModifyColor(GridAt(*block, cell), Cell(engine, cell));
        }
    }
}

void ModifyShadowColor(engine::Engine& engine, int index) {
    if (BlockData* block = Record(index)) {
        for (const SingleBlockData& cell : block->shadowBlockList) {
            // With Value 1 over a grid strength of 1 the cell takes the colour of strength 2; off
            // the grid the sum is Value alone.
            ModifyColor(block->Value + GridAt(*block, cell), Cell(engine, cell));
        }
    }
}

void ResetBlockColor(engine::Engine& engine, int index) {
    if (Record(index) == nullptr) {
        return;
    }
    // The palette colour has to go on first, because Paint replaces alpha as well. The loop then
    // sets the opacity on every image found under the container, not just those listed as cells.
    ResetColor(engine, index);
    const engine::SceneObject container = engine.Find("Block_" + std::to_string(index));
    for (const engine::SceneObject& image :
         container.FindInChildren(engine::ComponentKind::Image)) {
        engine::Color c = image.GetImage()->color;
        c.a = VemoData::BlockOpacity;
        image.GetImage()->color = c;
    }
}

void SubRGBfromBlock(engine::Engine& engine, int index) {
    const BlockData* carried = Record(index);
    if (carried == nullptr) {
        return;
    }
    const BoardRules::CellRect b = BoardRules::BoundingRect(*carried);
    for (const BlockData& other : BlockList::instance->blockList) {
        // Rectangles can overlap where no cells do; the extra repaint is harmless, since it
        // rereads the grid under the other block.
        if (other.blockId == index || !BoardRules::isOverlap(BoardRules::BoundingRect(other), b)) {
            continue;
        }
        for (const SingleBlockData& cell : other.singleBlockList) {
            ModifyColor(GridAt(other, cell), Cell(engine, cell));
        }
    }
}

void ResetColor(engine::Engine& engine, int index) {
    if (BlockData* block = Record(index)) {
        const engine::Color own = BlockColor::instance->ColorSelect(block->blockColor);
        for (const SingleBlockData& cell : block->singleBlockList) {
            Paint(Cell(engine, cell), own);
        }
    }
}

void ShowResting(engine::Engine& engine, int index) {
    BlockData* block = Record(index);
    if (block == nullptr) {
        return;
    }
    if (!BoardRules::InTray(*block, VemoData::MapShapeData)) {
        ModifyBlockColor(engine, index);
        return;
    }
    engine::Color own = BlockColor::instance->ColorSelect(block->blockColor);
    own.a = VemoData::BlockOpacity;
    for (const SingleBlockData& cell : block->singleBlockList) {
        Paint(Cell(engine, cell), own);
    }
}

void FillColor(engine::Engine& engine, int index) {
    if (BlockData* block = Record(index)) {
        const engine::Color full = BlockColor::instance->ColorSelect(Block::STEP3);
        for (const SingleBlockData& cell : block->singleBlockList) {
            Paint(Cell(engine, cell), full);
        }
    }
}

}  // namespace vemo::BoardColoring
