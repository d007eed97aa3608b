// The server's routes behind the HTTP transport: the method, the path, the
// Authorization header and the JSON body of every route, as anyone on the
// network may send them. Whatever comes, the answer is a JSON object, a
// refusal is a 4xx with an "error", and the store keeps its limits.
//
// Input: a method byte, then the path up to "\n", then the header up to
// "\n" ("T" stands for a valid token of a known account, so the fuzzer
// reaches the routes behind sign-in), then the body.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "server/Api.h"
#include "server/SqliteStore.h"

namespace {

struct World {
    std::filesystem::path dir;
    std::unique_ptr<vemo::server::SqliteStore> store;
    std::unique_ptr<vemo::server::Api> api;
    std::string token;
    std::string account;
};

World& TheWorld() {
    static World* world = [] {
        auto* w = new World;
        // tmpfs where there is one: the store syncs every commit.
        const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        w->dir = base / ("vemo-server-fuzz-" + std::to_string(getpid()));
        std::filesystem::remove_all(w->dir);
        w->store = std::make_unique<vemo::server::SqliteStore>(w->dir);
        vemo::server::Limits limits;
        limits.ratePerSecond = 1e12;
        limits.rateBurst = 1e12;
        int64_t tick = 1'700'000'000'000;
        w->api = std::make_unique<vemo::server::Api>(*w->store, limits,
                                                     [tick]() mutable { return tick += 1000; });
        const vemo::server::ApiResponse signIn =
            w->api->Handle({"POST", "/v1/accounts", "", R"({"name":"Fuzz"})", "127.0.0.1"});
        w->token = signIn.body.value("token", "");
        w->account = signIn.body.value("account", "");
        // The store goes with the process (the replay test runs on every build).
        std::atexit([] {
            World& gone = TheWorld();
            gone.api.reset();
            gone.store.reset();
            std::error_code ec;
            std::filesystem::remove_all(gone.dir, ec);
        });
        return w;
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    World& w = TheWorld();
    static constexpr const char* Methods[] = {"GET", "PUT", "POST", "DELETE", "PATCH"};
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    vemo::server::ApiRequest request;
    request.method = Methods[data[0] % 5];
    const size_t pathEnd = rest.find('\n');
    request.path = std::string(rest.substr(0, pathEnd));
    rest = pathEnd == std::string_view::npos ? std::string_view() : rest.substr(pathEnd + 1);
    const size_t headerEnd = rest.find('\n');
    const std::string header(rest.substr(0, headerEnd));
    request.authorization = header == "T" ? "Bearer " + w.token : header;
    request.body = headerEnd == std::string_view::npos ? std::string()
                                                       : std::string(rest.substr(headerEnd + 1));
    request.address = "127.0.0.1";

    const vemo::server::ApiResponse r = w.api->Handle(request);
    if (!r.body.is_object()) {
        __builtin_trap();
    }
    if (r.status != 200 && !(r.status >= 400 && r.status < 500 && r.body.contains("error"))) {
        __builtin_trap();
    }
    // However it was asked, the known account never holds more saved games
    // than the limit. (Asked of the store, and only after a request that
    // could write one: a second request through the routes for every input
    // would halve the inputs tried.)
    if (request.path.starts_with("/v1/saves") &&
        w.store->ListSaves(w.account).size() > vemo::server::SavedGamesPerAccount) {
        __builtin_trap();
    }
    return 0;
}
