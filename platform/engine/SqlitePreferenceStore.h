// The durable preference store: one SQLite file (prefs.db in the data folder)
// holding the table prefs(name TEXT PRIMARY KEY, value TEXT NOT NULL) in WAL
// mode. Every set is its own transaction, synced before it returns, so a
// killed process loses at most the write in flight.
#pragma once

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

    // Opens (or creates) prefs.db inside dataDir. A file that is not a usable
    // store is renamed aside to prefs.db.broken-N (kept for support), logged
    // once, and a fresh store is started in its place. Returns null with a
    // message in *error, leaving the file as it is, when the folder cannot
    // hold a store or the file is fine but cannot be used now (locked by
    // another program, read-only, an I/O error).
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& dataDir,
                                                       std::string* error);
    ~SqlitePreferenceStore() override;

    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    std::string GetString(std::string_view name) const override;
    bool HasKey(std::string_view name) const override;
    void SetString(std::string_view name, std::string_view value) override;
    void DeleteKey(std::string_view name) override;
    void DeleteAll() override;
    void Save() override;
    std::vector<std::pair<std::string, std::string>> Entries() const override;

    const std::filesystem::path& Path() const { return path_; }
    // Where a broken file was moved on open, or empty.
    const std::filesystem::path& SetAsidePath() const { return setAside_; }

private:
    SqlitePreferenceStore(sqlite3* db, std::filesystem::path path);
    // SQLITE_OK, or the result code of the first step that failed.
    int Prepare(std::string* error);
    void Report(const char* what) const;

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    std::filesystem::path setAside_;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
};

}  // namespace vemo::engine
