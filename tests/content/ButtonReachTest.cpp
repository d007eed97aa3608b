// Every button a player sees can be pressed: on every screen the game
// ships, with the house banner in its strip at the foot of the screen (as in
// every session that starts at the title), each enabled button drawn there
// is what a press at its own centre reaches, both with no dialog open and
// with each of its dialogs and panels shown in turn.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/desktop/HouseAds.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/NullBackend.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Services.h"
#include "screens/RegisterGame.h"
#include "services/Controller.h"

namespace vemo {
namespace {

namespace fs = std::filesystem;
using engine::SceneObject;

class ButtonsInReach : public ::testing::Test {
protected:
    void SetUp() override {
        VemoData::ResetRuntimeState();
        engine::Resources::SetRoot(fs::path(VEMO_SOURCE_DIR) / "content");
        RegisterGameBehaviours(engine);
        RegisterServiceBehaviours(engine);
    }

    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            clock.Advance(1.0 / 60);
            engine.RunFrame(1.0 / 60);
        }
    }

    // The banner as the title screen puts it up: full width, at the bottom.
    void ShowBanner() {
        banner = ads.CreateBannerView("banner", clients::AdSize::SmartBanner(),
                                      clients::AdPosition::Bottom);
        banner->LoadAd(clients::AdRequest::Plain());
        banner->Show();
        Run(0.1);
        ASSERT_TRUE(engine.Find("HouseBanner_1"));
    }

    std::string Describe(const std::vector<SceneObject>& hidden) {
        std::string out;
        for (const SceneObject& button : hidden) {
            const engine::CanvasRect r = button.CanvasBounds();
            const SceneObject hit = engine.HitTest({r.x + r.width / 2, r.y + r.height / 2});
            out += " \"" + button.Name() + "\" (under \"" + (hit ? hit.Name() : "nothing") + "\")";
        }
        return out;
    }

    // Buttons a press reaches whose rectangle runs into the banner's strip.
    std::string UnderTheStrip() {
        const engine::CanvasRect strip = engine.Find("HouseBanner_1").CanvasBounds();
        std::string out;
        for (const SceneObject& o : engine.FocusOrder()) {
            const engine::CanvasRect r = o.CanvasBounds();
            if (o.GetButton() != nullptr && r.y + r.height > strip.y) {
                out += " \"" + o.Name() + "\"";
            }
        }
        return out;
    }

    engine::ManualClock clock;
    engine::MemoryPreferenceStore store;
    engine::ScopedServices scoped{&clock, &store};
    engine::NullBackend backend;
    engine::Engine engine{backend, clock};
    clients::desktop::HouseAds ads{engine, {}};
    std::unique_ptr<clients::BannerView> banner;
};

// Shows `group` and every group above it, as opening that dialog does.
void ShowWithAncestors(SceneObject object) {
    for (SceneObject o = object; o; o = o.Parent()) {
        if (engine::UIGroup* g = o.GetGroup()) {
            g->alpha = 1;
            g->input = true;
        }
        if (o.LocalScale().x == 0) {
            o.SetLocalScale({1, 1, 1});  // a dialog that pops in from nothing
        }
    }
}

TEST_F(ButtonsInReach, EveryShownButtonIsTheTopHitAtItsCentreInEveryDialogState) {
    std::vector<std::string> scenes;
    for (const auto& entry : fs::directory_iterator(fs::path(VEMO_SOURCE_DIR) / "content/scenes")) {
        if (entry.path().extension() == ".json") {
            scenes.push_back(entry.path().stem().string());
        }
    }
    ASSERT_GE(scenes.size(), 5u);
    ShowBanner();
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(engine.LoadScene(scene));
        Run(1.5);
        ASSERT_EQ(engine.ActiveSceneName(), scene) << engine.LastLoadError();
        ASSERT_TRUE(engine.Find("HouseBanner_1")) << "the banner stays over every screen";
        // The dialogs and panels of the screen: groups with buttons in them.
        std::vector<SceneObject> groups;
        std::vector<std::pair<engine::UIGroup*, engine::UIGroup>> saved;
        for (const SceneObject& root : engine.Roots()) {
            for (const SceneObject& g : root.FindInChildren(engine::ComponentKind::UIGroup, true)) {
                saved.emplace_back(g.GetGroup(), *g.GetGroup());
                if (!g.FindInChildren(engine::ComponentKind::Button, true).empty()) {
                    groups.push_back(g);
                }
            }
        }
        const auto hideAll = [&] {
            for (const SceneObject& g : groups) {
                *g.GetGroup() = engine::UIGroup{0, false};
            }
        };
        hideAll();
        const std::vector<SceneObject> bare = engine.HiddenButtons();
        EXPECT_TRUE(bare.empty()) << scene << " with no dialog open:" << Describe(bare);
        EXPECT_EQ(UnderTheStrip(), "") << scene << " with no dialog open";
        for (const SceneObject& group : groups) {
            hideAll();
            ShowWithAncestors(group);
            const std::vector<SceneObject> hidden = engine.HiddenButtons(group);
            EXPECT_TRUE(hidden.empty())
                << scene << " with \"" << group.Name() << "\" shown:" << Describe(hidden);
            EXPECT_EQ(UnderTheStrip(), "") << scene << " with \"" << group.Name() << "\" shown";
        }
        for (auto& [g, state] : saved) {
            *g = state;
        }
    }
}

}  // namespace
}  // namespace vemo
