// The save store in a browser: the same SQLite store as the desktop's, in
// the data folder that lives in IndexedDB. Writes land in the page's memory
// first; Flush, called after every frame that wrote and when the page is
// hidden, folds the journal into the file and hands the folder to IndexedDB.
// When the browser does not keep it, Status() says the writes are failing
// (with the browser's reason) until a later write is kept.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/PreferenceStore.h"
#include "platform/engine/SqlitePreferenceStore.h"

namespace vemo::web {

class WebStore final : public engine::PreferenceStore {
public:
    explicit WebStore(std::unique_ptr<engine::SqlitePreferenceStore> store);

    std::string GetString(std::string_view name) const override;
    bool HasKey(std::string_view name) const override;
    bool Apply(std::span<const engine::PreferenceChange> changes) override;
    bool DeleteAll() override;
    bool Save() override;
    std::vector<std::pair<std::string, std::string>> Entries() const override;
    engine::StoreStatus Status() const override;
    void ReportDamage(std::string_view what) override;
    void DamageSeen() override;

    // Writes what changed since the last flush through to IndexedDB; nothing
    // when nothing changed.
    void Flush();

    // What the browser said of the last write to IndexedDB.
    void Persisted();
    void PersistFailed(const std::string& why);

private:
    void MarkChanged();

    std::unique_ptr<engine::SqlitePreferenceStore> store_;
    bool changed_ = false;
    std::string persistError_;
};

}  // namespace vemo::web
