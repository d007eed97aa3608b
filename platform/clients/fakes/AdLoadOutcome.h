// FOR TESTS ONLY. How a fake ad load ends: loaded, or failed with the
// message the ads client would give.
#pragma once

#include <string>

namespace vemo::clients::fakes {

struct AdLoadOutcome {
    bool loaded = true;
    std::string message;

    static AdLoadOutcome Loaded() { return {true, {}}; }
    static AdLoadOutcome Failed(std::string message) { return {false, std::move(message)}; }
};

}  // namespace vemo::clients::fakes
