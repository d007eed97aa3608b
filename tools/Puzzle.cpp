/*
 * Translates a level's grids and block list into the bit masks and grouped blocks that the solvers
 * search. The needs are set up first, because the placements of a block are tested against them.
 */
#include "tools/Puzzle.h"

#include <algorithm>

namespace vemo::tools {

Puzzle Puzzle::FromLayout(const LevelLayout& level) {
    Puzzle p;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (level.shape[r][c] != 1) {
                continue;
            }
            const int cell = CellIndex(r, c);
            p.board.Set(cell);
            // Clamping keeps the need within 0 to 3. A cell with preset 3 stays on the board but
            // enters none of the three planes.
            const int need = 3 - std::clamp(level.preset[r][c], 0, 3);
            p.totalNeed += need;
            if (need == 1)
                p.start.need1.Set(cell);
            if (need == 2)
                p.start.need2.Set(cell);
            if (need == 3)
                p.start.need3.Set(cell);
        }
    }
    for (const BlockData& b : level.blocks) {
        std::vector<std::pair<int, int>> offsets;
        for (const SingleBlockData& cell : b.singleBlockList) {
            offsets.emplace_back(cell.rowId, cell.columnId);
        }
        std::sort(offsets.begin(), offsets.end());
        // Sorted and free of repeats, so copies match whatever their listing order, and a cell
        // listed twice adds its strength once.
        offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
        p.totalStrength += b.Value * static_cast<int>(offsets.size());
        ++p.blockCount;
        auto same = std::find_if(p.kinds.begin(), p.kinds.end(), [&](const BlockKind& k) {
            return k.value == b.Value && k.offsets == offsets;
        });
        if (same != p.kinds.end()) {
            same->blockIds.push_back(b.blockId);
            continue;
        }
        BlockKind kind;
        kind.value = b.Value;
        kind.offsets = offsets;
        kind.blockIds.push_back(b.blockId);
        // A cell must need at least the block's strength: strength 2 cannot lie on a cell with
        // preset 2, which needs only 1.
        const CellMask fits = p.start.AtLeast(b.Value);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                Placement place{{}, r, c};
                bool ok = !offsets.empty();
                for (const auto& [dr, dc] : offsets) {
                    const int rr = r + dr;
                    const int cc = c + dc;
                    if (rr >= kRows || cc >= kColumns || !fits.Test(CellIndex(rr, cc))) {
                        ok = false;
                        break;
                    }
                    place.cells.Set(CellIndex(rr, cc));
                }
                if (ok) {
                    kind.placements.push_back(place);
                }
            }
        }
        // Kept even without placements, which is how JudgeLevel finds a block that never fits.
        p.kinds.push_back(std::move(kind));
    }
    return p;
}

}  // namespace vemo::tools
