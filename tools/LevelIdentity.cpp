/*
 * Builds a text key that comes out the same for a level and its moved, mirrored or half-turned
 * copies. The board is cropped, then written out under four flips together with its blocks, and
 * the smallest of the four texts in string order is returned. Fit and start positions stay out of
 * the key, so levels that differ only there count as the same.
 */
#include "tools/LevelIdentity.h"

#include <algorithm>
#include <vector>

namespace vemo::tools {

std::string LevelIdentityKey(const LevelLayout& level) {
    // The board cropped to its occupied rows and columns.
    int r0 = 99, r1 = -1, c0 = 99, c1 = -1;
    for (int r = 0; r < VemoData::Row; ++r) {
        for (int c = 0; c < VemoData::Column; ++c) {
            if (level.shape[r][c] == 1) {
                r0 = std::min(r0, r);
                r1 = std::max(r1, r);
                c0 = std::min(c0, c);
                c1 = std::max(c1, c);
            }
        }
    }
    std::string best;
    const int h = r1 - r0 + 1;
    const int w = c1 - c0 + 1;
    // Bit 0 flips the rows and bit 1 the columns; 3 flips both, which is the half turn. Quarter
    // turns are not tried.
    for (int flip = 0; flip < 4; ++flip) {
        const bool flipRows = (flip & 1) != 0;
        const bool flipColumns = (flip & 2) != 0;
        std::string key;
        if (r1 >= 0) {
            key += std::to_string(h) + "x" + std::to_string(w) + ":";
            for (int i = 0; i < h; ++i) {
                for (int j = 0; j < w; ++j) {
                    const int r = r0 + (flipRows ? h - 1 - i : i);
                    const int c = c0 + (flipColumns ? w - 1 - j : j);
                    const int shape = level.shape[r][c];
                    key += static_cast<char>('a' + (shape == 1 ? 1 + level.preset[r][c] : 0));
                }
            }
        }
        std::vector<std::string> blocks;
        for (const BlockData& b : level.blocks) {
            std::vector<std::pair<int, int>> cells;
            for (const SingleBlockData& cell : b.singleBlockList) {
                // Negating mirrors the block, and subtracting the minimum later brings it back to
                // zero: columns 0, 1, 2 become 0, -1, -2 and then 2, 1, 0.
                cells.emplace_back(flipRows ? -cell.rowId : cell.rowId,
                                   flipColumns ? -cell.columnId : cell.columnId);
            }
            std::sort(cells.begin(), cells.end());
            int minRow = 99, minColumn = 99;
            for (const auto& [r, c] : cells) {
                minRow = std::min(minRow, r);
                minColumn = std::min(minColumn, c);
            }
            std::string text = std::to_string(b.Value) + "[";
            for (const auto& [r, c] : cells) {
                text += std::to_string(r - minRow) + "," + std::to_string(c - minColumn) + ";";
            }
            blocks.push_back(text + "]");
        }
        // Sorting makes the key independent of the order of the blocks in the file.
        std::sort(blocks.begin(), blocks.end());
        key += "|";
        for (const auto& b : blocks) {
            key += b;
        }
        if (best.empty() || key < best) {
            best = key;
        }
    }
    return best;
}

}  // namespace vemo::tools
