// The cloud saved game's progress text: anything either reads as one of the
// three forms, within every pack's levels, and writes back to the same
// progress, or is refused with a reason.
#include <cstdint>
#include <string>
#include <string_view>

#include "services/CloudPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vemo::CloudPayloadResult result =
        vemo::ParseCloudPayload(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.progress) {
        if (result.problem.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    const vemo::CloudProgress& p = *result.progress;
    if (p.fields != 2 && p.fields != 5 && p.fields != 6 && p.fields != 7) {
        __builtin_trap();
    }
    if (p.playedMs < 0 || p.journey < 0 || p.journey > 200 || p.relax < 0 || p.relax > 200 ||
        p.happy < 0 || p.happy > 100 || p.delight < 0 || p.delight > 100 || p.joy < 0 ||
        p.joy > 200) {
        __builtin_trap();
    }
    const std::string again = vemo::BuildCloudPayload(p.journey, std::to_string(p.playedMs),
                                                      p.relax, p.happy, p.delight, p.joy, p.daily);
    const vemo::CloudPayloadResult back = vemo::ParseCloudPayload(again);
    if (!back.progress || back.progress->journey != p.journey || back.progress->joy != p.joy ||
        back.progress->relax != p.relax || back.progress->happy != p.happy ||
        back.progress->delight != p.delight || back.progress->playedMs != p.playedMs ||
        back.progress->daily != p.daily) {
        __builtin_trap();
    }
    return 0;
}
