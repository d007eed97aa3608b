#include "platform/engine/SqlitePreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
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
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Copies the store's files as they lie on disk now, as a process killed
    // at this moment would leave them.
    void CopyFiles(const fs::path& to) {
        fs::create_directories(to);
        for (const char* file : {"prefs.db", "prefs.db-wal", "prefs.db-commits"}) {
            if (fs::exists(dir / file)) {
                fs::copy_file(dir / file, to / file, fs::copy_options::overwrite_existing);
            }
        }
    }
    static std::string Pragma(const fs::path& db, const char* sql) {
        sqlite3* raw = nullptr;
        sqlite3_open(db.c_str(), &raw);
        sqlite3_stmt* stmt = nullptr;
        std::string answer;
        if (sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
        return answer;
    }
    using EntryList = std::vector<std::pair<std::string, std::string>>;
    // Entries shaped like the game's: 32 hex digits of name, Base64 values.
    static EntryList GameLikeEntries(int count, int salt) {
        EntryList entries;
        std::mt19937 rng(static_cast<unsigned>(salt));
        const char* hex = "0123456789abcdef";
        const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < count; ++i) {
            std::string name, value;
            for (int k = 0; k < 32; ++k)
                name += hex[rng() % 16];
            for (int k = 0; k < 64; ++k)
                value += b64[rng() % 64];
            entries.emplace_back(name, value);
        }
        return entries;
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

// A broken file is set aside. With its backup beside it the store is rebuilt
// whole; without one (a store from before backups) a fresh store starts.
TEST_F(SqliteStoreTest, BrokenFilesAreSetAsideAndRebuiltFromTheBackup) {
    // A real store, large enough to span many pages.
    {
        auto store = Open();
        for (int i = 0; i < 400; ++i) {
            store->SetString("key" + std::to_string(i), std::string(200, 'v'));
        }
        store->Save();
    }
    const fs::path db = dir / "prefs.db";
    const fs::path backup = dir / "prefs.db-backup";
    const std::string good = ReadFile(db);
    ASSERT_EQ(ReadFile(backup), good);
    const struct {
        const char* what;
        std::string bytes;
    } broken[] = {
        {"cut in half", good.substr(0, good.size() / 2)},
        {"last page cut", good.substr(0, good.size() - 4096)},
        {"garbage", std::string(3000, '\x5a')},
        {"sqlite header then garbage",
         std::string("SQLite format 3\0", 16) + std::string(4000, '\x01')},
        // SQLite itself would take these for a new database and write over them.
        {"empty", ""},
        {"one byte", "x"},
        {"a header's worth", std::string("SQLite format 3\0", 16) + std::string(84, '\0')},
    };
    int n = 1;
    for (const auto& b : broken) {
        for (const bool withBackup : {true, false}) {
            SCOPED_TRACE(std::string(b.what) + (withBackup ? ", with backup" : ", no backup"));
            WriteFile(db, b.bytes);
            fs::remove(dir / "prefs.db-wal");
            if (withBackup) {
                WriteFile(backup, good);
            } else {
                fs::remove(backup);
            }
            const fs::path kept = dir / ("prefs.db.broken-" + std::to_string(n++));
            auto store = Open();
            ASSERT_TRUE(store);
            EXPECT_EQ(store->Status().keptAs, kept);
            EXPECT_EQ(ReadFile(kept), b.bytes);
            EXPECT_NE(logged.back().find(kept.filename().string()), std::string::npos);
            if (withBackup) {
                EXPECT_FALSE(store->Status().damaged) << store->Status().damage;
                EXPECT_TRUE(store->Status().repaired);
                EXPECT_EQ(store->Entries().size(), 400u);
            } else {
                EXPECT_TRUE(store->Status().damaged);
                EXPECT_EQ(store->SetAsidePath(), kept);
                EXPECT_TRUE(store->Entries().empty());
            }
            store->SetString("k", "v");
            EXPECT_EQ(store->GetString("k"), "v");
            store->DamageSeen();
        }
    }
}

TEST_F(SqliteStoreTest, ADamagedIndexIsCaughtAndTheEntriesAreKept) {
    {
        auto store = Open();
        for (int i = 0; i < 300; ++i) {
            store->SetString("key" + std::to_string(1000 + i), "value" + std::to_string(i));
        }
        store->Save();
    }
    // Change one name inside a leaf page of the name index, leaving the table
    // as it was: the quick check does not compare an index with its table.
    const fs::path db = dir / "prefs.db";
    std::string bytes = ReadFile(db);
    const size_t pageSize = 4096;
    bool changed = false;
    for (size_t page = 1; page * pageSize < bytes.size() && !changed; ++page) {
        if (bytes[page * pageSize] != 0x0a) {  // an index leaf page
            continue;
        }
        const size_t at = bytes.find("key1", page * pageSize);
        if (at != std::string::npos && at < (page + 1) * pageSize) {
            bytes[at] = 'j';
            changed = true;
        }
    }
    ASSERT_TRUE(changed);
    WriteFile(db, bytes);
    EXPECT_EQ(Pragma(db, "PRAGMA quick_check"), "ok");
    EXPECT_NE(Pragma(db, "PRAGMA integrity_check"), "ok");
    const std::string backup = ReadFile(dir / "prefs.db-backup");
    for (const bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup ? "with backup" : "no backup");
        WriteFile(db, bytes);
        if (withBackup) {
            WriteFile(dir / "prefs.db-backup", backup);
        } else {
            fs::remove(dir / "prefs.db-backup");
        }
        auto store = Open();
        // Without a backup, what SQLite still reads is carried over.
        EXPECT_EQ(store->Status().damaged, !withBackup);
        EXPECT_EQ(store->Status().repaired, withBackup);
        EXPECT_EQ(store->Entries().size(), 300u);
        EXPECT_EQ(store->GetString("key1007"), "value7");
        EXPECT_EQ(Pragma(db, "PRAGMA integrity_check"), "ok");
        store->DamageSeen();
    }
}

TEST_F(SqliteStoreTest, AnEntryChangedInsideTheFileIsRestoredOrReported) {
    {
        auto store = Open();
        store->SetString("ClearedJoyLevel", "value-one-hundred-ninety-six");
        store->SetString("NumHint", "value-eight");
        store->Save();
    }
    const fs::path db = dir / "prefs.db";
    const std::string original = ReadFile(db);
    std::string bytes = original;
    bytes[bytes.find("value-eight") + 6] ^= 0x01;
    EXPECT_EQ(Pragma(db, "PRAGMA integrity_check"), "ok");  // the b-trees are sound
    {
        // The backup holds the entry as it was saved.
        WriteFile(db, bytes);
        auto store = Open();
        EXPECT_FALSE(store->Status().damaged);
        EXPECT_TRUE(store->Status().repaired);
        EXPECT_EQ(ReadFile(store->Status().keptAs), bytes);
        EXPECT_EQ(store->GetString("NumHint"), "value-eight");
    }
    {
        WriteFile(db, bytes);
        fs::remove(dir / "prefs.db-backup");
        auto store = Open();
        EXPECT_TRUE(store->Status().damaged);
        EXPECT_NE(store->Status().damage.find("changed outside the game"), std::string::npos);
        EXPECT_TRUE(store->SetAsidePath().empty());  // the file stays in use
        EXPECT_EQ(ReadFile(store->Status().keptAs), bytes);
        EXPECT_EQ(store->GetString("ClearedJoyLevel"), "value-one-hundred-ninety-six");
        store->DamageSeen();
    }
    // Reported once: the next start finds nothing new.
    EXPECT_FALSE(Open()->Status().damaged);
}

// Damage found by whoever opens the store first (vemoctl, a game killed
// before it drew the notice) stays owed until the game has shown it.
TEST_F(SqliteStoreTest, TheDamageNoticeIsOwedUntilSeen) {
    {
        auto store = Open();
        store->SetString("NumHint", "value-seventeen");
        store->Save();
    }
    fs::remove(dir / "prefs.db-backup");
    WriteFile(dir / "prefs.db", std::string(5000, '\x33'));
    {
        auto first = Open();
        ASSERT_TRUE(first->Status().damaged);
    }
    for (int start = 0; start < 2; ++start) {
        auto next = Open();
        EXPECT_TRUE(next->Status().damaged) << start;
        EXPECT_NE(next->Status().damage.find("unreadable"), std::string::npos)
            << next->Status().damage;
    }
    {
        auto seen = Open();
        seen->ReportDamage("2 saved values fail their integrity check");
        seen->DamageSeen();
    }
    EXPECT_FALSE(Open()->Status().damaged);
}

// One cut or one flipped bit in the file of a store saved at a clean exit:
// with its backup beside it, every entry comes back as it was saved.
TEST_F(SqliteStoreTest, AnyOneCutOrFlipOfTheFileLosesNothing) {
    EntryList saved = GameLikeEntries(30, 6);
    std::sort(saved.begin(), saved.end());
    {
        auto store = Open();
        for (const auto& [name, value] : saved) {
            store->SetString(name, value);
        }
        EXPECT_TRUE(store->SaveAtExit());
    }
    const fs::path kept = dir / "kept";
    CopyFiles(kept);
    fs::copy_file(dir / "prefs.db-backup", kept / "prefs.db-backup");
    const std::string good = ReadFile(kept / "prefs.db");
    const fs::path run = dir / "run";
    std::mt19937 rng(20261225);
    auto check = [&](const char* file, const std::optional<std::string>& bytes,
                     const std::string& what) {
        fs::remove_all(run);
        fs::copy(kept, run);
        if (bytes) {
            WriteFile(run / file, *bytes);
        } else {
            fs::remove(run / file);
        }
        std::string error;
        auto store = SqlitePreferenceStore::Open(run, &error);
        ASSERT_TRUE(store) << what << ": " << error;
        EXPECT_FALSE(store->Status().damaged) << what << ": " << store->Status().damage;
        ASSERT_EQ(store->Entries(), saved) << what;
    };
    const std::string backup = ReadFile(kept / "prefs.db-backup");
    for (const char* file : {"prefs.db", "prefs.db-backup", "prefs.db-commits"}) {
        check(file, std::nullopt, std::string(file) + " lost");
    }
    for (const char* file : {"prefs.db", "prefs.db-backup"}) {
        const std::string& bytes = std::string(file) == "prefs.db" ? good : backup;
        for (size_t size = 0; size < bytes.size(); size += size < 4096 ? 997 : 4096) {
            check(file, bytes.substr(0, size),
                  std::string(file) + " cut to " + std::to_string(size));
        }
        for (int i = 0; i < 60; ++i) {
            std::string flipped = bytes;
            const size_t bit = i < 8 ? 3961 * 8 + static_cast<size_t>(i)  // the schema's text
                                     : rng() % (flipped.size() * 8);
            flipped[bit / 8] ^= static_cast<char>(1 << (bit % 8));
            check(file, flipped, std::string(file) + " bit " + std::to_string(bit));
        }
    }
}

// One flipped bit anywhere in a saved store with no backup (one from before
// backups, or whose backup is lost too): every open either gives back
// exactly what was saved or says the store was damaged.
TEST_F(SqliteStoreTest, AFlippedBitInTheFileNeverChangesValuesSilently) {
    EntryList saved = GameLikeEntries(30, 1);
    std::sort(saved.begin(), saved.end());
    {
        auto store = Open();
        for (const auto& [name, value] : saved) {
            store->SetString(name, value);
        }
        store->Save();
    }
    const std::string good = ReadFile(dir / "prefs.db");
    const fs::path run = dir / "run";
    std::mt19937 rng(20261224);
    int reported = 0;
    for (int i = 0; i < 250; ++i) {
        fs::remove_all(run);
        fs::create_directories(run);
        std::string bytes = good;
        const size_t bit = rng() % (bytes.size() * 8);
        bytes[bit / 8] ^= static_cast<char>(1 << (bit % 8));
        WriteFile(run / "prefs.db", bytes);
        fs::copy_file(dir / "prefs.db-commits", run / "prefs.db-commits");
        std::string error;
        auto store = SqlitePreferenceStore::Open(run, &error);
        ASSERT_TRUE(store) << "bit " << bit << ": " << error;
        if (store->Status().damaged) {
            ++reported;
            continue;
        }
        ASSERT_EQ(store->Entries(), saved) << "bit " << bit << " changed values silently";
    }
    // Most of a small file is its entries; the rest (free space, header
    // fields SQLite does not read) may be flipped harmlessly.
    EXPECT_GT(reported, 60);
}

// The same for the journal of a session that was killed before it could
// fold its journal into the file: writes it acknowledged must not vanish
// without a word.
TEST_F(SqliteStoreTest, AFlippedBitInTheJournalNeverLosesWritesSilently) {
    const EntryList first = GameLikeEntries(30, 2);
    const EntryList later = GameLikeEntries(30, 3);
    auto store = Open();
    for (const auto& [name, value] : first) {
        store->SetString(name, value);
    }
    store->Save();
    EntryList expected = first;
    for (size_t i = 0; i < later.size(); ++i) {
        store->SetString(first[i].first, later[i].second);
        expected[i].second = later[i].second;
    }
    std::sort(expected.begin(), expected.end());
    const fs::path killed = dir / "killed";
    CopyFiles(killed);
    const std::string wal = ReadFile(killed / "prefs.db-wal");
    ASSERT_GT(wal.size(), 32u);
    const fs::path run = dir / "run";
    {  // untouched, the files hold everything
        fs::copy(killed, run);
        auto copy = SqlitePreferenceStore::Open(run, nullptr);
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->Status().damaged);
        EXPECT_EQ(copy->Entries(), expected);
    }
    std::mt19937 rng(7);
    int reported = 0;
    for (int i = 0; i < 200; ++i) {
        fs::remove_all(run);
        fs::create_directories(run);
        fs::copy_file(killed / "prefs.db", run / "prefs.db");
        fs::copy_file(killed / "prefs.db-commits", run / "prefs.db-commits");
        std::string bytes = wal;
        const size_t bit = rng() % (bytes.size() * 8);
        bytes[bit / 8] ^= static_cast<char>(1 << (bit % 8));
        WriteFile(run / "prefs.db-wal", bytes);
        auto copy = SqlitePreferenceStore::Open(run, nullptr);
        ASSERT_TRUE(copy);
        if (copy->Status().damaged) {
            ++reported;
            EXPECT_TRUE(fs::exists(copy->Status().keptAs.string() + "-wal"));
            continue;
        }
        ASSERT_EQ(copy->Entries(), expected) << "bit " << bit << " lost writes silently";
    }
    EXPECT_GT(reported, 150);
    // A journal lost as a whole is noticed the same way.
    fs::remove_all(run);
    fs::create_directories(run);
    fs::copy_file(killed / "prefs.db", run / "prefs.db");
    fs::copy_file(killed / "prefs.db-commits", run / "prefs.db-commits");
    auto copy = SqlitePreferenceStore::Open(run, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->Status().damaged);
    EXPECT_NE(copy->Status().damage.find("30 saved changes of the last session are missing"),
              std::string::npos)
        << copy->Status().damage;
}

// Lets the process grow no file past `bytes` for as long as it lives: writes
// beyond fail as they do on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }
    bool ok = false;

private:
    rlimit previous_{};
};

TEST_F(SqliteStoreTest, ABatchCutShortByAFullDiskLeavesNothingOfItInTheFile) {
    auto store = Open();
    store->SetString("a", "1");
    store->Save();  // the journal is empty again: the batch must grow it
    std::vector<PreferenceChange> batch;
    for (int i = 0; i < 20; ++i) {
        batch.push_back({"big" + std::to_string(i), std::string(3000, 'x')});
    }
    {
        // Room for the journal's header and a frame or two, not the batch.
        FileSizeLimit limit(3 * 4096);
        ASSERT_TRUE(limit.ok);
        EXPECT_FALSE(store->Apply(batch));
    }
    EXPECT_TRUE(store->Status().writeFailing);
    // Another reader sees none of the batch, though the game reads it all.
    EXPECT_EQ(Pragma(dir / "prefs.db", "SELECT count(*) FROM prefs"), "1");
    EXPECT_EQ(store->Entries().size(), 21u);
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(Pragma(dir / "prefs.db", "SELECT count(*) FROM prefs"), "21");
}

TEST_F(SqliteStoreTest, OnAFullDiskTheStoreStillOpensAndReads) {
    Open()->SetString("ClearedJoyLevel", "57");
    // Closed cleanly: the shared index beside the file is gone, and a full
    // disk has no room to make it again.
    ASSERT_FALSE(fs::exists(dir / "prefs.db-shm"));
    std::unique_ptr<SqlitePreferenceStore> store;
    {
        FileSizeLimit full(0);
        ASSERT_TRUE(full.ok);
        store = Open();
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetString("ClearedJoyLevel"), "57");
        EXPECT_FALSE(store->Status().damaged);
        EXPECT_FALSE(store->SetString("ClearedJoyLevel", "58"));
        EXPECT_TRUE(store->Status().writeFailing);
        EXPECT_EQ(store->GetString("ClearedJoyLevel"), "58");
    }
    EXPECT_TRUE(store->Save());
    store.reset();
    EXPECT_EQ(Open()->GetString("ClearedJoyLevel"), "58");
}

TEST_F(SqliteStoreTest, WritesWhileAnotherProgramHoldsTheStoreWaitInMemory) {
    auto store = Open();
    store->SetString("ClearedJoyLevel", "57");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store->SetString("ClearedJoyLevel", "58"));
    EXPECT_FALSE(store->SetString("NumHint", "6"));
    const StoreStatus failing = store->Status();
    EXPECT_TRUE(failing.writeFailing);
    EXPECT_NE(failing.writeError.find("locked"), std::string::npos) << failing.writeError;
    EXPECT_EQ(failing.pending, 2u);
    // The game goes on with what it wrote.
    EXPECT_EQ(store->GetString("ClearedJoyLevel"), "58");
    EXPECT_TRUE(store->HasKey("NumHint"));
    EXPECT_EQ(store->Entries().size(), 2u);
    EXPECT_FALSE(store->Save());
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // The next write that works takes everything that waited.
    EXPECT_TRUE(store->SetString("Skin", "2"));
    EXPECT_FALSE(store->Status().writeFailing);
    EXPECT_EQ(store->Status().pending, 0u);
    store.reset();
    store = Open();
    EXPECT_EQ(store->GetString("ClearedJoyLevel"), "58");
    EXPECT_EQ(store->GetString("NumHint"), "6");
    EXPECT_EQ(store->GetString("Skin"), "2");
    EXPECT_FALSE(store->Status().damaged);
}

// A first session, as the game plays one: a fresh store, a few commits, the
// save at exit. Whatever happens to the journal afterwards, or to a session
// killed before its exit, the progress is there or the loss is reported.
TEST_F(SqliteStoreTest, AFirstSessionSurvivesTheLossOfItsJournal) {
    const EntryList session = GameLikeEntries(5, 4);
    EntryList expected = session;
    std::sort(expected.begin(), expected.end());
    const fs::path killed = dir / "killed";
    {
        auto store = Open();
        for (const auto& [name, value] : session) {
            store->SetString(name, value);
        }
        CopyFiles(killed);  // as a kill -9 before the exit leaves them
        EXPECT_TRUE(store->SaveAtExit());
    }
    const fs::path left = dir / "left";
    CopyFiles(left);
    fs::remove(left / "prefs.db-wal");  // a backup that took only prefs.db
    {
        auto copy = SqlitePreferenceStore::Open(left, nullptr);
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->Status().damaged) << copy->Status().damage;
        EXPECT_EQ(copy->Entries(), expected);
    }
    // Killed before the exit: the journal held it all, and losing it is said.
    fs::remove(killed / "prefs.db-wal");
    auto copy = SqlitePreferenceStore::Open(killed, nullptr);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->Status().damaged);
    EXPECT_NE(copy->Status().damage.find("5 saved changes of the last session are missing"),
              std::string::npos)
        << copy->Status().damage;

    // A long session folds its journal as it goes: it never grows without end.
    auto store = Open();
    const EntryList many = GameLikeEntries(40, 5);
    for (int round = 0; round < 10; ++round) {
        for (const auto& [name, value] : many) {
            store->SetString(name, value + std::to_string(round));
        }
    }
    EXPECT_LT(fs::file_size(dir / "prefs.db-wal"),
              (SqlitePreferenceStore::FoldPages + 100) * uintmax_t{4096});

    // A write that could not be made is a failed save at exit.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(store->SetString("PlayedTime", "1000"));
    EXPECT_FALSE(store->SaveAtExit());
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

// The game and vemoctl may have the store open at once: their writes must
// not look like damage to each other or to the next start.
TEST_F(SqliteStoreTest, TwoProgramsWritingOneStoreRaiseNoFalseAlarm) {
    auto game = Open();
    game->SetString("NumHint", "5");
    for (int i = 0; i < 20; ++i) {
        auto tool = Open();
        EXPECT_FALSE(tool->Status().damaged) << i;
        tool->SetString("Tool" + std::to_string(i % 3), std::to_string(i));
        game->SetString("NumHint", std::to_string(i));
        EXPECT_EQ(game->GetString("Tool" + std::to_string(i % 3)), std::to_string(i));
    }
    game.reset();
    auto next = Open();
    EXPECT_FALSE(next->Status().damaged) << next->Status().damage;
    EXPECT_EQ(next->GetString("NumHint"), "19");
    EXPECT_EQ(next->Entries().size(), 4u);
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

// A data folder the game may not write to: the progress in it is shown, and
// nothing claims to be saved. Run as a user without the right to write
// there (root writes anywhere, so a child process gives the right up).
TEST_F(SqliteStoreTest, AReadOnlyFolderOpensTheStoreReadOnly) {
    {
        auto store = Open();
        store->SetString("ClearedJoyLevel", "57");
        EXPECT_TRUE(store->SaveAtExit());
    }
    chmod(dir.c_str(), 0555);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(10);
        }
        SetLogSink({});
        std::string error;
        auto store = SqlitePreferenceStore::Open(dir, &error);
        const int failed = !store                                        ? 11
                           : !store->ReadOnly()                          ? 12
                           : store->GetString("ClearedJoyLevel") != "57" ? 13
                           : !store->Status().writeFailing               ? 14
                           : store->SetString("ClearedJoyLevel", "58")   ? 15
                           : store->GetString("ClearedJoyLevel") != "58" ? 16
                           : store->SaveAtExit()                         ? 17
                                                                         : 0;
        _exit(failed);
    }
    int status = 0;
    waitpid(child, &status, 0);
    chmod(dir.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    // 11 no store, 12 not read-only, 13 value lost, 14-17 a write claimed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Open()->GetString("ClearedJoyLevel"), "57");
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
