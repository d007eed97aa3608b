// Where game code finds the service clients. The game session installs the
// platform's back ends; tests install fakes for the life of a scope.
//
// The one rule for a missing service: every client is optional. Game code
// asks Installed() and treats a null client as the service being absent:
// the feature does nothing (no banner, no report, no share sheet) and a
// chain that must end ends as a failure would (the cloud save's finishing
// step), so the screens go on. The clock and the save store are never
// absent in a session: GameSession installs them, the store as a stand-in
// that tells the player when the real one cannot open. The named lookups
// below throw a GameError naming the client, for tools and tests that
// cannot run without it.
#pragma once

namespace vemo::clients {

class AnalyticsClient;
class GameServicesClient;
class MobileAdsClient;
class ShareSheet;

struct ClientSet {
    GameServicesClient* gameServices = nullptr;
    MobileAdsClient* ads = nullptr;
    AnalyticsClient* analytics = nullptr;
    ShareSheet* share = nullptr;
};

class Clients {
public:
    static GameServicesClient& GameServices();
    static MobileAdsClient& Ads();
    static AnalyticsClient& Analytics();
    static ShareSheet& Share();

    // Replaces the whole set and returns the previous one.
    static ClientSet Install(ClientSet clients);
    static const ClientSet& Installed();
};

// Installs a set for a scope, then puts back what was there before.
class ScopedClients {
public:
    explicit ScopedClients(ClientSet clients) : previous_(Clients::Install(clients)) {}
    ~ScopedClients() { Clients::Install(previous_); }
    ScopedClients(const ScopedClients&) = delete;
    ScopedClients& operator=(const ScopedClients&) = delete;

private:
    ClientSet previous_;
};

}  // namespace vemo::clients
