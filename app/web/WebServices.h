// The online services of the game in a browser: the game-services server the
// site names (over the browser's fetch), or else the local account of the
// desktop's game services with its cloud folder inside the page's data
// folder (so in IndexedDB); the analytics log there too, and the browser's
// sharing; wired to the game as on the desktop.
#pragma once

#include <memory>
#include <string>

#include "app/session/GameSession.h"

namespace vemo::engine {
class Engine;
}

namespace vemo::web {

class WebServices final : public app::SessionServices {
public:
    // `siteServer`: the server the site names (empty: none).
    WebServices(engine::Engine& engine, const std::string& siteServer);
    ~WebServices() override;
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    // A page that opens past the title screen (a link to a level) signs in
    // and syncs as the title screen would.
    void SignInDirectly() override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace vemo::web
