// The save store in a browser: the same SQLite store as the desktop's, in
// the data folder that lives in IndexedDB. Writes land in the page's memory
// first; Flush, called after every frame that wrote and when the page is
// hidden, folds the journal into the file and hands the folder to IndexedDB.
#pragma once

#include <memory>

#include "platform/engine/PreferenceStore.h"
#include "platform/engine/SqlitePreferenceStore.h"

namespace vemo::web {

class WebStore final : public engine::PreferenceStore {
public:
    explicit WebStore(std::unique_ptr<engine::SqlitePreferenceStore> store);

    std::string GetString(std::string_view name) const override;
    bool HasKey(std::string_view name) const override;
    void SetString(std::string_view name, std::string_view value) override;
    void DeleteKey(std::string_view name) override;
    void DeleteAll() override;
    void Save() override;
    std::vector<std::pair<std::string, std::string>> Entries() const override;

    // Writes what changed since the last flush through to IndexedDB; nothing
    // when nothing changed.
    void Flush();

private:
    std::unique_ptr<engine::SqlitePreferenceStore> store_;
    bool changed_ = false;
};

}  // namespace vemo::web
