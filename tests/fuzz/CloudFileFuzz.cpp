// The cloud folder's saved-game and profile files (the first byte picks
// which): a file either reads and writes back to itself, or is refused with
// a reason.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clients/desktop/CloudFiles.h"

namespace desktop = vemo::clients::desktop;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string problem;
    if (data[0] & 1) {
        const auto profile = desktop::ParseProfile(text, &problem);
        if (!profile) {
            if (problem.empty()) {
                __builtin_trap();
            }
            return 0;
        }
        const auto back = desktop::ParseProfile(desktop::FormatProfile(*profile));
        if (!back || back->name != profile->name || back->device != profile->device ||
            back->bestScores != profile->bestScores ||
            back->achievements != profile->achievements) {
            __builtin_trap();
        }
        return 0;
    }
    const auto game = desktop::ParseSavedGame(text, &problem);
    if (!game) {
        if (problem.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    // The format has one way of writing each saved game.
    if (desktop::FormatSavedGame(*game) != text ||
        game->data.size() > desktop::SavedGameDataLimit || desktop::NameProblem(game->name) ||
        desktop::NameProblem(game->device)) {
        __builtin_trap();
    }
    return 0;
}
