// A throw-away PostgreSQL cluster for tests: initdb into a fresh temporary
// folder, the server reachable only through a unix socket in that folder,
// password (scram) sign-in with the password in a passfile beside it. As
// root the cluster runs as an unprivileged user ("postgres" when Debian's
// package made it, else "nobody"), since PostgreSQL refuses to run as root.
// Gone with the object, or with the test process however it ends: a watchdog
// process stops the cluster and removes the folder once the test's end of a
// pipe closes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vemo::servertest {

class PgCluster {
public:
    // Makes and starts the cluster; throws std::runtime_error with the
    // reason (and the cluster's log) when it cannot.
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // A new empty database of its own for one test.
    std::string NewDatabase();
    // How a client reaches `database`: socket folder, user and passfile;
    // never the password itself.
    std::string Conninfo(const std::string& database) const;
    const std::string& Password() const { return password_; }
    const std::filesystem::path& Folder() const { return dir_; }

    // Stops the cluster (fast: sessions are cut) and starts it again.
    void Stop();
    void Start();

private:
    void Make();
    // Runs one of PostgreSQL's programs as the cluster's owner; its output
    // goes to the cluster's log. Throws when it fails.
    void RunAsOwner(const std::vector<std::string>& args);

    std::filesystem::path dir_;
    std::string password_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool dropPrivileges_ = false;
    int watchdog_ = -1;  // our end of the pipe the watchdog waits on
    pid_t watchdogPid_ = -1;
    int databases_ = 0;
};

// The test binary's one cluster, started when first asked for and gone when
// the binary ends.
PgCluster& SharedCluster();

// Runs SQL (one or more statements, no results) on a database.
void PgExec(const std::string& conninfo, const std::string& sql);

}  // namespace vemo::servertest
