// The browser's way to a vemo-server: its fetch, one call at a time in the
// order asked, each bounded in time (ServerCallTimeoutMs) and answer size
// (ServerReplyLimit), without cookies or redirects. The answer comes from
// the browser between frames; it is posted to the main-thread queue, so the
// game hears of it at the start of the next frame, as on the desktop.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/clients/desktop/ServerTransport.h"

namespace vemo::clients::web {

class FetchTransport final : public desktop::ServerTransport {
public:
    explicit FetchTransport(std::string baseUrl);
    ~FetchTransport() override;
    FetchTransport(const FetchTransport&) = delete;
    FetchTransport& operator=(const FetchTransport&) = delete;

    void Send(desktop::ServerRequest request,
              std::function<void(desktop::ServerReply)> done) override;

    // The browser's answer to call `id` (status 0: none came in time).
    static void Answered(int id, int status, const char* text);

private:
    struct Call {
        desktop::ServerRequest request;
        std::function<void(desktop::ServerReply)> done;
    };
    void SendNext();
    void Finish(const desktop::ServerReply& reply);

    std::string url_;
    std::deque<Call> queue_;
    int underWay_ = 0;  // the id of the call the browser has, 0: none
    // Lives while the transport does: posted answers check it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vemo::clients::web
