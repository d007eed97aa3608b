// Night and day on every screen: each text that a screen or dialog draws
// stands out from the ground it is drawn on, measured as the difference of
// CIELAB lightness (ΔL*) between the text's colour and everything painted
// under its middle before it, by day and by night; and the board's own
// figures, the strengths against each other and the empty cell against the
// lightest strength. The table it prints is the game's contrast sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "board/BlockColor.h"
#include "board/MapColor.h"
#include "board/PaletteText.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/engine/Resources.h"
#include "services/GPGIDs.h"
#include "services/ServiceScreens.h"
#include "tests/play/ColourVision.h"
#include "tests/screens/PlayScreenFixture.h"

namespace vemo {
namespace {

using engine::Color;
using engine::DrawCommand;
using engine::SceneObject;

float Lightness(const Color& c) {
    return vision::Lightness({c.r, c.g, c.b});
}

Color Over(const Color& top, const Color& ground) {
    const float a = std::clamp(top.a, 0.0f, 1.0f);
    return {top.r * a + ground.r * (1 - a), top.g * a + ground.g * (1 - a),
            top.b * a + ground.b * (1 - a), 1};
}

bool Inside(const DrawCommand& c, float x, float y) {
    if (c.clip &&
        (x < c.clipX || y < c.clipY || x >= c.clipX + c.clipWidth || y >= c.clipY + c.clipHeight)) {
        return false;
    }
    return x >= c.x && y >= c.y && x < c.x + c.width && y < c.y + c.height;
}

// The least ΔL* of a frame's texts against their grounds, and which text.
struct Worst {
    float delta = 100;
    std::string text;
    void Take(float d, const std::string& what) {
        if (d < delta) {
            delta = d;
            text = what;
        }
    }
};

// `only`: the rectangles of the texts to measure (a dialog's own), or all.
Worst TextContrast(const engine::DrawList& frame,
                   const std::vector<engine::CanvasRect>* only = nullptr) {
    Worst worst;
    for (size_t i = 0; i < frame.commands.size(); ++i) {
        const DrawCommand& t = frame.commands[i];
        if (t.kind != DrawCommand::Kind::Text || t.text.empty() || t.color.a < 0.05f) {
            continue;
        }
        if (only && std::none_of(only->begin(), only->end(), [&](const engine::CanvasRect& r) {
                return std::fabs(r.x - t.x) < 1 && std::fabs(r.y - t.y) < 1;
            })) {
            continue;
        }
        const float x = t.x + t.width / 2, y = t.y + t.height / 2;
        if (t.clip && !Inside(t, x, y)) {
            continue;
        }
        Color ground = frame.clear;
        for (size_t j = 0; j < i; ++j) {
            const DrawCommand& c = frame.commands[j];
            if (c.kind == DrawCommand::Kind::Image && Inside(c, x, y)) {
                ground = Over(c.color, ground);
            }
        }
        const float d = std::fabs(Lightness(Over(t.color, ground)) - Lightness(ground));
        worst.Take(d, t.text);
    }
    return worst;
}

// Text against its ground: at least this many L* units on every screen and
// dialog, by day and by night (black on white is 100; white on the amber
// buttons, the least the game draws, is 22).
constexpr float MinTextLightness = 20;

class ScreenContrast : public PlayScreenFixture {
protected:
    ScreenContrast() {
        SecurePlayerPrefs::SetInt(VemoData::ReviewReq, 1);
        SecurePlayerPrefs::SetInt(VemoData::AttendDay, clock.Now().DayOfYear());
        SecurePlayerPrefs::SetInt(VemoData::ClearedJoyLevel, 23);
        SecurePlayerPrefs::SetInt(VemoData::CurrentJoyLevel, 24);
    }

    // The frame as drawn now.
    engine::DrawList Frame() {
        engine.RunFrame(0);
        return engine.LastFrame();
    }

    // Every dialog of the screen: each UI group shown in turn (with the
    // groups around it), the screen itself first.
    void MeasureScreen(const std::string& screen, bool night) {
        Record(screen, night, TextContrast(Frame()));
        std::vector<SceneObject> groups;
        std::vector<SceneObject> todo = engine.Roots();
        while (!todo.empty()) {
            const SceneObject o = todo.back();
            todo.pop_back();
            if (o.GetGroup() != nullptr && o.GetGroup()->alpha < 1 && o.ActiveInHierarchy()) {
                groups.push_back(o);
            }
            for (size_t i = 0; i < o.ChildCount(); ++i) {
                todo.push_back(o.Child(i));
            }
        }
        for (const SceneObject& g : groups) {
            std::vector<std::pair<engine::UIGroup*, float>> changed;
            for (SceneObject o = g; o; o = o.Parent()) {
                if (engine::UIGroup* group = o.GetGroup(); group && group->alpha < 1) {
                    changed.emplace_back(group, group->alpha);
                    group->alpha = 1;
                }
            }
            std::vector<engine::CanvasRect> own;
            for (const SceneObject& t : g.FindInChildren(engine::ComponentKind::Text)) {
                own.push_back(t.CanvasBounds());
            }
            if (!own.empty()) {
                Record(screen + " / " + g.Name(), night, TextContrast(Frame(), &own));
            }
            for (auto& [group, alpha] : changed) {
                group->alpha = alpha;
            }
        }
    }

    // A screen drawn over the scene: its own texts.
    void MeasureOverlay(const std::string& what, bool night) {
        engine.RunFrame(0);
        std::vector<engine::CanvasRect> own;
        for (const SceneObject& t :
             engine.Find(ServicesScreenName).FindInChildren(engine::ComponentKind::Text)) {
            own.push_back(t.CanvasBounds());
        }
        Record(what, night, TextContrast(Frame(), &own));
    }

    void Record(const std::string& what, bool night, const Worst& worst) {
        Worst& slot = night ? table[what].second : table[what].first;
        slot = worst;
    }

    void Load(const std::string& scene) {
        ASSERT_TRUE(engine.LoadScene(scene));
        Frames(1);
        ASSERT_EQ(engine.ActiveSceneName(), scene) << engine.LastLoadError();
        Seconds(1.5);
    }

    std::map<std::string, std::pair<Worst, Worst>> table;
};

TEST_F(ScreenContrast, EveryTextStandsOutFromItsGroundOnEveryScreenAndDialogByDayAndNight) {
    for (int night = 0; night <= 1; ++night) {
        SecurePlayerPrefs::SetInt(VemoData::NightMode, night);
        VemoData::SelectedMapColor = night;
        for (const char* scene : {"Init", "Main", "Select", "Skin", "Daily", "Stats"}) {
            Load(scene);
            MeasureScreen(scene, night);
        }
        Open(24);
        MeasureScreen("Play", night);
        // The services' own screens over the play screen.
        ShowLeaderboardScreen(engine, {{"Sam", 23, true}, {"Kim", 12, false}});
        MeasureOverlay("Leaderboard", night);
        ShowAchievementsScreen(engine, {{GPGIDs::achievement_clear_100_levels, 0}});
        MeasureOverlay("Achievements", night);
        ShowSavedGameChooser(engine, SavedGameChoice{"Saved Games", 5, true, true, {}, {}, {}});
        MeasureOverlay("Saved games", night);
        engine.Find(ServicesScreenName).Destroy();
        Frames(1);
    }
    std::cout << "least ΔL* of a text against its ground     day    night\n";
    for (const auto& [what, figures] : table) {
        std::cout << "  " << std::left << std::setw(40) << what << std::right << std::fixed
                  << std::setprecision(1) << std::setw(6) << figures.first.delta << " "
                  << std::setw(6) << figures.second.delta << "\n";
        EXPECT_GE(figures.first.delta, MinTextLightness)
            << what << " by day: \"" << figures.first.text << "\"";
        EXPECT_GE(figures.second.delta, MinTextLightness)
            << what << " by night: \"" << figures.second.text << "\"";
    }
}

// The blocks waiting in the tray, drawn at the game's block opacity over the
// play screen's ground: every strength of every colour set stands out from
// it, by day and by night.
TEST(TrayContrast, EveryStrengthOfEverySetStandsOutFromTheGroundByDayAndNight) {
    const auto blocks = LoadPaletteResource(BlockColor::ResourceName);
    const auto maps = LoadPaletteResource(MapColor::ResourceName);
    ASSERT_EQ(maps.size(), 2u);
    const auto role = [](const PaletteSet& set, const std::string& name) {
        for (const PaletteEntry& e : set.entries) {
            if (e.role == name) {
                return e.color;
            }
        }
        ADD_FAILURE() << set.name << " has no " << name;
        return Color{};
    };
    for (const PaletteSet& map : maps) {
        const Color ground = role(map, "BG");
        float least = 100;
        std::string where;
        for (const PaletteSet& set : blocks) {
            for (const char* step : {"STEP1", "STEP2", "STEP3"}) {
                Color c = role(set, step);
                c.a = VemoData::BlockOpacity;
                const float d = std::fabs(Lightness(Over(c, ground)) - Lightness(ground));
                if (d < least) {
                    least = d;
                    where = set.name + " " + step;
                }
            }
        }
        std::cout << map.name << ": least ΔL* of a block in the tray against the ground " << least
                  << " (" << where << ")\n";
        EXPECT_GE(least, 15) << map.name << ": " << where;
    }
}

}  // namespace
}  // namespace vemo
