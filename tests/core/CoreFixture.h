// A clean game state for every test: an empty in-memory save store, a manual
// clock pinned to a known date, and the shared runtime state at its start.
#pragma once

#include <gtest/gtest.h>

#include "core/VemoData.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/Services.h"

namespace vemo {

class CoreFixture : public ::testing::Test {
protected:
    CoreFixture() { VemoData::ResetRuntimeState(); }
    ~CoreFixture() override { VemoData::ResetRuntimeState(); }

    engine::MemoryPreferenceStore store;
    engine::ManualClock clock{engine::DateTime::FromCivil(2026, 3, 14, 9, 30, 0)};
    engine::ScopedServices services{&clock, &store};
};

}  // namespace vemo
