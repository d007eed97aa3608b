// vemo-server's transport and limits, whatever the store: half requests
// cut off, addresses past their rate slowed down.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/server/ServerFixture.h"

namespace {

using namespace vemo::servertest;

TEST_F(ServerTest, ASlowClientIsCutOffWhileOthersAreServed) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server_->Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string part = "GET /healthz HTTP/1.1\r\nHost: x\r\n";  // never finished
    ASSERT_EQ(send(fd, part.data(), part.size(), 0), static_cast<ssize_t>(part.size()));
    EXPECT_EQ(Call("GET", "/healthz").status, 200);
    // The server gives up on the half request (after its read timeout) and
    // closes the connection without serving it.
    char buffer[512];
    ssize_t n = 0;
    std::string got;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
        got.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    EXPECT_EQ(got.find("200 OK"), std::string::npos) << got;
}

TEST_F(ServerTest, AnAddressPastItsRateIsToldToSlowDown) {
    // A burst of 3 and about one request a quarter of an hour afterwards.
    StartServer({"--rate", "0.001", "--burst", "3"});
    for (int i = 0; i < 3; ++i) {
        SignIn("P" + std::to_string(i));
    }
    const Reply refused = Call("POST", "/v1/accounts", "", R"({"name":"Late"})");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body.value("error", ""), "rate_limited");
    EXPECT_EQ(Call("GET", "/healthz").status, 200);  // never throttled
    server_->Stop();
    int status = 0;
    const std::string accounts = RunAdmin("--data " + dir_.string() + " list", &status);
    // The refused sign-in made no account.
    EXPECT_EQ(std::count(accounts.begin(), accounts.end(), '\n'), 3) << accounts;
}

}  // namespace

namespace {

using namespace vemo::servertest;

TEST(ServerCommandLine, TakesExactlyOneStoreAndAReadableConnectionString) {
    const fs::path dir =
        fs::temp_directory_path() / ("vemo-server-cli-" + std::to_string(getpid()));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{}, 2, "usage"},
        {{"--data", dir.string(), "--postgres", "dbname=vemo"}, 2, "usage"},
        {{"--data", dir.string(), "--leaderboard-replica", "dbname=vemo"}, 2, "usage"},
        {{"--postgres", "host='unterminated"}, 2, "not a PostgreSQL connection string"},
        {{"--postgres", "dbname=vemo", "--leaderboard-replica", "nonsense"},
         2,
         "not a PostgreSQL connection string"},
        {{"--postgres", "host=" + (dir / "no-socket-here").string() + " dbname=vemo"},
         1,
         "cannot connect to the primary database"},
    };
    for (const Case& c : cases) {
        ServerProcess server(c.args);
        EXPECT_EQ(server.Port(), 0);
        EXPECT_EQ(server.Stop(), c.status) << c.args.size();
        EXPECT_NE(server.Errors().find(c.says), std::string::npos) << server.Errors();
    }
    fs::remove_all(dir);
}

}  // namespace
