/*
 * Turns level texts into reports that each carry a list of problems, then weighs the reports of a
 * collection against one another. CheckLevel parses the text, walks the blocks at their fit and
 * start positions, and goes on to the solver, the rater and the signals only when strength and
 * need agree. CheckCollection works on those finished reports, so it must run after CheckLevel; it
 * reads their identity, solution count, rating and stacked flag without solving anything again. It
 * groups them by pack and uses RankCorrelation to see whether a pack grows with its level numbers.
 */
#include "tools/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "board/LevelError.h"
#include "tools/Generator.h"
#include "tools/LevelIdentity.h"
#include "tools/Puzzle.h"

namespace vemo::tools {

namespace {
constexpr int kMaxBlocks = 12;
// Level number against score, and against block count and board size: how
// firmly each must rise through a pack.
constexpr double kMinScoreRank = 0.6;
constexpr double kMinGrowthRank = 0.5;

// A level without a pack is not held to a single solution; like the packs left out here, it may
// have up to three.
bool MustBeUnique(std::optional<LevelPack> pack) {
    return pack && (*pack == LevelPack::HAPPY || *pack == LevelPack::DELIGHT ||
                    *pack == LevelPack::JOURNEY);
}
}  // namespace

// Findings are added to `problems` and the check normally goes on, so one run can report several.
// It stops early in three cases: the text does not parse, there are no blocks, or strength and
// need differ. After such a return the rating and the signals have not been filled in.
LevelReport CheckLevel(const std::string& text, const std::string& path,
                       std::optional<LevelPack> pack, int level) {
    LevelReport report;
    report.path = path;
    report.pack = pack;
    report.level = level;
    try {
        report.layout = ParseLevel(text, path);
        report.parsed = true;
    } catch (const LevelError& e) {
        report.problems.push_back(e.what());
        return report;
    }
    const LevelLayout& L = report.layout;
    if (L.blocks.empty()) {
        // A level clears when a block is put down on a full board: without
        // a block to put down it can never clear, even when every cell is
        // full from the start. (The reader takes such files; the game
        // shows them.)
        report.problems.push_back(
            LevelError(path, 4, "block count",
                       "no blocks: nothing can be put down, so the level can never clear")
                .what());
        return report;
    }
    report.identity = LevelIdentityKey(L);
    // Starts from the presets, so a cell with preset 1 needs blocks worth 2 on top to reach 3.
    VemoData::Grid fill = L.preset;
    VemoData::Grid start{};
    VemoData::Grid covered{};
    // These flags span all blocks and only limit messages: after the first fit cell off the board,
    // or the first start cell in a barred row, later ones of that sort are not reported again.
    // Starting on a board cell silences the row message too.
    bool fitOk = true;
    bool trayOk = true;
    for (const BlockData& b : L.blocks) {
        const std::string name = "block " + std::to_string(b.blockId);
        // Blocks are rectangles: the board's overlap and drag rules go by
        // sizeRow x sizeColumn, so the cells must fill exactly that.
        if (static_cast<int>(b.singleBlockList.size()) != b.sizeRow * b.sizeColumn) {
            report.problems.push_back(name + ": its " + std::to_string(b.singleBlockList.size()) +
                                      " cells do not fill its " + std::to_string(b.sizeRow) +
                                      " x " + std::to_string(b.sizeColumn) + " rectangle");
        }
        VemoData::Grid own{};
        for (const SingleBlockData& cell : b.singleBlockList) {
            if (++own[cell.rowId][cell.columnId] == 2) {
                report.problems.push_back(name + ": its cell (" + std::to_string(cell.rowId) +
                                          ", " + std::to_string(cell.columnId) +
                                          ") is listed twice");
            }
            const int fr = b.fitPositionRow + cell.rowId;
            const int fc = b.fitPositionColumn + cell.columnId;
            if (L.shape[fr][fc] != 1) {
                if (fitOk) {
                    report.problems.push_back(name + ": its fit position leaves the board at (" +
                                              std::to_string(fr) + ", " + std::to_string(fc) + ")");
                }
                fitOk = false;
            } else {
                fill[fr][fc] += b.Value;
                // The test on `own` makes a block count once per cell, so a cell listed twice by
                // one block does not pass for two blocks overlapping. Presets do not count as a
                // layer either.
                if (own[cell.rowId][cell.columnId] == 1 && ++covered[fr][fc] == 2) {
                    report.stacked = true;
                }
            }
            const int sr = b.initialPositionRow + cell.rowId;
            const int sc = b.initialPositionColumn + cell.columnId;
            if (L.shape[sr][sc] == 1) {
                report.problems.push_back(name + ": starts on the board cell (" +
                                          std::to_string(sr) + ", " + std::to_string(sc) + ")");
                trayOk = false;
            }
            // The whole row is barred, not just its board cells: with rowMin 5 and rowMax 8, a
            // block cell in row 6 is reported even when it lies beyond the board's edge.
            if (sr >= L.rowMin && sr <= L.rowMax) {
                if (trayOk) {
                    report.problems.push_back(name + ": starts beside the board in row " +
                                              std::to_string(sr) +
                                              " (the tray is the rows above and below it)");
                }
                trayOk = false;
            }
            if (++start[sr][sc] == 2) {
                report.problems.push_back(name + ": overlaps another block at the start at (" +
                                          std::to_string(sr) + ", " + std::to_string(sc) + ")");
            }
        }
    }
    int bad = 0;
    for (int r = 0; r < VemoData::Row; ++r) {
        for (int c = 0; c < VemoData::Column; ++c) {
            if (L.shape[r][c] == 1) {
                ++report.boardCells;
                // Too much is as wrong as too little. The counter moves only for a wrong cell, and
                // just the first one in reading order is reported.
                if (fill[r][c] != 3 && bad++ == 0) {
                    report.problems.push_back("the fit positions leave (" + std::to_string(r) +
                                              ", " + std::to_string(c) + ") at " +
                                              std::to_string(fill[r][c]) + ", not 3");
                }
            }
        }
    }
    if (static_cast<int>(L.blocks.size()) > kMaxBlocks) {
        report.problems.push_back(std::to_string(L.blocks.size()) + " blocks (at most " +
                                  std::to_string(kMaxBlocks) + ")");
    }
    const Puzzle puzzle = Puzzle::FromLayout(L);
    // Every unit must land on a cell that still needs it, so unequal sums rule out a solution and
    // the search is skipped. Four cells without presets need 12; blocks worth 11 or 13 both end
    // here.
    if (puzzle.totalStrength != puzzle.totalNeed) {
        report.problems.push_back("the blocks bring " + std::to_string(puzzle.totalStrength) +
                                  " units for a board that needs " +
                                  std::to_string(puzzle.totalNeed) + ": not every block is needed");
        return report;
    }
    // Stopping at 4 solutions is enough, since the highest limit tested below is "more than
    // three". A count of 4 therefore means four or more.
    report.solve = CountSolutions(puzzle, SolveLimits{4, 2'000'000});
    if (report.solve.hitNodeCap) {
        report.problems.push_back("the solver hit its node cap");
    }
    if (report.solve.solutions == 0) {
        report.problems.push_back("no solution");
    } else if (MustBeUnique(pack) && report.solve.solutions != 1) {
        report.problems.push_back(std::to_string(report.solve.solutions) +
                                  " solutions; levels of this pack need exactly one");
    } else if (report.solve.solutions > 3) {
        report.problems.push_back("more than three solutions");
    }
    report.rating = RateLevel(puzzle);
    report.signals = MeasureSignals(L);
    // The second solver's count is compared only when it finished, and only against a first count
    // of exactly one, where a difference would overturn uniqueness.
    if (!report.signals.proved) {
        report.problems.push_back("the cell-first solver ran out of its budget");
    } else if (report.solve.solutions == 1 && report.signals.solutions != 1) {
        report.problems.push_back("the two solvers disagree: the cell-first one finds " +
                                  std::to_string(report.signals.solutions) + " solutions");
    }
    return report;
}

// Correlates ranks instead of values, so only the order matters, not the size of the steps. The
// result runs from -1 to 1; it is 0 when the lists differ in length, hold fewer than two values,
// or one of them is constant. Levels {1, 2, 3} with scores {20, 10, 30} have ranks {1, 2, 3} and
// {2, 1, 3}, which gives 1 / sqrt(2 * 2) = 0.5.
double RankCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
    const auto ranks = [](const std::vector<double>& v) {
        std::vector<size_t> idx(v.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = i;
        std::sort(idx.begin(), idx.end(), [&](size_t x, size_t y) { return v[x] < v[y]; });
        std::vector<double> rank(v.size());
        for (size_t i = 0; i < idx.size();) {
            size_t j = i;
            // Equal values share the mean of the places they take up: {5, 7, 7, 9} gets the ranks
            // 1, 2.5, 2.5 and 4, so ties do not depend on how the sort left them.
            while (j + 1 < idx.size() && v[idx[j + 1]] == v[idx[i]])
                ++j;
            const double mid = (static_cast<double>(i) + static_cast<double>(j)) / 2.0 + 1.0;
            for (size_t k = i; k <= j; ++k)
                rank[idx[k]] = mid;
            i = j + 1;
        }
        return rank;
    };
    if (a.size() < 2 || a.size() != b.size())
        return 0;
    const auto ra = ranks(a);
    const auto rb = ranks(b);
    const double n = static_cast<double>(a.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        ma += ra[i];
        mb += rb[i];
    }
    ma /= n;
    mb /= n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < ra.size(); ++i) {
        sab += (ra[i] - ma) * (rb[i] - mb);
        saa += (ra[i] - ma) * (ra[i] - ma);
        sbb += (rb[i] - mb) * (rb[i] - mb);
    }
    if (saa == 0 || sbb == 0)
        return 0;
    return sab / std::sqrt(saa * sbb);
}

CollectionSummary CheckCollection(const std::vector<LevelReport>& reports) {
    CollectionSummary out;
    std::map<std::string, std::string> firstWithKey;
    // An ordered map, so the packs are later compared in the order of their enum values, whatever
    // the order of the reports. The pointers refer into `reports`, which must stay in place during
    // the call.
    std::map<int, std::vector<const LevelReport*>> byPack;
    for (const LevelReport& r : reports) {
        if (!r.parsed)
            continue;
        ++out.levels;
        if (r.solve.solutions == 1)
            ++out.unique;
        // emplace keeps the first path stored under a key, so later copies are reported against
        // that first one.
        auto [it, fresh] = firstWithKey.emplace(r.identity, r.path);
        if (!fresh) {
            out.problems.push_back(r.path + ": the same level as " + it->second +
                                   " (up to moving, mirroring or a half turn)");
        }
        if (r.pack && r.level > 0)
            byPack[static_cast<int>(*r.pack)].push_back(&r);
    }
    // Whole-number arithmetic keeps the limit exact: of 800 levels, 760 unique ones pass (76000 <
    // 76000 is false) and 759 do not.
    if (out.levels > 0 && out.unique * 100 < out.levels * 95) {
        out.problems.push_back("only " + std::to_string(out.unique) + " of " +
                               std::to_string(out.levels) +
                               " levels have one solution (95 % needed)");
    }
    // Below zero, so that a first pack with a median of 0 still passes the rising test.
    double previousMedian = -1;
    for (auto& [packNumber, list] : byPack) {
        const LevelPack pack = static_cast<LevelPack>(packNumber);
        std::sort(list.begin(), list.end(),
                  [](const LevelReport* a, const LevelReport* b) { return a->level < b->level; });
        PackSummary s;
        s.pack = pack;
        std::vector<double> number, score, blocks, cells;
        const int forcedAllowedUpTo = pack == LevelPack::JOY ? 10 : 3;
        for (const LevelReport* r : list) {
            ++s.levels;
            if (r->solve.solutions == 1)
                ++s.unique;
            const int blockCount = static_cast<int>(r->layout.blocks.size());
            if (r->rating.ForcedOnly()) {
                ++s.forcedOnly;
                if (r->level > forcedAllowedUpTo) {
                    out.problems.push_back(r->path + ": solved by forced moves alone");
                }
            }
            if (pack == LevelPack::JOY && r->level <= 3) {
                // The game's first levels: few blocks, nothing beyond forced
                // moves. Later packs go on from where the one before them
                // stands a little way in, so they open with a real puzzle.
                if (blockCount > 4 || !r->rating.ForcedOnly()) {
                    out.problems.push_back(r->path + ": an opening level should be gentle (" +
                                           std::to_string(blockCount) + " blocks, needs " +
                                           ReasoningName(r->rating.hardest) + ")");
                }
                if (pack == LevelPack::JOY && r->level == 1 && blockCount != 1) {
                    out.problems.push_back(r->path + ": the first level is a single block");
                }
                if (pack == LevelPack::JOY && r->level >= 2 && !r->stacked) {
                    out.problems.push_back(r->path +
                                           ": levels 2 and 3 teach overlapping, but no two "
                                           "blocks overlap in its solution");
                }
            }
            s.hardest[static_cast<size_t>(r->rating.hardest)]++;
            s.maxBlocks = std::max(s.maxBlocks, blockCount);
            s.maxNodes = std::max(s.maxNodes, r->solve.nodes);
            s.meanBlocks += blockCount;
            s.meanCells += r->boardCells;
            number.push_back(r->level);
            score.push_back(r->rating.score);
            blocks.push_back(blockCount);
            cells.push_back(r->boardCells);
        }
        if (s.levels == 0)
            continue;
        s.meanBlocks /= s.levels;
        s.meanCells /= s.levels;
        // A copy is sorted because `score` must stay in level order to pair up with `number` in
        // the rank correlation.
        std::vector<double> sorted = score;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        // With an even count this is the mean of the middle two: {1, 3, 4, 10} gives 3.5.
        s.medianScore = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        s.scoreRank = RankCorrelation(number, score);
        s.blocksRank = RankCorrelation(number, blocks);
        s.cellsRank = RankCorrelation(number, cells);
        const std::string name = PackFolder(pack);
        if (s.levels >= 10) {
            const struct {
                const char* what;
                double rank;
                double needed;
            } bars[] = {{"score", s.scoreRank, kMinScoreRank},
                        {"block count", s.blocksRank, kMinGrowthRank},
                        {"board cells", s.cellsRank, kMinGrowthRank}};
            for (const auto& bar : bars) {
                if (bar.rank < bar.needed) {
                    out.problems.push_back(name + ": rank correlation of level and " + bar.what +
                                           " " + std::to_string(bar.rank) + " (" +
                                           std::to_string(bar.needed) + " needed)");
                }
            }
        }
        if (s.medianScore <= previousMedian) {
            out.problems.push_back(name + ": median score " + std::to_string(s.medianScore) +
                                   " does not rise above the previous pack's");
        }
        // Updated even after a failure, so a pack is measured against the one just before it, not
        // against the best so far.
        previousMedian = s.medianScore;
        out.packs.push_back(s);
    }
    return out;
}

}  // namespace vemo::tools
