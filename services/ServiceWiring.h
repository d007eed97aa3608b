// The online services wired into the game for as long as this object lives:
// the clients installed for everyone, and the doors the screens and the board
// reach them through (the cloud save's sync, save and chooser, the banner,
// the player's account, the game-drawn account screens). Its destructor
// closes every door it opened; no one else needs to know the list. The
// desktop and the web build one over their own back ends.
#pragma once

#include <functional>
#include <memory>

#include "platform/clients/Clients.h"

namespace vemo::engine {
class Engine;
}
namespace vemo::clients {
class AccountClient;
}

namespace vemo {

class ServiceWiring {
public:
    struct Parts {
        clients::GameServicesClient* gameServices = nullptr;
        clients::AccountClient* account = nullptr;  // none: no name, no account screens
        clients::MobileAdsClient* ads = nullptr;    // none: no banners, no rewarded clip
        clients::AnalyticsClient* analytics = nullptr;
        clients::ShareSheet* share = nullptr;
        // The banner's texts again in the player's language; may be empty.
        std::function<void()> relabelBanner;
    };
    ServiceWiring(engine::Engine& engine, Parts parts);
    ~ServiceWiring();
    ServiceWiring(const ServiceWiring&) = delete;
    ServiceWiring& operator=(const ServiceWiring&) = delete;

    // Signs in at start-up without asking, as the title screen does.
    void SignInDirectly();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vemo
