/*
 * Hands out the clock and store that two shared pointers name, looked up afresh on each call, so a
 * reference a caller keeps does not follow a later install.
 */
#include "platform/engine/Services.h"

#include "platform/engine/MemoryPreferenceStore.h"

namespace vemo::engine {

namespace {
// Borrowed, never deleted here: an installed object must outlive its installation.
Clock* installedClock = nullptr;
PreferenceStore* installedStore = nullptr;

Clock& FallbackClock() {
    static SystemClock clock;
    return clock;
}
// One store built on first use, so its values outlast installs in between.
PreferenceStore& FallbackStore() {
    static MemoryPreferenceStore store;
    return store;
}
}  // namespace

Clock& GetClock() {
    return installedClock ? *installedClock : FallbackClock();
}
void SetClock(Clock* clock) {
    installedClock = clock;
}

PreferenceStore& Preferences() {
    return installedStore ? *installedStore : FallbackStore();
}
void SetPreferences(PreferenceStore* store) {
    installedStore = store;
}

ScopedServices::ScopedServices(Clock* clock, PreferenceStore* store)
    : previousClock_(installedClock), previousStore_(installedStore) {
    installedClock = clock;
    installedStore = store;
}

// Overwrites whatever was set meanwhile, so nested scopes must end innermost first.
ScopedServices::~ScopedServices() {
    installedClock = previousClock_;
    installedStore = previousStore_;
}

}  // namespace vemo::engine
