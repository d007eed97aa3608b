// Where game code finds the service clients. The app installs its back ends at
// start-up; tests install fakes for the life of a scope. Asking for a client
// that was never installed throws a GameError naming it, so a missing set-up
// fails loudly at the engine boundary instead of passing as success.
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
