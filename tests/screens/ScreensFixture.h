// A clean game state for the screen tests: an empty in-memory save store, a
// stepped clock pinned to a known date, the shared runtime state at its
// start, and the fake service clients installed.
#pragma once

#include <gtest/gtest.h>

#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/fakes/FakeAnalyticsClient.h"
#include "platform/clients/fakes/FakeGameServicesClient.h"
#include "platform/clients/fakes/FakeMobileAdsClient.h"
#include "platform/clients/fakes/FakeShareSheet.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/Services.h"

namespace vemo {

class ScreensFixture : public ::testing::Test {
protected:
    ScreensFixture() {
        VemoData::ResetRuntimeState();
        engine::MainThreadQueue::Main().Clear();
    }
    ~ScreensFixture() override {
        engine::MainThreadQueue::Main().Clear();
        VemoData::ResetRuntimeState();
    }

    engine::MemoryPreferenceStore store;
    engine::ManualClock clock{engine::DateTime::FromCivil(2026, 3, 14, 9, 30, 0)};
    engine::ScopedServices services{&clock, &store};

    clients::fakes::FakeGameServicesClient gameServices;
    clients::fakes::FakeMobileAdsClient ads;
    clients::fakes::FakeAnalyticsClient analytics;
    clients::fakes::FakeShareSheet share;
    clients::ScopedClients installed{{&gameServices, &ads, &analytics, &share}};
};

}  // namespace vemo
