// The engine's key-value preference store: text names to text values.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemo::engine {

// One change of a batch: a value to store under a name, or (no value) the
// name's entry to delete.
struct PreferenceChange {
    std::string name;
    std::optional<std::string> value;
};

// What the store found when it opened and how its writes fare now, so the
// game can tell the player.
struct StoreStatus {
    // The save file was damaged: set aside (what could still be read was
    // carried over), entries failed their checks, or writes acknowledged in
    // the last session are missing. `damage` says what, for the log.
    bool damaged = false;
    std::string damage;
    // Where a copy of the damaged file was kept, if one was.
    std::filesystem::path keptAs;
    // The file was damaged, and rebuilt whole from its backup and journal:
    // nothing was lost, nothing needs telling beyond the log.
    bool repaired = false;
    // The last write could not be stored (locked by another program, disk
    // full, an I/O error). Its changes wait in memory, readable, and go with
    // the next write that works.
    bool writeFailing = false;
    std::string writeError;
    size_t pending = 0;
};

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // The stored text, or the empty text when the name is absent.
    virtual std::string GetString(std::string_view name) const = 0;
    virtual bool HasKey(std::string_view name) const = 0;
    // Stores every change together or none of them. True when they are
    // durable (for the stores that persist); false when they could not be
    // written, and then see StoreStatus::writeFailing.
    virtual bool Apply(std::span<const PreferenceChange> changes) = 0;
    bool SetString(std::string_view name, std::string_view value) {
        const PreferenceChange change{std::string(name), std::string(value)};
        return Apply({&change, 1});
    }
    bool DeleteKey(std::string_view name) {
        const PreferenceChange change{std::string(name), std::nullopt};
        return Apply({&change, 1});
    }
    virtual bool DeleteAll() = 0;
    // Writes everything to its final place on disk now; false when some
    // change is still not stored.
    virtual bool Save() = 0;
    // Every entry, ordered by name; for maintenance tools.
    virtual std::vector<std::pair<std::string, std::string>> Entries() const = 0;

    virtual StoreStatus Status() const = 0;
    // The game found entries that fail their own checks: the store records
    // the damage (and keeps a copy of its file, where it has one).
    virtual void ReportDamage(std::string_view what) = 0;
    // The player has been shown the damage: stores that keep the fact until
    // then let it go.
    virtual void DamageSeen() {}
};

}  // namespace vemo::engine
