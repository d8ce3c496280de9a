/*
 * Tests four independent parts of the desktop core: the log search, the folder path helper, the
 * backup reminder and the address page. The log is followed from the filter to the SQL text and
 * its bound values, then to rows of a test database and to the viewer's grid. The reminder is
 * driven through a callback that receives the dialog and presses its buttons, with a flag in the
 * control object carrying the choice from one call to the next. The address page gets a callback
 * as its opener, which records what was opened and in what order.
 */
#include "audit/backup_reminder.h"
#include "audit/log_query.h"
#include "audit/log_viewer.h"
#include "audit/paths.h"
#include "audit/tarvel_direct.h"
#include "selection_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace fiscal;
using namespace fiscal::core;
using fiscal::test::SelectionFixture;

namespace {

// Joins the bound values as name=value in the container's own order, so the expected strings below
// also fix that order.
QString paramsText(const db::Params& params)
{
    QStringList out;
    for (const auto& [name, value] : params) out << name + u'=' + value.toString();
    return out.join(u' ');
}

void addLog(db::Connection& c, int user, const QDateTime& when, const char* table, const char* text)
{
    // LG_DATA_MAQ takes the time given by the test and is the column the searches filter on.
    // LG_DATA_SRV is the server's clock and varies from run to run, so nothing here compares it.
    c.execute(QStringLiteral("INSERT INTO LOG_RECORD (ID_EMPRESA, ID_FILIAL, ID_USUARIO, LG_DATA_MAQ, LG_TABELA, "
                             "LG_HISTORICO, LG_DATA_SRV) VALUES (1, 1, :U, :D, :T, :H, CURRENT_TIMESTAMP)"),
              {{QStringLiteral("U"), user},
               {QStringLiteral("D"), when},
               {QStringLiteral("T"), table},
               {QStringLiteral("H"), text}});
}

// Keeps the order of the rows, so a comparison checks the sorting as well as the selection.
QStringList histories(const std::vector<LogEntry>& rows)
{
    QStringList out;
    for (const LogEntry& e : rows) out << e.history;
    return out;
}

}  // namespace

TEST(LogQuery, StatementOfEachFilterAndOrder)
{
    const QDateTime from(QDate(2025, 3, 1), QTime(0, 1, 1)), to(QDate(2025, 3, 10), QTime(23, 59, 59));
    const QString base = QStringLiteral("select * from log_record where lg_data_maq >=:dataini and lg_data_maq <=:datafinal");
    const QString period = QStringLiteral("dataini=2025-03-01 00:01:01 datafinal=2025-03-10 23:59:59");
    // Each case gives only what is added to the base statement and to the period. The user
    // condition comes before the table one and the ordering last; insertion order adds no "order
    // by". The table name with quotes yields the same SQL shape as EMPRESA, because the text
    // travels in the bound value tb.
    struct Case {
        std::optional<int> user;
        const char* table;
        LogOrder order;
        const char* sql;
        const char* params;
    } cases[] = {
        {{}, "", LogOrder::Insertion, "", ""},
        {{}, "", LogOrder::DateTime, " order by lg_data_maq", ""},
        {{}, "", LogOrder::User, " order by id_usuario", ""},
        {7, "", LogOrder::Insertion, " and id_usuario=:us", " us=7"},
        {{}, "EMPRESA", LogOrder::DateTime, " and lg_tabela=:tb order by lg_data_maq", " tb=EMPRESA"},
        {7, "x' or '1'='1", LogOrder::User, " and id_usuario=:us and lg_tabela=:tb order by id_usuario",
         " us=7 tb=x' or '1'='1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const LogStatement s = BuildLogQuery({from, to, c.user, QString::fromLatin1(c.table), c.order});
        EXPECT_EQ(s.sql, base + QString::fromLatin1(c.sql));
        // Removes zero milliseconds from the time texts, so the expected period can be written to
        // the second.
        EXPECT_EQ(paramsText(s.params).replace(QStringLiteral(".000"), QString()), period + QString::fromLatin1(c.params));
    }
}

TEST(LogQuery, DefaultPeriodAndSearchOnARealDatabase)
{
    SelectionFixture f;
    // The time of day is ignored: 9:30 still gives a period from 00:01:01 to 23:59:59 of the same
    // date.
    const QDateTime now(QDate(2025, 3, 1), QTime(9, 30));
    const LogFilter d = DefaultLogFilter(now);
    EXPECT_EQ(d.from, QDateTime(QDate(2025, 3, 1), QTime(0, 1, 1)));
    EXPECT_EQ(d.to, QDateTime(QDate(2025, 3, 1), QTime(23, 59, 59)));
    EXPECT_FALSE(d.user.has_value());
    EXPECT_TRUE(d.table.isEmpty());
    EXPECT_EQ(d.order, LogOrder::Insertion);

    // The rows sit on the edges of the default period. "b" is exactly at its start and is
    // included, "antes" is one second earlier and "depois" is at midnight of the next day. "c" is
    // inserted before "b" though it is later, so ordering by time has to swap them.
    addLog(f.db(), 2, QDateTime(QDate(2025, 3, 1), QTime(8, 0)), "EMPRESA", "c");
    addLog(f.db(), 1, QDateTime(QDate(2025, 3, 1), QTime(0, 1, 1)), "FILIAL", "b");
    addLog(f.db(), 2, QDateTime(QDate(2025, 3, 1), QTime(0, 1, 0)), "EMPRESA", "antes");
    addLog(f.db(), 3, QDateTime(QDate(2025, 3, 2), QTime(0, 0)), "EMPRESA", "depois");

    LogFilter byTime = d;
    byTime.order = LogOrder::DateTime;
    EXPECT_EQ(histories(SearchLog(f.db(), byTime)), QStringList({"b", "c"}));
    LogFilter user = d;
    // User 2 also wrote "antes", so this shows that the period still applies together with the
    // user.
    user.user = 2;
    EXPECT_EQ(histories(SearchLog(f.db(), user)), QStringList({"c"}));
    LogFilter table = d;
    table.table = QStringLiteral("FILIAL");
    EXPECT_EQ(histories(SearchLog(f.db(), table)), QStringList({"b"}));
    // The whole text is compared with the table name as a value and matches no row.
    table.table = QStringLiteral("x' or '1'='1");
    EXPECT_TRUE(SearchLog(f.db(), table).empty());
    LogFilter byUser = d;
    byUser.order = LogOrder::User;
    // Extending the end by a day lets "depois" in, while "antes" stays out because the start is
    // unchanged. The users are then 1, 2 and 3 in that order.
    byUser.to = QDateTime(QDate(2025, 3, 2), QTime(23, 59, 59));
    EXPECT_EQ(histories(SearchLog(f.db(), byUser)), QStringList({"b", "c", "depois"}));

    // The viewer receives the same fixed time, so its default period covers the rows added above
    // whatever day the test runs.
    TsysDlgLOG viewer(f.db(), nullptr, now);
    EXPECT_EQ(viewer.datInicial()->dateTime(), d.from);
    viewer.setOrder(LogOrder::DateTime);
    viewer.btnPesquisar()->click();
    ASSERT_EQ(viewer.grid()->rowCount(), 2);
    EXPECT_EQ(viewer.grid()->item(0, 3)->text(), "b");
    EXPECT_EQ(viewer.grid()->item(0, 1)->text(), "01/03/2025 00:01:01");
    // The item is found by the user id stored as its data, not by its position. The second search
    // replaces the grid's rows: one is left, not three.
    viewer.cboUser()->setCurrentIndex(viewer.cboUser()->findData(2));
    viewer.btnPesquisar()->click();
    ASSERT_EQ(viewer.grid()->rowCount(), 1);
    EXPECT_EQ(viewer.grid()->item(0, 0)->text(), "2");
}

TEST(Paths, AppendTrailingBackslash)
{
    // A separator is added only when the path doesn't already end in a slash or a backslash, and
    // the one added is a slash. An empty path stays empty, since adding one would turn it into the
    // root folder.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"/opt/fiscal", "/opt/fiscal/"}, {"/opt/fiscal/", "/opt/fiscal/"},
                 {"C:\\Fiscal\\", "C:\\Fiscal\\"}, {"Reports", "Reports/"}, {"/", "/"}};
    for (const Case& c : cases) EXPECT_EQ(AppendTrailingBackslash(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
}

TEST(BackupReminder, TickingTheBoxStopsTheReminder)
{
    SelectionFixture f;
    f.control.backupReminder = true;
    int shown = 0;
    // The callback plays the user. Confirming with the box unticked must leave the flag on, so the
    // second call shows the dialog again.
    ShowBackupReminder(f.control, nullptr, [&](TsysDlgViewAlertaBackup& d) {
        ++shown;
        EXPECT_EQ(d.windowTitle(), "Backup");
        EXPECT_FALSE(d.chkExibir()->isChecked());
        d.okButton()->click();
    });
    EXPECT_TRUE(f.control.backupReminder);
    ShowBackupReminder(f.control, nullptr, [&](TsysDlgViewAlertaBackup& d) {
        ++shown;
        d.chkExibir()->setChecked(true);
        d.okButton()->click();
    });
    EXPECT_FALSE(f.control.backupReminder);
    // With the flag off the callback isn't reached, so the count stays at 2.
    ShowBackupReminder(f.control, nullptr, [&](TsysDlgViewAlertaBackup&) { ++shown; });
    EXPECT_EQ(shown, 2);
}

// The reminder says how: the database file of a local installation and
// the gbak lines to copy and restore it; a server's by its host and path.
TEST(BackupReminder, SaysHowAndNamesTheLocalDatabase)
{
    SelectionFixture f;
    f.control.backupReminder = true;
    // An empty host name means a local installation, whose database file lies under the root
    // folder. Its path is expected with the platform's own separators.
    f.control.hostName.clear();
    const QString file = QDir::toNativeSeparators(QDir(f.control.rootFolder()).filePath("Dados/FISCAL.FDB"));
    ShowBackupReminder(f.control, nullptr, [&](TsysDlgViewAlertaBackup& d) {
        EXPECT_FALSE(d.howTo()->isHidden());
        EXPECT_TRUE(d.howTo()->text().contains("gbak -b " + file + " copia.fbk")) << d.howTo()->text().toStdString();
        EXPECT_TRUE(d.howTo()->text().contains("gbak -c copia.fbk novo.fdb"));
        d.okButton()->click();
    });
    // The name localhost counts as local too, in capitals or not, and gives the same file path as
    // an empty host.
    for (const char* local : {"localhost", "LOCALHOST"}) {
        f.control.hostName = local;
        ShowBackupReminder(f.control, nullptr, [&](TsysDlgViewAlertaBackup& d) {
            EXPECT_TRUE(d.howTo()->text().contains("gbak -b " + file + " copia.fbk"));
            d.okButton()->click();
        });
    }
    // For a server the gbak line takes host and path joined by a colon, and the path comes from
    // the control object instead of the root folder.
    f.control.hostName = "servidor";
    f.control.hostPath = "/dados/fiscal.fdb";
    ShowBackupReminder(f.control, nullptr, [&](TsysDlgViewAlertaBackup& d) {
        EXPECT_TRUE(d.howTo()->text().contains("gbak -b servidor:/dados/fiscal.fdb copia.fbk"))
            << d.howTo()->text().toStdString();
        d.okButton()->click();
    });
}

TEST(TarvelDirect, OnlyTheMakersSecureAddresses)
{
    // An address passes when its scheme is https and its host is the maker's domain or ends in it
    // after a dot. Case, port, path and query don't matter. A host that ends in the same letters
    // without the dot fails, and so does one where the domain stands only before an "@", since the
    // real host follows that sign.
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {
        {"https://www.tarvel.com.br/", true},
        {"https://tarvel.com.br", true},
        {"HTTPS://Suporte.Tarvel.com.br/x?y=1", true},
        {"http://www.tarvel.com.br/", false},
        {"https://tarvel.com.br.evil.com/", false},
        {"https://evil.com/tarvel", false},
        {"https://nottarvel.com.br/", false},
        {"https://tarvel.com.br@evil.com/", false},
        {"https://www.tarvel.com.br:8443/", true},
        {"file:///etc/tarvel.com.br", false},
        {"tarvel", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsMakerAddress(QString::fromLatin1(c.address)), c.ok);
    }
}

TEST(TarvelDirect, HistoryAfterGoingBackAndANewAddress)
{
    // The opener stands in for the browser: it notes each address and reports success.
    QStringList opened;
    TTarvelDirect page(nullptr, QStringLiteral("https://www.tarvel.com.br/"), [&](const QString& a) {
        opened << a;
        return true;
    });
    EXPECT_FALSE(page.backButton()->isEnabled());
    EXPECT_FALSE(page.forwardButton()->isEnabled());
    const QString a = "https://www.tarvel.com.br/", b = "https://www.tarvel.com.br/b", c = "https://www.tarvel.com.br/c",
                  n = "https://www.tarvel.com.br/novo";
    for (const QString& address : {a, b, c}) {
        page.URLs()->setEditText(address);
        ASSERT_TRUE(page.Navigate());
    }
    // Going back twice from c passes through b to a. Each step calls the opener again, which is
    // why b and a appear a second time in the final list.
    page.GoBack();
    page.GoBack();
    EXPECT_EQ(page.URLs()->currentText(), a);
    EXPECT_TRUE(page.forwardButton()->isEnabled());
    EXPECT_FALSE(page.backButton()->isEnabled());
    page.URLs()->setEditText(n);
    ASSERT_TRUE(page.Navigate());
    // A new address opened after going back discards what lay ahead: b and c leave the history and
    // n follows a directly.
    EXPECT_FALSE(page.forwardButton()->isEnabled());
    EXPECT_EQ(page.history().entries(), QStringList({a, n}));
    page.GoBack();
    EXPECT_EQ(page.URLs()->currentText(), a);
    EXPECT_EQ(page.statusText(), a);
    EXPECT_EQ(page.URLs()->itemText(0), n);  // the typed addresses, newest first

    // A refused address makes Navigate return false without reaching the opener, so it is absent
    // from the list below.
    page.URLs()->setEditText(QStringLiteral("https://evil.com/tarvel"));
    EXPECT_FALSE(page.Navigate());
    // Three visits, two steps back, the new address and one more step back make seven openings.
    EXPECT_EQ(opened, QStringList({a, b, c, b, a, n, a}));
}
