// A clean stage for the cloud-save tests: an empty in-memory save store with
// the first-launch values, a stepped clock, the fake clients installed and a
// recording stand-in for the running game's scenes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FirstLaunch.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/GameServicesConfiguration.h"
#include "platform/clients/fakes/FakeAnalyticsClient.h"
#include "platform/clients/fakes/FakeGameServicesClient.h"
#include "platform/clients/fakes/FakeMobileAdsClient.h"
#include "platform/clients/fakes/FakeShareSheet.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/Services.h"
#include "services/SavedGames.h"

namespace vemo {

// Records what the cloud save did to the screens.
class RecordingHost final : public SavedGames::Host {
public:
    std::string scene = "Init";
    std::vector<std::string> actions;

    std::string ActiveScene() const override { return scene; }
    // The engine switches at the next frame, before later service results.
    void LoadScene(std::string_view name) override {
        actions.push_back("load " + std::string(name));
        scene = name;
    }
    void Send(std::string_view object, std::string_view operation) override {
        actions.push_back("send " + std::string(object) + " " + std::string(operation));
    }
    void ShowBanner() override { actions.emplace_back("banner"); }
    void Tell(std::string_view term) override { actions.push_back("tell " + std::string(term)); }
};

// The members do the installing and the constructor body only fills in state, so a derived fixture
// finds everything in place before its own members are built. Much of what is set here is shared
// by the whole process, which is why the destructor has to undo it.
class ServicesFixture : public ::testing::Test {
protected:
    ServicesFixture() {
        VemoData::ResetRuntimeState();
        // The queue is shared by all tests in the process; work left over from an earlier one
        // would otherwise run in this one.
        engine::MainThreadQueue::Main().Clear();
        // The sink captures this fixture, so the previous one is kept and put back before `log` is
        // destroyed.
        previousSink_ =
            engine::SetLogSink([this](std::string_view line) { log.emplace_back(line); });
        // Needs the store and the clock installed, which `services` has done by the time this body
        // runs.
        WriteFirstLaunchValues();
        VemoData::MarkLoaded(clock.Now());
        gameServices.Initialize(
            clients::GameServicesConfiguration::Builder().EnableSavedGames().Build());
        gameServices.Activate();
        gameServices.SetSignedIn(true);
        // SavedGames is a single shared instance, so the flags an earlier test left set are
        // cleared by hand.
        saved.isSaving = false;
        saved.SetLeaving(false);
        saved.SetHost(&host);
    }
    ~ServicesFixture() override {
        // The shared instance outlives this fixture; without this it would keep a pointer to a
        // destroyed host.
        saved.SetHost(nullptr);
        saved.SetLeaving(false);
        // Posted work may refer to this test's objects, so it is dropped while they still exist.
        engine::MainThreadQueue::Main().Clear();
        engine::SetLogSink(previousSink_);
        VemoData::ResetRuntimeState();
    }

    // Runs frames' starts until nothing more is posted.
    static void Settle() {
        // The limit of 50 rounds keeps work that posts itself again from hanging the test.
        for (int i = 0; i < 50 && !engine::MainThreadQueue::Main().Empty(); ++i) {
            engine::MainThreadQueue::Main().RunPending();
        }
    }

    static std::vector<uint8_t> Bytes(std::string_view text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    static std::string Text(const std::vector<uint8_t>& bytes) {
        return std::string(bytes.begin(), bytes.end());
    }
    // The default of -1 tells a key that was never written from one that holds 0.
    static int Int(std::string_view key) { return SecurePlayerPrefs::GetInt(key, -1); }

    engine::MemoryPreferenceStore store;
    engine::ManualClock clock{engine::DateTime::FromCivil(2026, 5, 2, 18, 0, 0)};
    // Holds pointers to the two members above, so it must stay below them: it is built after them
    // and destroyed before them.
    engine::ScopedServices services{&clock, &store};

    clients::fakes::FakeGameServicesClient gameServices;
    clients::fakes::FakeMobileAdsClient ads;
    clients::fakes::FakeAnalyticsClient analytics;
    clients::fakes::FakeShareSheet share;
    // Declared after the four fakes for the same reason: they are taken out before they are
    // destroyed.
    clients::ScopedClients installed{{&gameServices, &ads, &analytics, &share}};

    RecordingHost host;
    SavedGames& saved = SavedGames::Instance();
    std::vector<std::string> log;

private:
    engine::LogSink previousSink_;
};

}  // namespace vemo
