// The small records the mobile-ads client takes and gives.
#pragma once

#include <string>
#include <vector>

namespace vemo::clients {

// What an ad load asks for. A plain request has no targeting and no test
// devices; a diagnostic build lists its test devices.
struct AdRequest {
    std::vector<std::string> testDevices;

    static AdRequest Plain() { return {}; }
};

struct AdSize {
    // Device-independent pixels; a smart banner's width is the screen's and
    // its height is the client's choice, so both are 0 there.
    int width = 0;
    int height = 0;
    bool fullWidth = false;

    static AdSize SmartBanner() { return {0, 0, true}; }
    static AdSize MediumRectangle() { return {300, 250, false}; }

    friend bool operator==(const AdSize&, const AdSize&) = default;
};

enum class AdPosition {
    Top,
    Bottom,
    Center,
};

// What a watched rewarded video grants, as the ad network configured it.
struct Reward {
    std::string type;
    double amount = 0.0;
};

}  // namespace vemo::clients
