/*
 * Holds the block colours and answers which one a strength step has. LoadFrom turns a palette
 * resource into checked colour sets, Register makes one object the shared instance, and
 * ColorSelect looks a step up in the set selected at the moment of the call. Loading and
 * registering are separate steps, and ColorSelect throws on an empty list, so the sets must be in
 * place before the first lookup.
 */
#include "board/BlockColor.h"

#include <algorithm>

#include "board/PaletteText.h"
#include "core/GameError.h"
#include "core/VemoData.h"

namespace vemo {

BlockColor::~BlockColor() {
    // A copy that Register turned down may be destroyed while the live palette stays in use, so
    // only the registered object clears the pointer.
    if (instance == this) {
        instance = nullptr;
    }
}

bool BlockColor::Register() {
    if (instance != nullptr && instance != this) {
        return false;
    }
    instance = this;
    return true;
}

engine::Color BlockColor::ColorSelect(Block block) const {
    const int index = VemoData::SelectedColorSet;
    // With 10 sets, 0 to 9 pass. Negative values are refused here because the cast to size_t below
    // would turn them into huge indices.
    if (index < 0 || index >= static_cast<int>(ColorSetList.size())) {
        throw GameError("block colour set " + std::to_string(index) + " does not exist (" +
                        std::to_string(ColorSetList.size()) + " sets)");
    }
    for (const ColorData& entry : ColorSetList[static_cast<size_t>(index)].colorData) {
        if (entry.block == block) {
            return entry.color;
        }
    }
    throw GameError("block colour set " + std::to_string(index) + " has no colour for step " +
                    std::to_string(static_cast<int>(block) + 1));
}

void BlockColor::LoadFrom(const std::string& resource) {
    // Built aside and moved in as the last step, so a throw on the way leaves ColorSetList
    // untouched.
    std::vector<ColorSet> sets;
    for (const PaletteSet& set : LoadPaletteResource(resource)) {
        ColorSet out;
        for (const PaletteEntry& entry : set.entries) {
            Block step;
            if (entry.role == "STEP1") {
                step = Block::STEP1;
            } else if (entry.role == "STEP2") {
                step = Block::STEP2;
            } else if (entry.role == "STEP3") {
                step = Block::STEP3;
            } else {
                throw GameError("palette \"" + resource + "\", set \"" + set.name +
                                "\": unknown step \"" + entry.role + "\"");
            }
            // A step listed twice is kept twice, in file order; ColorSelect then answers with the
            // first.
            out.colorData.push_back({step, entry.color});
        }
        for (const Block step : {Block::STEP1, Block::STEP2, Block::STEP3}) {
            if (std::none_of(out.colorData.begin(), out.colorData.end(),
                             [step](const ColorData& c) { return c.block == step; })) {
                throw GameError("palette \"" + resource + "\", set \"" + set.name +
                                "\": no colour for STEP" +
                                std::to_string(static_cast<int>(step) + 1));
            }
        }
        sets.push_back(std::move(out));
    }
    // Only too few sets are refused: 9 throw, while 12 are all kept and can be selected.
    if (sets.size() < SetCount) {
        throw GameError("palette \"" + resource + "\": " + std::to_string(sets.size()) +
                        " colour sets, the game steps through " + std::to_string(SetCount));
    }
    ColorSetList = std::move(sets);
}

}  // namespace vemo
