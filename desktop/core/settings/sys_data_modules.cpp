/*
 * Resolves alias names to databases and keeps the program's connections on them. Each lookup goes
 * back to the alias file through readDatabaseAliases(), so no alias list is held between calls.
 * OpenConnections() must run first: it settles the alias, user and password in server_ and conn_,
 * and writes the chosen names and host back into the settings object shared with the rest of the
 * program. After that server_ carries the transactions, conn_ serves as a second connection, and
 * OpenHostConnection() can move conn_ or open fiscalHost_ for another system.
 */
#include "settings/sys_data_modules.h"

#include "db/stored_password.h"
#include "settings/sys_control.h"
#include "utils/message_presenter.h"
#include "utils/wait_cursor.h"

#include <QFileInfo>
#include <algorithm>

namespace fiscal::core {

namespace {

// Fallback user of both connection kinds when neither the connection nor the alias file names one;
// it is the built-in Firebird administrator.
const QString kAdministrator = QStringLiteral("SYSDBA");

// The SQL wait cursor for the length of a scope.
class WaitCursor {
public:
    WaitCursor() : active_(ShowWaitCursor()) {}
    ~WaitCursor() { restore(); }
    // May be called early, before a message box or prompt appears. Clearing active_ makes the
    // destructor's second call do nothing, so one show is matched by at most one restore.
    void restore()
    {
        if (active_) RestoreWaitCursor();
        active_ = false;
    }

private:
    bool active_;
};

QString errorText(const std::exception& e)
{
    // The pointer form of dynamic_cast yields null for other exception types, which then fall
    // through to what(), read as UTF-8.
    if (auto* d = dynamic_cast<const db::Error*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

}  // namespace

std::vector<DatabaseAlias> readDatabaseAliases(const QString& aliasesFile)
{
    std::vector<DatabaseAlias> result;
    const IniFile ini(aliasesFile);
    for (const QString& name : ini.sections())
        result.push_back({name, ini.readString(name, QStringLiteral("ServerName")),
                          ini.readString(name, QStringLiteral("UserName"))});
    // QString's < compares character codes, so upper case sorts before lower case: "Zeta" comes
    // before "alfa". The lookups below ignore case and take the first match in this order.
    std::sort(result.begin(), result.end(),
              [](const DatabaseAlias& a, const DatabaseAlias& b) { return a.name < b.name; });
    return result;
}

db::Coordinates ServerConnection::coordinates() const
{
    return db::serverCoordinates(server, database, userName.isEmpty() ? kAdministrator : userName, password);
}

void ServerConnection::open()
{
    // An open connection stays as it is even if server, database or user were changed since; call
    // close() first to make new values count.
    if (connection_.isOpen()) return;
    // Trimming serves the check alone; the text goes to the connection unchanged.
    if (database.trimmed().isEmpty()) throw db::Error(QStringLiteral("Banco de dados não informado"));
    connection_.open(coordinates());
}

void ServerConnection::close()
{
    if (!connection_.isOpen()) return;
    // Uncommitted work is given up here, so commit before closing if it must be kept.
    connection_.rollbackIfActive();
    connection_.close();
}

// Sets names only and opens nothing. server_ has no alias name until OpenConnections() chooses
// one, and the sibling connections wait for openAlias(). The settings object is held by reference
// and must be alive whenever a method reads it.
TsysDataModules::TsysDataModules(TsysControl& control) : control_(control)
{
    server_.databaseName = QStringLiteral("kvnDatabase");
    contabil_.aliasName = QStringLiteral("contabil");
    contabil_.databaseName = QStringLiteral("kvnContabil");
    fiscal_.aliasName = QStringLiteral("Fiscal");
    fiscal_.databaseName = QStringLiteral("kvnFiscal");
    folha_.aliasName = QStringLiteral("Folha");
    folha_.databaseName = QStringLiteral("kvnFolha");
    brovik_.aliasName = QStringLiteral("Automacao");
    brovik_.databaseName = QStringLiteral("kvnBrovik");
    fiscalHost_.userName = kAdministrator;
}

TsysDataModules::~TsysDataModules() = default;

std::vector<DatabaseAlias> TsysDataModules::aliases() const
{
    return readDatabaseAliases(control_.aliasesFilePath());
}

QString TsysDataModules::DatabaseOfAlias(const QString& alias) const
{
    for (const DatabaseAlias& a : aliases())
        if (a.name.compare(alias, Qt::CaseInsensitive) == 0) return a.serverName;
    return {};
}

ServerAndFile TsysDataModules::SplitHostPath(const QString& text)
{
    // The core:: prefix reaches the free function; without it this method would call itself
    // without end.
    return core::SplitHostPath(text);
}

void TsysDataModules::AliasHostLines(const QString& alias, NameValueLines& lines) const
{
    // Both lines are written even for an unknown alias, whose empty database text is what gets
    // split.
    lines.clear();
    const ServerAndFile parts = SplitHostPath(DatabaseOfAlias(alias));
    lines.append(QStringLiteral("HostName"), parts.server);
    lines.append(QStringLiteral("HostPath"), parts.file);
}

bool TsysDataModules::IsValidClientCode(const QString& code)
{
    if (code.isEmpty() || code.size() > kMaxClientCodeLength) return false;
    // Compares plain ASCII ranges because the code becomes part of an alias name and a folder
    // name: "12AB" passes, while "12-AB", "ação" or a text of 21 characters fails.
    return std::all_of(code.begin(), code.end(), [](QChar ch) {
        const char16_t c = ch.unicode();
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

void TsysDataModules::openAlias(AliasConnection& alias)
{
    if (alias.connected()) return;
    // Kept in a local because the iterator below points into it.
    const auto all = aliases();
    auto it = std::find_if(all.begin(), all.end(), [&](const DatabaseAlias& a) {
        return a.name.compare(alias.aliasName, Qt::CaseInsensitive) == 0;
    });
    // A section without a usable ServerName is reported the same way as a missing section.
    if (it == all.end() || it->serverName.trimmed().isEmpty())
        throw db::Error(QStringLiteral("Alias ") + alias.aliasName + QStringLiteral(" não encontrado em ") +
                        control_.aliasesFilePath());
    // The whole ServerName goes into the database field, a host prefix included. The user is the
    // first non-empty of the connection's own, the alias file's and SYSDBA; the password is the
    // connection's own or else the settings'.
    db::Coordinates where;
    where.database = it->serverName;
    where.user = !alias.userName.isEmpty() ? alias.userName : (!it->userName.isEmpty() ? it->userName : kAdministrator);
    where.password = alias.password.isEmpty() ? control_.databasePassword : alias.password;
    alias.connection_.open(where);
}

// Reads conn_ and the settings as they stand at the call. When the alias choice itself fails,
// conn_.database still holds its earlier value and the user shown is the login server name.
QString TsysDataModules::connectionErrorMessage(const QString& error) const
{
    const QStringList lines{
        QStringLiteral(" Erro de conexção com Connection [ IBDAC ] verifique o brovik.ini se o Servername = Brovik, "),
        QStringLiteral(" ou Fiscal.ini o Servername = Fiscal, "),
        QStringLiteral(" ou Contabil.ini ServerName = Contabil,"),
        QStringLiteral(" Erro: ") + error,
        QStringLiteral("======================== Dados Capturados Brovik.ini =======================>"),
        QStringLiteral(" ServerName Capturado : ") + control_.serverName,
        QStringLiteral(" HostName   Caprurado : ") + conn_.database,
        QStringLiteral(" UserName   Capturado : ") + conn_.userName,
        QStringLiteral("======================== Dados IBDAC =======================================>"),
        QStringLiteral(" Database             : ") + conn_.database,
        QStringLiteral("============================================================================>"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

TsysDataModules::OpenResult TsysDataModules::OpenConnections()
{
    WaitCursor cursor;
    TsysControl& c = control_;
    // Needed for a repeated call: open() and openAlias() leave an open connection alone and would
    // stay on the previous database.
    server_.connection_.close();
    conn_.close();

    // The administrator of the alias file (SYSDBA unless it names another)
    // replaces the login server name; the password is the settings'.
    auto administratorOf = [&](const QString& alias) {
        for (const DatabaseAlias& a : aliases())
            if (a.name.compare(alias, Qt::CaseInsensitive) == 0 && !a.userName.isEmpty()) return a.userName;
        return kAdministrator;
    };
    conn_.userName = c.loginServerName;
    conn_.password = c.databasePassword;

    try {
        if (c.multiAlias) {
            c.serverName = c.systemName;
            QStringList names;
            for (const DatabaseAlias& a : aliases()) names << a.name;
            const QString chosen = SelectAlias(names, c.serverName);
            // Giving up the list is thrown as an error so that it takes the same path as a failed
            // lookup: message, then Failed.
            if (chosen.isEmpty()) throw db::Error(QStringLiteral("Nenhum alias selecionado"));
            server_.aliasName = chosen;
            conn_.userName = administratorOf(chosen);
            conn_.database = DatabaseOfAlias(chosen);
        } else {
            conn_.userName = administratorOf(c.systemName);
            conn_.database = DatabaseOfAlias(c.systemName);
        }
    } catch (const std::exception& e) {
        // The normal cursor must be back before the message box waits for the user.
        cursor.restore();
        ShowErrorMessage(connectionErrorMessage(errorText(e)));
        return OpenResult::Failed;
    }

    // Both modes may be on. The hosted part then runs last and replaces the picked alias and
    // database, while the user name found for the picked alias stays.
    if (c.multiAlias || c.hostedMode) {
        c.serverName = c.systemName;
        if (c.multiAlias) c.clientDatabase = DatabaseOfAlias(server_.aliasName);
        if (c.hostedMode) {
            cursor.restore();
            const std::optional<QString> typed = AskClientCode();
            // A cancelled prompt and an invalid code end alike, without a second try.
            if (!typed || !IsValidClientCode(*typed)) {
                ShowErrorMessage(QStringLiteral("Código Não Informado, Sistema Será Fechado"));
                return OpenResult::NoClientCode;
            }
            const QString code = *typed;
            // Code "12" with system "Fiscal" gives the alias "12Fiscal".
            server_.aliasName = code + c.systemName;
            c.clientDatabase = DatabaseOfAlias(server_.aliasName);
            if (conn_.server.trimmed() != QLatin1String("localhost")) conn_.server = QStringLiteral("localhost");
            conn_.close();
            conn_.database = c.clientDatabase;
            // Outside the try blocks, so its errors reach the caller. A code without an alias has
            // an empty database, which open() rejects with db::Error.
            conn_.open();
            // For code "12" this is the folder "12Reports/" under the working directory.
            c.reportsFolder = c.workingDirectory() + u'/' + code + QStringLiteral("Reports/");
            c.clientCode = code;
        }
    } else {
        server_.aliasName = c.serverName;
    }

    // Filled in before openAlias(), which prefers these values to those of the alias file, so both
    // connections log in as the same user.
    server_.userName = conn_.userName;
    server_.password = conn_.password;

    const QString ofServerName = DatabaseOfAlias(c.serverName);
    // When the alias has no database, the host name and path already in the settings stay.
    if (!ofServerName.isEmpty()) {
        const ServerAndFile parts = SplitDatabasePath(ofServerName);
        c.hostName = parts.server;
        c.hostPath = parts.file;
    }
    cursor.restore();

    try {
        openAlias(server_);
    } catch (const db::Error&) {
        ShowInfoMessage(QStringLiteral("Errro de Acesso , Alias BDE:[ ") + server_.aliasName + QStringLiteral(" ]"));
        return OpenResult::Failed;
    }
    // Does nothing in hosted mode, where conn_ was opened above. In the other modes this is its
    // first opening, and a failure escapes as an exception instead of returning Failed.
    conn_.open();
    return OpenResult::Connected;
}

// This and the next two helpers act on server_ alone; changes made through conn_ are outside these
// transactions.
bool TsysDataModules::StartTransactionIfNone()
{
    return server_.connection().startTransactionIfNone();
}

void TsysDataModules::CommitIfActive()
{
    server_.connection().commitIfActive();
}

void TsysDataModules::RollbackIfActive()
{
    server_.connection().rollbackIfActive();
}

void TsysDataModules::OpenHostConnection(const QString& systemName)
{
    NameValueLines lines;
    // The hosted branch needs the client code that OpenConnections() stored in the settings.
    if (control_.hostedMode)
        AliasHostLines(control_.clientCode + control_.systemName, lines);
    else
        lines.load(control_.rootFolder() + QStringLiteral("ZoltuFiscal/Fiscal.ini"));

    // A system other than "Fiscal" takes over conn_ itself and the host values in the settings.
    // "Fiscal" uses the separate fiscalHost_ and leaves both untouched.
    if (systemName != QLatin1String("Fiscal")) {
        // Without this, open() would keep the old database. A blank HostPath makes open() throw
        // with the old connection already gone.
        conn_.close();
        conn_.server = lines.value(QStringLiteral("HostName")).trimmed();
        conn_.database = lines.value(QStringLiteral("HostPath")).trimmed();
        conn_.open();
        control_.hostName = conn_.server.trimmed();
        control_.hostPath = conn_.database.trimmed();
    } else {
        fiscalHost_.close();
        fiscalHost_.server = lines.value(QStringLiteral("HostName"));
        fiscalHost_.database = lines.value(QStringLiteral("HostPath"));
        // The constructor gives fiscalHost_ a user but no password, so it is supplied here before
        // opening.
        fiscalHost_.password = control_.databasePassword;
        fiscalHost_.open();
    }
}

}  // namespace fiscal::core
