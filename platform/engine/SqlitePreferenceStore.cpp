#include "platform/engine/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include <unistd.h>

#include <system_error>

#include "platform/engine/Log.h"

namespace vemo::engine {

namespace fs = std::filesystem;

namespace {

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

// Runs the database's own consistency check; "ok" is the only good answer,
// any other is damage (SQLITE_CORRUPT).
int QuickCheck(sqlite3* db, std::string* error) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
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
    sqlite3_busy_timeout(db, 2000);
    return db;
}

// Moves a broken store and its journal files to the first free
// prefs.db.broken-N name, so support can still look at what was there.
fs::path SetAside(const fs::path& path) {
    for (int n = 1; n < 1000; ++n) {
        fs::path target = path;
        target += ".broken-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(target, ec)) {
            continue;
        }
        fs::rename(path, target, ec);
        if (ec) {
            return {};
        }
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::path side = path;
            side += suffix;
            fs::path sideTarget = target;
            sideTarget += suffix;
            if (fs::exists(side, ec)) {
                fs::rename(side, sideTarget, ec);
            }
        }
        return target;
    }
    return {};
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db, fs::path path)
    : db_(db), path_(std::move(path)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    for (sqlite3_stmt* stmt : {get_, set_, delete_, deleteAll_, list_}) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db_);
}

int SqlitePreferenceStore::Prepare(std::string* error) {
    int rc = Exec(db_, "PRAGMA journal_mode=WAL", error);
    if (rc == SQLITE_OK)
        rc = Exec(db_, "PRAGMA synchronous=FULL", error);
    if (rc == SQLITE_OK)
        rc = QuickCheck(db_, error);
    if (rc == SQLITE_OK)
        rc = Exec(db_,
                  "CREATE TABLE IF NOT EXISTS prefs(name TEXT PRIMARY KEY, value TEXT NOT NULL)",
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
        {&deleteAll_, "DELETE FROM prefs"},
        {&list_, "SELECT name, value FROM prefs ORDER BY name"},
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
    fs::path setAside;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string why;
        sqlite3* db = OpenFile(path, &why);
        int rc = SQLITE_CANTOPEN;
        if (db) {
            std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(db, path));
            rc = store->Prepare(&why);
            if (rc == SQLITE_OK) {
                store->setAside_ = setAside;
                return store;
            }
        }
        // A folder we cannot write to is not the file's fault either: keep the file.
        if (attempt == 1 || !FileIsBroken(rc) || !fs::exists(path, ec) ||
            access(dataDir.c_str(), W_OK) != 0) {
            *error = "cannot open preference store " + path.string() + ": " + why;
            return nullptr;
        }
        setAside = SetAside(path);
        if (setAside.empty()) {
            *error = "preference store " + path.string() + " is unusable (" + why +
                     ") and could not be moved aside";
            return nullptr;
        }
        Log("Vemo: preference store " + path.string() + " was unreadable (" + why +
            "); kept it as " + setAside.filename().string() + " and started a fresh store");
    }
    return nullptr;
}

void SqlitePreferenceStore::Report(const char* what) const {
    Log(std::string("Vemo: preference store ") + what + " failed: " + sqlite3_errmsg(db_));
}

std::string SqlitePreferenceStore::GetString(std::string_view name) const {
    StatementScope scope{get_};
    BindText(get_, 1, name);
    const int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) {
        return ColumnText(get_, 0);
    }
    if (rc != SQLITE_DONE) {
        Report("read");
    }
    return {};
}

bool SqlitePreferenceStore::HasKey(std::string_view name) const {
    StatementScope scope{get_};
    BindText(get_, 1, name);
    return sqlite3_step(get_) == SQLITE_ROW;
}

void SqlitePreferenceStore::SetString(std::string_view name, std::string_view value) {
    StatementScope scope{set_};
    BindText(set_, 1, name);
    BindText(set_, 2, value);
    if (sqlite3_step(set_) != SQLITE_DONE) {
        Report("write");
    }
}

void SqlitePreferenceStore::DeleteKey(std::string_view name) {
    StatementScope scope{delete_};
    BindText(delete_, 1, name);
    if (sqlite3_step(delete_) != SQLITE_DONE) {
        Report("delete");
    }
}

void SqlitePreferenceStore::DeleteAll() {
    StatementScope scope{deleteAll_};
    if (sqlite3_step(deleteAll_) != SQLITE_DONE) {
        Report("delete all");
    }
}

void SqlitePreferenceStore::Save() {
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
        SQLITE_OK) {
        Report("checkpoint");
    }
}

std::vector<std::pair<std::string, std::string>> SqlitePreferenceStore::Entries() const {
    std::vector<std::pair<std::string, std::string>> out;
    StatementScope scope{list_};
    int rc;
    while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
        out.emplace_back(ColumnText(list_, 0), ColumnText(list_, 1));
    }
    if (rc != SQLITE_DONE) {
        Report("listing");
    }
    return out;
}

}  // namespace vemo::engine
