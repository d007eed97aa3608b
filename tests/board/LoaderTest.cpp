/*
 * Writes small level files into a content folder of its own, loads them by number and checks what
 * lands in VemoData and in BlockList. The fixture publishes the palette and the block holder and
 * points the resources at that folder before a test runs, since a load goes through all three. The
 * pack in VemoData picks the subfolder, and scripted dice replace chance so that the chosen colour
 * set is known.
 */
#include "board/Loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "board/BlockColor.h"
#include "board/LevelError.h"
#include "core/BlockList.h"
#include "core/SecurePlayerPrefs.h"
#include "platform/engine/Resources.h"
#include "tests/core/CoreFixture.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

// Returns the numbers it is given, and records the ranges it was asked for.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(std::vector<int> values) : values_(std::move(values)) {}
    int Range(int lo, int hi) override {
        // The values repeat once used up, so one value answers any number of calls. The list must
        // not be empty, and a value is returned even if it lies outside lo and hi.
        asked.emplace_back(lo, hi);
        return values_.at(next_++ % values_.size());
    }
    std::vector<std::pair<int, int>> asked;

private:
    std::vector<int> values_;
    size_t next_ = 0;
};

class LoaderTest : public CoreFixture {
protected:
    LoaderTest() {
        palette.ColorSetList.resize(10);
        palette.Register();
        BlockList::instance = &holder;
        // One folder per test and process: ctest runs tests side by side.
        root = fs::path(VEMO_TEST_BINARY_DIR) /
               ("loader-content-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        engine::Resources::SetRoot(root);
    }
    ~LoaderTest() override {
        // holder is about to die with the fixture, so the global pointer to it goes first.
        BlockList::instance = nullptr;
        engine::Resources::SetRoot(fs::path(VEMO_SOURCE_DIR) / "content");
        // The error_code form keeps a failed cleanup from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void Write(const std::string& resource, const std::string& text) {
        const fs::path file = root / (resource + ".txt");
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed before the next statement
        // can load it.
        std::ofstream(file, std::ios::binary) << text;
    }

    BlockColor palette;
    BlockList holder;
    fs::path root;
    ScriptedRandom dice{{7}};
};

// The box is rows 3-4, columns 2-4, so each grid has six values in row order: the fourth shape
// value, 0, is (4, 2), and the sixth preset value, 2, is (4, 4).
TEST_F(LoaderTest, ReadsTheCurrentPacksFileIntoTheSharedState) {
    Write("Levels/2Relax/17",
          "3 2 4 4\n1 1 1 0 1 1\n0 1 0 0 0 2\n1\n0 STEP2 1 2 3 2 10 0 2\n0 0 0 1\n");
    SecurePlayerPrefs::SetInt(VemoData::NightMode, 1);
    VemoData::CurrentPack = LevelPack::RELAX;
    Loader loader(&dice);
    loader.LoadData(17);
    EXPECT_EQ(VemoData::SelectedColorSet, 7);
    // One roll over the ten sets of the palette; the upper bound is exclusive.
    EXPECT_EQ(dice.asked, (std::vector<std::pair<int, int>>{{0, 10}}));
    EXPECT_EQ(VemoData::SelectedMapColor, 1);
    EXPECT_EQ(VemoData::MapRowMin, 3);
    EXPECT_EQ(VemoData::MapColumnMax, 4);
    EXPECT_EQ(VemoData::MapShapeData[4][2], 0);
    EXPECT_EQ(VemoData::MapShapeData[4][3], 1);
    EXPECT_EQ(VemoData::MapData[3][3], 1);
    EXPECT_EQ(VemoData::MapData[4][4], 2);
    EXPECT_EQ(VemoData::NumBlock, 1);
    ASSERT_EQ(holder.blockList.size(), 1u);
    EXPECT_EQ(holder.blockList[0].Value, 2);
}

TEST_F(LoaderTest, AFixedColourSetIsKeptAndNoDiceAreRolled) {
    Write("Levels/1Joy/1", "0 0 0 0\n1\n3\n0\n");
    VemoData::fixColorSet = true;
    VemoData::SelectedColorSet = 4;
    Loader(&dice).LoadData(1);
    EXPECT_EQ(VemoData::SelectedColorSet, 4);
    EXPECT_TRUE(dice.asked.empty());
}

TEST_F(LoaderTest, ASmallerLevelAfterALargerOneLeavesNothingOutsideItsBox) {
    Write(
        "Levels/5Journey/1", "0 0 9 11\n" + [] {
            // Rows 0-9 by columns 0-11 take 120 values per grid.
            std::string ones, twos;
            for (int i = 0; i < 120; ++i) {
                ones += i ? " 1" : "1";
                twos += i ? " 2" : "2";
            }
            return ones + "\n" + twos + "\n0\n";
        }());
    Write("Levels/5Journey/2", "4 4 4 5\n1 1\n0 1\n0\n");
    VemoData::CurrentPack = static_cast<LevelPack>(9);  // above JOURNEY reads JOURNEY
    Loader loader(&dice);
    loader.LoadData(1);
    VemoData::MapDataInit[0][0] = 3;  // as the board build would leave it
    loader.LoadData(2);
    for (int r = 0; r < VemoData::Row; ++r) {
        for (int c = 0; c < VemoData::Column; ++c) {
            // The second level's box is two cells wide; its presets 0 1 put a 1 at (4, 5) alone.
            const bool inBox = r == 4 && (c == 4 || c == 5);
            EXPECT_EQ(VemoData::MapShapeData[r][c], inBox ? 1 : 0) << r << "," << c;
            EXPECT_EQ(VemoData::MapData[r][c], r == 4 && c == 5 ? 1 : 0) << r << "," << c;
            EXPECT_EQ(VemoData::MapDataInit[r][c], 0) << r << "," << c;
        }
    }
}

TEST_F(LoaderTest, AMissingFileNamesItsResource) {
    VemoData::CurrentPack = LevelPack::HAPPY;
    try {
        Loader(&dice).LoadData(999);
        FAIL() << "no error";
    } catch (const LevelError& e) {
        EXPECT_EQ(e.resource(), "Levels/3Happy/999");
        EXPECT_EQ(e.line(), 0);
        EXPECT_EQ(e.field(), "file");
    }
}

// The second block's cell (0, 9) fails the load. By then the count 2 and the board are stored but
// one block is in the list, so after a throw NumBlock can exceed the list's size.
TEST_F(LoaderTest, ABrokenBlockKeepsTheBlocksBeforeIt) {
    Write("Levels/1Joy/3",
          "0 0 0 1\n1 1\n0 0\n2\n0 STEP3 1 2 0 0 5 0 2\n0 0 0 1\n1 STEP3 1 2 0 0 7 0 2\n0 0 0 "
          "9\n");
    Loader loader(&dice);
    EXPECT_THROW(loader.LoadData(3), LevelError);
    EXPECT_EQ(VemoData::NumBlock, 2);
    EXPECT_EQ(VemoData::MapShapeData[0][1], 1);
    EXPECT_EQ(holder.blockList.size(), 1u);
}

TEST_F(LoaderTest, ThePaletteMustExistBeforeALevelLoads) {
    BlockColor::instance = nullptr;
    EXPECT_THROW(Loader(&dice).LoadDataFromText("0 0 0 0\n1\n0\n0\n", "x"), GameError);
}

}  // namespace
}  // namespace vemo
