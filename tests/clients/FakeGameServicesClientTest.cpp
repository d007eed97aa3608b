// The scripted game-services fake: sign-in, reports and the saved-game
// operations behave like the services where game code depends on it, and
// every call is on record with its arguments and time.
#include <optional>

#include "platform/clients/fakes/FakeGameServicesClient.h"
#include "tests/clients/ClientsFixture.h"

namespace vemo::clients {
namespace {

using engine::TimeSpan;
using fakes::Delivery;
using fakes::FakeGameServicesClient;

// Copies the characters alone, with no closing zero, so "1:2" becomes three bytes. Tests compare
// saved data with it by full vector equality, where length counts as much as content.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

class FakeGameServicesTest : public ClientsFixture {
protected:
    // Leaves the client set up but signed out. A test that needs a player signed in has to call
    // SetSignedIn(true) itself; the first score report in the reports test relies on this start.
    FakeGameServicesTest() {
        // Without EnableSavedGames an open is answered with BadInputError, as the last part of
        // OpenFailuresAndSavedGamesNotEnabled shows with a client of its own.
        client.Initialize(GameServicesConfiguration::Builder().EnableSavedGames().Build());
        client.SetDebugLogEnabled(false);
        client.Activate();
    }

    // Opens a saved game and returns what the open handed back.
    std::pair<SavedGameRequestStatus, SavedGameMetadata> Open(const std::string& name) {
        // Empty until the callback has run, which tells an open that was never answered from one
        // that was answered with a failure.
        std::optional<std::pair<SavedGameRequestStatus, SavedGameMetadata>> result;
        // The callback writes to a local of this method, so the answer has to arrive in the one
        // Drain below. Script an open with a longer delay only in a test that calls the client
        // directly and keeps the result alive.
        client.OpenWithAutomaticConflictResolution(
            name, DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
            [&](SavedGameRequestStatus status, const SavedGameMetadata& game) {
                result.emplace(status, game);
            });
        Drain();
        EXPECT_TRUE(result.has_value()) << "open not answered on the next drain";
        // EXPECT is used above because ASSERT can't return from a function that has a value to
        // return. The fallback status keeps the caller running without reading an empty optional.
        return result.value_or(
            std::pair{SavedGameRequestStatus::InternalError, SavedGameMetadata{}});
    }

    // GoogleTest builds a new fixture for each test, so scripts, call records and saved games
    // don't carry over between tests. Within one test they do, which matters in the loops over
    // cases below.
    FakeGameServicesClient client;
};

TEST_F(FakeGameServicesTest, SignInFollowsItsScript) {
    struct Case {
        const char* name;
        bool scripted;
        Delivery when;
        // Counts the drain that brings the answer: 1 means the answer comes with the first drain
        // after the call.
        int drainsBeforeAnswer;
    };
    const Case cases[] = {
        {"success", true, Delivery::NextDrain(), 1},
        {"failure", false, Delivery::NextDrain(), 1},
        {"slow success", true, Delivery::AfterDrains(4), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "success" case leaves the client signed in. Without this reset, a later case could
        // pass its last check on the state of an earlier one.
        client.SetSignedIn(false);
        // The script has to be queued before the call that is to follow it.
        client.signIns.Next(c.scripted, c.when);
        std::optional<bool> answer;
        client.Authenticate([&](bool success) { answer = success; });
        // Runs all drains but the last. For "slow success" that is drains 1, 2 and 3, each without
        // an answer, and the Drain after the loop is the fourth. With a count of 1 the loop body
        // is skipped.
        for (int i = 1; i < c.drainsBeforeAnswer; ++i) {
            Drain();
            EXPECT_FALSE(answer.has_value()) << "answered early, at drain " << i;
        }
        Drain();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.scripted);
        EXPECT_EQ(client.IsAuthenticated(), c.scripted);
    }
    // The calls add up over the three cases, and the failed sign-in counts like the others.
    // SetSignedIn changes the state without being recorded as a sign-in.
    EXPECT_EQ(client.SignInCalls().size(), 3u);
}

TEST_F(FakeGameServicesTest, SignInBeforeSetUpFails) {
    // Has had neither Initialize nor Activate, unlike the fixture's client.
    FakeGameServicesClient fresh;
    std::optional<bool> answer;
    fresh.Authenticate([&](bool success) { answer = success; });
    Drain();
    // Comparing the optional itself checks two things at once: an empty optional is not equal to
    // false, so a callback that never ran fails here too.
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(fresh.IsAuthenticated());
}

TEST_F(FakeGameServicesTest, ReportsAreRecordedAlwaysAndSucceedOnlyWhileSignedIn) {
    std::vector<bool> results;
    auto note = [&](bool success) { results.push_back(success); };

    client.ReportScore(250, "leaderboard_cleared_level", note);  // signed out
    // Drained before signing in, so the first report is both made and answered while signed out.
    Drain();
    client.SetSignedIn(true);
    // Sets the two score reports apart in time; their records are expected at 0.0 and 5.0 seconds.
    clock.Advance(5.0);
    client.ReportScore(251, "leaderboard_cleared_level", note);
    client.ReportProgress("achievement_clear_200_levels", 100.0, note);
    // A script is taken at the call, not at delivery. Two reports are still waiting for their
    // drain here, yet they succeed, and only the report made after this line fails.
    client.reports.Next(false);
    client.ReportProgress("achievement_clear_100_levels", 100.0, note);  // scripted failure
    Drain();

    EXPECT_EQ(results, (std::vector<bool>{false, true, true, false}));
    // The refused report of 250 is on record beside the accepted 251. A record shows that the call
    // was made, not that it succeeded.
    ASSERT_EQ(client.ScoreReports().size(), 2u);
    EXPECT_EQ(client.ScoreReports()[0].score, 250);
    EXPECT_EQ(client.ScoreReports()[1].score, 251);
    EXPECT_EQ(client.ScoreReports()[1].leaderboardId, "leaderboard_cleared_level");
    EXPECT_DOUBLE_EQ(client.ScoreReports()[0].time.seconds, 0.0);
    EXPECT_DOUBLE_EQ(client.ScoreReports()[1].time.seconds, 5.0);
    ASSERT_EQ(client.ProgressReports().size(), 2u);
    EXPECT_EQ(client.ProgressReports()[0].achievementId, "achievement_clear_200_levels");
    EXPECT_DOUBLE_EQ(client.ProgressReports()[0].progress, 100.0);
    EXPECT_EQ(client.BestScore("leaderboard_cleared_level"), 251);
    // The report for 100 levels also carried a progress of 100.0, but it was scripted to fail, so
    // it unlocks nothing even though it is in ProgressReports.
    EXPECT_EQ(client.UnlockedAchievements(), std::set<std::string>{"achievement_clear_200_levels"});
}

// Runs signed out and without a drain: both screens are on record as soon as the call returns.
TEST_F(FakeGameServicesTest, ScreensAreRecorded) {
    client.ShowLeaderboardUI("leaderboard_cleared_level");
    client.ShowAchievementsUI();
    EXPECT_EQ(client.LeaderboardScreens(), std::vector<std::string>{"leaderboard_cleared_level"});
    EXPECT_EQ(client.AchievementScreens(), 1u);
}

TEST_F(FakeGameServicesTest, SavedGameRoundTripKeepsDataAndMetadata) {
    client.SetSignedIn(true);
    // This metadata is handed on to both the read and the commit. They need it marked as open,
    // which the failure test below checks by clearing that mark.
    auto [status, game] = Open("SavedGame");
    ASSERT_EQ(status, SavedGameRequestStatus::Success);
    EXPECT_EQ(game.fileName, "SavedGame");
    EXPECT_TRUE(game.isOpen);

    std::optional<std::vector<uint8_t>> read;
    client.ReadBinaryData(game, [&](SavedGameRequestStatus s, const std::vector<uint8_t>& data) {
        EXPECT_EQ(s, SavedGameRequestStatus::Success);
        read = data;
    });
    Drain();
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->empty()) << "a new saved game has no data";

    // Moves the clock between the open and the commit, so the 60.0 seconds checked on the commit's
    // record can't be mistaken for the time of the open.
    clock.Advance(60.0);
    SavedGameMetadataUpdate update;
    update.description = "Saved Game at 5/2/2026 6:01:00 PM";
    update.playedTime = TimeSpan::FromMilliseconds(90'000);
    std::optional<SavedGameMetadata> written;
    client.CommitUpdate(game, update, Bytes("35:1000:0:0:0:12"),
                        [&](SavedGameRequestStatus s, const SavedGameMetadata& m) {
                            EXPECT_EQ(s, SavedGameRequestStatus::Success);
                            written = m;
                        });
    // The open has already created the saved game, empty, which is why it can be looked up before
    // anything is written. The size of 0 converts to false.
    EXPECT_FALSE(client.SavedGame("SavedGame")->data.size())
        << "the write lands with its callback, not at the call";
    Drain();
    ASSERT_TRUE(written.has_value());
    EXPECT_FALSE(written->isOpen) << "a commit closes the saved game";
    EXPECT_EQ(written->totalTimePlayed, TimeSpan::FromMilliseconds(90'000));
    EXPECT_EQ(written->description, "Saved Game at 5/2/2026 6:01:00 PM");
    EXPECT_EQ(written->lastModifiedTimestamp, clock.Now());
    EXPECT_EQ(client.SavedGame("SavedGame")->data, Bytes("35:1000:0:0:0:12"));

    ASSERT_EQ(client.CommitCalls().size(), 1u);
    EXPECT_EQ(client.CommitCalls()[0].data, Bytes("35:1000:0:0:0:12"));
    EXPECT_EQ(client.CommitCalls()[0].update.playedTime, TimeSpan::FromMilliseconds(90'000));
    EXPECT_DOUBLE_EQ(client.CommitCalls()[0].time.seconds, 60.0);
    ASSERT_EQ(client.OpenCalls().size(), 1u);
    // These are the arguments the fixture's Open passes; change them there and these two checks
    // have to follow.
    EXPECT_EQ(client.OpenCalls()[0].source, DataSource::ReadCacheOrNetwork);
    EXPECT_EQ(client.OpenCalls()[0].strategy, ConflictResolutionStrategy::UseLongestPlaytime);
}

TEST_F(FakeGameServicesTest, SavedGameOperationsFailAsTheServicesWould) {
    struct Case {
        const char* name;
        bool signedIn;
        bool open;  // use the metadata of an open
        std::optional<SavedGameRequestStatus> scripted;
        SavedGameRequestStatus expected;
    };
    // The first two cases fail through the state of the client or the metadata, with no script.
    // The last two are signed in with an open game, so only the script can make them fail.
    const Case cases[] = {
        {"signed out", false, true, std::nullopt, SavedGameRequestStatus::AuthenticationError},
        {"not opened", true, false, std::nullopt, SavedGameRequestStatus::BadInputError},
        {"scripted timeout", true, true, SavedGameRequestStatus::TimeoutError,
         SavedGameRequestStatus::TimeoutError},
        {"scripted internal error", true, true, SavedGameRequestStatus::InternalError,
         SavedGameRequestStatus::InternalError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The open always happens while signed in, even for the signed-out case, so that case
        // holds metadata of an open game and fails for the missing sign-in alone.
        client.SetSignedIn(true);
        SavedGameMetadata game = Open("SavedGame").second;
        if (!c.open) {
            // Changes only this test's copy; the client isn't told. The BadInputError therefore
            // comes from the metadata passed in.
            game.isOpen = false;
        }
        client.SetSignedIn(c.signedIn);
        // Reads and commits are scripted separately, so each needs its own entry. One queued for
        // reads alone would let the commit succeed and write "1:2".
        if (c.scripted) {
            client.reads.Next(*c.scripted);
            client.commits.Next(*c.scripted);
        }
        std::optional<SavedGameRequestStatus> readStatus;
        std::optional<SavedGameRequestStatus> commitStatus;
        client.ReadBinaryData(game, [&](SavedGameRequestStatus s, const std::vector<uint8_t>& d) {
            readStatus = s;
            EXPECT_TRUE(d.empty());
        });
        client.CommitUpdate(
            game, {}, Bytes("1:2"),
            [&](SavedGameRequestStatus s, const SavedGameMetadata&) { commitStatus = s; });
        Drain();
        EXPECT_EQ(readStatus, c.expected);
        EXPECT_EQ(commitStatus, c.expected);
        // The cases share one client and one saved game, so a write that slipped through in one
        // case would also show in the cases after it.
        EXPECT_TRUE(client.SavedGame("SavedGame")->data.empty()) << "a failed commit wrote";
    }
}

TEST_F(FakeGameServicesTest, OpenFailuresAndSavedGamesNotEnabled) {
    client.SetSignedIn(true);
    client.opens.Next(SavedGameRequestStatus::TimeoutError);
    EXPECT_EQ(Open("SavedGame").first, SavedGameRequestStatus::TimeoutError);
    EXPECT_FALSE(client.IsOpen("SavedGame"));
    // An empty name is refused even though the player is signed in and saved games are enabled.
    EXPECT_EQ(Open("").first, SavedGameRequestStatus::BadInputError);

    FakeGameServicesClient withoutSavedGames;
    withoutSavedGames.Initialize(GameServicesConfiguration::Builder().Build());
    // Signed in, so a missing sign-in can't be what makes the open fail.
    withoutSavedGames.SetSignedIn(true);
    std::optional<SavedGameRequestStatus> status;
    withoutSavedGames.OpenWithAutomaticConflictResolution(
        "SavedGame", DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
        [&](SavedGameRequestStatus s, const SavedGameMetadata&) { status = s; });
    Drain();
    EXPECT_EQ(status, SavedGameRequestStatus::BadInputError);
}

TEST_F(FakeGameServicesTest, ConflictKeepsTheLongestPlayedTime) {
    struct Case {
        const char* name;
        std::optional<int64_t> localMs;  // nothing: no local copy
        int64_t cloudMs;
        const char* kept;
    };
    // The equal case sets the boundary: at 3000 against 3000 the device's copy stays, so the
    // cloud's must have been played strictly longer to win.
    const Case cases[] = {
        {"cloud played longer", 1000, 5000, "cloud"},
        {"device played longer", 5000, 1000, "device"},
        {"equal time keeps the device's", 3000, 3000, "device"},
        {"only the cloud has one", std::nullopt, 10, "cloud"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client for each case, since a copy kept from the case before would otherwise
        // compete in the next conflict.
        FakeGameServicesClient fake;
        fake.Initialize(GameServicesConfiguration::Builder().EnableSavedGames().Build());
        fake.SetSignedIn(true);
        if (c.localMs) {
            fake.PutSavedGame("SavedGame",
                              {Bytes("device"),
                               "d",
                               TimeSpan::FromMilliseconds(static_cast<double>(*c.localMs)),
                               {}});
        }
        // Placed before the open, so that the open meets both copies and has to choose.
        fake.AddCloudConflict(
            "SavedGame",
            {Bytes("cloud"), "c", TimeSpan::FromMilliseconds(static_cast<double>(c.cloudMs)), {}});
        std::optional<SavedGameMetadata> opened;
        fake.OpenWithAutomaticConflictResolution(
            "SavedGame", DataSource::ReadCacheOrNetwork,
            ConflictResolutionStrategy::UseLongestPlaytime,
            [&](SavedGameRequestStatus, const SavedGameMetadata& game) { opened = game; });
        Drain();
        ASSERT_TRUE(opened.has_value());
        // Data and description are checked together because the winner has to be taken whole. The
        // first letter of "cloud" or "device" is the description its copy was given, "c" or "d".
        EXPECT_EQ(fake.SavedGame("SavedGame")->data, Bytes(c.kept));
        EXPECT_EQ(opened->description, std::string(c.kept).substr(0, 1));
    }
}

TEST_F(FakeGameServicesTest, SelectionScreenResults) {
    using Selection = FakeGameServicesClient::Selection;
    struct Case {
        const char* name;
        bool signedIn;
        bool allowCreate;
        Selection selection;
        SelectUIStatus expected;
        std::string expectedFile;
    };
    // A selection holds the status, the chosen file and the games deleted on the screen
    // beforehand. A choice is checked after those deletions: with "slot1" both chosen and deleted,
    // it is no longer listed and gives BadInputError. An empty file name with SavedGameSelected
    // means a new game, accepted only where creating is allowed.
    const Case cases[] = {
        {"closed",
         true,
         true,
         {SelectUIStatus::UserClosedUI, "", {}},
         SelectUIStatus::UserClosedUI,
         ""},
        {"existing game",
         true,
         false,
         {SelectUIStatus::SavedGameSelected, "slot1", {}},
         SelectUIStatus::SavedGameSelected,
         "slot1"},
        {"new game where creating is allowed",
         true,
         true,
         {SelectUIStatus::SavedGameSelected, "", {}},
         SelectUIStatus::SavedGameSelected,
         ""},
        {"new game where creating is not offered",
         true,
         false,
         {SelectUIStatus::SavedGameSelected, "", {}},
         SelectUIStatus::BadInputError,
         ""},
        {"a game that is not listed",
         true,
         true,
         {SelectUIStatus::SavedGameSelected, "nowhere", {}},
         SelectUIStatus::BadInputError,
         ""},
        {"a game deleted on the screen first",
         true,
         true,
         {SelectUIStatus::SavedGameSelected, "slot1", {"slot1"}},
         SelectUIStatus::BadInputError,
         ""},
        {"signed out",
         false,
         true,
         {SelectUIStatus::SavedGameSelected, "slot1", {}},
         SelectUIStatus::AuthenticationError,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back in every round, so each case starts with slot1 listed, even after the one that
        // deletes it.
        client.PutSavedGame("slot1", {Bytes("x"), "first", TimeSpan::FromMilliseconds(7), {}});
        client.SetSignedIn(c.signedIn);
        client.selections.Next(c.selection);
        std::optional<std::pair<SelectUIStatus, SavedGameMetadata>> result;
        client.ShowSelectSavedGameUI(
            "Select saved game", 5, c.allowCreate, true,
            [&](SelectUIStatus s, const SavedGameMetadata& game) { result.emplace(s, game); });
        Drain();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->first, c.expected);
        // Refused choices carry no file name, even when the script named one. A new game has an
        // empty name too, so callers have to look at the status first.
        EXPECT_EQ(result->second.fileName, c.expectedFile);
    }
    // Title, entry limit and delete flag are the same in each round, so checking the latest call
    // is enough.
    const auto& last = client.SelectCalls().back();
    EXPECT_EQ(last.title, "Select saved game");
    EXPECT_EQ(last.maxEntries, 5u);
    EXPECT_TRUE(last.allowDelete);
}

}  // namespace
}  // namespace vemo::clients
