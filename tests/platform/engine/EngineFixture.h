// A headless engine over the null back end with a stepped clock, the demo
// behaviours and a captured log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/DemoBehaviours.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/NullBackend.h"

namespace vemo::engine {

// Gives each test an engine driven by hand: no time passes on its clock unless a test runs frames.
// Input helpers funnel through Event, which steps one frame, so a Press and Release span two. Log
// lines are collected for Logged to search.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
        previousSink_ = SetLogSink([this](std::string_view line) { log.emplace_back(line); });
        MainThreadQueue::Main().Clear();
        RegisterDemoBehaviours(engine);
    }
    // Must put the old sink back here: log is destroyed before engine, so a line written during
    // engine teardown would otherwise land in a dead vector.
    ~EngineFixture() override { SetLogSink(previousSink_); }

    // Runs frames of `dt` seconds, advancing the clock with them.
    void Frames(int count, double dt = 1.0 / 60) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(dt);
            engine.RunFrame(dt);
        }
    }
    void LoadDemo() {
        // A true result only accepts the request; the frame below performs the load, and its
        // failure shows in LastLoadError.
        ASSERT_TRUE(engine.LoadScene("Demo"));
        Frames(1);
        ASSERT_EQ(engine.ActiveSceneName(), "Demo") << engine.LastLoadError();
    }
    void Press(float x, float y) { Event(InputEvent::Type::PointerDown, x, y); }
    void Move(float x, float y) { Event(InputEvent::Type::PointerMove, x, y); }
    void Release(float x, float y) { Event(InputEvent::Type::PointerUp, x, y); }
    void Event(InputEvent::Type type, float x = 0, float y = 0) {
        engine.HandleEvent(InputEvent{type, x, y});
        Frames(1);
    }
    bool Logged(const std::string& part) const {
        for (const auto& line : log) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    NullBackend backend;
    ManualClock clock;
    // Declared after backend and clock, so it is destroyed before them.
    Engine engine{backend, clock};
    std::vector<std::string> log;

private:
    LogSink previousSink_;
};

}  // namespace vemo::engine
