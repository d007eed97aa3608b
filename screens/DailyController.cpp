/*
 * Draws the month calendar, the streaks and the solved note from the clock and the daily record,
 * and opens the play screen on today's puzzle. Start and LanguageChanged both go through Show,
 * which rewrites each text and cell, so it can be called again at any time. PlayToday hands the
 * puzzle over in VemoData's static fields and sets them before it asks for the scene; Start
 * empties the same fields on the way back.
 */
#include "screens/DailyController.h"

#include <string>

#include "board/BoardPhase.h"
#include "board/ClearRules.h"
#include "board/LevelText.h"
#include "board/SharedLevel.h"
#include "core/CalendarDate.h"
#include "core/DailyRecord.h"
#include "core/VemoData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "screens/AudioManager.h"
#include "screens/LocalizedText.h"
#include "tools/DailyLevel.h"

namespace vemo {

using engine::Color;
using engine::SceneObject;

namespace {

// The solved mark and the frame of today's cell.
constexpr Color SolvedColor{0.24f, 0.71f, 0.65f, 1};
constexpr Color TodayColor{0.97f, 0.71f, 0.22f, 1};
constexpr Color NoMark{1, 1, 1, 0};

// A LocalizedText gets its term before Show, which is passed only the value. A plain text gets the
// composed string instead, and an object with neither is left alone.
void ShowTerm(SceneObject object, const std::string& term, const std::string& value) {
    if (auto* localized = object.GetBehaviour<LocalizedText>()) {
        localized->term = term;
        localized->Show(value);
    } else if (engine::Text* text = object.GetText()) {
        text->text = LocalizedText::Compose(term, value);
    }
}

// The clock is read at each call, so PlayToday makes the puzzle of the day it is pressed on, even
// if Show last drew another.
CalendarDate Today() {
    const engine::DateTime now = engine::GetClock().Now();
    return {now.Year(), now.Month(), now.Day()};
}

}  // namespace

void DailyController::Describe(engine::BehaviourType<DailyController>& type) {
    type.Field("monthCaption", &DailyController::monthCaption);
    type.Field("todayCaption", &DailyController::todayCaption);
    type.Field("currentStreak", &DailyController::currentStreak);
    type.Field("bestStreak", &DailyController::bestStreak);
    type.Field("solvedNote", &DailyController::solvedNote);
    type.Operation("BackToMain", &DailyController::BackToMain);
    type.Operation("PlayToday", &DailyController::PlayToday);
    type.Operation("LanguageChanged", &DailyController::LanguageChanged);
}

void DailyController::Start() {
    // Back at the calendar, the play screen holds no puzzle of the day.
    VemoData::DailyLevelText.clear();
    VemoData::DailyDay = -1;
    VemoData::HintList.clear();
    Show();
}

void DailyController::LanguageChanged() {
    Show();
}

void DailyController::Show() {
    const CalendarDate today = Today();
    const int todayNumber = DayNumber(today);
    // The month's name is itself a term: December 2026 asks for "Month 12" with the value "2026".
    ShowTerm(monthCaption, "Month " + std::to_string(today.month), std::to_string(today.year));
    ShowTerm(todayCaption, "Daily Today", FormatDate(today));
    const DailyStreaks streaks = DailyRecord::Streaks(todayNumber);
    ShowTerm(currentStreak, "Current Streak", std::to_string(streaks.current));
    ShowTerm(bestStreak, "Best Streak", std::to_string(streaks.best));
    solvedNote.SetActive(DailyRecord::IsSolved(todayNumber));

    // Monday-first weeks: the first of the month sits under its weekday.
    const CalendarDate first{today.year, today.month, 1};
    // The offset is 0 for a Monday. With the first on a Thursday it is 3: cell 3 gives 3 - 3 + 1 =
    // day 1, and cells 0 to 2 give -2 to 0, outside the month. At most 6 + 31 = 37 cells are
    // needed, so 42 hold any month.
    const int offset = Weekday(first);
    const int days = DaysInMonth(today.year, today.month);
    const int firstNumber = DayNumber(first);
    for (int i = 0; i < Cells; ++i) {
        const std::string index = std::to_string(i);
        const int day = i - offset + 1;
        const bool inMonth = day >= 1 && day <= days;
        if (engine::Text* number = GetEngine().Find("CalendarNumber_" + index).GetText()) {
            number->text = inMonth ? std::to_string(day) : std::string();
        }
        // Outside the month this is a day of a neighbouring month, which may well be solved; hence
        // the inMonth test before each use.
        const int dayNumber = firstNumber + day - 1;
        if (engine::Image* mark = GetEngine().Find("CalendarMark_" + index).GetImage()) {
            mark->color = inMonth && DailyRecord::IsSolved(dayNumber) ? SolvedColor : NoMark;
        }
        if (engine::Image* frame = GetEngine().Find("CalendarToday_" + index).GetImage()) {
            frame->color = inMonth && dayNumber == todayNumber ? TodayColor : NoMark;
        }
        GetEngine().Find("CalendarCell_" + index).SetActive(inMonth);
    }
}

void DailyController::BackToMain() {
    AudioManager::Play(&AudioManager::BtnEffect);
    LoadScene("Main");
}

void DailyController::PlayToday() {
    AudioManager::Play(&AudioManager::BtnEffect);
    const CalendarDate today = Today();
    try {
        const tools::DailyLevel level = tools::MakeDailyLevel(today);
        VemoData::DailyLevelText = FormatLevelText(level.layout);
    } catch (const std::exception& e) {
        // Never seen: the maker always finds a puzzle with one solution.
        engine::Log(std::string("Daily: no puzzle for ") + FormatDate(today) + ": " + e.what());
        // The text is assigned last in the try block, so a throw leaves the shared state as it was
        // and the calendar stays open.
        return;
    }
    // Taken from the same date as the puzzle, so the two agree even if midnight passes while the
    // puzzle is made.
    VemoData::DailyDay = DayNumber(today);
    VemoData::HintList.clear();
    SharedLevel::Clear();  // the play screen holds one special level at a time
    Board::EnterPhase(BoardPhase::Loading);
    LoadScene("Play");
}

}  // namespace vemo
