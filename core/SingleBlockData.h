// One cell of a block: its offset from the block's origin cell and the scene
// object that draws it in its layer (block, shadow or hint).
#pragma once

#include "platform/engine/ObjectHandle.h"

namespace vemo {

struct SingleBlockData {
    int rowId = 0;
    int columnId = 0;
    engine::ObjectHandle blockObject{};

    SingleBlockData() = default;
    SingleBlockData(int rowId_, int columnId_, engine::ObjectHandle blockObject_)
        : rowId(rowId_), columnId(columnId_), blockObject(blockObject_) {}
};

}  // namespace vemo
