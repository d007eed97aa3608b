#include "platform/clients/desktop/CurlTransport.h"

#include <curl/curl.h>

#include <exception>

#include "platform/clients/desktop/ServerGameServices.h"
#include "platform/engine/Log.h"

namespace vemo::clients::desktop {

namespace {

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (out->size() + n > ServerReplyLimit) {
        return 0;  // libcurl stops the transfer
    }
    out->append(data, n);
    return n;
}

}  // namespace

ServerReply CallServer(const std::string& baseUrl, const std::string& method,
                       const std::string& path, const std::string& token, const std::string& body) {
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    ServerReply reply;
    CURL* curl = started ? curl_easy_init() : nullptr;
    if (!curl) {
        return reply;
    }
    std::string url = baseUrl;
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    url += path;
    std::string received;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    if (!token.empty()) {
        headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ServerCallTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    if (method != "GET") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    if (curl_easy_perform(curl) == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        reply = ReadServerReply(status, received);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

void CurlTransport::Send(ServerRequest request, std::function<void(ServerReply)> done) {
    worker_.Run(
        [url = url_, request = std::move(request),
         done = std::move(done)]() mutable -> std::function<void()> {
            // Every call is answered, a failed one as unreachable, so
            // that no chain of the game waits for ever.
            ServerReply reply;
            try {
                reply = CallServer(url, request.method, request.path, request.token, request.body);
            } catch (const std::exception& e) {
                engine::Log(std::string("vemo services: the server call failed: ") + e.what());
            }
            return [reply = std::move(reply), done = std::move(done)] { done(reply); };
        },
        [](const std::string& why) {
            engine::Log("vemo services: the server call failed: " + why);
        });
}

// The desktop's usual way: libcurl on a worker thread, or inline for scripts.
ServerGameServices::ServerGameServices(std::filesystem::path dataDir, ServicesSettings settings,
                                       std::string serverUrl, Worker worker)
    : ServerGameServices(std::move(dataDir), std::move(settings), serverUrl,
                         std::make_unique<CurlTransport>(serverUrl, worker == Worker::Thread)) {}

}  // namespace vemo::clients::desktop
