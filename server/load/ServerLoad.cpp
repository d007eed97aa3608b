// vemo-server-load: simulated players against servers on this machine
// (127.0.0.0/8 only), bounded in players, in attempts and in time. Each
// player signs in, syncs its saved game (read, then write from the version
// read) and reports scores; a request that gets no answer, a 5xx or a 429 is
// tried again, on the next target when there are several. Afterwards every
// player's saved game is read back and each acknowledged write (a 2xx
// answer that says the write is the stored copy) is looked for. Prints
// requests per second, latency p50 / p99 / max, the CPU a request of the
// processes named by --cpu, and acknowledged against found writes.
#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr const char* Usage =
    R"(usage: vemo-server-load --target 127.0.0.1:PORT [--target ...] [options]

  --target HOST:PORT  a server (or nginx) on 127.0.0.0/8; several are taken in
                      turn, and a failed request is tried on the next one
  --port P            the same as --target 127.0.0.1:P
  --players N         simulated players, at most 100000 (default 1000)
  --syncs N           saved-game syncs a player makes (default 5)
  --scores N          scores a player reports (default 5)
  --threads T         players played at once, at most 512 (default 32)
  --time-limit S      no player starts after S seconds (default 60)
  --attempts N        tries of one request before it counts as failed (default 8)
  --check-time S      the time the read-back may take (default 60)
  --cpu NAME=PID      count the CPU of PID and its children (several allowed)
  --acks FILE         write one line an acknowledged write: account version playedMs

Exit status: 0 when every acknowledged write is found and no request failed;
1 when an acknowledged write is missing; 3 when only requests failed (after
all their attempts); 2 on bad arguments.
)";

struct Target {
    std::string host;
    int port = 0;
};

// Only this machine's loopback addresses: the tool never loads anything else.
bool ParseTarget(const std::string& text, Target& out) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string host = text.substr(0, colon);
    if (host == "localhost") {
        host = "127.0.0.1";
    }
    in_addr addr{};
    if (inet_pton(AF_INET, host.c_str(), &addr) != 1 || (ntohl(addr.s_addr) >> 24) != 127) {
        return false;
    }
    try {
        out.port = std::stoi(text.substr(colon + 1));
    } catch (const std::exception&) {
        return false;
    }
    out.host = host;
    return out.port > 0 && out.port < 65536;
}

// User and system CPU seconds of a process and of its children, alive
// (their own time) or gone (in their parent's children's time).
double TreeCpuSeconds(int root) {
    std::map<int, int> parent;
    std::map<int, double> cpu;
    DIR* proc = opendir("/proc");
    if (!proc) {
        return 0;
    }
    while (const dirent* e = readdir(proc)) {
        const int pid = std::atoi(e->d_name);
        if (pid <= 0) {
            continue;
        }
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        // After the name: state(3) ppid(4) ... utime(14) stime(15) cutime(16) cstime(17).
        std::istringstream fields(text.substr(close + 2));
        std::string f;
        double sum = 0;
        for (int i = 3; i <= 17 && fields >> f; ++i) {
            if (i == 4) {
                parent[pid] = std::atoi(f.c_str());
            } else if (i >= 14) {
                sum += std::stod(f);
            }
        }
        cpu[pid] = sum;
    }
    closedir(proc);
    double total = 0;
    for (const auto& [pid, seconds] : cpu) {
        for (int p = pid, hops = 0; p > 0 && hops < 64; p = parent[p], ++hops) {
            if (p == root) {
                total += seconds;
                break;
            }
        }
    }
    return total / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Options {
    std::vector<Target> targets;
    int players = 1000, syncs = 5, scores = 5, threads = 32, attempts = 8;
    double timeLimit = 60, checkTime = 60;
    std::vector<std::pair<std::string, int>> cpu;
    std::string ackFile;
};

// A player's account and the writes the server acknowledged to it.
struct Player {
    std::string account;
    std::string token;  // kept in memory only
    std::string device;
    uint64_t lastVersion = 0;
    int64_t lastPlayedMs = 0;
    std::vector<std::pair<uint64_t, int64_t>> acked;  // version and played time, in order
};

struct Totals {
    std::atomic<long> requests{0}, failed{0}, retried{0}, repeats{0};
};

// One thread's connections (one per target) and its calls, each tried up
// to `attempts` times with a growing pause, moving to the next target.
class Caller {
public:
    Caller(const Options& o, Totals& totals, Clock::time_point hardStop, unsigned seed)
        : o_(o), totals_(totals), hardStop_(hardStop), random_(seed) {
        for (const Target& t : o.targets) {
            auto c = std::make_unique<httplib::Client>(t.host, t.port);
            c->set_keep_alive(true);
            c->set_tcp_nodelay(true);
            c->set_connection_timeout(2, 0);
            c->set_read_timeout(10, 0);
            c->set_write_timeout(10, 0);
            clients_.push_back(std::move(c));
        }
    }

    // The answer (a 2xx or a 4xx other than 429), or nothing after every
    // attempt. `first` picks the target tried first.
    std::optional<std::pair<int, json>> Call(const std::string& method, const std::string& path,
                                             const std::string& token, const std::string& body,
                                             size_t first, bool timed = true) {
        httplib::Headers h;
        if (!token.empty()) {
            h.emplace("Authorization", "Bearer " + token);
        }
        const auto t0 = Clock::now();
        for (int attempt = 0; attempt < o_.attempts && Clock::now() < hardStop_; ++attempt) {
            if (attempt > 0) {
                ++totals_.retried;
                const int capMs = std::min(1000, 20 << std::min(attempt, 10));
                std::this_thread::sleep_for(std::chrono::milliseconds(
                    std::uniform_int_distribution<int>(capMs / 2, capMs)(random_)));
            }
            httplib::Client& c =
                *clients_[(first + static_cast<size_t>(attempt)) % clients_.size()];
            httplib::Result r = method == "GET"   ? c.Get(path, h)
                                : method == "PUT" ? c.Put(path, h, body, "application/json")
                                                  : c.Post(path, h, body, "application/json");
            if (!r || r->status >= 500 || r->status == 429) {
                continue;
            }
            if (timed) {
                ++totals_.requests;
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
            return std::make_pair(r->status, json::parse(r->body, nullptr, false));
        }
        ++totals_.failed;
        return std::nullopt;
    }

    std::vector<double> latencies;

private:
    const Options& o_;
    Totals& totals_;
    Clock::time_point hardStop_;
    std::mt19937 random_;
    std::vector<std::unique_ptr<httplib::Client>> clients_;
};

// A saved game's stamp as the tool writes it: its device and played time
// tell the player's own copy from any other.
bool IsMine(const json& save, const Player& p, int64_t playedMs) {
    return save.is_object() && save.value("device", "") == p.device &&
           save.value("playedMs", int64_t{-1}) == playedMs;
}

void Play(Caller& caller, Totals& totals, Player& p, int index, const Options& o) {
    const size_t first = static_cast<size_t>(index) % o.targets.size();
    const auto me = caller.Call("POST", "/v1/accounts", "",
                                json{{"name", "P" + std::to_string(index)}}.dump(), first);
    if (!me || me->first != 200 || !me->second.is_object()) {
        return;
    }
    p.account = me->second.value("account", "");
    p.token = me->second.value("token", "");
    p.device = "load-" + std::to_string(index);
    for (int s = 0; s < o.syncs; ++s) {
        const auto got = caller.Call("GET", "/v1/saves/SavedGame", p.token, "", first);
        if (!got || (got->first != 200 && got->first != 404)) {
            continue;
        }
        const uint64_t base = got->first == 200 ? got->second.value("version", uint64_t{0}) : 0;
        const int64_t played = 1000 * (s + 1);
        // Tried again with the same base version, a write that went in the
        // first time (its answer lost) comes back as the stored copy, which
        // is this one: nothing is written twice.
        const auto put = caller.Call("PUT", "/v1/saves/SavedGame", p.token,
                                     json{{"baseVersion", base},
                                          {"playedMs", played},
                                          {"device", p.device},
                                          {"data", "MDoxMDAwOjA6MDowOjA="}}
                                         .dump(),
                                     first);
        if (put && put->first == 200 && put->second.is_object() &&
            IsMine(put->second.value("save", json()), p, played)) {
            if (put->second.value("kept", "") == "stored") {
                ++totals.repeats;  // in already: an earlier attempt's answer was lost
            }
            p.lastVersion = put->second["save"].value("version", uint64_t{0});
            p.lastPlayedMs = played;
            p.acked.emplace_back(p.lastVersion, played);
        }
    }
    for (int s = 0; s < o.scores; ++s) {
        caller.Call("PUT", "/v1/scores/total", p.token, json{{"score", index * 10 + s}}.dump(),
                    first);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << Usage;
            return 0;
        }
        if (i + 1 >= argc) {
            std::cerr << Usage;
            return 2;
        }
        const std::string v = argv[++i];
        try {
            Target t;
            if (a == "--target" || a == "--port") {
                if (!ParseTarget(a == "--port" ? "127.0.0.1:" + v : v, t)) {
                    std::cerr << "vemo-server-load: " << v
                              << " is not a port on 127.0.0.0/8: only this machine is loaded\n";
                    return 2;
                }
                o.targets.push_back(t);
            } else if (a == "--players") {
                o.players = std::stoi(v);
            } else if (a == "--syncs") {
                o.syncs = std::stoi(v);
            } else if (a == "--scores") {
                o.scores = std::stoi(v);
            } else if (a == "--threads") {
                o.threads = std::stoi(v);
            } else if (a == "--attempts") {
                o.attempts = std::stoi(v);
            } else if (a == "--time-limit") {
                o.timeLimit = std::stod(v);
            } else if (a == "--check-time") {
                o.checkTime = std::stod(v);
            } else if (a == "--cpu") {
                const size_t eq = v.find('=');
                if (eq == std::string::npos) {
                    throw std::invalid_argument(v);
                }
                o.cpu.emplace_back(v.substr(0, eq), std::stoi(v.substr(eq + 1)));
            } else if (a == "--acks") {
                o.ackFile = v;
            } else {
                throw std::invalid_argument(a);
            }
        } catch (const std::exception&) {
            std::cerr << "vemo-server-load: bad argument " << a << " " << v << "\n" << Usage;
            return 2;
        }
    }
    if (o.targets.empty() || o.players < 1 || o.players > 100000 || o.threads < 1 ||
        o.threads > 512 || o.syncs < 0 || o.syncs > 100 || o.scores < 0 || o.scores > 100 ||
        o.attempts < 1 || o.attempts > 20 || o.timeLimit <= 0 || o.timeLimit > 3600 ||
        o.checkTime <= 0 || o.checkTime > 3600) {
        std::cerr << Usage;
        return 2;
    }

    Totals totals;
    std::vector<Player> players(static_cast<size_t>(o.players));
    std::atomic<int> next{0};
    std::mutex mutex;
    std::vector<double> latencies;
    std::vector<double> cpuBefore;
    for (const auto& [name, pid] : o.cpu) {
        cpuBefore.push_back(TreeCpuSeconds(pid));
    }
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(o.timeLimit));
    // A player under way when the time is up finishes, within this.
    const auto hardStop = deadline + std::chrono::seconds(30);
    {
        std::vector<std::thread> pool;
        for (int t = 0; t < o.threads; ++t) {
            pool.emplace_back([&, t] {
                Caller caller(o, totals, hardStop, static_cast<unsigned>(t) * 7919u + 1u);
                for (int p = next++; p < o.players && Clock::now() < deadline; p = next++) {
                    Play(caller, totals, players[static_cast<size_t>(p)], p, o);
                }
                std::lock_guard lock(mutex);
                latencies.insert(latencies.end(), caller.latencies.begin(), caller.latencies.end());
            });
        }
        for (auto& t : pool) {
            t.join();
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> cpuUsed;
    for (size_t i = 0; i < o.cpu.size(); ++i) {
        cpuUsed.push_back(TreeCpuSeconds(o.cpu[i].second) - cpuBefore[i]);
    }
    const int started = std::min(next.load(), o.players);

    // The read-back: each acknowledged write is on the server when the
    // stored copy of the player's saved game is its version or a later one
    // (a player's writes follow one another, each from the last).
    std::atomic<long> acked{0}, found{0}, unanswered{0}, beyond{0};
    std::atomic<int> check{0};
    const auto checkStop = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(o.checkTime));
    {
        Totals checkTotals;
        std::vector<std::thread> pool;
        for (int t = 0; t < o.threads; ++t) {
            pool.emplace_back([&, t] {
                Caller caller(o, checkTotals, checkStop, static_cast<unsigned>(t) + 104729u);
                for (int i = check++; i < started; i = check++) {
                    const Player& p = players[static_cast<size_t>(i)];
                    if (p.acked.empty()) {
                        continue;
                    }
                    acked += static_cast<long>(p.acked.size());
                    const auto got = caller.Call("GET", "/v1/saves/SavedGame", p.token, "",
                                                 static_cast<size_t>(i), false);
                    if (!got) {
                        ++unanswered;
                        continue;
                    }
                    const uint64_t stored =
                        got->first == 200 ? got->second.value("version", uint64_t{0}) : 0;
                    if (stored == p.lastVersion && !IsMine(got->second, p, p.lastPlayedMs)) {
                        continue;  // a copy that is not the acknowledged one: all lost
                    }
                    found += std::count_if(p.acked.begin(), p.acked.end(),
                                           [&](const auto& a) { return a.first <= stored; });
                    if (stored > p.lastVersion) {
                        beyond += static_cast<long>(stored - p.lastVersion);
                    }
                }
            });
        }
        for (auto& t : pool) {
            t.join();
        }
    }

    std::sort(latencies.begin(), latencies.end());
    const auto pct = [&](double q) {
        return latencies.empty() ? 0.0
                                 : latencies[std::min(latencies.size() - 1,
                                                      static_cast<size_t>(q * latencies.size()))];
    };
    const long requests = totals.requests.load();
    std::printf(
        "players %d (of %d) requests %ld failed %ld retried %ld in %.2f s: %.0f requests/s\n",
        started, o.players, requests, totals.failed.load(), totals.retried.load(), seconds,
        requests / seconds);
    std::printf("latency ms p50 %.2f p99 %.2f max %.2f\n", pct(0.5), pct(0.99),
                latencies.empty() ? 0.0 : latencies.back());
    double cpuTotal = 0;
    for (size_t i = 0; i < o.cpu.size(); ++i) {
        cpuTotal += cpuUsed[i];
        std::printf("cpu %s %.2f s: %.1f us a request\n", o.cpu[i].first.c_str(), cpuUsed[i],
                    requests > 0 ? cpuUsed[i] * 1e6 / static_cast<double>(requests) : 0.0);
    }
    if (o.cpu.size() > 1) {
        std::printf("cpu all %.2f s: %.1f us a request\n", cpuTotal,
                    requests > 0 ? cpuTotal * 1e6 / static_cast<double>(requests) : 0.0);
    }
    std::printf(
        "acknowledged saved-game writes %ld, found afterwards %ld (read-back unanswered for %ld "
        "players; answers lost: %ld found in on a repeat, %ld written but never acknowledged)\n",
        acked.load(), found.load(), unanswered.load(), totals.repeats.load(), beyond.load());
    if (!o.ackFile.empty()) {
        std::ofstream out(o.ackFile);
        for (int i = 0; i < started; ++i) {
            const Player& p = players[static_cast<size_t>(i)];
            for (const auto& [version, played] : p.acked) {
                out << p.account << " " << version << " " << played << "\n";
            }
        }
    }
    if (acked.load() != found.load()) {
        std::fprintf(stderr, "vemo-server-load: %ld acknowledged writes are not on the server\n",
                     acked.load() - found.load());
        return 1;
    }
    return totals.failed.load() == 0 ? 0 : 3;
}
