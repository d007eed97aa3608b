/*
 * Supplies the game's random draws through one shared pointer: GameRandom returns the installed
 * source, or the built-in one while the pointer is null. ScopedGameRandom installs itself and
 * later restores the pointer it found, so nested scopes have to end in reverse order.
 */
#include "board/RandomSource.h"

#include "platform/engine/Random.h"

namespace vemo {

uint64_t SeededRandom::Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int SeededRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Widening to 64 bits before subtracting avoids overflow: from -2000000000 to 2000000000 the
    // span is 4000000000, more than a 32-bit int holds.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw uniform for spans that do not divide 2^64.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t v = Next();
    while (v >= limit) {
        v = Next();
    }
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(v % span));
}

namespace {
SeededRandom& BuiltIn() {
    static SeededRandom source;
    return source;
}
RandomSource*& Installed() {
    static RandomSource* source = nullptr;
    return source;
}
}  // namespace

RandomSource& GameRandom() {
    RandomSource* s = Installed();
    return s != nullptr ? *s : BuiltIn();
}

void SetGameRandom(RandomSource* source) {
    Installed() = source;
}

ScopedGameRandom::ScopedGameRandom(engine::Random& dice) : dice_(dice), previous_(Installed()) {
    Installed() = this;
}

ScopedGameRandom::~ScopedGameRandom() {
    Installed() = previous_;
}

int ScopedGameRandom::Range(int minInclusive, int maxExclusive) {
    return dice_.Range(minInclusive, maxExclusive);
}

}  // namespace vemo
