#include "board/BlockColorCopy.h"

#include "board/BlockColor.h"

namespace vemo {

void BlockColorCopy::Describe(engine::BehaviourType<BlockColorCopy>& type) {
    type.Field("src", &BlockColorCopy::src);
    type.Field("dest", &BlockColorCopy::dest);
}

void BlockColorCopy::Start() {
    BlockColor* palette = BlockColor::instance;
    if (palette == nullptr || palette->ColorSetList.empty()) {
        return;
    }
    constexpr size_t ninth = 8;
    // A set too short for a ninth entry is left as it is rather than read or
    // written past its end.
    if (palette->ColorSetList.front().colorData.size() <= ninth) {
        return;
    }
    const engine::Color shared = palette->ColorSetList.front().colorData[ninth].color;
    for (ColorSet& set : palette->ColorSetList) {
        if (set.colorData.size() > ninth) {
            set.colorData[ninth].color = shared;
        }
    }
}

}  // namespace vemo
