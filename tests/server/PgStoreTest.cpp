// What only the PostgreSQL store has: the database restarting under a
// running node, several nodes sharing one database (starting together,
// writing one account at once), leaderboard reads from a replica, and a
// password that never reaches the logs.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/ServerFixture.h"

namespace {

using namespace vemo::servertest;

class PgStoreTest : public ServerTest {
protected:
    StoreKind Kind() const override { return StoreKind::Postgres; }

    // Runs `count` calls at once, `call(i)` each, from threads of their own.
    template <class Call>
    static void AtOnce(int count, Call call) {
        std::vector<std::thread> threads;
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([&call, i] { call(i); });
        }
        for (std::thread& t : threads) {
            t.join();
        }
    }
};

TEST_F(PgStoreTest, ADatabaseRestartIsServedAgainWithoutRestartingTheNode) {
    const std::string token = SignIn("P");
    ASSERT_EQ(PutSave(token, 0, 100).status, 200);
    // Several requests at once, so the node holds several connections, each
    // of which the restart breaks.
    AtOnce(8, [&](int) { EXPECT_EQ(Call("GET", "/v1/saves/SavedGame", token).status, 200); });

    PgCluster& cluster = SharedCluster();
    cluster.Stop();
    for (const auto& [method, path] : {std::pair{"GET", "/v1/saves/SavedGame"},
                                       std::pair{"GET", "/healthz"}, std::pair{"GET", "/v1/me"}}) {
        const Reply r = Call(method, path, token);
        EXPECT_EQ(r.status, 503) << path;
        EXPECT_EQ(r.body.value("error", ""), "store_unavailable") << path;
    }
    const Reply refused = PutSave(token, 1, 200);
    EXPECT_EQ(refused.status, 503);
    cluster.Start();

    // Every pooled connection broke; none of that reaches a player now.
    AtOnce(8, [&](int i) {
        const Reply r = Call("GET", "/v1/saves/SavedGame", token);
        EXPECT_EQ(r.status, 200) << i;
        EXPECT_EQ(r.body["playedMs"], 100);  // the refused write did not happen
    });
    EXPECT_EQ(PutSave(token, 1, 200).body.value("kept", ""), "yours");
    EXPECT_EQ(Call("GET", "/healthz").status, 200);
    EXPECT_EQ(server_->Stop(), 0) << server_->Errors();
    const std::string errors = server_->Errors();
    EXPECT_NE(errors.find("the primary database failed"), std::string::npos) << errors;
    EXPECT_NE(errors.find("the primary database answers again"), std::string::npos) << errors;
}

TEST_F(PgStoreTest, NodesSharingADatabaseStartTogetherAndActAsOne) {
    // Fresh database, four nodes at once: each migrates or waits for the one
    // that does, and all of them serve.
    server_.reset();
    database_ = SharedCluster().NewDatabase();
    conninfo_ = SharedCluster().Conninfo(database_);
    std::vector<std::unique_ptr<ServerProcess>> nodes(4);
    AtOnce(4, [&](int i) {
        nodes[static_cast<size_t>(i)] = std::make_unique<ServerProcess>(StoreArgs());
    });
    for (auto& node : nodes) {
        ASSERT_GT(node->Port(), 0) << node->Errors();
    }
    const auto on = [&](size_t node, const std::string& method, const std::string& path,
                        const std::string& token = "", const std::string& body = "") {
        return CallServer(nodes[node % nodes.size()]->Port(), method, path, token, body);
    };
    const auto save = [](uint64_t base, int64_t playedMs) {
        return json{{"baseVersion", base}, {"playedMs", playedMs}, {"data", "QUJD"}}.dump();
    };

    // A code made on one node is spent once, by one of eight devices trying
    // it at once on all the nodes.
    const std::string alice =
        on(0, "POST", "/v1/accounts", "", R"({"name":"Alice"})").body["token"];
    const std::string code = on(0, "POST", "/v1/link-codes", alice).body["code"];
    std::mutex joinedMutex;
    std::vector<std::string> joined;
    AtOnce(8, [&](int i) {
        const Reply r =
            on(static_cast<size_t>(i), "POST", "/v1/link", "", json{{"code", code}}.dump());
        EXPECT_TRUE(r.status == 200 || r.status == 401) << r.status;
        if (r.status == 200) {
            std::lock_guard lock(joinedMutex);
            joined.push_back(r.body["token"]);
        }
    });
    ASSERT_EQ(joined.size(), 1u);
    const std::string second = joined[0];

    // Sixteen devices write the same saved game from version 1 at once,
    // through all the nodes: each write is settled against the one before
    // it, so the versions count the writes kept and the longest played time
    // is what remains.
    ASSERT_EQ(on(0, "PUT", "/v1/saves/SavedGame", alice, save(0, 10)).status, 200);
    std::atomic<int> kept{0};
    AtOnce(16, [&](int i) {
        const Reply r = on(static_cast<size_t>(i), "PUT", "/v1/saves/SavedGame",
                           i % 2 ? alice : second, save(1, 100 + i));
        EXPECT_EQ(r.status, 200) << i;
        kept += r.body.value("kept", "") == "yours";
    });
    const Reply after = on(3, "GET", "/v1/saves/SavedGame", second);
    EXPECT_EQ(after.body["playedMs"], 115);
    EXPECT_EQ(after.body["version"], 1 + kept.load());

    // Nine new names at once: the account keeps five in all.
    std::atomic<int> made{0};
    AtOnce(9, [&](int i) {
        const Reply r = on(static_cast<size_t>(i), "PUT", "/v1/saves/Slot" + std::to_string(i),
                           alice, save(0, 1));
        EXPECT_TRUE(r.status == 200 || r.status == 409) << r.status;
        made += r.status == 200;
    });
    EXPECT_EQ(made.load(), 4);
    EXPECT_EQ(on(2, "GET", "/v1/saves", second).body["saves"].size(), 5u);

    // Scores reported anywhere rank on every node.
    for (size_t i = 0; i < 4; ++i) {
        const std::string t = on(i, "POST", "/v1/accounts", "", R"({"name":"P"})").body["token"];
        ASSERT_EQ(on(i + 1, "PUT", "/v1/scores/total", t, json{{"score", 10 * i}}.dump()).status,
                  200);
    }
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(on(i, "GET", "/v1/leaderboards/total", alice).body["top"].size(), 4u);
    }
}

TEST_F(PgStoreTest, LeaderboardReadsGoToTheReplica) {
    // A stand-in for a streaming replica: another database with the schema
    // (a node made it), holding a player the primary never saw, and taken
    // read-only, as a replica is.
    const std::string replica = SharedCluster().Conninfo(SharedCluster().NewDatabase());
    ASSERT_GT(ServerProcess({"--postgres", replica}).Port(), 0);
    PgExec(replica,
           "INSERT INTO accounts VALUES ('a-echo', 'Echo', 1);"
           "INSERT INTO scores VALUES ('total', 'a-echo', 999, 1)");
    StartServer(
        {"--leaderboard-replica", replica + " options='-c default_transaction_read_only=on'"});

    const std::string token = SignIn("P");
    ASSERT_EQ(Call("PUT", "/v1/scores/total", token, R"({"score":5})").status, 200);
    const Reply board = Call("GET", "/v1/leaderboards/total", token);
    ASSERT_EQ(board.status, 200);
    ASSERT_EQ(board.body["top"].size(), 1u);
    EXPECT_EQ(board.body["top"][0]["name"], "Echo");
    EXPECT_TRUE(board.body["around"].empty());  // not replayed there yet
    EXPECT_EQ(Call("GET", "/v1/scores", token).body["scores"]["total"], 5);  // the primary's

    // A replica that cannot be reached fails the leaderboard only.
    StartServer({"--leaderboard-replica", SharedCluster().Conninfo("no_such_database")});
    EXPECT_EQ(Call("GET", "/v1/leaderboards/total", token).status, 503);
    EXPECT_EQ(Call("GET", "/v1/scores", token).status, 200);
    EXPECT_EQ(Call("GET", "/healthz").status, 200);
}

TEST_F(PgStoreTest, APasswordGivenOnTheCommandLineNeverReachesTheLogs) {
    server_.reset();
    const std::string& database = database_;
    const std::string socket = SharedCluster().Folder().string();
    const std::string password = SharedCluster().Password();
    const std::string wrong = "Wr0ngPassw0rd" + password.substr(0, 6);
    struct Case {
        std::string conninfo;
        bool serves;
        std::string secret;
    };
    const Case cases[] = {
        {"host=" + socket + " user=vemo dbname=" + database + " password=" + password, true,
         password},
        {"postgresql://vemo:" + password + "@/" + database + "?host=" + socket, true, password},
        {"host=" + socket + " user=vemo dbname=" + database + " password=" + wrong, false, wrong},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path log = dir_ / ("requests-" + std::to_string(++n) + ".log");
        ServerProcess node({"--postgres", c.conninfo}, log);
        if (c.serves) {
            ASSERT_GT(node.Port(), 0) << node.Errors();
            const std::string token =
                CallServer(node.Port(), "POST", "/v1/accounts", "", "{}").body["token"];
            EXPECT_EQ(CallServer(node.Port(), "GET", "/v1/saves", token).status, 200);
            EXPECT_EQ(node.Stop(), 0);
            // The log names the database, and nothing more of the string.
            EXPECT_NE(node.Errors().find("dbname=" + database), std::string::npos) << node.Errors();
        } else {
            EXPECT_EQ(node.Port(), 0);
            EXPECT_EQ(node.Stop(), 1);
            EXPECT_NE(node.Errors().find("password authentication failed"), std::string::npos)
                << node.Errors();
        }
        std::ifstream in(log);
        std::stringstream requests;
        requests << in.rdbuf();
        EXPECT_EQ(node.Errors().find(c.secret), std::string::npos) << node.Errors();
        EXPECT_EQ(requests.str().find(c.secret), std::string::npos) << requests.str();
    }
}

}  // namespace
