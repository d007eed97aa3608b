/*
 * Looks up block and map colours in hand-made palettes, then checks the shipped palettes by
 * measured lightness. A lookup takes no set as an argument: it reads the selected index from
 * VemoData at each call, so a test picks a set by assigning that index first. The index outlives a
 * test, which is why the fixture resets the runtime state both before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board/BlockColor.h"
#include "board/BlockColorCopy.h"
#include "board/MapColor.h"
#include "board/PaletteText.h"
#include "core/GameError.h"
#include "core/VemoData.h"

namespace vemo {
namespace {

using engine::Color;

class PaletteTest : public ::testing::Test {
protected:
    PaletteTest() { VemoData::ResetRuntimeState(); }
    ~PaletteTest() override { VemoData::ResetRuntimeState(); }
};

TEST_F(PaletteTest, BlockLookupTakesTheFirstEntryOfTheSelectedSet) {
    BlockColor palette;
    palette.ColorSetList = {
        ColorSet{{{Block::STEP1, Color{1, 0, 0, 1}}}},
        ColorSet{{{Block::STEP3, Color{0, 0, 1, 0.5f}},
                  {Block::STEP2, Color{0, 1, 0, 1}},
                  {Block::STEP2, Color{0, 0.5f, 0, 1}}}},
    };
    VemoData::SelectedColorSet = 1;
    // STEP2 is listed twice in set 1; the first entry wins.
    EXPECT_EQ(palette.ColorSelect(Block::STEP2), (Color{0, 1, 0, 1}));
    EXPECT_EQ(palette.ColorSelect(Block::STEP3), (Color{0, 0, 1, 0.5f}));  // alpha as stored
    // STEP1 exists in set 0 but not here: a lookup does not fall back to another set.
    EXPECT_THROW(palette.ColorSelect(Block::STEP1), GameError);
    VemoData::SelectedColorSet = 0;
    EXPECT_EQ(palette.ColorSelect(Block::STEP1), (Color{1, 0, 0, 1}));
    VemoData::SelectedColorSet = 2;
    EXPECT_THROW(palette.ColorSelect(Block::STEP1), GameError);
    VemoData::SelectedColorSet = -1;
    EXPECT_THROW(palette.ColorSelect(Block::STEP1), GameError);
}

TEST_F(PaletteTest, MapLookupFollowsNightModeAtEveryCall) {
    MapColor palette;
    palette.MapColorSetList = {
        MapColorSet{{{Map::BG, Color{1, 1, 1, 1}}, {Map::BG, Color{0.5f, 0.5f, 0.5f, 1}}}},
        MapColorSet{{{Map::STEP0, Color{0.2f, 0.2f, 0.2f, 1}}, {Map::BG, Color{0, 0, 0, 1}}}},
    };
    EXPECT_EQ(palette.ColorSelect(Map::BG), (Color{1, 1, 1, 1}));
    VemoData::SelectedMapColor = 1;
    // BG is the second entry of this set, so the match is by role and not by position.
    EXPECT_EQ(palette.ColorSelect(Map::BG), (Color{0, 0, 0, 1}));
    EXPECT_THROW(palette.ColorSelect(Map::OUTLINE), GameError);
}

TEST_F(PaletteTest, TheFirstPaletteServesTheRun) {
    {
        BlockColor first;
        BlockColor second;
        EXPECT_TRUE(first.Register());
        EXPECT_FALSE(second.Register());
        EXPECT_EQ(BlockColor::instance, &first);
        MapColor map;
        EXPECT_TRUE(map.Register());
        EXPECT_EQ(MapColor::instance, &map);
    }
    // Both globals are cleared as the registered palettes leave scope, so no pointer to a dead
    // object remains.
    EXPECT_EQ(BlockColor::instance, nullptr);
    EXPECT_EQ(MapColor::instance, nullptr);
}

TEST_F(PaletteTest, CopyGivesEverySetTheNinthColourOfSetZero) {
    BlockColor palette;
    palette.Register();
    // Red names the set and green the entry, so a copied colour shows its source: entry 8 of set 1
    // turns from (0.2, 0.8, 0) to (0.1, 0.8, 0).
    const auto set = [](float shade, size_t n) {
        ColorSet s;
        for (size_t i = 0; i < n; ++i) {
            s.colorData.push_back({Block::STEP1, Color{shade, static_cast<float>(i) / 10, 0, 1}});
        }
        return s;
    };
    palette.ColorSetList = {set(0.1f, 9), set(0.2f, 10), set(0.3f, 4)};
    // The copy is handed no palette; it works on the registered one.
    BlockColorCopy{}.Start();
    EXPECT_EQ(palette.ColorSetList[1].colorData[8].color,
              palette.ColorSetList[0].colorData[8].color);
    EXPECT_EQ(palette.ColorSetList[1].colorData[9].color.r, 0.2f);  // only the ninth
    EXPECT_EQ(palette.ColorSetList[2].colorData.size(), 4u);        // too short: untouched
}

TEST_F(PaletteTest, PaletteTextErrorsNameTheLine) {
    // In turn: a colour before any set line, five digits, and digits that are not hexadecimal.
    EXPECT_THROW(ParsePaletteText("STEP1 FFFFFF\n", "p"), GameError);
    EXPECT_THROW(ParsePaletteText("set A\nSTEP1 FFFFF\n", "p"), GameError);
    EXPECT_THROW(ParsePaletteText("set A\nSTEP1 GGGGGG\n", "p"), GameError);
    try {
        ParsePaletteText("# c\nset A\n\nSTEP1\n", "p");
        FAIL();
    } catch (const GameError& e) {
        EXPECT_NE(std::string(e.what()).find("line 4"), std::string::npos) << e.what();
    }
    // The carriage returns are dropped, and the last two of eight digits are alpha: 80 is 128 of
    // 255.
    const auto sets = ParsePaletteText("set A\r\nSTEP2 FF000080\r\n", "p");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_NEAR(sets[0].entries[0].color.a, 128.0f / 255.0f, 1e-6);
}

// WCAG contrast ratio of two colours' relative luminance.
double Luminance(const Color& c) {
    // Undoes the sRGB curve, as the weights below apply to linear light.
    const auto ch = [](float v) {
        return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b);
}
double Contrast(const Color& a, const Color& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter: 1 for equal
    // colours, 1.05 / 0.05 = 21 for white and black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(PaletteTest, ShippedColoursAreToldApartByLightnessAlone) {
    BlockColor blocks;
    blocks.LoadFrom();
    MapColor map;
    map.LoadFrom();
    ASSERT_EQ(blocks.ColorSetList.size(), 10u);
    ASSERT_EQ(map.MapColorSetList.size(), 2u);
    std::vector<Color> boardColours;  // STEP0 and BG, day and night
    for (int m = 0; m < 2; ++m) {
        VemoData::SelectedMapColor = m;
        for (Map role : {Map::STEP0, Map::BG, Map::OUTLINE, Map::OUTLINE_BLOCK}) {
            EXPECT_NO_THROW(map.ColorSelect(role));
        }
        // Fills indexes 0 and 1 by day, 2 and 3 by night; the checks below rely on that order.
        boardColours.push_back(map.ColorSelect(Map::STEP0));
        boardColours.push_back(map.ColorSelect(Map::BG));
    }
    // Night is dark around the board: its background stays dim. Its empty
    // cells stay light, so that against them a fuller strength stands out
    // more, as by day (BoardContrast in the play tests measures that).
    EXPECT_GT(Luminance(boardColours[2]), 0.6);
    EXPECT_LT(Luminance(boardColours[3]), 0.05);
    for (int s = 0; s < 10; ++s) {
        SCOPED_TRACE("set " + std::to_string(s));
        VemoData::SelectedColorSet = s;
        EXPECT_GE(blocks.ColorSetList[static_cast<size_t>(s)].colorData.size(), 9u);
        const Color c1 = blocks.ColorSelect(Block::STEP1);
        const Color c2 = blocks.ColorSelect(Block::STEP2);
        const Color c3 = blocks.ColorSelect(Block::STEP3);
        // Each step darker than the one before, clearly.
        EXPECT_GT(Luminance(c1), Luminance(c2));
        EXPECT_GT(Luminance(c2), Luminance(c3));
        // Contrast ratios multiply along the chain, so STEP1 against STEP3 is at least 1.8 x 1.8 =
        // 3.24.
        EXPECT_GE(Contrast(c1, c2), 1.8);
        EXPECT_GE(Contrast(c2, c3), 1.8);
        for (const Color& board : boardColours) {
            for (const Color& step : {c1, c2, c3}) {
                EXPECT_GE(Contrast(step, board), 1.5);
            }
        }
        // The full step is a saturated colour, not a grey.
        const float hi = std::max({c3.r, c3.g, c3.b});
        const float lo = std::min({c3.r, c3.g, c3.b});
        // The spread as a share of the brightest channel: (0.2, 0.4, 0.8) gives 0.75. Pure black
        // would be 0 / 0, which fails the comparison.
        EXPECT_GT((hi - lo) / hi, 0.5f);
    }
}

}  // namespace
}  // namespace vemo
