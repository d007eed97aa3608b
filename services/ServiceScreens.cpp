#include "services/ServiceScreens.h"

#include <algorithm>
#include <memory>

#include "GPGIDs.h"
#include "platform/clients/Localization.h"
#include "platform/engine/Engine.h"
#include "screens/LocalizedText.h"

namespace vemo {

using engine::SceneObject;

namespace {

constexpr float PanelX = 90, PanelY = -240, PanelWidth = 900, PanelHeight = 1440;
constexpr float RowHeight = 110, RowsTop = -170;

std::string Term(std::string_view key) {
    return clients::Localization::Main().GetTranslation(key);
}

std::string Language() {
    return LocalizedText::LanguageCode(clients::Localization::Main().CurrentLanguage());
}

SceneObject Label(engine::Engine& engine, SceneObject parent, const std::string& name,
                  engine::Vector2 position, engine::Vector2 size, const std::string& text,
                  float fontSize, engine::TextAlign align,
                  engine::Color color = {0.2f, 0.2f, 0.25f, 1}) {
    const SceneObject object = engine.CreateObject(name, parent);
    object.SetAnchoredPosition(position);
    object.SetSize(size);
    engine::Text& t = object.AddText();
    t.text = text;
    t.fontSize = fontSize;
    t.align = align;
    t.color = color;
    t.language = Language();
    return object;
}

SceneObject Button(engine::Engine& engine, SceneObject parent, const std::string& name,
                   engine::Vector2 position, engine::Vector2 size, const std::string& text,
                   engine::Color color, std::function<void()> click, float fontSize = 44) {
    const SceneObject object = engine.CreateObject(name, parent);
    object.SetAnchoredPosition(position);
    object.SetSize(size);
    object.AddImage().color = color;
    object.AddButton().listeners.push_back(std::move(click));
    Label(engine, object, name + "Text", {0, 0}, size, text, fontSize,
          engine::TextAlign::MiddleCenter, {1, 1, 1, 1});
    return object;
}

// The dimmed overlay, its panel and title; returns the panel.
SceneObject Overlay(engine::Engine& engine, const std::string& title) {
    if (const SceneObject old = engine.Find(ServicesScreenName)) {
        old.Destroy();
    }
    const SceneObject root = engine.CreateObject(ServicesScreenName);
    root.KeepAcrossLoads();
    root.SetRootOrder(1000);
    root.SetSize({1080, 1920});
    root.AddImage().color = {0, 0, 0, 0.6f};  // catches every press below it
    const SceneObject panel = engine.CreateObject("ServicesPanel", root);
    panel.SetAnchoredPosition({PanelX, PanelY});
    panel.SetSize({PanelWidth, PanelHeight});
    engine::Image& back = panel.AddImage();
    back.color = {0.97f, 0.97f, 0.98f, 1};
    back.catchInput = true;
    Label(engine, panel, "ServicesTitle", {0, -30}, {PanelWidth, 110}, title, 60,
          engine::TextAlign::MiddleCenter)
        .GetText()
        ->bold = true;
    engine::Engine* e = &engine;
    Button(engine, panel, "ServicesClose", {250, -(PanelHeight - 150)}, {400, 110}, Term("Close"),
           {0.25f, 0.5f, 0.8f, 1}, [e] {
               if (const SceneObject screen = e->Find(ServicesScreenName)) {
                   screen.Destroy();
               }
           });
    return panel;
}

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
    return text.substr(0, 10) + " " + text.substr(11, 5);
}

}  // namespace

void ShowLeaderboardScreen(engine::Engine& engine,
                           const std::vector<clients::LeaderboardEntry>& entries) {
    const SceneObject panel = Overlay(engine, Term("Leaderboard"));
    if (entries.empty()) {
        Label(engine, panel, "NoScores", {0, RowsTop}, {PanelWidth, RowHeight}, Term("No Scores"),
              44, engine::TextAlign::MiddleCenter);
        return;
    }
    const size_t rows = std::min<size_t>(entries.size(), 10);
    for (size_t i = 0; i < rows; ++i) {
        const auto& entry = entries[i];
        const float y = RowsTop - static_cast<float>(i) * RowHeight;
        const std::string n = std::to_string(i + 1);
        const engine::Color color =
            entry.self ? engine::Color{0.85f, 0.45f, 0.1f, 1} : engine::Color{0.2f, 0.2f, 0.25f, 1};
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
    const SceneObject panel = Overlay(engine, Term("Achievements"));
    const char* ids[] = {GPGIDs::achievement_clear_100_levels, GPGIDs::achievement_clear_200_levels,
                         GPGIDs::achievement_clear_300_levels, GPGIDs::achievement_clear_400_levels,
                         GPGIDs::achievement_clear_500_levels};
    for (int i = 0; i < 5; ++i) {
        const auto found = std::find_if(unlocked.begin(), unlocked.end(),
                                        [&](const auto& a) { return a.id == ids[i]; });
        const bool open = found != unlocked.end();
        const float y = RowsTop - static_cast<float>(i) * RowHeight * 1.6f;
        const std::string n = std::to_string(i + 1);
        Label(engine, panel, "Achievement_" + n, {60, y}, {780, RowHeight},
              Term(AchievementTerm(ids[i])), 48, engine::TextAlign::MiddleLeft,
              open ? engine::Color{0.15f, 0.55f, 0.25f, 1} : engine::Color{0.55f, 0.55f, 0.6f, 1});
        Label(engine, panel, "AchievementState_" + n, {60, y - 70}, {780, 70},
              open ? Term("Unlocked") + " " + DateText(engine::DateTime{found->unlockedTicks})
                   : Term("Locked"),
              34, engine::TextAlign::MiddleLeft, {0.45f, 0.45f, 0.5f, 1});
    }
}

void ShowSavedGameChooser(engine::Engine& engine, SavedGameChoice choice) {
    const SceneObject panel = Overlay(engine, Term(choice.title));
    auto shared = std::make_shared<SavedGameChoice>(std::move(choice));
    engine::Engine* e = &engine;
    // Closing without a choice tells the caller so.
    if (engine::Button* close = panel.FindChild("ServicesClose").GetButton()) {
        close->listeners.insert(close->listeners.begin(), [shared] {
            if (shared->done) {
                shared->done(clients::SelectUIStatus::UserClosedUI, {});
            }
        });
    }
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
        const clients::SavedGameMetadata game = shared->games[row];
        const float y = RowsTop - static_cast<float>(row) * RowHeight * 1.4f;
        const std::string n = std::to_string(row + 1);
        const float width = shared->allowDelete ? 600 : 820;
        Button(
            engine, panel, "SavedGame_" + n, {40, y}, {width, RowHeight},
            game.fileName + "  " + DateText(game.lastModifiedTimestamp), {0.3f, 0.6f, 0.45f, 1},
            [pick, game] { pick(game); }, 34);
        if (shared->allowDelete) {
            Button(engine, panel, "DeleteSavedGame_" + n, {660, y}, {200, RowHeight},
                   Term("Delete"), {0.8f, 0.3f, 0.3f, 1}, [shared, game] {
                       if (shared->remove) {
                           shared->remove(game.fileName);
                       }
                   });
        }
    }
    if (shown == 0) {
        Label(engine, panel, "NoSavedGames", {0, RowsTop}, {PanelWidth, RowHeight},
              Term("No Saved Games"), 44, engine::TextAlign::MiddleCenter);
        row = 1;
    }
    if (shared->allowCreate && shared->games.size() < shared->maxEntries) {
        const float y = RowsTop - static_cast<float>(row) * RowHeight * 1.4f;
        Button(engine, panel, "NewSavedGame", {40, y}, {820, RowHeight}, Term("New Saved Game"),
               {0.25f, 0.5f, 0.8f, 1}, [pick] { pick(clients::SavedGameMetadata{}); });
    }
}

void UseGameScreens(engine::Engine& engine, clients::AccountClient& account) {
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
        s->LoadSavedGames(
            [e, s, weak, choice](std::vector<clients::SavedGameMetadata> games) mutable {
                choice.games = std::move(games);
                choice.remove = [s, weak, choice](const std::string& fileName) {
                    s->DeleteSavedGame(fileName, [weak, choice](bool) {
                        if (auto again = weak.lock()) {
                            (*again)(choice);
                        }
                    });
                };
                ShowSavedGameChooser(*e, std::move(choice));
            });
    };
    screens.selectSavedGame = [open](const std::string& title, unsigned maxEntries,
                                     bool allowCreate, bool allowDelete,
                                     clients::GameServicesClient::SelectCallback callback) {
        (*open)(SavedGameChoice{
            title, maxEntries, allowCreate, allowDelete, {}, std::move(callback), {}});
    };
    account.SetScreens(std::move(screens));
}

}  // namespace vemo
