// The block palette: for each colour set, the colour of every strength step.
// One palette serves the whole run (the first one registered).
#pragma once

#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/engine/DrawList.h"

namespace vemo {

struct ColorData {
    Block block = Block::STEP1;
    engine::Color color{};
};

struct ColorSet {
    std::vector<ColorData> colorData;
};

class BlockColor {
public:
    BlockColor() = default;
    ~BlockColor();
    BlockColor(const BlockColor&) = delete;
    BlockColor& operator=(const BlockColor&) = delete;

    std::vector<ColorSet> ColorSetList;

    // The live palette, or null before the first one is registered.
    static inline BlockColor* instance = nullptr;

    // Called when the palette's scene object is created: the first palette
    // becomes `instance` and answers true; a later copy answers false, and
    // its owner destroys it.
    bool Register();

    // The colour of the first entry for `block` in the set
    // VemoData::SelectedColorSet, alpha as stored. Throws GameError for a
    // selection outside the list or a set without that step.
    engine::Color ColorSelect(Block block) const;

    // The game's block palette from content ("palettes/BlockColor"). It must
    // hold the SetCount sets the palette-change button steps through, each
    // with all three steps: anything less throws GameError naming the file
    // (and the set), and the palette keeps what it had.
    static constexpr const char* ResourceName = "palettes/BlockColor";
    static constexpr size_t SetCount = 10;
    void LoadFrom(const std::string& resource = ResourceName);
};

}  // namespace vemo
