// Files the game writes (screenshots, scene dumps) either arrive whole under
// their name or not at all, with the reason; a full disk is never success.
#include "platform/engine/FileWrite.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace vemo::engine {
namespace {

namespace fs = std::filesystem;

class FileWrite : public ::testing::Test {
protected:
    FileWrite()
        : dir_(fs::path(VEMO_TEST_BINARY_DIR) / ("filewrite-" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~FileWrite() override {
        SetDiskSpaceForTesting(std::nullopt);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Temporary files left in the folder (a failed write must leave none).
    size_t Leftovers() const {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            n += entry.path().filename().string().starts_with(TemporaryPrefix) ? 1 : 0;
        }
        return n;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir_;
};

TEST_F(FileWrite, AFullDeviceIsAFailureWithItsReason) {
    std::string error;
    EXPECT_FALSE(WriteWholeFile("/dev/full", "picture bytes", error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_FALSE(WriteWholeFile(dir_ / "no" / "such" / "folder.png", "x", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(FileWrite, AFailedReplacementKeepsTheOldFileAndLeavesNothingBehind) {
    const fs::path file = dir_ / "shot.png";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file, "old picture", error)) << error;
    const struct {
        size_t space;
        const char* what;
    } cases[] = {{0, "nothing fits"}, {4, "part fits"}};
    for (const auto& c : cases) {
        SetDiskSpaceForTesting(c.space);
        EXPECT_FALSE(WriteFileAtomically(file, "new picture", error)) << c.what;
        EXPECT_NE(error.find("cannot write " + file.string() + ": No space left on device"),
                  std::string::npos)
            << error;
        EXPECT_EQ(Read(file), "old picture") << c.what;
        EXPECT_EQ(Leftovers(), 0u) << c.what;
        EXPECT_FALSE(WriteFileAtomically(dir_ / "fresh.png", "new picture", error));
        EXPECT_FALSE(fs::exists(dir_ / "fresh.png")) << c.what;
    }
    SetDiskSpaceForTesting(std::nullopt);
    ASSERT_TRUE(WriteFileAtomically(file, "new picture", error)) << error;
    EXPECT_EQ(Read(file), "new picture");
    // A folder in the way of the name fails too, and keeps the folder.
    fs::create_directories(dir_ / "taken.png" / "inside");
    EXPECT_FALSE(WriteFileAtomically(dir_ / "taken.png", "x", error));
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.png" / "inside"));
    EXPECT_EQ(Leftovers(), 0u);
}

// Another game writing the same picture at the same time has its temporary
// file beside ours: neither write goes into the other's file.
TEST_F(FileWrite, TemporaryNamesAreTheWritersOwn) {
    const fs::path file = dir_ / "12.png";
    const fs::path others = dir_ / (std::string(TemporaryPrefix) + "999999-0-12.png");
    std::ofstream(others) << "another game's half picture";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file, "our picture", error)) << error;
    EXPECT_EQ(Read(file), "our picture");
    EXPECT_EQ(Read(others), "another game's half picture");
    EXPECT_EQ(Leftovers(), 1u);
}

}  // namespace
}  // namespace vemo::engine
