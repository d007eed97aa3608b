// The state every scene shares: constants, preference key names and the
// runtime state of the running game and of the level on the play screen.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Deployment.h"
#include "core/Enums.h"
#include "platform/engine/DateTime.h"

namespace vemo {

class VemoData {
public:
    VemoData() = delete;

    // ---- Constants -------------------------------------------------------
    static constexpr int TotalJoyLevel = 200;
    static constexpr int TotalRelaxLevel = 200;
    static constexpr int TotalHappyLevel = 100;
    static constexpr int TotalDelightLevel = 100;
    static constexpr int TotalJourneyLevel = 200;
    static constexpr int TotalSkin = 6;
    static constexpr int Row = 20;
    static constexpr int Column = 12;
    static constexpr int HintMax = 10;
    static constexpr float BlockOpacity = 0.7f;
    static constexpr std::string_view AdBannerID = deployment::AdBannerId;
    static constexpr std::string_view AdRewardID = deployment::AdRewardId;
    static constexpr std::string_view AdExitDialogID = deployment::AdExitDialogId;

    // ---- Preference keys (each carries its own name as text) --------------
    static constexpr std::string_view FirstLaunch = "FirstLaunch";
    static constexpr std::string_view LanguageSelect = "LanguageSelect";
    static constexpr std::string_view NumJoyLevel = "NumJoyLevel";
    static constexpr std::string_view NumRelaxLevel = "NumRelaxLevel";
    static constexpr std::string_view NumHappyLevel = "NumHappyLevel";
    static constexpr std::string_view NumDelightLevel = "NumDelightLevel";
    static constexpr std::string_view NumJourneyLevel = "NumJourneyLevel";
    static constexpr std::string_view CurrentJoyLevel = "CurrentJoyLevel";
    static constexpr std::string_view ClearedJoyLevel = "ClearedJoyLevel";
    static constexpr std::string_view CurrentRelaxLevel = "CurrentRelaxLevel";
    static constexpr std::string_view ClearedRelaxLevel = "ClearedRelaxLevel";
    static constexpr std::string_view CurrentHappyLevel = "CurrentHappyLevel";
    static constexpr std::string_view ClearedHappyLevel = "ClearedHappyLevel";
    static constexpr std::string_view CurrentDelightLevel = "CurrentDelightLevel";
    static constexpr std::string_view ClearedDelightLevel = "ClearedDelightLevel";
    static constexpr std::string_view CurrentLevel = "CurrentLevel";
    static constexpr std::string_view ClearedLevel = "ClearedLevel";
    static constexpr std::string_view NumHint = "NumHint";
    static constexpr std::string_view HintGetCount = "HintGetCount";
    static constexpr std::string_view Sound = "Sound";
    static constexpr std::string_view Effect = "Effect";
    static constexpr std::string_view Skin = "Skin";
    static constexpr std::string_view GPGDenied = "GPGDenied";
    static constexpr std::string_view ReviewReq = "ReviewReq";
    static constexpr std::string_view NightMode = "NightMode";
    static constexpr std::string_view Noti = "Noti";
    static constexpr std::string_view FacebookReq = "FacebookReq";
    static constexpr std::string_view ShareReq = "ShareReq";
    static constexpr std::string_view LaunchDay = "LaunchDay";
    static constexpr std::string_view AttendDay = "AttendDay";
    static constexpr std::string_view AttendDays = "AttendDays";
    // The local date of the last attendance stamp as YYYYMMDD: a new stamp
    // needs a later date, so a clock set back stamps nothing.
    static constexpr std::string_view AttendDate = "AttendDate";
    static constexpr std::string_view PlayedTime = "PlayedTime";
    // The puzzle of the day (core/DailyRecord.h): the days solved, the last
    // day stamped, the streak that ends on it and the best streak.
    static constexpr std::string_view DailySolved = "DailySolved";
    static constexpr std::string_view DailyLastDay = "DailyLastDay";
    static constexpr std::string_view DailyStreak = "DailyStreak";
    static constexpr std::string_view DailyBestStreak = "DailyBestStreak";
    // The statistics screen's counters (core/PlayerStats.h).
    static constexpr std::string_view HintsUsed = "HintsUsed";
    static constexpr std::string_view HintsEarned = "HintsEarned";
    static constexpr std::string_view UndoCount = "UndoCount";
    static constexpr std::string_view FirstGameDay = "FirstGameDay";
    static constexpr std::string_view PlayedSecondsJoy = "PlayedSecondsJoy";
    static constexpr std::string_view PlayedSecondsRelax = "PlayedSecondsRelax";
    static constexpr std::string_view PlayedSecondsHappy = "PlayedSecondsHappy";
    static constexpr std::string_view PlayedSecondsDelight = "PlayedSecondsDelight";
    static constexpr std::string_view PlayedSecondsJourney = "PlayedSecondsJourney";
    // The name of the cloud saved game; not a preference key.
    static constexpr std::string_view SavedGame = "SavedGame";

    // ---- Runtime state ---------------------------------------------------
    using Grid = std::array<std::array<int, Column>, Row>;  // [row][column]

    // The start of the stretch of play not yet added to "PlayedTime": the
    // local date-time and the engine's monotonic seconds at that moment.
    // How long the stretch lasted is told by the monotonic clock alone, so
    // a device clock moved during play neither adds time nor takes it.
    static inline engine::DateTime LoadedTime{};
    static inline double LoadedSeconds = 0.0;
    // Starts a new stretch now: LoadedTime = now, LoadedSeconds from the
    // engine clock.
    static void MarkLoaded(engine::DateTime now);
    static inline LevelPack CurrentPack = LevelPack::JOY;
    // The puzzle of the day while the play screen has it: its level text and
    // its day number (core/CalendarDate.h). An empty text means the play
    // screen plays the current pack's level.
    static inline std::string DailyLevelText;
    static inline int DailyDay = -1;
    static bool PlayingDaily() { return !DailyLevelText.empty(); }
    static inline int NumBlock = 0;
    static inline int SelectedColorSet = 0;
    static inline int SelectedMapColor = 0;
    static inline bool fixColorSet = false;
    static inline Grid MapData{};
    static inline Grid MapDataInit{};
    static inline Grid MapShapeData{};
    static inline int MapRowMin = 0;
    static inline int MapColumnMin = 0;
    static inline int MapRowMax = 0;
    static inline int MapColumnMax = 0;
    static inline bool isHint = false;
    static inline bool isHintBlinking = false;
    static inline bool touchEnabled = false;
    static inline std::string prevScene;  // empty: none
    // The skin screen was opened from the settings panel (not the tool bar's
    // Skins button nor a clear): coming back opens the panel again.
    static inline bool skinFromPanel = false;
    static inline engine::DateTime startTime{};
    static inline std::vector<int> HintList;

    static bool InGrid(int row, int column) {
        return row >= 0 && row < Row && column >= 0 && column < Column;
    }

    // Puts every runtime field back to its process-start value (tests, and a
    // scripted run that starts over).
    static void ResetRuntimeState();
};

// One preference key of the game with its type, first-launch value and the
// default its readers pass.
struct PreferenceKey {
    enum class Kind { Int, Text };
    enum class FirstLaunchRule { Value, NotWritten, DayOfYear };

    std::string_view name;
    Kind kind;
    FirstLaunchRule firstLaunchRule;
    std::string_view firstLaunch;  // decimal text for Int keys
    std::string_view defaultValue;
};

// All 32 keys, in the order of the game's key table.
const std::vector<PreferenceKey>& PreferenceKeys();
const PreferenceKey* FindPreferenceKey(std::string_view name);

}  // namespace vemo
