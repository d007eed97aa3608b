/*
 * Judges one level by quick checks on its puzzle form first and by a capped solution search last.
 * The first check that fails decides the verdict, so their order matters; the search runs only
 * when every block has a place and strength equals need.
 */
#include "tools/LevelVerdict.h"

#include "tools/Puzzle.h"
#include "tools/Solver.h"

namespace vemo::tools {

Verdict JudgeLevel(const LevelLayout& level, int64_t nodeBudget, const std::atomic<bool>* stop) {
    const Puzzle puzzle = Puzzle::FromLayout(level);
    Verdict v;
    v.totalNeed = puzzle.totalNeed;
    v.totalStrength = puzzle.totalStrength;
    // Must come before the block loop: on an empty board no block has a placement, and the verdict
    // would blame the first block instead.
    if (puzzle.board.Empty()) {
        v.kind = VerdictKind::NoBoard;
        return v;
    }
    if (puzzle.blockCount == 0) {
        v.kind = VerdictKind::NoBlocks;
        return v;
    }
    // The rules come first, in the order a maker mends them: a block that
    // has nowhere to go, then the sums, then a cell out of every block's reach.
    CellMask reach;
    for (const BlockKind& kind : puzzle.kinds) {
        if (kind.placements.empty()) {
            v.kind = VerdictKind::BlockNeverFits;
            v.blockId = kind.blockIds.front();
            return v;
        }
        for (const Placement& place : kind.placements)
            reach |= place.cells;
    }
    if (puzzle.totalStrength > puzzle.totalNeed) {
        v.kind = VerdictKind::TooMuchStrength;
        return v;
    }
    // Cells filled by their presets need nothing and are not in `start`, so they cannot be
    // reported. Cell 30 would be given as row 2, column 6 (30 / 12 and 30 % 12).
    const CellMask unreachable = puzzle.start.Any() & ~reach;
    if (!unreachable.Empty()) {
        v.kind = VerdictKind::CellStaysShort;
        const int cell = unreachable.First();
        v.row = cell / kColumns;
        v.column = cell % kColumns;
        return v;
    }
    if (puzzle.totalStrength < puzzle.totalNeed) {
        v.kind = VerdictKind::TooLittle;
        return v;
    }
    SolveLimits limits;
    // Two solutions already prove that there are several, so counting further would only cost
    // nodes.
    limits.solutionCap = 2;
    limits.nodeCap = nodeBudget;
    limits.stop = stop;
    const SolveResult solved = CountSolutions(puzzle, limits);
    v.nodes = solved.nodes;
    // Tested before the node cap, because two found solutions settle the matter even if the search
    // was cut short.
    if (solved.solutions >= 2)
        v.kind = VerdictKind::Several;
    else if (solved.hitNodeCap)
        v.kind = VerdictKind::Undecided;  // one found may still have a twin
    else
        v.kind = solved.solutions == 1 ? VerdictKind::Unique : VerdictKind::NoSolution;
    return v;
}

std::string_view VerdictTerm(VerdictKind kind) {
    switch (kind) {
        case VerdictKind::Unique:
            return "Verdict Unique";
        case VerdictKind::Several:
            return "Verdict Several";
        case VerdictKind::NoSolution:
            return "Verdict No Solution";
        case VerdictKind::Undecided:
            return "Verdict Undecided";
        case VerdictKind::NoBoard:
            return "Verdict No Board";
        case VerdictKind::NoBlocks:
            return "Verdict No Blocks";
        case VerdictKind::BlockNeverFits:
            return "Verdict Block Never Fits";
        case VerdictKind::TooMuchStrength:
            return "Verdict Too Much Strength";
        case VerdictKind::TooLittle:
            return "Verdict Too Little";
        case VerdictKind::CellStaysShort:
            return "Verdict Cell Stays Short";
    }
    return "Verdict Undecided";
}

}  // namespace vemo::tools
