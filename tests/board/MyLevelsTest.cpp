/*
 * Saves, lists, loads and deletes levels through MyLevels in a scratch data folder and compares
 * them as level text. Each test starts from an empty folder, and files that MyLevels would not
 * write itself are put there directly. A refusal comes back as an empty result or false, with the
 * reason in an error string the caller passes in.
 */
#include "board/MyLevels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/FileWrite.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;

// Both texts are spelled just as FormatLevelText writes them, so a loaded level can be compared as
// a string.
constexpr const char* kOne = "0 0 0 0\n1\n0\n1\n0 STEP3 1 1 0 0 5 0 1\n0 0\n";
constexpr const char* kTwo = "0 0 0 1\n1 1\n1 0\n1\n0 STEP2 1 1 0 1 5 0 1\n0 0\n";

class MyLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::path(VEMO_TEST_BINARY_DIR) /
               ("mylevels-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(data);
        fs::create_directories(data);
    }
    void TearDown() override {
        // Lifts the limit here as well, or a failed ASSERT in the full-disk test would leave it
        // set for later tests in this process.
        engine::SetDiskSpaceForTesting(std::nullopt);
        fs::remove_all(data);
    }
    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    fs::path data;
};

TEST_F(MyLevelsTest, SavedLevelsListInOrderAndLoadAsSaved) {
    const MyLevels mine = MyLevels::In(data);
    std::string error;
    EXPECT_TRUE(mine.List().empty());
    EXPECT_EQ(mine.Save(ParseLevel(kOne, "one"), error), "level-1") << error;
    EXPECT_EQ(mine.Save(ParseLevel(kTwo, "two"), error), "level-2") << error;
    EXPECT_EQ(mine.Save(ParseLevel(kOne, "one"), error), "level-3") << error;
    // A deleted level's number is not handed out while a later one exists.
    ASSERT_TRUE(mine.Delete("level-2", error)) << error;
    // Levels 1 and 3 remain, so the next number is 3 + 1, not the gap at 2.
    EXPECT_EQ(mine.Save(ParseLevel(kTwo, "two"), error), "level-4") << error;
    const auto list = mine.List();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "level-1");
    EXPECT_EQ(list[1].name, "level-3");
    EXPECT_EQ(list[2].name, "level-4");
    const auto back = mine.Load("level-4", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(FormatLevelText(*back), kTwo);
    // Saving over a level keeps its name.
    EXPECT_EQ(mine.Save(ParseLevel(kOne, "one"), error, "level-4"), "level-4");
    EXPECT_EQ(FormatLevelText(*mine.Load("level-4", error)), kOne);
}

TEST_F(MyLevelsTest, OtherFilesInTheFolderArePassedOver) {
    const fs::path folder = data / MyLevelsFolderName;
    fs::create_directories(folder / "level-9.txt");  // a folder, not a level
    Write(folder / "level-2.txt", kOne);
    // A leading zero would give level 2 a second name.
    Write(folder / "level-02.txt", kOne);
    Write(folder / "notes.txt", kOne);
    Write(folder / "level-5.json", kOne);
    Write(folder / ".tmp-1-0-level-7.txt", kOne);
    const auto list = MyLevels::In(data).List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "level-2");
}

TEST_F(MyLevelsTest, NamesThatAreNoneOfOursAndBrokenFilesAreRefused) {
    const MyLevels mine = MyLevels::In(data);
    std::string error;
    fs::create_directories(data / MyLevelsFolderName);
    // This file lies one folder up, so a name joined to the path unchecked would find it, and
    // Delete would remove it.
    Write(data / "outside.txt", kOne);
    for (const char* name : {"../outside", "level-0", "level-", "level-1/../../outside",
                             "level-1234567", "/etc/passwd", ""}) {
        EXPECT_FALSE(mine.Load(name, error)) << name;
        EXPECT_FALSE(mine.Delete(name, error)) << name;
    }
    EXPECT_TRUE(fs::exists(data / "outside.txt"));
    EXPECT_FALSE(mine.Load("level-3", error));
    EXPECT_NE(error.find("no saved level"), std::string::npos) << error;
    // The box alone needs four numbers and this has two.
    Write(data / MyLevelsFolderName / "level-3.txt", "1 1\n");
    EXPECT_FALSE(mine.Load("level-3", error));
    Write(data / MyLevelsFolderName / "level-4.txt", std::string(MaxLevelBytes + 1, '1'));
    EXPECT_FALSE(mine.Load("level-4", error));
}

TEST_F(MyLevelsTest, AFullDiskKeepsTheSavedLevelAndSaysSo) {
    const MyLevels mine = MyLevels::In(data);
    std::string error;
    ASSERT_EQ(mine.Save(ParseLevel(kOne, "one"), error), "level-1");
    engine::SetDiskSpaceForTesting(3);
    // The failed overwrite must leave the old level-1 readable, so saving can't begin by emptying
    // the file.
    EXPECT_FALSE(mine.Save(ParseLevel(kTwo, "two"), error, "level-1"));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(mine.Save(ParseLevel(kTwo, "two"), error));
    engine::SetDiskSpaceForTesting(std::nullopt);
    EXPECT_EQ(FormatLevelText(*mine.Load("level-1", error)), kOne);
    EXPECT_EQ(mine.List().size(), 1u);
    // Counts the raw folder, because List passes over temporary files and would not show one left
    // behind by the failed saves.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(data / MyLevelsFolderName))
        ++files;
    EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace vemo
