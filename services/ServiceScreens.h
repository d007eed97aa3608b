// The services' screens, drawn by the game itself over whatever scene is on:
// the leaderboard, the achievements and the saved-game chooser, in the
// player's language. Each is one overlay object ("ServicesScreen") that a
// new one replaces and its close button removes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/clients/AccountClient.h"
#include "platform/clients/GameServicesClient.h"
#include "screens/AndroidBackButtonCtrl.h"

namespace vemo {

namespace engine {
class Engine;
}

// The back key closes it through its close button (AndroidBackButtonCtrl).
inline constexpr const char* ServicesScreenName = AndroidBackButtonCtrl::OverlayName;

void ShowLeaderboardScreen(engine::Engine& engine,
                           const std::vector<clients::LeaderboardEntry>& entries);
void ShowAchievementsScreen(engine::Engine& engine,
                            const std::vector<clients::AchievementEntry>& unlocked);

// The chooser's list and what the player does with it.
struct SavedGameChoice {
    std::string title;
    unsigned maxEntries = 5;
    bool allowCreate = false;
    bool allowDelete = false;
    std::vector<clients::SavedGameMetadata> games;
    // A game picked (an empty file name: "new saved game"), or closed.
    clients::GameServicesClient::SelectCallback done;
    // Deleting a game: the chooser shows the list again afterwards.
    std::function<void(const std::string& fileName)> remove;
};
void ShowSavedGameChooser(engine::Engine& engine, SavedGameChoice choice);

// Wires an account back end's screens to these.
void UseGameScreens(engine::Engine& engine, clients::AccountClient& account);

}  // namespace vemo
