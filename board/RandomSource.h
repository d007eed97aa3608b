// The dice of the game. Game code never rolls on its own: it asks the random
// source it was given, so tests and scripted runs can fix every draw. The
// game installs the engine's seedable dice with ScopedGameRandom at start-up;
// until then (tests, tools) a fixed built-in sequence serves.
#pragma once

#include <cstdint>

namespace vemo {

namespace engine {
class Random;
}

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniformly drawn integer with minInclusive <= value < maxExclusive;
    // minInclusive when the range is empty.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
};

// A small, fast, seedable source (SplitMix64).
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(uint64_t seed = 0x5eed'0f'7e30ULL) : state_(seed) {}
    int Range(int minInclusive, int maxExclusive) override;
    uint64_t Next();

private:
    uint64_t state_;
};

// The source game code uses; never null.
RandomSource& GameRandom();
// Installs the engine's source (null puts the built-in one back). The caller
// keeps it alive while installed.
void SetGameRandom(RandomSource* source);

// The engine's dice as the game's source for as long as this lives; the
// source installed before comes back afterwards.
class ScopedGameRandom final : public RandomSource {
public:
    explicit ScopedGameRandom(engine::Random& dice);
    ~ScopedGameRandom() override;
    ScopedGameRandom(const ScopedGameRandom&) = delete;
    ScopedGameRandom& operator=(const ScopedGameRandom&) = delete;
    int Range(int minInclusive, int maxExclusive) override;

private:
    engine::Random& dice_;
    RandomSource* previous_;
};

}  // namespace vemo
