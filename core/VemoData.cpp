/*
 * Starts and clears the runtime state that the scenes share as static fields, and holds the table
 * that describes the preference keys. The two halves are independent: resetting the runtime state
 * leaves the save store and the key table alone. FindPreferenceKey searches the same table that
 * PreferenceKeys returns, so a key becomes known to both by gaining a row there.
 */
#include "core/VemoData.h"

#include "platform/engine/Services.h"

namespace vemo {

// The caller supplies the date-time but the seconds are read here, so pass the present time, or
// the two fields would describe different moments.
void VemoData::MarkLoaded(engine::DateTime now) {
    LoadedTime = now;
    LoadedSeconds = engine::GetClock().Seconds();
}

// The values repeat the initializers in the class by hand, so a new runtime field needs a line
// here too. LoadedSeconds becomes 0.0, not the clock's reading: call MarkLoaded afterwards to
// begin a stretch of play.
void VemoData::ResetRuntimeState() {
    LoadedTime = {};
    LoadedSeconds = 0.0;
    CurrentPack = LevelPack::JOY;
    // Emptying the text is what turns PlayingDaily() off; the day number alone does not affect it.
    DailyLevelText.clear();
    DailyDay = -1;
    NumBlock = 0;
    SelectedColorSet = 0;
    SelectedMapColor = 0;
    fixColorSet = false;
    MapData = {};
    MapDataInit = {};
    MapShapeData = {};
    MapRowMin = MapColumnMin = MapRowMax = MapColumnMax = 0;
    isHint = false;
    isHintBlinking = false;
    touchEnabled = false;
    prevScene.clear();
    skinFromPanel = false;
    startTime = {};
    HintList.clear();
}

const std::vector<PreferenceKey>& PreferenceKeys() {
    using K = PreferenceKey::Kind;
    using F = PreferenceKey::FirstLaunchRule;
    using V = VemoData;
    // Built on the first call and never changed after, so references and pointers into it stay
    // valid. The last two columns differ in purpose: NumHint has "5" as its first-launch value,
    // but its readers fall back to "0" when nothing is stored. NotWritten and DayOfYear rows leave
    // the first-launch text empty. The Num...Level rows repeat the Total...Level constants as
    // text, so a changed pack size has to be entered in both places.
    static const std::vector<PreferenceKey> keys = {
        {V::FirstLaunch, K::Int, F::Value, "1", "0"},
        {V::LanguageSelect, K::Int, F::NotWritten, "", "0"},
        {V::NumJoyLevel, K::Int, F::Value, "200", "200"},
        {V::NumRelaxLevel, K::Int, F::Value, "200", "200"},
        {V::NumHappyLevel, K::Int, F::Value, "100", "100"},
        {V::NumDelightLevel, K::Int, F::Value, "100", "100"},
        {V::NumJourneyLevel, K::Int, F::Value, "200", "200"},
        {V::CurrentJoyLevel, K::Int, F::Value, "1", "1"},
        {V::ClearedJoyLevel, K::Int, F::Value, "0", "0"},
        {V::CurrentRelaxLevel, K::Int, F::Value, "1", "1"},
        {V::ClearedRelaxLevel, K::Int, F::Value, "0", "0"},
        {V::CurrentHappyLevel, K::Int, F::Value, "1", "1"},
        {V::ClearedHappyLevel, K::Int, F::Value, "0", "0"},
        {V::CurrentDelightLevel, K::Int, F::Value, "1", "1"},
        {V::ClearedDelightLevel, K::Int, F::Value, "0", "0"},
        {V::CurrentLevel, K::Int, F::Value, "1", "1"},
        {V::ClearedLevel, K::Int, F::Value, "0", "0"},
        {V::NumHint, K::Int, F::Value, "5", "0"},
        {V::HintGetCount, K::Int, F::Value, "0", "0"},
        {V::Sound, K::Int, F::Value, "0", "0"},
        {V::Effect, K::Int, F::Value, "1", "1"},
        // Readers that put a skin sprite on a block default to 10; the skin grid to 1.
        {V::Skin, K::Int, F::Value, "1", "1"},
        {V::GPGDenied, K::Int, F::Value, "0", "0"},
        {V::ReviewReq, K::Int, F::Value, "0", "0"},
        {V::NightMode, K::Int, F::Value, "0", "0"},
        {V::Noti, K::Int, F::Value, "1", "1"},
        {V::FacebookReq, K::Int, F::Value, "0", "0"},
        {V::ShareReq, K::Int, F::Value, "0", "0"},
        {V::LaunchDay, K::Int, F::DayOfYear, "", "0"},
        {V::AttendDay, K::Int, F::NotWritten, "", "0"},
        {V::AttendDays, K::Int, F::Value, "0", "0"},
        {V::AttendDate, K::Int, F::NotWritten, "", "0"},
        {V::PlayedTime, K::Text, F::Value, "0", "0"},
        {V::DailySolved, K::Text, F::NotWritten, "", ""},
        {V::DailyLastDay, K::Int, F::NotWritten, "", "-1"},
        {V::DailyStreak, K::Int, F::NotWritten, "", "0"},
        {V::DailyBestStreak, K::Int, F::NotWritten, "", "0"},
        {V::HintsUsed, K::Int, F::NotWritten, "", "0"},
        {V::HintsEarned, K::Int, F::NotWritten, "", "0"},
        {V::UndoCount, K::Int, F::NotWritten, "", "0"},
        {V::FirstGameDay, K::Int, F::NotWritten, "", "-1"},
        {V::PlayedSecondsJoy, K::Int, F::NotWritten, "", "0"},
        {V::PlayedSecondsRelax, K::Int, F::NotWritten, "", "0"},
        {V::PlayedSecondsHappy, K::Int, F::NotWritten, "", "0"},
        {V::PlayedSecondsDelight, K::Int, F::NotWritten, "", "0"},
        {V::PlayedSecondsJourney, K::Int, F::NotWritten, "", "0"},
    };
    return keys;
}

// Matches the exact, case-sensitive name and returns nullptr for one that has no row, such as
// SavedGame.
const PreferenceKey* FindPreferenceKey(std::string_view name) {
    // The loop variable must be a reference: with a copy, the returned address would dangle.
    for (const PreferenceKey& key : PreferenceKeys()) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

}  // namespace vemo
