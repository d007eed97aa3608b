// A preference store that lives in memory only; for tests and tools.
#pragma once

#include <map>

#include "platform/engine/PreferenceStore.h"

namespace vemo::engine {

class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::string GetString(std::string_view name) const override;
    bool HasKey(std::string_view name) const override;
    void SetString(std::string_view name, std::string_view value) override;
    void DeleteKey(std::string_view name) override;
    void DeleteAll() override { entries_.clear(); }
    void Save() override {}
    std::vector<std::pair<std::string, std::string>> Entries() const override;

private:
    std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace vemo::engine
