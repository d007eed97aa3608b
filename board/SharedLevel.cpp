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
}  // namespace

void Set(LevelLayout level, Home home) {
    Held() = std::move(level);
    HeldHome() = std::move(home);
}

void Clear() {
    Held().reset();
    HeldHome() = {};
}

const Home& From() {
    return HeldHome();
}

const LevelLayout* Current() {
    return Held() ? &*Held() : nullptr;
}

std::string Text() {
    return Held() ? FormatLevelText(*Held()) : std::string();
}

}  // namespace vemo::SharedLevel
