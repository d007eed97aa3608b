/*
 * Runs the newest job asked and posts its answer to the main thread's queue. Ask puts the job in
 * the single waiting slot and wakes Loop, which takes it, runs it outside the lock and delivers
 * the answer only if nothing newer waits by then. One mutex guards the slot and the busy and quit
 * flags; one condition variable wakes both Loop and WaitIdle.
 */
#include "platform/engine/LatestJobWorker.h"

#include <exception>
#include <string>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"

namespace vemo::engine {

namespace {
std::atomic<bool> threadsAllowed{false};
}  // namespace

void LatestJobWorker::AllowThreads(bool allowed) {
    threadsAllowed = allowed;
}

bool LatestJobWorker::ThreadsAllowed() {
    return threadsAllowed;
}

LatestJobWorker::LatestJobWorker(bool threaded) {
    if (threaded) {
        thread_ = std::thread([this] { Loop(); });
    }
}

LatestJobWorker::~LatestJobWorker() {
    {
        // The flags change under the mutex so that Loop cannot miss them between its check and its
        // sleep. The join below lasts until a running job returns, however slowly it heeds stop_.
        std::lock_guard lock(mutex_);
        quit_ = true;
        waiting_ = nullptr;
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void LatestJobWorker::Deliver(std::function<void()> answer) {
    if (!answer) {
        return;
    }
    // The posted answer holds only a weak reference, which cannot be locked once the worker is
    // destroyed; the answer is then dropped.
    std::weak_ptr<int> alive = alive_;
    MainThreadQueue::Main().Post([alive, answer = std::move(answer)] {
        if (alive.lock()) {
            answer();
        }
    });
}

void LatestJobWorker::Loop() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return quit_ || waiting_ != nullptr; });
            if (quit_) {
                return;
            }
            job = std::move(waiting_);
            waiting_ = nullptr;
            // Cleared under the lock that takes the job, so a stop set by a later Ask is not wiped
            // out.
            stop_ = false;
            busy_ = true;
        }
        std::function<void()> answer;
        try {
            answer = job(stop_);
        } catch (const std::exception& e) {
            Log(std::string("LatestJobWorker: a job failed: ") + e.what());
        }
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
            // A newer job was asked while this one ran: its answer is stale.
            if (waiting_ == nullptr && !quit_) {
                // Posted under the lock that clears busy_, so once WaitIdle returns the answer is
                // already in the queue.
                Deliver(std::move(answer));
            }
        }
        changed_.notify_all();
    }
}

void LatestJobWorker::Ask(Job job) {
    if (!thread_.joinable()) {
        const std::atomic<bool> never{false};
        std::function<void()> answer;
        try {
            answer = job(never);
        } catch (const std::exception& e) {
            Log(std::string("LatestJobWorker: a job failed: ") + e.what());
        }
        Deliver(std::move(answer));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        waiting_ = std::move(job);
        stop_ = true;  // the running job, if any, is asked to give up
    }
    changed_.notify_all();
}

void LatestJobWorker::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_ == nullptr && !busy_; });
}

}  // namespace vemo::engine
