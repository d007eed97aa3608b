// A player's phone can die at any moment. A writer killed in the middle of a
// burst of writes must leave every key readable with either its old or its
// new value, and every write it finished must still be there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/SecurePlayerPrefs.h"
#include "platform/engine/Services.h"
#include "platform/engine/SqlitePreferenceStore.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;
constexpr int kKeys = 8;

std::string KeyName(int k) {
    return "CrashKey" + std::to_string(k);
}

[[noreturn]] void RunWriter(const fs::path& dir, int ackFd) {
    auto store = engine::SqlitePreferenceStore::Open(dir, nullptr);
    if (!store) {
        _exit(3);
    }
    engine::SetPreferences(store.get());
    for (int32_t i = 0;; ++i) {
        // Long values so that a torn write would show.
        SecurePlayerPrefs::SetString(KeyName(i % kKeys), std::to_string(i) + std::string(300, '#'));
        if (write(ackFd, &i, sizeof i) != sizeof i) {
            _exit(4);
        }
    }
}

TEST(StoreCrash, KilledWriterLosesAtMostTheWriteInFlight) {
    const fs::path dir = fs::temp_directory_path() / ("vemo-crash-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunWriter(dir, fds[1]);
        }
        close(fds[1]);
        // Let it write for a while, then kill it without warning.
        int32_t acked = -1;
        int32_t value;
        const int target = 150 + round * 97;
        while (acked < target && read(fds[0], &value, sizeof value) == sizeof value) {
            acked = value;
        }
        kill(child, SIGKILL);
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            acked = value;  // acknowledgements already in the pipe
        }
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own: " << status;

        auto store = engine::SqlitePreferenceStore::Open(dir, nullptr);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->SetAsidePath().empty());
        engine::ScopedServices services(&engine::GetClock(), store.get());
        for (int k = 0; k < kKeys; ++k) {
            const std::string text = SecurePlayerPrefs::GetString(KeyName(k), "");
            ASSERT_FALSE(text.empty()) << "key " << k << " unreadable after the kill";
            const int stored = std::stoi(text);
            EXPECT_EQ(text, std::to_string(stored) + std::string(300, '#'));
            EXPECT_EQ(stored % kKeys, k);
            // The last acknowledged write of this key, or the one in flight after it.
            const int lastAcked = acked - ((acked - k) % kKeys + kKeys) % kKeys;
            EXPECT_TRUE(stored == lastAcked || stored == lastAcked + kKeys)
                << "key " << k << " holds " << stored << ", last acknowledged " << lastAcked;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vemo
