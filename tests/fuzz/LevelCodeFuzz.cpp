// Any text given as a level code either decodes to a level that lies inside
// the grid and encodes back to a code that decodes the same, or is refused
// with a reason; it never reads or writes outside the grids.
#include <cstdint>
#include <string_view>

#include "board/LevelCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view code(reinterpret_cast<const char*>(data), size);
    const vemo::LevelCodeResult result = vemo::DecodeLevelCode(code);
    if (result.level.has_value() != (result.problem == vemo::LevelCodeProblem::None))
        __builtin_trap();
    if (!result.level)
        return 0;
    const vemo::LevelLayout& level = *result.level;
    for (const vemo::BlockData& b : level.blocks) {
        for (const vemo::SingleBlockData& cell : b.singleBlockList) {
            if (!vemo::VemoData::InGrid(b.fitPositionRow + cell.rowId,
                                        b.fitPositionColumn + cell.columnId) ||
                !vemo::VemoData::InGrid(b.initialPositionRow + cell.rowId,
                                        b.initialPositionColumn + cell.columnId)) {
                __builtin_trap();
            }
        }
    }
    // A code that was accepted is a level's own code: it writes back and reads
    // back the same.
    const vemo::LevelCodeResult again = vemo::DecodeLevelCode(vemo::EncodeLevelCode(level));
    if (!again.level || vemo::FormatLevelText(*again.level) != vemo::FormatLevelText(level))
        __builtin_trap();
    return 0;
}
