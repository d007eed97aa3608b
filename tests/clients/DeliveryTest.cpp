// When fake clients deliver: only while the main-thread queue is drained,
// never from inside the call, at the scripted drain or clock time, and never
// after the fake is gone.
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/clients/fakes/FakeGameServicesClient.h"
#include "platform/clients/fakes/FakeScheduler.h"
#include "tests/clients/ClientsFixture.h"

namespace vemo::clients {
namespace {

using fakes::Delivery;
using fakes::FakeGameServicesClient;
using fakes::FakeScheduler;

class DeliveryTest : public ClientsFixture {};

TEST_F(DeliveryTest, CallbackArrivesOnlyWhenTheQueueIsDrained) {
    FakeGameServicesClient client;
    client.Initialize(GameServicesConfiguration::Builder().EnableSavedGames().Build());
    client.Activate();

    int calls = 0;
    // Stays true until Authenticate has returned, so a callback run from inside it would be
    // caught.
    bool insideCall = true;
    client.Authenticate([&](bool success) {
        EXPECT_FALSE(insideCall) << "delivered from inside Authenticate";
        EXPECT_TRUE(success);
        ++calls;
    });
    insideCall = false;
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(client.IsAuthenticated()) << "sign-in takes effect only with its callback";

    Drain();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(client.IsAuthenticated());
    Drain();
    EXPECT_EQ(calls, 1) << "delivered exactly once";
}

// The queue catches what a callback throws, writes it to the log and goes on, so one bad answer
// does not lose those queued behind it.
TEST_F(DeliveryTest, ACallbackThatFailsCostsNoOtherCallbackItsDelivery) {
    std::vector<int> ran;
    auto& queue = engine::MainThreadQueue::Main();
    queue.Post([&] { ran.push_back(1); });
    queue.Post([] { throw std::runtime_error("saved game unreadable"); });
    queue.Post([&] { ran.push_back(3); });
    // The failed callback counts as run, so three and not two.
    EXPECT_EQ(Drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_TRUE(queue.Empty());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("saved game unreadable"), std::string::npos);
}

TEST_F(DeliveryTest, CallMadeFromACallbackIsAnsweredOnALaterDrainNotReentrantly) {
    FakeGameServicesClient client;
    client.Initialize(GameServicesConfiguration::Builder().EnableSavedGames().Build());
    client.Activate();
    // Signs in directly, which leaves no sign-in callback to take up a drain.
    client.SetSignedIn(true);

    std::vector<std::string> steps;
    bool inOpenCallback = false;
    client.OpenWithAutomaticConflictResolution(
        "SavedGame", DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
        [&](SavedGameRequestStatus status, const SavedGameMetadata& game) {
            ASSERT_EQ(status, SavedGameRequestStatus::Success);
            // Brackets the callback's body: an answer given while this is set would be nested
            // inside the open callback.
            inOpenCallback = true;
            steps.push_back("opened");
            // The read is asked for while the queue is being drained. Its answer is posted behind
            // the current batch, so it needs a second drain.
            client.ReadBinaryData(game, [&](SavedGameRequestStatus, const std::vector<uint8_t>&) {
                EXPECT_FALSE(inOpenCallback) << "read answered inside the open callback";
                steps.push_back("read");
            });
            inOpenCallback = false;
        });

    Drain();
    EXPECT_EQ(steps, std::vector<std::string>{"opened"});
    Drain();
    EXPECT_EQ(steps, (std::vector<std::string>{"opened", "read"}));
}

TEST_F(DeliveryTest, ScriptedDelaysCountDrainsOrClockTime) {
    struct Case {
        const char* name;
        Delivery when;
        double secondsPerFrame;
        // The clock moves before each drain: at 0.25 s a frame 1.0 s is reached on frame 4, and at
        // 0.3 s frame 3 is only at 0.9 s, so it is frame 4 again, at 1.2 s.
        int expectedFrame;  // the drain (1-based) that delivers
    };
    const Case cases[] = {
        {"next drain", Delivery::NextDrain(), 0.0, 1},
        {"third drain", Delivery::AfterDrains(3), 0.0, 3},
        {"zero drains counts as one", Delivery::AfterDrains(0), 0.0, 1},
        {"1.0 s at 0.25 s a frame", Delivery::AfterSeconds(1.0), 0.25, 4},
        {"1.0 s at 0.3 s a frame", Delivery::AfterSeconds(1.0), 0.3, 4},
        {"zero seconds is the next drain", Delivery::AfterSeconds(0.0), 0.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what an earlier case may have left in the shared queue.
        engine::MainThreadQueue::Main().Clear();
        FakeScheduler scheduler;
        int deliveredAt = 0;
        int frame = 0;
        scheduler.Schedule(c.when, [&] { deliveredAt = frame; });
        // 0 means not yet delivered, since frames count from 1; ten frames end the wait if nothing
        // comes.
        while (frame < 10 && deliveredAt == 0) {
            clock.Advance(c.secondsPerFrame);
            ++frame;
            Drain();
        }
        EXPECT_EQ(deliveredAt, c.expectedFrame);
        EXPECT_EQ(scheduler.PendingCount(), 0u);
    }
}

TEST_F(DeliveryTest, TimedDeliveryWaitsForTheClockNotForDrains) {
    FakeScheduler scheduler;
    bool delivered = false;
    scheduler.Schedule(Delivery::AfterSeconds(2.0), [&] { delivered = true; });
    // The manual clock stands still, so fifty drains amount to zero seconds.
    DrainTimes(50);
    EXPECT_FALSE(delivered) << "no time passed";
    // Reaching the due time exactly is enough.
    clock.Advance(2.0);
    Drain();
    EXPECT_TRUE(delivered);
}

TEST_F(DeliveryTest, HeldDeliveriesWaitForReleaseAndKeepTheirOrder) {
    FakeScheduler scheduler;
    std::vector<int> order;
    scheduler.Schedule(Delivery::Held(), [&] { order.push_back(1); });
    scheduler.Schedule(Delivery::Held(), [&] { order.push_back(2); });
    DrainTimes(5);
    EXPECT_TRUE(order.empty());
    // A held delivery counts as pending too; both are gone from that count once they have run.
    EXPECT_EQ(scheduler.HeldCount(), 2u);
    EXPECT_EQ(scheduler.PendingCount(), 2u);

    EXPECT_EQ(scheduler.ReleaseHeld(), 2u);
    EXPECT_TRUE(order.empty()) << "a release posts; it does not run";
    Drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(scheduler.PendingCount(), 0u);
}

// Two answers are outstanding when the client dies, one due at the next drain and one at the
// third. Five drains go past both, so either would have shown up in the count.
TEST_F(DeliveryTest, NothingIsDeliveredAfterTheFakeIsDestroyed) {
    int calls = 0;
    {
        auto client = std::make_unique<FakeGameServicesClient>();
        client->Initialize(GameServicesConfiguration::Builder().Build());
        client->Activate();
        client->Authenticate([&](bool) { ++calls; });
        // The script is set after the first call, so it applies to the second.
        client->signIns.Next(true, Delivery::AfterDrains(3));
        client->Authenticate([&](bool) { ++calls; });
    }
    DrainTimes(5);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace vemo::clients
