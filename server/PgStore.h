// The store for many server nodes: one PostgreSQL primary that any number of
// stateless vemo-server processes share, and optionally a streaming replica
// for the leaderboard reads. Each node keeps a pool of connections (one per
// request thread); a connection found lost is dropped and a fresh one made
// for the next request, so a database restart heals without restarting the
// node. Every write is one transaction, committed before the answer; every
// statement takes its values as parameters.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Store.h"

namespace vemo::server {

struct PgConnection;

// A fixed number of connections to one database, made when first needed.
class PgPool {
public:
    // `label` names the database in log lines ("primary", "replica").
    PgPool(std::string conninfo, size_t size, std::string label);
    ~PgPool();
    PgPool(const PgPool&) = delete;
    PgPool& operator=(const PgPool&) = delete;

    // One connection for one request, back to the pool when it goes.
    class Lease {
    public:
        Lease(PgPool& pool, std::unique_ptr<PgConnection> connection);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        // The connection, made (again) when there is none; throws StoreError
        // when the database cannot be reached.
        PgConnection& Get();
        // Forgets a connection that broke: the next request makes a new one.
        void Drop();

    private:
        PgPool& pool_;
        std::unique_ptr<PgConnection> connection_;
    };

    // Waits for a free connection (there is one per request thread, so a
    // request never waits long).
    Lease Take();

    // For log lines: the failure, once when it starts and once when the
    // database answers again.
    void NoteFailure(const std::string& what);
    void NoteSuccess();

private:
    std::unique_ptr<PgConnection> Connect();

    std::string conninfo_;
    std::string label_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<PgConnection>> idle_;  // null: not made yet
    std::atomic<bool> failing_{false};
};

class PgStore final : public Store {
public:
    // Connects to the primary, brings its schema to the latest version
    // (under an advisory lock, so nodes starting together migrate once) and
    // refuses a schema newer than this server knows; throws StoreError with
    // the reason. `replica` (empty: none) serves Top and Around.
    PgStore(const std::string& primary, const std::string& replica, size_t connections);
    ~PgStore() override;
    PgStore(const PgStore&) = delete;
    PgStore& operator=(const PgStore&) = delete;

    int SchemaVersion();

    bool Healthy() override;
    void CreateAccount(const std::string& accountId, const std::string& name,
                       const std::string& deviceId, const std::string& secretHash,
                       int64_t nowMs) override;
    std::optional<DeviceRecord> FindDevice(const std::string& deviceId) override;
    std::optional<AccountSummary> FindAccount(const std::string& accountId) override;
    void Rename(const std::string& accountId, const std::string& name) override;
    std::vector<AccountSummary> Accounts() override;
    bool DeleteAccount(const std::string& accountId) override;
    void AddLinkCode(const std::string& accountId, const std::string& codeHash,
                     int64_t expiresMs) override;
    std::optional<std::string> UseLinkCode(const std::string& codeHash, int64_t nowMs,
                                           const std::string& deviceId,
                                           const std::string& secretHash) override;
    std::vector<SaveRecord> ListSaves(const std::string& accountId) override;
    std::optional<SaveRecord> GetSave(const std::string& accountId,
                                      const std::string& name) override;
    SaveResult PutSave(const std::string& accountId, const SaveWrite& write,
                       int64_t nowMs) override;
    bool DeleteSave(const std::string& accountId, const std::string& name) override;
    int64_t ReportScore(const std::string& accountId, const std::string& board, int64_t score,
                        int64_t nowMs) override;
    std::vector<RankedScore> Top(const std::string& board, size_t count) override;
    std::vector<RankedScore> Around(const std::string& board, const std::string& accountId,
                                    size_t radius) override;
    std::vector<std::pair<std::string, int64_t>> Scores(const std::string& accountId) override;
    int64_t Unlock(const std::string& accountId, const std::string& achievement,
                   int64_t atMs) override;
    std::vector<std::pair<std::string, int64_t>> Achievements(
        const std::string& accountId) override;

private:
    PgPool& Leaderboard() { return replica_ ? *replica_ : primary_; }

    PgPool primary_;
    std::unique_ptr<PgPool> replica_;
};

// The connection's host, port, database and user for a log line: never the
// password or any other setting. Throws StoreError when `conninfo` is not a
// connection string or URI libpq understands.
std::string DescribeConninfo(const std::string& conninfo);

}  // namespace vemo::server
