/*
 * Holds the board palette and answers colour lookups by role. LoadFrom builds and checks a
 * complete list in a local vector and moves it into MapColorSetList as its last step, so a throw
 * on the way leaves the earlier colours in place. Register claims the shared instance pointer and
 * the destructor gives it up. ColorSelect reads VemoData::SelectedMapColor on each call, so a
 * switch of sets takes effect at the next lookup.
 */
#include "board/MapColor.h"

#include <algorithm>
#include <utility>

#include "board/PaletteText.h"
#include "core/GameError.h"
#include "core/VemoData.h"

namespace vemo {

MapColor::~MapColor() {
    // A palette that was refused by Register must not clear the pointer to the one that holds it.
    if (instance == this) {
        instance = nullptr;
    }
}

bool MapColor::Register() {
    if (instance != nullptr && instance != this) {
        return false;
    }
    instance = this;
    return true;
}

engine::Color MapColor::ColorSelect(Map map) const {
    const int index = VemoData::SelectedMapColor;
    // Negative values are ruled out before the cast to size_t below, which would turn them into
    // huge indices. With two sets, 0 and 1 pass and 2 throws.
    if (index < 0 || index >= static_cast<int>(MapColorSetList.size())) {
        throw GameError("map colour set " + std::to_string(index) + " does not exist (" +
                        std::to_string(MapColorSetList.size()) + " sets)");
    }
    for (const MapColorData& entry : MapColorSetList[static_cast<size_t>(index)].mapColorData) {
        if (entry.map == map) {
            return entry.color;
        }
    }
    throw GameError("map colour set " + std::to_string(index) + " has no colour for role " +
                    std::to_string(static_cast<int>(map)));
}

void MapColor::LoadFrom(const std::string& resource) {
    std::vector<MapColorSet> sets;
    for (const PaletteSet& set : LoadPaletteResource(resource)) {
        MapColorSet out;
        for (const PaletteEntry& entry : set.entries) {
            Map role;
            if (entry.role == "STEP0") {
                role = Map::STEP0;
            } else if (entry.role == "BG") {
                role = Map::BG;
            } else if (entry.role == "OUTLINE") {
                role = Map::OUTLINE;
            } else if (entry.role == "OUTLINE_BLOCK") {
                role = Map::OUTLINE_BLOCK;
            } else {
                throw GameError("palette \"" + resource + "\", set \"" + set.name +
                                "\": unknown role \"" + entry.role + "\"");
            }
            out.mapColorData.push_back({role, entry.color});
        }
        // Unknown roles have thrown above; this pass finds roles left out. A role given twice
        // passes both checks, and ColorSelect then returns the earlier entry.
        for (const auto& [role, name] :
             {std::pair{Map::STEP0, "STEP0"}, std::pair{Map::BG, "BG"},
              std::pair{Map::OUTLINE, "OUTLINE"}, std::pair{Map::OUTLINE_BLOCK, "OUTLINE_BLOCK"}}) {
            if (std::none_of(out.mapColorData.begin(), out.mapColorData.end(),
                             [want = role](const MapColorData& c) { return c.map == want; })) {
                throw GameError("palette \"" + resource + "\", set \"" + set.name +
                                "\": no colour for " + name);
            }
        }
        sets.push_back(std::move(out));
    }
    if (sets.size() < SetCount) {
        throw GameError("palette \"" + resource + "\": " + std::to_string(sets.size()) +
                        " colour sets, the game needs day and night");
    }
    MapColorSetList = std::move(sets);
}

}  // namespace vemo
