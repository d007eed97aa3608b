// The desktop's way to a vemo-server: libcurl, with bounded time and answer
// size, on the services' worker thread (or at once, inside the call, when
// the game runs a script without threads).
#pragma once

#include <string>

#include "platform/clients/desktop/ServerTransport.h"
#include "platform/clients/desktop/ServicesWorker.h"

namespace vemo::clients::desktop {

// A blocking call (worker threads and tools only).
ServerReply CallServer(const std::string& baseUrl, const std::string& method,
                       const std::string& path, const std::string& token, const std::string& body);

class CurlTransport final : public ServerTransport {
public:
    CurlTransport(std::string baseUrl, bool threaded)
        : url_(std::move(baseUrl)), worker_(threaded) {}
    void Send(ServerRequest request, std::function<void(ServerReply)> done) override;
    void WaitIdle() override { worker_.WaitIdle(); }

private:
    std::string url_;
    // Last, so that it ends (finishing what was asked) before the rest.
    ServicesWorker worker_;
};

}  // namespace vemo::clients::desktop
