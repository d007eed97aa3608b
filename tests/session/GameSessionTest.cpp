// The one session of the desktop and the web: what its constructor installs
// its destructor takes out, and a save store that cannot open is never a
// silent one. (The browser once passed no store and played on the engine's
// empty fallback: progress lost without a word.)
#include "app/session/GameSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/BoardHooks.h"
#include "core/SecurePlayerPrefs.h"
#include "core/VemoData.h"
#include "platform/clients/Clients.h"
#include "platform/clients/fakes/FakeAnalyticsClient.h"
#include "platform/clients/fakes/FakeGameServicesClient.h"
#include "platform/clients/fakes/FakeShareSheet.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/MemoryPreferenceStore.h"
#include "platform/engine/NullBackend.h"
#include "platform/engine/Services.h"
#include "screens/CloudSave.h"
#include "screens/PlayerAccount.h"
#include "screens/StoreNotice.h"
#include "services/ServiceWiring.h"

namespace vemo::app {
namespace {

// The services of a platform, over the fakes: what a session wires in.
class FakeServices final : public SessionServices {
public:
    // Only addresses of the members below are passed on. One fake fills both of the first two
    // places, so both see the same state.
    explicit FakeServices(engine::Engine& engine)
        : wiring(engine, {&gameServices, &gameServices, nullptr, &analytics, &share, {}}) {}
    void SignInDirectly() override { ++signIns; }
    void Finish() override { ++finishes; }

    clients::fakes::FakeGameServicesClient gameServices;
    clients::fakes::FakeAnalyticsClient analytics;
    clients::fakes::FakeShareSheet share;
    // Last of the clients' group, so it is built after the fakes it points to and destroyed before
    // them.
    ServiceWiring wiring;
    // Static because the session creates and owns this object: a test has no pointer to it, and
    // the counts can be read without one. The fixture sets them back to 0.
    static inline int signIns = 0;
    static inline int finishes = 0;
};

class Session : public ::testing::Test {
protected:
    Session() {
        // The queue and the runtime state are shared by the process, so each test starts by
        // clearing both.
        engine::MainThreadQueue::Main().Clear();
        VemoData::ResetRuntimeState();
        FakeServices::signIns = FakeServices::finishes = 0;
        settings.scene = "Demo";
    }
    ~Session() override { engine::MainThreadQueue::Main().Clear(); }

    // A null store stands for one that could not be opened; the text after it is the error that
    // goes with it. The services come from a factory because they need the engine, which the
    // session makes itself.
    std::unique_ptr<GameSession> Open(engine::PreferenceStore* store) {
        auto session = std::make_unique<GameSession>(
            GameSession::Parts{backend,
                               clock,
                               store,
                               "disk I/O error",
                               {},
                               7,
                               [](engine::Engine& e) { return std::make_unique<FakeServices>(e); }},
            settings);
        // The first frame runs here, so the tests can ask at once whether the opening scene came
        // up.
        session->Step(1.0 / 60);
        return session;
    }
    std::string NoticeShowing(GameSession& session) {
        const engine::SceneObject notice = session.Engine().Find("StoreNotice");
        const StoreNotice* behaviour = notice ? notice.GetBehaviour<StoreNotice>() : nullptr;
        // A missing notice gets a text of its own, so an expected "" proves that the notice is
        // there and has nothing to say.
        return behaviour ? behaviour->Showing() : "(no notice)";
    }

    // The sessions are locals of the tests and end before these members, which they use by
    // reference or pointer.
    engine::NullBackend backend;
    engine::ManualClock clock;
    engine::MemoryPreferenceStore disk;
    Settings settings;
};

TEST_F(Session, AStoreThatCannotOpenIsAStandInThatTellsThePlayer) {
    const struct {
        bool storeOpens;
        bool standIn;
        std::string told;
    } cases[] = {{true, false, ""}, {false, true, StoreNotice::UnsavedTerm}};
    for (const auto& c : cases) {
        // The count is static and would add up over the two cases; each must sign in exactly once.
        FakeServices::signIns = 0;
        auto session = Open(c.storeOpens ? &disk : nullptr);
        ASSERT_TRUE(session->Opened());
        EXPECT_EQ(session->StoreIsStandIn(), c.standIn);
        // Opening past the title screen writes the first-launch values; the
        // stand-in keeps them, reports them unsaved, and the player hears it.
        EXPECT_EQ(SecurePlayerPrefs::GetInt(VemoData::FirstLaunch, 0), 1);
        // Ten more frames give the notice time to appear, or to show that it stays empty.
        for (int i = 0; i < 10; ++i) {
            session->Step(1.0 / 60);
        }
        EXPECT_EQ(NoticeShowing(*session), c.told) << "store opens: " << c.storeOpens;
        EXPECT_EQ(FakeServices::signIns, 1);  // past the title screen
    }
}

TEST_F(Session, WhatTheConstructorInstalledTheDestructorTakesOut) {
    auto session = Open(&disk);
    ASSERT_TRUE(session->Opened());
    // Addresses are compared, so it is the very clock and store passed in that are installed, not
    // equal ones.
    EXPECT_EQ(&engine::GetClock(), &clock);
    EXPECT_EQ(&engine::Preferences(), &disk);
    EXPECT_NE(clients::Clients::Installed().gameServices, nullptr);
    EXPECT_EQ(PlayerAccount::Name(), "Player");
    session->Leave();
    // Checked while the session still exists: Leave finishes the services, not the destructor.
    EXPECT_EQ(FakeServices::finishes, 1);
    session.reset();
    // The getters still return something once the session is gone, but no longer the test's own
    // objects.
    EXPECT_NE(&engine::GetClock(), &clock);
    EXPECT_NE(&engine::Preferences(), &disk);
    const clients::ClientSet& left = clients::Clients::Installed();
    EXPECT_EQ(left.gameServices, nullptr);
    EXPECT_EQ(left.analytics, nullptr);
    EXPECT_EQ(left.share, nullptr);
    // With their hooks taken out these calls answer false rather than reach the destroyed
    // services.
    EXPECT_FALSE(CloudSave::Sync());
    EXPECT_FALSE(BoardHooks::ReportClear({}));
    EXPECT_EQ(PlayerAccount::Name(), "");
}

TEST_F(Session, AMissingOpeningSceneIsNamedAndNothingSignsIn) {
    // Must come before Open, which hands the settings to the session.
    settings.scene = "NoSuchScene";
    auto session = Open(&disk);
    // A missing scene is no exception: the session is built and can be stepped, and reports the
    // failure here.
    EXPECT_FALSE(session->Opened());
    EXPECT_EQ(FakeServices::signIns, 0);
}

}  // namespace
}  // namespace vemo::app
