// The play screen's menu decisions as plain functions over numbers and the
// save store: where the clear menu's next button leads, which level steps the
// menu offers, the palette cycle, the analytics screen name, the social and
// daily offers, and spending a hint.
#pragma once

#include <string>
#include <string_view>

#include "core/Enums.h"

namespace vemo::MenuRules {

// How many palettes the palette button cycles through.
inline constexpr int ColorSetCount = 10;
// Levels above this may see the social offers.
inline constexpr int SocialOfferFromLevel = 11;
// The social offers wait for a stock of at most this many hints.
inline constexpr int SocialOfferMaxHints = 3;
// Hints the social offers give.
inline constexpr int SocialOfferHints = 5;
// The daily bonus waits for a stock of at most this many hints, and gives
// DailyBonusHints.
inline constexpr int DailyBonusMaxHints = 2;
inline constexpr int DailyBonusHints = 2;

// Where the clear menu's next button goes, after the clear has stored the
// new progress (the pack's current level is one past the level played).
enum class NextTarget { Main, Skin, Play };
NextTarget NextScene(int currentLevel, int totalLevel, int totalClearedLevel, int clearedLevel);
std::string_view SceneName(NextTarget target);

// Whether the menu offers a step to `target`: inside the pack, and either
// cleared already or the first level not yet cleared.
bool CanStepTo(int target, int totalLevel, int clearedLevel);

// The palette after `current` in the cycle of ColorSetCount; a selection
// outside the cycle starts it again at 0.
int NextColorSet(int current);

// "JOY 0~49" for level 1 of JOY: the block of 50 levels holding `level`.
std::string ScreenName(LevelPack pack, int level);

enum class SocialOffer { None, Facebook, Share };
SocialOffer ChooseSocialOffer(int level, int numHint, int facebookReq, int shareReq);

// The daily hint bonus is offered: a low stock and not offered yet today.
bool ShouldOfferDailyBonus(int numHint, int launchDay, int today);

// Which hint dialog the hint button opens.
enum class HintDialog { None, WithVideo, NoAds };
HintDialog ChooseHintDialog(bool hintPending, bool videoLoaded);

// The stock the play screen shows and keeps: at most HintMax.
int ClampHintStock(int numHint);

// ---- Steps over the save store and the shared state -----------------------

// Copies the board as it was built over the live strengths.
void RestoreInitialGrid();

// Pays one hint from the stored stock: false (nothing changed) with an empty
// stock, otherwise the stock goes down by one.
struct HintPurchase {
    bool paid = false;
    int numHint = 0;  // the stock after the purchase
};
HintPurchase PayHint();

// Adds `hints` to the stored stock without a cap (the next play screen caps
// it) and returns the new stock.
int GrantHints(int hints);

// Runs the daily bonus check for `today` (day of the year): when it offers
// the bonus, the day is used up at once. True when the dialog should open.
bool CheckDailyBonus(int today);

}  // namespace vemo::MenuRules
