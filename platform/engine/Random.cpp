#include "platform/engine/Random.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vemo::engine {

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    std::uniform_int_distribution<int> pick(minInclusive, maxExclusive - 1);
    return pick(generator_);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive < minInclusive) {
        std::swap(minInclusive, maxInclusive);
    }
    // A uniform draw over the closed range: scale a 24-bit integer draw so
    // both ends are reachable.
    std::uniform_int_distribution<uint32_t> pick(0, 1u << 24);
    const float t = static_cast<float>(pick(generator_)) / static_cast<float>(1u << 24);
    return minInclusive + (maxInclusive - minInclusive) * t;
}

uint64_t Random::PlatformSeed() {
    uint64_t seed =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (static_cast<uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // No entropy device: the clock alone still differs between starts.
    }
    return seed;
}

}  // namespace vemo::engine
