#include "tools/LevelVerdict.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/tools/LevelBuilder.h"

namespace vemo::tools {
namespace {

using test::MakeLevel;

TEST(LevelVerdict, NamesTheRuleABrokenLevelBreaksOrHowItClears) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        std::vector<test::BlockSpec> blocks;
        VerdictKind kind;
        int blockId = -1;
        int row = -1;
        int column = -1;
    };
    const std::vector<Case> cases = {
        {"one block, one way", {"oo"}, {{3, 1, 2}}, VerdictKind::Unique},
        {"the long block left or right", {"ooo"}, {{3, 1, 1}, {3, 1, 2}}, VerdictKind::Several},
        // Sums and reach are right, but a row and a column always cross.
        {"crossing blocks", {"oo", "oo"}, {{3, 1, 2}, {3, 2, 1}}, VerdictKind::NoSolution},
        {"no board", {"."}, {{3, 1, 1}}, VerdictKind::NoBoard},
        {"no blocks", {"o"}, {}, VerdictKind::NoBlocks},
        {"a block longer than the board",
         {"oo"},
         {{1, 1, 1}, {3, 1, 3}},
         VerdictKind::BlockNeverFits,
         1},
        // The full cell takes nothing more, so the pair has no room.
        {"a block over a full preset", {"3o"}, {{1, 1, 2}}, VerdictKind::BlockNeverFits, 0},
        {"too much strength", {"oo"}, {{3, 1, 2}, {1, 1, 1}}, VerdictKind::TooMuchStrength},
        // The left cell needs 1; the only block is a 3.
        {"a cell no block reaches", {"2o"}, {{3, 1, 1}}, VerdictKind::CellStaysShort, -1, 0, 0},
        {"too little strength", {"oo"}, {{3, 1, 1}}, VerdictKind::TooLittle},
    };
    for (const Case& c : cases) {
        const Verdict v = JudgeLevel(MakeLevel(c.board, c.blocks));
        EXPECT_EQ(v.kind, c.kind) << c.name << ": " << VerdictTerm(v.kind);
        EXPECT_EQ(v.blockId, c.blockId) << c.name;
        EXPECT_EQ(v.row, c.row) << c.name;
        EXPECT_EQ(v.column, c.column) << c.name;
        EXPECT_EQ(v.Clearable(), c.kind == VerdictKind::Unique || c.kind == VerdictKind::Several)
            << c.name;
    }
}

TEST(LevelVerdict, AnExhaustedBudgetIsNoAnswer) {
    // The crossing blocks have no solution, but the search is stopped first.
    const Verdict v = JudgeLevel(MakeLevel({"oo", "oo"}, {{3, 1, 2}, {3, 2, 1}}), 1);
    EXPECT_EQ(v.kind, VerdictKind::Undecided);
    EXPECT_FALSE(v.Clearable());
}

TEST(LevelVerdict, EveryVerdictIsWordedInTheSixLanguages) {
    std::ifstream in(VEMO_TERMS_FILE);
    std::stringstream text;
    text << in.rdbuf();
    for (int k = 0; k <= static_cast<int>(VerdictKind::CellStaysShort); ++k) {
        const std::string term(VerdictTerm(static_cast<VerdictKind>(k)));
        const size_t at = text.str().find("\n" + term + ",");
        ASSERT_NE(at, std::string::npos) << term;
        const std::string line = text.str().substr(at + 1, text.str().find('\n', at + 1) - at - 1);
        // The key and six non-empty columns (none of these texts has a quote
        // around a comma of its own, so the commas count the columns).
        size_t fields = 0;
        bool quoted = false;
        std::string field;
        for (char c : line + ",") {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                EXPECT_FALSE(field.empty()) << term << " column " << fields;
                field.clear();
                ++fields;
            } else {
                field += c;
            }
        }
        EXPECT_EQ(fields, 7u) << term;
    }
}

}  // namespace
}  // namespace vemo::tools
