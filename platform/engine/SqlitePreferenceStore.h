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
// How it recovers. The file itself changes only when the journal is folded
// into it (Save, the save at exit, a journal grown large); right after each
// fold, under the write lock, the file is copied whole to prefs.db-backup.
// So the backup, with the journal laid over it, is always the whole store.
// When the file is broken, lost, or its entries or count fail their checks,
// the store is rebuilt from the backup and the journal, and taken only when
// the rebuilt one passes every check with every acknowledged commit in it:
// then nothing was lost and the player need not be troubled. When only the
// backup passes, the store goes back to the last fold (the changes after it
// reported as missing); without a sound backup, what SQLite can still read
// of the file is carried over, as before.
//
// Damage the player must hear of is written to prefs.db-notice at once, and
// stays owed (Status().damaged at every open, by whichever program opens
// it) until the game has shown it and calls DamageSeen.
//
// A folder the store cannot write to (read-only) opens the file read-only:
// the player's values are there, and every write fails and waits in memory.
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
    static constexpr const char* BackupFileSuffix = "-backup";
    static constexpr const char* NoticeFileSuffix = "-notice";

    // Opens (or creates) prefs.db inside dataDir, checking it as above.
    // Returns null with a message in *error, leaving the file as it is, when
    // the folder cannot hold a store or the file is fine but cannot be used
    // now (locked by another program, an I/O error, a read-only folder that
    // does not even let SQLite read it).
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
    // The save at the end of the game: what waits in memory is written, and
    // a journal with anything in it is folded into the file (and the backup
    // made again), so that no progress lives in the journal alone once the
    // game has ended cleanly. False when some change is not stored, or the
    // store could never write (read-only).
    bool SaveAtExit();
    // A journal past this many pages is folded in during play.
    static constexpr int FoldPages = 1000;
    std::vector<std::pair<std::string, std::string>> Entries() const override;
    StoreStatus Status() const override { return status_; }
    void ReportDamage(std::string_view what) override;
    // The game has shown the damage notice: it is no longer owed.
    void DamageSeen() override;

    const std::filesystem::path& Path() const { return path_; }
    // Opened read-only: the folder does not let the store write.
    bool ReadOnly() const { return readOnly_; }
    // Where a broken file was moved on open, or empty.
    const std::filesystem::path& SetAsidePath() const { return setAside_; }

private:
    SqlitePreferenceStore(sqlite3* db, std::filesystem::path path);
    // SQLITE_OK, or the result code of the first step that failed. `alone`
    // takes the file for this program only, its shared index kept in memory.
    int Prepare(std::string* error, bool alone);
    // What the entry and journal checks of an open store found.
    struct Findings {
        std::optional<uint64_t> acknowledged;
        std::optional<uint64_t> commits;
        bool entriesChanged = false;
        bool commitsMissing = false;
        // The check row is missing or wrong: write it again from the entries.
        bool rebase = false;
        std::string damage;
    };
    Findings Inspect();
    // Reports what Inspect found and starts the checks again from here.
    void Settle(const Findings& found);
    // Folds the journal into the file, then makes the backup again.
    bool Fold();
    // The last steps of an open: the notice owed from earlier starts and
    // the damage found now, the read-only state, the backup.
    void Conclude(const std::string& freshDamage);
    static std::unique_ptr<SqlitePreferenceStore> OpenReadOnly(const std::filesystem::path& path,
                                                               int* rc, std::string* why);
    // Copies the file to the backup under the write lock, unless they match.
    bool RefreshBackup();
    // Adds damage the player must be told of to the notice file.
    void OweNotice(const std::string& what);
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
    // The side file holds a whole count on disk already (its size synced).
    bool commitsSized_ = false;
    bool readOnly_ = false;
    // Opened and checked: only such a store folds its journal and makes the
    // backup when it closes.
    bool ready_ = false;
    // Pages in the journal after the last commit.
    int walPages_ = 0;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    sqlite3_stmt* readCheck_ = nullptr;
    sqlite3_stmt* writeCheck_ = nullptr;
};

}  // namespace vemo::engine
