#include "platform/engine/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <map>
#include <system_error>

#include "platform/engine/Log.h"

namespace vemo::engine {

namespace fs = std::filesystem;

namespace {

// How long a write waits for another program to let go of the file. Once a
// write has failed the store stops waiting, so a long lock does not stall
// every later write of the game; the first write that works restores it.
constexpr int kBusyMilliseconds = 1000;
// No SQLite database is shorter than its smallest page.
constexpr uintmax_t kSmallestDatabase = 512;
constexpr uint64_t kCommitsSeal = 0x56454d4f'434f554eull;

// Resets a statement when the scope ends, whatever path leaves it.
struct StatementScope {
    sqlite3_stmt* stmt;
    ~StatementScope() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = sqlite3_column_text(stmt, column);
    const int size = sqlite3_column_bytes(stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
                : std::string();
}

// SQLITE_OK, or the primary result code with the message in *error.
int Exec(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        *error = message ? message : sqlite3_errmsg(db);
    }
    sqlite3_free(message);
    return rc & 0xff;
}

// The database's full consistency check (b-trees, indexes against their
// tables, page accounting); "ok" is the only good answer, any other is
// damage (SQLITE_CORRUPT).
int IntegrityCheck(sqlite3* db, std::string* error) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(20)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        *error = sqlite3_errmsg(db);
        return rc & 0xff;
    }
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const std::string answer = ColumnText(stmt, 0);
        rc = answer == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
        if (rc != SQLITE_OK) {
            *error = answer;
        }
    } else {
        *error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    return rc & 0xff;
}

// Failures that say the file holds no usable store. Anything else (locked by
// another program, read-only, out of space, an I/O error) is no fault of the
// file, which must then stay where it is with the player's values in it.
bool FileIsBroken(int rc) {
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT ||
           rc == SQLITE_ERROR || rc == SQLITE_SCHEMA;
}

sqlite3* OpenFile(const fs::path& path, std::string* error) {
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    return db;
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path out = path;
    out += std::string(suffix);
    return out;
}

// The files that belong to the store besides prefs.db itself.
constexpr std::array<const char*, 3> kSideFiles = {"-wal", "-shm",
                                                   SqlitePreferenceStore::CommitsFileSuffix};
// Far more than a store of the game's keys ever holds; a file past it is not
// read whole into memory.
constexpr uintmax_t kLargestStore = 64u << 20;
constexpr uintmax_t kLargestNotice = 16u << 10;

bool ReadWhole(const fs::path& path, std::string* out, uintmax_t limit) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    out->clear();
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || out->size() + static_cast<size_t>(n) > limit) {
            ok = n == 0;
            break;
        }
        out->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

// Makes a rename or a removal in the folder durable; a system without the
// means (the browser's file system) keeps it as it can.
void SyncFolder(const fs::path& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Replaces the file with these bytes: whole, synced, or not at all.
bool WriteDurably(const fs::path& target, std::string_view bytes) {
    const fs::path part = WithSuffix(target, ".part-" + std::to_string(getpid()));
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    const bool written = done == bytes.size() && fsync(fd) == 0;
    close(fd);
    if (!written || rename(part.c_str(), target.c_str()) != 0) {
        unlink(part.c_str());
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

// The count of acknowledged commits in the side file, if it holds a sound one.
std::optional<uint64_t> ReadCount(int fd, bool* whole) {
    uint64_t words[2];
    if (pread(fd, words, sizeof words, 0) != sizeof words) {
        return std::nullopt;
    }
    *whole = true;
    if ((words[0] ^ kCommitsSeal) != words[1]) {
        return std::nullopt;
    }
    return words[0];
}

std::optional<uint64_t> ReadCountFile(const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    bool whole = false;
    const std::optional<uint64_t> count = ReadCount(fd, &whole);
    close(fd);
    return count;
}

fs::path FreeBrokenName(const fs::path& path) {
    for (int n = 1; n < 1000; ++n) {
        fs::path target = WithSuffix(path, ".broken-" + std::to_string(n));
        std::error_code ec;
        if (!fs::exists(target, ec) && !ec) {
            return target;
        }
    }
    return {};
}

// Moves a broken store and its side files to the first free
// prefs.db.broken-N name, so support can still look at what was there.
fs::path SetAside(const fs::path& path) {
    const fs::path target = FreeBrokenName(path);
    std::error_code ec;
    if (target.empty() || (fs::rename(path, target, ec), ec)) {
        return {};
    }
    for (const char* suffix : kSideFiles) {
        const fs::path side = WithSuffix(path, suffix);
        if (fs::exists(side, ec)) {
            fs::rename(side, WithSuffix(target, suffix), ec);
        }
    }
    return target;
}

// Copies the store and its journal aside, leaving them in use. A store
// whose file is missing keeps its journal, if there is one.
fs::path CopyAside(const fs::path& path) {
    const fs::path target = FreeBrokenName(path);
    std::error_code ec;
    if (target.empty()) {
        return {};
    }
    const fs::path wal = WithSuffix(path, "-wal");
    const bool hasFile = fs::exists(path, ec);
    if (hasFile && (!fs::copy_file(path, target, ec) || ec)) {
        return {};
    }
    if (fs::exists(wal, ec) && (!fs::copy_file(wal, WithSuffix(target, "-wal"), ec) || ec)) {
        return {};
    }
    return hasFile || fs::exists(WithSuffix(target, "-wal"), ec) ? target : fs::path();
}

// Whatever entries can still be read out of a damaged file: a scan from
// each end of the table, so that one bad page in the middle loses only what
// it held. Reading stops quietly where the damage begins.
std::vector<std::pair<std::string, std::string>> ReadWhatIsLeft(const fs::path& path) {
    std::map<std::string, std::string> found;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        for (const char* sql : {"SELECT name, value FROM prefs NOT INDEXED ORDER BY rowid",
                                "SELECT name, value FROM prefs NOT INDEXED ORDER BY rowid DESC"}) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    if (sqlite3_column_type(stmt, 0) == SQLITE_TEXT &&
                        sqlite3_column_type(stmt, 1) == SQLITE_TEXT) {
                        found.emplace(ColumnText(stmt, 0), ColumnText(stmt, 1));
                    }
                }
            }
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close(db);
    return {found.begin(), found.end()};
}

uint64_t EntryHash(std::string_view name, std::string_view value);

// A store file checked on its own, as an open checks the store: the b-trees,
// and the entries against their sum. Its count of commits in *commits.
bool SoundStore(sqlite3* db, uint64_t* commits, std::string* why) {
    if (IntegrityCheck(db, why) != SQLITE_OK) {
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    uint64_t sum = 0;
    bool ok =
        sqlite3_prepare_v2(db, "SELECT name, value FROM prefs", -1, &stmt, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        sum += EntryHash(ColumnText(stmt, 0), ColumnText(stmt, 1));
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(stmt);
    stmt = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "SELECT commits, digest FROM vemo_check WHERE id = 1", -1, &stmt,
                            nullptr) == SQLITE_OK &&
         sqlite3_step(stmt) == SQLITE_ROW &&
         static_cast<uint64_t>(sqlite3_column_int64(stmt, 1)) == sum;
    if (ok) {
        *commits = static_cast<uint64_t>(sqlite3_column_int64(stmt, 0));
    } else if (why->empty()) {
        *why = "its entries do not match their check";
    }
    sqlite3_finalize(stmt);
    return ok;
}

enum class Rebuilt { None, Whole, LastFold };
struct Rebuild {
    Rebuilt kind = Rebuilt::None;
    uint64_t commits = 0;
};

fs::path StagingPath(const fs::path& path) {
    return WithSuffix(path, ".rebuilding");
}

void RemoveStaging(const fs::path& path) {
    std::error_code ec;
    const fs::path staging = StagingPath(path);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(WithSuffix(staging, suffix), ec);
    }
}

// Builds the store again beside it, from the backup of the last fold with
// the journal laid over it, or from the backup alone when the journal does
// not fit it. The result is sound and self-contained (its journal folded in)
// or there is none. `Whole` when it holds every commit the side file counts.
Rebuild RebuildFromBackup(const fs::path& path, std::optional<uint64_t> acknowledged) {
    const fs::path backup = WithSuffix(path, SqlitePreferenceStore::BackupFileSuffix);
    const fs::path wal = WithSuffix(path, "-wal");
    const fs::path staging = StagingPath(path);
    std::error_code ec;
    const bool hasJournal = fs::file_size(wal, ec) > 0 && !ec;
    for (const bool withJournal : {true, false}) {
        if ((withJournal && !hasJournal) || !fs::exists(backup, ec)) {
            continue;
        }
        RemoveStaging(path);
        if (!fs::copy_file(backup, staging, ec) ||
            (withJournal && !fs::copy_file(wal, WithSuffix(staging, "-wal"), ec))) {
            continue;
        }
        sqlite3* db = nullptr;
        std::string why;
        uint64_t commits = 0;
        bool sound =
            sqlite3_open_v2(staging.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            SoundStore(db, &commits, &why) &&
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
                SQLITE_OK;
        sqlite3_close(db);
        sound = sound && fs::exists(staging, ec);
        if (!sound) {
            continue;
        }
        std::error_code ignored;
        fs::remove(WithSuffix(staging, "-wal"), ignored);
        fs::remove(WithSuffix(staging, "-shm"), ignored);
        const bool everything =
            acknowledged ? commits >= *acknowledged : withJournal || !hasJournal;
        return {everything ? Rebuilt::Whole : Rebuilt::LastFold, commits};
    }
    RemoveStaging(path);
    return {};
}

// Puts the rebuilt store in the damaged one's place, keeping a copy of the
// damaged file and its journal as prefs.db.broken-N. Each step leaves a
// store that opens to the same values: the rebuilt file holds the journal
// folded in, so the old journal laid over it again changes nothing.
bool InstallRebuilt(const fs::path& path, fs::path* keptAs) {
    *keptAs = CopyAside(path);
    std::error_code ec;
    const fs::path wal = WithSuffix(path, "-wal");
    if ((fs::exists(path, ec) || fs::exists(wal, ec)) && keptAs->empty()) {
        RemoveStaging(path);
        return false;
    }
    if (rename(StagingPath(path).c_str(), path.c_str()) != 0) {
        RemoveStaging(path);
        return false;
    }
    fs::remove(wal, ec);
    fs::remove(WithSuffix(path, "-shm"), ec);
    SyncFolder(path.parent_path());
    return true;
}

// FNV-1a over the name's length, the name and the value: any one changed
// byte changes it, since each step is a bijection of the running hash.
uint64_t EntryHash(std::string_view name, std::string_view value) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](std::string_view bytes) {
        for (const char c : bytes) {
            h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        }
    };
    const uint64_t length = name.size();
    mix(std::string_view(reinterpret_cast<const char*>(&length), sizeof length));
    mix(name);
    mix(value);
    return h;
}

// Adds changes to a batch; a later change of a name replaces the earlier one
// and takes its place at the end.
void Merge(std::vector<PreferenceChange>& batch, std::span<const PreferenceChange> changes) {
    for (const PreferenceChange& change : changes) {
        std::erase_if(batch, [&](const PreferenceChange& c) { return c.name == change.name; });
        batch.push_back(change);
    }
}

const PreferenceChange* FindChange(const std::vector<PreferenceChange>& batch,
                                   std::string_view name) {
    for (const PreferenceChange& c : batch) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db, fs::path path)
    : db_(db), path_(std::move(path)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    // The close folds what is left in the journal into the file (when no
    // other program has the store open): the backup is made again first.
    std::error_code ec;
    if (ready_ && !readOnly_ && fs::file_size(WithSuffix(path_, "-wal"), ec) > 0 && !ec) {
        Fold();
    }
    // A store closed before its checks were done (damaged, about to be
    // rebuilt or set aside) is left exactly as it was found.
    if (!ready_) {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    if (!pending_.empty()) {
        Log("Vemo: preference store closed with " + std::to_string(pending_.size()) +
            " changes that could not be written");
    }
    for (sqlite3_stmt* stmt : {get_, set_, delete_, list_, readCheck_, writeCheck_}) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db_);
    if (commitsFd_ >= 0) {
        close(commitsFd_);
    }
}

int SqlitePreferenceStore::Prepare(std::string* error, bool alone) {
    int rc = alone ? Exec(db_, "PRAGMA locking_mode=EXCLUSIVE", error) : SQLITE_OK;
    if (rc == SQLITE_OK && !readOnly_)
        rc = Exec(db_, "PRAGMA journal_mode=WAL", error);
    if (rc == SQLITE_OK)
        rc = Exec(db_, "PRAGMA synchronous=FULL", error);
    if (rc == SQLITE_OK)
        rc = IntegrityCheck(db_, error);
    if (rc == SQLITE_OK && !readOnly_)
        rc = Exec(db_,
                  "CREATE TABLE IF NOT EXISTS prefs(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
                  "CREATE TABLE IF NOT EXISTS vemo_check(id INTEGER PRIMARY KEY CHECK(id = 1), "
                  "commits INTEGER NOT NULL, digest INTEGER NOT NULL)",
                  error);
    if (rc != SQLITE_OK) {
        return rc;
    }
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&get_, "SELECT value FROM prefs WHERE name = ?1"},
        {&set_,
         "INSERT INTO prefs(name, value) VALUES(?1, ?2) "
         "ON CONFLICT(name) DO UPDATE SET value = excluded.value"},
        {&delete_, "DELETE FROM prefs WHERE name = ?1"},
        {&list_, "SELECT name, value FROM prefs ORDER BY name"},
        {&readCheck_, "SELECT commits, digest FROM vemo_check WHERE id = 1"},
        {&writeCheck_,
         "INSERT INTO vemo_check(id, commits, digest) VALUES(1, ?1, ?2) "
         "ON CONFLICT(id) DO UPDATE SET commits = excluded.commits, digest = excluded.digest"},
    };
    for (const auto& s : statements) {
        rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) {
            *error = sqlite3_errmsg(db_);
            return rc & 0xff;
        }
    }
    // The file changes only when this store folds the journal in, and the
    // backup is made again each time: no fold of SQLite's own in between.
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int pages) {
            static_cast<SqlitePreferenceStore*>(self)->walPages_ = pages;
            return SQLITE_OK;
        },
        this);
    return SQLITE_OK;
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const fs::path& dataDir,
                                                                   std::string* error) {
    std::string ignored;
    if (!error) {
        error = &ignored;
    }
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) {
        *error = "data folder " + dataDir.string() + " does not exist or is not a folder";
        return nullptr;
    }
    const fs::path path = dataDir / FileName;
    const fs::path backup = WithSuffix(path, BackupFileSuffix);
    StoreStatus found;
    fs::path setAside;
    std::vector<std::pair<std::string, std::string>> carried;
    const bool writable = access(dataDir.c_str(), W_OK) == 0;
    if (writable) {
        RemoveStaging(path);  // what a start killed while rebuilding left
    }
    auto tellRebuilt = [&](const std::string& why, const Rebuild& r, const fs::path& kept,
                           std::optional<uint64_t> acknowledged) {
        found.keptAs = kept;
        const std::string keptText =
            kept.empty() ? std::string() : "; kept the damaged file as " + kept.filename().string();
        if (r.kind == Rebuilt::Whole) {
            found.repaired = true;
            Log("Vemo: preference store " + path.string() + " was damaged (" + why +
                "); rebuilt it whole from " + backup.filename().string() +
                " and its journal, nothing lost" + keptText);
            return;
        }
        const uint64_t missing =
            acknowledged && *acknowledged > r.commits ? *acknowledged - r.commits : 0;
        found.damaged = true;
        found.damage =
            "the save file was damaged (" + why + "); it went back to " +
            backup.filename().string() + ", its copy of the last save" +
            (missing ? "; " + std::to_string(missing) + " saved changes made after it are missing"
                     : "");
        Log("Vemo: preference store " + path.string() + ": " + found.damage + keptText);
    };
    // The store rebuilt from its backup, in its place; false when there is
    // no backup to take (or `onlyWhole` and it would lose something).
    auto rebuild = [&](const std::string& why, std::optional<uint64_t> acknowledged,
                       bool onlyWhole) {
        if (!writable) {
            return false;
        }
        const Rebuild r = RebuildFromBackup(path, acknowledged);
        fs::path kept;
        if (r.kind == Rebuilt::None || (onlyWhole && r.kind != Rebuilt::Whole)) {
            RemoveStaging(path);
            return false;
        }
        if (!InstallRebuilt(path, &kept)) {
            return false;
        }
        tellRebuilt(why, r, kept, acknowledged);
        return true;
    };
    auto setAsideBroken = [&](const std::string& why) {
        setAside = SetAside(path);
        if (setAside.empty()) {
            *error = "preference store " + path.string() + " is unusable (" + why +
                     ") and could not be moved aside";
            return false;
        }
        found.damaged = true;
        found.damage = "the save file was unreadable (" + why + ")";
        found.keptAs = setAside;
        Log("Vemo: preference store " + path.string() + " was unreadable (" + why +
            "); kept it as " + setAside.filename().string() + ", carried over " +
            std::to_string(carried.size()) + " entries that could still be read");
        return true;
    };
    const std::optional<uint64_t> acknowledged = ReadCountFile(WithSuffix(path, CommitsFileSuffix));
    bool rebuilt = false;
    // A file gone missing (a tidy-up, a sync tool that skipped it) while its
    // backup is there.
    if (!fs::exists(path, ec) && fs::exists(backup, ec)) {
        rebuilt = rebuild("the save file was missing", acknowledged, false);
    }
    // SQLite takes an empty or nearly empty file for a new database and
    // would write a fresh one over it: that is a store that lost everything.
    // An empty file with nothing ever counted or backed up is a store whose
    // making failed (a full disk): nothing to keep, no damage to tell.
    if (fs::file_size(path, ec) == 0 && !ec &&
        !fs::exists(WithSuffix(path, CommitsFileSuffix), ec) && !fs::exists(backup, ec) &&
        writable) {
        fs::remove(path, ec);
    }
    if (const uintmax_t size = fs::file_size(path, ec); !ec && size < kSmallestDatabase) {
        if (!writable) {
            *error = "preference store " + path.string() + " is only " + std::to_string(size) +
                     " bytes long and the folder is read-only";
            return nullptr;
        }
        const std::string why = "only " + std::to_string(size) + " bytes long";
        rebuilt = true;
        if (!rebuild(why, acknowledged, false) && !setAsideBroken(why)) {
            return nullptr;
        }
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string why;
        int rc = SQLITE_CANTOPEN;
        std::unique_ptr<SqlitePreferenceStore> store;
        for (const bool alone : {false, true}) {
            sqlite3* db = OpenFile(path, &why);
            if (!db) {
                break;
            }
            store.reset(new SqlitePreferenceStore(db, path));
            rc = store->Prepare(&why, alone);
            if (rc == SQLITE_OK) {
                if (alone) {
                    Log("Vemo: preference store " + path.string() +
                        ": no room for its shared index, opened for this program alone");
                }
                break;
            }
            store.reset();
            // A full disk leaves no room for the index that programs share
            // beside the file; one that keeps it in memory can still read
            // the player's values (and its writes wait until there is room).
            if (alone || (rc != SQLITE_IOERR && rc != SQLITE_FULL) || !fs::exists(path, ec)) {
                break;
            }
        }
        // A folder the store cannot write to: the player's values can still
        // be shown, and every write says it is not stored.
        if (!store && fs::exists(path, ec) && (!writable || rc == SQLITE_READONLY)) {
            store = OpenReadOnly(path, &rc, &why);
        }
        if (store) {
            const Findings findings = store->Inspect();
            if ((findings.entriesChanged || findings.commitsMissing) && !rebuilt &&
                !store->readOnly_) {
                // Only a rebuild that loses nothing beats the store as it is.
                rebuilt = true;
                const Rebuild r = RebuildFromBackup(path, findings.acknowledged);
                if (r.kind == Rebuilt::Whole) {
                    store.reset();
                    fs::path kept;
                    if (InstallRebuilt(path, &kept)) {
                        tellRebuilt(findings.damage, r, kept, findings.acknowledged);
                    }
                    continue;
                }
                RemoveStaging(path);
            }
            store->setAside_ = setAside;
            store->status_ = found;
            if (!carried.empty()) {
                store->CarryOver(carried);
            }
            store->Settle(findings);
            store->Conclude(findings.damage.empty() && !found.damaged ? std::string()
                                                                      : store->status_.damage);
            return store;
        }
        // A folder we cannot write to is not the file's fault either: keep the file.
        if (attempt == 2 || !setAside.empty() || !FileIsBroken(rc) || !fs::exists(path, ec) ||
            !writable) {
            *error = "cannot open preference store " + path.string() + ": " + why;
            return nullptr;
        }
        if (!rebuilt) {
            rebuilt = true;
            if (rebuild(why, acknowledged, false)) {
                continue;
            }
        }
        carried = ReadWhatIsLeft(path);
        if (!setAsideBroken(why)) {
            return nullptr;
        }
    }
    *error = "cannot open preference store " + path.string();
    return nullptr;
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenReadOnly(const fs::path& path,
                                                                           int* rc,
                                                                           std::string* why) {
    // With no journal beside it, the file alone is the store: SQLite need
    // not make its shared index (it cannot, in a read-only folder).
    std::error_code ec;
    const bool journal = fs::file_size(WithSuffix(path, "-wal"), ec) > 0 && !ec;
    for (const bool immutable : {false, true}) {
        if (immutable && journal) {
            break;
        }
        std::string uri = "file:";
        for (const char c : path.string()) {
            if (c == '%' || c == '?' || c == '#') {
                static const char* hex = "0123456789ABCDEF";
                uri += '%';
                uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
                uri += hex[static_cast<unsigned char>(c) & 0xf];
            } else {
                uri += c;
            }
        }
        uri += immutable ? "?immutable=1" : "";
        sqlite3* db = nullptr;
        *rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (*rc != SQLITE_OK) {
            *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(*rc);
            sqlite3_close(db);
            continue;
        }
        std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(db, path));
        store->readOnly_ = true;
        *rc = store->Prepare(why, false);
        if (*rc == SQLITE_OK) {
            return store;
        }
    }
    return nullptr;
}

void SqlitePreferenceStore::CarryOver(
    const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<PreferenceChange> changes;
    for (const auto& [name, value] : entries) {
        changes.push_back({name, value});
    }
    Apply(changes);
}

bool SqlitePreferenceStore::ComputeDigest(uint64_t* digest, std::string* error) const {
    StatementScope scope{list_};
    uint64_t sum = 0;
    int rc;
    while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
        sum += EntryHash(ColumnText(list_, 0), ColumnText(list_, 1));
    }
    if (rc != SQLITE_DONE) {
        *error = sqlite3_errmsg(db_);
        return false;
    }
    *digest = sum;
    return true;
}

bool SqlitePreferenceStore::ReadCheck(std::optional<uint64_t>* commits, uint64_t* digest) const {
    StatementScope scope{readCheck_};
    const int rc = sqlite3_step(readCheck_);
    if (rc == SQLITE_ROW) {
        *commits = static_cast<uint64_t>(sqlite3_column_int64(readCheck_, 0));
        *digest = static_cast<uint64_t>(sqlite3_column_int64(readCheck_, 1));
    }
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

SqlitePreferenceStore::Findings SqlitePreferenceStore::Inspect() {
    Findings found;
    // The side file first: another program (the game, while support runs
    // vemoctl) writes it after each commit, so a count read now is never
    // ahead of the store read next.
    const fs::path commitsPath = WithSuffix(path_, CommitsFileSuffix);
    commitsFd_ = readOnly_ ? -1 : open(commitsPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const int countFd =
        commitsFd_ >= 0 ? commitsFd_ : open(commitsPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (countFd >= 0) {
        bool whole = false;
        found.acknowledged = ReadCount(countFd, &whole);
        commitsSized_ = whole && countFd == commitsFd_;
        if (whole && !found.acknowledged) {
            Log("Vemo: preference store commit count " + commitsPath.string() +
                " is unreadable; it starts again from the store's own");
        }
        if (countFd != commitsFd_) {
            close(countFd);
        }
    }
    // The entries and their check from one snapshot of the store.
    std::string why;
    uint64_t actual = 0;
    uint64_t digest = 0;
    const bool read = Exec(db_, "BEGIN", &why) == SQLITE_OK && ComputeDigest(&actual, &why) &&
                      ReadCheck(&found.commits, &digest);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (!read) {
        Log("Vemo: preference store check could not read the entries: " + why);
        return found;
    }
    if (found.commits && digest != actual) {
        found.entriesChanged = true;
        found.damage = "entries of the save file changed outside the game";
    }
    // A store with no count of its own (its first session lived in a
    // journal that is gone) has lost as much as one whose count is behind.
    const uint64_t commits = found.commits.value_or(0);
    if (found.acknowledged && *found.acknowledged > commits) {
        found.commitsMissing = true;
        found.damage += (found.damage.empty() ? "" : "; ") +
                        std::to_string(*found.acknowledged - commits) +
                        " saved changes of the last session are missing (damaged journal " +
                        WithSuffix(path_, "-wal").filename().string() + ")";
    }
    if (!found.commits || digest != actual) {
        found.rebase = true;
    }
    return found;
}

void SqlitePreferenceStore::Settle(const Findings& found) {
    if (!found.damage.empty()) {
        // Before anything is written: a write could reuse the journal's
        // damaged frames.
        KeepCopy();
        status_.damaged = true;
        status_.damage += (status_.damage.empty() ? "" : "; ") + found.damage;
        Log("Vemo: preference store " + path_.string() + ": " + found.damage +
            (status_.keptAs.empty() ? ""
                                    : "; kept a copy as " + status_.keptAs.filename().string()));
    }
    if (readOnly_) {
        return;
    }
    std::optional<uint64_t> commits = found.commits;
    if (found.rebase) {
        // Start the check again from what the store holds, reported once. Under
        // the write lock, so that no other program's write falls in between.
        std::string why;
        uint64_t actual = 0;
        uint64_t digest = 0;
        bool rebased = Exec(db_, "BEGIN IMMEDIATE", &why) == SQLITE_OK &&
                       ComputeDigest(&actual, &why) && ReadCheck(&commits, &digest);
        if (rebased) {
            StatementScope scope{writeCheck_};
            sqlite3_bind_int64(writeCheck_, 1, static_cast<int64_t>(commits.value_or(0)));
            sqlite3_bind_int64(writeCheck_, 2, static_cast<int64_t>(actual));
            rebased = sqlite3_step(writeCheck_) == SQLITE_DONE &&
                      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        if (!rebased) {
            Report("check update");
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    if (!found.acknowledged || *found.acknowledged != commits.value_or(0)) {
        WriteCommits(commits.value_or(0));
    }
}

void SqlitePreferenceStore::Conclude(const std::string& freshDamage) {
    ready_ = true;
    // Damage an earlier start found and the game has not shown yet.
    std::string owed;
    if (ReadWhole(WithSuffix(path_, NoticeFileSuffix), &owed, kLargestNotice) && !owed.empty() &&
        !status_.damaged) {
        while (!owed.empty() && owed.back() == '\n') {
            owed.pop_back();
        }
        status_.damaged = true;
        status_.damage = owed;
        Log("Vemo: preference store " + path_.string() +
            ": damage found earlier is still to be told: " + owed);
    }
    if (!freshDamage.empty()) {
        OweNotice(freshDamage);
    }
    if (readOnly_) {
        status_.writeFailing = true;
        status_.writeError = "the folder " + path_.parent_path().string() + " is read-only";
        Log("Vemo: preference store " + path_.string() +
            " opened read-only: " + status_.writeError + "; nothing can be saved");
        return;
    }
    // Damage reported and kept in use: the backup keeps what it had until
    // the next fold.
    if (freshDamage.empty()) {
        RefreshBackup();
    }
}

void SqlitePreferenceStore::OweNotice(const std::string& what) {
    const fs::path notice = WithSuffix(path_, NoticeFileSuffix);
    std::string text;
    ReadWhole(notice, &text, kLargestNotice);
    if (text.size() + what.size() + 1 > kLargestNotice ||
        ("\n" + text).find("\n" + what + "\n") != std::string::npos) {
        return;  // told enough already
    }
    text += what + "\n";
    if (!WriteDurably(notice, text)) {
        Log("Vemo: preference store could not keep the damage notice in " + notice.string() + ": " +
            std::strerror(errno));
    }
}

void SqlitePreferenceStore::DamageSeen() {
    const fs::path notice = WithSuffix(path_, NoticeFileSuffix);
    std::error_code ec;
    if (fs::remove(notice, ec)) {
        SyncFolder(path_.parent_path());
    }
}

bool SqlitePreferenceStore::RefreshBackup() {
    if (readOnly_) {
        return false;
    }
    // Under the write lock nothing folds into the file while it is copied.
    std::string why;
    if (Exec(db_, "BEGIN IMMEDIATE", &why) != SQLITE_OK) {
        Log("Vemo: preference store backup not made: " + why);
        return false;
    }
    const fs::path backup = WithSuffix(path_, BackupFileSuffix);
    std::string file, copy;
    bool done = ReadWhole(path_, &file, kLargestStore);
    if (done && !(ReadWhole(backup, &copy, kLargestStore) && copy == file)) {
        done = WriteDurably(backup, file);
        if (!done) {
            Log("Vemo: preference store backup " + backup.string() +
                " not written: " + std::strerror(errno));
        }
    }
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return done;
}

bool SqlitePreferenceStore::Fold() {
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
        SQLITE_OK) {
        // What is in the journal is durable already; the next fold takes it.
        Report("checkpoint");
    }
    walPages_ = 0;
    // Even a fold cut short may have changed the file.
    return RefreshBackup();
}

void SqlitePreferenceStore::WriteCommits(uint64_t commits) {
    if (commitsFd_ < 0) {
        return;
    }
    const uint64_t words[2] = {commits, commits ^ kCommitsSeal};
    // One small write in the first sector: it lands whole or not at all. A
    // count that stays behind only makes the next check less strict, and it
    // is written after the commit it counts is durable, so it is never
    // ahead. A process that ends leaves it to the system whole; only a
    // system crash in the moment after could keep an older count. So once
    // the file has its size, the write to disk is started, not waited for:
    // a commit costs one sync of the journal, not two.
    bool written = pwrite(commitsFd_, words, sizeof words, 0) == sizeof words;
#if defined(__linux__)
    if (written && commitsSized_) {
        written = sync_file_range(commitsFd_, 0, sizeof words, SYNC_FILE_RANGE_WRITE) == 0;
    } else
#endif
    {
        written = written && fdatasync(commitsFd_) == 0;
        commitsSized_ = written;
    }
    if (!written) {
        Log(std::string("Vemo: preference store commit count not written: ") +
            std::strerror(errno));
    }
}

void SqlitePreferenceStore::KeepCopy() {
    if (status_.keptAs.empty()) {
        status_.keptAs = CopyAside(path_);
    }
}

void SqlitePreferenceStore::ReportDamage(std::string_view what) {
    KeepCopy();
    status_.damaged = true;
    status_.damage += (status_.damage.empty() ? "" : "; ") + std::string(what);
    Log("Vemo: preference store " + path_.string() + ": " + std::string(what) +
        (status_.keptAs.empty() ? "" : "; kept a copy as " + status_.keptAs.filename().string()));
    OweNotice(std::string(what));
}

void SqlitePreferenceStore::Report(const char* what) const {
    Log(std::string("Vemo: preference store ") + what + " failed: " + sqlite3_errmsg(db_));
}

std::optional<std::string> SqlitePreferenceStore::Lookup(std::string_view name, int* rc) const {
    StatementScope scope{get_};
    BindText(get_, 1, name);
    *rc = sqlite3_step(get_);
    if (*rc == SQLITE_ROW) {
        *rc = SQLITE_OK;
        return ColumnText(get_, 0);
    }
    *rc = *rc == SQLITE_DONE ? SQLITE_OK : *rc;
    return std::nullopt;
}

std::string SqlitePreferenceStore::GetString(std::string_view name) const {
    if (const PreferenceChange* waiting = FindChange(pending_, name)) {
        return waiting->value.value_or(std::string());
    }
    int rc;
    std::optional<std::string> value = Lookup(name, &rc);
    if (rc != SQLITE_OK) {
        Report("read");
    }
    return value.value_or(std::string());
}

bool SqlitePreferenceStore::HasKey(std::string_view name) const {
    if (const PreferenceChange* waiting = FindChange(pending_, name)) {
        return waiting->value.has_value();
    }
    int rc;
    return Lookup(name, &rc).has_value();
}

bool SqlitePreferenceStore::Write(std::span<const PreferenceChange> changes, std::string* error) {
    auto fail = [&] {
        *error = sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (Exec(db_, "BEGIN IMMEDIATE", error) != SQLITE_OK) {
        return false;
    }
    std::optional<uint64_t> stored;
    uint64_t digest = 0;
    if (!ReadCheck(&stored, &digest)) {
        return fail();
    }
    uint64_t commits = stored.value_or(0);
    for (const PreferenceChange& change : changes) {
        int rc;
        const std::optional<std::string> old = Lookup(change.name, &rc);
        if (rc != SQLITE_OK) {
            return fail();
        }
        if (old) {
            digest -= EntryHash(change.name, *old);
        }
        sqlite3_stmt* stmt = change.value ? set_ : delete_;
        StatementScope scope{stmt};
        BindText(stmt, 1, change.name);
        if (change.value) {
            BindText(stmt, 2, *change.value);
            digest += EntryHash(change.name, *change.value);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            return fail();
        }
    }
    ++commits;
    {
        StatementScope scope{writeCheck_};
        sqlite3_bind_int64(writeCheck_, 1, static_cast<int64_t>(commits));
        sqlite3_bind_int64(writeCheck_, 2, static_cast<int64_t>(digest));
        if (sqlite3_step(writeCheck_) != SQLITE_DONE) {
            return fail();
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail();
    }
    WriteCommits(commits);
    return true;
}

bool SqlitePreferenceStore::Apply(std::span<const PreferenceChange> changes) {
    std::vector<PreferenceChange> batch = pending_;
    Merge(batch, changes);
    if (batch.empty()) {
        return true;
    }
    std::string why;
    if (Write(batch, &why)) {
        if (walPages_ > FoldPages) {
            Fold();
        }
        if (status_.writeFailing) {
            Log("Vemo: preference store writes work again; stored the " +
                std::to_string(batch.size()) + " changes that were waiting");
            sqlite3_busy_timeout(db_, kBusyMilliseconds);
        }
        pending_.clear();
        status_.writeFailing = false;
        status_.writeError.clear();
        status_.pending = 0;
        return true;
    }
    if (!status_.writeFailing) {
        Log("Vemo: preference store write failed: " + why +
            "; the changes are kept in memory and written with the next write that works");
        sqlite3_busy_timeout(db_, 0);
    }
    pending_ = std::move(batch);
    status_.writeFailing = true;
    status_.writeError = why;
    status_.pending = pending_.size();
    return false;
}

bool SqlitePreferenceStore::DeleteAll() {
    std::string why;
    auto fail = [&] {
        why = sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        Log("Vemo: preference store delete all failed: " + why);
        return false;
    };
    if (Exec(db_, "BEGIN IMMEDIATE", &why) != SQLITE_OK) {
        Log("Vemo: preference store delete all failed: " + why);
        return false;
    }
    uint64_t commits = 0;
    {
        StatementScope scope{readCheck_};
        if (sqlite3_step(readCheck_) == SQLITE_ROW) {
            commits = static_cast<uint64_t>(sqlite3_column_int64(readCheck_, 0));
        }
    }
    if (sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail();
    }
    {
        StatementScope scope{writeCheck_};
        sqlite3_bind_int64(writeCheck_, 1, static_cast<int64_t>(commits + 1));
        sqlite3_bind_int64(writeCheck_, 2, 0);
        if (sqlite3_step(writeCheck_) != SQLITE_DONE) {
            return fail();
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail();
    }
    WriteCommits(commits + 1);
    pending_.clear();
    status_.pending = 0;
    return true;
}

bool SqlitePreferenceStore::Save() {
    const bool stored = Apply({});
    if (!readOnly_) {
        Fold();
    }
    return stored && !readOnly_;
}

bool SqlitePreferenceStore::SaveAtExit() {
    const bool stored = Apply({});
    std::error_code ec;
    if (!readOnly_ && fs::file_size(WithSuffix(path_, "-wal"), ec) > 0 && !ec) {
        Fold();
    }
    return stored && !readOnly_;
}

std::vector<std::pair<std::string, std::string>> SqlitePreferenceStore::Entries() const {
    std::map<std::string, std::string> out;
    {
        StatementScope scope{list_};
        int rc;
        while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
            out.emplace(ColumnText(list_, 0), ColumnText(list_, 1));
        }
        if (rc != SQLITE_DONE) {
            Report("listing");
        }
    }
    for (const PreferenceChange& change : pending_) {
        if (change.value) {
            out.insert_or_assign(change.name, *change.value);
        } else {
            out.erase(change.name);
        }
    }
    return {out.begin(), out.end()};
}

}  // namespace vemo::engine
