// The engine's key-value preference store: text names to text values.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemo::engine {

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // The stored text, or the empty text when the name is absent.
    virtual std::string GetString(std::string_view name) const = 0;
    virtual bool HasKey(std::string_view name) const = 0;
    // Durable when it returns (for the stores that persist).
    virtual void SetString(std::string_view name, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view name) = 0;
    virtual void DeleteAll() = 0;
    // Writes everything to its final place on disk now.
    virtual void Save() = 0;
    // Every entry, ordered by name; for maintenance tools.
    virtual std::vector<std::pair<std::string, std::string>> Entries() const = 0;
};

}  // namespace vemo::engine
