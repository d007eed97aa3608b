// A generational reference to a scene object: the slot it lives in and the
// generation of that slot when the reference was taken. A handle whose object
// has been destroyed stays safe to hold and compare; the scene reports it as
// no longer alive.
#pragma once

#include <cstdint>

namespace vemo::engine {

struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never a live generation: the null handle

    constexpr bool IsNull() const { return generation == 0; }
    friend constexpr bool operator==(ObjectHandle, ObjectHandle) = default;
};

}  // namespace vemo::engine
