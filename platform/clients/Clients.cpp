/*
 * Keeps one process-wide set of client pointers, which Install swaps and the named lookups check
 * for null before dereferencing. The set does not own its clients: whoever installs them must keep
 * them alive until another set replaces them.
 */
#include "platform/clients/Clients.h"

#include <string>
#include <utility>

#include "core/GameError.h"

namespace vemo::clients {

namespace {
// Created on first use with every pointer null, so lookups throw until something is installed.
ClientSet& Current() {
    static ClientSet clients;
    return clients;
}

template <class Client>
Client& Require(Client* client, const char* what) {
    if (client == nullptr) {
        throw GameError(std::string("no ") + what +
                        " client is installed: the app installs one at start-up "
                        "(tests: clients::ScopedClients)");
    }
    return *client;
}
}  // namespace

GameServicesClient& Clients::GameServices() {
    return Require(Current().gameServices, "game-services");
}
MobileAdsClient& Clients::Ads() {
    return Require(Current().ads, "mobile-ads");
}
AnalyticsClient& Clients::Analytics() {
    return Require(Current().analytics, "analytics");
}
ShareSheet& Clients::Share() {
    return Require(Current().share, "share-sheet");
}

ClientSet Clients::Install(ClientSet clients) {
    return std::exchange(Current(), clients);
}
// Refers to the live set, so a held reference sees later installs.
const ClientSet& Clients::Installed() {
    return Current();
}

}  // namespace vemo::clients
