#include "platform/engine/MemoryPreferenceStore.h"

namespace vemo::engine {

std::string MemoryPreferenceStore::GetString(std::string_view name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? std::string() : it->second;
}

bool MemoryPreferenceStore::HasKey(std::string_view name) const {
    return entries_.find(name) != entries_.end();
}

void MemoryPreferenceStore::StandInFor(std::string why) {
    standIn_ = true;
    status_.writeFailing = true;
    status_.writeError = std::move(why);
}

bool MemoryPreferenceStore::Apply(std::span<const PreferenceChange> changes) {
    status_.writeFailing = failWrites || standIn_;
    if (failWrites) {
        status_.writeError = "writes are switched off";
        return false;
    }
    for (const PreferenceChange& change : changes) {
        // A change without a value removes the key; removing an absent key does nothing.
        if (change.value) {
            entries_.insert_or_assign(change.name, *change.value);
        } else if (const auto it = entries_.find(change.name); it != entries_.end()) {
            entries_.erase(it);
        }
    }
    status_.pending = standIn_ ? entries_.size() : 0;
    return !standIn_;
}

bool MemoryPreferenceStore::DeleteAll() {
    if (failWrites) {
        return false;
    }
    entries_.clear();
    return true;
}

std::vector<std::pair<std::string, std::string>> MemoryPreferenceStore::Entries() const {
    return {entries_.begin(), entries_.end()};
}

void MemoryPreferenceStore::ReportDamage(std::string_view what) {
    status_.damaged = true;
    // Reports add up: "a" and then "b" read "a; b".
    if (!status_.damage.empty()) {
        status_.damage += "; ";
    }
    status_.damage += what;
}

}  // namespace vemo::engine
