/*
 * Supplies the easing curves and the table Evaluate indexes by Ease, so the table's order must
 * match the enum's.
 */
#include "platform/engine/Tween.h"

namespace vemo::engine {

namespace {
float Linear(float t) {
    return t;
}
float InCubic(float t) {
    return t * t * t;
}
float OutCubic(float t) {
    const float u = 1 - t;
    return 1 - u * u * u;
}
float InOutCubic(float t) {
    if (t < 0.5f) {
        return 4 * t * t * t;
    }
    // At t = 0.75, u is 0.5 and the result 0.9375.
    const float u = -2 * t + 2;
    return 1 - u * u * u / 2;
}
}  // namespace

const std::array<EaseFunction, 4> EaseTable = {&Linear, &InCubic, &OutCubic, &InOutCubic};

}  // namespace vemo::engine
