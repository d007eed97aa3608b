// How the game services reach a vemo-server: one HTTP call at a time, in the
// order asked, each answered on the main thread. The desktop sends them over
// libcurl on the services' worker thread (CurlTransport), the browser through
// its fetch (clients/web/FetchTransport); ServerGameServices is the same
// over either.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace vemo::clients::desktop {

// One answer of the server: status 0 when it could not be reached in time,
// or answered with something that is not one of its JSON objects.
struct ServerReply {
    long status = 0;
    nlohmann::json body;
};

struct ServerRequest {
    std::string method;  // GET, PUT, POST, DELETE
    std::string path;    // from /v1/...
    std::string token;   // empty: no Authorization header
    std::string body;    // JSON, or empty
};

// Far above any answer of ours (a saved game is 64 KiB before base64).
inline constexpr size_t ServerReplyLimit = 512 * 1024;
// No call waits longer than this for its whole answer.
inline constexpr long ServerCallTimeoutMs = 15000;

// The reply for an answer's status and text; a text that is not a JSON
// object is not our server's.
inline ServerReply ReadServerReply(long status, const std::string& text) {
    ServerReply reply;
    reply.body = nlohmann::json::parse(text, nullptr, false);
    reply.status = reply.body.is_object() ? status : 0;
    return reply;
}

class ServerTransport {
public:
    virtual ~ServerTransport() = default;
    // Sends the call; `done` runs on the main thread at the start of a later
    // frame (never inside Send), unless the transport has gone by then.
    virtual void Send(ServerRequest request, std::function<void(ServerReply)> done) = 0;
    // Returns once every call sent so far has been answered and its `done`
    // posted (a transport whose answers come from elsewhere returns at once).
    virtual void WaitIdle() {}
};

}  // namespace vemo::clients::desktop
