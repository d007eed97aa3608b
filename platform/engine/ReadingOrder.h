// The order in which a reader meets boxes on the canvas: rows top to bottom,
// each row left to right. Keyboard focus walks buttons this way.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/engine/Math.h"

namespace vemo::engine {

// Indices into `boxes` in reading order. A row starts at the highest box not
// yet placed and takes every box whose top lies within half that box's height
// below it; rows are then read left to right. The result depends only on the
// boxes, never on the order they are given in (equal boxes keep their order).
std::vector<size_t> ReadingOrder(std::span<const CanvasRect> boxes);

}  // namespace vemo::engine
