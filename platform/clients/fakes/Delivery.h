// FOR TESTS ONLY. When a fake client delivers a scripted result: on a later
// drain of the main-thread queue, after a number of drains, once the engine
// clock has moved on by some seconds, or only when the test releases it.
// Nothing is ever delivered from inside the call that asked for it.
#pragma once

namespace vemo::clients::fakes {

class Delivery {
public:
    enum class Kind { AfterDrains, AfterSeconds, Held };

    // The next drain of the main-thread queue.
    static Delivery NextDrain() { return Delivery(Kind::AfterDrains, 1, 0.0); }
    // During the nth drain after the call (1 is the next one; below 1 counts as 1).
    static Delivery AfterDrains(int drains) {
        return Delivery(Kind::AfterDrains, drains < 1 ? 1 : drains, 0.0);
    }
    // At the first drain at which the engine clock reads at least the call's
    // time plus these seconds (and never during the call's own drain).
    static Delivery AfterSeconds(double seconds) {
        return Delivery(Kind::AfterSeconds, 1, seconds < 0.0 ? 0.0 : seconds);
    }
    // Kept back until the fake's ReleaseHeld(), then on the next drain.
    static Delivery Held() { return Delivery(Kind::Held, 1, 0.0); }

    Kind kind() const { return kind_; }
    int drains() const { return drains_; }
    double seconds() const { return seconds_; }

private:
    Delivery(Kind kind, int drains, double seconds)
        : kind_(kind), drains_(drains), seconds_(seconds) {}

    Kind kind_;
    int drains_;
    double seconds_;
};

}  // namespace vemo::clients::fakes
