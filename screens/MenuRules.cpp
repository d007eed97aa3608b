/*
 * Makes the play screen menu's choices and keeps the stored hint stock. The choosing functions
 * work on their arguments alone, so MenuController reads the stored values, passes them in and
 * acts on the answer. PayHint, GrantHints and CheckDailyBonus instead read and write the player's
 * store themselves.
 */
#include "screens/MenuRules.h"

#include "core/PlayerStats.h"
#include "core/SecurePlayerPrefs.h"
#include "core/Util.h"
#include "core/VemoData.h"

namespace vemo::MenuRules {

NextTarget NextScene(int currentLevel, int totalLevel, int totalClearedLevel, int clearedLevel) {
    if (currentLevel == totalLevel + 1) {
        return NextTarget::Main;
    }
    // The last condition holds only at the front of the pack: with 150 cleared in total and 40 in
    // this pack, current level 41 leads to Skin, while replaying an earlier level goes on to Play.
    if (totalClearedLevel <= 300 && totalClearedLevel % 50 == 0 &&
        currentLevel - 1 == clearedLevel) {
        return NextTarget::Skin;
    }
    return NextTarget::Play;
}

std::string_view SceneName(NextTarget target) {
    switch (target) {
        case NextTarget::Main:
            return "Main";
        case NextTarget::Skin:
            return "Skin";
        case NextTarget::Play:
            break;
    }
    return "Play";
}

bool CanStepTo(int target, int totalLevel, int clearedLevel) {
    return target >= 1 && target <= totalLevel && target <= clearedLevel + 1;
}

int NextColorSet(int current) {
    const int next = current + 1;
    // The test below zero also brings a negative stored set back to 0.
    return next >= ColorSetCount || next < 0 ? 0 : next;
}

std::string ScreenName(LevelPack pack, int level) {
    // Integer division drops the remainder: level 73 gives 50 and 99.
    const int low = level / 50 * 50;
    const int high = level - level % 50 + 49;
    return std::string(Util::PackName(pack)) + " " + std::to_string(low) + "~" +
           std::to_string(high);
}

SocialOffer ChooseSocialOffer(int level, int numHint, int facebookReq, int shareReq) {
    if (level < SocialOfferFromLevel || numHint > SocialOfferMaxHints) {
        return SocialOffer::None;
    }
    if (facebookReq == 0) {
        return SocialOffer::Facebook;
    }
    // Reached only once FacebookReq is set, which declining that offer does not do.
    if (shareReq == 0) {
        return SocialOffer::Share;
    }
    return SocialOffer::None;
}

bool ShouldOfferDailyBonus(int numHint, int launchDay, int today) {
    return numHint <= DailyBonusMaxHints && launchDay != today;
}

HintDialog ChooseHintDialog(bool hintPending, bool videoLoaded) {
    if (hintPending) {
        return HintDialog::None;
    }
    return videoLoaded ? HintDialog::WithVideo : HintDialog::NoAds;
}

int ClampHintStock(int numHint) {
    return numHint > VemoData::HintMax ? VemoData::HintMax : numHint;
}

void RestoreInitialGrid() {
    VemoData::MapData = VemoData::MapDataInit;
}

HintPurchase PayHint() {
    const int stock = SecurePlayerPrefs::GetInt(VemoData::NumHint, 0);
    // A stock of zero or less is returned unchanged, with nothing written.
    if (stock < 1) {
        return {false, stock};
    }
    SecurePlayerPrefs::SetInt(VemoData::NumHint, stock - 1);
    return {true, stock - 1};
}

int GrantHints(int hints) {
    PlayerStats::Count(VemoData::HintsEarned, hints);
    // The sum is not capped here; MenuController::Start cuts it to HintMax.
    const int stock = SecurePlayerPrefs::GetInt(VemoData::NumHint, 0) + hints;
    SecurePlayerPrefs::SetInt(VemoData::NumHint, stock);
    return stock;
}

bool CheckDailyBonus(int today) {
    const int stock = SecurePlayerPrefs::GetInt(VemoData::NumHint, 0);
    const int launchDay = SecurePlayerPrefs::GetInt(VemoData::LaunchDay, 0);
    if (!ShouldOfferDailyBonus(stock, launchDay, today)) {
        return false;
    }
    // Storing the day at the offer keeps a reloaded screen from offering again today; a refusal
    // for too many hints stores nothing.
    SecurePlayerPrefs::SetInt(VemoData::LaunchDay, today);
    return true;
}

}  // namespace vemo::MenuRules
