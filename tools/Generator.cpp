/*
 * Builds packs of puzzle levels by rolling random boards that carry a solution, then keeping those
 * the solver finds to have exactly one. GeneratePack gives each level slot its own seed and lets
 * worker threads fill it: Candidate lays blocks until each board cell sums to 3, Assemble places
 * them in the tray, Mend cuts a block when there is a second solution, and the rater filters by
 * difficulty. Once the threads are joined, one thread drops duplicates, picks spares along a
 * rising curve and orders them. Keys of chosen levels go into seenKeys, so packs made one after
 * another do not repeat each other.
 */
#include "tools/Generator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "board/RandomSource.h"
#include "core/GameError.h"
#include "core/Util.h"
#include "tools/LevelIdentity.h"
#include "tools/Puzzle.h"
#include "tools/Solver.h"

namespace vemo::tools {

namespace {

constexpr int kGridRows = VemoData::Row;
constexpr int kGridColumns = VemoData::Column;
constexpr int kBoardTop = 1;  // row 0 stays free above the board
// Distance between breathers: GeneratePack swaps an easier level into index 10, 20, 30 and so on.
constexpr int kCurveStretch = 10;

// One seeded stream of rolls. Each roll advances it, so adding, dropping or reordering a roll
// changes what later code gets from the same seed.
class Dice {
public:
    explicit Dice(uint64_t seed) : source_(seed) {}
    // The source excludes its upper bound, hence the + 1: Range(1, 3) can give 1, 2 or 3, and
    // Range(0, 0) gives 0.
    int Range(int lo, int hiInclusive) { return source_.Range(lo, hiInclusive + 1); }
    // Keeps the top 53 bits and divides by 2^53, which a double holds exactly, so the result is at
    // least 0 and below 1.
    double Unit() { return static_cast<double>(source_.Next() >> 11) * (1.0 / 9007199254740992.0); }
    bool Chance(double p) { return Unit() < p; }

private:
    SeededRandom source_;
};

// Scrambles two numbers into one seed in the SplitMix64 manner, so neighbouring slot numbers give
// unrelated streams. Unsigned overflow wraps by definition. Changing a constant changes the
// generated levels.
uint64_t Mix(uint64_t a, uint64_t b) {
    uint64_t z = a * 0x9e3779b97f4a7c15ULL + b + 0x632be59bd9b4e019ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// What one level slot asks for.
struct SlotPlan {
    // Both ends of these ranges can be rolled.
    int rowsMin, rowsMax, columnsMin, columnsMax;
    // Candidate gives up when the board still needs units at blocksMax blocks, and Mend will not
    // cut past it.
    int blocksMin, blocksMax;
    // Rolled only for boards of at least 3 by 3.
    double biteChance;
    double presetChance;
    Reasoning atLeast;  // the mildest reasoning the level may need at its hardest
    Reasoning atMost;
    int64_t maxSearchNodes = 1'000'000;  // harder than this is too hard for the slot
};

// Start and end value of each measure over a pack: suffix 0 holds at the first ramped level,
// suffix 1 at the last. RampOf fills it by position, so the field order matters.
struct PackRamp {
    int rows0, rows1, columns0, columns1, blocks0, blocks1;
};

PackRamp RampOf(LevelPack pack) {
    switch (pack) {
        case LevelPack::JOY:
            return {3, 5, 3, 5, 3, 6};
        case LevelPack::RELAX:
            return {3, 5, 4, 6, 4, 7};
        case LevelPack::HAPPY:
            return {4, 6, 4, 6, 5, 8};
        case LevelPack::DELIGHT:
            return {4, 6, 5, 7, 6, 10};
        default:
            return {5, 7, 5, 7, 7, 12};
    }
}

// lround takes halves away from zero: Lerp(3, 5, 0.25) is 3.5 and gives 4.
int Lerp(int a, int b, double t) {
    return static_cast<int>(std::lround(a + (b - a) * t));
}

SlotPlan PlanFor(LevelPack pack, int level, int count) {
    if (pack == LevelPack::JOY && level <= 3) {
        // The game's gentle openers: small boards, two to four blocks.
        const int blocksMin = level == 1 ? 2 : 3;
        const int blocksMax = level == 1 ? 3 : level == 2 ? 3 : 4;
        return {
            2, 3, 3, 4, blocksMin, blocksMax, 0.15, 0.2, Reasoning::None, Reasoning::ForcedCell};
    }
    // Reasoning::None as the lower bound lets levels solved by forced moves alone through here;
    // the ramped plans below start at LookAhead.
    if (pack == LevelPack::JOY && level <= 10) {
        return {3, 4, 3, 4, 3, 4, 0.2, 0.3, Reasoning::None, Reasoning::Search};
    }
    // JOY's first ten levels have returned by now, so its ramp starts at 11. The max keeps a pack
    // with a single ramped level from dividing by zero.
    const int first = pack == LevelPack::JOY ? 11 : 1;
    const double t = static_cast<double>(level - first) / std::max(1, count - first);
    const PackRamp ramp = RampOf(pack);
    SlotPlan plan;
    // Each lower bound ends one short of the ramp's end, and the upper bounds for rows and columns
    // run a quarter of the ramp ahead. RELAX starts with 3 to 4 rows and 4 to 5 blocks, and ends
    // with 4 to 5 rows and 6 to 7 blocks.
    plan.rowsMin = Lerp(ramp.rows0, ramp.rows1 - 1, t);
    plan.rowsMax = Lerp(ramp.rows0, ramp.rows1, std::min(1.0, t + 0.25));
    plan.columnsMin = Lerp(ramp.columns0, ramp.columns1 - 1, t);
    plan.columnsMax = Lerp(ramp.columns0, ramp.columns1, std::min(1.0, t + 0.25));
    plan.blocksMin = Lerp(ramp.blocks0, ramp.blocks1 - 1, t);
    plan.blocksMax = Lerp(ramp.blocks0 + 1, ramp.blocks1, t);
    plan.biteChance = 0.55;
    plan.presetChance = 0.45;
    plan.atLeast = Reasoning::LookAhead;
    plan.atMost = Reasoning::Search;
    // Trial and error is fine in moderation: a budget of search nodes that
    // grows from pack to pack.
    const int64_t budgets[] = {60, 120, 250, 600, 3000};
    // The enum value is the index, clamped to 0..4 so that it stays inside the array.
    plan.maxSearchNodes = budgets[std::min(4, std::max(0, static_cast<int>(pack)))];
    return plan;
}

using Rect = SolutionBlock;

using Grid = VemoData::Grid;

// Flood fill from the first filled cell over its four neighbours; the shape is in one piece when
// the fill reaches as many cells as were counted. A shape with no filled cell returns false.
bool Connected(const Grid& shape) {
    int total = 0;
    int start = -1;
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            if (shape[r][c] == 1) {
                ++total;
                if (start < 0)
                    start = r * kGridColumns + c;
            }
        }
    }
    if (start < 0)
        return false;
    std::array<uint8_t, kGridRows * kGridColumns> seen{};
    std::vector<int> stack{start};
    seen[static_cast<size_t>(start)] = 1;
    int reached = 0;
    while (!stack.empty()) {
        const int cell = stack.back();
        stack.pop_back();
        ++reached;
        const int r = cell / kGridColumns;
        const int c = cell % kGridColumns;
        const int dr[4] = {-1, 1, 0, 0};
        const int dc[4] = {0, 0, -1, 1};
        for (int d = 0; d < 4; ++d) {
            const int rr = r + dr[d];
            const int cc = c + dc[d];
            // InGrid has to come first, as it guards the two lookups after it.
            if (VemoData::InGrid(rr, cc) && shape[rr][cc] == 1 &&
                !seen[static_cast<size_t>(rr * kGridColumns + cc)]) {
                // Marked when pushed, not when popped; otherwise a cell with two filled neighbours
                // could be stacked twice and reached would exceed total.
                seen[static_cast<size_t>(rr * kGridColumns + cc)] = 1;
                stack.push_back(rr * kGridColumns + cc);
            }
        }
    }
    return reached == total;
}

// Lays the blocks out in shelves below the board: tallest first, a free
// column between neighbours and a free row between shelves where there is
// room, each shelf centred. Returns false when they do not fit.
bool PackTray(std::vector<Rect>& blocks, std::vector<std::pair<int, int>>& starts, int firstRow,
              std::vector<size_t>& order) {
    // Only the indexes are sorted. The blocks stay put, so starts[i] always belongs to blocks[i].
    order.resize(blocks.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Tallest first means the block that opens a shelf sets its height and no later one sticks
    // out. Being stable, the sort keeps the shuffled order of equal sizes.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (blocks[a].rows != blocks[b].rows)
            return blocks[a].rows > blocks[b].rows;
        return blocks[a].columns > blocks[b].columns;
    });
    // Only the airy layout counts: blocks that touch in the tray read as one.
    for (int gap = 1; gap >= 1; --gap) {
        starts.assign(blocks.size(), {0, 0});
        struct Shelf {
            int row, height, width;
            std::vector<size_t> members;
        };
        std::vector<Shelf> shelves;
        bool ok = true;
        for (size_t idx : order) {
            const Rect& b = blocks[idx];
            // Only the last shelf is tried; a narrow block never goes back to fill an earlier one.
            // On a shelf 3 wide, a block 2 wide starts at column 4 and the width becomes 6.
            if (!shelves.empty() && shelves.back().width + gap + b.columns <= kGridColumns) {
                Shelf& s = shelves.back();
                starts[idx] = {s.row, s.width + gap};
                s.width += gap + b.columns;
                s.members.push_back(idx);
                continue;
            }
            const int row =
                shelves.empty() ? firstRow : shelves.back().row + shelves.back().height + gap;
            // A new shelf that would run past the bottom of the grid, or a block wider than the
            // grid, fails the whole layout.
            if (row + b.rows > kGridRows || b.columns > kGridColumns) {
                ok = false;
                break;
            }
            shelves.push_back({row, b.rows, b.columns, {idx}});
            starts[idx] = {row, 0};
        }
        if (!ok)
            continue;
        for (const Shelf& s : shelves) {
            // Shelves were filled from column 0; now each moves right by half its free columns.
            // With 3 free, the shift is 1 and the odd column stays on the right.
            const int shift = (kGridColumns - s.width) / 2;
            for (size_t idx : s.members)
                starts[idx].second += shift;
        }
        return true;
    }
    return false;
}

// Builds the level file contents for a board and its solution.
template <class Roll>
std::optional<LevelLayout> Assemble(const Grid& shape, const Grid& preset, std::vector<Rect> rects,
                                    Roll& dice) {
    LevelLayout level;
    level.shape = shape;
    level.preset = preset;
    // The limits start inverted, so the first filled cell sets all four. The shape must have at
    // least one filled cell, because r1 also places the tray.
    int r0 = 99, r1 = -1, c0 = 99, c1 = -1;
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            if (shape[r][c] == 1) {
                r0 = std::min(r0, r);
                r1 = std::max(r1, r);
                c0 = std::min(c0, c);
                c1 = std::max(c1, c);
            }
        }
    }
    level.rowMin = r0;
    level.rowMax = r1;
    level.columnMin = c0;
    level.columnMax = c1;
    // A shuffle first, so equal-sized blocks do not always sit in the order
    // the layering made them.
    for (size_t i = rects.size(); i > 1; --i) {
        // A Fisher-Yates shuffle from the back: n blocks take n - 1 rolls, whether or not the tray
        // then fits.
        std::swap(rects[i - 1], rects[static_cast<size_t>(dice.Range(0, static_cast<int>(i) - 1))]);
    }
    std::vector<std::pair<int, int>> starts;
    std::vector<size_t> order;
    // The + 2 leaves one empty row between board and tray: a board ending in row 5 has its tray
    // start in row 7.
    if (!PackTray(rects, starts, r1 + 2, order)) {
        return std::nullopt;
    }
    // Block numbers follow the tray's reading order: shelf by shelf, left to right.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return starts[a] < starts[b]; });
    for (size_t idx : order) {
        const Rect& rect = rects[idx];
        BlockData b;
        // The size before the push, so blockId equals the block's index in level.blocks.
        b.blockId = static_cast<int>(level.blocks.size());
        // Colour follows strength alone, counting from 0, so a strength must be at least 1 and
        // equal strengths share a colour.
        b.blockColor = static_cast<Block>(rect.value - 1);
        b.Value = rect.value;
        b.sizeRow = rect.rows;
        b.sizeColumn = rect.columns;
        // The fit position is the top left cell in the solution, in grid coordinates. Blocks may
        // share cells there, since they are layers; the initial position is the place in the tray.
        b.fitPositionRow = rect.row;
        b.fitPositionColumn = rect.column;
        b.initialPositionRow = b.PositionRow = starts[idx].first;
        b.initialPositionColumn = b.PositionColumn = starts[idx].second;
        for (int i = 0; i < rect.rows; ++i) {
            for (int j = 0; j < rect.columns; ++j) {
                // The three lists run in parallel, one entry per cell in row order, with default
                // handles.
                b.singleBlockList.emplace_back(i, j, engine::ObjectHandle{});
                b.shadowBlockList.emplace_back(i, j, engine::ObjectHandle{});
                b.hintBlockList.emplace_back(i, j, engine::ObjectHandle{});
            }
        }
        level.blocks.push_back(std::move(b));
    }
    level.numBlock = static_cast<int>(level.blocks.size());
    return level;
}

// One random board with its layered solution, or nothing when the dice made
// something outside the plan.
std::optional<LevelLayout> Candidate(const SlotPlan& plan, Dice& dice) {
    const int rows = dice.Range(plan.rowsMin, plan.rowsMax);
    const int columns = dice.Range(plan.columnsMin, plan.columnsMax);
    const int top = kBoardTop;
    // Centres the board; an odd free column ends up on the right.
    const int left = (kGridColumns - columns) / 2;
    Grid shape{};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            shape[top + r][left + c] = 1;
    }
    if (rows >= 3 && columns >= 3 && dice.Chance(plan.biteChance)) {
        const int bites = dice.Range(1, 2);
        // Bites go into a copy, so that a bad result can be dropped and the full rectangle kept.
        Grid bitten = shape;
        for (int i = 0; i < bites; ++i) {
            // A bite takes at most a third of the rows and half of the columns: on a 6 by 7 board,
            // up to 2 by 3.
            const int bh = dice.Range(1, std::max(1, rows / 3));
            const int bw = dice.Range(1, std::max(1, columns / 2));
            // Corners, or the middle of an edge.
            const int where = dice.Range(0, 6);
            int br = 0, bc = 0;
            if (where == 6 && rows >= 5 && columns >= 5) {
                // A hole inside the board.
                br = dice.Range(1, rows - 2);
                bc = dice.Range(1, columns - 3);
                for (int c = bc; c < bc + dice.Range(1, 2); ++c)
                    bitten[top + br][left + c] = 0;
                continue;
            }
            // For the corners 0 to 3, bit 0 picks the bottom and bit 1 the right. 4 is the top or
            // bottom edge; 5, and 6 on a board too small for a hole, is the left or right edge.
            if (where < 4) {
                br = (where & 1) ? rows - bh : 0;
                bc = (where & 2) ? columns - bw : 0;
            } else if (where == 4) {
                br = dice.Chance(0.5) ? 0 : rows - bh;
                // Keeps the bite off both corners: with 6 columns and a bite 2 wide, it starts at
                // 1 to 3 and column 5 stays.
                bc = dice.Range(1, std::max(1, columns - bw - 1));
            } else {
                br = dice.Range(1, std::max(1, rows - bh - 1));
                bc = dice.Chance(0.5) ? 0 : columns - bw;
            }
            for (int r = br; r < br + bh && r < rows; ++r) {
                for (int c = bc; c < bc + bw && c < columns; ++c)
                    bitten[top + r][left + c] = 0;
            }
        }
        int cells = 0;
        for (const auto& row : bitten) {
            for (int v : row)
                cells += v;
        }
        // At least three quarters of the rectangle must remain, tested in whole numbers: a 4 by 5
        // board needs 15 cells, as 15 * 4 = 20 * 3. A failed test costs the bites, not the
        // candidate.
        if (Connected(bitten) && cells * 4 >= rows * columns * 3) {
            shape = bitten;
        }
    }
    Grid preset{};
    if (dice.Chance(plan.presetChance)) {
        const int patches = dice.Range(1, 2);
        for (int i = 0; i < patches; ++i) {
            const int ph = dice.Range(1, 2);
            const int pw = dice.Range(1, 3);
            const int pr = top + dice.Range(0, std::max(0, rows - ph));
            const int pc = left + dice.Range(0, std::max(0, columns - pw));
            // A preset of 3 fills the cell at once, so no block will cover it. Where patches
            // overlap, the later value replaces the earlier one, so a preset never passes 3.
            const int value = dice.Chance(0.15) ? 3 : dice.Range(1, 2);
            for (int r = pr; r < pr + ph && r < kGridRows; ++r) {
                for (int c = pc; c < pc + pw && c < kGridColumns; ++c) {
                    // Patches may hang over a bite or the board's edge; only board cells take the
                    // value.
                    if (shape[r][c] == 1)
                        preset[r][c] = value;
                }
            }
        }
    }
    // Layering: take the first cell that still needs units, pick a strength it
    // can take and a rectangle that starts there, and lay it.
    Grid need{};
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c) {
            // Units still missing to the full 3. Cells off the board stay 0, which keeps
            // rectangles from spreading onto them.
            if (shape[r][c] == 1)
                need[r][c] = 3 - preset[r][c];
        }
    }
    std::vector<Rect> rects;
    int singles = 0;
    // Each pass lays one block and takes at least one unit from the first needy cell, so the loop
    // ends. All cells before that one in row order are done, so a block that covers it must have
    // it as its top left corner.
    while (true) {
        int fr = -1, fc = -1;
        for (int r = 0; r < kGridRows && fr < 0; ++r) {
            for (int c = 0; c < kGridColumns; ++c) {
                if (need[r][c] > 0) {
                    fr = r;
                    fc = c;
                    break;
                }
            }
        }
        if (fr < 0)
            break;
        // Reached only while some cell still needs units, so a board finished with exactly
        // blocksMax blocks is kept.
        if (static_cast<int>(rects.size()) >= plan.blocksMax)
            return std::nullopt;
        const int value = dice.Range(1, need[fr][fc]);
        struct Option {
            int rows, columns;
            double weight;
        };
        std::vector<Option> options;
        int widthLimit = kGridColumns;
        double total = 0;
        // Lists every rectangle up to 5 high and 6 wide whose cells can all take the strength.
        for (int h = 1; fr + h - 1 < kGridRows && h <= 5; ++h) {
            int w = 0;
            while (fc + w < kGridColumns && w < widthLimit && need[fr + h - 1][fc + w] >= value) {
                ++w;
            }
            // The limit can only shrink as the height grows. If the first row has room for 4 cells
            // and the second for 2, the options are 1x1 to 1x4, 2x1 and 2x2.
            widthLimit = std::min(widthLimit, w);
            if (widthLimit == 0)
                break;
            for (int ww = 1; ww <= std::min(widthLimit, 6); ++ww) {
                const double area = h * ww;
                // Cubing the area favours large blocks strongly: a 2x3 weighs 216 against 1 for a
                // 1x1.
                const double weight = area * area * area;
                options.push_back({h, ww, weight});
                total += weight;
            }
        }
        double pick = dice.Unit() * total;
        // Never empty, because value is at most the first cell's need and so 1x1 always qualifies.
        // The last option also serves when rounding leaves pick just above 0 after the loop.
        Option chosen = options.back();
        for (const Option& o : options) {
            pick -= o.weight;
            if (pick <= 0) {
                chosen = o;
                break;
            }
        }
        // singles is raised only for a 1x1 block. One is allowed; the second drops the candidate.
        if (chosen.rows * chosen.columns == 1 && ++singles > 1)
            return std::nullopt;
        for (int r = fr; r < fr + chosen.rows; ++r) {
            // Cannot go below 0, since each option covers only cells that need at least value.
            for (int c = fc; c < fc + chosen.columns; ++c)
                need[r][c] -= value;
        }
        rects.push_back({value, fr, fc, chosen.rows, chosen.columns});
    }
    if (static_cast<int>(rects.size()) < plan.blocksMin)
        return std::nullopt;
    return Assemble(shape, preset, std::move(rects), dice);
}

// A level with its identity key, kept together so duplicates can be found within a slot and later
// across slots and packs.
struct Rated {
    GeneratedLevel level;
    std::string key;
};

// The rectangles of a level's own solution.
std::vector<Rect> RectsOf(const LevelLayout& level) {
    // Same order as level.blocks; Mend uses an index into one for the other.
    std::vector<Rect> rects;
    for (const BlockData& b : level.blocks) {
        rects.push_back({b.Value, b.fitPositionRow, b.fitPositionColumn, b.sizeRow, b.sizeColumn});
    }
    return rects;
}

// A near miss has a second solution. Some block lies elsewhere in it than in
// the level's own solution; cut one such block in two (the pieces keep its
// strength and its place in our solution), which takes that freedom away
// more often than not. The caller tests the result again.
std::optional<LevelLayout> Mend(const LevelLayout& level, const SolveResult& solved,
                                const SlotPlan& plan, Dice& dice) {
    // A cut adds one block, so a level already at the limit cannot be mended.
    if (static_cast<int>(level.blocks.size()) >= plan.blocksMax)
        return std::nullopt;
    std::vector<size_t> differing;
    for (const auto& other : solved.allSolutions) {
        for (size_t b = 0; b < level.blocks.size(); ++b) {
            const BlockData& block = level.blocks[b];
            // Is our place of this block used by some identical block in the other solution?
            bool matched = false;
            // Two identical blocks that merely trade places are not a difference, so the search
            // runs over all blocks of the same strength and size. The level's own solution, if
            // listed, adds nothing, as each block matches itself.
            for (size_t o = 0; o < level.blocks.size() && !matched; ++o) {
                const BlockData& twin = level.blocks[o];
                matched = twin.Value == block.Value && twin.sizeRow == block.sizeRow &&
                          twin.sizeColumn == block.sizeColumn &&
                          other[o] == std::make_pair(block.fitPositionRow, block.fitPositionColumn);
            }
            // A single cell cannot be cut.
            if (!matched && block.sizeRow * block.sizeColumn > 1)
                differing.push_back(b);
        }
    }
    if (differing.empty())
        return std::nullopt;
    std::vector<Rect> rects = RectsOf(level);
    const size_t pick =
        differing[static_cast<size_t>(dice.Range(0, static_cast<int>(differing.size()) - 1))];
    Rect cut = rects[pick];
    Rect second = cut;
    // Cuts across the longer side, which is at least 2 here, so the roll has a valid range. A 3x2
    // block with top = 1 becomes a 1x2 and, one row lower, a 2x2. Both keep the strength, so every
    // cell still sums to 3.
    if (cut.rows >= cut.columns) {
        const int top = dice.Range(1, cut.rows - 1);
        cut.rows = top;
        second.row += top;
        second.rows -= top;
    } else {
        const int left = dice.Range(1, cut.columns - 1);
        cut.columns = left;
        second.column += left;
        second.columns -= left;
    }
    rects[pick] = cut;
    rects.push_back(second);
    // Shuffles and packs the tray afresh, which can fail now that there is one more block.
    return Assemble(level.shape, level.preset, std::move(rects), dice);
}

// Up to `want` accepted candidates for one slot, each a different puzzle.
std::vector<Rated> FillSlot(const SlotPlan& plan, uint64_t seed, int want) {
    Dice dice(seed);
    std::vector<Rated> found;
    // The attempt cap means a slot may come back with fewer than `want` levels, or none;
    // GeneratePack checks the total over all slots.
    for (int attempt = 1; attempt <= 20000 && static_cast<int>(found.size()) < want; ++attempt) {
        auto layout = Candidate(plan, dice);
        if (!layout)
            continue;
        Puzzle puzzle = Puzzle::FromLayout(*layout);
        SolveResult solved = CountSolutions(puzzle, SolveLimits{3, 200'000, true});
        bool mended = false;
        // Only a level with exactly two solutions is mended, at most twice, and each cut is
        // counted again.
        for (int mend = 0; mend < 2 && solved.solutions == 2 && !solved.hitNodeCap; ++mend) {
            auto repaired = Mend(*layout, solved, plan, dice);
            if (!repaired) {
                break;
            }
            // layout, puzzle and solved have to change together: the next Mend and the checks
            // below read them as one state.
            layout = std::move(repaired);
            puzzle = Puzzle::FromLayout(*layout);
            solved = CountSolutions(puzzle, SolveLimits{3, 200'000, true});
            mended = true;
        }
        // A count that hit the node cap is not proof, even when it says 1.
        if (solved.solutions != 1 || solved.hitNodeCap)
            continue;
        const Rating rating = RateLevel(puzzle);
        // These comparisons rely on Reasoning being declared from mildest to hardest.
        if (!rating.solved || rating.hardest < plan.atLeast || rating.hardest > plan.atMost ||
            rating.searchNodes > plan.maxSearchNodes) {
            continue;
        }
        // Taken before the layout is moved into found.
        std::string key = LevelIdentityKey(*layout);
        if (std::any_of(found.begin(), found.end(), [&](const Rated& r) { return r.key == key; })) {
            continue;
        }
        // The empty braces are the signals, which GeneratePack measures later for the spares it
        // has not dropped as duplicates.
        found.push_back({{std::move(*layout), rating, attempt, mended, {}}, std::move(key)});
    }
    return found;
}

// The three hand-made openers of JOY: one block; two blocks stacked on the
// same cells; one block under two copies side by side.
LevelLayout JoyOpener(int level) {
    Grid shape{}, preset{};
    std::vector<Rect> rects;
    const int rows = 2;
    const int columns = level == 3 ? 4 : 3;
    const int left = (kGridColumns - columns) / 2;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            shape[kBoardTop + r][left + c] = 1;
    }
    if (level == 1) {
        // The strengths over each cell must add up to 3, as there is no preset: 3 alone, 1 + 2 on
        // the second level, and 2 + 1 on the third, where the two 2x2 blocks share the 2x4 one.
        rects.push_back({3, kBoardTop, left, rows, columns});
    } else if (level == 2) {
        rects.push_back({1, kBoardTop, left, rows, columns});
        rects.push_back({2, kBoardTop, left, rows, columns});
    } else {
        rects.push_back({2, kBoardTop, left, rows, columns});
        rects.push_back({1, kBoardTop, left, 2, 2});
        rects.push_back({1, kBoardTop, left + 2, 2, 2});
    }
    // Seeded by the level number, so the tray order repeats from run to run. A changed opener must
    // still fit the tray, because the result is dereferenced directly.
    Dice dice(static_cast<uint64_t>(level));
    return *Assemble(shape, preset, rects, dice);
}

}  // namespace

// Lays out a board and solution made elsewhere, advancing the caller's own random stream. Returns
// nothing when the tray does not fit. It does not check that the blocks add up to 3 or that the
// solution is unique.
std::optional<LevelLayout> LayOutLevel(const VemoData::Grid& shape, const VemoData::Grid& preset,
                                       std::vector<SolutionBlock> blocks, SeededRandom& dice) {
    // Gives SeededRandom the inclusive Range that Assemble expects, by reference so that the rolls
    // count in the caller's source.
    struct Inclusive {
        SeededRandom& source;
        int Range(int lo, int hiInclusive) { return source.Range(lo, hiInclusive + 1); }
    } roll{dice};
    return Assemble(shape, preset, std::move(blocks), roll);
}

std::string PackFolder(LevelPack pack) {
    switch (pack) {
        case LevelPack::JOY:
            return "1Joy";
        case LevelPack::RELAX:
            return "2Relax";
        case LevelPack::HAPPY:
            return "3Happy";
        case LevelPack::DELIGHT:
            return "4Delight";
        default:
            return "5Journey";
    }
}

int PackLevelCount(LevelPack pack) {
    return Util::TotalLevelOf(pack);
}

// Makes one pack in three stages: fill the slots in parallel, choose spares along a grade curve,
// then order them. It reads seenKeys and appends the chosen keys, so packs must run one after
// another with the same list. packBefore may be null or empty; otherwise it sets where the curve
// starts. Throws GameError when too few levels are left.
std::vector<GeneratedLevel> GeneratePack(LevelPack pack, const GeneratorOptions& options,
                                         std::vector<std::string>& seenKeys,
                                         const std::vector<GeneratedLevel>* packBefore) {
    const int count = PackLevelCount(pack);
    const uint64_t packSeed = Mix(options.seed, static_cast<uint64_t>(pack) + 1);
    // Each slot collects up to this many levels, so the selection below has several times more
    // than it needs.
    constexpr int kSpare = 8;
    // One extra entry lets level numbers serve as indexes; slot 0 stays empty. The vector is never
    // resized while threads run and each writes only to its own slots, so no lock is needed.
    std::vector<std::vector<Rated>> slots(static_cast<size_t>(count) + 1);
    std::atomic<int> next{1};
    std::mutex progressLock;
    const auto work = [&]() {
        while (true) {
            // The atomic step hands each level to exactly one worker. As seeds depend on the level
            // and not the thread, the rolls do not change with the thread count.
            const int level = next.fetch_add(1);
            if (level > count)
                break;
            if (pack == LevelPack::JOY && level <= 3) {
                LevelLayout opener = JoyOpener(level);
                const Rating rating = RateLevel(Puzzle::FromLayout(opener));
                std::string key = LevelIdentityKey(opener);
                slots[static_cast<size_t>(level)].push_back(
                    {{std::move(opener), rating, 1, false, {}}, std::move(key)});
                continue;
            }
            slots[static_cast<size_t>(level)] = FillSlot(
                PlanFor(pack, level, count), Mix(packSeed, static_cast<uint64_t>(level)), kSpare);
            if (options.progress && level % 25 == 0) {
                // Lets one worker report at a time. The callback runs on worker threads, and the
                // order of its messages is not fixed.
                std::lock_guard<std::mutex> lock(progressLock);
                options.progress(PackFolder(pack) + " slot " + std::to_string(level));
            }
        }
    };
    std::vector<std::thread> pool;
    // A thread count of 0 or less still gives one worker.
    const int threads = std::max(1, options.threads);
    for (int i = 0; i < threads; ++i)
        pool.emplace_back(work);
    for (auto& t : pool)
        t.join();

    // The pool: every spare, each puzzle once and none that an earlier pack
    // has, measured by the signals of the curve.
    std::set<std::string> seen(seenKeys.begin(), seenKeys.end());
    std::vector<GeneratedLevel> levels;
    const int fixed = pack == LevelPack::JOY ? 3 : 0;
    for (int level = 1; level <= fixed; ++level) {
        // Openers go in without a duplicate check, but their keys are recorded so that no spare
        // repeats them.
        Rated& opener = slots[static_cast<size_t>(level)].front();
        seen.insert(opener.key);
        seenKeys.push_back(opener.key);
        opener.level.signals = MeasureSignals(opener.level.layout);
        levels.push_back(std::move(opener.level));
    }
    struct Spare {
        Rated rated;
        // The logarithm makes each step a doubling: effort 0 gives 0, 1 gives 1, 7 gives 3 and
        // 1023 gives 10.
        double grade;  // log2(1 + effort)
    };
    std::vector<Spare> spares;
    for (int level = fixed + 1; level <= count; ++level) {
        for (Rated& r : slots[static_cast<size_t>(level)]) {
            // Slots are read in level order after the join, so which copy of a duplicate survives
            // does not depend on thread timing.
            if (!seen.insert(r.key).second)
                continue;
            r.level.signals = MeasureSignals(r.level.layout);
            // A second test of uniqueness, by the signals' own count, which must also be proved.
            if (!r.level.signals.proved || r.level.signals.solutions != 1)
                continue;
            const double grade = std::log2(1.0 + static_cast<double>(r.level.signals.effort));
            spares.push_back({std::move(r), grade});
        }
    }
    if (static_cast<int>(spares.size()) < count - fixed) {
        throw GameError("the generator found too few levels for " + PackFolder(pack));
    }
    std::vector<double> grades;
    for (const Spare& s : spares)
        grades.push_back(s.grade);
    std::sort(grades.begin(), grades.end());
    // Needs the sorted grades and rounds the position down: with 1000 grades, 0.02 picks index 19
    // and 0.97 picks index 969.
    const auto quantile = [&](double q) {
        return grades[static_cast<size_t>(q * static_cast<double>(grades.size() - 1))];
    };
    double from = quantile(0.02);
    if (packBefore != nullptr && !packBefore->empty()) {
        // Where the pack before stands a fifth of the way in.
        const size_t n = packBefore->size();
        std::vector<double> there;
        // Gathers the grades from 5% to 15% of the earlier pack, at least one; their median
        // becomes the start. With 200 levels these are indexes 10 to 29, and entry 10 of the 20
        // sorted values is taken.
        for (size_t i = n * 5 / 100; i < std::max(n * 15 / 100, n * 5 / 100 + 1); ++i)
            there.push_back(std::log2(1.0 + static_cast<double>((*packBefore)[i].signals.effort)));
        std::sort(there.begin(), there.end());
        from = there[there.size() / 2];
    }
    // The curve climbs at least one whole grade, a doubling of 1 + effort, even if the earlier
    // pack starts high or the spares lie close together.
    const double to = std::max(from + 1.0, quantile(0.97));
    std::vector<uint8_t> used(spares.size(), 0);
    for (int level = fixed + 1; level <= count; ++level) {
        const double t = static_cast<double>(level - fixed - 1) / std::max(1, count - fixed - 1);
        double target = from + (to - from) * t;
        // Levels solved by forced moves alone may fill only JOY's first ten places, or the first
        // three of another pack.
        const bool forcedAllowed = level <= (pack == LevelPack::JOY ? 10 : 3);
        // An index one past the end means nothing found yet.
        size_t best = spares.size();
        for (size_t i = 0; i < spares.size(); ++i) {
            if (used[i] || (!forcedAllowed && spares[i].rated.level.rating.ForcedOnly()))
                continue;
            // Takes the unused spare closest to the target; on a tie the earlier one stays.
            if (best == spares.size() ||
                std::abs(spares[i].grade - target) < std::abs(spares[best].grade - target)) {
                best = i;
            }
        }
        if (best == spares.size()) {
            throw GameError("the generator found no new level for " + PackFolder(pack) + " level " +
                            std::to_string(level));
        }
        // Also protects the moved-from level: a used spare is skipped before its rating is read.
        used[best] = 1;
        // Only chosen keys are passed on, so a spare left over here may still appear in a later
        // pack.
        seenKeys.push_back(spares[best].rated.key);
        levels.push_back(std::move(spares[best].rated.level));
    }
    // The chosen levels then go in the order that all the measures agree on
    // best: the mean of their ranks by search effort, by the choices on the
    // way, by the graded rater's score and (twice) by board size, which the
    // others follow least. Forced-only levels
    // stay at the front, where they are allowed.
    const auto begin = levels.begin() + fixed;
    // Everything from here to the ordered copy works behind the openers, which keep their places.
    const size_t n = levels.size() - static_cast<size_t>(fixed);
    std::vector<double> key(n, 0.0);
    const std::function<double(const GeneratedLevel&)> measures[] = {
        [](const GeneratedLevel& l) { return static_cast<double>(l.signals.effort); },
        [](const GeneratedLevel& l) { return l.signals.Grade(); },
        [](const GeneratedLevel& l) { return l.rating.score; },
        [](const GeneratedLevel& l) { return static_cast<double>(l.signals.cells); },
        [](const GeneratedLevel& l) { return static_cast<double>(l.signals.cells); },
    };
    // Adds up the level's place in each ranking. Ranks 0, 2, 1, 1, 1 give a key of 5; the sum
    // sorts just as the mean would. Using ranks lets measures of very different scale count alike.
    for (const auto& measure : measures) {
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = i;
        // begin must stay valid, so levels may not grow or shrink until the ordering is done.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return measure(begin[static_cast<long>(a)]) < measure(begin[static_cast<long>(b)]);
        });
        for (size_t r = 0; r < n; ++r)
            key[order[r]] += static_cast<double>(r);
    }
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    // Forced-only levels come first whatever their key; the rest follow by key, and ties keep the
    // order of the curve.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const bool fa = begin[static_cast<long>(a)].rating.ForcedOnly();
        const bool fb = begin[static_cast<long>(b)].rating.ForcedOnly();
        return fa != fb ? fa : key[a] < key[b];
    });
    // Copies the openers, then moves the others in their new order.
    std::vector<GeneratedLevel> ordered(levels.begin(), begin);
    for (const size_t i : order)
        ordered.push_back(std::move(begin[static_cast<long>(i)]));
    levels = std::move(ordered);
    // A breather at the head of every ten levels: an easier one from the
    // middle of the stretch before it.
    for (size_t head = kCurveStretch; head < levels.size(); head += kCurveStretch) {
        // Indexes count from 0: for head 10 this is index 5, for head 20 it is index 15. The level
        // that stood at the head takes its place.
        GeneratedLevel& easier = levels[head - kCurveStretch / 2];
        // A forced-only level is left where it is, since the swap would carry it back to index 10
        // or beyond, past the places where such levels are allowed.
        if (!easier.rating.ForcedOnly() && head - kCurveStretch / 2 >= static_cast<size_t>(fixed))
            std::swap(levels[head], easier);
    }
    return levels;
}

}  // namespace vemo::tools
