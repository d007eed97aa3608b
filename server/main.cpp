// vemo-server: the game-services server. See server/README.md.
#include <arpa/inet.h>
#include <httplib.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "server/Api.h"
#include "server/PgStore.h"
#include "server/SqliteStore.h"

namespace {

using vemo::server::Api;
using vemo::server::ApiRequest;
using vemo::server::ApiResponse;

constexpr const char* Usage =
    R"(usage: vemo-server (--data DIR | --postgres CONNINFO) [--listen HOST:PORT] [options]
       vemo-server admin (--data DIR | --postgres CONNINFO)
                   create-account NAME | list | show ACCOUNT | delete ACCOUNT

Serves accounts, saved games, leaderboards and achievements to the game over
HTTP/1.1 with JSON bodies under /v1/, and GET /healthz. The store is SQLite in
DIR (vemo-server.db), or a PostgreSQL database that any number of servers
share. One JSON line a request goes to standard output.

  --data DIR            the SQLite store's folder (made when missing)
  --postgres CONNINFO   the PostgreSQL store: a libpq connection string
                        ("host=db1 dbname=vemo user=vemo") or URI
                        ("postgresql://vemo@db1/vemo"); the schema is made or
                        brought up to date at start. Keep the password in
                        PGPASSFILE (~/.pgpass), not on the command line.
  --leaderboard-replica CONNINFO
                        serve leaderboard reads from this database (a
                        streaming replica of the --postgres one)
  --listen HOST:PORT    where to listen (default 127.0.0.1:8420)
  --threads N           requests served at once, and the PostgreSQL
                        connections kept (default 16)
  --read-timeout S      seconds a client may take to send a request (default 5)
  --rate N              requests a second per address and per account (default 50)
  --burst N             requests allowed at once above the rate (default 200)
  --tls-cert FILE       serve HTTPS with this certificate chain (PEM) ...
  --tls-key FILE        ... and its private key (PEM); without them, plain HTTP
  --trust-proxy ADDR    a reverse proxy (nginx) at ADDR: its X-Real-IP header
                        names the player's address (for the rate per address
                        and the log); from any other peer the header is ignored
  --help                this text

SIGTERM or SIGINT stops it: requests under way finish, then it exits 0.
Exit status 2 on bad arguments, 1 when the store or the address cannot be used.
A request the database cannot serve (connection lost) is answered 503; the
next one connects again.
)";

// Where the server keeps its data: exactly one of the two stores.
struct StoreChoice {
    std::string data;
    std::optional<std::string> postgres;
    std::optional<std::string> replica;

    bool Valid() const { return data.empty() == postgres.has_value() && (!replica || postgres); }
    // Opens the store (migrating its schema); throws with the reason.
    std::unique_ptr<vemo::server::Store> Open(size_t connections) const {
        if (postgres) {
            return std::make_unique<vemo::server::PgStore>(*postgres, replica.value_or(""),
                                                           connections);
        }
        return std::make_unique<vemo::server::SqliteStore>(data);
    }
    // For the log: never a password.
    std::string Describe() const {
        if (!postgres) {
            return "SQLite in " + data;
        }
        std::string out = "PostgreSQL " + vemo::server::DescribeConninfo(*postgres);
        if (replica) {
            out += ", leaderboards from " + vemo::server::DescribeConninfo(*replica);
        }
        return out;
    }
    // Takes `--data DIR`, `--postgres CONNINFO` or `--leaderboard-replica
    // CONNINFO` at argv[i] (moving i past the value); false for anything else.
    bool Take(int argc, char** argv, int& i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        if (a == "--data") {
            data = argv[++i];
        } else if (a == "--postgres") {
            postgres = argv[++i];
        } else if (a == "--leaderboard-replica") {
            replica = argv[++i];
        } else {
            return false;
        }
        return true;
    }
};

// A connection string libpq cannot read is a bad argument (exit 2), found
// before anything connects.
bool ConninfoReadable(const StoreChoice& choice) {
    try {
        for (const auto& c : {choice.postgres, choice.replica}) {
            if (c) {
                vemo::server::DescribeConninfo(*c);
            }
        }
        return true;
    } catch (const std::exception& e) {
        std::cerr << "vemo-server: " << e.what() << "\n";
        return false;
    }
}

// A stop signal only raises this flag; a watcher thread stops the server.
// (Stopping from the handler itself misses a signal that comes before the
// accept loop is running: the server would then never stop.)
volatile std::sig_atomic_t stopAsked = 0;

void OnStop(int) {
    stopAsked = 1;
}

std::string JsonEscape(const std::string& s) {
    return nlohmann::json(s).dump();
}

bool IsAddress(const std::string& s) {
    unsigned char raw[sizeof(in6_addr)];
    return inet_pton(AF_INET, s.c_str(), raw) == 1 || inet_pton(AF_INET6, s.c_str(), raw) == 1;
}

int Admin(int argc, char** argv) {
    StoreChoice choice;
    std::vector<std::string> words;
    for (int i = 2; i < argc; ++i) {
        if (!choice.Take(argc, argv, i)) {
            words.push_back(argv[i]);
        }
    }
    if (!choice.Valid() || words.empty()) {
        std::cerr << Usage;
        return 2;
    }
    if (!ConninfoReadable(choice)) {
        return 2;
    }
    try {
        const std::unique_ptr<vemo::server::Store> opened = choice.Open(1);
        vemo::server::Store& store = *opened;
        if (sodium_init() < 0) {
            return 1;
        }
        if (words[0] == "create-account" && words.size() == 2) {
            const std::string account = "a-" + vemo::server::RandomHex(16);
            const std::string device = "d-" + vemo::server::RandomHex(16);
            const std::string secret = vemo::server::RandomHex(32);
            store.CreateAccount(account, words[1], device, vemo::server::HashSecret(secret),
                                std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count());
            std::cout << "account " << account << "\ntoken " << device << "." << secret << "\n";
            return 0;
        }
        if (words[0] == "list" && words.size() == 1) {
            for (const auto& a : store.Accounts()) {
                std::cout << a.accountId << " " << a.name << "\n";
            }
            return 0;
        }
        if (words[0] == "show" && words.size() == 2) {
            const auto a = store.FindAccount(words[1]);
            if (!a) {
                std::cerr << "no account " << words[1] << "\n";
                return 1;
            }
            std::cout << "account " << a->accountId << " name " << a->name << "\n";
            for (const auto& s : store.ListSaves(a->accountId)) {
                std::cout << "save " << s.name << " version " << s.version << " playedMs "
                          << s.playedMs << " device " << s.device << "\n";
            }
            for (const auto& [board, score] : store.Scores(a->accountId)) {
                std::cout << "score " << board << " " << score << "\n";
            }
            for (const auto& [id, at] : store.Achievements(a->accountId)) {
                std::cout << "achievement " << id << " " << at << "\n";
            }
            return 0;
        }
        if (words[0] == "delete" && words.size() == 2) {
            if (!store.DeleteAccount(words[1])) {
                std::cerr << "no account " << words[1] << "\n";
                return 1;
            }
            std::cout << "deleted " << words[1] << " and all its data\n";
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "vemo-server: " << e.what() << "\n";
        return 1;
    }
    std::cerr << Usage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A database that does not answer a connection at all fails the request
    // after this many seconds rather than holding its thread (the
    // connection string's own connect_timeout wins).
    setenv("PGCONNECT_TIMEOUT", "5", 0);
    if (argc >= 2 && std::string(argv[1]) == "admin") {
        return Admin(argc, argv);
    }
    StoreChoice choice;
    std::string host = "127.0.0.1";
    int port = 8420;
    int threads = 16;
    int readTimeout = 5;
    vemo::server::Limits limits;
    std::string tlsCert, tlsKey;
    std::vector<std::string> proxies;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        try {
            if (a == "--help" || a == "-h") {
                std::cout << Usage;
                return 0;
            } else if (choice.Take(argc, argv, i)) {
            } else if (a == "--listen" && hasValue) {
                const std::string v = argv[++i];
                const size_t colon = v.rfind(':');
                if (colon == std::string::npos) {
                    throw std::invalid_argument("HOST:PORT");
                }
                host = v.substr(0, colon);
                port = std::stoi(v.substr(colon + 1));
            } else if (a == "--threads" && hasValue) {
                threads = std::stoi(argv[++i]);
            } else if (a == "--read-timeout" && hasValue) {
                readTimeout = std::stoi(argv[++i]);
            } else if (a == "--rate" && hasValue) {
                limits.ratePerSecond = std::stod(argv[++i]);
            } else if (a == "--burst" && hasValue) {
                limits.rateBurst = std::stod(argv[++i]);
            } else if (a == "--tls-cert" && hasValue) {
                tlsCert = argv[++i];
            } else if (a == "--tls-key" && hasValue) {
                tlsKey = argv[++i];
            } else if (a == "--trust-proxy" && hasValue && IsAddress(argv[i + 1])) {
                proxies.emplace_back(argv[++i]);
            } else {
                throw std::invalid_argument(a);
            }
        } catch (const std::exception&) {
            std::cerr << "vemo-server: bad argument " << a << "\n" << Usage;
            return 2;
        }
    }
    if (!choice.Valid() || port < 0 || port > 65535 || threads < 1 || readTimeout < 1 ||
        tlsCert.empty() != tlsKey.empty()) {
        std::cerr << Usage;
        return 2;
    }
    if (!ConninfoReadable(choice)) {
        return 2;
    }

    std::unique_ptr<vemo::server::Store> store;
    try {
        store = choice.Open(static_cast<size_t>(threads));
    } catch (const std::exception& e) {
        std::cerr << "vemo-server: " << e.what() << "\n";
        return 1;
    }
    Api api(*store, limits);

    std::unique_ptr<httplib::Server> instance;
    if (tlsCert.empty()) {
        instance = std::make_unique<httplib::Server>();
    } else {
        instance = std::make_unique<httplib::SSLServer>(tlsCert.c_str(), tlsKey.c_str());
        if (!instance->is_valid()) {
            std::cerr << "vemo-server: cannot use the certificate " << tlsCert << " and the key "
                      << tlsKey << "\n";
            return 1;
        }
    }
    httplib::Server& server = *instance;
    server.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    server.set_payload_max_length(limits.requestBytes);
    // An answer's header and body go out in separate writes: without this
    // the body waits on the client's delayed ACK (some 40 ms an answer).
    server.set_tcp_nodelay(true);
    server.set_read_timeout(readTimeout, 0);
    server.set_write_timeout(readTimeout, 0);
    server.set_keep_alive_timeout(readTimeout);

    const auto handle = [&api, &proxies](const httplib::Request& req, httplib::Response& res) {
        const auto start = std::chrono::steady_clock::now();
        // Behind a proxy every request comes from the proxy: the player's
        // address is the one it names, and only a trusted proxy is believed.
        std::string address = req.remote_addr;
        if (std::find(proxies.begin(), proxies.end(), address) != proxies.end()) {
            const std::string real = req.get_header_value("X-Real-IP");
            if (IsAddress(real)) {
                address = real;
            }
        }
        ApiRequest r{req.method, req.path, req.get_header_value("Authorization"), req.body,
                     address};
        const ApiResponse out = api.Handle(r);
        res.status = out.status;
        res.set_content(out.body.dump(), "application/json");
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // One line a request; the path holds no secret (codes and tokens
        // travel in the body and the headers, which are never logged).
        const std::string line =
            std::string("{\"t\":") +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count()) +
            ",\"method\":" + JsonEscape(req.method) + ",\"path\":" + JsonEscape(req.path) +
            ",\"status\":" + std::to_string(out.status) + ",\"ms\":" + std::to_string(ms) +
            ",\"addr\":" + JsonEscape(address) + ",\"account\":" + JsonEscape(out.account) + "}\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    };
    for (const char* pattern : {".*"}) {
        server.Get(pattern, handle);
        server.Post(pattern, handle);
        server.Put(pattern, handle);
        server.Delete(pattern, handle);
    }
    // The browser game calls from the page's own site: every answer may be
    // read by any page (a call carries its token in a header, never in a
    // cookie, so another site's page gains nothing it could not send
    // itself), and the browser's preflight is answered here.
    server.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
    server.Options(".*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, PUT, POST, DELETE");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
    });
    // What httplib answers itself (oversize bodies, unknown methods) gets a
    // JSON error too.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            const std::string code = res.status == 413 ? "too_large" : "bad_request";
            res.set_content(
                nlohmann::json{{"error", code}, {"message", "the request was refused"}}.dump(),
                "application/json");
        }
    });

    // Port 0 takes any free port (tests); the line below names it.
    if (port == 0) {
        port = server.bind_to_any_port(host);
        if (port < 0) {
            port = 0;
        }
    } else if (!server.bind_to_port(host, port)) {
        port = 0;
    }
    if (port == 0) {
        std::cerr << "vemo-server: cannot listen on " << host << "\n";
        return 1;
    }
    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> listening{true};
    // Asked to stop, it stops the server, again and again until the loop has
    // ended: a stop() before the loop runs does nothing. Requests under way
    // still finish.
    std::thread watcher([&server, &listening] {
        while (listening.load()) {
            if (stopAsked) {
                server.stop();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::cerr << "vemo-server: listening on " << host << ":" << port << "\n"
              << "vemo-server: store " << choice.Describe() << "\n";
    const bool served = server.listen_after_bind();
    listening = false;
    watcher.join();
    if (!served && !stopAsked) {
        std::cerr << "vemo-server: cannot serve on " << host << ":" << port << "\n";
        return 1;
    }
    std::cerr << "vemo-server: stopped\n";
    return 0;
}
