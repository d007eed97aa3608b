// The analytics client: screen views and events. Nothing comes back.
#pragma once

#include <cstdint>
#include <string>

namespace vemo::clients {

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    virtual void StartSession() = 0;
    virtual void LogScreen(const std::string& screenName) = 0;
    virtual void LogEvent(const std::string& category, const std::string& action,
                          const std::string& label, int64_t value) = 0;
};

}  // namespace vemo::clients
