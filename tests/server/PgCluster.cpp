/*
 * Builds a private PostgreSQL cluster in a temporary folder: a watchdog starts first, then the
 * password files are written, initdb runs and the server starts. PostgreSQL's programs run in
 * forked children that give up root beforehand when necessary. Cleanup hangs on a pipe: when its
 * write end closes, the watchdog stops the server and deletes the folder. Clients connect with a
 * string naming the socket folder and passfile.
 */
#include "tests/server/PgCluster.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <pqxx/pqxx>
#include <random>
#include <sstream>
#include <stdexcept>

namespace vemo::servertest {
namespace fs = std::filesystem;

namespace {

// Debian's postgresql-15 keeps its programs off the PATH.
const fs::path Bin = VEMO_PG_BINDIR;

// Each byte becomes two digits, so 16 bytes give 32 characters; 0xa7 becomes "a7". Hex digits need
// no escaping in a passfile or connection string.
std::string RandomHex(size_t bytes) {
    std::random_device device;
    std::string out;
    static constexpr char Digits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned v = device() & 0xffu;
        out += Digits[v >> 4];
        out += Digits[v & 0xfu];
    }
    return out;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// argv for execv, built before fork (the child only calls what is safe
// after a fork in a program with threads).
std::vector<char*> Argv(std::vector<std::string>& args) {
    // The pointers lead into args, which must stay alive and unchanged until execv; the closing
    // null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

PgCluster::PgCluster() {
    try {
        Make();
    } catch (...) {
        // A constructor that throws gets no destructor call, so the watchdog is released and
        // awaited here. Before the fork watchdog_ is still -1 and there is nothing to wait for.
        if (watchdog_ >= 0) {
            close(watchdog_);
            int status = 0;
            waitpid(watchdogPid_, &status, 0);
        }
        throw;
    }
}

void PgCluster::Make() {
    if (!fs::exists(Bin / "initdb")) {
        throw std::runtime_error("no " + (Bin / "initdb").string() +
                                 ": install postgresql-15 (scripts/install-deps)");
    }
    // mkdtemp fills in the X characters in place, so pattern then holds the real name.
    std::string pattern = (fs::temp_directory_path() / "vemo-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    dir_ = pattern;

    // The watchdog first, so that the folder goes whatever happens next. It
    // waits for the pipe to close (this object gone, or the test process
    // dead), then stops the cluster and removes the folder.
    int pipeEnds[2];
    // Close-on-exec keeps the write end out of programs the test runs; a copy there would hold the
    // pipe open after the test has gone.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    // The argument after the script becomes $0 and the folder $1. The first line of postmaster.pid
    // is the server's process id, and SIGINT asks it for a fast shutdown. The server is not the
    // shell's child, so the script polls until it is gone before deleting its files.
    std::vector<std::string> watch = {
        "/bin/sh", "-c",
        "cat >/dev/null; pid=$(head -n 1 \"$1/data/postmaster.pid\" 2>/dev/null); "
        "if [ -n \"$pid\" ] && kill -INT \"$pid\" 2>/dev/null; then "
        "while kill -0 \"$pid\" 2>/dev/null; do sleep 0.05; done; fi; rm -rf \"$1\"",
        "vemo-pg-watchdog", dir_.string()};
    std::vector<char*> watchArgv = Argv(watch);
    watchdogPid_ = fork();
    if (watchdogPid_ == 0) {
        dup2(pipeEnds[0], 0);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // This also closes the child's own copy of the write end, which would keep cat from seeing
        // the end of input.
        close_range(3, ~0U, 0);
        execv(watchArgv[0], watchArgv.data());
        _exit(127);
    }
    close(pipeEnds[0]);
    watchdog_ = pipeEnds[1];

    std::string owner;
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (!user) {
            user = getpwnam("nobody");
        }
        if (!user) {
            throw std::runtime_error("running as root, and no unprivileged user to run PostgreSQL");
        }
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
        dropPrivileges_ = true;
        // mkdtemp lets only its creator in, so the unprivileged user must own the folder to work
        // there.
        if (chown(dir_.c_str(), uid_, gid_) != 0) {
            throw std::runtime_error("cannot hand the cluster's folder to its user");
        }
    }

    password_ = RandomHex(16);
    const fs::path pwfile = dir_ / "initdb-password";
    std::ofstream(pwfile) << password_ << "\n";
    if (dropPrivileges_ && chown(pwfile.c_str(), uid_, gid_) != 0) {
        throw std::runtime_error("cannot hand the password file to the cluster's user");
    }
    // The clients' passfile: libpq ignores one that others may read.
    const fs::path passfile = dir_ / "passfile";
    // The stars match any host, port and database, so databases created later need no new entry.
    std::ofstream(passfile) << "*:*:*:vemo:" << password_ << "\n";
    fs::permissions(passfile, fs::perms::owner_read | fs::perms::owner_write);

    RunAsOwner({(Bin / "initdb").string(), "--no-sync", "-D", (dir_ / "data").string(), "-U",
                "vemo", "--auth=scram-sha-256", "--pwfile=" + pwfile.string(), "--locale=C", "-E",
                "UTF8"});
    fs::remove(pwfile);
    // No TCP at all; a test cluster need not survive a power cut.
    std::ofstream(dir_ / "data" / "postgresql.conf", std::ios::app)
        << "listen_addresses = ''\n"
        << "unix_socket_directories = '" << dir_.string() << "'\n"
        << "fsync = off\nfull_page_writes = off\nmax_connections = 200\n";
    // The server reads its socket folder and listen address at startup, so the settings come
    // first.
    Start();
}

PgCluster::~PgCluster() {
    // Close before waiting, or the watchdog would never finish. After the wait the folder has been
    // dealt with.
    close(watchdog_);
    int status = 0;
    waitpid(watchdogPid_, &status, 0);
}

void PgCluster::RunAsOwner(const std::vector<std::string>& command) {
    std::vector<std::string> args = command;
    std::vector<char*> argv = Argv(args);
    // Everything that allocates is prepared before the fork, as another thread might hold the
    // allocator's lock at that moment.
    const std::string log = (dir_ / "log").string();
    const bool drop = dropPrivileges_;
    const uid_t uid = uid_;
    const gid_t gid = gid_;
    const pid_t pid = fork();
    if (pid == 0) {
        // The user id goes last: without root the process could no longer change its groups.
        if (drop && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
            _exit(126);
        }
        const int in = open("/dev/null", O_RDONLY);
        // Opened after the switch of user, so a new log belongs to the cluster's owner, and
        // appended to, so earlier output stays.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        close_range(3, ~0U, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal counts as failure, as do 126 (privileges not dropped) and 127 (program not
    // started).
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(command[0] + " failed:\n" + ReadAll(dir_ / "log"));
    }
}

void PgCluster::Start() {
    // The -w flag waits until the server is ready, so callers can connect on return.
    RunAsOwner({(Bin / "pg_ctl").string(), "start", "-w", "-s", "-D", (dir_ / "data").string(),
                "-l", (dir_ / "log").string()});
}

void PgCluster::Stop() {
    RunAsOwner({(Bin / "pg_ctl").string(), "stop", "-w", "-s", "-m", "fast", "-D",
                (dir_ / "data").string()});
}

std::string PgCluster::Conninfo(const std::string& database) const {
    return "host=" + dir_.string() + " user=vemo dbname=" + database +
           " passfile=" + (dir_ / "passfile").string();
}

std::string PgCluster::NewDatabase() {
    const std::string name = "test_" + std::to_string(++databases_);
    // Connects to the "postgres" database that initdb makes, since the new one does not exist yet.
    PgExec(Conninfo("postgres"), "CREATE DATABASE " + name);
    return name;
}

PgCluster& SharedCluster() {
    // Built once even if threads race here; if the constructor throws, the next call tries again.
    static PgCluster cluster;
    return cluster;
}

void PgExec(const std::string& conninfo, const std::string& sql) {
    pqxx::connection connection(conninfo);
    // CREATE DATABASE cannot run inside a transaction block, hence no transaction here.
    pqxx::nontransaction(connection).exec(sql);
}

}  // namespace vemo::servertest
