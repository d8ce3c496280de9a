#pragma once
// A Firebird 3 server of the test run's own, for the tests of several users
// on one database: Debian's server binary started from a configuration
// folder made for the run (its own firebird.conf, security database, lock
// folder and SYSDBA password), listening on 127.0.0.1 and a free port only.
// The system's service is never used. The server is stopped when the
// object goes, and the kernel kills it should the test process die first.

#include "db/database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

namespace fiscal::test {

class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();  // stops the server
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Makes the folder and starts the server; throws std::runtime_error with
    // the reason (and the server's own output) when it does not come up.
    void start();
    void stop();
    bool running() const { return pid_ > 0; }

    int port() const { return port_; }
    const QString& password() const { return password_; }
    QString folder() const { return folder_ ? folder_->path() : QString(); }
    // "127.0.0.1/<port>:<path>" as SYSDBA with the run's password.
    db::Coordinates coordinates(const QString& path) const;

    // The run's server, started on first use and stopped at the end of the
    // process.
    static FirebirdServer& shared();

    // The server binary (FISCAL_FIREBIRD_SERVER, else Debian's).
    static QString serverBinary();

private:
    void writeConfiguration();
    void makeSecurityDatabase();
    bool waitUntilListening(int timeoutMs);
    QString serverOutput() const;

    std::unique_ptr<QTemporaryDir> folder_;
    QString password_;
    int port_ = 0;
    pid_t pid_ = 0;
};

}  // namespace fiscal::test
