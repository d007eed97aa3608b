/*
 * Delays work by passing it through the main-thread queue. Schedule wraps it in a ticket, and each
 * Step either runs the work or posts the ticket again until its drains or clock time are reached.
 * Held work waits in the state until ReleaseHeld. Tickets refer to the state weakly, which is how
 * a destroyed scheduler's work gets dropped.
 */
#include "platform/clients/fakes/FakeScheduler.h"

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"

namespace vemo::clients::fakes {

struct FakeScheduler::State {
    size_t pending = 0;
    std::vector<std::function<void()>> held;
};

namespace {

struct Ticket {
    std::weak_ptr<void> owner;
    size_t* pending = nullptr;  // valid while owner lives
    Delivery::Kind kind = Delivery::Kind::AfterDrains;
    int drainsLeft = 1;
    double due = 0.0;
    std::function<void()> work;
};

void Step(const std::shared_ptr<Ticket>& ticket);

void PostStep(std::shared_ptr<Ticket> ticket) {
    engine::MainThreadQueue::Main().Post([ticket = std::move(ticket)] { Step(ticket); });
}

void Step(const std::shared_ptr<Ticket>& ticket) {
    // Locked until Step returns, so the pending pointer stays valid even if the work destroys the
    // scheduler.
    const auto owner = ticket->owner.lock();
    if (!owner) {
        return;
    }
    bool ready = false;
    if (ticket->kind == Delivery::Kind::AfterSeconds) {
        ready = engine::GetClock().Seconds() >= ticket->due;
    } else {
        // With drainsLeft 2, the first step leaves 1 and posts again; the second reaches 0 and
        // runs.
        ready = --ticket->drainsLeft <= 0;
    }
    if (!ready) {
        PostStep(ticket);
        return;
    }
    // Counted off before the work runs, so work that reads PendingCount doesn't count itself.
    --*ticket->pending;
    auto work = std::move(ticket->work);
    work();
}

}  // namespace

FakeScheduler::FakeScheduler() : state_(std::make_shared<State>()) {}
FakeScheduler::~FakeScheduler() = default;

void FakeScheduler::Schedule(const Delivery& when, std::function<void()> work) {
    ++state_->pending;
    if (when.kind() == Delivery::Kind::Held) {
        state_->held.push_back(std::move(work));
        return;
    }
    auto ticket = std::make_shared<Ticket>();
    ticket->owner = state_;
    ticket->pending = &state_->pending;
    ticket->kind = when.kind();
    ticket->drainsLeft = when.drains();
    ticket->due = engine::GetClock().Seconds() + when.seconds();
    ticket->work = std::move(work);
    PostStep(std::move(ticket));
}

size_t FakeScheduler::ReleaseHeld() {
    auto held = std::move(state_->held);
    state_->held.clear();
    // Schedule counts each item again: with three held, pending drops by 3 and climbs back.
    state_->pending -= held.size();
    for (auto& work : held) {
        Schedule(Delivery::NextDrain(), std::move(work));
    }
    return held.size();
}

size_t FakeScheduler::HeldCount() const {
    return state_->held.size();
}
size_t FakeScheduler::PendingCount() const {
    return state_->pending;
}

}  // namespace vemo::clients::fakes
