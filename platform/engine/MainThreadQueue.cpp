#include "platform/engine/MainThreadQueue.h"

#include <exception>
#include <string>

#include "platform/engine/Guarded.h"

namespace vemo::engine {

MainThreadQueue& MainThreadQueue::Main() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
}

size_t MainThreadQueue::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    // One failing callback must not cost the others of the batch their
    // delivery: each is caught and logged on its own.
    for (auto& work : batch) {
        Guarded(work, [] { return "posted work"; });
    }
    return batch.size();
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_.empty();
}

void MainThreadQueue::Clear() {
    std::lock_guard lock(mutex_);
    pending_.clear();
}

}  // namespace vemo::engine
