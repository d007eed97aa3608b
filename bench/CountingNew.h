// Every allocation of a bench process is counted (CountingNew.cpp replaces
// the global operator new), so that a benchmark can say how many one frame
// or one clear makes: a steady frame should make none.
#pragma once

#include <cstdint>

namespace vemo::bench {

// Calls to operator new so far, and the bytes they asked for.
int64_t AllocationCount();
int64_t AllocatedBytes();

}  // namespace vemo::bench
