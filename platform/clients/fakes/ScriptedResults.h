// FOR TESTS ONLY. The results a fake gives one kind of call: a queue of
// one-off results taken in call order, and a standing result for every call
// once the queue is empty.
#pragma once

#include <deque>
#include <utility>

#include "platform/clients/fakes/Delivery.h"

namespace vemo::clients::fakes {

template <class Result>
struct Scripted {
    Result result;
    Delivery when;
};

template <class Result>
class ScriptedResults {
public:
    explicit ScriptedResults(Result standing)
        : standing_{std::move(standing), Delivery::NextDrain()} {}

    // Every later call (once the one-off queue is used up).
    void Always(Result result, Delivery when = Delivery::NextDrain()) {
        standing_ = {std::move(result), when};
    }
    // The next call not yet scripted gets this one.
    void Next(Result result, Delivery when = Delivery::NextDrain()) {
        queued_.push_back({std::move(result), when});
    }
    Scripted<Result> Take() {
        if (queued_.empty()) {
            return standing_;
        }
        auto next = std::move(queued_.front());
        queued_.pop_front();
        return next;
    }
    size_t Queued() const { return queued_.size(); }

private:
    Scripted<Result> standing_;
    std::deque<Scripted<Result>> queued_;
};

}  // namespace vemo::clients::fakes
