// The DME block of a branch read from a real database: March 2024 of
// company 73's branch 1 (tests/data/desktop/books/apuracao_icms.sql,
// tests/data/desktop/declarations/dma/dma.sql and
// tests/data/desktop/declarations/dme/dme.sql), posted through the insert
// procedures in January, March and April and assessed, checked against the
// figures worked out by hand below and byte for byte against its golden
// file; the typed figures kept per branch and month and their defaults; the
// refusals of a month without its stored row or accountant; the run: the
// password step, the assessed check, the whole file or nothing.
#include "common/declaration_file.h"
#include "dme/dme_loader.h"
#include "dme/dme_run.h"
#include "dme/rpt_dme.h"
#include "dialogs/message_boxes.h"
#include "report/preview_window.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::dme;
using test::money;

namespace {

// Tax id under which the items are posted and the assessed amounts stored.
// AMonthlessIcmsIsToldAtCreation repeats the number inside its SQL text, so the two must change
// together.
constexpr int kIcms = 9731;

// One tax line of a posted document. The amounts stay text until posta() passes them to money(),
// so the hand-worked figures are written here exactly as they are read.
struct Item {
    const char* cfop;
    const char *base, *aliquota, *imposto, *contabil;
};

// Gives each test a database loaded with the three SQL scripts, with branch 1 in March 2024 as the
// working period. No documents are posted until a test calls year(), so tests of the typed figures
// alone can skip that step.
class DmeLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 73;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/apuracao_icms.sql"));
        test::runFixture(conn(), QStringLiteral("desktop/declarations/dma/dma.sql"));
        test::runFixture(conn(), QStringLiteral("desktop/declarations/dme/dme.sql"));
        // Comes after the scripts, since the regime rows must be in the database before they can
        // be read. request() later takes its tax ids from what is loaded here.
        fm.LoadCurrentRegime();
    }

    db::Connection& conn() { return data.database(); }

    // Posts one document as a header and its items through the stored procedures. The id also
    // serves as the document number. The header value is passed separately from the items, so the
    // caller must keep them in step: 500 for document 7403 is 300 + 200.
    void posta(bool saida, int id, const QDate& dia, int pessoa, const char* contabil, std::initializer_list<Item> items)
    {
        // Parameters shared by both header procedures; the branch below adds those that differ. An
        // exit takes a number range, here from id to id, and one date. An entry takes a single
        // number and two dates, both set to the same day.
        db::Params cabecalho{{"PID_EMPRESA", 73},   {"PID_FILIAL", 1},  {"PID_LANCAMENTO", id},
                             {"PLA_ESPECIE", "NF"}, {"PLA_SERIE", "1"}, {"PID_REPRESENTANTE", pessoa},
                             {"PLA_VALOR_CONTABIL", money(contabil)},   {"PID_USUARIO", 1}};
        if (saida)
            cabecalho.insert(cabecalho.end(),
                             {{"PLA_NOTA_FISCAL_INICIAL", id}, {"PLA_NOTA_FISCAL_FINAL", id}, {"PLA_SAIDA", dia}});
        else
            cabecalho.insert(cabecalho.end(), {{"PLA_NOTA_FISCAL", id}, {"PLA_EMISSAO", dia}, {"PLA_ENTRADA", dia}});
        conn().executeProcedure(saida ? "SP_INSERT_LANCAMENTO_SAIDA" : "SP_INSERT_LANCAMENTO_ENTRADA", cabecalho);
        // The header must already exist under this id. Several items may follow one header, which
        // is how a document with two tax rates is built.
        for (const Item& i : items)
            conn().executeProcedure(saida ? "SP_INSERT_ITEM_SAIDA" : "SP_INSERT_ITEM_ENTRADA",
                                    {{"PID_EMPRESA", 73},
                                     {"PID_FILIAL", 1},
                                     {"PID_LANCAMENTO", id},
                                     {"PID_CODIGO_FISCAL", i.cfop},
                                     {"PID_IMPOSTO", kIcms},
                                     {"PIT_VALOR_BASE", money(i.base)},
                                     {"PIT_ALIQUOTA", money(i.aliquota)},
                                     {"PIT_VALOR_IMPOSTO", money(i.imposto)},
                                     {"PIT_VALOR_ISENTAS", Currency()},
                                     {"PIT_VALOR_OUTRAS", Currency()},
                                     {"PID_CONFIGURACAO_CONTABIL", 1},
                                     {"PID_CUSTO", 1},
                                     {"PIT_VALOR_CONTABIL", money(i.contabil)}});
    }

    // January: an exit of 400.00 to the consumer of Salvador (under the
    // registry's IBGE id) and an entry of 250.00 from the producer of the
    // municipality with state code 31. March: exits of 1,000.00 on the 1st
    // and 500.00 on the 31st (two ICMS rates, 300.00 at 18% and 200.00 at
    // 12%) to the contributor of Salvador, 2,000.00 to Sergipe; entries of
    // 500.00 from the producer and 1,000.00 from Sergipe. April: an exit of
    // 100.00 to Salvador, after the period. Stored ICMS: January 27.00,
    // March 252.00.
    void year()
    {
        // All the postings go into one transaction, committed before the assessment below runs
        // over them.
        conn().startTransactionIfNone();
        posta(true, 7401, QDate(2024, 1, 10), 6, "400", {{"5.102", "400", "18", "72", "400"}});
        posta(false, 7411, QDate(2024, 1, 15), 5, "250", {{"1.102", "250", "18", "45", "250"}});
        posta(true, 7402, QDate(2024, 3, 1), 1, "1000", {{"5.102", "1000", "18", "180", "1000"}});
        // The one document with two items. A sum that joined the header to its items would count
        // its 500.00 twice and give 2,400.00 of exits in Salvador instead of the expected
        // 1,900.00.
        posta(true, 7403, QDate(2024, 3, 31), 1, "500",
              {{"5.102", "300", "18", "54", "300"}, {"5.102", "200", "12", "24", "200"}});
        posta(true, 7404, QDate(2024, 3, 15), 3, "2000", {{"6.102", "2000", "12", "240", "2000"}});
        posta(false, 7412, QDate(2024, 3, 3), 5, "500", {{"1.102", "500", "18", "90", "500"}});
        posta(false, 7413, QDate(2024, 3, 6), 3, "1000", {{"2.102", "1000", "12", "120", "1000"}});
        // Proves the upper bound of the period: if it were let in, the Salvador exits would be
        // 2,000.00 and not 1,900.00.
        posta(true, 7405, QDate(2024, 4, 2), 1, "100", {{"5.102", "100", "18", "18", "100"}});
        conn().commitIfActive();
        // February is assessed too, although nothing is posted in it, so the three months up to
        // March all have an assessment.
        for (int m : {1, 2, 3}) fm.CalculaApuracao(73, 1, QDate(2024, m, 1));
        // These stored amounts feed the accumulated tax: 27.00 + 252.00 = 279.00. The March items
        // alone give 498.00 out less 210.00 in, 288.00, so a figure rebuilt from the items would
        // show up as a different total.
        fm.GravarApuracao(73, 1, kIcms, QDate(2024, 1, 1), "1", money("27"), Currency());
        fm.GravarApuracao(73, 1, kIcms, QDate(2024, 3, 1), "1", money("252"), Currency());
        // The other revenues typed after the assessment, which wrote the
        // goods revenue of each month (400.00 in January, 3,500.00 in March).
        conn().startTransactionIfNone();
        // An update, so it relies on the rows the assessment has already written; with no such row
        // it would change nothing and raise no error. Each month has its own values, so a test can
        // tell a sum over the months (fuel and raw material 125.00) from a figure of March alone
        // (percentage 5.00).
        for (const auto& [month, per, fuel, raw, service, irrf] :
             {std::tuple{"2024-01-01", "2", "40", "10", "300", "1.5"},
              std::tuple{"2024-03-01", "5", "60", "15", "200", "2.25"}})
            conn().execute(QStringLiteral("update OUTRA_RECEITA set OR_PER_SERVICO2 = :P, OR_VAL_COMBUSTIVEL = :C,"
                                          " OR_VAL_MATERIA_PRIMA = :M, OR_VAL_SERVICO1 = :S, OR_VAL_IRRF = :I"
                                          " where ID_EMPRESA = 73 and ID_FILIAL = 1 and OR_EXERCICIO = :E"),
                           {{"P", money(per)}, {"C", money(fuel)}, {"M", money(raw)}, {"S", money(service)},
                            {"I", money(irrf)}, {"E", QDate::fromString(QString::fromLatin1(month), Qt::ISODate)}});
        conn().commitIfActive();
    }

    // The request most tests start from; they change single fields on their copy.
    DmeRequest request() const
    {
        DmeRequest r;
        r.company = 73;
        r.branch = 1;
        // A day inside the month on purpose: the loader has to bring it back to the first, which
        // BlockOfMarchFromTheDatabase checks.
        r.month = QDate(2024, 3, 14);
        r.taxes = dmeTaxesOfRegime(fm);
        return r;
    }

    // The order of these three members matters. Each is built from the ones above it, and
    // destruction runs the other way, so the fiscal module goes before the data and control it was
    // given.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
};

// Expected form of an amount in the file: the decimal point is dropped and zeros fill it on the
// left to 12 characters, so "1750.25" becomes 000000175025. Write both decimals: "1750" would come
// out as 17.50. Only a plain "0" is the same either way.
QString f(const char* value)
{
    return QString::fromLatin1(value).remove(u'.').rightJustified(12, u'0');
}

}  // namespace

// Checks the path from database to file in three stages: the loaded context, the composed lines
// with their figure table, and the written bytes. The first two point to the wrong field when the
// golden comparison fails.
TEST_F(DmeLoader, BlockOfMarchFromTheDatabase)
{
    year();
    const DmeContext c = loadDmeContext(fm, request());
    EXPECT_EQ(c.month, QDate(2024, 3, 1));
    EXPECT_EQ(c.figures.accumulatedTax, money("279.00"));
    // Filled by composeDmeBlock along with the lines. Some figures, such as the goods revenue, are
    // checked here in the table because the report prints them.
    DmeTable t{};
    const QStringList block = composeDmeBlock(c, t);
    ASSERT_EQ(block.size(), 8) << block.join(u'\n').toStdString();
    // The year and an 8-digit number follow the two-digit type on every line but the first. That
    // makes 2 + 4 + 8 = 14 characters, which is why the first amount of a line is read at offset
    // 14.
    const QString p = QStringLiteral("2024") + QStringLiteral("12345678");

    EXPECT_EQ(block[0], QStringLiteral("00DME  O12345678901") + QStringLiteral("JOSÉ DA SILVA").leftJustified(35) +
                            QStringLiteral("0000007133334444") + QStringLiteral("2024"));
    // The balance date is 31 December 2023 as stored, not a date derived from March. The line ends
    // with three flags and the stored seven-character password.
    EXPECT_EQ(block[1], QStringLiteral("01") + p + QStringLiteral("NN") +
                            QStringLiteral("APURACAO DE TESTE LTDA").leftJustified(50) + QStringLiteral("27400") +
                            QStringLiteral("  31122023S") + f("1500.00") + f("1750.25") + f("279.00") +
                            QStringLiteral("SNSABC1234"));
    // Service percentage of March; goods 400 + 3,500; fuel and raw
    // material 40 + 10 + 60 + 15; IRRF 1.50 + 2.25.
    EXPECT_EQ(block[2].mid(14, 12), f("5.00"));
    // Third amount of the line: 14 + 2 x 12 = 38. The next one follows at 50.
    EXPECT_EQ(block[2].mid(38, 12), f("125.00"));
    EXPECT_EQ(block[2].mid(50, 12), f("3.75"));
    EXPECT_EQ(block[2].right(7), QStringLiteral("6201500"));
    // Indexed by row, then column. This is 400.00 of January plus 3,500.00 of March (1,000 + 500 +
    // 2,000).
    EXPECT_EQ(t[1][1], money("3900.00"));
    // Services typed for the two months: 300.00 + 200.00.
    EXPECT_EQ(t[3][1], money("500.00"));
    // Class 01 entries of January to March in and out of the state: 250 +
    // 500 + 1,000.
    EXPECT_EQ(t[12][1], money("1750.00"));
    // The same total stands in two rows of the table; the line checked next carries it as its
    // first amount.
    EXPECT_EQ(t[11][1], money("1750.00"));
    EXPECT_EQ(block[4].mid(14, 12), f("1750.00"));
    // Opening and closing cash, each a date of 8 characters and an amount of 12, so 2 x 20 = 40.
    // The opening is dated the first day of the year and the closing the last day of the month.
    EXPECT_EQ(block[4].mid(110, 40), QStringLiteral("01012024") + f("200.00") + QStringLiteral("31032024") + f("350.50"));
    EXPECT_EQ(block[5], QStringLiteral("05") + p + QStringLiteral("00000000000000000000000000003"));
    // Each document once, the whole of March, the home state's persons
    // only, by the state's code: entries 250 + 500 from code 31; exits 400
    // + 1,000 + 500 in Salvador, nothing of April.
    EXPECT_EQ(block[6], QStringLiteral("30") + p + QStringLiteral("E00031") + f("750.00"));
    // The 2,000.00 sent to Sergipe is left out as well, being outside the home state.
    EXPECT_EQ(block[7], QStringLiteral("31") + p + QStringLiteral("S27400") + f("1900.00"));

    const QString file = test::tempDir() + QStringLiteral("/ADME.TXT");
    declarations::writeDeclarationFile(file, QStringList(block) << dmeTrailer(1));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The run and the window are held to this same golden file, so a change in the layout has to
    // satisfy all three paths.
    test::expectGolden(in.readAll(), QStringLiteral("desktop/declarations/dme/marco_2024.txt"));
}

TEST_F(DmeLoader, WithoutTheServicesTheFuelIsZero)
{
    year();
    DmeRequest r = request();
    r.withService = false;
    DmeTable t{};
    const QStringList block = composeDmeBlock(loadDmeContext(fm, r), t);
    EXPECT_EQ(block[2].mid(38, 12), f("0"));
    EXPECT_EQ(block[3].mid(74, 12), f("0"));
}

// Covers reading without a row, a first write, and a second write over the same month, and checks
// that neighbouring months and branches keep their own values.
TEST_F(DmeLoader, TheTypedFiguresAreKeptPerBranchAndMonth)
{
    // A month never stored reads the defaults, with no password.
    const DmeStored none = readDmeStored(conn(), 73, 1, QDate(2024, 2, 10));
    EXPECT_FALSE(none.exists);
    // Zero stands for no accountant; loadDmeContext refuses the month in that state.
    EXPECT_EQ(none.accountant, 0);
    EXPECT_EQ(none.typed.layout, 2000);
    // The default is the last day of the month asked for, whatever day is passed: 10 February 2024
    // gives the 29th.
    EXPECT_EQ(none.typed.balance, QDate(2024, 2, 29));
    for (const QString* flag : {&none.typed.rectifying, &none.typed.closing, &none.typed.change, &none.typed.transport,
                                &none.typed.auxiliaryUnit, &none.typed.productiveUnit})
        EXPECT_EQ(*flag, QStringLiteral("N"));
    EXPECT_TRUE(none.typed.password.isEmpty());
    EXPECT_EQ(none.typed.openingCash, Currency());

    const DmeStored march = readDmeStored(conn(), 73, 1, QDate(2024, 3, 1));
    EXPECT_TRUE(march.exists);
    EXPECT_EQ(march.accountant, 731);
    EXPECT_EQ(march.typed.password, QStringLiteral("ABC1234"));
    EXPECT_EQ(march.typed.closingStock, money("1750.25"));

    DmeStored feb = none;
    feb.accountant = 731;
    // Leading and inner spaces must survive storage, since the run compares the password exactly
    // and a trimmed value would lock the user out.
    feb.typed.password = QStringLiteral(" ab 1");
    feb.typed.transport = QStringLiteral("S");
    feb.typed.closingCash = money("12.34");
    writeDmeStored(conn(), 73, 1, QDate(2024, 2, 1), QStringLiteral("1"), feb);
    DmeStored back = readDmeStored(conn(), 73, 1, QDate(2024, 2, 1));
    // The reader sets this flag once a row is found, so the expected copy needs it before the
    // whole records are compared.
    feb.exists = true;
    EXPECT_EQ(back, feb);
    // The other branch and March are untouched.
    EXPECT_FALSE(readDmeStored(conn(), 73, 2, QDate(2024, 2, 1)).exists);
    EXPECT_EQ(readDmeStored(conn(), 73, 1, QDate(2024, 3, 1)), march);

    back.typed.password = QStringLiteral("XYZ9876");
    // The month now has a row, so this write has to replace it and not fail on a duplicate.
    writeDmeStored(conn(), 73, 1, QDate(2024, 2, 1), QStringLiteral("1"), back);
    EXPECT_EQ(readDmeStored(conn(), 73, 1, QDate(2024, 2, 1)).typed.password, QStringLiteral("XYZ9876"));
}

// Works through the refusals from the loader's side, without the password step of runDme.
TEST_F(DmeLoader, AMonthWithoutItsRowOrAccountantIsRefused)
{
    DmeRequest r = request();
    r.month = QDate(2024, 2, 1);
    // Returns the refusal's message, or an empty string when the load succeeds. Other exception
    // types are not caught and fail the test.
    const auto refusal = [this](const DmeRequest& q) {
        try {
            loadDmeContext(fm, q);
        } catch (const RecordError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(r), QStringLiteral("DME sem contador !"));
    DmeStored s = readDmeStored(conn(), 73, 1, r.month);
    writeDmeStored(conn(), 73, 1, r.month, QStringLiteral("1"), s);  // stored, without accountant
    EXPECT_EQ(refusal(r), QStringLiteral("DME sem contador !"));
    s.accountant = 999;  // not registered
    // An unknown accountant is stopped at the write, before the loader could meet it. The
    // exception type is left open, as only the failure matters.
    EXPECT_THROW(writeDmeStored(conn(), 73, 1, r.month, QStringLiteral("1"), s), std::exception);
    r.taxes.icms = 0;
    // The month still has no usable accountant, yet the message is about the ICMS, so the tax is
    // checked before the accountant.
    EXPECT_EQ(refusal(r), QStringLiteral("ICMS não encontrado no Regime da Empresa !"));
}

namespace {

// An unreadable file gives an empty array. The tests compare with non-empty contents, so a missing
// file fails them.
QByteArray readAll(const QString& path)
{
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Same contract as the lambda above for any call: the message of a RecordError, or an empty string
// when nothing was refused.
QString refusalOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RecordError& e) {
        return e.message();
    }
    return QString();
}

}  // namespace

TEST_F(DmeLoader, TheRunAsksTheStoredPasswordExactly)
{
    year();
    // year() assesses the months but does not mark them, and runDme refuses a month without this
    // mark.
    fm.SetSituacaoApuracao(73, 1, QDate(2024, 3, 1), "2");
    // A folder of its own, so that the listing at the end of the test sees what the run left there
    // and nothing else.
    const QString folder = test::tempDir() + QStringLiteral("/dme");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/ADME.TXT");
    const QByteArray old("previous file\r\n");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(old);
    }
    DmeRunRequest run{request(), QString()};
    // Near misses of ABC1234: wrong case, empty, one character short, a space after, a space
    // before, one character more. Folding case, trimming or comparing only a prefix would let one
    // of them through.
    for (const char* typed : {"abc1234", "", "ABC123", "ABC1234 ", " ABC1234", "ABC12345"}) {
        run.confirmation = QString::fromLatin1(typed);
        const QString m = refusalOf([&] { runDme(fm, run, file); });
        EXPECT_EQ(m, QStringLiteral("Informe a senha Corretamente")) << typed;
        EXPECT_EQ(readAll(file), old) << typed;
    }
    run.confirmation = QStringLiteral("ABC1234");
    const DmeRunResult result = runDme(fm, run, file);
    test::expectGolden(readAll(file), QStringLiteral("desktop/declarations/dme/marco_2024.txt"));
    EXPECT_EQ(result.accumulatedTax, money("279.00"));
    EXPECT_EQ(result.balance, QDate(2023, 12, 31));
    EXPECT_EQ(result.table[12][0], money("1750.00"));
    EXPECT_EQ(result.table[2][0], money("125.00"));
    // Hidden files are listed too, so a temporary file left beside the target would be noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ADME.TXT")});
}

// Each refusal starts from a file with known contents, which must be the same bytes afterwards.
// The refusals come at different stages, the last of them after the password step has passed.
TEST_F(DmeLoader, ARefusedRunLeavesThePreviousFileWhole)
{
    year();
    const QString file = test::tempDir() + QStringLiteral("/ADME.TXT");
    const QByteArray old("previous file\r\n");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(old);
    }
    // The right password for March, so the first two refusals have another cause.
    DmeRunRequest run{request(), QStringLiteral("ABC1234")};
    // Not assessed.
    EXPECT_EQ(refusalOf([&] { runDme(fm, run, file); }),
              QStringLiteral("A Empresa [ (73,1) - APURACAO DE TESTE LTDA ] não está com o mês apurado !"));
    EXPECT_EQ(readAll(file), old);
    // Assessed, but an amount too wide for its field.
    fm.SetSituacaoApuracao(73, 1, QDate(2024, 3, 1), "2");
    conn().startTransactionIfNone();
    // With its decimals the amount is 1234567890150, 13 digits for a field of 12. It must be
    // refused by field name, not cut to fit.
    conn().execute(QStringLiteral("update DME set DME_ESTOQUE_FINAL = 12345678901.5 where ID_EMPRESA = 73"));
    conn().commitIfActive();
    const QString m = refusalOf([&] { runDme(fm, run, file); });
    EXPECT_TRUE(m.contains(QStringLiteral("\"Estoque final\""))) << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("ABC1234")));
    EXPECT_EQ(readAll(file), old);
    // A month never stored needs an empty confirmation, then has no
    // accountant.
    run.request.month = QDate(2024, 1, 1);
    // January is marked as assessed so that only the password and the accountant are left to
    // refuse it.
    fm.SetSituacaoApuracao(73, 1, QDate(2024, 1, 1), "2");
    EXPECT_EQ(refusalOf([&] { runDme(fm, run, file); }), QStringLiteral("Informe a senha Corretamente"));
    run.confirmation.clear();
    EXPECT_EQ(refusalOf([&] { runDme(fm, run, file); }), QStringLiteral("DME sem contador !"));
    EXPECT_EQ(readAll(file), old);
}

// ---- The window ------------------------------------------------------------

namespace {

// Finds the selectable node of a month: the root holds the months in order, and the node is the
// month's first child. Null means the month has none, as happens when the ICMS is not assessed
// monthly.
QTreeWidgetItem* mensal(QTreeWidget* tree, int month)
{
    QTreeWidgetItem* m = tree->topLevelItem(0)->child(month - 1);
    return m && m->childCount() > 0 ? m->child(0) : nullptr;
}

// setText() alone does not signal the end of an edit, so the signal is emitted by hand to make the
// window take the value.
void type(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->setText(text);
    emit e->editingFinished();
}

// Typed as a person does: the password edits take keystrokes.
void typeKeys(QLineEdit* e, const QString& text)
{
    // The old text is selected and deleted first, so the new text replaces it. An empty text just
    // clears the field.
    e->setFocus();
    e->selectAll();
    e->del();
    e->insert(text);
    emit e->textEdited(e->text());
}

// Latin-1 maps each byte to one character, so offsets in the strings are offsets in the file.
// Skipping empty parts drops the piece after the final line break, which leaves the trailer as the
// last line.
QStringList linesOf(const QString& path)
{
    return QString::fromLatin1(readAll(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// First line of the given type, or an empty string when there is none.
QString lineOf(const QStringList& lines, const char* type)
{
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String(type))) return l;
    return QString();
}

// Every text drawn on the pages of the last preview, in drawing order. The list is empty when no
// preview was opened, so tests check for that before searching it.
QStringList previewTexts(report::Report& r)
{
    QStringList texts;
    if (report::PreviewWindow* p = r.lastPreview())
        for (const report::Page& page : p->document().pages)
            for (const report::DrawOp& op : page.ops)
                if (op.kind == report::DrawOp::Text) texts << op.text;
    return texts;
}

// Adds to the loader fixture what the window needs: a report template in a private folder, a
// target file with known contents, and a presenter that records messages so that none waits for a
// click.
class DmeWindow : public DmeLoader {
protected:
    void SetUp() override
    {
        // Must run first: the settings, the database and the regime have to be ready before a
        // window is created.
        DmeLoader::SetUp();
        // The default folder lies beside the test's own folder, shared by every
        // test running at once: each test keeps its templates in its own.
        control.reportsFolder = test::tempDir() + QStringLiteral("/Reports/");
        const QString reports = core::ReportsFolderOf(control);
        QDir().mkpath(reports);
        // QFile::copy() does not overwrite, so a template left from an earlier run would make the
        // copy fail.
        QFile::remove(reports + QStringLiteral("dme.rtm"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(DME_TEMPLATES "/dme.rtm"), reports + QStringLiteral("dme.rtm")));
        file = test::tempDir() + QStringLiteral("/ADME.TXT");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(old);
    }

    void TearDown() override
    {
        // The windows are created with new and never deleted by the tests. With no event loop
        // running, deferred deletions must be delivered by hand, and here, while the control and
        // fiscal modules the windows refer to still exist.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // No message shown holds the password.
    void expectNoPassword(const QString& password)
    {
        for (const auto& shown : messages.shown()) EXPECT_FALSE(shown.text.contains(password)) << shown.text.toStdString();
    }

    QString file;
    const QByteArray old{"previous file\r\n"};
    core::ScriptedMessages messages;
    // Declared after the messages it is given, so it is destroyed before them.
    core::ScopedMessagePresenter presenter{messages};
};

}  // namespace

// Compares the window before and after a month is chosen: the first part fixes what is enabled
// with no month selected, the second what selecting March enables and loads.
TEST_F(DmeWindow, CaptionsTreeAndTabs)
{
    auto* w = new TRpt_DME(control, fm);
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("DME"));
    EXPECT_EQ(w->def_btnPrinter->text(), QStringLiteral("&Gerar Disco"));
    EXPECT_FALSE(w->mnuDevice->isEnabled());
    EXPECT_FALSE(w->btnSelEmp->isVisible());
    EXPECT_TRUE(w->chkServico->isChecked());
    EXPECT_TRUE(w->EditArquivo->text().endsWith(QStringLiteral("ADME.TXT")));
    QStringList tabs;
    for (int i = 0; i < w->TabSet->count(); ++i) tabs << w->TabSet->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Princip&al"), QStringLiteral("Es&toque")}));
    for (QLineEdit* e : {w->edtSenha, w->edtConfirmaSenha}) {
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        EXPECT_EQ(e->maxLength(), 7);
    }
    QTreeWidgetItem* root = w->TreeViewMeses->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("Relação de Meses"));
    ASSERT_EQ(root->childCount(), 12);
    ASSERT_NE(mensal(w->TreeViewMeses, 3), nullptr);
    // Outside a "Mensal" node only the password edits and the opening cash
    // take input.
    EXPECT_FALSE(w->def_btnPrinter->isEnabled());
    EXPECT_FALSE(w->edtEstoqueFinal->isEnabled());
    EXPECT_FALSE(w->chkTransporte->isEnabled());
    EXPECT_TRUE(w->edtSaldoInicial->isEnabled());
    EXPECT_TRUE(w->edtSenha->isEnabled());
    // Selecting the node reads the stored row of March; the values checked below come from the
    // database, in Brazilian number format.
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 3));
    EXPECT_TRUE(w->def_btnPrinter->isEnabled());
    EXPECT_TRUE(w->edtEstoqueFinal->isEnabled());
    EXPECT_EQ(w->edtEstoqueFinal->text(), QStringLiteral("1.750,25"));
    EXPECT_TRUE(w->chkTransporte->isChecked());
    EXPECT_EQ(w->cboContador->currentData().toInt(), 731);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DmeWindow, AMonthlessIcmsIsToldAtCreation)
{
    conn().execute(QStringLiteral("update IMPOSTO_REGIME set IR_PERIODO = 'D' where ID_REGIME = 9731 and ID_IMPOSTO = 9731"));
    // The fiscal module loaded the regime in SetUp, so its cache has to be renewed for the change
    // just made in the table to be seen.
    fm.RefreshCache(0);
    auto* w = new TRpt_DME(control, fm);
    w->show();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("ICMS deve ter apuração MENSAL !"));
    // The months are still listed; only their selectable nodes are missing.
    ASSERT_EQ(w->TreeViewMeses->topLevelItem(0)->childCount(), 12);
    EXPECT_EQ(mensal(w->TreeViewMeses, 1), nullptr);
}

TEST_F(DmeWindow, TypedFiguresAreStoredAndShownAgain)
{
    auto* w = new TRpt_DME(control, fm);
    w->show();
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 2));
    // A month never stored: the defaults and no password.
    EXPECT_TRUE(w->edtConfirmaSenha->text().isEmpty());
    EXPECT_EQ(w->edtLayout->value(), 2000);
    EXPECT_EQ(w->edtBalanco->date(), QDate(2024, 2, 29));
    typeKeys(w->edtConfirmaSenha, QStringLiteral("Xy 12"));
    w->TabSet->setCurrentIndex(1);
    type(w->edtSaldoFinal, QStringLiteral("1.234,56"));
    w->chkBaixa->setChecked(true);
    w->cboContador->setCurrentIndex(w->cboContador->findData(731));
    // Leaving February is what stores it; there is no save button in this path. March must then
    // show its own 350,50 and not the figure just typed.
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 3));
    EXPECT_EQ(w->edtSaldoFinal->text(), QStringLiteral("350,50"));
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 2));
    EXPECT_EQ(w->edtSaldoFinal->text(), QStringLiteral("1.234,56"));
    EXPECT_EQ(w->edtConfirmaSenha->text(), QStringLiteral("Xy 12"));
    // a pending edit is stored when the page closes
    type(w->edtEstoqueInicial, QStringLiteral("10,5"));
    // The deletion is delivered at once, so the window is gone before the row is read back and the
    // values can only come from the database.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const DmeStored feb = readDmeStored(conn(), 73, 1, QDate(2024, 2, 1));
    EXPECT_TRUE(feb.exists);
    EXPECT_EQ(feb.accountant, 731);
    EXPECT_EQ(feb.typed.password, QStringLiteral("Xy 12"));
    // Set through chkBaixa above.
    EXPECT_EQ(feb.typed.closing, QStringLiteral("S"));
    EXPECT_EQ(feb.typed.closingCash, money("1234.56"));
    EXPECT_EQ(feb.typed.openingStock, money("10.50"));
    // March is as it was.
    EXPECT_EQ(readDmeStored(conn(), 73, 1, QDate(2024, 3, 1)).typed.password, QStringLiteral("ABC1234"));
    EXPECT_TRUE(messages.shown().empty());
}

// Follows the button through a refused and an accepted run on the same window, checking the
// messages, the file and the preview each time.
TEST_F(DmeWindow, GerarDiscoAsksThePasswordThenShowsTheReport)
{
    year();
    fm.SetSituacaoApuracao(73, 1, QDate(2024, 3, 1), "2");
    auto* w = new TRpt_DME(control, fm);
    w->show();
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 3));
    w->EditArquivo->setText(file);
    // Case counts: nothing written, no report.
    typeKeys(w->edtSenha, QStringLiteral("abc1234"));
    w->def_btnPrinter->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Informe a senha Corretamente"));
    EXPECT_EQ(readAll(file), old);
    // A refused run must not open the report.
    EXPECT_EQ(w->ppReport1().lastPreview(), nullptr);

    // Cleared so that the count after the second click covers that run alone.
    messages.clear();
    typeKeys(w->edtSenha, QStringLiteral("ABC1234"));
    w->def_btnPrinter->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("DME gerada com SUCESSO !"));
    test::expectGolden(readAll(file), QStringLiteral("desktop/declarations/dme/marco_2024.txt"));
    // The report shows the figure table the run filled.
    const QStringList texts = previewTexts(w->ppReport1());
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.contains(QStringLiteral("APURACAO DE TESTE LTDA"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("31/12/2023")));
    EXPECT_TRUE(texts.contains(QStringLiteral("279,00")));   // accumulated tax
    EXPECT_TRUE(texts.contains(QStringLiteral("125,00")));   // fuel and raw material
    EXPECT_TRUE(texts.contains(QStringLiteral("3.900,00")));  // goods revenue, report only
    expectNoPassword(QStringLiteral("ABC1234"));
    for (const QString& t : texts) EXPECT_FALSE(t.contains(QStringLiteral("ABC1234")));
    // The confirmation is asked again on the next run.
    EXPECT_TRUE(w->edtSenha->text().isEmpty());
}

TEST_F(DmeWindow, WithoutTheServicesTheirAmountsAreZero)
{
    year();
    fm.SetSituacaoApuracao(73, 1, QDate(2024, 3, 1), "2");
    auto* w = new TRpt_DME(control, fm);
    w->show();
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 3));
    w->EditArquivo->setText(file);
    // The password is typed for each run because the window empties the field after a successful
    // one.
    const auto run = [&](bool services) {
        w->chkServico->setChecked(services);
        typeKeys(w->edtSenha, QStringLiteral("ABC1234"));
        w->def_btnPrinter->click();
        return linesOf(file);
    };
    const QStringList with = run(true);
    const QStringList without = run(false);
    const QString zero(12, u'0');
    // Guards the comparison below: 125.00 stands here with services, so the zeros without them are
    // the effect of the check box.
    EXPECT_NE(lineOf(with, "02").mid(38, 12), zero);
    EXPECT_EQ(lineOf(without, "02").mid(38, 12), zero);
    EXPECT_EQ(lineOf(without, "03").mid(74, 12), zero);
    // the other figures do not move
    EXPECT_EQ(lineOf(without, "02").left(38), lineOf(with, "02").left(38));
    // Column 2 is never filled.
    for (const QStringList* lines : {&with, &without}) {
        EXPECT_EQ(lineOf(*lines, "02").mid(74, 60), QString(60, u'0'));
        EXPECT_EQ(lineOf(*lines, "03").mid(98, 84), QString(84, u'0'));
        EXPECT_EQ(lineOf(*lines, "04").mid(62, 48), QString(48, u'0'));
        EXPECT_EQ(lines->last(), QStringLiteral("9900001"));
    }
    expectNoPassword(QStringLiteral("ABC1234"));
}

// The window's counterpart of the January case in ARefusedRunLeavesThePreviousFileWhole. February
// is marked as assessed but has no stored row, so its password is empty: "x" is refused, and an
// empty field gets as far as the missing accountant.
TEST_F(DmeWindow, ANewMonthNeedsAnEmptyConfirmationAndAnAccountant)
{
    fm.SetSituacaoApuracao(73, 1, QDate(2024, 2, 1), "2");
    auto* w = new TRpt_DME(control, fm);
    w->show();
    w->TreeViewMeses->setCurrentItem(mensal(w->TreeViewMeses, 2));
    w->EditArquivo->setText(file);
    typeKeys(w->edtSenha, QStringLiteral("x"));
    w->def_btnPrinter->click();
    typeKeys(w->edtSenha, QString());
    w->def_btnPrinter->click();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Informe a senha Corretamente"));
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("DME sem contador !"));
    EXPECT_EQ(readAll(file), old);
    EXPECT_EQ(w->ppReport1().lastPreview(), nullptr);
}
