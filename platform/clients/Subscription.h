// A registration of event handlers with a client (the rewarded-video events, a
// banner's events). The handlers stay registered exactly as long as the
// Subscription lives: a behaviour keeps it as a member, so a destroyed
// behaviour can never be called back.
#pragma once

#include <functional>

namespace vemo::clients {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~Subscription();

    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Removes the handlers now; later calls do nothing.
    void Cancel();
    bool Active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

}  // namespace vemo::clients
