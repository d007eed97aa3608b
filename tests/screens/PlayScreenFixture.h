// The real play screen ("Play" with the menu template) on the null back end,
// with the fake clients of ScreensFixture, a captured log and helpers that
// press buttons the way a player does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/RegisterBoard.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/NullBackend.h"
#include "screens/CloudSave.h"
#include "screens/ScreenBehaviours.h"
#include "tests/screens/ScreensFixture.h"

namespace vemo {

class PlayScreenFixture : public ScreensFixture {
protected:
    PlayScreenFixture() {
        previousSink_ =
            engine::SetLogSink([this](std::string_view line) { log.emplace_back(line); });
        RegisterBoardBehaviours(engine);
        RegisterScreenBehaviours(engine);
        // Screenshots (the photo button, a clear) go to the build tree, not
        // into whatever folder the tests were started from.
        const std::filesystem::path output =
            std::filesystem::path(VEMO_TEST_BINARY_DIR) / "screens-output";
        std::filesystem::create_directories(output);
        engine.SetDataFolder(output);
        gameServices.Initialize(clients::GameServicesConfiguration{});
        gameServices.Activate();
        syncs = 0;
        previousCloud_ = CloudSave::InstallSync([] { ++syncs; });
        // Today's daily bonus was offered already, unless a test says otherwise.
        SecurePlayerPrefs::SetInt(VemoData::LaunchDay, clock.Now().DayOfYear());
    }
    ~PlayScreenFixture() override {
        CloudSave::InstallSync(previousCloud_);
        engine::SetLogSink(previousSink_);
    }

    void Frames(int count, double dt = 1.0 / 60) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(dt);
            engine.RunFrame(dt);
        }
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    // Opens level `level` of JOY and lets the board slide in.
    void Open(int level) {
        SecurePlayerPrefs::SetInt(VemoData::CurrentJoyLevel, level);
        ASSERT_TRUE(engine.LoadScene("Play"));
        Frames(1);
        ASSERT_EQ(engine.ActiveSceneName(), "Play") << engine.LastLoadError();
        Seconds(1.5);
    }

    engine::SceneObject Find(const std::string& name) const {
        engine::SceneObject object = engine.Find(name);
        EXPECT_TRUE(object) << "no object " << name;
        return object;
    }
    float Alpha(const std::string& name) const {
        const engine::UIGroup* group = Find(name).GetGroup();
        return group ? group->alpha : -1;
    }
    bool Shown(const std::string& name) const {
        const engine::UIGroup* group = Find(name).GetGroup();
        return group && group->alpha == 1 && group->input;
    }
    std::string TextOf(const std::string& name) const {
        const engine::Text* text = Find(name).GetText();
        return text ? text->text : "";
    }
    // A press and a release in the middle of the object, as a finger would.
    void Click(const std::string& name) {
        const engine::CanvasRect r = Find(name).CanvasBounds();
        const float x = r.x + r.width / 2, y = r.y + r.height / 2;
        engine.HandleEvent({engine::InputEvent::Type::PointerDown, x, y});
        Frames(1);
        engine.HandleEvent({engine::InputEvent::Type::PointerUp, x, y});
        Frames(1);
    }
    int Hints() const { return SecurePlayerPrefs::GetInt(VemoData::NumHint, 0); }
    std::vector<std::string> PlayedClips() const {
        std::vector<std::string> clips;
        for (const auto& call : backend.sounds) {
            if (call.kind == engine::NullBackend::SoundCall::Kind::Play) {
                clips.push_back(call.clip);
            }
        }
        return clips;
    }

    static inline int syncs = 0;
    std::vector<std::string> log;
    engine::NullBackend backend;
    engine::Engine engine{backend, clock};

private:
    engine::LogSink previousSink_;
    CloudSave::Handler previousCloud_;
};

}  // namespace vemo
