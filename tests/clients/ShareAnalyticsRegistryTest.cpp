// The share sheet and analytics fakes, the share intent's checks, and the
// client registry.
#include "core/GameError.h"
#include "platform/clients/Clients.h"
#include "platform/clients/fakes/FakeAnalyticsClient.h"
#include "platform/clients/fakes/FakeGameServicesClient.h"
#include "platform/clients/fakes/FakeShareSheet.h"
#include "tests/clients/ClientsFixture.h"

namespace vemo::clients {
namespace {

using fakes::Delivery;
using fakes::FakeAnalyticsClient;
using fakes::FakeShareSheet;

class ShareAnalyticsRegistryTest : public ClientsFixture {};

// A complete, sound intent: action, text, stream and type, in that order. The tests share it as
// the good case.
ShareIntent ImageIntent() {
    return {std::string(ShareIntent::ACTION_SEND), "https://example.invalid/vemo",
            "file:///data/orvane_vemo.png", std::string(ShareIntent::TypePng)};
}

TEST_F(ShareAnalyticsRegistryTest, ShareIntentProblems) {
    struct Case {
        const char* name;
        ShareIntent intent;
        bool sound;
    };
    const Case cases[] = {
        {"image", ImageIntent(), true},
        {"text only",
         {std::string(ShareIntent::ACTION_SEND), "link", std::nullopt,
          std::string(ShareIntent::TypeText)},
         true},
        {"content URI",
         {std::string(ShareIntent::ACTION_SEND), "link", "content://provider/1.png", "image/png"},
         true},
        {"no action", {"", "link", std::nullopt, "text/plain"}, false},
        {"no type", {std::string(ShareIntent::ACTION_SEND), "link", std::nullopt, ""}, false},
        {"bare path stream",
         {std::string(ShareIntent::ACTION_SEND), "link", "/data/x.png", "image/png"},
         false},
        {"scheme without path",
         {std::string(ShareIntent::ACTION_SEND), "link", "file://", "image/png"},
         false},
    };
    for (const auto& c : cases) {
        // Problem returns something only when the intent is unsound, hence the negation.
        EXPECT_EQ(!c.intent.Problem().has_value(), c.sound) << c.name;
    }
    EXPECT_EQ(ImageIntent().StreamPath(), "/data/orvane_vemo.png");
}

TEST_F(ShareAnalyticsRegistryTest, ShareSheetRecordsAndAnswersAsScripted) {
    FakeShareSheet share;
    std::vector<bool> answers;
    auto note = [&](bool opened) { answers.push_back(opened); };
    share.StartChooser(ImageIntent(), "", note);
    // Applies to the next call only; the chooser started above keeps its default answer although
    // it hasn't been delivered yet.
    share.opens.Next(false, Delivery::AfterDrains(2));
    share.StartChooser(ImageIntent(), "Share", note);
    share.StartChooser({"", "x", std::nullopt, "text/plain"}, "", note);
    EXPECT_TRUE(answers.empty());
    Drain();
    // The answers come out of call order: the first drain brings the first call's true and the
    // false of the third, which has no action. The second call's scripted false waits for the
    // second drain.
    EXPECT_EQ(answers, (std::vector<bool>{true, false})) << "a bad intent never opens";
    Drain();
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));

    // The intent without an action is on record as well, though it was refused.
    ASSERT_EQ(share.Intents().size(), 3u);
    EXPECT_EQ(share.Intents()[0].intent.type, "image/png");
    EXPECT_EQ(share.Intents()[0].intent.stream, "file:///data/orvane_vemo.png");
    EXPECT_EQ(share.Intents()[1].chooserTitle, "Share");
}

TEST_F(ShareAnalyticsRegistryTest, AnalyticsHitsCarryTheirValuesAndTime) {
    FakeAnalyticsClient analytics;
    analytics.LogScreen("JOY 0~49");
    // Placed between the two screens, so the first hit has to carry no session start and the
    // second has to carry one.
    analytics.StartSession();
    clock.Advance(3.0);
    analytics.LogScreen("RELAX 50~99");
    analytics.LogEvent("Rewarded Video", "RELAX", "57", 0);

    ASSERT_EQ(analytics.Screens().size(), 2u);
    EXPECT_FALSE(analytics.Screens()[0].sessionStarted);
    EXPECT_TRUE(analytics.Screens()[1].sessionStarted);
    EXPECT_EQ(analytics.Screens()[1].screenName, "RELAX 50~99");
    EXPECT_DOUBLE_EQ(analytics.Screens()[1].time.seconds, 3.0);
    ASSERT_EQ(analytics.Events().size(), 1u);
    const auto& hit = analytics.Events()[0];
    EXPECT_EQ(hit.category, "Rewarded Video");
    EXPECT_EQ(hit.action, "RELAX");
    EXPECT_EQ(hit.label, "57");
    EXPECT_EQ(hit.value, 0);
}

TEST_F(ShareAnalyticsRegistryTest, RegistryRefusesMissingClientsAndRestoresScopes) {
    // With nothing installed, the getters throw instead of handing out a null reference.
    EXPECT_THROW(Clients::GameServices(), GameError);
    EXPECT_THROW(Clients::Ads(), GameError);
    EXPECT_THROW(Clients::Analytics(), GameError);
    EXPECT_THROW(Clients::Share(), GameError);

    // Declared outside the block, so the clients outlive the scope that registers their addresses.
    fakes::FakeGameServicesClient gameServices;
    FakeAnalyticsClient analytics;
    {
        // A null entry leaves that client missing: Share still throws inside the scope.
        ScopedClients scope({&gameServices, nullptr, &analytics, nullptr});
        EXPECT_EQ(&Clients::GameServices(), &gameServices);
        EXPECT_EQ(&Clients::Analytics(), &analytics);
        EXPECT_THROW(Clients::Share(), GameError);
    }
    // Installed gives the plain pointers, so the restored empty state can be checked without a
    // throw.
    EXPECT_EQ(Clients::Installed().gameServices, nullptr);
}

}  // namespace
}  // namespace vemo::clients
