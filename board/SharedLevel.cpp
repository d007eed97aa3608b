#include "board/SharedLevel.h"

#include <utility>

namespace vemo::SharedLevel {

namespace {
std::optional<LevelLayout>& Held() {
    static std::optional<LevelLayout> level;
    return level;
}
}  // namespace

void Set(LevelLayout level) {
    Held() = std::move(level);
}

void Clear() {
    Held().reset();
}

const LevelLayout* Current() {
    return Held() ? &*Held() : nullptr;
}

std::string Text() {
    return Held() ? FormatLevelText(*Held()) : std::string();
}

}  // namespace vemo::SharedLevel
