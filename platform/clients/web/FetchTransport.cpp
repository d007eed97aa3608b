/*
 * Sends server requests through the browser's fetch, one per transport at a time. The request
 * stays at the front of queue_ while the browser has it; the answer comes back by id through
 * Answered, and Finish removes the request, posts its callback and starts the next. Several
 * transports can have calls out together, told apart by ids from one counter.
 */
#include "platform/clients/web/FetchTransport.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <utility>

#include "platform/engine/MainThreadQueue.h"

// In platform/web/library_vemo.js.
extern "C" void vemo_web_fetch(int id, const char* method, const char* url, const char* token,
                               const char* body, int timeoutMs, int replyLimit);

namespace vemo::clients::web {

namespace {

// The calls the browser has, by id, and whose they are.
std::map<int, FetchTransport*>& UnderWay() {
    static std::map<int, FetchTransport*> calls;
    return calls;
}
// Starts at 1 because underWay_ uses 0 for no call, so the destructor of an idle transport erases
// nothing.
int nextId = 1;

}  // namespace

FetchTransport::FetchTransport(std::string baseUrl) : url_(std::move(baseUrl)) {
    while (!url_.empty() && url_.back() == '/') {
        url_.pop_back();
    }
}

FetchTransport::~FetchTransport() {
    // An answer that comes later finds no one and is dropped.
    UnderWay().erase(underWay_);
}

void FetchTransport::Send(desktop::ServerRequest request,
                          std::function<void(desktop::ServerReply)> done) {
    queue_.push_back({std::move(request), std::move(done)});
    if (underWay_ == 0) {
        SendNext();
    }
}

void FetchTransport::SendNext() {
    if (queue_.empty()) {
        return;
    }
    const desktop::ServerRequest& r = queue_.front().request;
    underWay_ = nextId++;
    UnderWay()[underWay_] = this;
    // The joined URL is a temporary, so its pointer is good only until this call returns.
    vemo_web_fetch(underWay_, r.method.c_str(), (url_ + r.path).c_str(), r.token.c_str(),
                   r.body.c_str(), static_cast<int>(desktop::ServerCallTimeoutMs),
                   static_cast<int>(desktop::ServerReplyLimit));
}

void FetchTransport::Finish(const desktop::ServerReply& reply) {
    Call call = std::move(queue_.front());
    queue_.pop_front();
    underWay_ = 0;
    // Held weakly, so a waiting answer doesn't keep the marker alive and its callback is skipped
    // once the transport is gone.
    std::weak_ptr<int> alive = alive_;
    engine::MainThreadQueue::Main().Post([alive, reply, done = std::move(call.done)] {
        if (alive.lock() && done) {
            done(reply);
        }
    });
    SendNext();
}

void FetchTransport::Answered(int id, int status, const char* text) {
    const auto found = UnderWay().find(id);
    if (found == UnderWay().end()) {
        return;
    }
    FetchTransport* transport = found->second;
    UnderWay().erase(found);
    if (transport->underWay_ != id || transport->queue_.empty()) {
        return;
    }
    transport->Finish(desktop::ReadServerReply(status, text ? text : ""));
}

}  // namespace vemo::clients::web

extern "C" EMSCRIPTEN_KEEPALIVE void vemo_web_on_fetched(int id, int status, char* text) {
    vemo::clients::web::FetchTransport::Answered(id, status, text);
    // Freed here even when Answered drops the answer.
    std::free(text);
}
