// The game's dice: one seedable generator, so tests and scripted runs can
// replay the same choices.
#pragma once

#include <cstdint>
#include <random>

namespace vemo::engine {

class Random {
public:
    explicit Random(uint64_t seed = 0x5EED5EEDu) : generator_(seed) {}

    void Seed(uint64_t seed) { generator_.seed(seed); }

    // A seed that differs from one start of the game to the next: the
    // system's entropy source mixed with the monotonic clock.
    static uint64_t PlatformSeed();

    // A whole number in [minInclusive, maxExclusive); minInclusive when the
    // range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A number in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);

private:
    std::mt19937_64 generator_;
};

}  // namespace vemo::engine
