// The puzzle of the day ("Daily"): this month's calendar with the solved days
// marked, the current and the best streak, and today's puzzle, which the
// play screen plays (VemoData::DailyLevelText) and whose clear is stamped in
// the daily record (core/DailyRecord.h).
#pragma once

#include <string>

#include "platform/engine/Behaviour.h"

namespace vemo {

class DailyController : public engine::Behaviour {
public:
    static void Describe(engine::BehaviourType<DailyController>& type);

    // The calendar has Cells day cells named "CalendarCell_<i>" (0 = the
    // Monday of the month's first week), each with the text
    // "CalendarNumber_<i>", the solved mark "CalendarMark_<i>" and the
    // frame "CalendarToday_<i>" that tells today.
    static constexpr int Cells = 42;

    engine::SceneObject monthCaption;   // text: "December 2026"
    engine::SceneObject todayCaption;   // text: today's date
    engine::SceneObject currentStreak;  // text
    engine::SceneObject bestStreak;     // text
    engine::SceneObject solvedNote;     // text shown once today is solved

    void Start() override;
    void BackToMain();
    // Makes today's puzzle and opens the play screen with it.
    void PlayToday();
    // The texts again in the language the settings panel just chose.
    void LanguageChanged();

private:
    void Show();
};

}  // namespace vemo
