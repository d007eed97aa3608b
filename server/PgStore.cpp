#include "server/PgStore.h"

#include <libpq-fe.h>
#include <poll.h>

#include <array>
#include <cstdio>
#include <optional>
#include <pqxx/pqxx>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace vemo::server {

// A connection and the handler that keeps the database's notices and
// libpqxx's own complaints out of the server's output (the handler goes
// first).
struct PgConnection {
    explicit PgConnection(const std::string& conninfo) : connection(conninfo) {}
    // Between requests the database has nothing to say: a connection with
    // something to read (the notice a stopping server sends, then its end)
    // is not worth a query. (Found here, a dead connection is dropped
    // before libpqxx 6.4 meets it, which leaks a little each time.)
    bool LooksAlive() const {
        pollfd p{connection.sock(), POLLIN, 0};
        return p.fd >= 0 && poll(&p, 1, 0) == 0;
    }
    // The statements this connection has prepared, by their text: the
    // database parses and plans each once per connection, not per request.
    std::unordered_map<const char*, std::string> prepared;
    pqxx::connection connection;
    pqxx::quiet_errorhandler quiet{connection};
};

namespace {

// Each entry takes the schema one version further; never edit a released
// one, add the next. Ids compare byte by byte ("C"), as in the SQLite
// store, whatever the database's locale, so both rank ties alike.
constexpr std::array<std::string_view, 1> Migrations = {
    R"sql(
CREATE TABLE accounts (
  id text COLLATE "C" PRIMARY KEY, name text NOT NULL, created_ms bigint NOT NULL);
CREATE TABLE devices (
  id text COLLATE "C" PRIMARY KEY,
  account_id text COLLATE "C" NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  secret_hash text NOT NULL);
CREATE INDEX devices_account ON devices(account_id);
CREATE TABLE link_codes (
  code_hash text COLLATE "C" PRIMARY KEY,
  account_id text COLLATE "C" NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expires_ms bigint NOT NULL);
CREATE INDEX link_codes_account ON link_codes(account_id);
CREATE INDEX link_codes_expiry ON link_codes(expires_ms);
CREATE TABLE saves (
  account_id text COLLATE "C" NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name text COLLATE "C" NOT NULL, version bigint NOT NULL, played_ms bigint NOT NULL,
  description text NOT NULL, device text NOT NULL, modified_ms bigint NOT NULL,
  data bytea NOT NULL, PRIMARY KEY (account_id, name));
CREATE TABLE scores (
  board text COLLATE "C" NOT NULL,
  account_id text COLLATE "C" NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  score bigint NOT NULL, reached_ms bigint NOT NULL, PRIMARY KEY (board, account_id));
CREATE INDEX scores_rank ON scores(board, score DESC, reached_ms, account_id);
CREATE INDEX scores_account ON scores(account_id);
CREATE TABLE achievements (
  account_id text COLLATE "C" NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  id text COLLATE "C" NOT NULL, unlocked_ms bigint NOT NULL, PRIMARY KEY (account_id, id));
)sql",
};

// Held for the length of the migrating transaction: nodes that start
// together against one database wait for each other here, and the first
// migrates. ("vemo" in ASCII.)
constexpr int64_t MigrationLock = 0x76656d6f;

// The connection the work running on this thread uses (a thread runs one
// at a time).
thread_local PgConnection* running = nullptr;

// Runs one statement with its values as parameters, prepared on the
// connection the first time it is used there.
template <class... Args>
pqxx::result Exec(pqxx::transaction_base& t, const char* sql, Args&&... args) {
    auto [it, fresh] =
        running->prepared.try_emplace(sql, "vemo_" + std::to_string(running->prepared.size()));
    if (fresh) {
        running->connection.prepare(it->second, sql);
    }
    return t.exec_prepared(it->second, std::forward<Args>(args)...);
}

// A write: one transaction, committed before the answer.
using Write = pqxx::work;
// A read of one statement: no transaction around it (one round trip).
using Read = pqxx::nontransaction;

// Runs `work` in a transaction of type Txn on a leased connection and
// commits it. A connection that died while it sat in the pool (the database
// restarted) fails when the transaction begins, before anything was asked,
// or, for a read, which changes nothing, anywhere in it: the work is tried
// once more on a fresh connection (libpqxx 6 may already have reconnected by
// then; this does not rely on that). Any other failure is a StoreError
// (503), and a lost connection is dropped so the next request connects
// afresh.
template <class Txn, class Work>
auto Run(PgPool& pool, Work&& work) {
    constexpr bool changesNothing = !std::is_same_v<Txn, Write>;
    PgPool::Lease lease = pool.Take();
    for (int attempt = 0;; ++attempt) {
        bool begun = false;
        try {
            PgConnection& connection = lease.Get();
            running = &connection;
            Txn txn(connection.connection);
            begun = true;
            if constexpr (std::is_void_v<decltype(work(txn))>) {
                work(txn);
                txn.commit();
                pool.NoteSuccess();
                return;
            } else {
                auto result = work(txn);
                txn.commit();
                pool.NoteSuccess();
                return result;
            }
        } catch (const pqxx::broken_connection& e) {
            lease.Drop();
            if (attempt == 0 && (changesNothing || !begun)) {
                continue;
            }
            pool.NoteFailure(e.what());
            throw StoreError(std::string("the database connection was lost: ") + e.what());
        } catch (const pqxx::in_doubt_error& e) {
            // The commit went out and no answer came back: the write may or
            // may not have happened, so it is not acknowledged.
            lease.Drop();
            pool.NoteFailure(e.what());
            throw StoreError(std::string("the commit's outcome is unknown: ") + e.what());
        } catch (const pqxx::sql_error& e) {
            throw StoreError(std::string("the database refused: ") + e.what());
        } catch (const pqxx::failure& e) {
            lease.Drop();
            pool.NoteFailure(e.what());
            throw StoreError(std::string("the database failed: ") + e.what());
        }
    }
}

// Two reads that must see one moment (a rank and the rows around it).
using Snapshot = pqxx::transaction<pqxx::repeatable_read, pqxx::read_only>;

std::string Text(const pqxx::field& f) {
    return std::string(f.c_str(), f.size());
}

SaveRecord ReadSave(const pqxx::row& row, bool withData) {
    SaveRecord r;
    r.name = Text(row[0]);
    r.version = row[1].as<uint64_t>();
    r.playedMs = row[2].as<int64_t>();
    r.description = Text(row[3]);
    r.device = Text(row[4]);
    r.modifiedMs = row[5].as<int64_t>();
    if (withData) {
        r.data = pqxx::binarystring(row[6]).str();
    }
    return r;
}

std::vector<RankedScore> Ranked(pqxx::transaction_base& t, const std::string& board, int64_t offset,
                                int64_t count) {
    const pqxx::result rows =
        Exec(t,
             "SELECT s.account_id, a.name, s.score FROM scores s JOIN accounts a "
             "ON a.id=s.account_id WHERE s.board=$1 "
             "ORDER BY s.score DESC, s.reached_ms, s.account_id LIMIT $2 OFFSET $3",
             board, count, offset);
    std::vector<RankedScore> out;
    int64_t rank = offset;
    for (const pqxx::row& row : rows) {
        out.push_back({++rank, Text(row[0]), Text(row[1]), row[2].as<int64_t>()});
    }
    return out;
}

std::vector<std::pair<std::string, int64_t>> Pairs(const pqxx::result& rows) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const pqxx::row& row : rows) {
        out.emplace_back(Text(row[0]), row[1].as<int64_t>());
    }
    return out;
}

}  // namespace

PgPool::PgPool(std::string conninfo, size_t size, std::string label)
    : conninfo_(std::move(conninfo)), label_(std::move(label)), idle_(size) {}

PgPool::~PgPool() = default;

PgPool::Lease::Lease(PgPool& pool, std::unique_ptr<PgConnection> connection)
    : pool_(pool), connection_(std::move(connection)) {}

PgPool::Lease::~Lease() {
    {
        std::lock_guard lock(pool_.mutex_);
        pool_.idle_.push_back(std::move(connection_));
    }
    pool_.returned_.notify_one();
}

PgConnection& PgPool::Lease::Get() {
    if (connection_ && !connection_->LooksAlive()) {
        connection_.reset();
    }
    if (!connection_) {
        connection_ = pool_.Connect();
    }
    return *connection_;
}

void PgPool::Lease::Drop() {
    connection_.reset();
}

PgPool::Lease PgPool::Take() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return !idle_.empty(); });
    std::unique_ptr<PgConnection> connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
}

std::unique_ptr<PgConnection> PgPool::Connect() {
    try {
        return std::make_unique<PgConnection>(conninfo_);
    } catch (const pqxx::failure& e) {
        NoteFailure(e.what());
        throw StoreError("cannot connect to the " + label_ + " database: " + e.what());
    }
}

void PgPool::NoteFailure(const std::string& what) {
    if (!failing_.exchange(true)) {
        // libpq's messages run over several lines: one line in the log.
        std::string line = "vemo-server: the " + label_ + " database failed: ";
        bool space = true;
        for (const char c : what) {
            const bool blank = c == '\n' || c == '\t' || c == ' ';
            if (blank && !space) {
                line += ' ';
            } else if (!blank) {
                line += c;
            }
            space = blank;
        }
        if (line.back() == ' ') {
            line.pop_back();
        }
        line += "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

void PgPool::NoteSuccess() {
    if (failing_.exchange(false)) {
        const std::string line = "vemo-server: the " + label_ + " database answers again\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
}

PgStore::PgStore(const std::string& primary, const std::string& replica, size_t connections)
    : primary_(primary, connections, "primary"),
      replica_(replica.empty() ? nullptr
                               : std::make_unique<PgPool>(replica, connections, "replica")) {
    Run<Write>(primary_, [](Write& t) {
        t.exec_params("SELECT pg_advisory_xact_lock($1)", MigrationLock);
        t.exec(
            "CREATE TABLE IF NOT EXISTS vemo_schema ("
            "one boolean PRIMARY KEY DEFAULT true CHECK (one), version integer NOT NULL)");
        t.exec("INSERT INTO vemo_schema(version) VALUES (0) ON CONFLICT DO NOTHING");
        const int have = t.exec("SELECT version FROM vemo_schema")[0][0].as<int>();
        if (have > static_cast<int>(Migrations.size())) {
            throw StoreError("the store's schema (version " + std::to_string(have) +
                             ") is newer than this server knows: run a newer vemo-server");
        }
        for (size_t v = static_cast<size_t>(have); v < Migrations.size(); ++v) {
            t.exec(std::string(Migrations[v]));
        }
        t.exec_params("UPDATE vemo_schema SET version=$1", static_cast<int>(Migrations.size()));
    });
}

PgStore::~PgStore() = default;

int PgStore::SchemaVersion() {
    return Run<Read>(primary_, [](Read& t) {
        return t.exec("SELECT version FROM vemo_schema")[0][0].as<int>();
    });
}

bool PgStore::Healthy() {
    try {
        return Run<Read>(primary_, [](Read& t) { return t.exec("SELECT 1").size() == 1; });
    } catch (const StoreError&) {
        return false;
    }
}

void PgStore::CreateAccount(const std::string& accountId, const std::string& name,
                            const std::string& deviceId, const std::string& secretHash,
                            int64_t nowMs) {
    Run<Write>(primary_, [&](Write& t) {
        Exec(t, "INSERT INTO accounts(id, name, created_ms) VALUES($1,$2,$3)", accountId, name,
             nowMs);
        Exec(t, "INSERT INTO devices(id, account_id, secret_hash) VALUES($1,$2,$3)", deviceId,
             accountId, secretHash);
    });
}

std::optional<DeviceRecord> PgStore::FindDevice(const std::string& deviceId) {
    return Run<Read>(primary_, [&](Read& t) -> std::optional<DeviceRecord> {
        const pqxx::result r =
            Exec(t, "SELECT account_id, secret_hash FROM devices WHERE id=$1", deviceId);
        if (r.empty()) {
            return std::nullopt;
        }
        return DeviceRecord{Text(r[0][0]), Text(r[0][1])};
    });
}

std::optional<AccountSummary> PgStore::FindAccount(const std::string& accountId) {
    return Run<Read>(primary_, [&](Read& t) -> std::optional<AccountSummary> {
        const pqxx::result r =
            Exec(t, "SELECT id, name, created_ms FROM accounts WHERE id=$1", accountId);
        if (r.empty()) {
            return std::nullopt;
        }
        return AccountSummary{Text(r[0][0]), Text(r[0][1]), r[0][2].as<int64_t>()};
    });
}

void PgStore::Rename(const std::string& accountId, const std::string& name) {
    Run<Write>(primary_, [&](Write& t) {
        Exec(t, "UPDATE accounts SET name=$1 WHERE id=$2", name, accountId);
    });
}

std::vector<AccountSummary> PgStore::Accounts() {
    return Run<Read>(primary_, [](Read& t) {
        std::vector<AccountSummary> out;
        for (const pqxx::row& row :
             t.exec("SELECT id, name, created_ms FROM accounts ORDER BY created_ms, id")) {
            out.push_back({Text(row[0]), Text(row[1]), row[2].as<int64_t>()});
        }
        return out;
    });
}

bool PgStore::DeleteAccount(const std::string& accountId) {
    // The devices, codes, saves, scores and achievements go with it (ON
    // DELETE CASCADE), in the same transaction.
    return Run<Write>(primary_, [&](Write& t) {
        return Exec(t, "DELETE FROM accounts WHERE id=$1", accountId).affected_rows() > 0;
    });
}

void PgStore::AddLinkCode(const std::string& accountId, const std::string& codeHash,
                          int64_t expiresMs) {
    Run<Write>(primary_, [&](Write& t) {
        Exec(t,
             "INSERT INTO link_codes(code_hash, account_id, expires_ms) VALUES($1,$2,$3) "
             "ON CONFLICT(code_hash) DO UPDATE SET account_id=excluded.account_id, "
             "expires_ms=excluded.expires_ms",
             codeHash, accountId, expiresMs);
    });
}

std::optional<std::string> PgStore::UseLinkCode(const std::string& codeHash, int64_t nowMs,
                                                const std::string& deviceId,
                                                const std::string& secretHash) {
    return Run<Write>(primary_, [&](Write& t) -> std::optional<std::string> {
        // Expired codes go whenever any code is spent.
        Exec(t, "DELETE FROM link_codes WHERE expires_ms<=$1", nowMs);
        // Deleting the row is what spends it: of two nodes spending one code
        // at once, the second finds it gone.
        const pqxx::result r =
            Exec(t, "DELETE FROM link_codes WHERE code_hash=$1 RETURNING account_id", codeHash);
        if (r.empty()) {
            return std::nullopt;
        }
        std::string account = Text(r[0][0]);
        Exec(t, "INSERT INTO devices(id, account_id, secret_hash) VALUES($1,$2,$3)", deviceId,
             account, secretHash);
        return account;
    });
}

std::vector<SaveRecord> PgStore::ListSaves(const std::string& accountId) {
    return Run<Read>(primary_, [&](Read& t) {
        std::vector<SaveRecord> out;
        for (const pqxx::row& row :
             Exec(t,
                  "SELECT name, version, played_ms, description, device, modified_ms "
                  "FROM saves WHERE account_id=$1 ORDER BY name",
                  accountId)) {
            out.push_back(ReadSave(row, false));
        }
        return out;
    });
}

std::optional<SaveRecord> PgStore::GetSave(const std::string& accountId, const std::string& name) {
    return Run<Read>(primary_, [&](Read& t) -> std::optional<SaveRecord> {
        const pqxx::result r =
            Exec(t,
                 "SELECT name, version, played_ms, description, device, modified_ms, data "
                 "FROM saves WHERE account_id=$1 AND name=$2",
                 accountId, name);
        if (r.empty()) {
            return std::nullopt;
        }
        return ReadSave(r[0], true);
    });
}

SaveResult PgStore::PutSave(const std::string& accountId, const SaveWrite& write, int64_t nowMs) {
    return Run<Write>(primary_, [&](Write& t) {
        // One writer of an account's saves at a time, on whichever node: the
        // version read, the count of saves and the write below see no other
        // write in between. (NO KEY: scores and achievements of the account
        // may still be written meanwhile.)
        if (Exec(t, "SELECT 1 FROM accounts WHERE id=$1 FOR NO KEY UPDATE", accountId).empty()) {
            throw StoreError("the account is gone");
        }
        const pqxx::result current =
            Exec(t,
                 "SELECT name, version, played_ms, description, device, modified_ms, data "
                 "FROM saves WHERE account_id=$1 AND name=$2",
                 accountId, write.name);
        SaveResult result;
        uint64_t nextVersion = 1;
        if (!current.empty()) {
            SaveRecord stored = ReadSave(current[0], true);
            const SaveOutcome decision = DecideSave(stored, write, nowMs);
            if (decision != SaveOutcome::Written) {
                result.outcome = decision;
                result.stored = std::move(stored);
                return result;
            }
            nextVersion = stored.version + 1;
        } else if (Exec(t, "SELECT COUNT(*) FROM saves WHERE account_id=$1", accountId)[0][0]
                       .as<size_t>() >= SavedGamesPerAccount) {
            result.outcome = SaveOutcome::TooMany;
            return result;
        }
        Exec(t,
             "INSERT INTO saves(account_id, name, version, played_ms, description, device, "
             "modified_ms, data) VALUES($1,$2,$3,$4,$5,$6,$7,$8) "
             "ON CONFLICT(account_id, name) DO UPDATE SET version=excluded.version, "
             "played_ms=excluded.played_ms, description=excluded.description, "
             "device=excluded.device, modified_ms=excluded.modified_ms, data=excluded.data",
             accountId, write.name, static_cast<int64_t>(nextVersion), write.playedMs,
             write.description, write.device, nowMs,
             pqxx::binarystring(write.data.data(), write.data.size()));
        result.outcome = SaveOutcome::Written;
        result.stored = SaveRecord{write.name,   nextVersion, write.playedMs, write.description,
                                   write.device, nowMs,       write.data};
        return result;
    });
}

bool PgStore::DeleteSave(const std::string& accountId, const std::string& name) {
    return Run<Write>(primary_, [&](Write& t) {
        return Exec(t, "DELETE FROM saves WHERE account_id=$1 AND name=$2", accountId, name)
                   .affected_rows() > 0;
    });
}

int64_t PgStore::ReportScore(const std::string& accountId, const std::string& board, int64_t score,
                             int64_t nowMs) {
    return Run<Write>(primary_, [&](Write& t) {
        // Only a better score moves; its time decides ties (earlier ranks
        // higher).
        Exec(t,
             "INSERT INTO scores(board, account_id, score, reached_ms) VALUES($1,$2,$3,$4) "
             "ON CONFLICT(board, account_id) DO UPDATE SET score=excluded.score, "
             "reached_ms=excluded.reached_ms WHERE excluded.score > scores.score",
             board, accountId, score, nowMs);
        return Exec(t, "SELECT score FROM scores WHERE board=$1 AND account_id=$2", board,
                    accountId)[0][0]
            .as<int64_t>();
    });
}

std::vector<RankedScore> PgStore::Top(const std::string& board, size_t count) {
    return Run<Read>(Leaderboard(),
                     [&](Read& t) { return Ranked(t, board, 0, static_cast<int64_t>(count)); });
}

std::vector<RankedScore> PgStore::Around(const std::string& board, const std::string& accountId,
                                         size_t radius) {
    return Run<Snapshot>(Leaderboard(), [&](Snapshot& t) -> std::vector<RankedScore> {
        const pqxx::result mine =
            Exec(t, "SELECT score, reached_ms FROM scores WHERE board=$1 AND account_id=$2", board,
                 accountId);
        if (mine.empty()) {
            return {};
        }
        const int64_t score = mine[0][0].as<int64_t>();
        const int64_t reached = mine[0][1].as<int64_t>();
        const int64_t before =
            Exec(t,
                 "SELECT COUNT(*) FROM scores WHERE board=$1 AND (score>$2 OR (score=$2 AND "
                 "(reached_ms<$3 OR (reached_ms=$3 AND account_id<$4))))",
                 board, score, reached, accountId)[0][0]
                .as<int64_t>();
        const int64_t r = static_cast<int64_t>(radius);
        const int64_t start = before > r ? before - r : 0;
        return Ranked(t, board, start, before - start + 1 + r);
    });
}

std::vector<std::pair<std::string, int64_t>> PgStore::Scores(const std::string& accountId) {
    return Run<Read>(primary_, [&](Read& t) {
        return Pairs(Exec(t, "SELECT board, score FROM scores WHERE account_id=$1 ORDER BY board",
                          accountId));
    });
}

int64_t PgStore::Unlock(const std::string& accountId, const std::string& achievement,
                        int64_t atMs) {
    return Run<Write>(primary_, [&](Write& t) {
        Exec(t,
             "INSERT INTO achievements(account_id, id, unlocked_ms) VALUES($1,$2,$3) "
             "ON CONFLICT DO NOTHING",
             accountId, achievement, atMs);
        return Exec(t, "SELECT unlocked_ms FROM achievements WHERE account_id=$1 AND id=$2",
                    accountId, achievement)[0][0]
            .as<int64_t>();
    });
}

std::vector<std::pair<std::string, int64_t>> PgStore::Achievements(const std::string& accountId) {
    return Run<Read>(primary_, [&](Read& t) {
        return Pairs(
            Exec(t, "SELECT id, unlocked_ms FROM achievements WHERE account_id=$1 ORDER BY id",
                 accountId));
    });
}

std::string DescribeConninfo(const std::string& conninfo) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (!options) {
        std::string message = error ? error : "out of memory";
        PQfreemem(error);
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        throw StoreError("not a PostgreSQL connection string: " + message);
    }
    std::string out;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        const std::string_view key = o->keyword;
        if (o->val && *o->val &&
            (key == "host" || key == "hostaddr" || key == "port" || key == "dbname" ||
             key == "user")) {
            out += (out.empty() ? "" : " ") + std::string(key) + "=" + o->val;
        }
    }
    PQconninfoFree(options);
    return out.empty() ? "(libpq's defaults)" : out;
}

}  // namespace vemo::server
