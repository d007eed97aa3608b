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

void WebStore::SetString(std::string_view name, std::string_view value) {
    store_->SetString(name, value);
    changed_ = true;
}

void WebStore::DeleteKey(std::string_view name) {
    store_->DeleteKey(name);
    changed_ = true;
}

void WebStore::DeleteAll() {
    store_->DeleteAll();
    changed_ = true;
}

void WebStore::Save() {
    changed_ = true;
    Flush();
}

std::vector<std::pair<std::string, std::string>> WebStore::Entries() const {
    return store_->Entries();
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

}  // namespace vemo::web
