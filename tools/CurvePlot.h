// The curve as a picture: the ten-level median effort of every pack against
// the level number, on a scale of powers of two, one line a pack, with a key.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/Curve.h"

namespace vemo::tools {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
};

Picture PlotCurve(const CurveReport& curve);

}  // namespace vemo::tools
