/*
 * Holds at most one level in process-wide state, together with its origin and home, which Set and
 * Clear change as a group. The text of a cleared test play is stored apart from them, so Clear
 * leaves it in place.
 */
#include "board/SharedLevel.h"

#include <utility>

namespace vemo::SharedLevel {

namespace {
std::optional<LevelLayout>& Held() {
    static std::optional<LevelLayout> level;
    return level;
}
Home& HeldHome() {
    static Home home;
    return home;
}
Origin held = Origin::Friend;
std::string clearedTestPlay;
}  // namespace

void Set(LevelLayout level, Origin origin, Home home) {
    Held() = std::move(level);
    held = origin;
    HeldHome() = std::move(home);
}

void Clear() {
    Held().reset();
    held = Origin::Friend;
    HeldHome() = {};
}

const Home& From() {
    return HeldHome();
}

bool TestPlaying() {
    return Held() && held == Origin::TestPlay;
}

void MarkCleared() {
    if (TestPlaying())
        clearedTestPlay = Text();
}

std::string TakeClearedTestPlay() {
    // Reading empties the store, so a second call without a new clear returns "".
    return std::exchange(clearedTestPlay, std::string());
}

const LevelLayout* Current() {
    // Points at the held level itself, so the pointer must not be used after Clear.
    return Held() ? &*Held() : nullptr;
}

std::string Text() {
    return Held() ? FormatLevelText(*Held()) : std::string();
}

}  // namespace vemo::SharedLevel
