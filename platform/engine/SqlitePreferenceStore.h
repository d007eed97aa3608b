// The durable preference store: one SQLite file (prefs.db in the data folder)
// in WAL mode, holding the table prefs(name TEXT PRIMARY KEY, value TEXT NOT
// NULL) and the one-row table vemo_check(id, commits, digest). Every batch of
// changes is one transaction, synced before it returns, so a killed process
// loses at most the batch in flight, whole.
//
// What it checks when it opens, and what it does about it:
//  - The file as a whole. A file too short to be a database, one SQLite will
//    not open, or one that fails PRAGMA integrity_check is set aside as
//    prefs.db.broken-N; the entries that can still be read from it are
//    carried over into the fresh store that takes its place.
//  - The entries. vemo_check.digest is the sum of a hash of every (name,
//    value) pair, kept up to date by every write. A damaged byte inside an
//    entry passes the database's own checks but not this sum.
//  - The journal. Every transaction adds one to vemo_check.commits and, once
//    durable, writes that count to the side file prefs.db-commits. A store
//    whose count is below the side file's has lost writes it had
//    acknowledged (a damaged or missing prefs.db-wal).
// Damage found by the last two keeps a copy of the file (and its journal) as
// prefs.db.broken-N before anything is written, and is reported through
// Status() and once in the log.
//
// A write that fails (the file locked by another program, a full disk) keeps
// its changes in memory, where reads see them, and every later write (and
// Save) tries them again, all together with its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vemo::engine {

class SqlitePreferenceStore final : public PreferenceStore {
public:
    static constexpr const char* FileName = "prefs.db";
    static constexpr const char* CommitsFileSuffix = "-commits";

    // Opens (or creates) prefs.db inside dataDir, checking it as above.
    // Returns null with a message in *error, leaving the file as it is, when
    // the folder cannot hold a store or the file is fine but cannot be used
    // now (locked by another program, read-only, an I/O error).
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& dataDir,
                                                       std::string* error);
    ~SqlitePreferenceStore() override;

    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    std::string GetString(std::string_view name) const override;
    bool HasKey(std::string_view name) const override;
    bool Apply(std::span<const PreferenceChange> changes) override;
    bool DeleteAll() override;
    // Writes what waits in memory, then checkpoints the journal into the file.
    bool Save() override;
    // The save at the end of the game: what waits in memory is written as
    // Save does, but the journal is folded into the file only once it has
    // grown past ExitCheckpointBytes. Each commit in it was synced when it
    // was made (synchronous=FULL), so it is as durable as the file itself;
    // the next open reads it. The close keeps it too, rather than fold it in.
    static constexpr uintmax_t ExitCheckpointBytes = 256 * 1024;
    bool SaveAtExit();
    std::vector<std::pair<std::string, std::string>> Entries() const override;
    StoreStatus Status() const override { return status_; }
    void ReportDamage(std::string_view what) override;

    const std::filesystem::path& Path() const { return path_; }
    // Where a broken file was moved on open, or empty.
    const std::filesystem::path& SetAsidePath() const { return setAside_; }

private:
    SqlitePreferenceStore(sqlite3* db, std::filesystem::path path);
    // SQLITE_OK, or the result code of the first step that failed. `alone`
    // takes the file for this program only, its shared index kept in memory.
    int Prepare(std::string* error, bool alone);
    // The entry and journal checks of an open store.
    void CheckContents();
    // Stores entries read out of a file that was set aside.
    void CarryOver(const std::vector<std::pair<std::string, std::string>>& entries);
    bool Write(std::span<const PreferenceChange> changes, std::string* error);
    // The sum of the entry hashes of what the table holds now.
    bool ComputeDigest(uint64_t* digest, std::string* error) const;
    // The row of vemo_check (none in a store that never had one); false
    // when it cannot be read.
    bool ReadCheck(std::optional<uint64_t>* commits, uint64_t* digest) const;
    std::optional<std::string> Lookup(std::string_view name, int* rc) const;
    void WriteCommits(uint64_t commits);
    void KeepCopy();
    void Report(const char* what) const;

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    std::filesystem::path setAside_;
    StoreStatus status_;
    // Changes that could not be written yet, in the order they were made.
    std::vector<PreferenceChange> pending_;
    int commitsFd_ = -1;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    sqlite3_stmt* readCheck_ = nullptr;
    sqlite3_stmt* writeCheck_ = nullptr;
};

}  // namespace vemo::engine
