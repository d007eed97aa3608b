// FOR TESTS ONLY. Posts a fake client's deliveries onto the main-thread queue
// at the moment a Delivery names. Work scheduled by a scheduler that has been
// destroyed is dropped, so a fake that goes away before the queue is drained
// never calls back into freed memory.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/clients/fakes/Delivery.h"

namespace vemo::clients::fakes {

class FakeScheduler {
public:
    FakeScheduler();
    ~FakeScheduler();
    FakeScheduler(const FakeScheduler&) = delete;
    FakeScheduler& operator=(const FakeScheduler&) = delete;

    void Schedule(const Delivery& when, std::function<void()> work);
    // Sends everything held to the next drain, in the order it was scheduled;
    // returns how many.
    size_t ReleaseHeld();
    size_t HeldCount() const;
    // Deliveries scheduled and not yet run (held ones included).
    size_t PendingCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace vemo::clients::fakes
