// Every write the game calls done is on the disk, not only in the system's
// memory: each commit of the save store is synced before it returns, and a
// cloud file is synced before it replaces the old one. A killed process
// cannot show this (the page cache outlives it), so this executable puts its
// own fsync and fdatasync between the code and the system: they count the
// calls, and can fail them.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/clients/desktop/CloudFiles.h"
#include "platform/engine/SqlitePreferenceStore.h"

namespace {
std::atomic<int> syncs{0};
std::atomic<bool> failSyncs{false};

int Sync(long call, int fd) {
    ++syncs;
    if (failSyncs) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(call, fd));
}
}  // namespace

// These take the place of the C library's, also for the SQLite library.
extern "C" int fsync(int fd) {
    return Sync(SYS_fsync, fd);
}
extern "C" int fdatasync(int fd) {
    return Sync(SYS_fdatasync, fd);
}

namespace vemo {
namespace {

namespace fs = std::filesystem;

fs::path Folder(const std::string& name) {
    const fs::path dir = fs::path(VEMO_TEST_BINARY_DIR) / (name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(Durability, EveryStoreCommitIsSyncedBeforeItReturns) {
    const fs::path dir = Folder("store-syncs");
    {
        std::string error;
        auto store = engine::SqlitePreferenceStore::Open(dir, &error);
        ASSERT_TRUE(store) << error;
        const engine::PreferenceChange first{"warm-up", std::string("1")};
        ASSERT_TRUE(store->Apply({&first, 1}));
        for (int i = 0; i < 3; ++i) {
            const engine::PreferenceChange change{"NumHint", std::to_string(i)};
            const int before = syncs;
            ASSERT_TRUE(store->Apply({&change, 1}));
            EXPECT_GT(syncs, before) << "commit " << i << " returned before any sync";
        }
    }
    fs::remove_all(dir);
}

TEST(Durability, ACloudFileIsSyncedBeforeItReplacesTheOldOne) {
    const fs::path dir = Folder("cloud-syncs");
    const fs::path file = dir / "d-a.vsave";
    const clients::desktop::CloudFolder folder(dir);
    std::string problem;
    ASSERT_TRUE(folder.Write(file, "old", problem)) << problem;
    const int before = syncs;
    ASSERT_TRUE(folder.Write(file, "newer", problem)) << problem;
    EXPECT_GT(syncs, before);
    // A sync that fails: the write is refused and the file is still the last one.
    failSyncs = true;
    const bool written = folder.Write(file, "newest", problem);
    failSyncs = false;
    EXPECT_FALSE(written);
    EXPECT_NE(problem.find("Input/output error"), std::string::npos) << problem;
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "newer");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vemo
