// Small value types of the engine: 2- and 3-vectors of floats and the canvas
// and world coordinate conventions shared by every scene object.
#pragma once

#include <cmath>

namespace vemo::engine {

struct Vector2 {
    float x = 0, y = 0;

    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vector2, Vector2) = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(Vector2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vector2 xy() const { return {x, y}; }

    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr bool operator==(Vector3, Vector3) = default;
};

// An axis-aligned rectangle in canvas pixels: top-left corner, y downward.
struct CanvasRect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    friend constexpr bool operator==(CanvasRect, CanvasRect) = default;
};

// The reference canvas is 1080 x 1920 canvas units, portrait. World units have
// y up, their origin at the canvas centre, 192 canvas units to one world unit
// (so the camera sees 5 world units above and below the centre).
namespace coords {
inline constexpr float CanvasWidth = 1080;
inline constexpr float CanvasHeight = 1920;
inline constexpr float UnitsPerWorld = 192;

// Canvas pixel (top-left origin, y down) to world units and back.
constexpr Vector2 CanvasToWorld(Vector2 canvas) {
    return {(canvas.x - CanvasWidth / 2) / UnitsPerWorld,
            (CanvasHeight / 2 - canvas.y) / UnitsPerWorld};
}
constexpr Vector2 WorldToCanvas(Vector2 world) {
    return {world.x * UnitsPerWorld + CanvasWidth / 2, CanvasHeight / 2 - world.y * UnitsPerWorld};
}
}  // namespace coords

}  // namespace vemo::engine
