// What the level editor tells its maker about a level: whether it breaks one
// of the rules every level keeps (a block that can never fit, more strength
// than the board needs, a cell that stays short), and otherwise whether it can
// be cleared and in how many ways, found by the solver within a budget.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "board/LevelText.h"

namespace vemo::tools {

enum class VerdictKind {
    Unique,           // exactly one way to clear it
    Several,          // more than one way
    NoSolution,       // every rule holds, but no arrangement clears it
    Undecided,        // the budget ran out before an answer
    NoBoard,          // no board cell at all
    NoBlocks,         // a board but no block
    BlockNeverFits,   // `blockId` fits nowhere on the board
    TooMuchStrength,  // the blocks hold more strength than the board needs
    TooLittle,        // the blocks hold less than the board needs
    CellStaysShort,   // no block can reach cell (`row`, `column`)
};

struct Verdict {
    VerdictKind kind = VerdictKind::NoBoard;
    int blockId = -1;
    int row = -1;
    int column = -1;
    int totalNeed = 0;      // what the board needs, in strength units
    int totalStrength = 0;  // what the blocks hold
    int64_t nodes = 0;      // solver states visited

    bool Clearable() const { return kind == VerdictKind::Unique || kind == VerdictKind::Several; }
};

// The editor's budget for one verdict: well under a second of search.
inline constexpr int64_t VerdictNodeBudget = 400'000;
// Where the verdict runs on the main thread instead (the browser has no
// threads), it must answer within one frame's share of time: at most about
// 50 ms of search in the browser, some 20 ms natively (~2,300 nodes a ms).
inline constexpr int64_t InlineVerdictNodeBudget = 50'000;
constexpr int64_t VerdictBudget(bool onWorkerThread) {
    return onWorkerThread ? VerdictNodeBudget : InlineVerdictNodeBudget;
}

// `stop`, when given and set (from another thread), ends the search early:
// the verdict is then Undecided.
Verdict JudgeLevel(const LevelLayout& level, int64_t nodeBudget = VerdictNodeBudget,
                   const std::atomic<bool>* stop = nullptr);

// The translation term of a verdict ("Verdict Unique", ...).
std::string_view VerdictTerm(VerdictKind kind);

}  // namespace vemo::tools
