/*
 * Fills the statistics screen once, when Start runs. It takes one snapshot from PlayerStats::Read
 * for today's day number, turns the figures into text and hands them to SetValue, which finds each
 * text object by name. Later changes to the store don't show until Start runs again.
 */
#include "screens/StatsController.h"

#include <cstdio>

#include "board/ClearRules.h"
#include "core/CalendarDate.h"
#include "core/PlayerStats.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Services.h"
#include "screens/AudioManager.h"

namespace vemo {

void StatsController::Describe(engine::BehaviourType<StatsController>& type) {
    type.Operation("BackToMain", &StatsController::BackToMain);
}

std::string StatsController::FormatSeconds(long long seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    char text[32];
    // Hours are neither padded nor wrapped at 24, while minutes and seconds take two digits: 90061
    // s gives 25, 1501 % 60 = 1 and 1, so "25:01:01".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

void StatsController::SetValue(const std::string& row, const std::string& value) {
    if (engine::Text* text = GetEngine().Find("StatValue_" + row).GetText()) {
        text->text = value;
    }
}

void StatsController::Start() {
    const int today = ClearRules::DayOfDate(engine::GetClock().Now());
    const PlayerStats::Statistics s = PlayerStats::Read(today);
    // The order is that of the pack index in `s`: a name moved here would show another pack's
    // figures.
    static constexpr const char* Rows[PlayerStats::Packs] = {"Joy", "Relax", "Happy", "Delight",
                                                             "Journey"};
    for (int i = 0; i < PlayerStats::Packs; ++i) {
        SetValue(Rows[i], std::to_string(s.cleared[i]) + " / " + std::to_string(s.size[i]) + "   " +
                              FormatSeconds(s.packSeconds[i]));
    }
    SetValue("Time", FormatSeconds(static_cast<long long>(s.playedMilliseconds / 1000)));
    SetValue("HintsUsed", std::to_string(s.hintsUsed));
    SetValue("HintsEarned", std::to_string(s.hintsEarned));
    SetValue("Undos", std::to_string(s.undos));
    SetValue("Streak", std::to_string(s.streaks.current));
    SetValue("BestStreak", std::to_string(s.streaks.best));
    // Day 0 counts as a real day; only a negative one shows as "-".
    SetValue("FirstGame", s.firstGameDay >= 0 ? FormatDate(DateOfDay(s.firstGameDay)) : "-");
}

void StatsController::BackToMain() {
    AudioManager::Play(&AudioManager::BtnEffect);
    LoadScene("Main");
}

}  // namespace vemo
