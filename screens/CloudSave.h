// The play screens' door to the cloud synchronisation (after a long absence,
// after signing in from the save dialog). The cloud-save service installs its
// handler when it starts; until then a request is logged and dropped, and the
// progress stays safe in the local store.
#pragma once

#include <functional>

namespace vemo::CloudSave {

using Handler = std::function<void()>;

// Installs the handler (GPGSync of the cloud-save service); an empty one
// removes it. Returns the previous one.
Handler InstallSync(Handler sync);

// Runs the installed handler; false when there is none.
bool Sync();

// The saved-game chooser of the cloud-save service, installed the same way.
Handler InstallChooser(Handler chooser);
bool OpenChooser();

}  // namespace vemo::CloudSave
