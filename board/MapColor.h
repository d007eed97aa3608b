// The map palette: the colours of the board itself, a day set (index 0) and
// a night set (index 1). One palette serves the whole run.
#pragma once

#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/engine/DrawList.h"

namespace vemo {

struct MapColorData {
    Map map = Map::STEP0;
    engine::Color color{};
};

struct MapColorSet {
    std::vector<MapColorData> mapColorData;
};

class MapColor {
public:
    MapColor() = default;
    ~MapColor();
    MapColor(const MapColor&) = delete;
    MapColor& operator=(const MapColor&) = delete;

    std::vector<MapColorSet> MapColorSetList;

    static inline MapColor* instance = nullptr;

    // As BlockColor::Register: the first palette wins, later copies answer false.
    bool Register();

    // The colour of the first entry for `map` in the set
    // VemoData::SelectedMapColor. Throws GameError when there is none.
    engine::Color ColorSelect(Map map) const;

    // Day and night, each with all four roles: anything less throws
    // GameError naming the file (and the set), and the palette keeps what
    // it had.
    static constexpr const char* ResourceName = "palettes/MapColor";
    static constexpr size_t SetCount = 2;
    void LoadFrom(const std::string& resource = ResourceName);
};

}  // namespace vemo
