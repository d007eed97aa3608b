// A cloud payload's progress text either parses or raises our error.
#include <cstdint>
#include <string_view>

#include "core/GameError.h"
#include "core/GameProgress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto progress =
            vemo::GameProgress::FromString({reinterpret_cast<const char*>(data), size});
        if (progress.mPlayingTime.ticks < 0) {
            __builtin_trap();
        }
    } catch (const vemo::GameError&) {
    }
    return 0;
}
