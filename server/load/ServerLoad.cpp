// vemo-server-load: simulated players against a server on this machine
// (127.0.0.1 only), bounded in players and in time. Each player signs in,
// syncs its saved game 5 times (read, then write from the version read) and
// reports 5 scores. Prints requests per second, latency p50 / p99 / max, the
// acknowledged saved-game writes, and the server's CPU per request when its
// pid is given.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (pid <= 0 || close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14)
            utime = std::stod(f);
        if (i == 15)
            stime = std::stod(f);
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0, players = 1000, threads = 32, serverPid = 0;
    double timeLimit = 60;
    std::string ackFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const std::string v = argv[i + 1];
        if (a == "--port")
            port = std::stoi(v);
        else if (a == "--players")
            players = std::stoi(v);
        else if (a == "--threads")
            threads = std::stoi(v);
        else if (a == "--server-pid")
            serverPid = std::stoi(v);
        else if (a == "--time-limit")
            timeLimit = std::stod(v);
        else if (a == "--acks")
            ackFile = v;
        else {
            std::cerr << "usage: vemo-server-load --port P [--players N] [--threads T] "
                         "[--server-pid PID] [--time-limit S] [--acks FILE]\n";
            return 2;
        }
    }
    if (port <= 0 || players < 1 || players > 100000 || threads < 1 || threads > 512) {
        std::cerr << "vemo-server-load: --port is needed; at most 100000 players, 512 threads\n";
        return 2;
    }
    std::atomic<int> next{0};
    std::atomic<long> failures{0};
    std::mutex mutex;
    std::vector<double> latencies;
    std::vector<std::string> acks;  // token-less record: account name version playedMs
    const auto start = Clock::now();
    const double cpuBefore = ProcessCpuSeconds(serverPid);
    const auto deadline = start + std::chrono::duration<double>(timeLimit);

    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_read_timeout(10, 0);
            std::vector<double> mine;
            std::vector<std::string> myAcks;
            const auto call = [&](const char* method, const std::string& path,
                                  const httplib::Headers& h, const std::string& body) {
                const auto t0 = Clock::now();
                httplib::Result r = std::string(method) == "GET" ? client.Get(path, h)
                                    : std::string(method) == "PUT"
                                        ? client.Put(path, h, body, "application/json")
                                        : client.Post(path, h, body, "application/json");
                mine.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                // A player's first read finds no saved game: that is an answer.
                if (r && r->status == 404) {
                    return nlohmann::json::object();
                }
                if (!r || r->status != 200) {
                    ++failures;
                    return nlohmann::json();
                }
                return nlohmann::json::parse(r->body, nullptr, false);
            };
            for (int p = next++; p < players && Clock::now() < deadline; p = next++) {
                const nlohmann::json me =
                    call("POST", "/v1/accounts", {},
                         nlohmann::json{{"name", "P" + std::to_string(p)}}.dump());
                if (!me.is_object()) {
                    continue;
                }
                const httplib::Headers h = {{"Authorization", "Bearer " + me.value("token", "")}};
                for (int s = 0; s < 5; ++s) {
                    const nlohmann::json got = call("GET", "/v1/saves/SavedGame", h, "");
                    const uint64_t base = got.is_object() ? got.value("version", uint64_t{0}) : 0;
                    const int64_t played = 1000 * (s + 1);
                    const nlohmann::json put = call("PUT", "/v1/saves/SavedGame", h,
                                                    nlohmann::json{{"baseVersion", base},
                                                                   {"playedMs", played},
                                                                   {"data", "MDoxMDAwOjA6MDowOjA="}}
                                                        .dump());
                    if (put.is_object() && put.value("kept", "") == "yours") {
                        myAcks.push_back(me.value("account", "") + " " +
                                         std::to_string(put["save"].value("version", 0)) + " " +
                                         std::to_string(played));
                    }
                }
                for (int s = 0; s < 5; ++s) {
                    call("PUT", "/v1/scores/total", h,
                         nlohmann::json{{"score", p * 10 + s}}.dump());
                }
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            acks.insert(acks.end(), myAcks.begin(), myAcks.end());
        });
    }
    for (auto& t : pool) {
        t.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = ProcessCpuSeconds(serverPid) - cpuBefore;
    std::sort(latencies.begin(), latencies.end());
    const auto pct = [&](double q) {
        return latencies.empty() ? 0.0
                                 : latencies[std::min(latencies.size() - 1,
                                                      static_cast<size_t>(q * latencies.size()))];
    };
    std::printf("players %d (of %d) requests %zu failed %ld in %.2f s: %.0f requests/s\n",
                std::min(next.load(), players), players, latencies.size(), failures.load(), seconds,
                latencies.size() / seconds);
    std::printf("latency ms p50 %.2f p99 %.2f max %.2f\n", pct(0.5), pct(0.99),
                latencies.empty() ? 0.0 : latencies.back());
    if (serverPid > 0) {
        std::printf("server CPU %.2f s: %.1f us a request\n", cpu, cpu * 1e6 / latencies.size());
    }
    std::printf("acknowledged saved-game writes %zu\n", acks.size());
    if (!ackFile.empty()) {
        std::ofstream out(ackFile);
        for (const std::string& a : acks) {
            out << a << "\n";
        }
    }
    return failures.load() == 0 ? 0 : 1;
}
