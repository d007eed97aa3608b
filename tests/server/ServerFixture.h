// A real vemo-server process for tests: 127.0.0.1, a free port, the store
// the test gives (a data folder for SQLite, or a database of the test
// binary's throw-away PostgreSQL cluster); stopped with SIGTERM.
#pragma once

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/server/PgCluster.h"

namespace vemo::servertest {

using nlohmann::json;
namespace fs = std::filesystem;

// Starts the server binary as a child process and watches its standard error through a pipe. The
// constructor blocks until a reader thread has seen the line that names the port, or the end of
// the output, so afterwards Port() is either usable or 0. Stop() ends and reaps the child, and
// Errors() gives what the reader gathered. mutex_ guards errors_ and ended_, which the reader
// shares with the test's thread.
class ServerProcess {
public:
    // `args` name the store (and any options); standard output (the request
    // log) goes to `log`. What it writes to standard error is kept.
    explicit ServerProcess(std::vector<std::string> args, const fs::path& log = "/dev/null") {
        int err[2];
        // Both ends close on exec, so programs started later do not hold the pipe open; the dup2
        // copy below does not carry the flag and stays open in the server.
        EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
        std::vector<std::string> all = {VEMO_SERVER_BINARY, "--listen", "127.0.0.1:0",
                                        "--read-timeout", "1"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const std::string logPath = log.string();
        pid_ = fork();
        // The child makes only system calls: the strings and the array were built before the fork,
        // as another thread may have held the allocator's lock at that moment.
        if (pid_ == 0) {
            dup2(err[1], 2);
            const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(out, 1);
            execv(argv[0], argv.data());
            // Reached just when execv fails. _exit skips the test binary's exit handlers; the pipe
            // then ends and the constructor returns with port 0.
            _exit(127);
        }
        // With the parent's copy of the write end left open, read() in the reader would not report
        // the end when the server exits.
        close(err[1]);
        // The server names its port on its first line; the rest is kept
        // until it ends.
        reader_ = std::thread([this, fd = err[0]] {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = read(fd, buffer, sizeof buffer)) > 0) {
                std::lock_guard lock(mutex_);
                errors_.append(buffer, static_cast<size_t>(n));
                changed_.notify_all();
            }
            close(fd);
            std::lock_guard lock(mutex_);
            ended_ = true;
            changed_.notify_all();
        });
        std::unique_lock lock(mutex_);
        // While "listening on" is absent the inner find gives npos, and a search from npos finds
        // nothing, so an earlier newline does not end the wait. Waiting for the newline ensures
        // that the port's digits are complete. ended_ covers a server that quits first.
        changed_.wait(lock, [this] {
            return ended_ || errors_.find('\n', errors_.find("listening on")) != std::string::npos;
        });
        const size_t at = errors_.find("listening on");
        if (at != std::string::npos) {
            const size_t end = errors_.find('\n', at);
            const std::string line = errors_.substr(at, end - at);
            port_ = std::stoi(line.substr(line.rfind(':') + 1));
        }
    }
    // A server on the SQLite store in `data`.
    explicit ServerProcess(const fs::path& data, std::vector<std::string> extra = {})
        : ServerProcess(WithData(data, std::move(extra))) {}
    ~ServerProcess() {
        // Stop comes before the join: the reader leaves its loop only once the server's end of the
        // pipe is closed.
        Stop();
        if (reader_.joinable()) {
            reader_.join();
        }
    }
    // Its exit status (-1 when a signal ended it).
    int Stop() {
        // Already stopped, so the remembered status is returned. pid_ is -1 then, and kill(-1)
        // would signal every process the user may signal.
        if (pid_ <= 0) {
            return status_;
        }
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }
    int Port() const { return port_; }
    // Everything it wrote to standard error; all of it once it has stopped.
    std::string Errors() {
        // The join happens before the lock is taken, since the reader needs the same mutex to
        // finish.
        if (pid_ <= 0 && reader_.joinable()) {
            reader_.join();
        }
        std::lock_guard lock(mutex_);
        return errors_;
    }

private:
    static std::vector<std::string> WithData(const fs::path& data, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--data", data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    pid_t pid_ = -1;
    // Stays 0 when the server ended without naming a port; tests use that to see a refused start.
    int port_ = 0;
    int status_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string errors_;
    bool ended_ = false;
};

struct Reply {
    // Stays 0 when no HTTP answer came, so a check for a real status fails as well.
    int status = 0;
    json body;
};

inline Reply CallServer(int port, const std::string& method, const std::string& path,
                        const std::string& token = "", const std::string& body = "") {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers;
    if (!token.empty()) {
        headers.emplace("Authorization", "Bearer " + token);
    }
    httplib::Result r = method == "GET" ? client.Get(path, headers)
                        : method == "DELETE"
                            ? client.Delete(path, headers, body, "application/json")
                        : method == "PUT" ? client.Put(path, headers, body, "application/json")
                                          : client.Post(path, headers, body, "application/json");
    if (!r) {
        return {};
    }
    // The last argument turns off exceptions: a body that is not JSON becomes a discarded value,
    // for which is_object() is false.
    return Reply{r->status, json::parse(r->body, nullptr, false)};
}

// Runs `vemo-server admin ARGS`; its output (both streams) and exit status.
inline std::string RunAdmin(const std::string& args, int* status) {
    // The shell splits `args`, so callers must quote what has spaces, as StoreArgsText does.
    const std::string command = std::string(VEMO_SERVER_BINARY) + " admin " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) {
        out.append(buffer, n);
    }
    const int raw = pclose(p);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

enum class StoreKind { Sqlite, Postgres };

inline std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "SQLite" : "PostgreSQL";
}

// A server of the test's own on a fresh store: SQLite here; StoreTest below
// runs the same tests on each store.
class ServerTest : public ::testing::Test {
protected:
    // SetUp, StoreArgs and ExecSql ask this, so a derived fixture changes the store by overriding
    // it alone.
    virtual StoreKind Kind() const { return StoreKind::Sqlite; }

    void SetUp() override {
        std::string name = "vemo-server-test-" + std::to_string(getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');  // "Test/PostgreSQL"
        dir_ = fs::temp_directory_path() / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (Kind() == StoreKind::Postgres) {
            PgCluster& cluster = SharedCluster();
            database_ = cluster.NewDatabase();
            conninfo_ = cluster.Conninfo(database_);
        }
        StartServer();
    }
    void TearDown() override {
        // The server ends before its folder is removed, as it may still have the store open there.
        server_.reset();
        fs::remove_all(dir_);
    }

    // What names the store on vemo-server's command line (and admin's).
    std::vector<std::string> StoreArgs() const {
        if (Kind() == StoreKind::Postgres) {
            return {"--postgres", conninfo_};
        }
        return {"--data", dir_.string()};
    }
    std::string StoreArgsText() const {
        const std::vector<std::string> args = StoreArgs();
        return args[0] + " '" + args[1] + "'";
    }
    void StartServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = StoreArgs();
        args.insert(args.end(), extra.begin(), extra.end());
        // make_unique runs before the assignment frees the old server, so without this reset two
        // servers would be running on one store.
        server_.reset();
        server_ = std::make_unique<ServerProcess>(args);
        ASSERT_GT(server_->Port(), 0) << server_->Errors();
    }
    // Changes the store underneath the server, as only a test may.
    void ExecSql(const std::string& sql) {
        if (Kind() == StoreKind::Postgres) {
            PgExec(conninfo_, sql);
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / "vemo-server.db").c_str(), &db), SQLITE_OK);
        // A running server may hold the lock for a moment; wait up to five seconds instead of
        // failing at once.
        sqlite3_busy_timeout(db, 5000);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }

    Reply Call(const std::string& method, const std::string& path, const std::string& token = "",
               const std::string& body = "") {
        return CallServer(server_->Port(), method, path, token, body);
    }
    std::string SignIn(const std::string& name) {
        const Reply r = Call("POST", "/v1/accounts", "", json{{"name", name}}.dump());
        EXPECT_EQ(r.status, 200);
        return r.body.value("token", "");
    }
    // `base` is the version the writer last read; the tests pass 0 for a first save under a name.
    Reply PutSave(const std::string& token, uint64_t base, int64_t playedMs,
                  const std::string& data = "QUJD", const std::string& name = "SavedGame") {
        return Call(
            "PUT", "/v1/saves/" + name, token,
            json{{"baseVersion", base}, {"playedMs", playedMs}, {"data", data}, {"device", "d1"}}
                .dump());
    }

    fs::path dir_;
    std::string database_;  // PostgreSQL: the test's own database
    std::string conninfo_;
    std::unique_ptr<ServerProcess> server_;
};

class StoreTest : public ServerTest, public ::testing::WithParamInterface<StoreKind> {
protected:
    StoreKind Kind() const override { return GetParam(); }
};

}  // namespace vemo::servertest
