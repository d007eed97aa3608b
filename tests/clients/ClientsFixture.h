// A clean stage for the client tests: an empty main-thread queue, a stepped
// clock, an in-memory preference store and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/Services.h"

namespace vemo::clients {

class ClientsFixture : public ::testing::Test {
protected:
    ClientsFixture() {
        engine::MainThreadQueue::Main().Clear();
        previousSink =
            engine::SetLogSink([this](std::string_view line) { logLines.emplace_back(line); });
    }
    ~ClientsFixture() override {
        engine::MainThreadQueue::Main().Clear();
        engine::SetLogSink(previousSink);
    }

    // One frame's start: runs what was posted before it.
    static size_t Drain() { return engine::MainThreadQueue::Main().RunPending(); }
    static void DrainTimes(int frames) {
        for (int i = 0; i < frames; ++i) {
            Drain();
        }
    }

    engine::MemoryPreferenceStore store;
    engine::ManualClock clock{engine::DateTime::FromCivil(2026, 5, 2, 18, 0, 0)};
    engine::ScopedServices services{&clock, &store};
    engine::LogSink previousSink;
    std::vector<std::string> logLines;
};

}  // namespace vemo::clients
