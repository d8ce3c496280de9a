/*
 * Checks how TsysControl turns an installation's settings file into fields, and how those fields
 * get back to disk. A typical case builds a temp installation, writes the settings bytes by hand,
 * calls LoadSettings and compares the fields, then reads the files again. The write-back runs when
 * a loaded control is freed, so cases that look at the written file keep the control in an inner
 * block and read after it. Messages go to a scripted presenter that must be in place before the
 * load that may show one.
 */
#include "settings/sys_control.h"

#include "utils/message_presenter.h"
#include "utils/sys_utils.h"
#include "ssl/secret_box.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// A temp folder laid out like an installation: <root>/Fiscal (the working
// folder), <root>/Dll and <root>/ZoltuFiscal.
struct Installation {
    QString root = test::tempDir() + QStringLiteral("/inst");
    Installation()
    {
        // mkpath makes missing parents, so "ZoltuFiscal/Reports" yields both levels. No Fiscal.ini
        // is created here: a case that writes none starts without a settings file.
        for (const char* f : {"Fiscal", "Dll", "ZoltuFiscal/Reports"}) QDir().mkpath(root + u'/' + QLatin1String(f));
    }
    QString work() const { return root + QStringLiteral("/Fiscal"); }
    // The settings file that is read first and written back to; copy() below names the duplicate
    // in the working folder, which LoadSettings only writes.
    QString settings() const { return root + QStringLiteral("/ZoltuFiscal/Fiscal.ini"); }
    QString copy() const { return work() + QStringLiteral("/Fiscal.ini"); }
    // The key path is derived from the ZoltuFiscal folder, so two installations with different
    // roots have different keys and cannot read one another's stored password.
    QString keyFile() const { return ssl::secretKeyPath(root + QStringLiteral("/ZoltuFiscal")); }
};

// Truncate makes the bytes the whole content of the file, and they are flushed when f goes out of
// scope. ASSERT_TRUE leaves only this helper: after a failed open the calling test is marked
// failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file and an empty one both come back as an empty array, so a case that must tell them
// apart asks QFile::exists as well.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Compares files by line whatever their line breaks. The text "a\nb\n" splits into "a", "b" and an
// empty piece, and that last piece is dropped, giving two lines; an empty file gives an empty
// list.
QStringList fileLines(const QString& path)
{
    QString text = QString::fromUtf8(readFile(path));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

TEST(Settings, ReadCorrectionsOfPeriodAndSeparators)
{
    // The expected fallbacks come from the clock and the system locale at run time, so the table
    // below does not depend on the machine's date or language.
    const QDate today = QDate::currentDate();
    const QLocale system = QLocale::system();
    struct Case {
        const char* body;
        int year, month;
        QString decimal, thousand;
    };
    // Each value is corrected on its own. In the fourth row Mes=-1 becomes the current month while
    // Ano=2019 stays, and in the last row the period is kept while ";" and a blank give way to the
    // system's separators. Months 13 and 0 and year 0 count as out of range.
    const Case cases[] = {
        {"Mes=13\n", today.year(), today.month(), system.decimalPoint(), system.groupSeparator()},
        {"Ano=0\nMes=0\n", today.year(), today.month(), system.decimalPoint(), system.groupSeparator()},
        {"Ano=2019\nMes=12\nDecimalSeparator=,\nThousandSeparator=.\n", 2019, 12, ",", "."},
        {"Ano=2019\nMes=-1\nDecimalSeparator=.\nThousandSeparator=,\n", 2019, today.month(), ".", ","},
        {"Ano=2021\nMes=1\nDecimalSeparator=;\nThousandSeparator= \n", 2021, 1, system.decimalPoint(),
         system.groupSeparator()},
    };
    for (const Case& c : cases) {
        Installation inst;
        writeFile(inst.settings(), QByteArray("[Fiscal]\n") + c.body);
        TsysControl control(inst.work());
        control.LoadSettings();
        EXPECT_EQ(control.year, c.year) << c.body;
        EXPECT_EQ(control.month, c.month) << c.body;
        EXPECT_EQ(control.decimalSeparator, c.decimal) << c.body;
        EXPECT_EQ(control.thousandSeparator, c.thousand) << c.body;
        // The date is built from the corrected pair, not from the file's text: the third row gives
        // 1 December 2019, the first the first day of the current month.
        EXPECT_EQ(control.FirstDayOfPeriod(), QDate(c.year, c.month, 1));
        QDir(inst.root).removeRecursively();
    }
}

TEST(Settings, DefaultsOfMissingKeysAndValuesAsWritten)
{
    Installation inst;
    // Section and key names match whatever their case, since "[fiscal]" and "reports" are found.
    // The ServerName under [Other] is there to show that a key of another section does not leak
    // in.
    writeFile(inst.settings(), "[Other]\nServerName=Wrong\n[fiscal]\nreports=/srv/rel\nMultiAliasWeb=1\n"
                               "Empresa=7\nEstabelecimento=2\nSGDB=3\nHostName=  srv  \n");
    TsysControl control(inst.work());
    control.LoadSettings();
    EXPECT_EQ(control.serverName, QStringLiteral("Fiscal"));
    EXPECT_EQ(control.logName, QStringLiteral("ZoltuRozudova"));
    // The value is stored as "/srv/rel" and gains a closing slash on load, so code can append a
    // file name to the field directly.
    EXPECT_EQ(control.reportsFolder, QStringLiteral("/srv/rel/"));
    EXPECT_TRUE(control.hostedMode);
    // MultiAliasWeb sets hostedMode only; multiAlias has its own key, which is absent here and so
    // stays off.
    EXPECT_FALSE(control.multiAlias);
    EXPECT_TRUE(control.backupReminder);
    EXPECT_TRUE(control.updateReminder);
    EXPECT_EQ(control.company, 7);
    EXPECT_EQ(control.branch, 2);
    EXPECT_EQ(control.databaseKind, 3);
    // The blanks around the host name in the file are cut on load.
    EXPECT_EQ(control.hostName, QStringLiteral("srv"));
    // With no DatabasePassword key the built-in password serves. A key that is present but cannot
    // be decrypted is treated differently, as PasswordStoredByHandOrWithAnotherKey shows.
    EXPECT_EQ(control.databasePassword, QStringLiteral("plumtree7"));
    EXPECT_EQ(control.loginServerName, QString());
}

// How long a save waits for a row another user's save holds.
TEST(Settings, LockWaitOfTheSave)
{
    // The value is held between 0 and 60 seconds: -3 becomes 0 and 999 becomes 60. A missing key
    // or the text "x" gives the default 5, while a written 0 is respected as no wait.
    struct Case {
        const char* line;
        int seconds;
    } cases[] = {{"", 5}, {"EsperaBloqueio=2\n", 2}, {"EsperaBloqueio=0\n", 0}, {"EsperaBloqueio=-3\n", 0},
                 {"EsperaBloqueio=999\n", 60}, {"EsperaBloqueio=x\n", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Installation inst;
        writeFile(inst.settings(), QByteArray("[Fiscal]\n") + c.line);
        TsysControl control(inst.work());
        EXPECT_EQ(control.lockTimeoutSeconds, 0);  // nothing read yet: no wait
        control.LoadSettings();
        EXPECT_EQ(control.lockTimeoutSeconds, c.seconds);
        control.discardWriteBack();
    }
}

TEST(Settings, WriteBackOrderSpellingsAndReportsFolder)
{
    Installation inst;
    // The file starts with its section line alone, so the keys found later were added by the
    // write-back, and their order is the write-back's own.
    writeFile(inst.settings(), "[Fiscal]\n");
    {
        TsysControl control(inst.work());
        control.LoadSettings();
        control.loginServerName = QStringLiteral("joao");
        control.databasePassword = QStringLiteral("s3gr3d0");
        control.serverName = QStringLiteral("Fiscal");
        control.decimalSeparator = QStringLiteral(",");
        control.thousandSeparator = QStringLiteral(".");
        control.station = 4;
        control.lastLogin = QStringLiteral("maria");
        control.company = 12;
        control.branch = 3;
        control.year = 2024;
        control.month = 7;
        control.pluginFolder = QStringLiteral("/opt/plug");
        control.databaseKind = 1;
        control.multiAlias = true;
        control.hostedMode = false;
        control.magneticFolder = QStringLiteral("/home/m/");
        control.backupReminder = false;
        control.updateReminder = true;
        control.hostName = QStringLiteral("localhost");
        control.hostPath = QStringLiteral("/d/FISCAL.FDB");
        // The hosted mode's client folder must not be kept.
        control.reportsFolder = inst.work() + QStringLiteral("/0042Reports/");
    }  // freeing writes back

    const QString root = inst.root + u'/';
    // An entry that ends in "*" is matched by its beginning only, as the encrypted password cannot
    // be foretold. Fields the test leaves alone appear as keys with an empty value, and flags are
    // written as 1 or 0. Reports shows the standard folder without its closing slash, not the
    // client folder set above.
    const QStringList expected{
        QStringLiteral("[Fiscal]"),
        QStringLiteral("LoginServerName=joao"),
        QStringLiteral("DatabasePassword=*"),
        QStringLiteral("ServerName=Fiscal"),
        QStringLiteral("LogName=ZoltuRozudova"),
        QStringLiteral("DecimalSeparator=,"),
        QStringLiteral("ThousandSeparator=."),
        QStringLiteral("Station=4"),
        QStringLiteral("Login=maria"),
        QStringLiteral("Empresa=12"),
        QStringLiteral("Estabelecimento=3"),
        QStringLiteral("Ano=2024"),
        QStringLiteral("Mes=7"),
        QStringLiteral("Security="),
        QStringLiteral("Shell="),
        QStringLiteral("Plugins=/opt/plug"),
        QStringLiteral("ErrorLog="),
        QStringLiteral("WindowWallpaper="),
        QStringLiteral("TarvelPaper="),
        QStringLiteral("SGDB=1"),
        QStringLiteral("Reports=") + root + QStringLiteral("ZoltuFiscal/Reports"),
        QStringLiteral("MultiAlias=1"),
        QStringLiteral("MultiAliasWeb=0"),
        QStringLiteral("DiretorioMagneticos=/home/m/"),
        QStringLiteral("AlertaBackup=0"),
        QStringLiteral("AlertaAtualizacao=1"),
        QStringLiteral("HostName=localhost"),
        QStringLiteral("HostPath=/d/FISCAL.FDB"),
    };
    const QStringList lines = fileLines(inst.settings());
    // The sizes must agree before the loop, which indexes both lists with one counter, and before
    // lines[2] is used further down.
    ASSERT_EQ(lines.size(), expected.size()) << lines.join(u'\n').toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // chopped(1) takes off the "*", leaving "DatabasePassword=" as the required start of the
        // line.
        if (expected[i].endsWith(u'*'))
            EXPECT_TRUE(lines[i].startsWith(expected[i].chopped(1))) << lines[i].toStdString();
        else
            EXPECT_EQ(lines[i], expected[i]);
    }
    // The password is never stored in the clear, and reads back.
    EXPECT_FALSE(readFile(inst.settings()).contains("s3gr3d0"));
    EXPECT_TRUE(ssl::isEncryptedSecret(lines[2].mid(lines[2].indexOf(u'=') + 1)));
    // A second control reads what the first one wrote, with the same key file, which proves the
    // stored form can be decrypted again.
    TsysControl again(inst.work());
    again.LoadSettings();
    EXPECT_EQ(again.databasePassword, QStringLiteral("s3gr3d0"));
    // The slash taken off when writing is put back when loading, so repeated runs neither lose nor
    // pile up slashes.
    EXPECT_EQ(again.reportsFolder, root + QStringLiteral("ZoltuFiscal/Reports/"));
}

TEST(Settings, WriteBackKeepsForeignKeysAndComments)
{
    Installation inst;
    // The file holds the things a rewrite could spoil: a comment, another section with a key of
    // the same name, an unknown key, and Mes before Ano, the reverse of the write-back's own
    // order.
    writeFile(inst.settings(), "; installation\n[Ambrel]\nDatabasePassword=x\n[Fiscal]\nMes=3\nAno=2020\nOutra=1\n");
    {
        TsysControl control(inst.work());
        control.LoadSettings();
        control.month = 4;
    }
    const QStringList lines = fileLines(inst.settings());
    // Known keys are changed where they stand: Mes=3 turns into Mes=4 in its old place, and
    // DatabasePassword under [Ambrel] keeps its value though [Fiscal] gets a password line of its
    // own.
    EXPECT_EQ(lines.mid(0, 6), (QStringList{"; installation", "[Ambrel]", "DatabasePassword=x", "[Fiscal]", "Mes=4",
                                            "Ano=2020"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("Outra=1")));
}

TEST(Settings, WorkingCopyIsIdenticalAndNeverReadBack)
{
    Installation inst;
    // CRLF breaks, a comment and an accented value written in Windows-1252.
    const QByteArray original = "; c\xF3pia\r\n[Fiscal]\r\nAno=2022\r\nMes=5\r\nLogName=Jos\xE9\r\n";
    writeFile(inst.settings(), original);
    writeFile(inst.copy(), "[Fiscal]\nAno=1999\nMes=1\n");  // an older copy
    {
        TsysControl control(inst.work());
        control.LoadSettings();
        // The comparison is on raw bytes, so a copy passed through text decoding, with changed
        // line breaks or accents, would fail here. The older copy has been replaced.
        EXPECT_EQ(readFile(inst.copy()), original);
        EXPECT_EQ(control.year, 2022);

        // Edits to the copy are not read: the next start reads the root file.
        writeFile(inst.copy(), "[Fiscal]\nAno=1999\nMes=1\n");
        // The second load on the same control takes 2022 and 5 from the root file again and
        // overwrites the edited copy.
        control.LoadSettings();
        EXPECT_EQ(control.year, 2022);
        EXPECT_EQ(control.month, 5);
        EXPECT_EQ(readFile(inst.copy()), original);
    }
}

TEST(Settings, FallbackBesideTheExecutableIsReadButTheRootFileIsWritten)
{
    Installation inst;
    const QString exeFolder = test::tempDir() + QStringLiteral("/bin");
    QDir().mkpath(exeFolder);
    // The root file is left out on purpose: only then is the file in the executable's folder
    // consulted.
    writeFile(exeFolder + QStringLiteral("/Fiscal.ini"), "[Fiscal]\nAno=2018\nMes=2\nServerName=Outro\n");
    {
        TsysControl control(inst.work(), exeFolder);
        control.LoadSettings();
        EXPECT_EQ(control.year, 2018);
        EXPECT_EQ(control.serverName, QStringLiteral("Outro"));
        // Values that came from the fallback do not produce a working copy during the load.
        EXPECT_FALSE(QFile::exists(inst.copy()));
    }
    // Freeing the control has created the root file with the fallback's values, so the next start
    // finds it there.
    const QStringList lines = fileLines(inst.settings());
    EXPECT_TRUE(lines.contains(QStringLiteral("Ano=2018")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ServerName=Outro")));
    // Four lines are the header and the three keys written above; a write-back into this file
    // would have added the other keys.
    EXPECT_EQ(fileLines(exeFolder + QStringLiteral("/Fiscal.ini")).size(), 4);
}

TEST(Settings, MissingEverywhereCreatesAnEmptyFallback)
{
    Installation inst;
    // A folder name of its own keeps the file of the preceding case out of the way should both
    // share a temp folder.
    const QString exeFolder = test::tempDir() + QStringLiteral("/bin2");
    QDir().mkpath(exeFolder);
    TsysControl control(inst.work(), exeFolder);
    control.LoadSettings();
    EXPECT_TRUE(QFile::exists(exeFolder + QStringLiteral("/Fiscal.ini")));
    // The created file has no bytes, not even a section line, and the fields below hold their
    // defaults.
    EXPECT_EQ(readFile(exeFolder + QStringLiteral("/Fiscal.ini")), QByteArray());
    EXPECT_EQ(control.serverName, QStringLiteral("Fiscal"));
    EXPECT_TRUE(control.backupReminder);
}

TEST(Settings, UnwritableSettingsFileShowsTheMessageAndStops)
{
    Installation inst;
    // Neither the root file nor this folder exists, so the load has to create the fallback and
    // cannot.
    const QString missing = test::tempDir() + QStringLiteral("/no/such/folder");
    ScriptedMessages messages;
    // Declared before the control so that it is destroyed after it, and the scripted presenter is
    // in force for the control's whole life.
    ScopedMessagePresenter scope(messages);
    TsysControl control(inst.work(), missing);
    try {
        control.LoadSettings();
        FAIL() << "no error";
    } catch (const SettingsAccessError& e) {
        // Only the beginning is compared, because the system's own error text follows it and
        // varies; the size check then makes sure that something does follow.
        const QString prefix = QStringLiteral("\r\rPermissão de escrita insuficiente para o usuário \"") +
                               WindowsUserName() + QStringLiteral("\" no arquivo \"") + missing +
                               QStringLiteral("/Fiscal.ini\"\rI/O erro: ");
        EXPECT_TRUE(e.message().startsWith(prefix)) << e.message().toStdString();
        EXPECT_GT(e.message().size(), prefix.size());
        ASSERT_EQ(messages.shown().size(), 1u);
        // The text shown to the user and the one carried by the exception are the same, so a
        // caller that catches it need not show it again.
        EXPECT_EQ(messages.shown()[0].text, e.message());
    }
    // A failed load leaves the control unloaded, the state in which freeing it writes nothing (see
    // NotLoadedWritesNothing).
    EXPECT_FALSE(control.isLoaded());
}

TEST(Settings, PasswordStoredByHandOrWithAnotherKey)
{
    // A value typed in the clear is used and stored encrypted at exit.
    {
        Installation inst;
        writeFile(inst.settings(), "[Fiscal]\nDatabasePassword=abc123\n");
        {
            TsysControl control(inst.work());
            control.LoadSettings();
            EXPECT_EQ(control.databasePassword, QStringLiteral("abc123"));
        }
        EXPECT_FALSE(readFile(inst.settings()).contains("abc123"));
        TsysControl again(inst.work());
        again.LoadSettings();
        EXPECT_EQ(again.databasePassword, QStringLiteral("abc123"));
        QDir(inst.root).removeRecursively();
    }
    // A value of another installation's key, or a damaged one: the load
    // stops with a message naming the file and the key (never the built-in
    // password in its place) and the stored value is not replaced.
    const QString otherKey = test::tempDir() + QStringLiteral("/other");
    QDir().mkpath(otherKey);
    const QString foreign = ssl::encryptSecret(QStringLiteral("outra"), ssl::secretKeyPath(otherKey));
    // The last four characters are exchanged for others, so the length stays the same and only the
    // content is broken.
    QString damaged = foreign;
    damaged.chop(4);
    damaged += QStringLiteral("AAAA");
    for (const QString& stored : {foreign, damaged}) {
        Installation inst;
        ssl::encryptSecret(QStringLiteral("x"), inst.keyFile());  // this installation's key
        writeFile(inst.settings(), ("[Fiscal]\nDatabasePassword=" + stored + "\n").toUtf8());
        ScriptedMessages messages;
        ScopedMessagePresenter scope(messages);
        {
            // The block ends before the file is read below, so a write-back by the destructor
            // would be noticed there as a changed value.
            TsysControl control(inst.work());
            EXPECT_THROW(control.LoadSettings(), SettingsAccessError);
            EXPECT_FALSE(control.passwordReadable());
            EXPECT_FALSE(control.isLoaded());
            // Falling back to the built-in password here would hide the damage and then store the
            // wrong password over the real one.
            EXPECT_NE(control.databasePassword, QStringLiteral("plumtree7"));
        }
        ASSERT_EQ(messages.shown().size(), 1u);
        const QString text = messages.shown()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("A senha do banco de dados guardada em "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("DatabasePassword"))) << text.toStdString();
        EXPECT_TRUE(text.contains(inst.settings())) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("outra"))) << text.toStdString();
        EXPECT_TRUE(fileLines(inst.settings()).contains(QStringLiteral("DatabasePassword=") + stored));
    }
}

TEST(Settings, NotLoadedWritesNothing)
{
    // LoadSettings is never called, so the fields hold no settings; writing them at destruction
    // would create a file nobody configured.
    Installation inst;
    { TsysControl control(inst.work()); }
    EXPECT_FALSE(QFile::exists(inst.settings()));
}

TEST(Settings, PropertiesFromARow)
{
    db::Connection connection;
    // The row has to come from a real query, so the test opens an empty database and selects
    // constants from RDB$DATABASE, Firebird's one-row system table.
    connection.open(test::emptyDatabase());
    const db::Row row = connection.selectOne(QStringLiteral(
        "SELECT 5 AS ID_USUARIO, 'Ana' AS US_NOME, CAST(NULL AS VARCHAR(3)) AS US_X FROM RDB$DATABASE"));
    Installation inst;
    TsysControl control(inst.work());
    // The line added beforehand shows that setting the properties replaces the list instead of
    // adding to it.
    control.userProperties.append(QStringLiteral("OLD"), QStringLiteral("1"));
    control.SetUserProperties(row);
    // The lines follow the column order, numbers become text, and a NULL column keeps its key with
    // an empty value.
    EXPECT_EQ(control.userProperties.lines(), (QStringList{"ID_USUARIO=5", "US_NOME=Ana", "US_X="}));
    // A row without columns clears the list, which is how no company at all is expressed.
    control.SetCompanyProperties(db::Row());
    EXPECT_TRUE(control.companyProperties.lines().isEmpty());
}
