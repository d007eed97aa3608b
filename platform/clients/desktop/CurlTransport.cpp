/*
 * Sends requests to the game's server through a libcurl loaded at run time. Send gives the worker
 * a task that runs CallServer, which gets its function table from LoadCurl, makes one blocking
 * transfer and has ReadServerReply turn status and body into the reply. The reply goes back in a
 * closure that calls `done`. When the library or the transfer fails, the caller gets a default
 * ServerReply.
 */
#include "platform/clients/desktop/CurlTransport.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <exception>
#include <string>
#include <type_traits>

#include "platform/clients/desktop/ServerGameServices.h"
#include "platform/engine/Log.h"

namespace vemo::clients::desktop {

namespace {

constexpr const char* LogLine = "vemo services: ";

// Called by libcurl for each piece of the body. Returning less than was offered makes the transfer
// fail, so an oversized reply counts as no reply and not as a shortened one.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (out->size() + n > ServerReplyLimit) {
        return 0;  // libcurl stops the transfer
    }
    out->append(data, n);
    return n;
}

// libcurl, loaded on the first call to a server: most games never make one,
// and linking it would load some two dozen libraries (TLS, Kerberos, LDAP,
// SSH) at every start. Null (said once in the log) when it cannot be loaded,
// and then every call fails as an unreachable server does.
struct Curl {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    decltype(&curl_easy_perform) easy_perform;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

const Curl* LoadCurl() {
    // A local static is initialised once even when several threads arrive together, so
    // curl_global_init runs once here. A failure is kept too: later calls get null without another
    // try.
    static const Curl* const loaded = []() -> const Curl* {
        // RTLD_NOW resolves the library's functions here, so a missing one fails this call and not
        // a later transfer.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            engine::Log(std::string(LogLine) + "cannot load libcurl (" + (why ? why : "?") +
                        "): no server can be reached");
            return nullptr;
        }
        // Static because the pointer returned below outlives the lambda.
        static Curl c;
        bool complete = true;
        const auto find = [&](auto& into, const char* name) {
            into = reinterpret_cast<std::remove_reference_t<decltype(into)>>(dlsym(library, name));
            complete = complete && into != nullptr;
        };
        find(c.global_init, "curl_global_init");
        find(c.easy_init, "curl_easy_init");
        find(c.easy_setopt, "curl_easy_setopt");
        find(c.easy_perform, "curl_easy_perform");
        find(c.easy_getinfo, "curl_easy_getinfo");
        find(c.easy_cleanup, "curl_easy_cleanup");
        find(c.slist_append, "curl_slist_append");
        find(c.slist_free_all, "curl_slist_free_all");
        // `complete` is tested first, so global_init is not called through a null pointer.
        if (!complete || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            engine::Log(std::string(LogLine) + "libcurl cannot start: no server can be reached");
            return nullptr;  // kept loaded: a half-started library is not unloaded
        }
        return &c;
    }();
    return loaded;
}

}  // namespace

ServerReply CallServer(const std::string& baseUrl, const std::string& method,
                       const std::string& path, const std::string& token, const std::string& body) {
    ServerReply reply;
    const Curl* lib = LoadCurl();
    CURL* curl = lib ? lib->easy_init() : nullptr;
    if (!curl) {
        return reply;
    }
    std::string url = baseUrl;
    // A base ending in "//" and the path "/saves" join with one slash; the path must bring its
    // own.
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    url += path;
    std::string received;
    curl_slist* headers = lib->slist_append(nullptr, "Content-Type: application/json");
    if (!token.empty()) {
        headers = lib->slist_append(headers, ("Authorization: Bearer " + token).c_str());
    }
    lib->easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    // libcurl keeps pointers to this list and to the body, not copies, so both must live until
    // easy_perform has returned.
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Without this, a server URL with another scheme, such as file:, could be carried out too.
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    lib->easy_setopt(curl, CURLOPT_TIMEOUT_MS, ServerCallTimeoutMs);
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    // POSTFIELDS adds the body, while CUSTOMREQUEST above supplies the method word, so a PUT can
    // carry one too. The explicit size keeps a zero byte from ending it early.
    if (method != "GET") {
        lib->easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    // CURLE_OK only means that an answer came; a 404 or 500 gets here as well, and ReadServerReply
    // is given its status.
    if (lib->easy_perform(curl) == CURLE_OK) {
        long status = 0;
        lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        reply = ReadServerReply(status, received);
    }
    lib->slist_free_all(headers);
    lib->easy_cleanup(curl);
    return reply;
}

// The task holds its own copy of the URL and the request, so it uses no member of the transport
// while it runs.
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
