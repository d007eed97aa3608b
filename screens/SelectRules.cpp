/*
 * Works out the look and measures of the level list from plain numbers: pack titles, button
 * colours and states, grid height and starting scroll.
 */
#include "screens/SelectRules.h"

#include <algorithm>

namespace vemo::SelectRules {

std::string_view PackTerm(LevelPack pack) {
    switch (pack) {
        case LevelPack::JOY:
            return "Joy Pack";
        case LevelPack::RELAX:
            return "Relax Pack";
        case LevelPack::HAPPY:
            return "Happy Pack";
        case LevelPack::DELIGHT:
            return "Delight Pack";
        case LevelPack::JOURNEY:
            break;
    }
    return "Journey Pack";
}

// One or two channels move by 3 per level between 100 and 255. The pieces meet without a jump:
// index 51 gives {255, 253, 100} and index 52 gives {252, 255, 100}. Indices past 254 keep the
// last colour.
Rgb8 LevelGradient(int i) {
    i = std::clamp(i, 0, 254);
    if (i <= 51) {
        return {255, 100 + 3 * i, 100};
    }
    if (i <= 102) {
        return {408 - 3 * i, 255, 100};
    }
    if (i <= 153) {
        return {100, 255, 3 * i - 206};
    }
    if (i <= 204) {
        return {3 * i - 359, 714 - 3 * i, 255};
    }
    return {255, 100, 867 - 3 * i};
}

engine::Color ToColor(Rgb8 c, int alpha) {
    return {static_cast<float>(c.r) / 255, static_cast<float>(c.g) / 255,
            static_cast<float>(c.b) / 255, static_cast<float>(alpha) / 255};
}

LevelLook LookOf(int index, int cleared) {
    if (index < cleared) {
        return LevelLook::Cleared;
    }
    return index == cleared ? LevelLook::Current : LevelLook::Locked;
}

float GridHeight(float cellHeight, float spacingY, int totalLevels, int columns) {
    columns = std::max(1, columns);
    // 50 levels in 4 columns give 12 + 2 = 14 rows, enough for the 13 in use and one spare.
    return (cellHeight + spacingY) * static_cast<float>(totalLevels / columns + 2);
}

// Level 23 in 5 columns gives 18 / 5 = 3 rows of scroll.
float GridScroll(float cellHeight, float spacingY, int currentLevel, int columns) {
    columns = std::max(1, columns);
    // C++ division truncates toward zero: levels 1 to 4 give no rows.
    return (cellHeight + spacingY) * static_cast<float>((currentLevel - 5) / columns);
}

}  // namespace vemo::SelectRules
