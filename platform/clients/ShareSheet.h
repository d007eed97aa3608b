// The system's share sheet: hands an intent to the apps that can take it,
// through a chooser with a title.
#pragma once

#include <functional>
#include <string>

#include "platform/clients/ShareIntent.h"

namespace vemo::clients {

class ShareSheet {
public:
    // Whether the chooser was opened; runs on the main thread, at the start of
    // a frame after the call.
    using OpenedCallback = std::function<void(bool opened)>;

    virtual ~ShareSheet() = default;

    virtual void StartChooser(const ShareIntent& intent, const std::string& chooserTitle,
                              OpenedCallback callback = {}) = 0;

    // The address of the page the game itself runs on (the browser's page,
    // without its query), so that a shared level can travel as a link that
    // opens it; empty where the game has no address of its own.
    virtual std::string PageAddress() const { return {}; }
};

}  // namespace vemo::clients
