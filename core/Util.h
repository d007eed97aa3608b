// Level bookkeeping for the current pack, and the numbers in the names of the
// board's scene objects. Every call reads the save store afresh.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/Enums.h"

namespace vemo {

class Util {
public:
    Util() = delete;

    static std::string CurrentLevelKey();
    static std::string ClearedLevelKey();
    static int CurrentLevel();
    // The level the play screen opens: the current level, kept within the
    // pack (1 to TotalLevel). A player who cleared the pack's last level has
    // the level after it stored as current, and a tampered or restored value
    // can be anything: the play screen then opens the nearest real level
    // rather than a level that does not exist. The store is left as it is.
    static int CurrentLevelInPack();
    static int ClearedLevel();
    static int TotalLevel();
    // The sum of the five packs' cleared levels; a sum beyond the range of
    // an int (stored values are anyone's) stops at its end.
    static int TotalClearedLevel();

    // "Block_3" -> 3; a name without "_" -> -1. Throws GameError when the
    // text after the first "_" is not a number.
    static int BlockIndex(std::string_view blockName);
    // "MapBG_12_4" -> {12, 4}; fewer than two "_" -> {-1, -1}.
    static std::array<int, 2> SingleBlockIndex(std::string_view blockName);

    // The keys of any pack (JOURNEY for every value above it).
    static std::string_view CurrentLevelKeyOf(LevelPack pack);
    static std::string_view ClearedLevelKeyOf(LevelPack pack);
    static int TotalLevelOf(LevelPack pack);
    // "JOY", "RELAX", "HAPPY", "DELIGHT"; "JOURNEY" for every value above.
    static const char* PackName(LevelPack pack);
};

}  // namespace vemo
