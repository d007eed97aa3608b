// Large pixel buffers (tinted copies, rendered texts, decoded pictures, the
// base layer, a screenshot's canvas) live outside the general heap. SDL's
// allocations of PixelMemory::kLarge bytes or more are mapped from the
// system on their own, and a few freed ones are kept for a moment to be
// reused: an animation makes a copy a frame, a little larger each time. In
// the heap they came and went as holes the allocator kept, and the
// process's memory rose and fell by tens of megabytes with no change in
// what it held.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vemo::sdl::PixelMemory {

inline constexpr size_t kLarge = size_t{256} << 10;
// Freed large buffers kept for reuse, at most this much in all.
inline constexpr size_t kKeptBytes = size_t{6} << 20;

// Routes SDL's allocations through this store (once per process; later
// calls do nothing). What SDL allocated before stays with the allocator it
// came from.
void Install();

// Kept buffers that were already kept at the call before, and not taken
// since, go back to the system; Release() returns all of them.
void Age();
void Release();

struct Figures {
    size_t liveBytes = 0;  // mapped and in use
    size_t keptBytes = 0;  // mapped, freed, kept for reuse
    uint64_t mapped = 0;   // mappings made so far
    uint64_t reused = 0;   // allocations served from a kept buffer
};
Figures Now();

// The store itself, as Install() hands it to SDL.
void* Allocate(size_t size);
void* AllocateZeroed(size_t count, size_t size);
void* Reallocate(void* p, size_t size);
void Free(void* p);

}  // namespace vemo::sdl::PixelMemory
