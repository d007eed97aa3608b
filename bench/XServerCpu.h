// The CPU time of the X server a windowed benchmark draws on, so that a
// frame's figure holds what pushing its pixels to the screen costs as well:
// the Xvfb (or Xorg) process serving $DISPLAY, found through /proc, its
// threads' run time read from their schedstat (nanoseconds) around the timed
// part. Pixels pushed through SDL end with an XSync, so the server's work for
// a frame is done when the frame returns.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vemo::bench {

class XServerCpu {
public:
    XServerCpu() : pid_(FindServer()) {}
    bool Found() const { return pid_ > 0; }
    int Pid() const { return pid_; }

    // The server's CPU time so far, in seconds (0 when there is none).
    double Seconds() const {
        if (pid_ <= 0) {
            return 0;
        }
        uint64_t ns = 0;
        std::error_code ec;
        const std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
        for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
            std::ifstream in(task.path() / "schedstat");
            uint64_t run = 0;
            if (in >> run) {
                ns += run;
            }
        }
        return static_cast<double>(ns) * 1e-9;
    }

    // Timing pieces of a benchmark loop: Start before it, Pause/Resume
    // around untimed set-up, Stop after; Total is what was counted.
    void Start() { mark_ = Seconds(); }
    void Pause() { total_ += Seconds() - mark_; }
    void Resume() { mark_ = Seconds(); }
    void Stop() { Pause(); }
    double Total() const { return total_; }

    // The counters a frame benchmark reports: the server's milliseconds a
    // frame and, with the process's own CPU time, the sum of the two.
    void Report(benchmark::State& state, double processSeconds) const {
        const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
        state.counters["X_ms"] = total_ * 1e3 / frames;
        state.counters["game+X_ms"] = (processSeconds + total_) * 1e3 / frames;
        if (!Found()) {
            state.counters["X_ms"] = -1;  // no server found: the sum is the game's alone
        }
    }

private:
    static int FindServer() {
        const char* display = std::getenv("DISPLAY");
        if (!display || display[0] != ':') {
            return 0;
        }
        std::string number = display;
        number = number.substr(0, number.find('.'));  // ":99.0" -> ":99"
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream comm(entry.path() / "comm");
            std::string command;
            std::getline(comm, command);
            if (command != "Xvfb" && command != "Xorg" && command != "X") {
                continue;
            }
            std::ifstream cmdline(entry.path() / "cmdline");
            const std::string args((std::istreambuf_iterator<char>(cmdline)),
                                   std::istreambuf_iterator<char>());
            // The display is one NUL-separated argument of its own.
            if (args.find(std::string(1, '\0') + number + '\0') != std::string::npos) {
                return std::stoi(name);
            }
        }
        return 0;
    }

    int pid_ = 0;
    double mark_ = 0, total_ = 0;
};

// The process's CPU time (every thread), in seconds.
inline double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The game's and the server's CPU time together over a benchmark's timed
// part, paused with it.
class FrameCpu {
public:
    void Start() {
        x_.Start();
        mark_ = ProcessSeconds();
    }
    void Pause() {
        game_ += ProcessSeconds() - mark_;
        x_.Pause();
    }
    void Resume() {
        x_.Resume();
        mark_ = ProcessSeconds();
    }
    void Report(benchmark::State& state) {
        Pause();
        x_.Report(state, game_);
    }
    bool ServerFound() const { return x_.Found(); }

private:
    XServerCpu x_;
    double mark_ = 0, game_ = 0;
};

}  // namespace vemo::bench
