/*
 * Lists the promotions that fit the stored progress, read afresh at each call.
 */
#include "screens/HousePromotions.h"

#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"

namespace vemo::HousePromotions {

std::vector<std::string> Current() {
    std::vector<std::string> terms;
    const struct {
        LevelPack pack;
        std::string_view term;
    } packs[] = {
        {LevelPack::RELAX, Terms[0]}, {LevelPack::HAPPY, Terms[1]}, {LevelPack::DELIGHT, Terms[2]}};
    for (const auto& p : packs) {
        // A missing key reads as 0 too, so a pack without a record is promoted.
        if (SecurePlayerPrefs::GetInt(Util::ClearedLevelKeyOf(p.pack), 0) == 0) {
            terms.emplace_back(p.term);
        }
    }
    if (SecurePlayerPrefs::GetInt(VemoData::NightMode, 0) == 0) {
        terms.emplace_back(Terms[3]);
    }
    // Added unconditionally, so the list is never empty.
    terms.emplace_back(Terms[4]);
    return terms;
}

}  // namespace vemo::HousePromotions
