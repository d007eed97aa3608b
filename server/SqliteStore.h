// The default store: one SQLite file in the server's data folder, WAL
// journal, every commit synced before the answer. One connection behind a
// mutex: writes are serialised by SQLite anyway, and a request holds it for
// well under a millisecond.
#pragma once

#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "server/Store.h"

struct sqlite3;

namespace vemo::server {

class SqliteStore final : public Store {
public:
    // Opens (creating) DIR/vemo-server.db and brings its schema to the
    // latest version; throws StoreError with the reason.
    explicit SqliteStore(const std::filesystem::path& dataDir);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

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
    void Migrate();
    std::optional<SaveRecord> GetSaveLocked(const std::string& accountId, const std::string& name);
    std::vector<RankedScore> Ranked(const std::string& board, int64_t offset, int64_t count);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace vemo::server
