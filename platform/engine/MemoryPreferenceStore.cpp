#include "platform/engine/MemoryPreferenceStore.h"

namespace vemo::engine {

std::string MemoryPreferenceStore::GetString(std::string_view name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? std::string() : it->second;
}

bool MemoryPreferenceStore::HasKey(std::string_view name) const {
    return entries_.find(name) != entries_.end();
}

void MemoryPreferenceStore::SetString(std::string_view name, std::string_view value) {
    entries_.insert_or_assign(std::string(name), std::string(value));
}

void MemoryPreferenceStore::DeleteKey(std::string_view name) {
    const auto it = entries_.find(name);
    if (it != entries_.end()) {
        entries_.erase(it);
    }
}

std::vector<std::pair<std::string, std::string>> MemoryPreferenceStore::Entries() const {
    return {entries_.begin(), entries_.end()};
}

}  // namespace vemo::engine
