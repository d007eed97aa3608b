// Analytics on a desktop: screen views and events appended as JSON lines to
// "analytics.jsonl" in the data folder, one object a line with the local time,
// the kind and its fields. Nothing is sent anywhere. A log past 1 MB is
// kept once as "analytics.jsonl.1" and a new one started.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/clients/AnalyticsClient.h"

namespace vemo::clients::desktop {

class DesktopAnalytics final : public AnalyticsClient {
public:
    static constexpr const char* FileName = "analytics.jsonl";
    static constexpr uintmax_t RotateAt = 1u << 20;

    explicit DesktopAnalytics(std::filesystem::path dataDir);

    void StartSession() override;
    void LogScreen(const std::string& screenName) override;
    void LogEvent(const std::string& category, const std::string& action, const std::string& label,
                  int64_t value) override;

private:
    void Append(const std::string& kind, const nlohmann::json& fields);

    std::filesystem::path file_;
    bool failed_ = false;
};

}  // namespace vemo::clients::desktop
