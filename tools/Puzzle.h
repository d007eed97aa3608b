// A level as the solvers see it: the need of every board cell (3 minus its
// preset), and the blocks grouped by kind (same strength, same cells), each
// kind with every place it could lie on the empty board.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "board/LevelText.h"

namespace vemo::tools {

inline constexpr int kRows = 20;
inline constexpr int kColumns = 12;
inline constexpr int kCells = kRows * kColumns;

inline constexpr int CellIndex(int row, int column) {
    return row * kColumns + column;
}

// A set of grid positions, one bit per cell (row-major).
struct CellMask {
    std::array<uint64_t, 4> w{};

    void Set(int cell) { w[static_cast<size_t>(cell >> 6)] |= uint64_t{1} << (cell & 63); }
    bool Test(int cell) const { return (w[static_cast<size_t>(cell >> 6)] >> (cell & 63)) & 1U; }
    bool Empty() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
    int Count() const {
        return std::popcount(w[0]) + std::popcount(w[1]) + std::popcount(w[2]) +
               std::popcount(w[3]);
    }
    bool SubsetOf(const CellMask& o) const {
        return ((w[0] & ~o.w[0]) | (w[1] & ~o.w[1]) | (w[2] & ~o.w[2]) | (w[3] & ~o.w[3])) == 0;
    }
    bool Intersects(const CellMask& o) const {
        return ((w[0] & o.w[0]) | (w[1] & o.w[1]) | (w[2] & o.w[2]) | (w[3] & o.w[3])) != 0;
    }
    // The lowest cell in the set, or -1.
    int First() const {
        for (int i = 0; i < 4; ++i) {
            if (w[static_cast<size_t>(i)] != 0) {
                return i * 64 + std::countr_zero(w[static_cast<size_t>(i)]);
            }
        }
        return -1;
    }
    friend CellMask operator&(CellMask a, const CellMask& b) {
        for (size_t i = 0; i < 4; ++i)
            a.w[i] &= b.w[i];
        return a;
    }
    friend CellMask operator|(CellMask a, const CellMask& b) {
        for (size_t i = 0; i < 4; ++i)
            a.w[i] |= b.w[i];
        return a;
    }
    CellMask operator~() const {
        CellMask r;
        for (size_t i = 0; i < 4; ++i)
            r.w[i] = ~w[i];
        return r;
    }
    CellMask& operator|=(const CellMask& o) {
        for (size_t i = 0; i < 4; ++i)
            w[i] |= o.w[i];
        return *this;
    }
    CellMask& operator&=(const CellMask& o) {
        for (size_t i = 0; i < 4; ++i)
            w[i] &= o.w[i];
        return *this;
    }
    friend bool operator==(const CellMask&, const CellMask&) = default;
};

// The remaining need of every cell as three bit planes: cells that still
// need exactly 1, 2 and 3 units.
struct NeedState {
    CellMask need1, need2, need3;

    CellMask AtLeast(int v) const {
        if (v == 1)
            return need1 | need2 | need3;
        if (v == 2)
            return need2 | need3;
        return need3;
    }
    CellMask Any() const { return need1 | need2 | need3; }
    bool Done() const { return Any().Empty(); }
    // Lays a block of strength v on the cells of m (all of which can take it).
    void Apply(const CellMask& m, int v) {
        const CellMask keep = ~m;
        if (v == 1) {
            need1 = (need1 & keep) | (need2 & m);
            need2 = (need2 & keep) | (need3 & m);
            need3 = need3 & keep;
        } else if (v == 2) {
            need1 = (need1 & keep) | (need3 & m);
            need2 = need2 & keep;
            need3 = need3 & keep;
        } else {
            need3 = need3 & keep;
        }
    }
    int Need(int cell) const {
        return need1.Test(cell) ? 1 : need2.Test(cell) ? 2 : need3.Test(cell) ? 3 : 0;
    }
};

struct Placement {
    CellMask cells;
    int row = 0;  // origin cell
    int column = 0;
};

// One kind of block: identical copies share their places.
struct BlockKind {
    int value = 1;
    std::vector<std::pair<int, int>> offsets;  // sorted, as in the file
    std::vector<int> blockIds;                 // the copies, in file order
    std::vector<Placement> placements;         // in origin order (row-major)
};

struct Puzzle {
    CellMask board;
    NeedState start;
    int totalNeed = 0;
    int totalStrength = 0;  // sum over blocks of strength x cells
    std::vector<BlockKind> kinds;
    int blockCount = 0;

    static Puzzle FromLayout(const LevelLayout& level);
};

}  // namespace vemo::tools
