/*
 * Passes one cleared level on to the installed clients: score, achievement and cloud save to the
 * game services, one event to the analytics. Either client may be absent without affecting the
 * other.
 */
#include "services/LevelClears.h"

#include <string>

#include "core/Util.h"
#include "platform/clients/AnalyticsClient.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesClient.h"
#include "services/GPGIDs.h"
#include "services/SavedGames.h"

namespace vemo::LevelClears {

void Handle(const BoardHooks::LevelCleared& clear) {
    const clients::ClientSet& installed = clients::Clients::Installed();
    if (clients::GameServicesClient* services = installed.gameServices) {
        // Reported signed in or not; the results are not acted on.
        if (clear.report.leaderboardScore) {
            services->ReportScore(*clear.report.leaderboardScore, GPGIDs::leaderboard_cleared_level,
                                  [](bool) {});
        }
        if (clear.report.achievementLevels) {
            // A total without an achievement gives null and reports nothing: 200 has an id, 150
            // has none.
            if (const char* id = GPGIDs::AchievementFor(*clear.report.achievementLevels)) {
                services->ReportProgress(id, 100.0, [](bool) {});
            }
        }
        // Unlike the reports above, the save is made only when signed in.
        if (services->IsAuthenticated()) {
            SavedGames::Instance().SaveAfterClear();
        }
    }
    if (clients::AnalyticsClient* analytics = installed.analytics) {
        // The event's value tells a first clear (1) from a repeat (0).
        analytics->LogEvent(EventCategory, Util::PackName(clear.pack), std::to_string(clear.level),
                            clear.report.firstClear ? 1 : 0);
    }
}

}  // namespace vemo::LevelClears
