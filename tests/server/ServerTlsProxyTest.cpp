// How vemo-server meets the network in front of it: HTTPS served by itself,
// and the player's address named by a reverse proxy it trusts (and by no one
// else). A real process on 127.0.0.1 in a temporary folder.
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/server/ServerFixture.h"

namespace {

using namespace vemo::servertest;
namespace fs = std::filesystem;

// Gives each test a temporary folder named after the process and the test, and leaves starting the
// server to the test, as each one needs its own command-line options. Nothing here stops a server:
// a ServerProcess is a local of the test and so ends before TearDown removes the folder.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vemo-server-transport-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A self-signed certificate for 127.0.0.1, made for this test only.
    void MakeCertificate() {
        // The key has no passphrase (-nodes), so the server can load it unattended. The
        // subjectAltName carries the IP address, which the client compares with the host it
        // connects to.
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
            (dir_ / "key.pem").string() + " -out " + (dir_ / "cert.pem").string() +
            " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << "openssl could not make a certificate";
    }

    fs::path dir_;
};

TEST_F(TransportTest, ServesHttpsWithItsCertificateAndRefusesPlainHttp) {
    MakeCertificate();
    ServerProcess server(dir_ / "data", {"--tls-cert", (dir_ / "cert.pem").string(), "--tls-key",
                                         (dir_ / "key.pem").string()});
    ASSERT_GT(server.Port(), 0);
    httplib::SSLClient tls("127.0.0.1", server.Port());
    // A self-signed certificate is its own issuer, so it serves as the CA file; with verification
    // on, an answer proves that the server presented this very certificate.
    tls.set_ca_cert_path((dir_ / "cert.pem").string().c_str());
    tls.enable_server_certificate_verification(true);
    const httplib::Result health = tls.Get("/healthz");
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);
    const httplib::Result signIn =
        tls.Post("/v1/accounts", R"({"name":"Secure"})", "application/json");
    ASSERT_TRUE(signIn);
    const std::string token = json::parse(signIn->body).value("token", "");
    const httplib::Result me = tls.Get("/v1/me", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(me);
    EXPECT_EQ(json::parse(me->body).value("name", ""), "Secure");

    // The token never travels in the clear: a plain request gets no answer.
    httplib::Client plain("127.0.0.1", server.Port());
    // Limits the wait if the server stays silent on a request it cannot read as TLS.
    plain.set_read_timeout(2, 0);
    const httplib::Result cleartext = plain.Get("/healthz");
    EXPECT_TRUE(!cleartext || cleartext->status != 200);
}

TEST_F(TransportTest, ACertificateItCannotUseStopsItAtStart) {
    MakeCertificate();
    const std::string server = VEMO_SERVER_BINARY;
    struct Case {
        const char* what;
        std::string arguments;
        // 1 where the files named cannot be used, 2 where the options themselves are incomplete.
        int exitStatus;
    };
    const Case cases[] = {
        {"a missing key file",
         "--tls-cert " + (dir_ / "cert.pem").string() + " --tls-key " + (dir_ / "no.pem").string(),
         1},
        {"the certificate as its own key",
         "--tls-cert " + (dir_ / "cert.pem").string() + " --tls-key " +
             (dir_ / "cert.pem").string(),
         1},
        {"a certificate without a key", "--tls-cert " + (dir_ / "cert.pem").string(), 2},
    };
    for (const Case& c : cases) {
        const std::string command = server + " --data " + (dir_ / "data").string() +
                                    " --listen 127.0.0.1:0 " + c.arguments + " >/dev/null 2>&1";
        // system() waits for the command, so a case passes only when the server gives up by
        // itself; one that started serving would keep the test here.
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), c.exitStatus) << c.what;
    }
}

// With a burst of 2 a third request from one address is refused: which
// address a request counts against shows whose X-Real-IP header is believed.
TEST_F(TransportTest, OnlyATrustedProxyNamesThePlayersAddress) {
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        std::vector<std::string> realIps;  // one a sign-in, "" for no header
        // One for each entry of realIps, in the same order.
        std::vector<int> statuses;
    };
    // The rate is low enough that no further request is earned while the test runs, so the burst
    // of 2 alone decides.
    const std::vector<std::string> limit = {"--rate", "0.001", "--burst", "2"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), limit.begin(), limit.end());
        return more;
    };
    const Case cases[] = {
        {"a trusted proxy: each player their own rate",
         with({"--trust-proxy", "127.0.0.1"}),
         {"10.0.0.1", "10.0.0.1", "10.0.0.1", "10.0.0.2", "2001:db8::7"},
         {200, 200, 429, 200, 200}},
        {"no proxy trusted: the header is the sender's word only",
         limit,
         {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"},
         {200, 200, 429, 429}},
        {"another proxy trusted: the header is ignored",
         with({"--trust-proxy", "127.0.0.2"}),
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"},
         {200, 200, 429}},
        {"a header that is no address counts as the proxy's own",
         with({"--trust-proxy", "127.0.0.1"}),
         {"nonsense", "", "127.0.0.1, 10.0.0.1", "10.0.0.9"},
         {200, 200, 429, 200}},
    };
    for (const Case& c : cases) {
        // The folder is cleared and a new server started for each case, so counts and accounts do
        // not carry over. The previous server has already ended with its pass of the loop.
        fs::remove_all(dir_ / "data");
        ServerProcess server(dir_ / "data", c.extra);
        ASSERT_GT(server.Port(), 0) << c.what;
        httplib::Client client("127.0.0.1", server.Port());
        for (size_t i = 0; i < c.realIps.size(); ++i) {
            httplib::Headers h;
            if (!c.realIps[i].empty()) {
                h.emplace("X-Real-IP", c.realIps[i]);
            }
            const httplib::Result r =
                client.Post("/v1/accounts", h, R"({"name":"P"})", "application/json");
            ASSERT_TRUE(r) << c.what;
            EXPECT_EQ(r->status, c.statuses[i]) << c.what << ": request " << i;
        }
    }
}

}  // namespace
