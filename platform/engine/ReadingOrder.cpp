#include "platform/engine/ReadingOrder.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace vemo::engine {

std::vector<size_t> ReadingOrder(std::span<const CanvasRect> boxes) {
    // "Within half a height of each other" is no equivalence (a staircase of
    // buttons links rows that are far apart), so rows are cut once, from the
    // top, and each box gets a row number; (row, x, y, index) is then a total
    // order, as sorting needs.
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), size_t{0});
    const auto byTop = [&](size_t a, size_t b) {
        return std::tie(boxes[a].y, boxes[a].x, a) < std::tie(boxes[b].y, boxes[b].x, b);
    };
    std::sort(order.begin(), order.end(), byTop);
    std::vector<size_t> row(boxes.size(), 0);
    size_t rowNumber = 0;
    for (size_t i = 0; i < order.size();) {
        const CanvasRect& leader = boxes[order[i]];
        const float bottomOfRow = leader.y + leader.height / 2;
        size_t j = i;
        while (j < order.size() && boxes[order[j]].y <= bottomOfRow) {
            row[order[j]] = rowNumber;
            ++j;
        }
        ++rowNumber;
        i = j;
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::tie(row[a], boxes[a].x, boxes[a].y, a) <
               std::tie(row[b], boxes[b].x, boxes[b].y, b);
    });
    return order;
}

}  // namespace vemo::engine
