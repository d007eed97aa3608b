// FOR TESTS ONLY. When a fake saw a call: the engine clock's monotonic seconds
// and local date-time at that moment.
#pragma once

#include "platform/engine/DateTime.h"

namespace vemo::clients::fakes {

struct CallTime {
    double seconds = 0.0;
    engine::DateTime at;

    static CallTime Now();
};

}  // namespace vemo::clients::fakes
