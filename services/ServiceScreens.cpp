/*
 * Builds the full-screen overlays that show the leaderboard, the achievements and the saved games,
 * and hooks them up to the account client. UseGameScreens registers one callback for each of
 * these; it asks the account for its data and builds the screen only when the list is delivered.
 * The three screens start from Overlay, which removes the previous one by its shared name, so at
 * most one stands at a time, and then add rows to the panel it returns. Colours and texts are read
 * while a screen is being built, so an open screen keeps the look and language it was made with.
 * The saved-game chooser also reports back through its choice's done callback, and a deletion
 * reloads the list and builds the chooser anew.
 */
#include "services/ServiceScreens.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "GPGIDs.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Engine.h"
#include "screens/LocalizedText.h"

namespace vemo {

using engine::SceneObject;

namespace {

// The panel is centred on the 1080 by 1920 root: 90 + 900 + 90 across and 240 + 1440 + 240 down. Y
// is negative going down.
constexpr float PanelX = 90, PanelY = -240, PanelWidth = 900, PanelHeight = 1440;
// The first row starts just under the title, which takes up 80 to 190 below the panel's top edge.
constexpr float RowHeight = 110, RowsTop = -200;

// The game's own dialog look, as the play menu's and the settings panel's:
// a framed panel with a round badge on top, raised buttons, ink by day and
// light ink on slate by night.
struct Look {
    // panel fills the back; ink is for titles and main text, body for secondary text, highlight
    // for the player's own row; raised and raisedInk are a button's face and its label.
    engine::Color panel, ink, body, highlight, raised, raisedInk;
};
// The night setting is read on each call. Both looks are statics, so the returned reference stays
// valid for as long as a screen is being built.
const Look& CurrentLook() {
    static const Look day{{1, 1, 1, 1},
                          {0.22f, 0.24f, 0.3f, 1},
                          {0.42f, 0.45f, 0.52f, 1},
                          {0.85f, 0.45f, 0.1f, 1},
                          {0.9f, 0.91f, 0.94f, 1},
                          {0.22f, 0.24f, 0.3f, 1}};
    static const Look night{{0.15f, 0.17f, 0.22f, 1}, {0.93f, 0.94f, 0.97f, 1},
                            {0.68f, 0.7f, 0.76f, 1},  {1, 0.72f, 0.4f, 1},
                            {0.3f, 0.33f, 0.41f, 1},  {0.93f, 0.94f, 0.97f, 1}};
    return SecurePlayerPrefs::GetInt(VemoData::NightMode, 0) != 0 ? night : day;
}
// These accents are the same by day and by night, unlike the colours in Look.
const engine::Color Teal{0.24f, 0.71f, 0.65f, 1};
const engine::Color Amber{0.97f, 0.71f, 0.22f, 1};
const engine::Color Red{0.82f, 0.3f, 0.32f, 1};

std::string Term(std::string_view key) {
    return clients::Localization::Main().GetTranslation(key);
}

std::string Language() {
    return LocalizedText::LanguageCode(clients::Localization::Main().CurrentLanguage());
}

// The text is set once and must already be translated. Labels come out bold; a caller wanting
// plain text clears the flag on the returned object, as the achievement state line does.
SceneObject Label(engine::Engine& engine, SceneObject parent, const std::string& name,
                  engine::Vector2 position, engine::Vector2 size, const std::string& text,
                  float fontSize, engine::TextAlign align, engine::Color color) {
    const SceneObject object = engine.CreateObject(name, parent);
    object.SetAnchoredPosition(position);
    object.SetSize(size);
    engine::Text& t = object.AddText();
    t.text = text;
    t.fontSize = fontSize;
    t.align = align;
    t.color = color;
    t.language = Language();
    t.bold = true;
    return object;
}

// Decoration only: catchInput is off, so a picture lying over a button or the panel does not take
// the press. A slice of 0 is for sprites drawn whole, a positive one is the border width.
SceneObject Picture(engine::Engine& engine, SceneObject parent, const std::string& name,
                    engine::Vector2 position, engine::Vector2 size, const std::string& sprite,
                    engine::Color color, float slice = 0) {
    const SceneObject object = engine.CreateObject(name, parent);
    object.SetAnchoredPosition(position);
    object.SetSize(size);
    engine::Image& image = object.AddImage();
    image.sprite = sprite;
    image.color = color;
    image.sliceBorder = slice;
    image.catchInput = false;
    return object;
}

// A raised button of the game; `ink` for its label.
SceneObject Button(engine::Engine& engine, SceneObject parent, const std::string& name,
                   engine::Vector2 position, engine::Vector2 size, const std::string& text,
                   engine::Color color, std::function<void()> click, float fontSize = 44,
                   engine::Color ink = {1, 1, 1, 1}) {
    const SceneObject object = engine.CreateObject(name, parent);
    object.SetAnchoredPosition(position);
    object.SetSize(size);
    engine::Image& image = object.AddImage();
    image.color = color;
    image.sprite = "Sprites/button";
    image.sliceBorder = 28;
    object.AddButton().listeners.push_back(std::move(click));
    // The label is a child as large as the button itself, hence the position of zero. Its name is
    // the button's with "Text" added.
    Label(engine, object, name + "Text", {0, 0}, size, text, fontSize,
          engine::TextAlign::MiddleCenter, ink);
    return object;
}

// The dimmed overlay, its panel, badge and title; returns the panel.
SceneObject Overlay(engine::Engine& engine, const std::string& title, const std::string& badge,
                    engine::Color badgeColor) {
    const Look& look = CurrentLook();
    // The old screen has to go before the new one is made: both carry the same name, and the
    // closing code finds its screen by that name alone.
    if (const SceneObject old = engine.Find(ServicesScreenName)) {
        old.Destroy();
    }
    const SceneObject root = engine.CreateObject(ServicesScreenName);
    // The overlay outlives a scene change, so it goes away only when something destroys it by
    // name.
    root.KeepAcrossLoads();
    root.SetRootOrder(1000);
    root.SetSize({1080, 1920});
    root.AddImage().color = {0.05f, 0.06f, 0.1f, 0.55f};  // catches every press below it
    const SceneObject panel = engine.CreateObject("ServicesPanel", root);
    panel.SetAnchoredPosition({PanelX, PanelY});
    panel.SetSize({PanelWidth, PanelHeight});
    engine::Image& back = panel.AddImage();
    back.color = look.panel;
    back.sprite = "Sprites/panel";
    back.sliceBorder = 40;
    back.catchInput = true;
    // Badge and icon share a centre on the panel's top edge: 380 + 70 and 406 + 44 both give 450
    // across, and 70 - 70 and 44 - 44 both give 0 down.
    Picture(engine, panel, "ServicesBadge", {PanelWidth / 2 - 70, 70}, {140, 140},
            "Sprites/button_round", badgeColor);
    Picture(engine, panel, "ServicesBadgeIcon", {PanelWidth / 2 - 44, 44}, {88, 88},
            "Sprites/" + badge, {1, 1, 1, 1});
    Label(engine, panel, "ServicesTitle", {0, -80}, {PanelWidth, 110}, title, 60,
          engine::TextAlign::MiddleCenter, look.ink);
    engine::Engine* e = &engine;
    // The name matters beyond this function: the chooser looks the button up by it to add its own
    // listener. At x 250 and 400 wide it is centred, and it ends 40 above the panel's bottom edge.
    Button(engine, panel, AndroidBackButtonCtrl::OverlayCloseName, {250, -(PanelHeight - 150)},
           {400, 110}, Term("Close"), Teal, [e] {
               // The screen is looked up at the time of the press, so a press after it has gone
               // does nothing.
               if (const SceneObject screen = e->Find(ServicesScreenName)) {
                   screen.Destroy();
               }
           });
    return panel;
}

// The position in the list gives the number: the third id yields "Clear 300 Levels", which is a
// key for Term and not yet a translated text. An unknown id is returned unchanged.
std::string AchievementTerm(const std::string& id) {
    const char* ids[] = {GPGIDs::achievement_clear_100_levels, GPGIDs::achievement_clear_200_levels,
                         GPGIDs::achievement_clear_300_levels, GPGIDs::achievement_clear_400_levels,
                         GPGIDs::achievement_clear_500_levels};
    for (int i = 0; i < 5; ++i) {
        if (id == ids[i]) {
            return "Clear " + std::to_string((i + 1) * 100) + " Levels";
        }
    }
    return id;
}

std::string DateText(engine::DateTime when) {
    const std::string text = when.ToString();  // YYYY-MM-DDTHH:MM:SS
    // "2026-03-01T09:05:00" becomes "2026-03-01 09:05": ten characters of date, then five from
    // index 11, past the T. The seconds are dropped.
    return text.substr(0, 10) + " " + text.substr(11, 5);
}

// A saved game as the player tells them apart: when it was last written and
// how long its player had played by then ("2026-03-01 09:05 · 1:02:31");
// its file name is the services' key, no name of the player's.
std::string SavedGameText(const clients::SavedGameMetadata& game) {
    // Part seconds are cut off and a negative playing time counts as 0.
    const int64_t seconds =
        std::max<int64_t>(0, game.totalTimePlayed.ticks / engine::TimeSpan::TicksPerSecond);
    char played[32];
    // 3751 seconds give 1:02:31. Hours are not wrapped into days, so long play reads like
    // 130:05:09.
    std::snprintf(played, sizeof played, "%lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return DateText(game.lastModifiedTimestamp) + " \u00B7 " + played;
}

}  // namespace

void ShowLeaderboardScreen(engine::Engine& engine,
                           const std::vector<clients::LeaderboardEntry>& entries) {
    const Look& look = CurrentLook();
    const SceneObject panel = Overlay(engine, Term("Leaderboard"), "icon_leaderboard", Amber);
    if (entries.empty()) {
        Label(engine, panel, "NoScores", {0, RowsTop}, {PanelWidth, RowHeight}, Term("No Scores"),
              44, engine::TextAlign::MiddleCenter, look.body);
        return;
    }
    // Ten rows at most, in the order the list came in. The rank shown is the position in that
    // list, so the caller must pass it sorted.
    const size_t rows = std::min<size_t>(entries.size(), 10);
    for (size_t i = 0; i < rows; ++i) {
        const auto& entry = entries[i];
        const float y = RowsTop - static_cast<float>(i) * RowHeight;
        const std::string n = std::to_string(i + 1);
        const engine::Color color = entry.self ? look.highlight : look.ink;
        // The player's own row stands on a raised strip.
        if (entry.self) {
            Picture(engine, panel, "Self_" + n, {24, y + 4}, {PanelWidth - 48, RowHeight - 8},
                    "Sprites/button_flat", look.raised, 28);
        }
        Label(engine, panel, "Rank_" + n, {40, y}, {100, RowHeight}, n + ".", 48,
              engine::TextAlign::MiddleLeft, color);
        Label(engine, panel, "Name_" + n, {140, y}, {520, RowHeight}, entry.name, 48,
              engine::TextAlign::MiddleLeft, color);
        Label(engine, panel, "Score_" + n, {660, y}, {200, RowHeight}, std::to_string(entry.score),
              48, engine::TextAlign::MiddleRight, color);
    }
}

void ShowAchievementsScreen(engine::Engine& engine,
                            const std::vector<clients::AchievementEntry>& unlocked) {
    const Look& look = CurrentLook();
    const SceneObject panel = Overlay(engine, Term("Achievements"), "icon_trophy", Teal);
    // Same order as in AchievementTerm. All five are drawn whatever is in the list; an unlocked id
    // that is not among them is ignored.
    const char* ids[] = {GPGIDs::achievement_clear_100_levels, GPGIDs::achievement_clear_200_levels,
                         GPGIDs::achievement_clear_300_levels, GPGIDs::achievement_clear_400_levels,
                         GPGIDs::achievement_clear_500_levels};
    for (int i = 0; i < 5; ++i) {
        const auto found = std::find_if(unlocked.begin(), unlocked.end(),
                                        [&](const auto& a) { return a.id == ids[i]; });
        const bool open = found != unlocked.end();
        // Rows are 176 apart, leaving room for the state line under the name: the fifth starts at
        // -904.
        const float y = RowsTop - static_cast<float>(i) * RowHeight * 1.6f;
        const std::string n = std::to_string(i + 1);
        // A star badge for each, lit once unlocked.
        Picture(engine, panel, "AchievementBadge_" + n, {50, y - 20}, {120, 120},
                "Sprites/button_round", open ? Amber : look.raised);
        Picture(engine, panel, "AchievementIcon_" + n, {74, y - 44}, {72, 72},
                open ? "Sprites/icon_star" : "Sprites/icon_lock",
                open ? engine::Color{1, 1, 1, 1} : look.body);
        Label(engine, panel, "Achievement_" + n, {200, y}, {660, RowHeight},
              Term(AchievementTerm(ids[i])), 46, engine::TextAlign::MiddleLeft,
              open ? look.ink : look.body);
        // found may be dereferenced only when open is true; otherwise it is the end iterator.
        Label(engine, panel, "AchievementState_" + n, {200, y - 70}, {660, 70},
              open ? Term("Unlocked") + " " + DateText(engine::DateTime{found->unlockedTicks})
                   : Term("Locked"),
              34, engine::TextAlign::MiddleLeft, look.body)
            .GetText()
            ->bold = false;
    }
}

void ShowSavedGameChooser(engine::Engine& engine, SavedGameChoice choice) {
    const Look& look = CurrentLook();
    const SceneObject panel = Overlay(engine, Term(choice.title), "icon_saves", Teal);
    // The listeners run long after this function has returned, so they share ownership of the
    // choice. The title is read above because the move empties the original.
    auto shared = std::make_shared<SavedGameChoice>(std::move(choice));
    engine::Engine* e = &engine;
    // Closing without a choice tells the caller so.
    if (engine::Button* close =
            panel.FindChild(AndroidBackButtonCtrl::OverlayCloseName).GetButton()) {
        // Placed ahead of the listener Overlay gave the button, so the caller is told before the
        // screen is destroyed.
        close->listeners.insert(close->listeners.begin(), [shared] {
            if (shared->done) {
                shared->done(clients::SelectUIStatus::UserClosedUI, {});
            }
        });
    }
    // Picking destroys the screen directly and not through Close, so UserClosedUI is not reported
    // as well. The screen goes before done is called, since destroying by name afterwards would
    // also remove a screen that done had put up.
    const auto pick = [e, shared](const clients::SavedGameMetadata& game) {
        if (const SceneObject screen = e->Find(ServicesScreenName)) {
            screen.Destroy();
        }
        if (shared->done) {
            shared->done(clients::SelectUIStatus::SavedGameSelected, game);
        }
    };
    size_t row = 0;
    const size_t shown = std::min<size_t>(shared->games.size(), shared->maxEntries);
    for (; row < shown; ++row) {
        // A copy, because the button's listener keeps its own game.
        const clients::SavedGameMetadata game = shared->games[row];
        const float y = RowsTop - static_cast<float>(row) * RowHeight * 1.4f;
        const std::string n = std::to_string(row + 1);
        // Room beside the game for "Delete" in the longest of the six languages.
        const float width = shared->allowDelete ? 560 : 820;
        Button(
            engine, panel, "SavedGame_" + n, {40, y}, {width, RowHeight}, SavedGameText(game),
            look.raised, [pick, game] { pick(game); }, 34, look.raisedInk);
        // Both layouts end at the same right edge: 40 + 820 and 620 + 240 are both 860.
        if (shared->allowDelete) {
            Button(
                engine, panel, "DeleteSavedGame_" + n, {620, y}, {240, RowHeight}, Term("Delete"),
                Red,
                [shared, game] {
                    // Nothing on the screen changes here and done is not called; the row
                    // disappears when the remove callback brings up a fresh chooser.
                    if (shared->remove) {
                        shared->remove(game.fileName);
                    }
                },
                36);
        }
    }
    if (shown == 0) {
        Label(engine, panel, "NoSavedGames", {0, RowsTop}, {PanelWidth, RowHeight},
              Term("No Saved Games"), 44, engine::TextAlign::MiddleCenter, look.body);
        // The message takes the first row, so the new-game button moves to the second.
        row = 1;
    }
    // Counts all the games, not just those shown. With a maximum of 5, four games leave the button
    // in the fifth row and five games leave it out.
    if (shared->allowCreate && shared->games.size() < shared->maxEntries) {
        const float y = RowsTop - static_cast<float>(row) * RowHeight * 1.4f;
        // A new game is reported as SavedGameSelected with default metadata; the receiver has to
        // tell it from an existing game by that.
        Button(engine, panel, "NewSavedGame", {40, y}, {820, RowHeight}, Term("New Saved Game"),
               Amber, [pick] { pick(clients::SavedGameMetadata{}); }, 44, {0.22f, 0.24f, 0.3f, 1});
    }
}

void UseGameScreens(engine::Engine& engine, clients::AccountClient& account) {
    // The callbacks keep plain pointers, so the engine and the account must outlive them and any
    // load still under way.
    engine::Engine* e = &engine;
    clients::AccountClient* s = &account;
    clients::AccountScreens screens;
    screens.leaderboard = [e, s](const std::string& leaderboardId) {
        s->LoadLeaderboard(leaderboardId, [e](std::vector<clients::LeaderboardEntry> list) {
            ShowLeaderboardScreen(*e, list);
        });
    };
    screens.achievements = [e, s] {
        s->LoadAchievements(
            [e](std::vector<clients::AchievementEntry> list) { ShowAchievementsScreen(*e, list); });
    };
    // The chooser lists the games afresh after each deletion.
    auto open = std::make_shared<std::function<void(SavedGameChoice)>>();
    *open = [e, s, weak = std::weak_ptr(open)](SavedGameChoice choice) {
        // The function holds only a weak pointer to itself; a shared one would be a cycle that is
        // never freed.
        s->LoadSavedGames(
            [e, s, weak, choice](std::vector<clients::SavedGameMetadata> games) mutable {
                choice.games = std::move(games);
                // The choice is captured before remove is assigned, so repeated deletions do not
                // nest one callback inside another. Its list of games is out of date by then, but
                // the next load replaces it.
                choice.remove = [s, weak, choice](const std::string& fileName) {
                    // The result is ignored: the list is loaded again whether or not the deletion
                    // worked. The old chooser is replaced without calling done, which passes on to
                    // the new one with the choice.
                    s->DeleteSavedGame(fileName, [weak, choice](bool) {
                        if (auto again = weak.lock()) {
                            (*again)(choice);
                        }
                    });
                };
                ShowSavedGameChooser(*e, std::move(choice));
            });
    };
    // This callback holds the lasting shared reference to open; once it is released, weak.lock()
    // fails and a late deletion no longer reopens the chooser. The games and remove left empty
    // here are filled in on each load.
    screens.selectSavedGame = [open](const std::string& title, unsigned maxEntries,
                                     bool allowCreate, bool allowDelete,
                                     clients::GameServicesClient::SelectCallback callback) {
        (*open)(SavedGameChoice{
            title, maxEntries, allowCreate, allowDelete, {}, std::move(callback), {}});
    };
    account.SetScreens(std::move(screens));
}

}  // namespace vemo
