#pragma once
// The desktop program's database connections and the transaction helpers
// every form brackets its work with. The fiscal database is opened in one of
// three modes chosen by the settings: the alias named by "ServerName", an
// alias the user picks from the list ("MultiAlias"), or the alias of a client
// code the user types ("MultiAliasWeb", the hosted set-up). Database
// coordinates by name come from ZoltuFiscal/aliases.ini.

#include "db/database.h"
#include "ini/ini_file.h"
#include "utils/sys_utils.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace fiscal::core {

class TsysControl;

// One section of aliases.ini.
struct DatabaseAlias {
    QString name;
    QString serverName;  // path, or host:path
    QString userName;
};

// The aliases of the file, in alphabetical order of their names (the order
// the alias list shows them).
std::vector<DatabaseAlias> readDatabaseAliases(const QString& aliasesFile);

// An alias missing from the aliases file (or without its database): the
// file, the section and the key to write, and where the README tells it.
QString missingAliasMessage(const QString& alias, const QString& aliasesFile);

// A connection given by a server and a database file. The server
// "localhost" (or none) with a plain path opens the file in this process;
// any other server is reached over the network.
class ServerConnection {
public:
    QString server = QStringLiteral("localhost");
    QString database;
    QString userName;
    QString password;

    db::Coordinates coordinates() const;
    void open();  // throws db::Error
    void close();
    bool connected() const { return connection_.isOpen(); }
    db::Connection& connection() { return connection_; }

private:
    db::Connection connection_;
};

// A connection given by an alias name, resolved through aliases.ini when it
// is opened.
class AliasConnection {
public:
    QString aliasName;
    QString databaseName;  // the name forms refer to, such as "kvnDatabase"
    QString userName;
    QString password;

    bool connected() const { return connection_.isOpen(); }
    db::Connection& connection() { return connection_; }

private:
    friend class TsysDataModules;
    db::Connection connection_;
};

class TsysDataModules {
public:
    // The longest client code the hosted mode takes: it names an alias and
    // the client's folders.
    static constexpr int kMaxClientCodeLength = 20;

    enum class OpenResult {
        Connected,
        // A message was shown; the run must end now.
        Failed,
        // Hosted mode without a client code: the run ends (the message was shown).
        NoClientCode,
    };

    explicit TsysDataModules(TsysControl& control);
    ~TsysDataModules();
    TsysDataModules(const TsysDataModules&) = delete;
    TsysDataModules& operator=(const TsysDataModules&) = delete;

    TsysControl& control() const { return control_; }

    // Opens the fiscal database at start-up. Errors other than those it
    // reports itself escape to the caller.
    OpenResult OpenConnections();

    // Over the connection that transactions bracket (TarvelServer).
    bool StartTransactionIfNone();
    void CommitIfActive();
    void RollbackIfActive();

    // The "ServerName" of the alias; empty when the alias or the value is missing.
    QString DatabaseOfAlias(const QString& alias) const;
    std::vector<DatabaseAlias> aliases() const;
    static ServerAndFile SplitHostPath(const QString& text);
    // "HostName=" + host and "HostPath=" + path of the alias's database.
    void AliasHostLines(const QString& alias, NameValueLines& lines) const;
    // The connection for another system of the installation.
    void OpenHostConnection(const QString& systemName);

    // Letters and digits only, at most kMaxClientCodeLength.
    static bool IsValidClientCode(const QString& code);

    // The fiscal database: TarvelServer (transactions, "kvnDatabase") and
    // TarvelConection (the same database for the other datasets).
    AliasConnection& TarvelServer() { return server_; }
    ServerConnection& TarvelConection() { return conn_; }
    // The connection to the fiscal database of another system's set-up.
    ServerConnection& FB_Fiscal_cnn() { return fiscalHost_; }
    // The sibling systems' databases, opened by the forms that read them.
    AliasConnection& TarvelContabil() { return contabil_; }
    AliasConnection& TarvelFiscal() { return fiscal_; }
    AliasConnection& TarvelFolha() { return folha_; }
    AliasConnection& TarvelBrovik() { return brovik_; }

    // The database that forms work on.
    db::Connection& database() { return server_.connection(); }

    // Opens an alias connection through aliases.ini (throws db::Error).
    void openAlias(AliasConnection& alias);

    // The text of the connection-failure message (never the password).
    QString connectionErrorMessage(const QString& error) const;

private:
    TsysControl& control_;
    AliasConnection server_;
    ServerConnection conn_;
    ServerConnection fiscalHost_;
    AliasConnection contabil_;
    AliasConnection fiscal_;
    AliasConnection folha_;
    AliasConnection brovik_;
};

}  // namespace fiscal::core
