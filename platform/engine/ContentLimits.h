// How much a scene or template file may ask of the engine. The loader refuses
// a file past any of these with an error naming the file and the JSON path;
// the engine applies the runtime ones (particles, texts) to whatever code
// sets, so no value can make a frame run for minutes or grow memory without
// bound. Our own content stays far below every one of them.
#pragma once

#include <cstddef>

namespace vemo::engine::limits {

// Files.
inline constexpr size_t MaxFileBytes = size_t{4} << 20;
inline constexpr size_t MaxJsonDepth = 128;  // nested JSON arrays and objects
inline constexpr int MaxObjectDepth = 32;    // an object and its ancestors
inline constexpr size_t MaxObjects = 20000;  // per file, templates expanded
inline constexpr size_t MaxBehaviours = 32;  // per object
inline constexpr size_t MaxBindings = 32;    // per button
inline constexpr size_t MaxNameBytes = 256;  // names, tags, resource paths, operations

// Geometry, canvas units and degrees.
inline constexpr float MaxExtent = 100000;  // positions, sizes, offsets, spacing
inline constexpr float MaxScale = 1000;
inline constexpr float MaxRotation = 1e6f;
inline constexpr int MaxGridColumns = 1000;

// Texts: longer texts are cut at this many bytes (on a character boundary)
// when drawn, larger sizes drawn at the largest.
inline constexpr size_t MaxTextBytes = 2048;
inline constexpr float MaxFontSize = 500;

// Particles: emission beyond the rate is dropped, never queued.
inline constexpr float MaxParticleRate = 1000;  // per second
inline constexpr int MaxParticles = 5000;       // alive at once per system
inline constexpr float MaxParticleLife = 60;    // seconds
inline constexpr float MaxParticleSize = 2000;
inline constexpr float MaxParticleSpeed = 100000;  // canvas units (or degrees) per second

}  // namespace vemo::engine::limits
