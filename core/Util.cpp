#include "core/Util.h"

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
    return static_cast<int>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

namespace {

int NumberPart(std::string_view name, std::string_view part) {
    const auto value = ParseInt32(part);
    if (!value) {
        throw GameError("object name \"" + std::string(name) + "\": \"" + std::string(part) +
                        "\" is not a number");
    }
    return *value;
}

}  // namespace

int Util::BlockIndex(std::string_view blockName) {
    const auto parts = SplitFields(blockName, '_');
    return parts.size() >= 2 ? NumberPart(blockName, parts[1]) : -1;
}

std::array<int, 2> Util::SingleBlockIndex(std::string_view blockName) {
    const auto parts = SplitFields(blockName, '_');
    if (parts.size() < 3) {
        return {-1, -1};
    }
    return {NumberPart(blockName, parts[1]), NumberPart(blockName, parts[2])};
}

}  // namespace vemo
