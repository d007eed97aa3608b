// The services' worker thread: the jobs a back end asks for run on it one at a
// time, in the order asked, and a job asked before the back end goes is still
// done (a commit asked just before the exit reaches its store). Without a
// thread (scripted runs) a job runs at once, inside the call that posts it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vemo::clients::desktop {

class ServicesWorker {
public:
    explicit ServicesWorker(bool threaded);
    // Finishes every job asked, then ends the thread.
    ~ServicesWorker();
    ServicesWorker(const ServicesWorker&) = delete;
    ServicesWorker& operator=(const ServicesWorker&) = delete;

    void Post(std::function<void()> job);
    // Runs `job` as a job; what it returns is delivered on the main thread
    // (posted to its queue, so never inside the asking call), unless the
    // worker has gone by then. A job that throws has `failed` told why,
    // on the worker, and delivers nothing.
    void Run(std::function<std::function<void()>()> job,
             std::function<void(const std::string& why)> failed);
    // Returns once every job asked so far has run.
    void WaitIdle();

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool stop_ = false;
    // Lives while the worker does: posted deliveries check it.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::thread thread_;
};

}  // namespace vemo::clients::desktop
