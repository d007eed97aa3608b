#include "board/LevelCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/GameError.h"

namespace vemo {
namespace {

constexpr const char* kExample =
    "3 2 4 4\n1 1 1 1 1 1\n0 0 0 0 0 0\n1\n0 STEP3 2 3 3 2 10 0 6\n0 0 0 1 0 2 1 0 1 1 1 2\n";

// Two blocks on an L-shaped board with presets, so every part of the layout
// (presets, several blocks, masks with holes) is in the code.
constexpr const char* kPresets =
    "5 1 7 3\n1 1 0 1 1 1 1 1 1\n2 0 0 0 1 0 0 0 3\n2\n"
    "0 STEP1 2 2 5 1 12 0 3\n0 0 1 0 1 1\n1 STEP2 3 2 5 2 15 4 4\n0 0 1 0 1 1 2 1\n";

std::string Decoded(const std::string& code) {
    const LevelCodeResult r = DecodeLevelCode(code);
    EXPECT_TRUE(r.level) << code << ": " << r.detail;
    return r.level ? FormatLevelText(*r.level) : std::string();
}

// The code's characters with the separators taken out, and put back.
std::string Bare(const std::string& code) {
    std::string out;
    std::copy_if(code.begin(), code.end(), std::back_inserter(out),
                 [](char c) { return c != '-'; });
    return out;
}

TEST(LevelCode, EveryShippedLevelComesBackIdentical) {
    std::vector<size_t> lengths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VEMO_LEVELS_DIR)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const LevelLayout level = ParseLevel(text.str(), entry.path().string());
        const std::string code = EncodeLevelCode(level);
        const LevelCodeResult back = DecodeLevelCode(code);
        ASSERT_TRUE(back.level) << entry.path() << ": " << back.detail;
        // The whole grids, not only the box, and every block field and cell.
        EXPECT_EQ(back.level->shape, level.shape) << entry.path();
        EXPECT_EQ(back.level->preset, level.preset) << entry.path();
        EXPECT_EQ(FormatLevelText(*back.level), FormatLevelText(level)) << entry.path();
        lengths.push_back(Bare(code).size());
    }
    ASSERT_EQ(lengths.size(), 800u);
    std::sort(lengths.begin(), lengths.end());
    std::cout << "level codes: median " << lengths[lengths.size() / 2] << ", longest "
              << lengths.back() << " characters (without separators)\n";
}

TEST(LevelCode, ReadsWhatPeopleTypeForTheSameCode) {
    const std::string code = EncodeLevelCode(ParseLevel(kPresets, "presets"));
    EXPECT_EQ(Decoded(code), kPresets);
    std::string lower = code;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    EXPECT_EQ(Decoded(lower), kPresets);
    EXPECT_EQ(Decoded(Bare(code)), kPresets);
    std::string spaced = code;
    std::replace(spaced.begin(), spaced.end(), '-', ' ');
    EXPECT_EQ(Decoded(spaced), kPresets);
    // Look-alike letters read as the digits they resemble.
    std::string alike = Bare(code);
    for (char& c : alike) {
        if (c == '1')
            c = 'l';
        else if (c == '0')
            c = 'O';
    }
    EXPECT_EQ(Decoded(alike), kPresets);
}

// A code with one character replaced by another of the alphabet.
std::string WithCharacter(std::string code, size_t at, char c) {
    code[at] = c;
    return code;
}

TEST(LevelCode, RefusesBadCodesWithTheirReason) {
    const std::string good = Bare(EncodeLevelCode(ParseLevel(kExample, "example")));
    const std::string presets = Bare(EncodeLevelCode(ParseLevel(kPresets, "presets")));
    const size_t middle = good.size() / 2;
    const char other = good[middle] == 'Z' ? 'Y' : 'Z';
    struct Case {
        const char* name;
        std::string code;
        LevelCodeProblem problem;
    };
    const std::vector<Case> cases = {
        {"empty", "", LevelCodeProblem::Empty},
        {"only separators", "-- -", LevelCodeProblem::Empty},
        {"enormous", std::string(MaxLevelCodeChars + 1, '0'), LevelCodeProblem::TooLong},
        {"a letter no code uses", WithCharacter(good, middle, 'U'), LevelCodeProblem::BadCharacter},
        {"punctuation", good + "!", LevelCodeProblem::BadCharacter},
        {"a NUL byte", good + std::string(1, '\0'), LevelCodeProblem::BadCharacter},
        {"UTF-8", good + "\xc3\xa9", LevelCodeProblem::BadCharacter},
        {"a few characters", good.substr(0, 4), LevelCodeProblem::Cut},
        {"cut in the blocks", presets.substr(0, presets.size() / 2), LevelCodeProblem::Cut},
        {"one character changed", WithCharacter(good, middle, other), LevelCodeProblem::Changed},
        {"checksum changed", WithCharacter(good, good.size() - 2, other),
         LevelCodeProblem::Changed},
        {"one character more", good + "0", LevelCodeProblem::Changed},
        {"two codes run together", good + presets, LevelCodeProblem::Changed},
    };
    for (const Case& c : cases) {
        const LevelCodeResult r = DecodeLevelCode(c.code);
        EXPECT_FALSE(r.level) << c.name;
        EXPECT_EQ(r.problem, c.problem) << c.name << ": " << r.detail;
        EXPECT_FALSE(LevelCodeMessage(r.problem).empty());
        // What is shown to people never carries the code's raw bytes.
        EXPECT_EQ(r.detail.find('\0'), std::string::npos) << c.name;
    }
}

// A well-formed code around any bytes: version, body and a matching CRC, as a
// newer game or a hostile sender would make one.
std::string CodeOfBytes(std::vector<uint8_t> bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1u) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(crc >> shift));
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::string code;
    uint32_t buffer = 0;
    int held = 0;
    for (uint8_t b : bytes) {
        buffer = (buffer << 8) | b;
        held += 8;
        while (held >= 5) {
            code += alphabet[(buffer >> (held - 5)) & 31u];
            held -= 5;
        }
    }
    if (held > 0)
        code += alphabet[(buffer << (5 - held)) & 31u];
    return code;
}

TEST(LevelCode, RefusesCodesThatCheckOutButHoldNoLevel) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        LevelCodeProblem problem;
    };
    // Bits after the version: rowMin 5, columnMin 4, rowMax 5, columnMax 4.
    const std::vector<Case> cases = {
        {"a newer version", {2, 0, 0, 0, 0, 0}, LevelCodeProblem::NewerVersion},
        {"the last version there can be", {255}, LevelCodeProblem::NewerVersion},
        {"version 0", {0, 0, 0, 0}, LevelCodeProblem::NotALevel},
        // rowMin 31 lies beyond row 19.
        {"a box outside the grid", {1, 0xF8, 0, 0, 0, 0}, LevelCodeProblem::NotALevel},
        // rowMin 5 above rowMax 0.
        {"a box upside down", {1, 0x28, 0, 0, 0, 0}, LevelCodeProblem::NotALevel},
        // A one-cell box, no presets, then the level stops before its count.
        {"a level that ends early", {1, 0, 0, 0}, LevelCodeProblem::NotALevel},
        // A one-cell board with no blocks, then a stray byte.
        {"bytes after the level", {1, 0, 0, 0, 0, 0xFF}, LevelCodeProblem::NotALevel},
    };
    for (const Case& c : cases) {
        const LevelCodeResult r = DecodeLevelCode(CodeOfBytes(c.bytes));
        EXPECT_FALSE(r.level) << c.name;
        EXPECT_EQ(r.problem, c.problem) << c.name << ": " << r.detail;
    }
    // The smallest level there is: one board cell, no blocks (18 box bits,
    // 1 shape bit, no presets, count 0, padding: four bytes after the version).
    const LevelCodeResult one = DecodeLevelCode(CodeOfBytes({1, 0, 0, 0x20, 0}));
    ASSERT_TRUE(one.level) << one.detail;
    EXPECT_EQ(one.level->shape[0][0], 1);
    EXPECT_EQ(one.level->numBlock, 0);
}

TEST(LevelCode, LevelsNoCodeCanHoldAreRefusedWhenEncoding) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a shape value 2", "0 0 0 0\n2\n0\n0\n"},
        {"a preset of 4", "0 0 0 0\n1\n4\n0\n"},
        {"blocks numbered out of order", "0 0 0 0\n1\n0\n1\n3 STEP3 1 1 0 0 5 0 1\n0 0\n"},
        {"cells out of order", "0 0 0 1\n1 1\n0 0\n1\n0 STEP3 1 2 0 0 5 0 2\n0 1 0 0\n"},
        {"a cell twice", "0 0 0 1\n1 1\n0 0\n1\n0 STEP3 1 2 0 0 5 0 2\n0 0 0 0\n"},
        {"a cell outside its rectangle", "0 0 0 1\n1 1\n0 0\n1\n0 STEP3 1 1 0 0 5 0 1\n0 1\n"},
    };
    for (const Case& c : cases)
        EXPECT_THROW(EncodeLevelCode(ParseLevel(c.text, c.name)), GameError) << c.name;
}

}  // namespace
}  // namespace vemo
