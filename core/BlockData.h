// One block of the current level: its rectangle, its solution, where it
// started and where it lies now, its strength and its three cell lists.
#pragma once

#include <utility>
#include <vector>

#include "core/Enums.h"
#include "core/SingleBlockData.h"

namespace vemo {

struct BlockData {
    int blockId = 0;
    Block blockColor = Block::STEP1;
    int sizeRow = 0;
    int sizeColumn = 0;
    int fitPositionRow = 0;
    int fitPositionColumn = 0;
    int initialPositionRow = 0;
    int initialPositionColumn = 0;
    int PositionRow = 0;
    int PositionColumn = 0;
    int Value = 0;
    std::vector<SingleBlockData> singleBlockList;
    std::vector<SingleBlockData> shadowBlockList;
    std::vector<SingleBlockData> hintBlockList;

    BlockData() = default;
    // The fourteen fields; note that the current position comes before the
    // initial one here, unlike the field order.
    BlockData(int blockId_, Block blockColor_, int sizeRow_, int sizeColumn_, int fitPositionRow_,
              int fitPositionColumn_, int PositionRow_, int PositionColumn_,
              int initialPositionRow_, int initialPositionColumn_, int Value_,
              std::vector<SingleBlockData> singleBlockList_,
              std::vector<SingleBlockData> shadowBlockList_,
              std::vector<SingleBlockData> hintBlockList_)
        : blockId(blockId_),
          blockColor(blockColor_),
          sizeRow(sizeRow_),
          sizeColumn(sizeColumn_),
          fitPositionRow(fitPositionRow_),
          fitPositionColumn(fitPositionColumn_),
          initialPositionRow(initialPositionRow_),
          initialPositionColumn(initialPositionColumn_),
          PositionRow(PositionRow_),
          PositionColumn(PositionColumn_),
          Value(Value_),
          singleBlockList(std::move(singleBlockList_)),
          shadowBlockList(std::move(shadowBlockList_)),
          hintBlockList(std::move(hintBlockList_)) {}
};

}  // namespace vemo
