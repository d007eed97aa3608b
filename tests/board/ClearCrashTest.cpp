// A phone can die in the middle of a level clear. Whenever a writer of clears
// is killed, the store must hold whole clears only: the cleared and current
// level, the hint counter and stock and the playing time of the same clear.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "board/ClearRules.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Services.h"
#include "platform/engine/SqlitePreferenceStore.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;
using Prefs = SecurePlayerPrefs;

const engine::DateTime kStart = engine::DateTime::FromCivil(2026, 6, 1, 12, 0, 0);

// Clears JOY levels 1, 2, 3, ... one second of play apart, for ever.
[[noreturn]] void RunClears(const fs::path& dir, int ackFd) {
    auto store = engine::SqlitePreferenceStore::Open(dir, nullptr);
    if (!store) {
        _exit(3);
    }
    engine::ManualClock clock(kStart);
    engine::ScopedServices services(&clock, store.get());
    VemoData::MarkLoaded(clock.Now());
    Prefs::SetInt(VemoData::NumHint, 0);
    for (int32_t cleared = 1;; ++cleared) {
        clock.Advance(1.0);
        ClearRules::Progress progress = ClearRules::ReadProgress();
        if (!ClearRules::StoreClear(progress, LevelPack::JOY, clock.Now()).stored) {
            _exit(4);
        }
        if (write(ackFd, &cleared, sizeof cleared) != sizeof cleared) {
            _exit(5);
        }
    }
}

TEST(ClearCrash, AKilledClearIsKeptWholeOrNotAtAll) {
    const fs::path dir =
        fs::temp_directory_path() / ("vemo-clear-crash-" + std::to_string(getpid()));
    for (int round = 0; round < 8; ++round) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunClears(dir, fds[1]);
        }
        close(fds[1]);
        const int target = 5 + round * 3;
        int32_t acked = 0;
        int32_t value;
        while (acked < target && read(fds[0], &value, sizeof value) == sizeof value) {
            acked = value;
        }
        // Somewhere inside the clears that follow, not just after an answer.
        usleep(static_cast<useconds_t>(150 + 400 * round));
        kill(child, SIGKILL);
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            acked = value;
        }
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own: " << status;

        auto store = engine::SqlitePreferenceStore::Open(dir, nullptr);
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->Status().damaged);
        engine::ScopedServices services(&engine::GetClock(), store.get());
        const int cleared = Prefs::GetInt(VemoData::ClearedJoyLevel, 0);
        SCOPED_TRACE("killed after " + std::to_string(acked) + " clears, store holds " +
                     std::to_string(cleared));
        // Every acknowledged clear is there, and at most the one in flight more.
        EXPECT_TRUE(cleared == acked || cleared == acked + 1);
        EXPECT_EQ(Prefs::GetInt(VemoData::CurrentJoyLevel, 0), cleared + 1);
        // A hint every third clear, up to the cap of 10 (reached at 30).
        EXPECT_EQ(Prefs::GetInt(VemoData::HintGetCount, -1), cleared < 30 ? cleared % 3 : 0);
        EXPECT_EQ(Prefs::GetInt(VemoData::NumHint, -1), std::min(cleared / 3, 10));
        EXPECT_EQ(Prefs::GetString(VemoData::PlayedTime, ""), std::to_string(cleared * 1000));
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vemo
