// A level file of any shape either reads into a board that stays inside the
// grid or raises our level error; it never reads or writes outside the grids.
#include <cstdint>
#include <string_view>

#include "board/LevelError.h"
#include "board/LevelText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const vemo::LevelLayout level = vemo::ParseLevel(text, "fuzz");
        if (!vemo::VemoData::InGrid(level.rowMin, level.columnMin) ||
            !vemo::VemoData::InGrid(level.rowMax, level.columnMax)) {
            __builtin_trap();
        }
        // What was read must write back as a file that reads the same.
        const vemo::LevelLayout again = vemo::ParseLevel(vemo::FormatLevelText(level), "again");
        if (again.numBlock != level.numBlock || again.shape != level.shape) {
            __builtin_trap();
        }
    } catch (const vemo::LevelError&) {
    }
    return 0;
}
