// Value tweens: a start and an end value, a duration and an easing curve. At
// every frame the engine writes the eased value through the per-step
// callback; after the final value it runs the completion callback exactly
// once. A tween belongs to a scene object and ends with it.
//
//     Tween(board, Vector3(0, -10, 90), rest, 1.0, Ease::OutCubic)
//         .OnStep([this](Vector3 p) { board.SetWorldPosition(p); })
//         .OnComplete([] { VemoData::touchEnabled = true; });
//
// Callbacks may capture `this` of a behaviour on the owner object (the tween
// ends with it) and handles, never references to locals.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/engine/DrawList.h"
#include "platform/engine/Math.h"
#include "platform/engine/ObjectHandle.h"

namespace vemo::engine {

enum class Ease : uint8_t { Linear, InCubic, OutCubic, InOutCubic };

using EaseFunction = float (*)(float);

// The curves, indexed by Ease: each maps progress 0..1 to eased progress 0..1.
extern const std::array<EaseFunction, 4> EaseTable;
inline float Evaluate(Ease ease, float t) {
    return EaseTable[static_cast<size_t>(ease)](t);
}

// Up to four float components: float, Vector2, Vector3 and Color all travel as these.
using TweenValue = std::array<float, 4>;

template <class T>
struct TweenTraits;
template <>
struct TweenTraits<float> {
    static TweenValue Pack(float v) { return {v, 0, 0, 0}; }
    static float Unpack(const TweenValue& v) { return v[0]; }
};
template <>
struct TweenTraits<Vector2> {
    static TweenValue Pack(Vector2 v) { return {v.x, v.y, 0, 0}; }
    static Vector2 Unpack(const TweenValue& v) { return {v[0], v[1]}; }
};
template <>
struct TweenTraits<Vector3> {
    static TweenValue Pack(Vector3 v) { return {v.x, v.y, v.z, 0}; }
    static Vector3 Unpack(const TweenValue& v) { return {v[0], v[1], v[2]}; }
};
template <>
struct TweenTraits<Color> {
    static TweenValue Pack(Color v) { return {v.r, v.g, v.b, v.a}; }
    static Color Unpack(const TweenValue& v) { return {v[0], v[1], v[2], v[3]}; }
};

struct TweenId {
    uint64_t value = 0;
    friend constexpr bool operator==(TweenId, TweenId) = default;
};

struct TweenRecord {
    TweenId id;
    ObjectHandle owner;
    TweenValue from{}, to{};
    double duration = 0, elapsed = 0;
    Ease ease = Ease::Linear;
    std::function<void(const TweenValue&)> step;
    std::function<void()> complete;
    bool finished = false;
};

class TweenSystem;

// Returned when a tween starts: sets its callbacks right away.
template <class T>
class TweenRef {
public:
    TweenRef(TweenSystem* system, TweenId id) : system_(system), id_(id) {}

    TweenRef& OnStep(std::function<void(T)> step);
    TweenRef& OnComplete(std::function<void()> complete);
    TweenId Id() const { return id_; }
    operator TweenId() const { return id_; }

private:
    TweenSystem* system_;
    TweenId id_;
};

}  // namespace vemo::engine
