/*
 * Implements the store's calls as SQL over one shared SQLite connection. The constructor opens the
 * file, sets the connection up and runs Migrate, so later calls can count on the current schema.
 * Each public method takes mutex_, prepares its Statements on the stack, binds, steps and copies
 * the rows out before it returns. Methods whose steps must stand or fall together also open a
 * Transaction. The private helpers take no lock, so the non-recursive mutex_ is locked once a
 * call; public methods must not call one another. SQLite failures surface as StoreError.
 */
#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <array>
#include <string_view>

namespace vemo::server {
namespace {

// Each entry takes the schema one version further; never edit a released
// one, add the next.
constexpr std::array<std::string_view, 1> Migrations = {
    R"sql(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY, name TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE TABLE devices (
  id TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  secret_hash TEXT NOT NULL);
CREATE INDEX devices_account ON devices(account_id);
CREATE TABLE link_codes (
  code_hash TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expires_ms INTEGER NOT NULL);
CREATE TABLE saves (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, name TEXT NOT NULL,
  version INTEGER NOT NULL, played_ms INTEGER NOT NULL, description TEXT NOT NULL,
  device TEXT NOT NULL, modified_ms INTEGER NOT NULL, data BLOB NOT NULL,
  PRIMARY KEY (account_id, name));
CREATE TABLE scores (
  board TEXT NOT NULL, account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  score INTEGER NOT NULL, reached_ms INTEGER NOT NULL, PRIMARY KEY (board, account_id));
CREATE INDEX scores_rank ON scores(board, score DESC, reached_ms, account_id);
CREATE TABLE achievements (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, id TEXT NOT NULL,
  unlocked_ms INTEGER NOT NULL, PRIMARY KEY (account_id, id));
)sql",
};

// One prepared statement, finalised on every way out.
class Statement {
public:
    // Compiles only the first SQL statement in the text, so scripts of several go through Exec. A
    // failed prepare leaves stmt_ null, so there is nothing to finalise when the constructor
    // throws.
    Statement(sqlite3* db, std::string_view sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
            SQLITE_OK) {
            throw StoreError(std::string("prepare: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, while the columns read by Text and Int count from 0.
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the view need not outlive the call.
    // Returning the statement lets a temporary be bound, stepped and finalised within one
    // expression.
    Statement& Bind(int i, std::string_view text) {
        Check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    // Binds as BLOB, not TEXT. An empty std::string still has a non-null pointer and is stored as
    // a zero-length blob, whereas a view with a null pointer would bind NULL and fail a NOT NULL
    // column.
    Statement& BindBlob(int i, std::string_view bytes) {
        Check(sqlite3_bind_blob(stmt_, i, bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int i, int64_t value) {
        Check(sqlite3_bind_int64(stmt_, i, value));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        // SQLITE_DONE is the normal end, also for an INSERT, UPDATE or DELETE, which do their work
        // in this one call. Anything else, such as a broken constraint or a lock held past the
        // busy timeout, becomes a StoreError.
        if (rc != SQLITE_DONE) {
            throw StoreError(std::string("step: ") + sqlite3_errmsg(db_));
        }
        return false;
    }
    std::string Text(int i) {
        // Reading as a blob with an explicit length keeps zero bytes inside a payload. SQLite
        // returns a null pointer for NULL and for a zero-length blob, and both come back as an
        // empty string. Call it only while Step has returned true.
        const auto* p = sqlite3_column_blob(stmt_, i);
        const int n = sqlite3_column_bytes(stmt_, i);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }
    int64_t Int(int i) { return sqlite3_column_int64(stmt_, i); }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) {
            throw StoreError(std::string("bind: ") + sqlite3_errmsg(db_));
        }
    }
    // Borrowed from the store; it must stay open until this statement is finalised.
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs every statement in the text and ignores any rows. The copy into std::string supplies the
// terminating zero that sqlite3_exec needs and a string_view does not promise.
void Exec(sqlite3* db, std::string_view sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is SQLite's own allocation, so it is copied before being freed.
        std::string message = error ? error : "unknown";
        sqlite3_free(error);
        throw StoreError(message);
    }
}

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so what a method reads inside the transaction
    // cannot be changed by another connection before it writes. Transactions do not nest: a second
    // BEGIN on the connection fails.
    explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) {
            // Any exit without Commit lands here, a plain return included. The result is ignored
            // because a destructor must not throw, and SQLite may already have rolled back by
            // itself.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        Exec(db_, "COMMIT");
        // Set only after COMMIT succeeded, so a failed commit is still rolled back by the
        // destructor.
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

// Reads by position: a SELECT passed here must give name, version, played_ms, description, device,
// modified_ms and the payload in that order. ListSaves and GetSaveLocked both depend on it.
SaveRecord ReadSave(Statement& s) {
    SaveRecord r;
    r.name = s.Text(0);
    r.version = static_cast<uint64_t>(s.Int(1));
    r.playedMs = s.Int(2);
    r.description = s.Text(3);
    r.device = s.Text(4);
    r.modifiedMs = s.Int(5);
    r.data = s.Text(6);
    return r;
}

}  // namespace

SqliteStore::SqliteStore(const std::filesystem::path& dataDir) {
    std::error_code ec;
    // The error code is not looked at here; if the folder could not be made, the open below fails
    // and reports it.
    std::filesystem::create_directories(dataDir, ec);
    const std::string file = (dataDir / "vemo-server.db").string();
    // NOMUTEX turns off SQLite's own locking of the connection, so no two threads may use db_ at
    // once; mutex_ provides that.
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite usually hands back a handle even when the open fails, and it has to be closed. A
        // null handle means it could not be allocated, and closing null does nothing.
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open " + file + ": " + message);
    }
    try {
        // Set first, so that the statements below and later ones wait up to 5 seconds for a lock
        // held by another connection instead of failing at once.
        sqlite3_busy_timeout(db_, 5000);
        Exec(db_, "PRAGMA journal_mode=WAL");
        // FULL: a commit is on the disk before the answer goes out.
        Exec(db_, "PRAGMA synchronous=FULL");
        // SQLite applies this per connection and ignores it inside a transaction, so it is set on
        // each open and before Migrate. The ON DELETE CASCADE clauses that DeleteAccount relies on
        // do nothing without it.
        Exec(db_, "PRAGMA foreign_keys=ON");
        Migrate();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle is closed here.
        // Statements made in Migrate are already finalised by the unwinding, which sqlite3_close
        // requires.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteStore::~SqliteStore() {
    sqlite3_close(db_);
}

int SqliteStore::SchemaVersion() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "PRAGMA user_version");
    s.Step();
    return static_cast<int>(s.Int(0));
}

// Compares the file's user_version, 0 in a new file, with the number of entries in Migrations and
// runs those not yet applied. With one entry, a new file runs entry 0 and becomes version 1; at
// the next start the loop has nothing to do. Called from the constructor, before any other thread
// can have the store.
void SqliteStore::Migrate() {
    Statement s(db_, "PRAGMA user_version");
    s.Step();
    const int64_t have = s.Int(0);
    // A file at version 2 with one known migration is refused rather than used with a schema this
    // code does not know.
    if (have > static_cast<int64_t>(Migrations.size())) {
        throw StoreError("the store's schema (version " + std::to_string(have) +
                         ") is newer than this server knows: run a newer vemo-server");
    }
    for (size_t v = static_cast<size_t>(have); v < Migrations.size(); ++v) {
        Transaction t(db_);
        Exec(db_, Migrations[v]);
        Exec(db_, "PRAGMA user_version=" + std::to_string(v + 1));
        t.Commit();
    }
}

bool SqliteStore::Healthy() {
    std::lock_guard lock(mutex_);
    try {
        Statement s(db_, "SELECT 1");
        return s.Step();
    } catch (const StoreError&) {
        return false;
    }
}

// The account row goes in first because the device row references it. A duplicate account or
// device id throws, and the rollback leaves neither row.
void SqliteStore::CreateAccount(const std::string& accountId, const std::string& name,
                                const std::string& deviceId, const std::string& secretHash,
                                int64_t nowMs) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    Statement(db_, "INSERT INTO accounts(id, name, created_ms) VALUES(?,?,?)")
        .Bind(1, accountId)
        .Bind(2, name)
        .Bind(3, nowMs)
        .Step();
    Statement(db_, "INSERT INTO devices(id, account_id, secret_hash) VALUES(?,?,?)")
        .Bind(1, deviceId)
        .Bind(2, accountId)
        .Bind(3, secretHash)
        .Step();
    t.Commit();
}

std::optional<DeviceRecord> SqliteStore::FindDevice(const std::string& deviceId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT account_id, secret_hash FROM devices WHERE id=?");
    s.Bind(1, deviceId);
    if (!s.Step()) {
        return std::nullopt;
    }
    return DeviceRecord{s.Text(0), s.Text(1)};
}

std::optional<AccountSummary> SqliteStore::FindAccount(const std::string& accountId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT id, name, created_ms FROM accounts WHERE id=?");
    s.Bind(1, accountId);
    if (!s.Step()) {
        return std::nullopt;
    }
    return AccountSummary{s.Text(0), s.Text(1), s.Int(2)};
}

void SqliteStore::Rename(const std::string& accountId, const std::string& name) {
    std::lock_guard lock(mutex_);
    // The parameters follow the SQL, so the new name comes before the id. An unknown account
    // matches no row and is not reported.
    Statement(db_, "UPDATE accounts SET name=? WHERE id=?").Bind(1, name).Bind(2, accountId).Step();
}

std::vector<AccountSummary> SqliteStore::Accounts() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT id, name, created_ms FROM accounts ORDER BY created_ms, id");
    std::vector<AccountSummary> out;
    while (s.Step()) {
        out.push_back({s.Text(0), s.Text(1), s.Int(2)});
    }
    return out;
}

bool SqliteStore::DeleteAccount(const std::string& accountId) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    Statement(db_, "DELETE FROM accounts WHERE id=?").Bind(1, accountId).Step();
    // sqlite3_changes counts the rows the DELETE removed itself, not those the cascade took, so it
    // tells whether the account existed.
    const bool removed = sqlite3_changes(db_) > 0;
    t.Commit();
    return removed;
}

void SqliteStore::AddLinkCode(const std::string& accountId, const std::string& codeHash,
                              int64_t expiresMs) {
    std::lock_guard lock(mutex_);
    Statement(db_,
              "INSERT OR REPLACE INTO link_codes(code_hash, account_id, expires_ms) "
              "VALUES(?,?,?)")
        .Bind(1, codeHash)
        .Bind(2, accountId)
        .Bind(3, expiresMs)
        .Step();
}

std::optional<std::string> SqliteStore::UseLinkCode(const std::string& codeHash, int64_t nowMs,
                                                    const std::string& deviceId,
                                                    const std::string& secretHash) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    // Expired codes go whenever any code is spent.
    Statement(db_, "DELETE FROM link_codes WHERE expires_ms<=?").Bind(1, nowMs).Step();
    // No expiry test is needed, as the purge above removed expired codes in this transaction. A
    // code with expires_ms 1000 is still found at 999 and gone at 1000.
    Statement s(db_, "SELECT account_id FROM link_codes WHERE code_hash=?");
    s.Bind(1, codeHash);
    if (!s.Step()) {
        // Commits although no code matched; returning without it would roll back the purge.
        t.Commit();
        return std::nullopt;
    }
    std::string account = s.Text(0);
    // The code is spent in the same transaction that adds the device: if the insert fails, for
    // example on a duplicate device id, the rollback puts the code back.
    Statement(db_, "DELETE FROM link_codes WHERE code_hash=?").Bind(1, codeHash).Step();
    Statement(db_, "INSERT INTO devices(id, account_id, secret_hash) VALUES(?,?,?)")
        .Bind(1, deviceId)
        .Bind(2, account)
        .Bind(3, secretHash)
        .Step();
    t.Commit();
    return account;
}

std::vector<SaveRecord> SqliteStore::ListSaves(const std::string& accountId) {
    std::lock_guard lock(mutex_);
    // A literal stands in the payload's place, keeping the seven columns ReadSave expects without
    // loading every blob; the data itself comes from GetSave.
    Statement s(db_,
                "SELECT name, version, played_ms, description, device, modified_ms, '' "
                "FROM saves WHERE account_id=? ORDER BY name");
    s.Bind(1, accountId);
    std::vector<SaveRecord> out;
    while (s.Step()) {
        out.push_back(ReadSave(s));
    }
    return out;
}

// The caller holds mutex_. PutSave needs this read inside its own transaction and would lock
// mutex_ twice if it went through GetSave.
std::optional<SaveRecord> SqliteStore::GetSaveLocked(const std::string& accountId,
                                                     const std::string& name) {
    Statement s(db_,
                "SELECT name, version, played_ms, description, device, modified_ms, data "
                "FROM saves WHERE account_id=? AND name=?");
    s.Bind(1, accountId).Bind(2, name);
    if (!s.Step()) {
        return std::nullopt;
    }
    return ReadSave(s);
}

std::optional<SaveRecord> SqliteStore::GetSave(const std::string& accountId,
                                               const std::string& name) {
    std::lock_guard lock(mutex_);
    return GetSaveLocked(accountId, name);
}

// Reads the stored copy, lets DecideSave judge the write against it, and writes the next version,
// all in one transaction. With version 4 stored, a write based on 4 becomes version 5, while one
// based on 6 is answered AheadOfStore and changes nothing.
SaveResult SqliteStore::PutSave(const std::string& accountId, const SaveWrite& write,
                                int64_t nowMs) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    const std::optional<SaveRecord> current = GetSaveLocked(accountId, write.name);
    SaveResult result;
    uint64_t nextVersion = 1;
    if (current) {
        const SaveOutcome decision = DecideSave(*current, write, nowMs);
        if (decision != SaveOutcome::Written) {
            result.outcome = decision;
            // A refused write gets the stored copy with its payload, so the caller can take it
            // over without another read.
            result.stored = *current;
            t.Commit();
            return result;
        }
        nextVersion = current->version + 1;
    } else {
        // Only a new name is counted against the limit. With 5 saves a sixth name gets TooMany,
        // with stored left at its defaults, while overwriting one of the five never comes here.
        Statement count(db_, "SELECT COUNT(*) FROM saves WHERE account_id=?");
        count.Bind(1, accountId).Step();
        if (static_cast<size_t>(count.Int(0)) >= SavedGamesPerAccount) {
            result.outcome = SaveOutcome::TooMany;
            t.Commit();
            return result;
        }
    }
    Statement(db_,
              "INSERT OR REPLACE INTO saves(account_id, name, version, played_ms, description, "
              "device, modified_ms, data) VALUES(?,?,?,?,?,?,?,?)")
        .Bind(1, accountId)
        .Bind(2, write.name)
        .Bind(3, static_cast<int64_t>(nextVersion))
        .Bind(4, write.playedMs)
        .Bind(5, write.description)
        .Bind(6, write.device)
        .Bind(7, nowMs)
        .BindBlob(8, write.data)
        .Step();
    t.Commit();
    result.outcome = SaveOutcome::Written;
    // Built from the values just bound, not read back, so it has to stay in step with the INSERT
    // above.
    result.stored = SaveRecord{write.name,   nextVersion, write.playedMs, write.description,
                               write.device, nowMs,       write.data};
    return result;
}

bool SqliteStore::DeleteSave(const std::string& accountId, const std::string& name) {
    std::lock_guard lock(mutex_);
    Statement(db_, "DELETE FROM saves WHERE account_id=? AND name=?")
        .Bind(1, accountId)
        .Bind(2, name)
        .Step();
    // The change count belongs to the connection, so it must be read while the lock is still held,
    // before another call's write replaces it.
    return sqlite3_changes(db_) > 0;
}

int64_t SqliteStore::ReportScore(const std::string& accountId, const std::string& board,
                                 int64_t score, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    // Only a better score moves; its time decides ties (earlier ranks higher).
    Statement(db_,
              "INSERT INTO scores(board, account_id, score, reached_ms) VALUES(?,?,?,?) "
              "ON CONFLICT(board, account_id) DO UPDATE SET score=excluded.score, "
              "reached_ms=excluded.reached_ms WHERE excluded.score > scores.score")
        .Bind(1, board)
        .Bind(2, accountId)
        .Bind(3, score)
        .Bind(4, nowMs)
        .Step();
    // Read back because the upsert may have changed nothing: with 500 stored, a report of 400
    // returns 500, and a second 500 also keeps the earlier reached_ms. The row is certain to exist
    // here, so Step's result is not checked.
    Statement s(db_, "SELECT score FROM scores WHERE board=? AND account_id=?");
    s.Bind(1, board).Bind(2, accountId).Step();
    const int64_t best = s.Int(0);
    t.Commit();
    return best;
}

// Returns one stretch of a board's order; the caller holds mutex_. The ORDER BY ends in
// account_id, so no two rows tie and ranks are repeatable. It matches the scores_rank index and
// the comparison in Around; change all three together.
std::vector<RankedScore> SqliteStore::Ranked(const std::string& board, int64_t offset,
                                             int64_t count) {
    Statement s(db_,
                "SELECT s.account_id, a.name, s.score FROM scores s JOIN accounts a "
                "ON a.id=s.account_id WHERE s.board=? "
                "ORDER BY s.score DESC, s.reached_ms, s.account_id LIMIT ? OFFSET ?");
    // LIMIT comes before OFFSET in the SQL, so count is bound ahead of offset, the reverse of the
    // argument order.
    s.Bind(1, board).Bind(2, count).Bind(3, offset);
    std::vector<RankedScore> out;
    int64_t rank = offset;
    while (s.Step()) {
        // The rank is raised before use: with offset 7 the first row gets rank 8.
        out.push_back({++rank, s.Text(0), s.Text(1), s.Int(2)});
    }
    return out;
}

std::vector<RankedScore> SqliteStore::Top(const std::string& board, size_t count) {
    std::lock_guard lock(mutex_);
    return Ranked(board, 0, static_cast<int64_t>(count));
}

std::vector<RankedScore> SqliteStore::Around(const std::string& board, const std::string& accountId,
                                             size_t radius) {
    std::lock_guard lock(mutex_);
    Statement mine(db_, "SELECT score, reached_ms FROM scores WHERE board=? AND account_id=?");
    mine.Bind(1, board).Bind(2, accountId);
    if (!mine.Step()) {
        return {};
    }
    // Counts the rows that sort before the player's, spelling out the ORDER BY of Ranked as a
    // comparison: higher score, then earlier time, then smaller account id. The count is therefore
    // the player's zero-based place.
    Statement ahead(db_,
                    "SELECT COUNT(*) FROM scores WHERE board=? AND (score>? OR (score=? AND "
                    "(reached_ms<? OR (reached_ms=? AND account_id<?))))");
    ahead.Bind(1, board)
        .Bind(2, mine.Int(0))
        .Bind(3, mine.Int(0))
        .Bind(4, mine.Int(1))
        .Bind(5, mine.Int(1))
        .Bind(6, accountId)
        .Step();
    const int64_t before = ahead.Int(0);
    const int64_t r = static_cast<int64_t>(radius);
    // The window is cut at the top of the board. With 7 ahead and radius 3 it starts at 4 and
    // takes 7 rows, ranks 5 to 11 around rank 8. With 1 ahead it starts at 0 and takes 5 rows,
    // ranks 1 to 5. Near the bottom the query simply returns fewer.
    const int64_t start = before > r ? before - r : 0;
    return Ranked(board, start, before - start + 1 + r);
}

std::vector<std::pair<std::string, int64_t>> SqliteStore::Scores(const std::string& accountId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT board, score FROM scores WHERE account_id=? ORDER BY board");
    s.Bind(1, accountId);
    std::vector<std::pair<std::string, int64_t>> out;
    while (s.Step()) {
        out.emplace_back(s.Text(0), s.Int(1));
    }
    return out;
}

int64_t SqliteStore::Unlock(const std::string& accountId, const std::string& achievement,
                            int64_t atMs) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    // A repeated unlock is ignored on the primary key, so the read below returns the first time:
    // 1000 stored, then 2000 sent, gives 1000. OR IGNORE does not cover foreign keys, so an
    // unknown account still throws.
    Statement(db_, "INSERT OR IGNORE INTO achievements(account_id, id, unlocked_ms) VALUES(?,?,?)")
        .Bind(1, accountId)
        .Bind(2, achievement)
        .Bind(3, atMs)
        .Step();
    Statement s(db_, "SELECT unlocked_ms FROM achievements WHERE account_id=? AND id=?");
    s.Bind(1, accountId).Bind(2, achievement).Step();
    const int64_t stored = s.Int(0);
    t.Commit();
    return stored;
}

std::vector<std::pair<std::string, int64_t>> SqliteStore::Achievements(
    const std::string& accountId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT id, unlocked_ms FROM achievements WHERE account_id=? ORDER BY id");
    s.Bind(1, accountId);
    std::vector<std::pair<std::string, int64_t>> out;
    while (s.Step()) {
        out.emplace_back(s.Text(0), s.Int(1));
    }
    return out;
}

}  // namespace vemo::server
