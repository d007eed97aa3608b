// FOR TESTS ONLY: an analytics client that keeps every hit in memory. It
// never ships: the game's own build does not link it. A hit logged before
// StartSession() is kept but marked, since a real tracker would not send it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/fakes/CallTime.h"

namespace vemo::clients::fakes {

class FakeAnalyticsClient final : public AnalyticsClient {
public:
    struct ScreenHit {
        std::string screenName;
        bool sessionStarted;
        CallTime time;
    };
    struct EventHit {
        std::string category;
        std::string action;
        std::string label;
        int64_t value;
        bool sessionStarted;
        CallTime time;
    };

    size_t SessionStarts() const { return sessionStarts_; }
    const std::vector<ScreenHit>& Screens() const { return screens_; }
    const std::vector<EventHit>& Events() const { return events_; }

    void StartSession() override { ++sessionStarts_; }
    void LogScreen(const std::string& screenName) override {
        screens_.push_back({screenName, sessionStarts_ > 0, CallTime::Now()});
    }
    void LogEvent(const std::string& category, const std::string& action, const std::string& label,
                  int64_t value) override {
        events_.push_back({category, action, label, value, sessionStarts_ > 0, CallTime::Now()});
    }

private:
    size_t sessionStarts_ = 0;
    std::vector<ScreenHit> screens_;
    std::vector<EventHit> events_;
};

}  // namespace vemo::clients::fakes
