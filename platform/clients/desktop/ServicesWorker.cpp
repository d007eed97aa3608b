/*
 * Passes jobs through one queue that, with both flags, is guarded by a single mutex; one condition
 * variable wakes the worker and whoever waits for it. Post puts a job in, Loop takes it out and
 * runs it, and Run wraps a job so that its result travels back over the main-thread queue. Without
 * a thread nothing is queued and the caller runs the job itself.
 */
#include "platform/clients/desktop/ServicesWorker.h"

#include <exception>
#include <utility>

#include "platform/engine/MainThreadQueue.h"

namespace vemo::clients::desktop {

ServicesWorker::ServicesWorker(bool threaded) {
    if (threaded) {
        thread_ = std::thread([this] { Loop(); });
    }
}

ServicesWorker::~ServicesWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        // Blocks until Loop has emptied the queue. Deliveries posted by these last jobs find
        // alive_ expired if they are drained after the destructor, and are dropped.
        thread_.join();
    }
}

void ServicesWorker::Loop() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // What was asked is done before the worker goes.
            if (queue_.empty()) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        // Runs without the lock, so a job may itself post another. busy_ keeps WaitIdle blocked
        // meanwhile, even when the queue is already empty.
        job();
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        changed_.notify_all();
    }
}

void ServicesWorker::Post(std::function<void()> job) {
    if (!thread_.joinable()) {
        job();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void ServicesWorker::Run(std::function<std::function<void()>()> job,
                         std::function<void(const std::string& why)> failed) {
    std::weak_ptr<int> alive = alive_;
    Post([alive, job = std::move(job), failed = std::move(failed)] {
        std::function<void()> deliver;
        try {
            deliver = job();
        } catch (const std::exception& e) {
            failed(e.what());
        }
        if (!deliver) {
            return;
        }
        engine::MainThreadQueue::Main().Post([alive, deliver = std::move(deliver)] {
            if (alive.lock()) {
                deliver();
            }
        });
    });
}

void ServicesWorker::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

}  // namespace vemo::clients::desktop
