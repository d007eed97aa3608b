// A worker for questions whose only answer that matters is the newest one
// (the level editor's verdict on the draft as it stands): the newest job
// asked runs on a thread of the worker's own, a job asked while an older one
// waits takes its place, and a running one is told to stop. What a job
// returns runs on the main thread at the start of a frame (MainThreadQueue),
// unless the worker has gone by then.
//
// Without a thread (scripted runs, the single-threaded browser build, unit
// tests) a job runs at once inside Ask, and its answer still comes at the
// start of the next frame, so a screen sees answers the same way either way.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vemo::engine {

class LatestJobWorker {
public:
    // A job looks at `stop` now and then and gives up when it is set; the
    // answer it returns (may be empty) is delivered on the main thread.
    using Job = std::function<std::function<void()>(const std::atomic<bool>& stop)>;

    explicit LatestJobWorker(bool threaded);
    // Stops the running job, drops the waiting one, ends the thread.
    ~LatestJobWorker();
    LatestJobWorker(const LatestJobWorker&) = delete;
    LatestJobWorker& operator=(const LatestJobWorker&) = delete;

    void Ask(Job job);
    bool Threaded() const { return thread_.joinable(); }
    // Returns once no job waits or runs (tests).
    void WaitIdle();

    // Whether the game may start threads for such work: the desktop game's
    // window loop says yes; scripted runs, the browser and tests keep the
    // default, no.
    static void AllowThreads(bool allowed);
    static bool ThreadsAllowed();

private:
    void Loop();
    void Deliver(std::function<void()> answer);

    std::mutex mutex_;
    std::condition_variable changed_;
    Job waiting_;
    bool busy_ = false;
    bool quit_ = false;
    std::atomic<bool> stop_{false};
    // Lives while the worker does: posted answers check it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::thread thread_;
};

}  // namespace vemo::engine
