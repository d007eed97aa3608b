// The level the play benchmarks use: the one with the most block cells of
// all packs (then the most blocks), the heaviest board the game shows.
#pragma once

#include "board/LevelText.h"
#include "core/BlockList.h"
#include "core/Util.h"
#include "core/VemoData.h"
#include "platform/engine/Resources.h"

namespace vemo::bench {

struct LevelRef {
    LevelPack pack = LevelPack::JOY;
    int level = 1;
    int cells = 0;
    int blocks = 0;
};

inline LevelRef LargestLevel() {
    LevelRef best;
    for (LevelPack pack : {LevelPack::JOY, LevelPack::RELAX, LevelPack::HAPPY, LevelPack::DELIGHT,
                           LevelPack::JOURNEY}) {
        for (int level = 1; level <= Util::TotalLevelOf(pack); ++level) {
            const auto text = engine::Resources::LoadText(LevelResourceName(pack, level));
            if (!text) {
                continue;
            }
            const LevelLayout layout = ParseLevel(*text, "level");
            int cells = 0;
            for (const BlockData& b : layout.blocks) {
                cells += static_cast<int>(b.singleBlockList.size());
            }
            const int blocks = static_cast<int>(layout.blocks.size());
            if (cells > best.cells || (cells == best.cells && blocks > best.blocks)) {
                best = {pack, level, cells, blocks};
            }
        }
    }
    return best;
}

}  // namespace vemo::bench
