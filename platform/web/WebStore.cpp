#include "platform/web/WebStore.h"

#include <utility>

#include "platform/web/Browser.h"

namespace vemo::web {

WebStore::WebStore(std::unique_ptr<engine::SqlitePreferenceStore> store)
    : store_(std::move(store)) {}

std::string WebStore::GetString(std::string_view name) const {
    return store_->GetString(name);
}

bool WebStore::HasKey(std::string_view name) const {
    return store_->HasKey(name);
}

bool WebStore::Apply(std::span<const engine::PreferenceChange> changes) {
    MarkChanged();
    return store_->Apply(changes) && persistError_.empty();
}

bool WebStore::DeleteAll() {
    MarkChanged();
    return store_->DeleteAll() && persistError_.empty();
}

bool WebStore::Save() {
    changed_ = true;
    Flush();
    return !store_->Status().writeFailing && persistError_.empty();
}

std::vector<std::pair<std::string, std::string>> WebStore::Entries() const {
    return store_->Entries();
}

engine::StoreStatus WebStore::Status() const {
    engine::StoreStatus status = store_->Status();
    if (!status.writeFailing && !persistError_.empty()) {
        status.writeFailing = true;
        status.writeError = "the browser did not keep the saved game: " + persistError_;
    }
    return status;
}

void WebStore::ReportDamage(std::string_view what) {
    changed_ = true;  // the store keeps a copy of its file: that goes to IndexedDB too
    store_->ReportDamage(what);
}

void WebStore::DamageSeen() {
    MarkChanged();  // the notice owed goes from IndexedDB too
    store_->DamageSeen();
}

void WebStore::MarkChanged() {
    if (!std::exchange(changed_, true)) {
        vemo_web_flush_soon();  // a no-op when the frame's own flush comes first
    }
}

void WebStore::Flush() {
    if (!std::exchange(changed_, false)) {
        return;
    }
    // IndexedDB keeps whole files: with the journal folded in, only the
    // store's own file changes, and a reload never replays a journal.
    store_->Save();
    vemo_web_persist();
}

void WebStore::Persisted() {
    persistError_.clear();
}

void WebStore::PersistFailed(const std::string& why) {
    persistError_ = why.empty() ? "no reason given" : why;
}

}  // namespace vemo::web
