// A real vemo-server process for tests: 127.0.0.1, a free port, the data
// folder the test gives; stopped with SIGTERM.
#pragma once

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vemo::servertest {

using nlohmann::json;
namespace fs = std::filesystem;

class ServerProcess {
public:
    explicit ServerProcess(const fs::path& data, std::vector<std::string> extra = {}) {
        int err[2];
        EXPECT_EQ(pipe(err), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(err[1], 2);
            close(err[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            std::vector<std::string> args = {
                VEMO_SERVER_BINARY, "--data", data.string(), "--listen", "127.0.0.1:0",
                "--read-timeout",   "1"};
            args.insert(args.end(), extra.begin(), extra.end());
            std::vector<char*> argv;
            for (auto& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(err[1]);
        // The server names its port on its first line.
        FILE* in = fdopen(err[0], "r");
        char line[256] = {};
        if (fgets(line, sizeof line, in)) {
            const std::string text = line;
            const size_t colon = text.rfind(':');
            port_ = std::stoi(text.substr(colon + 1));
        }
        stderr_ = in;
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            Stop();
        }
        if (stderr_) {
            fclose(stderr_);
        }
    }
    int Stop() {
        if (pid_ <= 0) {
            return -1;
        }
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    FILE* stderr_ = nullptr;
};

struct Reply {
    int status = 0;
    json body;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vemo-server-test-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        server_ = std::make_unique<ServerProcess>(dir_);
        ASSERT_GT(server_->Port(), 0);
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(dir_);
    }

    Reply Call(const std::string& method, const std::string& path, const std::string& token = "",
               const std::string& body = "") {
        httplib::Client client("127.0.0.1", server_->Port());
        httplib::Headers headers;
        if (!token.empty()) {
            headers.emplace("Authorization", "Bearer " + token);
        }
        httplib::Result r =
            method == "GET"      ? client.Get(path, headers)
            : method == "DELETE" ? client.Delete(path, headers, body, "application/json")
            : method == "PUT"    ? client.Put(path, headers, body, "application/json")
                                 : client.Post(path, headers, body, "application/json");
        if (!r) {
            return {};
        }
        Reply out{r->status, json::parse(r->body, nullptr, false)};
        return out;
    }
    std::string SignIn(const std::string& name) {
        const Reply r = Call("POST", "/v1/accounts", "", json{{"name", name}}.dump());
        EXPECT_EQ(r.status, 200);
        return r.body.value("token", "");
    }
    Reply PutSave(const std::string& token, uint64_t base, int64_t playedMs,
                  const std::string& data = "QUJD", const std::string& name = "SavedGame") {
        return Call(
            "PUT", "/v1/saves/" + name, token,
            json{{"baseVersion", base}, {"playedMs", playedMs}, {"data", data}, {"device", "d1"}}
                .dump());
    }

    fs::path dir_;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace vemo::servertest
