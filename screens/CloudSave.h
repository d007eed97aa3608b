// The play screens' door to the cloud save: synchronise (after a long
// absence, after signing in from the save dialog) and save (after a clear).
// The cloud-save service installs its handlers when it starts; until then a
// request is logged and dropped, and the progress stays safe in the local
// store.
#pragma once

#include <functional>

namespace vemo::CloudSave {

using Handler = std::function<void()>;

// Installs the handlers; empty ones remove them. Returns the previous pair.
struct Handlers {
    Handler sync;
    Handler save;
};
Handlers Install(Handlers handlers);

// GPGSync / GPGSave of the cloud-save service. True when a handler ran.
bool Sync();
bool Save();

}  // namespace vemo::CloudSave
