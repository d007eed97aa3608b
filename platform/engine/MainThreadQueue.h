// Work handed to the main thread: service back ends post their callbacks here
// (from any thread), and the engine runs them at the start of the next frame,
// never re-entrantly from inside another callback.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace vemo::engine {

class MainThreadQueue {
public:
    // The queue the engine's frame loop drains.
    static MainThreadQueue& Main();

    void Post(std::function<void()> work);
    // Runs what was posted before this call; work posted while these run waits
    // for the next call. A callback that throws is logged and the rest still
    // run. Returns how many ran.
    size_t RunPending();
    bool Empty() const;
    // Drops everything pending (a scripted run starting over, tests).
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace vemo::engine
