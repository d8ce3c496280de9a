/*
 * Checks which database files TsysDataModules opens for the settings held in TsysControl. An
 * installation gets three separate databases and an alias file naming them; a case writes
 * settings, loads them, calls OpenConnections and asks the server which file each connection is
 * attached to. Depending on the settings the alias comes from ServerName, from a list the user
 * chooses from, or from a client code typed in. The scripted answers have to be queued before
 * OpenConnections, which asks for them while it runs.
 */
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include "testsupport.h"
#include "utils/message_presenter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// ASSERT_TRUE needs a void function and ends only this helper, not the test that called it. The
// file is closed, and so flushed, on return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An installation with three databases: the alias Fiscal, a second alias
// Fiscal2 and the hosted client 0042Fiscal.
struct Installation {
    QString root = test::tempDir() + QStringLiteral("/inst");
    // Paths of the three database files as test::emptyDatabase gives them; the cases compare them
    // with what the server reports.
    QString main, second, client;
    Installation()
    {
        // The folders come first because the alias and settings files below are opened for writing
        // inside them, and QFile does not create folders.
        for (const char* f : {"Fiscal", "Dll", "ZoltuFiscal/Reports"}) QDir().mkpath(root + u'/' + QLatin1String(f));
        main = test::emptyDatabase(QStringLiteral("main.fdb")).database;
        second = test::emptyDatabase(QStringLiteral("second.fdb")).database;
        client = test::emptyDatabase(QStringLiteral("client.fdb")).database;
        // A section name is the alias and its ServerName the database behind it. Remoto carries a
        // host in front of the path and serves for splitting the text; no case connects to it.
        writeFile(root + QStringLiteral("/ZoltuFiscal/aliases.ini"),
                  ("[Fiscal]\nServerName=" + main + "\nUserName=SYSDBA\n[Fiscal2]\nServerName=" + second +
                   "\n[0042Fiscal]\nServerName=" + client + "\n[Remoto]\nServerName=srv:C:\\Dados\\X.FDB\n")
                      .toUtf8());
        settings("");
    }
    // Replaces the whole file. The keys given follow Ano and Mes in [Fiscal] until they open a
    // section themselves. It may be called again after the control has loaded, to change the file
    // under a running program.
    void settings(const QByteArray& keys)
    {
        writeFile(root + QStringLiteral("/ZoltuFiscal/Fiscal.ini"), "[Fiscal]\nAno=2024\nMes=3\n" + keys);
    }
    QString work() const { return root + QStringLiteral("/Fiscal"); }
};

// Asks the server instead of trusting the connection's fields, so a connection whose fields name
// one file while it is attached to another would be caught.
QString databaseOf(db::Connection& c)
{
    return c.selectOne(QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE")).at(0).toString().trimmed();
}

}  // namespace

TEST(Connections, SplitHostPath)
{
    struct Case {
        const char* text;
        const char* host;
        const char* path;
    };
    // A single letter before the colon is a drive, not a host: "C:\\Dados\\FISCAL.GDB" stays whole
    // with localhost, while "srv:C:\\Dados\\FISCAL.GDB" is cut at its first colon. A port written
    // as "/3051" stays with the server, and empty text gives localhost with an empty file.
    const Case cases[] = {
        {"C:\\Dados\\FISCAL.GDB", "localhost", "C:\\Dados\\FISCAL.GDB"},
        {"srv:C:\\Dados\\FISCAL.GDB", "srv", "C:\\Dados\\FISCAL.GDB"},
        {"FISCAL.GDB", "localhost", "FISCAL.GDB"},
        {"/srv/dados/fiscal.fdb", "localhost", "/srv/dados/fiscal.fdb"},
        {"10.0.0.5/3051:/dados/f.fdb", "10.0.0.5/3051", "/dados/f.fdb"},
        {"", "localhost", ""},
    };
    for (const Case& c : cases) {
        const ServerAndFile r = TsysDataModules::SplitHostPath(QString::fromUtf8(c.text));
        EXPECT_EQ(r.server, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(r.file, QString::fromUtf8(c.path)) << c.text;
    }
}

TEST(Connections, AliasLookupAndHostLines)
{
    Installation inst;
    TsysControl control(inst.work());
    TsysDataModules dm(control);
    // The lookup ignores case, as "fiscal2" finds the section Fiscal2. It needs no LoadSettings
    // before it; an unknown alias gives an empty string and no error.
    EXPECT_EQ(dm.DatabaseOfAlias(QStringLiteral("fiscal2")), inst.second);
    EXPECT_EQ(dm.DatabaseOfAlias(QStringLiteral("Nada")), QString());
    // The old line must be gone afterwards: AliasHostLines replaces the list it is given.
    NameValueLines lines({QStringLiteral("old=1")});
    dm.AliasHostLines(QStringLiteral("Remoto"), lines);
    EXPECT_EQ(lines.lines(), (QStringList{"HostName=srv", "HostPath=C:\\Dados\\X.FDB"}));
    // An unknown alias has empty text behind it, which splits into localhost and an empty path,
    // just like the last row of the table in SplitHostPath.
    dm.AliasHostLines(QStringLiteral("Nada"), lines);
    EXPECT_EQ(lines.lines(), (QStringList{"HostName=localhost", "HostPath="}));
}

TEST(Connections, ClientCodeIsLettersAndDigitsOfBoundedLength)
{
    // The accepted length runs from 1 to 20: the last of these has 20 characters, the last refused
    // one below has 21.
    for (const char* good : {"0042", "abcXYZ09", "12345678901234567890"})
        EXPECT_TRUE(TsysDataModules::IsValidClientCode(QString::fromUtf8(good))) << good;
    // The code becomes part of an alias and of a folder name, as in 0042Fiscal and 0042Reports, so
    // path characters, blanks and signs are refused. The accented word shows that only unaccented
    // letters pass.
    for (const char* bad : {"", "../x", "a b", "a-b", "a_b", "ação", "a:b", "a/b", "123456789012345678901"})
        EXPECT_FALSE(TsysDataModules::IsValidClientCode(QString::fromUtf8(bad))) << bad;
}

TEST(Connections, SingleAliasModeOpensTheServerNameAlias)
{
    Installation inst;
    // ServerName differs from the system's own alias so that the two connections end up on
    // different files and cannot be mistaken for one another.
    inst.settings("ServerName=Fiscal2\nDatabasePassword=segredo\n");
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    TsysControl control(inst.work());
    control.LoadSettings();
    TsysDataModules dm(control);
    // ASSERT and not EXPECT, since the queries below need both connections open.
    ASSERT_EQ(dm.OpenConnections(), TsysDataModules::OpenResult::Connected);
    EXPECT_TRUE(messages.shown().empty());
    // The transactions' connection follows "ServerName"; the other one the
    // alias of the system.
    EXPECT_EQ(dm.TarvelServer().aliasName, QStringLiteral("Fiscal2"));
    EXPECT_EQ(databaseOf(dm.database()), inst.second);
    EXPECT_EQ(databaseOf(dm.TarvelConection().connection()), inst.main);
    // The user name comes from the alias file, the password from the settings file.
    EXPECT_EQ(dm.TarvelConection().userName, QStringLiteral("SYSDBA"));
    EXPECT_EQ(dm.TarvelServer().password, QStringLiteral("segredo"));
    EXPECT_EQ(control.hostName, QStringLiteral("localhost"));
    // Host name and path follow the ServerName alias, the database of the transactions, and not
    // the system alias.
    EXPECT_EQ(control.hostPath, inst.second);
    EXPECT_TRUE(control.clientCode.isEmpty());
}

TEST(Connections, MultiAliasModeOpensTheChosenAlias)
{
    Installation inst;
    inst.settings("ServerName=Fiscal2\nMultiAlias=1\n");
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    // Queued before the call below, which takes the answer when it asks for the alias.
    messages.answerAlias(QStringLiteral("Fiscal2"));
    {
        // The inner block frees dm first and then the control, whose destructor writes the
        // settings that the second control reads.
        TsysControl control(inst.work());
        control.LoadSettings();
        TsysDataModules dm(control);
        ASSERT_EQ(dm.OpenConnections(), TsysDataModules::OpenResult::Connected);
        ASSERT_EQ(messages.asked().size(), 1u);
        EXPECT_EQ(messages.asked()[0].what, QStringLiteral("alias"));
        EXPECT_EQ(messages.asked()[0].text, QStringLiteral("Fiscal"));  // preselected: the system name
        EXPECT_EQ(databaseOf(dm.database()), inst.second);
        // Unlike in single alias mode, both connections go to the chosen database.
        EXPECT_EQ(databaseOf(dm.TarvelConection().connection()), inst.second);
        EXPECT_EQ(control.clientDatabase, inst.second);
        // The file said Fiscal2, yet the field now holds the system name, and that is what gets
        // written back.
        EXPECT_EQ(control.serverName, QStringLiteral("Fiscal"));
    }
    // Written back: the system name, whatever alias was chosen.
    TsysControl again(inst.work());
    again.LoadSettings();
    EXPECT_EQ(again.serverName, QStringLiteral("Fiscal"));
}

TEST(Connections, MultiAliasWithNothingChosenShowsTheSetUpMessageAndStops)
{
    Installation inst;
    inst.settings("MultiAlias=1\nDatabasePassword=segredo\n");
    // No answer is queued, which stands for a user who leaves the list without choosing.
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    TsysControl control(inst.work());
    control.LoadSettings();
    TsysDataModules dm(control);
    EXPECT_EQ(dm.OpenConnections(), TsysDataModules::OpenResult::Failed);
    ASSERT_EQ(messages.shown().size(), 1u);
    const QString text = messages.shown()[0].text;
    // Only the fixed beginning, the captured name and the closing line are compared; the error
    // text between them is left open. The odd spelling belongs to the expected text and must match
    // letter for letter.
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        " Erro de conexção com Connection [ IBDAC ] verifique o brovik.ini se o Servername = Brovik, \r\n"
        " ou Fiscal.ini o Servername = Fiscal, \r\n ou Contabil.ini ServerName = Contabil,\r\n Erro: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n ServerName Capturado : Fiscal\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(
        "\r\n============================================================================>")));
    // The message reports connection details, so it is checked that the password is not among
    // them.
    EXPECT_FALSE(text.contains(QStringLiteral("segredo")));
    EXPECT_FALSE(dm.database().isOpen());
    EXPECT_FALSE(dm.TarvelConection().connected());
}

TEST(Connections, HostedModeOpensTheClientDatabase)
{
    Installation inst;
    inst.settings("MultiAliasWeb=1\nReports=/x/Reports\n");
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    // The blanks around the code are cut before it is checked and used; otherwise
    // IsValidClientCode would refuse it.
    messages.answerInput(QStringLiteral(" 0042 "));
    TsysControl control(inst.work());
    control.LoadSettings();
    TsysDataModules dm(control);
    // A server name left over from earlier must not survive: hosted mode sets localhost whatever
    // stood there.
    dm.TarvelConection().server = QStringLiteral("  servidor  ");
    ASSERT_EQ(dm.OpenConnections(), TsysDataModules::OpenResult::Connected);
    ASSERT_EQ(messages.asked().size(), 1u);
    EXPECT_TRUE(messages.asked()[0].text.startsWith(QStringLiteral("Informe o Código do Cliente")));
    EXPECT_EQ(dm.TarvelConection().server, QStringLiteral("localhost"));
    // The alias is the client code followed by the system name: 0042 and Fiscal give 0042Fiscal.
    EXPECT_EQ(dm.TarvelServer().aliasName, QStringLiteral("0042Fiscal"));
    EXPECT_EQ(databaseOf(dm.database()), inst.client);
    EXPECT_EQ(databaseOf(dm.TarvelConection().connection()), inst.client);
    EXPECT_EQ(control.clientCode, QStringLiteral("0042"));
    EXPECT_EQ(control.clientDatabase, inst.client);
    // The Reports value of the settings file gives way to a folder of the client inside the
    // working folder. It is meant for this run only; the settings tests check that it is not
    // stored.
    EXPECT_EQ(control.reportsFolder, inst.work() + QStringLiteral("/0042Reports/"));
    EXPECT_EQ(control.serverName, QStringLiteral("Fiscal"));
}

TEST(Connections, HostedModeWithoutAnAcceptableCodeEnds)
{
    // In order: no answer at all, an empty one, a path, a code with a blank inside, and one of 21
    // characters, one more than allowed.
    const std::optional<QString> answers[] = {std::nullopt, QString(), QStringLiteral("../0042"),
                                              QStringLiteral("0042 Fiscal"),
                                              QStringLiteral("123456789012345678901")};
    for (const auto& answer : answers) {
        Installation inst;
        inst.settings("MultiAliasWeb=1\n");
        ScriptedMessages messages;
        ScopedMessagePresenter scope(messages);
        messages.answerInput(answer);
        TsysControl control(inst.work());
        control.LoadSettings();
        TsysDataModules dm(control);
        // A result of its own, apart from Failed, because the start-up ends with exit code 0 for
        // it and with 1 for a failed connection.
        EXPECT_EQ(dm.OpenConnections(), TsysDataModules::OpenResult::NoClientCode);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Código Não Informado, Sistema Será Fechado"));
        EXPECT_FALSE(dm.database().isOpen());
        EXPECT_FALSE(dm.TarvelConection().connected());
        EXPECT_TRUE(control.clientCode.isEmpty());
        QDir(inst.root).removeRecursively();
    }
}

TEST(Connections, MissingAliasShowsTheAccessMessage)
{
    Installation inst;
    inst.settings("ServerName=Nada\n");
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    TsysControl control(inst.work());
    control.LoadSettings();
    TsysDataModules dm(control);
    // An alias missing from the alias file ends in a message and the result Failed, not in an
    // exception.
    EXPECT_EQ(dm.OpenConnections(), TsysDataModules::OpenResult::Failed);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Errro de Acesso , Alias BDE:[ Nada ]"));
    // The other connection stays closed too, although its own alias Fiscal exists: nothing is left
    // half connected.
    EXPECT_FALSE(dm.TarvelConection().connected());
}

TEST(Connections, MissingClientDatabaseErrorDoesNotShowThePassword)
{
    Installation inst;
    // Rewrites the alias file so that the client's alias exists but its database file does not,
    // which gets past the lookup and fails only on connecting.
    writeFile(inst.root + QStringLiteral("/ZoltuFiscal/aliases.ini"),
              ("[Fiscal]\nServerName=" + inst.main + "\n[0042Fiscal]\nServerName=" + inst.root +
               "/Dados/NADA.FDB\n").toUtf8());
    inst.settings("MultiAliasWeb=1\nDatabasePassword=segredo\n");
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    messages.answerInput(QStringLiteral("0042"));
    TsysControl control(inst.work());
    control.LoadSettings();
    TsysDataModules dm(control);
    try {
        // Here the error leaves OpenConnections as db::Error instead of a result, so a caller has
        // to catch it besides checking the result.
        dm.OpenConnections();
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("segredo"))) << e.message().toStdString();
    }
}

TEST(Connections, NestedTransactionsCommitTogether)
{
    Installation inst;
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    TsysControl control(inst.work());
    control.LoadSettings();
    TsysDataModules dm(control);
    ASSERT_EQ(dm.OpenConnections(), TsysDataModules::OpenResult::Connected);
    db::Connection& c = dm.database();
    c.executeRaw(QStringLiteral("CREATE TABLE T (N INTEGER)"));

    // True means that this call began the transaction; a routine that gets false is running inside
    // one begun by its caller and leaves the ending to that caller.
    ASSERT_TRUE(dm.StartTransactionIfNone());
    c.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_FALSE(dm.StartTransactionIfNone());  // inner routine
    c.execute(QStringLiteral("INSERT INTO T VALUES (2)"));
    dm.RollbackIfActive();  // the outer caller gives up: both go
    // Zero rows prove that the inner routine's insert belonged to the outer transaction and went
    // with it.
    EXPECT_EQ(c.selectOne(QStringLiteral("SELECT COUNT(*) FROM T")).at(0).toInt(), 0);

    ASSERT_TRUE(dm.StartTransactionIfNone());
    c.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_FALSE(dm.StartTransactionIfNone());
    c.execute(QStringLiteral("INSERT INTO T VALUES (2)"));
    dm.CommitIfActive();
    dm.CommitIfActive();  // nothing active: nothing happens
    dm.RollbackIfActive();
    // A separate connection sees committed rows only, so a count of 2 here shows that the commit
    // reached the database and that the later rollback undid nothing.
    db::Connection other;
    other.open(db::Coordinates{inst.main});
    EXPECT_EQ(other.selectOne(QStringLiteral("SELECT COUNT(*) FROM T")).at(0).toInt(), 2);
}

TEST(Connections, HostConnectionOfAnotherSystemAndOfTheFiscalOne)
{
    Installation inst;
    // Read as plain lines: the first HostName/HostPath lines count,
    // whatever their section.
    inst.settings(("[Outra]\nHostName=  localhost \nHostPath= " + inst.second + "  \n[Fiscal]\nHostName=x\n").toUtf8());
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    TsysControl control(inst.work());
    control.LoadSettings();
    TsysDataModules dm(control);
    ASSERT_EQ(dm.OpenConnections(), TsysDataModules::OpenResult::Connected);

    // For another system the main connection moves to the host named in the file: it was on the
    // Fiscal alias after OpenConnections and is on the second database now. The blanks around both
    // values have been cut.
    dm.OpenHostConnection(QStringLiteral("Contabil"));
    EXPECT_EQ(databaseOf(dm.TarvelConection().connection()), inst.second);
    EXPECT_EQ(control.hostName, QStringLiteral("localhost"));
    EXPECT_EQ(control.hostPath, inst.second);

    // The file is changed while the control stays loaded, so reaching the client database below
    // means that OpenHostConnection reads the file again at each of these calls.
    inst.settings(("HostName=localhost\nHostPath=" + inst.client + "\n").toUtf8());
    dm.OpenHostConnection(QStringLiteral("Fiscal"));
    // For Fiscal itself a connection of its own is opened, FB_Fiscal_cnn, instead of moving the
    // main one.
    EXPECT_EQ(databaseOf(dm.FB_Fiscal_cnn().connection()), inst.client);
    EXPECT_EQ(dm.FB_Fiscal_cnn().userName, QStringLiteral("SYSDBA"));
}

TEST(Connections, HostConnectionOfTheHostedClient)
{
    Installation inst;
    // There are no HostName or HostPath lines here, so the host connection has to take its target
    // from the client chosen in OpenConnections.
    inst.settings("MultiAliasWeb=1\n");
    ScriptedMessages messages;
    ScopedMessagePresenter scope(messages);
    messages.answerInput(QStringLiteral("0042"));
    TsysControl control(inst.work());
    control.LoadSettings();
    TsysDataModules dm(control);
    ASSERT_EQ(dm.OpenConnections(), TsysDataModules::OpenResult::Connected);
    dm.OpenHostConnection(QStringLiteral("Fiscal"));
    EXPECT_EQ(databaseOf(dm.FB_Fiscal_cnn().connection()), inst.client);
}
