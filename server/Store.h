// What the game-services server keeps: accounts and their devices, one-time
// link codes, saved games, best scores and achievements. One interface over
// the stores we ship (SQLite in one folder, PostgreSQL shared by many
// nodes); every write is durable before the call returns.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/SavedGameRule.h"

namespace vemo::server {

// A store that cannot do what was asked (the disk full, the database gone):
// the request is answered 503 and nothing was acknowledged.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct DeviceRecord {
    std::string accountId;
    std::string secretHash;  // hex of the secret's hash, never the secret
};

struct SaveRecord {
    std::string name;
    uint64_t version = 0;
    int64_t playedMs = 0;
    std::string description;
    std::string device;
    int64_t modifiedMs = 0;
    std::string data;  // the payload's bytes
};

// A write of a saved game: the version it read (0: none) and what it holds.
struct SaveWrite {
    std::string name;
    uint64_t baseVersion = 0;
    int64_t playedMs = 0;
    std::string description;
    std::string device;
    std::string data;
};

enum class SaveOutcome {
    Written,      // the write is the new version
    KeptStored,   // a crossed write lost to the stored copy: nothing changed
    TooMany,      // a new name past the account's limit: nothing changed
    AheadOfStore  // a base version the store never gave out: nothing changed
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Written;
    SaveRecord stored;  // the copy the store holds afterwards
};

struct RankedScore {
    int64_t rank = 0;  // 1 for the best
    std::string accountId;
    std::string name;
    int64_t score = 0;
};

struct AccountSummary {
    std::string accountId;
    std::string name;
    int64_t createdMs = 0;
};

inline constexpr size_t SavedGamesPerAccount = 5;

// What a write does to the stored copy of its name: a write from the stored
// version is the next one; a crossed write (from an older version: another
// device wrote since) is settled by the game's own rule (the longer played
// time); a write repeated after its answer was lost changes nothing; a
// version the store never gave out is refused. Every store calls
// this inside its transaction.
inline SaveOutcome DecideSave(const SaveRecord& current, const SaveWrite& write, int64_t nowMs) {
    if (write.baseVersion == current.version) {
        return SaveOutcome::Written;
    }
    if (write.baseVersion > current.version) {
        return SaveOutcome::AheadOfStore;
    }
    // The very write that made the stored copy, sent again by a device whose
    // answer was lost: it is in already, and writing it twice would make a
    // version no device read.
    if (!write.device.empty() && write.device == current.device &&
        write.playedMs == current.playedMs && write.description == current.description &&
        write.data == current.data) {
        return SaveOutcome::KeptStored;
    }
    // This write reached the store after the stored one, so it is the later
    // write even when both came within one millisecond or the clock stepped
    // back: the tie between equal played times never falls to the devices.
    const int64_t arrivedMs = std::max(nowMs, current.modifiedMs + 1);
    const SavedGameStamp incoming{0, write.playedMs, arrivedMs, write.device};
    const SavedGameStamp stored{0, current.playedMs, current.modifiedMs, current.device};
    return SavedGameWinsCrossedWrite(incoming, stored) ? SaveOutcome::Written
                                                       : SaveOutcome::KeptStored;
}

class Store {
public:
    virtual ~Store() = default;

    // The store answers a trivial query.
    virtual bool Healthy() = 0;

    virtual void CreateAccount(const std::string& accountId, const std::string& name,
                               const std::string& deviceId, const std::string& secretHash,
                               int64_t nowMs) = 0;
    virtual std::optional<DeviceRecord> FindDevice(const std::string& deviceId) = 0;
    virtual std::optional<AccountSummary> FindAccount(const std::string& accountId) = 0;
    virtual void Rename(const std::string& accountId, const std::string& name) = 0;
    virtual std::vector<AccountSummary> Accounts() = 0;
    // Removes the account with its devices, codes, saves, scores and
    // achievements; false when there was none.
    virtual bool DeleteAccount(const std::string& accountId) = 0;

    virtual void AddLinkCode(const std::string& accountId, const std::string& codeHash,
                             int64_t expiresMs) = 0;
    // Spends a live code (once) and adds the device to its account, in one
    // transaction; the account, or nullopt for an unknown, spent or expired
    // code.
    virtual std::optional<std::string> UseLinkCode(const std::string& codeHash, int64_t nowMs,
                                                   const std::string& deviceId,
                                                   const std::string& secretHash) = 0;

    virtual std::vector<SaveRecord> ListSaves(const std::string& accountId) = 0;
    virtual std::optional<SaveRecord> GetSave(const std::string& accountId,
                                              const std::string& name) = 0;
    virtual SaveResult PutSave(const std::string& accountId, const SaveWrite& write,
                               int64_t nowMs) = 0;
    virtual bool DeleteSave(const std::string& accountId, const std::string& name) = 0;

    // Keeps the higher of the stored and reported score; the best afterwards.
    virtual int64_t ReportScore(const std::string& accountId, const std::string& board,
                                int64_t score, int64_t nowMs) = 0;
    virtual std::vector<RankedScore> Top(const std::string& board, size_t count) = 0;
    // The player's rank and the `radius` players either side; empty when the
    // player has no score there.
    virtual std::vector<RankedScore> Around(const std::string& board, const std::string& accountId,
                                            size_t radius) = 0;
    virtual std::vector<std::pair<std::string, int64_t>> Scores(const std::string& accountId) = 0;

    // The first unlock time stays; the stored time afterwards.
    virtual int64_t Unlock(const std::string& accountId, const std::string& achievement,
                           int64_t atMs) = 0;
    virtual std::vector<std::pair<std::string, int64_t>> Achievements(
        const std::string& accountId) = 0;
};

}  // namespace vemo::server
