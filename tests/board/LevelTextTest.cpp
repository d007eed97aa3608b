/*
 * Checks the reader and writer of the level text format. The text holds the box bounds, the shape,
 * the presets and a block count, each on its own line, then two lines per block. Accepted variants
 * are compared by writing the parsed layout back out, which relies on the writer reproducing the
 * worked example exactly. Broken texts must throw a LevelError that names the resource, the line
 * and the field, and the last test pins what a caller's layout holds after such an error.
 */
#include "board/LevelText.h"

#include <gtest/gtest.h>

#include "board/LevelError.h"

namespace vemo {
namespace {

// The box covers rows 3 to 4 and columns 2 to 4, hence six shape and six preset numbers. The block
// line reads: id 0, strength, 2 rows by 3 columns, fit position (3, 2), start position (10, 0), 6
// cells. The last line holds those cells as row and column pairs.
constexpr const char* kExample =
    "3 2 4 4\n1 1 1 1 1 1\n0 0 0 0 0 0\n1\n0 STEP3 2 3 3 2 10 0 6\n0 0 0 1 0 2 1 0 1 1 1 2\n";

TEST(LevelText, ResourceNamesPerPackAndAboveJourney) {
    EXPECT_EQ(LevelResourceName(LevelPack::JOY, 1), "Levels/1Joy/1");
    EXPECT_EQ(LevelResourceName(LevelPack::RELAX, 17), "Levels/2Relax/17");
    EXPECT_EQ(LevelResourceName(LevelPack::HAPPY, 100), "Levels/3Happy/100");
    EXPECT_EQ(LevelResourceName(LevelPack::DELIGHT, 5), "Levels/4Delight/5");
    EXPECT_EQ(LevelResourceName(LevelPack::JOURNEY, 200), "Levels/5Journey/200");
    // A pack value above JOURNEY falls back to the Journey folder instead of failing.
    EXPECT_EQ(LevelResourceName(static_cast<LevelPack>(7), 3), "Levels/5Journey/3");
}

TEST(LevelText, TheWorkedExampleMapsEveryField) {
    const LevelLayout level = ParseLevel(kExample, "example");
    EXPECT_EQ(level.rowMin, 3);
    EXPECT_EQ(level.columnMin, 2);
    EXPECT_EQ(level.rowMax, 4);
    EXPECT_EQ(level.columnMax, 4);
    // The grids are indexed by absolute row and column, not by offset into the box, so the first
    // shape number lands at [3][2]. Row 5 lies just below the box and stays 0.
    EXPECT_EQ(level.shape[3][2], 1);
    EXPECT_EQ(level.shape[4][4], 1);
    EXPECT_EQ(level.shape[5][4], 0);
    EXPECT_EQ(level.numBlock, 1);
    ASSERT_EQ(level.blocks.size(), 1u);
    const BlockData& b = level.blocks[0];
    EXPECT_EQ(b.blockColor, Block::STEP3);
    EXPECT_EQ(b.Value, 3);
    EXPECT_EQ(b.sizeRow, 2);
    EXPECT_EQ(b.sizeColumn, 3);
    EXPECT_EQ(b.fitPositionRow, 3);
    EXPECT_EQ(b.fitPositionColumn, 2);
    EXPECT_EQ(b.initialPositionRow, 10);
    EXPECT_EQ(b.initialPositionColumn, 0);
    // The current position begins at the start position, not at the fit position.
    EXPECT_EQ(b.PositionRow, 10);
    EXPECT_EQ(b.PositionColumn, 0);
    ASSERT_EQ(b.singleBlockList.size(), 6u);
    ASSERT_EQ(b.shadowBlockList.size(), 6u);
    ASSERT_EQ(b.hintBlockList.size(), 6u);
    // Cells are offsets inside the block's own rectangle, listed row by row. With 3 columns, i = 4
    // is row 1, column 1. The shadow and hint lists carry the same offsets.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(b.singleBlockList[i].rowId, static_cast<int>(i / 3));
        EXPECT_EQ(b.singleBlockList[i].columnId, static_cast<int>(i % 3));
        EXPECT_EQ(b.shadowBlockList[i].rowId, b.singleBlockList[i].rowId);
        EXPECT_EQ(b.hintBlockList[i].columnId, b.singleBlockList[i].columnId);
    }
    // The writer gives back the same text.
    EXPECT_EQ(FormatLevelText(level), kExample);
}

struct GoodCase {
    const char* name;
    std::string text;
    std::string sameAs;  // another text that must load identically ("" = none)
};

TEST(LevelText, AcceptedVariantsLoadAsTheirPlainForm) {
    const std::string plain = kExample;
    // The search resumes behind the inserted text. Turning "\n" into "\r\n" would otherwise find
    // the newline it has just put in and never end.
    auto replaceAll = [](std::string s, const std::string& from, const std::string& to) {
        for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) {
            s.replace(p, from.size(), to);
        }
        return s;
    };
    // A numeric strength counts from 0, so 2 stands for STEP3. In the last row "\n1\n" matches
    // only the count line, the one line that is a lone 1.
    const GoodCase cases[] = {
        {"CR line ends", replaceAll(plain, "\n", "\r"), plain},
        {"CR LF line ends", replaceAll(plain, "\n", "\r\n"), plain},
        {"no final line end", plain.substr(0, plain.size() - 1), plain},
        {"trailing space on shape and preset lines",
         "3 2 4 4\n1 1 1 1 1 1 \n0 0 0 0 0 0 \n1\n0 STEP3 2 3 3 2 10 0 6\n0 0 0 1 0 2 1 0 1 1 1 "
         "2\n",
         plain},
        {"trailing spaces on every line and blank lines at the end",
         "3 2 4 4 \n1 1 1 1 1 1  \n0 0 0 0 0 0 \n1 \n0 STEP3 2 3 3 2 10 0 6 \n"
         "0 0 0 1 0 2 1 0 1 1 1 2 \n\n \t\n",
         plain},
        {"numeric strength name", replaceAll(plain, "STEP3", "2"), plain},
        {"byte order mark", "\xEF\xBB\xBF" + plain, plain},
        {"count line with white space around", replaceAll(plain, "\n1\n", "\n  1\t \n"), plain},
    };
    const LevelLayout expected = ParseLevel(plain, "plain");
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LevelLayout got = ParseLevel(c.text, c.name);
        // Layouts are compared through the writer, so a difference shows up as readable text.
        EXPECT_EQ(FormatLevelText(got), FormatLevelText(expected));
    }
}

TEST(LevelText, EdgeShapesOfTheFile) {
    // A single-position box: one field on each grid line.
    const LevelLayout single = ParseLevel("5 6 5 6\n1\n2\n1\n0 1 1 1 5 6 10 0 1\n0 0\n", "one");
    EXPECT_EQ(single.shape[5][6], 1);
    EXPECT_EQ(single.preset[5][6], 2);
    // The second field of the block line is the numeric strength 1, which is STEP2.
    EXPECT_EQ(single.blocks.at(0).blockColor, Block::STEP2);
    // No blocks: the count line holds 0 and nothing follows it.
    const LevelLayout empty = ParseLevel("0 0 0 1\n1 1\n3 3\n0", "empty");
    // The text ends straight after the 0, without a line end.
    EXPECT_EQ(empty.numBlock, 0);
    EXPECT_TRUE(empty.blocks.empty());
    // Numeric names for all three steps.
    const LevelLayout steps = ParseLevel(
        "0 0 0 0\n1\n0\n3\n0 0 1 1 0 0 9 0 1\n0 0\n1 1 1 1 0 0 9 2 1\n0 0\n2 STEP1 1 1 0 0 9 4 "
        "1\n0 0\n",
        "steps");
    ASSERT_EQ(steps.blocks.size(), 3u);
    // Numbers 0 and 1 give the values 1 and 2. The third block uses the name STEP1, so names and
    // numbers may be mixed in one level.
    EXPECT_EQ(steps.blocks[0].Value, 1);
    EXPECT_EQ(steps.blocks[1].Value, 2);
    EXPECT_EQ(steps.blocks[2].Value, 1);
}

struct BrokenCase {
    const char* name;
    const char* text;
    int line;
    const char* field;  // the error's field starts with this
};

TEST(LevelText, BrokenFilesNameTheLineAndTheField) {
    const BrokenCase cases[] = {
        {"empty file", "", 1, "bounds"},
        {"short bounds line", "0 0 1\n", 1, "MapColumnMax"},
        {"row bound past the grid", "0 0 20 3\n", 1, "MapRowMax"},
        {"column bound past the grid", "0 0 1 12\n", 1, "MapColumnMax"},
        {"negative bound", "-1 0 1 1\n", 1, "MapRowMin"},
        {"box upside down", "5 0 4 3\n", 1, "MapRowMax"},
        {"shape not a number", "0 0 0 1\n1 x\n", 2, "shape of (0, 1)"},
        {"two spaces make an empty field", "0 0 0 1\n1  1\n", 2, "shape of (0, 1)"},
        {"shape value other than 0 or 1", "0 0 0 1\n1 2\n", 2, "shape of (0, 1)"},
        {"short preset line", "0 0 0 1\n1 1\n0\n", 3, "preset strength of (0, 1)"},
        {"preset above 3", "0 0 0 1\n1 1\n0 4\n", 3, "preset strength of (0, 1)"},
        {"number with a decimal point", "0 0 0 1\n1 1\n0 1.0\n", 3, "preset strength"},
        {"missing count line", "0 0 0 1\n1 1\n0 0\n", 4, "block count"},
        {"count not a number", "0 0 0 1\n1 1\n0 0\ntwo\n", 4, "block count"},
        {"negative count", "0 0 0 1\n1 1\n0 0\n-1\n", 4, "block count"},
        {"missing block line", "0 0 0 1\n1 1\n0 0\n1\n", 5, "block 0"},
        {"unknown strength name", "0 0 0 1\n1 1\n0 0\n1\n0 STEP4 1 1 0 0 5 0 1\n0 0\n", 5,
         "block 0 strength"},
        {"strength name in lower case", "0 0 0 1\n1 1\n0 0\n1\n0 step1 1 1 0 0 5 0 1\n0 0\n", 5,
         "block 0 strength"},
        {"strength number 3", "0 0 0 1\n1 1\n0 0\n1\n0 3 1 1 0 0 5 0 1\n0 0\n", 5,
         "block 0 strength"},
        {"short block line", "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 1 1 0 0 5 0\n0 0\n", 5,
         "block 0 cell count"},
        {"blocks out of order", "0 0 0 1\n1 1\n0 0\n1\n1 STEP1 1 1 0 0 5 0 1\n0 0\n", 5,
         "block 0 blockId"},
        {"start row past the grid", "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 1 1 0 0 20 0 1\n0 0\n", 5,
         "block 0 initialPositionRow"},
        {"missing cell line", "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 1 1 0 0 5 0 1\n", 6, "block 0 cells"},
        {"short cell line", "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 1 2 0 0 5 0 2\n0 0 0\n", 6,
         "block 0 cell 1 column offset"},
        {"cell outside its rectangle", "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 1 1 0 0 5 0 1\n0 1\n", 6,
         "block 0 cell 0 column offset"},
        {"cell off the grid at the start",
         "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 2 1 0 0 19 0 2\n0 0 1 0\n", 6, "block 0 cell 1"},
        {"cell off the grid at the fit", "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 1 2 0 11 5 0 2\n0 0 0 1\n",
         6, "block 0 cell 1"},
        {"cell one row past the bottom at the fit",
         "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 2 1 19 0 5 0 2\n0 0 1 0\n", 6, "block 0 cell 1"},
        {"a board with no cells", "0 0 0 1\n0 0\n0 0\n0\n", 2, "shape"},
        {"a cell listed twice", "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 1 2 0 0 5 0 2\n0 0 0 0\n", 6,
         "block 0 cell 1"},
        {"a rectangle past the grid's right edge at the start",
         "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 1 2 0 0 5 11 1\n0 0\n", 5, "block 0"},
        {"a rectangle past the grid's bottom at the fit",
         "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 2 1 19 0 5 0 1\n0 0\n", 5, "block 0"},
        // A field or a line more than the level needs is a broken or mixed-up
        // file, not something to skip.
        {"a fifth bound", "0 0 0 1 9\n1 1\n0 0\n0\n", 1, "bounds"},
        {"a shape field past the box", "0 0 0 1\n1 1 7\n0 0\n0\n", 2, "shape"},
        {"a preset field past the box", "0 0 0 1\n1 1\n0 0 x\n0\n", 3, "preset strength"},
        {"a second number on the count line", "0 0 0 1\n1 1\n0 0\n0 2\n", 4, "block count"},
        {"a tenth field on a block line",
         "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 1 1 0 0 5 0 1 extra\n0 0\n", 5, "block 0"},
        {"a cell pair more than the count",
         "0 0 0 1\n1 1\n0 0\n1\n0 STEP1 1 1 0 0 5 0 1\n0 0 5 5\n", 6, "block 0 cells"},
        {"text after the last block", "0 0 0 1\n1 1\n0 0\n0\n\nanything\n", 6, "end of the level"},
        {"second block broken",
         "0 0 0 1\n1 1\n0 0\n2\n0 STEP1 1 1 0 0 5 0 1\n0 0\n1 STEP1 1 1 0 1 5 2 x\n", 7,
         "block 1 cell count"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ParseLevel(c.text, "Levels/1Joy/9");
            // Reached only when the parser accepts the text. It does not stop the test, so the
            // remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const LevelError& e) {
            EXPECT_EQ(e.resource(), "Levels/1Joy/9");
            EXPECT_EQ(e.line(), c.line) << e.what();
            // Searching backwards from position 0 can only match at the very start, which makes
            // this a prefix test. "block 0 cell 1" therefore also accepts "block 0 cell 1 column
            // offset".
            EXPECT_EQ(e.field().rfind(c.field, 0), 0u) << e.what();
            // The message itself must name the level, so a log line is enough to find the file.
            EXPECT_NE(std::string(e.what()).find("Levels/1Joy/9"), std::string::npos);
        }
    }
}

TEST(LevelText, WhatWasReadBeforeAnErrorStays) {
    LevelLayout level;
    const char* text =
        "0 0 0 1\n1 1\n0 2\n2\n0 STEP1 1 1 0 0 5 0 1\n0 0\n1 STEP9 1 1 0 1 5 2 1\n0 0\n";
    // Unlike ParseLevel, which returns a layout only on success, this call fills the caller's
    // layout through Target() as it reads. The text is good up to the unknown strength STEP9 of
    // block 1.
    EXPECT_THROW(ParseLevelText(text, "partial", level.Target()), LevelError);
    EXPECT_EQ(level.rowMax, 0);
    EXPECT_EQ(level.columnMax, 1);
    EXPECT_EQ(level.preset[0][1], 2);
    // The count is stored as soon as its line is read. After an error it can exceed the number of
    // blocks, here 2 against 1, so it must not be used to index them.
    EXPECT_EQ(level.numBlock, 2);
    ASSERT_EQ(level.blocks.size(), 1u);  // the broken block is not added
    EXPECT_EQ(level.blocks[0].initialPositionRow, 5);
}

}  // namespace
}  // namespace vemo
