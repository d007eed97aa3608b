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

// Copies the store and its journal aside, leaving them in use.
fs::path CopyAside(const fs::path& path) {
    const fs::path target = FreeBrokenName(path);
    std::error_code ec;
    if (target.empty() || !fs::copy_file(path, target, ec) || ec) {
        return {};
    }
    const fs::path wal = WithSuffix(path, "-wal");
    if (fs::exists(wal, ec)) {
        fs::copy_file(wal, WithSuffix(target, "-wal"), ec);
    }
    return target;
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
    if (rc == SQLITE_OK)
        rc = Exec(db_, "PRAGMA journal_mode=WAL", error);
    if (rc == SQLITE_OK)
        rc = Exec(db_, "PRAGMA synchronous=FULL", error);
    if (rc == SQLITE_OK)
        rc = IntegrityCheck(db_, error);
    if (rc == SQLITE_OK)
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
    StoreStatus found;
    fs::path setAside;
    std::vector<std::pair<std::string, std::string>> carried;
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
    // SQLite takes an empty or nearly empty file for a new database and
    // would write a fresh one over it: that is a store that lost everything.
    const bool writable = access(dataDir.c_str(), W_OK) == 0;
    if (const uintmax_t size = fs::file_size(path, ec); !ec && size < kSmallestDatabase) {
        if (!writable) {
            *error = "preference store " + path.string() + " is only " + std::to_string(size) +
                     " bytes long and the folder is read-only";
            return nullptr;
        }
        if (!setAsideBroken("only " + std::to_string(size) + " bytes long")) {
            return nullptr;
        }
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string why;
        int rc = SQLITE_CANTOPEN;
        for (const bool alone : {false, true}) {
            sqlite3* db = OpenFile(path, &why);
            if (!db) {
                break;
            }
            std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(db, path));
            rc = store->Prepare(&why, alone);
            if (rc == SQLITE_OK) {
                if (alone) {
                    Log("Vemo: preference store " + path.string() +
                        ": no room for its shared index, opened for this program alone");
                }
                store->setAside_ = setAside;
                store->status_ = found;
                if (!carried.empty()) {
                    store->CarryOver(carried);
                }
                store->CheckContents();
                return store;
            }
            // A full disk leaves no room for the index that programs share
            // beside the file; one that keeps it in memory can still read
            // the player's values (and its writes wait until there is room).
            if (alone || (rc != SQLITE_IOERR && rc != SQLITE_FULL) || !fs::exists(path, ec)) {
                break;
            }
        }
        // A folder we cannot write to is not the file's fault either: keep the file.
        if (attempt == 1 || !FileIsBroken(rc) || !fs::exists(path, ec) || !writable) {
            *error = "cannot open preference store " + path.string() + ": " + why;
            return nullptr;
        }
        carried = ReadWhatIsLeft(path);
        if (!setAsideBroken(why)) {
            return nullptr;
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

void SqlitePreferenceStore::CheckContents() {
    // The side file first: another program (the game, while support runs
    // vemoctl) writes it after each commit, so a count read now is never
    // ahead of the store read next.
    std::optional<uint64_t> acknowledged;
    const fs::path commitsPath = WithSuffix(path_, CommitsFileSuffix);
    commitsFd_ = open(commitsPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (commitsFd_ >= 0) {
        uint64_t words[2];
        if (pread(commitsFd_, words, sizeof words, 0) == sizeof words) {
            if ((words[0] ^ kCommitsSeal) == words[1]) {
                acknowledged = words[0];
            } else {
                Log("Vemo: preference store commit count " + commitsPath.string() +
                    " is unreadable; it starts again from the store's own");
            }
        }
    }
    // The entries and their check from one snapshot of the store.
    std::string why;
    uint64_t actual = 0;
    std::optional<uint64_t> commits;
    uint64_t digest = 0;
    const bool read = Exec(db_, "BEGIN", &why) == SQLITE_OK && ComputeDigest(&actual, &why) &&
                      ReadCheck(&commits, &digest);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (!read) {
        Log("Vemo: preference store check could not read the entries: " + why);
        return;
    }
    std::string damage;
    if (commits && digest != actual) {
        damage = "entries of the save file changed outside the game";
    }
    if (commits && acknowledged && *acknowledged > *commits) {
        damage += (damage.empty() ? "" : "; ") + std::to_string(*acknowledged - *commits) +
                  " saved changes of the last session are missing (damaged journal " +
                  WithSuffix(path_, "-wal").filename().string() + ")";
    }
    if (!damage.empty()) {
        // Before anything is written: a write could reuse the journal's
        // damaged frames.
        KeepCopy();
        status_.damaged = true;
        status_.damage += (status_.damage.empty() ? "" : "; ") + damage;
        Log("Vemo: preference store " + path_.string() + ": " + damage +
            (status_.keptAs.empty() ? ""
                                    : "; kept a copy as " + status_.keptAs.filename().string()));
    }
    if (!commits || digest != actual) {
        // Start the check again from what the store holds, reported once. Under
        // the write lock, so that no other program's write falls in between.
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
    if (!acknowledged || *acknowledged != commits.value_or(0)) {
        WriteCommits(commits.value_or(0));
    }
}

void SqlitePreferenceStore::WriteCommits(uint64_t commits) {
    if (commitsFd_ < 0) {
        return;
    }
    const uint64_t words[2] = {commits, commits ^ kCommitsSeal};
    // One small write in the first sector: it lands whole or not at all. A
    // count that stays behind only makes the next check less strict.
    if (pwrite(commitsFd_, words, sizeof words, 0) != sizeof words || fdatasync(commitsFd_) != 0) {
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
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
        SQLITE_OK) {
        // What is in the journal is durable already; the next start folds it in.
        Report("checkpoint");
    }
    return stored;
}

bool SqlitePreferenceStore::SaveAtExit() {
    std::error_code ec;
    const uintmax_t journal = fs::file_size(WithSuffix(path_, "-wal"), ec);
    if (!ec && journal > ExitCheckpointBytes) {
        return Save();
    }
    const bool stored = Apply({});
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return stored;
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
