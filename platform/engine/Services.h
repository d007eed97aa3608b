// Where game code finds the engine's clock and preference store. The game
// session (app/session/GameSession.h) installs them for the whole run, the
// store as a stand-in that tells the player when the real one cannot open;
// tests install a ManualClock and a MemoryPreferenceStore. Installing null
// restores the built-in fallback (the system clock, an empty in-memory
// store), which only tools and tests meet. See Clients.h for the clients.
#pragma once

#include "platform/engine/Clock.h"
#include "platform/engine/PreferenceStore.h"

namespace vemo::engine {

Clock& GetClock();
void SetClock(Clock* clock);

PreferenceStore& Preferences();
void SetPreferences(PreferenceStore* store);

// Installs a clock and a store for the life of a scope, then puts back what
// was there before.
class ScopedServices {
public:
    ScopedServices(Clock* clock, PreferenceStore* store);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Clock* previousClock_;
    PreferenceStore* previousStore_;
};

}  // namespace vemo::engine
