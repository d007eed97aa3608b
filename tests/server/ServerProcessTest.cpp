// vemo-server as players meet it: a real process on 127.0.0.1 (a free port,
// a fresh store of the kind under test), driven over HTTP and stopped with
// SIGTERM.
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/server/ServerFixture.h"

namespace {

using namespace vemo::servertest;

using nlohmann::json;
namespace fs = std::filesystem;

// Every authenticated route, with a body it would take from its owner.
struct RouteCase {
    const char* method;
    const char* path;
    const char* body;
};
// The bodies differ from what the tests store for Alice (name "Eve", playedMs 99999, unlockedMs
// 1), so a write that reached her account would show. The PUT of the save stands before its
// DELETE, so a run through the table leaves the caller with no save.
const RouteCase AuthenticatedRoutes[] = {
    {"GET", "/v1/me", ""},
    {"PUT", "/v1/me", R"({"name":"Eve"})"},
    {"POST", "/v1/link-codes", ""},
    {"GET", "/v1/saves", ""},
    {"GET", "/v1/saves/SavedGame", ""},
    {"PUT", "/v1/saves/SavedGame", R"({"baseVersion":1,"playedMs":99999,"data":"WFhY"})"},
    {"DELETE", "/v1/saves/SavedGame", ""},
    {"GET", "/v1/scores", ""},
    {"PUT", "/v1/scores/total", R"({"score":1})"},
    {"GET", "/v1/leaderboards/total", ""},
    {"GET", "/v1/achievements", ""},
    {"PUT", "/v1/achievements/first", R"({"unlockedMs":1})"},
};

TEST_P(StoreTest, HealthAndEveryRouteRefusesAMissingOrWrongToken) {
    EXPECT_EQ(Call("GET", "/healthz").status, 200);
    const std::string alice = SignIn("Alice");
    ASSERT_EQ(PutSave(alice, 0, 100).status, 200);
    // The part of the token before the dot names the device. The list then tries no token, one
    // with no dot, Alice's device with two wrong secrets, and an unknown device with her real
    // secret, so neither half may be enough alone.
    const std::string device = alice.substr(0, alice.find('.'));
    const std::vector<std::string> badTokens = {"", "nonsense", device + ".0000",
                                                device + "." + std::string(64, 'f'),
                                                "d-unknown." + alice.substr(alice.find('.') + 1)};
    for (const RouteCase& route : AuthenticatedRoutes) {
        for (const std::string& token : badTokens) {
            const Reply r = Call(route.method, route.path, token, route.body);
            EXPECT_EQ(r.status, 401) << route.method << " " << route.path << " token " << token;
            EXPECT_EQ(r.body.value("error", ""), "unauthorized");
        }
    }
    // Nothing changed underneath.
    const Reply save = Call("GET", "/v1/saves/SavedGame", alice);
    EXPECT_EQ(save.body["playedMs"], 100);
    EXPECT_EQ(save.body["data"], "QUJD");
    EXPECT_EQ(Call("GET", "/v1/me", alice).body["name"], "Alice");
}

TEST_P(StoreTest, AnotherAccountsTokenNeverReachesTheOwnersData) {
    const std::string alice = SignIn("Alice");
    const std::string bob = SignIn("Bob");
    ASSERT_EQ(PutSave(alice, 0, 100).status, 200);
    ASSERT_EQ(Call("PUT", "/v1/achievements/first", alice, R"({"unlockedMs":5})").status, 200);
    for (const RouteCase& route : AuthenticatedRoutes) {
        const Reply r = Call(route.method, route.path, bob, route.body);
        // Bob has no save when the table first asks for one, so 404 is as good as 200 here; 401 or
        // a server error is not.
        EXPECT_TRUE(r.status == 200 || r.status == 404) << route.method << " " << route.path;
    }
    // Bob's calls touched only Bob's own account.
    const Reply save = Call("GET", "/v1/saves/SavedGame", alice);
    EXPECT_EQ(save.body["playedMs"], 100);
    EXPECT_EQ(save.body["version"], 1);
    EXPECT_EQ(Call("GET", "/v1/me", alice).body["name"], "Alice");
    EXPECT_EQ(Call("GET", "/v1/achievements", alice).body["achievements"]["first"], 5);
    // Bob's own write went to his account, and his delete removed only that.
    EXPECT_EQ(Call("GET", "/v1/saves/SavedGame", bob).status, 404);
}

TEST_P(StoreTest, ALinkCodeJoinsOneDeviceOnceAndNotAfterItExpires) {
    const std::string alice = SignIn("Alice");
    ASSERT_EQ(PutSave(alice, 0, 4242).status, 200);
    const std::string code = Call("POST", "/v1/link-codes", alice).body.value("code", "");
    ASSERT_EQ(code.size(), 8u);

    const Reply joined = Call("POST", "/v1/link", "", json{{"code", code}}.dump());
    ASSERT_EQ(joined.status, 200);
    const std::string second = joined.body["token"];
    // The joined device gets a token of its own, yet the next call reads Alice's save with it: two
    // tokens, one account.
    EXPECT_NE(second, alice);
    EXPECT_EQ(Call("GET", "/v1/saves/SavedGame", second).body["playedMs"], 4242);
    EXPECT_EQ(Call("POST", "/v1/link", "", json{{"code", code}}.dump()).status, 401);

    // An expired code: its time is moved into the past in the store itself.
    const std::string late = Call("POST", "/v1/link-codes", alice).body.value("code", "");
    // Sets the expiry of every code to 1 ms after the epoch. `late` has not been used, so only its
    // age can explain the refusal.
    ExecSql("UPDATE link_codes SET expires_ms=1");
    const Reply expired = Call("POST", "/v1/link", "", json{{"code", late}}.dump());
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.body["error"], "bad_link_code");
    // An unknown code, an empty one, none at all, a body that is no object and one cut short.
    // Status 0, for no answer, would fail the check too.
    for (const char* bad : {R"({"code":"AAAAAAAA"})", R"({"code":""})", R"({})", "[1]", "{"}) {
        EXPECT_GE(Call("POST", "/v1/link", "", bad).status, 400) << bad;
    }
}

// Each case signs in afresh, writes version 1 (10 ms) and version 2 (storedMs), then sends a late
// write based on `base`. A base equal to the stored version is taken as it is; an older base is a
// crossed write, settled by played time; a base above the stored version is refused.
TEST_P(StoreTest, CrossedWritesKeepTheLongerPlayedTime) {
    struct Case {
        const char* what;
        int64_t storedMs;  // written as version 2 (over version 1)
        uint64_t base;     // the version the late writer read
        int64_t lateMs;
        int status;
        // "yours" when the late write became the stored copy, "stored" when the copy already there
        // stayed; not checked for a 409.
        const char* kept;
        int64_t playedAfter;
        uint64_t versionAfter;
        // Differs from the data PutSave sends by default, so at equal played time the late write
        // counts as a different one unless a case gives "QUJD".
        const char* lateData = "TEFURQ==";
        // The stored copy's write time is put ahead of the server's clock (a
        // clock that stepped back, or two writes in one millisecond).
        bool storedAhead = false;
    };
    // With 100 ms stored, base 2 is the current version, so 50 ms replaces it as version 3. From
    // base 1, 200 ms beats 100 and makes version 3, while 100 ms against 200 leaves version 2 in
    // place. Base 7 does not exist yet and gives 409.
    const Case cases[] = {
        {"in turn", 100, 2, 50, 200, "yours", 50, 3},
        // The write that made version 2, sent again because its answer was
        // lost: it is already the stored copy, and nothing is written twice.
        {"a repeat of the stored write", 100, 1, 100, 200, "stored", 100, 2, "QUJD"},
        {"crossed, same time, other data", 100, 1, 100, 200, "yours", 100, 3},
        {"crossed, same time, stored write stamped ahead", 100, 1, 100, 200, "yours", 100, 3,
         "TEFURQ==", true},
        {"crossed, longer wins", 100, 1, 200, 200, "yours", 200, 3},
        {"crossed, shorter loses", 200, 1, 100, 200, "stored", 200, 2},
        {"a version never given out", 100, 7, 500, 409, "", 100, 2},
    };
    for (const Case& c : cases) {
        const std::string token = SignIn("P");
        ASSERT_EQ(PutSave(token, 0, 10).status, 200);
        ASSERT_EQ(PutSave(token, 1, c.storedMs).status, 200);
        if (c.storedAhead) {
            // Adds one day in milliseconds. The equal-time write must still win, so the outcome
            // cannot rest on comparing write times.
            ExecSql("UPDATE saves SET modified_ms=modified_ms+86400000");
        }
        const Reply late = PutSave(token, c.base, c.lateMs, c.lateData);
        EXPECT_EQ(late.status, c.status) << c.what;
        if (c.status == 200) {
            EXPECT_EQ(late.body["kept"], c.kept) << c.what;
        }
        const Reply after = Call("GET", "/v1/saves/SavedGame", token);
        EXPECT_EQ(after.body["playedMs"], c.playedAfter) << c.what;
        EXPECT_EQ(after.body["version"], c.versionAfter) << c.what;
    }
}

TEST_P(StoreTest, BadRequestsGetAJsonErrorAndChangeNothing) {
    const std::string token = SignIn("P");
    ASSERT_EQ(PutSave(token, 0, 10).status, 200);
    // Together with SavedGame this makes five saves, and the first case below, a sixth name, meets
    // 409.
    for (int i = 2; i <= 5; ++i) {
        ASSERT_EQ(PutSave(token, 0, 1, "QUJD", "Slot" + std::to_string(i)).status, 200);
    }
    struct Case {
        const char* method;
        std::string path;
        std::string body;
        int status;
    };
    // Where a case writes SavedGame with the number 1 as its base, that is the current version, so
    // the refusal comes from the other field. 90000 characters of data get 400 while a body of
    // 204800 bytes gets 413: two separate limits. 1e3 equals 1000 but is not written as an
    // integer, and is refused.
    const Case cases[] = {
        {"PUT", "/v1/saves/Slot6", R"({"baseVersion":0,"playedMs":1,"data":"QUJD"})", 409},
        {"PUT", "/v1/saves/SavedGame", R"({"baseVersion":1,"playedMs":-1,"data":"QUJD"})", 400},
        {"PUT", "/v1/saves/SavedGame", R"({"baseVersion":1,"playedMs":1,"data":"!!"})", 400},
        {"PUT", "/v1/saves/SavedGame", R"({"baseVersion":"1","playedMs":1,"data":"QUJD"})", 400},
        {"PUT", "/v1/saves/SavedGame",
         json{{"baseVersion", 1}, {"playedMs", 1}, {"data", std::string(90000, 'A')}}.dump(), 400},
        {"PUT", "/v1/saves/SavedGame",
         json{{"baseVersion", 1},
              {"playedMs", 1},
              {"data", "QUJD"},
              {"description", std::string(201, 'x')}}
             .dump(),
         400},
        {"PUT", "/v1/saves/SavedGame", std::string(200 * 1024, ' '), 413},
        {"PUT", "/v1/saves/SavedGame", "{\"baseVersion\":1,\"playedMs\":1,\"data\":\"\xff\"}", 400},
        {"PUT", "/v1/saves/.hidden", R"({"baseVersion":0,"playedMs":1,"data":"QUJD"})", 404},
        {"PUT", "/v1/me", json{{"name", std::string(65, 'n')}}.dump(), 400},
        {"PUT", "/v1/me", R"({"name":"a\u0007b"})", 400},
        {"PUT", "/v1/scores/total", R"({"score":-5})", 400},
        {"PUT", "/v1/scores/total", R"({"score":1e3})", 400},
        {"GET", "/v2/saves", "", 404},
    };
    for (const Case& c : cases) {
        const Reply r = Call(c.method, c.path, token, c.body);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << c.body.substr(0, 60);
        EXPECT_TRUE(r.body.is_object() && r.body.contains("error")) << c.path;
    }
    const Reply save = Call("GET", "/v1/saves/SavedGame", token);
    EXPECT_EQ(save.body["version"], 1);
    EXPECT_EQ(save.body["data"], "QUJD");
    EXPECT_EQ(Call("GET", "/v1/saves", token).body["saves"].size(), 5u);
    EXPECT_EQ(Call("GET", "/v1/me", token).body["name"], "P");
    EXPECT_TRUE(Call("GET", "/v1/scores", token).body["scores"].empty());
}

TEST_P(StoreTest, ScoresAndAchievementsAreIdempotentAndRanked) {
    std::vector<std::string> tokens;
    // P0 scores 100 and P11 scores 111, so the ranks run backwards: rank r belongs to P(12 - r).
    for (int i = 0; i < 12; ++i) {
        tokens.push_back(SignIn("P" + std::to_string(i)));
        ASSERT_EQ(
            Call("PUT", "/v1/scores/total", tokens.back(), json{{"score", 100 + i}}.dump()).status,
            200);
    }
    // A repeated or lower report changes nothing.
    EXPECT_EQ(Call("PUT", "/v1/scores/total", tokens[0], R"({"score":100})").body["best"], 100);
    EXPECT_EQ(Call("PUT", "/v1/scores/total", tokens[0], R"({"score":3})").body["best"], 100);
    const Reply board = Call("GET", "/v1/leaderboards/total", tokens[0]);
    ASSERT_EQ(board.body["top"].size(), 12u);
    EXPECT_EQ(board.body["top"][0]["name"], "P11");
    EXPECT_EQ(board.body["top"][11]["name"], "P0");
    // The page around the last player: the five above and the player.
    const json& around = board.body["around"];
    ASSERT_EQ(around.size(), 6u);
    EXPECT_EQ(around[5]["name"], "P0");
    EXPECT_EQ(around[5]["rank"], 12);
    // Ranks 7 to 12 make the six rows: 12 is P0, and 7 is P5 with 105 points.
    EXPECT_EQ(around[0]["rank"], 7);

    EXPECT_EQ(
        Call("PUT", "/v1/achievements/first", tokens[0], R"({"unlockedMs":50})").body["unlockedMs"],
        50);
    // The later time 90 does not replace 50: the time already stored stands.
    EXPECT_EQ(
        Call("PUT", "/v1/achievements/first", tokens[0], R"({"unlockedMs":90})").body["unlockedMs"],
        50);
}

TEST_P(StoreTest, StopsCleanlyOnSigtermAndKeepsWhatItAcknowledged) {
    const std::string token = SignIn("P");
    ASSERT_EQ(PutSave(token, 0, 777).status, 200);
    // 0 means the server handled the signal and exited by itself; a death by SIGTERM would give
    // -1.
    EXPECT_EQ(server_->Stop(), 0);
    StartServer();
    EXPECT_EQ(Call("GET", "/v1/saves/SavedGame", token).body["playedMs"], 777);
}

TEST_P(StoreTest, RefusesAStoreWhoseSchemaIsNewerThanItKnows) {
    const std::string token = SignIn("P");
    ASSERT_EQ(PutSave(token, 0, 5).status, 200);
    EXPECT_EQ(server_->Stop(), 0);
    // The schema version is kept in SQLite's user_version and, on PostgreSQL, in a table; 99 goes
    // above what the server knows.
    ExecSql(GetParam() == StoreKind::Sqlite ? "PRAGMA user_version=99"
                                            : "UPDATE vemo_schema SET version=99");
    // Not StartServer, which asserts a port: here the process is expected to end without one, and
    // the constructor returns once its output ends.
    ServerProcess newer(StoreArgs());
    EXPECT_EQ(newer.Port(), 0);
    EXPECT_EQ(newer.Stop(), 1);
    EXPECT_NE(newer.Errors().find("newer than this server knows"), std::string::npos)
        << newer.Errors();
}

}  // namespace

namespace {

TEST_P(StoreTest, AdminShowsAnAccountAndForgetsItWithAllItsData) {
    // SetUp has started a server; it is stopped around the admin runs here, so one process at a
    // time uses the store.
    server_->Stop();
    const std::string data = StoreArgsText();
    int status = 0;
    const std::string made = RunAdmin(data + " create-account Tess", &status);
    ASSERT_EQ(status, 0) << made;
    // The account runs from the ninth character to the end of the first line. The token runs from
    // after "token " to the last newline, so it must be the last thing printed.
    const std::string account = made.substr(8, made.find('\n') - 8);
    const std::string token =
        made.substr(made.find("token ") + 6, made.rfind('\n') - made.find("token ") - 6);
    StartServer();
    ASSERT_EQ(PutSave(token, 0, 321).status, 200);
    ASSERT_EQ(Call("PUT", "/v1/scores/total", token, R"({"score":9})").status, 200);
    server_->Stop();

    const std::string shown = RunAdmin(data + " show " + account, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(shown.find("save SavedGame version 1 playedMs 321"), std::string::npos) << shown;
    EXPECT_NE(shown.find("score total 9"), std::string::npos) << shown;
    RunAdmin(data + " delete " + account, &status);
    EXPECT_EQ(status, 0);
    RunAdmin(data + " show " + account, &status);
    // Status 1 is for an account that is gone, both for show and for a second delete; 2 is for a
    // command the tool does not know.
    EXPECT_EQ(status, 1);
    RunAdmin(data + " delete " + account, &status);
    EXPECT_EQ(status, 1);
    RunAdmin(data + " frobnicate", &status);
    EXPECT_EQ(status, 2);

    StartServer();
    // Deleting the account also ended its token: the device is refused, rather than shown an empty
    // list.
    EXPECT_EQ(Call("GET", "/v1/saves", token).status, 401);
}

// Each binary runs the tables on its store: the plain suite on SQLite, one
// process of its own on PostgreSQL (one cluster for all of its tests).
#ifdef VEMO_TEST_POSTGRES
INSTANTIATE_TEST_SUITE_P(Server, StoreTest, ::testing::Values(StoreKind::Postgres), StoreName);
#else
INSTANTIATE_TEST_SUITE_P(Server, StoreTest, ::testing::Values(StoreKind::Sqlite), StoreName);
#endif

}  // namespace
