#include "platform/engine/SqlitePreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/engine/Log.h"

namespace vemo::engine {
namespace {

namespace fs = std::filesystem;

class SqliteStoreTest : public ::testing::Test {
protected:
    SqliteStoreTest() {
        dir = fs::temp_directory_path() /
              ("vemo-store-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        previous = SetLogSink([this](std::string_view l) { logged.emplace_back(l); });
    }
    ~SqliteStoreTest() override {
        SetLogSink(previous);
        fs::remove_all(dir);
    }

    std::unique_ptr<SqlitePreferenceStore> Open() {
        std::string error;
        auto store = SqlitePreferenceStore::Open(dir, &error);
        EXPECT_TRUE(store) << error;
        return store;
    }

    void WriteFile(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path dir;
    std::vector<std::string> logged;
    LogSink previous;
};

TEST_F(SqliteStoreTest, ValuesPersistAcrossReopen) {
    {
        auto store = Open();
        EXPECT_EQ(store->GetString("a"), "");
        EXPECT_FALSE(store->HasKey("a"));
        store->SetString("a", "1");
        store->SetString("b", "two");
        store->SetString("a", "one");
        store->SetString("quote'\"; DROP TABLE prefs;--", "x\0y");
        store->DeleteKey("b");
        store->DeleteKey("never-there");
        store->Save();
    }
    auto store = Open();
    EXPECT_EQ(store->GetString("a"), "one");
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetString("quote'\"; DROP TABLE prefs;--"), "x");
    const auto entries = store->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "a");
    store->DeleteAll();
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(store->SetAsidePath().empty());
}

TEST_F(SqliteStoreTest, BrokenFilesAreSetAsideAndAFreshStoreStarts) {
    // A real store, large enough to span many pages, then cut in half.
    {
        auto store = Open();
        for (int i = 0; i < 400; ++i) {
            store->SetString("key" + std::to_string(i), std::string(200, 'v'));
        }
        store->Save();
    }
    const fs::path db = dir / "prefs.db";
    fs::resize_file(db, fs::file_size(db) / 2);
    const struct {
        const char* what;
        std::string bytes;
    } broken[] = {
        {"garbage", std::string(3000, '\x5a')},
        {"sqlite header then garbage",
         std::string("SQLite format 3\0", 16) + std::string(4000, '\x01')},
    };
    auto checkFresh = [&](const std::string& what, int n) {
        auto store = Open();
        ASSERT_TRUE(store) << what;
        EXPECT_TRUE(store->Entries().empty()) << what;
        EXPECT_EQ(store->SetAsidePath(), dir / ("prefs.db.broken-" + std::to_string(n))) << what;
        EXPECT_TRUE(fs::exists(store->SetAsidePath())) << what;
        ASSERT_EQ(logged.size(), static_cast<size_t>(n)) << what;
        EXPECT_NE(logged.back().find("prefs.db.broken-" + std::to_string(n)), std::string::npos);
        store->SetString("k", "v");
        EXPECT_EQ(store->GetString("k"), "v");
    };
    checkFresh("truncated", 1);
    int n = 2;
    for (const auto& b : broken) {
        WriteFile(db, b.bytes);
        checkFresh(b.what, n++);
    }
    // An empty file is simply a new database: nothing to set aside.
    WriteFile(db, "");
    auto store = Open();
    EXPECT_TRUE(store->SetAsidePath().empty());
}

TEST_F(SqliteStoreTest, AStoreHeldByAnotherProgramIsKeptNotSetAside) {
    Open()->SetString("ClearedJoyLevel", "57");
    // A support tool holds the file locked while the game starts.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    std::string error;
    EXPECT_EQ(SqlitePreferenceStore::Open(dir, &error), nullptr);
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "prefs.db.broken-1"));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    auto store = Open();
    EXPECT_EQ(store->GetString("ClearedJoyLevel"), "57");
    EXPECT_TRUE(store->SetAsidePath().empty());
}

TEST_F(SqliteStoreTest, AFolderThatCannotHoldAStoreIsAnError) {
    std::string error;
    EXPECT_EQ(SqlitePreferenceStore::Open(dir / "missing", &error), nullptr);
    EXPECT_NE(error.find("does not exist"), std::string::npos);
    WriteFile(dir / "file", "x");
    EXPECT_EQ(SqlitePreferenceStore::Open(dir / "file", &error), nullptr);
    if (geteuid() != 0) {  // root writes anywhere
        fs::create_directories(dir / "locked");
        chmod((dir / "locked").c_str(), 0500);
        EXPECT_EQ(SqlitePreferenceStore::Open(dir / "locked", &error), nullptr);
        chmod((dir / "locked").c_str(), 0700);
    }
}

}  // namespace
}  // namespace vemo::engine
