/*
 * Runs a stored callback at most once, on Cancel, destruction or move assignment; a move leaves
 * its source inactive.
 */
#include "platform/clients/Subscription.h"

#include <utility>

namespace vemo::clients {

Subscription::~Subscription() {
    Cancel();
}

Subscription::Subscription(Subscription&& other) noexcept
    : cancel_(std::exchange(other.cancel_, nullptr)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Cancel();
        cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
}

void Subscription::Cancel() {
    // Emptied before the call, so a callback that re-enters Cancel finds nothing to run.
    if (auto cancel = std::exchange(cancel_, nullptr)) {
        cancel();
    }
}

}  // namespace vemo::clients
