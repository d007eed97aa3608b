/*
 * Maps each level pack to its save-store keys, level count and name, reads the player's progress
 * through those mappings, and separately parses the numbers inside scene-object names. The lookups
 * without a pack argument take it from VemoData::CurrentPack at the moment of the call, so that
 * field must be set first. Nothing is cached or written here. For names, NthField cuts out a field
 * and NumberPart converts it: a missing field ends as -1, a malformed one as a GameError.
 */
#include "core/Util.h"

#include <optional>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/GameError.h"
#include "core/NumberText.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"

namespace vemo {

const char* Util::PackName(LevelPack pack) {
    switch (pack) {
        case LevelPack::JOY:
            return "JOY";
        case LevelPack::RELAX:
            return "RELAX";
        case LevelPack::HAPPY:
            return "HAPPY";
        case LevelPack::DELIGHT:
            return "DELIGHT";
        default:
            return "JOURNEY";
    }
}

// The default case serves JOURNEY itself as well as unknown values. A pack added to the enum
// therefore needs its own case in all four of these switches, or it would silently share the
// journey's progress.
std::string_view Util::CurrentLevelKeyOf(LevelPack pack) {
    switch (pack) {
        case LevelPack::JOY:
            return VemoData::CurrentJoyLevel;
        case LevelPack::RELAX:
            return VemoData::CurrentRelaxLevel;
        case LevelPack::HAPPY:
            return VemoData::CurrentHappyLevel;
        case LevelPack::DELIGHT:
            return VemoData::CurrentDelightLevel;
        default:
            return VemoData::CurrentLevel;
    }
}

std::string_view Util::ClearedLevelKeyOf(LevelPack pack) {
    switch (pack) {
        case LevelPack::JOY:
            return VemoData::ClearedJoyLevel;
        case LevelPack::RELAX:
            return VemoData::ClearedRelaxLevel;
        case LevelPack::HAPPY:
            return VemoData::ClearedHappyLevel;
        case LevelPack::DELIGHT:
            return VemoData::ClearedDelightLevel;
        default:
            return VemoData::ClearedLevel;
    }
}

int Util::TotalLevelOf(LevelPack pack) {
    switch (pack) {
        case LevelPack::JOY:
            return VemoData::TotalJoyLevel;
        case LevelPack::RELAX:
            return VemoData::TotalRelaxLevel;
        case LevelPack::HAPPY:
            return VemoData::TotalHappyLevel;
        case LevelPack::DELIGHT:
            return VemoData::TotalDelightLevel;
        default:
            return VemoData::TotalJourneyLevel;
    }
}

std::string Util::CurrentLevelKey() {
    return std::string(CurrentLevelKeyOf(VemoData::CurrentPack));
}
std::string Util::ClearedLevelKey() {
    return std::string(ClearedLevelKeyOf(VemoData::CurrentPack));
}

int Util::CurrentLevel() {
    return SecurePlayerPrefs::GetInt(CurrentLevelKey(), 1);
}
int Util::CurrentLevelInPack() {
    // With a total of 200, a stored 201 gives 200 and a stored 0 gives 1. std::clamp requires its
    // upper bound not to be below the lower, so every pack's total must stay at least 1.
    return std::clamp(CurrentLevel(), 1, TotalLevel());
}
int Util::ClearedLevel() {
    return SecurePlayerPrefs::GetInt(ClearedLevelKey(), 0);
}
int Util::TotalLevel() {
    return TotalLevelOf(VemoData::CurrentPack);
}

int Util::TotalClearedLevel() {
    // Stored values are anyone's: five of them may not fit an int together.
    int64_t total = 0;
    for (LevelPack pack : {LevelPack::JOY, LevelPack::RELAX, LevelPack::HAPPY, LevelPack::DELIGHT,
                           LevelPack::JOURNEY}) {
        total += SecurePlayerPrefs::GetInt(ClearedLevelKeyOf(pack), 0);
    }
    // Clamped while still 64 bits wide, because narrowing first would wrap. Five stored values of
    // 2147483647 add up to 10737418235 and come back as 2147483647.
    return static_cast<int>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

namespace {

// The full name is passed along only for the error text; the number comes from the part alone.
int NumberPart(std::string_view name, std::string_view part) {
    const auto value = ParseInt32(part);
    if (!value) {
        throw GameError("object name \"" + std::string(name) + "\": \"" + std::string(part) +
                        "\" is not a number");
    }
    return *value;
}

// The n-th of the "_"-separated fields of a name, if it has that many
// (found in place: the board asks this for every probe of a drag).
std::optional<std::string_view> NthField(std::string_view name, size_t n) {
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t at = name.find('_', start);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        start = at + 1;
    }
    const size_t end = name.find('_', start);
    // For "MapBG_12_4", field 1 has start 6 and end 8, giving "12"; field 2 starts at 9 with no
    // further "_", so npos makes substr take the rest, "4". A name ending in "_" yields an empty
    // field, not nullopt. The view points into the caller's text and must not outlive it.
    return name.substr(start, end == std::string_view::npos ? end : end - start);
}

}  // namespace

int Util::BlockIndex(std::string_view blockName) {
    const auto block = NthField(blockName, 1);
    return block ? NumberPart(blockName, *block) : -1;
}

std::array<int, 2> Util::SingleBlockIndex(std::string_view blockName) {
    const auto block = NthField(blockName, 1);
    const auto cell = NthField(blockName, 2);
    // Both fields must exist before either is parsed, so "Block_x" gives {-1, -1} here, while
    // BlockIndex throws for the same name.
    if (!block || !cell) {
        return {-1, -1};
    }
    return {NumberPart(blockName, *block), NumberPart(blockName, *cell)};
}

}  // namespace vemo
