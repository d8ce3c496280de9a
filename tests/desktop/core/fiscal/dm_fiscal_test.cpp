// The fiscal data module against a database the updater built, with one
// company of two branches and its August 2024 postings
// (tests/data/desktop/core/fiscal/branch.sql).
#include "fiscal/dm_fiscal.h"

#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QFile>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using db::Value;

namespace {

// Periods are keyed by the first day of their month: a calculation asked for 17 August also stores
// its rows under this date.
const QDate kAgosto(2024, 8, 1);

// Takes a decimal point, and the text must parse, since the result is dereferenced without a test.
Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

// The tests share company 81, with its branches 1 and 2, and reach the same database in two ways:
// through fm, the module under test, and through conn(), which writes behind its back to prepare
// or inspect rows.
class FiscalModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 81;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        // conn() is of use only after this open, so the fixture script has to come second.
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), "desktop/core/fiscal/branch.sql");
    }

    db::Connection& conn() { return data.database(); }

    // Gives one character per month, January first, so that a whole year compares as a single
    // string. A month without a stored row reads "0", the same as a stored "0".
    QString states(int year)
    {
        QString out;
        for (int m = 1; m <= 12; ++m) out += fm.GetSituacaoApuracao(81, 1, QDate(year, m, 1));
        return out;
    }

    // Puts a result in one line, cells parted by a space and rows by " | ". The query needs its
    // own order by when more than one row can come back.
    QString text(const QString& sql, const db::Params& params = {})
    {
        QStringList out;
        for (const db::Row& r : conn().selectAll(sql, params)) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i) cells << r.at(i).toString();
            out << cells.join(' ');
        }
        return out.join(" | ");
    }

    // The order of these three members matters: data is built from control and fm from both, and
    // they are destroyed in reverse.
    TsysControl control{test::tempDir()};
    TsysDataModules data{control};
    TsysDataModules_Fiscal fm{data, control};
};

// Keeps the order and any duplicates of the rows, so comparing with a list also checks the sorting
// and that a tax comes only once.
QStringList ids(const std::vector<db::Row>& rows)
{
    QStringList out;
    for (const db::Row& r : rows) out << r.value("ID_IMPOSTO").toString();
    return out;
}

// The regime of the working month, its taxes once each in order of
// dependence, and each posting kind's list by the visibility code.
TEST_F(FiscalModule, CurrentRegimeDistributesTaxesByVisibility)
{
    // This module is obtained from LoadCurrentRegime(), not from the fixture's fm, and is released
    // further down while data and control still exist.
    TsysDataModules_Fiscal& module = LoadCurrentRegime(data, control);
    EXPECT_EQ(module.currentRegime(), 981);
    EXPECT_EQ(ids(module.tbImposto()), QStringList({"9801", "9802", "9803", "9804", "9805"}));
    // The lists keep the order of tbImposto() but leave taxes out: 9802 is in the regime and yet
    // in none of the four.
    EXPECT_EQ(ids(module.tbImposto_Entrada()), QStringList({"9801", "9803"}));
    EXPECT_EQ(ids(module.tbImposto_Saida()), QStringList({"9801", "9803", "9805"}));
    EXPECT_EQ(ids(module.tbImposto_Servico()), QStringList({"9803"}));
    EXPECT_EQ(ids(module.tbImposto_Servico_Tomado()), QStringList({"9803", "9804"}));
    EXPECT_EQ(module.tbImposto().at(1).value("IM_TITULO").toString(), "IRPJ");
    EXPECT_EQ(module.GetIdImpostoPorTipo("08"), 9802);
    EXPECT_EQ(module.GetIdImpostoPorTipo("03"), 9805);
    // A type that no tax of the regime has answers 0 instead of raising.
    EXPECT_EQ(module.GetIdImpostoPorTipo("99"), 0);
    EXPECT_TRUE(module.qryImposto_Regime().empty());

    // A changed branch is seen once the cache is spoiled.
    conn().execute("update FILIAL_DADOS set ID_REGIME = 982 where ID_EMPRESA = 81 and ID_FILIAL = 1");
    // A plain reload still answers 981 although the row has changed. After RefreshCache(0) the new
    // regime shows without another explicit load.
    module.LoadCurrentRegime();
    EXPECT_EQ(module.currentRegime(), 981);
    module.RefreshCache(0);
    EXPECT_EQ(module.currentRegime(), 982);
    EXPECT_EQ(ids(module.tbImposto()), QStringList({"9803"}));
    ReleaseFiscalModule();

    // With true as second argument qryImposto_Regime() holds the regime's row, whereas it was
    // empty after the load of the current regime above.
    fm.LoadImpostos(982, true);
    EXPECT_EQ(ids(fm.tbImposto()), QStringList({"9803"}));
    EXPECT_EQ(fm.qryImposto_Regime().size(), 1u);
}

// Branch data are versioned: each date answers the version in force at it,
// also right after a lookup for another version.
TEST_F(FiscalModule, BranchDataFollowTheDateOfEachLookup)
{
    // The third case steps back to the older version after the newer one was read, and the last
    // lies before the first version, where the caller's default comes back.
    struct Case {
        QDate date;
        const char* name;
        int regime;
    } cases[] = {
        {QDate(2024, 8, 1), "MATRIZ ANTIGA", 981},
        {QDate(2025, 2, 1), "MATRIZ NOVA", 982},
        {QDate(2024, 12, 31), "MATRIZ ANTIGA", 981},
        {QDate(2019, 12, 1), "<none>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        // The false allows an answer kept from an earlier run, so a lookup that ignored the date
        // when deciding to reuse one would fail here.
        EXPECT_EQ(fm.GetValueFilial(81, 1, false, "<none>", "FL_NOME", c.date).toString(), c.name);
        EXPECT_EQ(fm.GetValueFilial(81, 1, false, 0, "ID_REGIME", c.date).toInt(), c.regime);
    }
}

// An unchanged key answers from the last run until it is forced or spoiled.
TEST_F(FiscalModule, LookupsAnswerFromTheLastRunUntilForced)
{
    // These first lookups fill the cache. The updates that follow go straight through conn(), so
    // the module is not told of them.
    EXPECT_EQ(fm.GetValueFilial(81, 1, false, "", "FL_NOME", kAgosto).toString(), "MATRIZ ANTIGA");
    EXPECT_EQ(fm.GetValueRepresentante(81, 1, false, "", "RE_RAZAO_SOCIAL").toString(), "CLIENTE BAIANO");
    conn().execute("update FILIAL_DADOS set FL_NOME = 'RENOMEADA' where ID_EMPRESA = 81 and ID_FILIAL = 1"
                   " and FL_EXERCICIO = '2020-01-01'");
    conn().execute("update REPRESENTANTE set RE_RAZAO_SOCIAL = 'OUTRO' where ID_EMPRESA = 81");
    EXPECT_EQ(fm.GetValueFilial(81, 1, false, "", "FL_NOME", kAgosto).toString(), "MATRIZ ANTIGA");
    EXPECT_EQ(fm.GetValueRepresentante(81, 1, false, "", "RE_RAZAO_SOCIAL").toString(), "CLIENTE BAIANO");
    // Only the third argument differs from the lookups above: true runs the query again and finds
    // the new names.
    EXPECT_EQ(fm.GetValueFilial(81, 1, true, "", "FL_NOME", kAgosto).toString(), "RENOMEADA");
    EXPECT_EQ(fm.GetValueRepresentante(81, 1, true, "", "RE_RAZAO_SOCIAL").toString(), "OUTRO");
    // A missing person or a null output gives the caller's default.
    EXPECT_EQ(fm.GetValueRepresentante(81, 99, false, "padrão", "RE_RAZAO_SOCIAL").toString(), "padrão");
    EXPECT_EQ(fm.GetParametroFilial(81, 1, false, -1, "PAR_MES_MUDA_LUCRO_PRESUMIDO").toInt(), -1);

    // Branch 0 stands for the whole company: 12 employees in all, 5 of them in branch 2.
    EXPECT_EQ(fm.TotalEmpregados(81, 0, false), 12);
    EXPECT_EQ(fm.TotalEmpregados(81, 2, false), 5);
}

// A state other than "2" resets every later month of the same year; "2"
// touches its own month only.
TEST_F(FiscalModule, SettingAMonthResetsTheLaterMonthsOfTheYear)
{
    // With May set to "1", January to April keep "2", May shows "1" and June to December fall to
    // "0". The first two texts are a character short and are filled up to twelve below.
    struct Case {
        const char* state;
        const char* expected;
    } cases[] = {
        {"1", "22221000000"},
        {"0", "22220000000"},
        {"2", "222222222222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Each case starts from a full year of "2". Storing "2" resets nothing, so the loop can go
        // through the months in order; January 2025 is set as well to show that a reset stops at
        // the end of the year.
        for (int m = 1; m <= 12; ++m) fm.SetSituacaoApuracao(81, 1, QDate(2024, m, 1), "2");
        fm.SetSituacaoApuracao(81, 1, QDate(2025, 1, 1), "2");
        fm.SetSituacaoApuracao(81, 1, QDate(2024, 5, 1), c.state);
        const QString expected = QString::fromLatin1(c.expected).leftJustified(12, '0');
        EXPECT_EQ(states(2024), expected);
        EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, QDate(2025, 1, 1)), "2");
    }
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 2, QDate(2024, 5, 1)), "0");  // never stored

    // Mind the argument order: the setter takes the date before the sub-period, the getter the
    // sub-period before the date. The state belongs to one sub-period, so "3" still reads "0".
    fm.SetSituacaoImposto(81, 1, 9801, kAgosto, "2", "1");
    EXPECT_EQ(fm.GetSituacaoImposto(81, 1, 9801, "2", kAgosto), "1");
    EXPECT_EQ(fm.GetSituacaoImposto(81, 1, 9801, "3", kAgosto), "0");
}

// Inside a form's transaction the states are written there and go with it.
TEST_F(FiscalModule, StatesJoinTheCallersTransaction)
{
    // With a transaction already open the setter must neither commit nor start its own; otherwise
    // the state of May would survive the rollback below.
    ASSERT_TRUE(data.StartTransactionIfNone());
    fm.SetSituacaoApuracao(81, 1, QDate(2024, 5, 1), "1");
    EXPECT_TRUE(conn().inTransaction());
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, QDate(2024, 5, 1)), "1");
    data.RollbackIfActive();
    EXPECT_EQ(states(2024), "000000000000");
}

// A reset writes only the rows that hold another state, or none: another
// user's open save holding the rows already "0" does not stop it.
TEST_F(FiscalModule, AResetWritesOnlyTheRowsThatChange)
{
    // January to April and November hold "2", May to October "0", and December has no row. A reset
    // from May therefore has just two rows to write: November to change and December to insert.
    for (int m = 1; m <= 11; ++m)
        conn().execute("insert into SITUACAO_APURACAO (ID_EMPRESA, ID_FILIAL, ST_EXERCICIO, ST_APURADO) "
                       "values (81, 1, :M, :S)",
                       {{"M", QDate(2024, m, 1)}, {"S", m <= 4 || m == 11 ? "2" : "0"}});
    // A second connection to the same database plays the other user. Setting a column to itself
    // changes no value but still holds the rows until that transaction ends.
    db::Connection other;
    other.open(conn().coordinates());
    other.startTransactionIfNone();
    other.execute("update SITUACAO_APURACAO set ST_APURADO = ST_APURADO where ID_EMPRESA = 81 and ID_FILIAL = 1 "
                  "and ST_EXERCICIO between '2024-05-01' and '2024-10-01'");

    fm.SetSituacaoApuracao(81, 1, QDate(2024, 5, 1), "0");  // fails at once on a held row
    other.rollbackIfActive();
    EXPECT_EQ(states(2024), "222200000000");
    // states() cannot tell a missing December from one stored as "0", so the row itself is
    // counted.
    EXPECT_EQ(text("select count(*) from SITUACAO_APURACAO where ID_EMPRESA = 81 and ID_FILIAL = 1 "
                   "and ST_EXERCICIO = '2024-12-01'"),
              "1");  // the missing month inserted
}

// A month set to a state other than "2" takes its sub-periods and those
// of the later months back to "0", writing only the rows that change: a
// held row already "0" does not stop it, and earlier months keep theirs.
TEST_F(FiscalModule, AResetTakesTheSubPeriodsBackToUnassessed)
{
    // May's second sub-period already holds "0"; it is the row the other connection will hold
    // further down, and the reset has to leave it alone.
    const struct {
        int month;
        const char* sub;
        const char* state;
    } rows[] = {{4, "1", "2"}, {5, "1", "2"}, {5, "2", "0"}, {6, "1", "1"}, {12, "3", "2"}};
    for (const auto& r : rows)
        conn().execute("insert into SITUACAO_IMPOSTO (ID_EMPRESA, ID_FILIAL, ST_EXERCICIO, ID_IMPOSTO, ST_PERIODO,"
                       " ST_APURADO) values (81, 1, :M, 9801, :P, :S)",
                       {{"M", QDate(2024, r.month, 1)}, {"P", r.sub}, {"S", r.state}});
    // A row of branch 2 in the same month, there to show that the reset stays within its branch.
    conn().execute("insert into SITUACAO_IMPOSTO (ID_EMPRESA, ID_FILIAL, ST_EXERCICIO, ID_IMPOSTO, ST_PERIODO,"
                   " ST_APURADO) values (81, 2, '2024-05-01', 9801, '1', '2')");
    // Reads the states by month and sub-period: April 1, May 1, May 2, June 1, December 3, which
    // gives "22012" before the reset.
    auto subs = [&] {
        return text("select ST_APURADO from SITUACAO_IMPOSTO where ID_EMPRESA = 81 and ID_FILIAL = 1"
                    " order by ST_EXERCICIO, ST_PERIODO")
            .remove(" | ");
    };
    // Storing "2" for the month leaves its sub-periods and the later ones as they were.
    fm.SetSituacaoApuracao(81, 1, QDate(2024, 5, 1), "2");
    EXPECT_EQ(subs(), "22012");

    db::Connection other;
    other.open(conn().coordinates());
    other.startTransactionIfNone();
    other.execute("update SITUACAO_IMPOSTO set ST_APURADO = ST_APURADO where ID_EMPRESA = 81 and ID_FILIAL = 1"
                  " and ST_EXERCICIO = '2024-05-01' and ST_PERIODO = '2'");
    // The month itself becomes "1" but its sub-periods go to "0", as do those of June and
    // December. April keeps its "2", hence "20000".
    fm.SetSituacaoApuracao(81, 1, QDate(2024, 5, 1), "1");
    other.rollbackIfActive();
    EXPECT_EQ(subs(), "20000");
    EXPECT_EQ(text("select ST_APURADO from SITUACAO_IMPOSTO where ID_FILIAL = 2"), "2");  // another branch
}

// Two users storing the state of a month nobody stored yet: the second
// waits for the first and stores its own state over it.
TEST_F(FiscalModule, AStateRowInsertedMeanwhileIsStoredOver)
{
    // A month with no stored state, so that the first call has to insert the row instead of
    // changing one.
    const QDate june(2023, 6, 1);
    db::Connection other;
    other.open(conn().coordinates());
    other.startTransactionIfNone();
    // Inserts the row and leaves it uncommitted: the second user cannot see it yet but runs into
    // it when storing the same month.
    other.executeProcedure("SP_SITUACAO_APURACAO", {{"PID_EMPRESA", 81},
                                                    {"PID_FILIAL", 1},
                                                    {"PEXERCICIO", june},
                                                    {"PST_APURADO", "1"},
                                                    {"POPERACAO", "U"}});
    // The second store runs in a transaction with its own options, because it has to wait for the
    // held row, whereas the module's own writes fail at once on one.
    db::Transaction waiting(conn(), db::TransactionOptions{false, 5});
    waiting.start();
    // The commit must come from another thread, since this one is blocked in execute() until it
    // happens. The pause gives execute() time to reach the held row. From here to join() only the
    // thread touches `other`.
    std::thread ends([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.commitIfActive();
    });
    db::Query store(waiting, "execute procedure SP_SITUACAO_APURACAO(81, 1, :M, '0', 'U')");
    store.bind("M", june);
    // EXPECT_NO_THROW also catches the exception, so join() is reached even on failure; destroying
    // a thread that was not joined would end the program.
    EXPECT_NO_THROW(store.execute());
    ends.join();
    // Committed before the checks, which then find the later state "0" and a single row for the
    // month, not one per user.
    waiting.commit();
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, june), "0");
    EXPECT_EQ(text("select count(*) from SITUACAO_APURACAO where ID_EMPRESA = 81 and ST_EXERCICIO = :M", {{"M", june}}),
              "1");
}

// The month is split by the ten-day marks (10th, 20th), the fortnight mark
// (15th) and the quarter; postings outside the month stay out.
TEST_F(FiscalModule, PreparingAMonthSplitsItsSubPeriods)
{
    // A day within the month will do. Tax 9801 is split by ten days (100 + 600 + 800 = 1500) and
    // 9804 by fortnights (30 and 70). The quarterly 9802 stands under the number of its quarter in
    // the year, 3 for August.
    fm.CalculaApuracao(81, 1, QDate(2024, 8, 17));
    EXPECT_EQ(text("select ID_IMPOSTO, AP_PERIODO, AP_BASE from APURACAO_SAIDA where ID_EMPRESA = 81"
                   " and ID_FILIAL = 1 and AP_EXERCICIO = :M order by 1, 2",
                   {{"M", kAgosto}}),
              "9801 1 100.000 | 9801 2 600.000 | 9801 3 800.000 | 9802 3 50.000 | 9804 1 30.000 | 9804 2 70.000"
              " | 9805 1 100.000");
    // Nothing may be written under another month, not even for the quarterly tax.
    EXPECT_EQ(text("select count(*) from APURACAO_SAIDA where ID_EMPRESA = 81 and AP_EXERCICIO <> :M",
                   {{"M", kAgosto}}),
              "0");
}

// The services go to the first kind while the month is before the change
// month of presumed profit, or when there is none.
TEST_F(FiscalModule, ServicesFlagFollowsTheChangeMonthOfPresumedProfit)
{
    // August is month 8: with a change in 6 or 8 the services of 1000 go to the second kind, so
    // the change month itself counts as changed. With 9 they are still of the first kind; 0 and
    // null mean that there is no change.
    struct Case {
        Value changeMonth;
        const char* servico1;
        const char* servico2;
    } cases[] = {
        {6, "0.000", "1000.000"},
        {8, "0.000", "1000.000"},
        {9, "1000.000", "0.000"},
        {0, "1000.000", "0.000"},
        {Value(), "1000.000", "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changeMonth.toString().toStdString());
        conn().execute("update PARAMETRO_FILIAL set PAR_MES_MUDA_LUCRO_PRESUMIDO = :M"
                       " where ID_EMPRESA = 81 and ID_FILIAL = 1",
                       {{"M", c.changeMonth}});
        // The same month is calculated again for each case, and the new figures replace the old:
        // still one row, with 1000 in one column and zero in the other.
        fm.CalculaApuracao(81, 1, kAgosto);
        EXPECT_EQ(text("select OR_VAL_SERVICO1, OR_VAL_SERVICO2 from OUTRA_RECEITA where ID_EMPRESA = 81"
                       " and ID_FILIAL = 1 and OR_EXERCICIO = :M",
                       {{"M", kAgosto}}),
                  QString("%1 %2").arg(c.servico1, c.servico2));
    }
}

// The balance carried in: January and the first quarter take the initial
// balance of the December before; other months the previous period's
// balance, three months back for a quarterly tax.
TEST_F(FiscalModule, PreviousBalanceComesFromThePreviousPeriod)
{
    // The rows with 999, 444 and 888 are decoys in the wrong month for each lookup, and so is the
    // 7 of December, which must give way to the initial balance. In APURACAO_IMPOSTO the fifth
    // value is the sub-period, followed by the amount and the balance.
    const char* rows[] = {
        "insert into SALDO_INICIAL values (81, 1, 9801, '2023-12-01', 50)",
        "insert into SALDO_INICIAL values (81, 1, 9801, '2024-01-01', 999)",
        "insert into SALDO_INICIAL values (81, 1, 9802, '2023-12-01', 70)",
        "insert into SALDO_INICIAL values (81, 1, 9802, '2024-03-01', 444)",
        "insert into APURACAO_IMPOSTO values (81, 1, 9801, '2023-12-01', '1', 0, 7, null)",
        "insert into APURACAO_IMPOSTO values (81, 1, 9801, '2024-01-01', '1', 0, 11, null)",
        "insert into APURACAO_IMPOSTO values (81, 1, 9802, '2024-02-01', '1', 0, 999, null)",
        "insert into APURACAO_IMPOSTO values (81, 1, 9802, '2024-03-01', '1', 0, 33, null)",
        "insert into APURACAO_IMPOSTO values (81, 1, 9802, '2024-05-01', '2', 0, 888, null)",
        "insert into APURACAO_IMPOSTO values (81, 1, 9802, '2024-06-01', '2', 12.5, 3.25, null)",
    };
    for (const char* sql : rows) conn().execute(sql);

    // "M" is a monthly tax and "T" a quarterly one, whose sub-period is the quarter number. June,
    // quarter 2, therefore finds its previous balance of 33 in March under sub-period "1", not in
    // May.
    struct Case {
        int tax;
        QDate month;
        const char* kind;
        const char* subPeriod;
        const char* previous;
    } cases[] = {
        {9801, QDate(2024, 1, 1), "M", "1", "50"},
        {9801, QDate(2024, 2, 1), "M", "1", "11"},
        {9802, QDate(2024, 3, 1), "T", "1", "70"},
        {9802, QDate(2024, 6, 1), "T", "2", "33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        const SaldoImpostoResult s = fm.SaldoImposto(81, 1, c.tax, c.month, c.kind, c.subPeriod);
        EXPECT_EQ(s.saldoAnterior, money(c.previous));
    }
    // The amount and balance come from June's own row, and only the previous balance from an
    // earlier one. Branch 2 has no rows and gets zeros, not an error.
    const SaldoImpostoResult june = fm.SaldoImposto(81, 1, 9802, QDate(2024, 6, 1), "T", "2");
    EXPECT_EQ(june.valor, money("12.5"));
    EXPECT_EQ(june.saldo, money("3.25"));
    const SaldoImpostoResult none = fm.SaldoImposto(81, 2, 9802, QDate(2024, 6, 1), "T", "2");
    EXPECT_EQ(none.valor, Currency());
    EXPECT_EQ(none.saldo, Currency());
}

// Results are stored rounded to cents and mark their sub-period assessed.
TEST_F(FiscalModule, StoredResultIsRoundedAndMarksTheSubPeriod)
{
    // Halves are rounded away from zero on both sides: 10.125 becomes 10.13 and -0.125 becomes
    // -0.13.
    fm.GravarApuracao(81, 1, 9801, kAgosto, "2", money("10.125"), money("-0.125"));
    const SaldoImpostoResult s = fm.SaldoImposto(81, 1, 9801, kAgosto, "D", "2");
    EXPECT_EQ(s.valor, money("10.13"));
    EXPECT_EQ(s.saldo, money("-0.13"));
    // No state was set by hand here: storing the result alone turns the sub-period to "2".
    EXPECT_EQ(fm.GetSituacaoImposto(81, 1, 9801, "2", kAgosto), "2");
}

// The every-branch totals refuse a company below 1 with their own texts.
TEST_F(FiscalModule, TotalsRefuseACompanyBelowOne)
{
    // Runs the call and gives back the text of the module's own error, or "<no error>" when it
    // returns normally. An exception of another type is not caught and fails the test.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const FiscalModuleError& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    };
    EXPECT_EQ(message([&] { fm.TotalApuracao(0, 0, false, 1, "1", kAgosto, 9801); }),
              "Get_SaldoFilial: Código da empresa deve ser maior que ZERO !");
    EXPECT_EQ(message([&] { fm.Get_SaldoFilial(0, 1, kAgosto, "05"); }),
              "Get_SaldoFilial: Código da empresa deve ser maior que ZERO !");
    EXPECT_EQ(message([&] { fm.Get_Imposto_Acumulado(-1, 0, kAgosto, 9801); }),
              "Get_Imposto_Acumulado: Código da empresa deve ser maior que ZERO !");
    EXPECT_EQ(message([&] { fm.Total_Acf(0, 0, "1", false, RegionEstado, kAgosto, "00", 0, 9801); }),
              "Total_Acf: Código da empresa deve ser maior que ZERO !");
}

// Branch 0 adds every branch of the company; classes are read two
// characters at a time; the service accumulators are read once.
TEST_F(FiscalModule, TotalsOverBranchesClassesAndRegions)
{
    // Both branches have to be calculated first, because the totals add up the stored rows. In
    // sub-period "2" branch 1 has 600 and branch 2 adds 5.
    fm.CalculaApuracao(81, 1, kAgosto);
    fm.CalculaApuracao(81, 2, kAgosto);
    EXPECT_EQ(fm.TotalApuracao(81, 1, false, TsysDataModules_Fiscal::Saidas, "2", kAgosto, 9801).base,
              money("600"));
    const MovementTotals all =
        fm.TotalApuracao(81, 0, false, TsysDataModules_Fiscal::Saidas, "2", kAgosto, 9801);
    EXPECT_EQ(all.base, money("605"));
    EXPECT_EQ(all.imposto, money("108.9"));
    // With true the sub-period passed is not used as a limit: the whole month comes back, 100 +
    // 600 + 800 of branch 1 and 5 of branch 2.
    EXPECT_EQ(fm.TotalApuracao(81, 0, true, TsysDataModules_Fiscal::Saidas, "1", kAgosto, 9801).base,
              money("1505"));

    // The regions are bit flags, so they are combined with | to ask for several at once.
    const unsigned everywhere = RegionEstado | RegionForaEstado | RegionExterior;
    // "0007" is read as classes "00" (705) and "07" (800), together 1505. In "000" the last
    // character has no partner and adds nothing, and a lone "0" gives zero. The services stay at
    // 1000 for two classes and even for none, since they do not depend on the class list.
    struct Case {
        const char* classes;
        int movement;
        int tax;
        const char* base;
    } cases[] = {
        {"0007", TsysDataModules_Fiscal::Saidas, 9801, "1505"},
        {"000", TsysDataModules_Fiscal::Saidas, 9801, "705"},
        {"07", TsysDataModules_Fiscal::Saidas, 9801, "800"},
        {"0", TsysDataModules_Fiscal::Saidas, 9801, "0"},
        {"0007", TsysDataModules_Fiscal::Servicos, 9803, "1000"},
        {"", TsysDataModules_Fiscal::Servicos, 9803, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classes);
        const MovementTotals t = fm.Total_Acf(81, 0, "1", true, everywhere, kAgosto, c.classes, c.movement, c.tax);
        EXPECT_EQ(t.base, money(c.base));
    }
    // Outside the state there was nothing.
    EXPECT_EQ(fm.Total_Acf(81, 1, "1", true, RegionForaEstado, kAgosto, "0007", 1, 9801).base, Currency());

    // The regime's IPI of contributors joins the accounting value of its class.
    const auto contabil = [&] {
        return fm.Total_Acf(81, 1, "1", true, RegionEstado, kAgosto, "00", 1, 9801).contabil;
    };
    // Until now fm has no taxes loaded, so only the 700 of the postings count. Loading regime 981
    // lifts the same call to 710 without calculating the month again.
    EXPECT_EQ(contabil(), money("700"));
    fm.LoadImpostos(981, false);
    EXPECT_EQ(contabil(), money("710"));
    EXPECT_EQ(fm.Total_Acf(81, 1, "1", true, RegionEstado, kAgosto, "07", 1, 9801).contabil, money("800"));
}

// The other debits and credits come back each in its own place.
TEST_F(FiscalModule, OtherDebitsAndCreditsKeepTheirPlaces)
{
    // Each amount has a decimal place of its own, so a value landing in the wrong field would
    // show. The two credits, 1 and 2, come back added as 3.
    conn().execute(
        "insert into OUTRO_DEB_CRE (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, DC_PERIODO, DC_EXERCICIO,"
        " DC_VAL_CREDITO1, DC_VAL_CREDITO2, DC_VAL_ESTORNO_DEBITO1, DC_VAL_DEBITO1, DC_VAL_ESTORNO_CREDITO1,"
        " DC_ESP_VAL_CREDITO1, DC_ESP_VAL_CREDITO2, DC_ESP_VAL_CREDITO3, DC_ESP_VAL_ESTORNO_DEBITO1,"
        " DC_ESP_VAL_ESTORNO_DEBITO2, DC_ESP_VAL_ESTORNO_DEBITO3, DC_ESP_VAL_DEBITO1, DC_ESP_VAL_DEBITO2,"
        " DC_ESP_VAL_DEBITO3, DC_ESP_VAL_ESTORNO_CREDITO1, DC_ESP_VAL_ESTORNO_CREDITO2, DC_ESP_VAL_ESTORNO_CREDITO3)"
        " values (81, 1, 9801, '1', '2024-08-01', 1, 2, 10, 100, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    const OutroDebCreTotals t = fm.TotalOutroDebCre(81, 1, 9801, kAgosto, "1");
    EXPECT_EQ(t.estornoDebito, money("10"));
    EXPECT_EQ(t.outroCredito, money("3"));
    EXPECT_EQ(t.outroDebito, money("100"));
    EXPECT_EQ(t.estornoCredito, money("1000"));
    // The lookup also keeps the procedure's outputs, which are read here before the next lookup is
    // made.
    EXPECT_TRUE(fm.ExisteOutroDebCre(81, 1, kAgosto, "1", 9801));
    EXPECT_EQ(fm.outroDebCreOutputs().value("RDC_VAL_DEBITO1").toCurrency(), money("100"));
    EXPECT_FALSE(fm.ExisteOutroDebCre(81, 1, kAgosto, "2", 9801));
}

// Branch amounts are stored in cents and read back summed over the branches.
TEST_F(FiscalModule, BranchAmountsAddUpOverTheBranches)
{
    // Stored in cents, 100.005 becomes 100.01 and 0.994 becomes 0.99, which add up to 101.00. The
    // rates are simply added too, 4.5 + 1.25 = 5.75, not averaged.
    fm.GravarSaldoFilial(81, 1, kAgosto, "05", money("4.5"), money("100.005"));
    fm.GravarSaldoFilial(81, 2, kAgosto, "05", money("1.25"), money("0.994"));
    const SaldoFilialResult one = fm.Get_SaldoFilial(81, 1, kAgosto, "05");
    EXPECT_EQ(one.valor, money("100.01"));
    const SaldoFilialResult all = fm.Get_SaldoFilial(81, 0, kAgosto, "05");
    EXPECT_EQ(all.aliquota, money("5.75"));
    EXPECT_EQ(all.valor, money("101.00"));
}

// The remaining figures of a prepared month, each read back from what the
// month or the test stored.
TEST_F(FiscalModule, FiguresOfAPreparedMonth)
{
    // This calculation creates August's row of other revenue, which the checks below rely on; July
    // has none.
    fm.CalculaApuracao(81, 1, kAgosto);
    EXPECT_TRUE(fm.ExisteOutraReceita(81, 1, false, kAgosto));
    EXPECT_EQ(fm.outraReceitaOutputs().value("ROR_VAL_SERVICO1").toCurrency(), money("1000"));
    EXPECT_FALSE(fm.ExisteOutraReceita(81, 1, false, QDate(2024, 7, 1)));
    // The later date goes first: August to September contains the August row, January to July
    // nothing.
    EXPECT_TRUE(fm.ExisteOutraReceitaPeriodo(81, 1, true, QDate(2024, 9, 1), kAgosto));
    EXPECT_FALSE(fm.ExisteOutraReceitaPeriodo(81, 1, true, QDate(2024, 7, 1), QDate(2024, 1, 1)));
    const LucroAcumuladoResult lucro = fm.LucroAcumulado(81, 1, kAgosto);
    EXPECT_EQ(lucro.receita, money("2500"));  // goods 1500 and services 1000

    // The accumulated tax runs over the months: 10 of July and 5 of August make 15 for branch 1,
    // and branch 0 adds the 1 of branch 2. The figure for sub-period "2" of August is its own 5,
    // without July.
    fm.GravarApuracao(81, 1, 9801, QDate(2024, 7, 1), "1", money("10"), Currency());
    fm.GravarApuracao(81, 1, 9801, kAgosto, "2", money("5"), Currency());
    fm.GravarApuracao(81, 2, 9801, kAgosto, "1", money("1"), Currency());
    EXPECT_EQ(fm.Get_Imposto_Acumulado(81, 1, kAgosto, 9801), money("15"));
    EXPECT_EQ(fm.Get_Imposto_Acumulado(81, 0, kAgosto, 9801), money("16"));
    EXPECT_EQ(fm.GetSaldoAcumulado(81, 1, "2", kAgosto, 9801), money("5"));

    conn().execute("insert into ABATIMENTO values (81, 1, 9801, '2024-08-01', '1', 3, 4.5)");
    const AbatimentoResult abat = fm.GetAbatimento(81, 1, "1", kAgosto, 9801);
    EXPECT_EQ(abat.base, money("3"));
    EXPECT_EQ(abat.valor, money("4.5"));

    conn().execute("insert into TABELA (ID_TABELA, TB_DESCRICAO) values (9805, 'SIMPLES')");
    conn().execute("insert into FAIXA_TABELA (ID_TABELA, ID_FAIXA, FX_EXERCICIO, FX_INICIAL, FX_FINAL, FX_PERCENTUAL,"
                   " FX_VALOR, FX_PIS, FX_VALOR_DEDUZIR) values (9805, 1, '2024-01-01', 0, 1000, 4, 0, 0.25, 7.5)");
    // 999.999 lies within the bracket from 0 to 1000. A date before the bracket's start in January
    // 2024 finds none and returns zeros instead of failing.
    const FaixaTabela faixa = fm.LocateFaixaTabela(9805, kAgosto, money("999.999"));
    EXPECT_EQ(faixa.percentual, money("4"));
    EXPECT_EQ(faixa.pis, money("0.25"));
    EXPECT_EQ(faixa.valorDeduzir, money("7.5"));
    EXPECT_EQ(fm.LocateFaixaTabela(9805, QDate(2023, 12, 1), money("10")).percentual, Currency());

    // The tax comes before the company and branch here, and the answer depends on the branch too:
    // 9805 counts for branch 1 but not for branch 2.
    EXPECT_TRUE(fm.SomaValorContabil(9801, 81, 2));
    EXPECT_TRUE(fm.SomaValorContabil(9805, 81, 1));
    EXPECT_FALSE(fm.SomaValorContabil(9805, 81, 2));

    conn().execute("insert into ECF values (81, 1, 3, 'CAIXA', '001', 'SERIE', 1, CURRENT_TIMESTAMP)");
    // The grand total keeps its three decimals, unlike the tax results, which are rounded to
    // cents.
    fm.GravarEcfSaldo(81, 1, 3, money("12345.678"), 41, 2);
    const EcfSaldo ecf = fm.GetEcfSaldo(81, 1, 3);
    EXPECT_EQ(ecf.grandeTotal, money("12345.678"));
    EXPECT_EQ(ecf.reducaoZ, 41);
    EXPECT_EQ(ecf.intervencao, 2);
    EXPECT_EQ(fm.GetValueEcf(81, 1, 3, false, "", "ECF_DESCRICAO").toString(), "CAIXA");

    EXPECT_FALSE(fm.ExisteNumeracaoFiscal("01"));
    EXPECT_EQ(fm.TotalPagamentoServico(81, 1, kAgosto, QDate(2024, 8, 31)), Currency());
    // The caller owns the query; the method only opens it, and the first next() fetches the first
    // row.
    db::Query q(conn());
    fm.OpenImpostoAcumuladoMes(q, 81, kAgosto);
    EXPECT_TRUE(q.next());
}

TEST_F(FiscalModule, FormulaTextAndWorkingPeriod)
{
    // The formula is bound as a parameter, so its semicolon, braces and accents reach the table
    // untouched. A number without a formula gives an empty text.
    conn().execute("insert into FORMULA (ID_FORMULA, FO_DESCRICAO, FO_FORMULA) values (7, 'ICMS', :F)",
                   {{"F", "Resultado := Base * 0,17; { alíquota padrão }"}});
    EXPECT_EQ(fm.GetFormula(7), "Resultado := Base * 0,17; { alíquota padrão }");
    EXPECT_EQ(fm.GetFormula(8), "");

    // The module reads the working period from control at each call, so changing it here is
    // enough. True asks for the last day, the 29th in the leap year 2024, and false for the first.
    control.year = 2024;
    control.month = 2;
    EXPECT_EQ(fm.PeriodDay(true), QDate(2024, 2, 29));
    EXPECT_EQ(fm.PeriodDay(false), QDate(2024, 2, 1));
}

TEST(FiscalModuleRows, RunningTotalsOfTheCopiedRows)
{
    std::vector<db::Row> rows;
    for (const char* v : {"1.10", "2.20", "-0.30"})
        rows.emplace_back(QStringList{"Nome", "Val_Base", "Val_Imposto"}, std::vector<Value>{"x", money(v), money(v)});
    // Each row keeps its own columns and gains the sums up to and including itself: 1.10, then
    // 3.30, then 3.00 after the negative one. The Tot_Val_Contabil column is there, at zero,
    // although the rows have no Val_Contabil.
    const std::vector<db::Row> out = TsysDataModules_Fiscal::CopyQueryWithTotals(rows);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2].value("Nome").toString(), "x");
    EXPECT_EQ(out[1].value("Tot_Val_Base").toCurrency(), money("3.30"));
    EXPECT_EQ(out[2].value("Tot_Val_Imposto").toCurrency(), money("3.00"));
    EXPECT_EQ(out[2].value("Tot_Val_Contabil").toCurrency(), Currency());
}

}  // namespace
