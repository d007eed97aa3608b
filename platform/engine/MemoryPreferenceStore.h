// A preference store that lives in memory only; for tests and tools.
#pragma once

#include <map>

#include "platform/engine/PreferenceStore.h"

namespace vemo::engine {

class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::string GetString(std::string_view name) const override;
    bool HasKey(std::string_view name) const override;
    bool Apply(std::span<const PreferenceChange> changes) override;
    bool DeleteAll() override;
    bool Save() override { return !failWrites; }
    std::vector<std::pair<std::string, std::string>> Entries() const override;
    StoreStatus Status() const override { return status_; }
    void ReportDamage(std::string_view what) override;
    void DamageSeen() override { damageSeen = true; }

    // While set, every write fails and changes nothing (tests of the
    // callers' failure paths).
    bool failWrites = false;
    // Set once the game has told the player of the damage.
    bool damageSeen = false;

    // Stands in for a store on disk that could not be opened: it keeps what
    // the game writes, in memory, and reports every write as not stored.
    void StandInFor(std::string why);

private:
    std::map<std::string, std::string, std::less<>> entries_;
    StoreStatus status_;
    bool standIn_ = false;
};

}  // namespace vemo::engine
