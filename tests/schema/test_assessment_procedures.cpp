// The month's assessment and the books read back from it, on one small
// branch month (tests/data/schema/assessment/month.sql) in databases built by
// the updater.
#include "testsupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::db;

namespace {

// First day of the month under test. It is both the start date of the period and the key under
// which the accumulators are looked up, as in CF_EXERCICIO, DC_EXERCICIO and OR_EXERCICIO, so a
// test that asks for another day of March would miss those rows.
const QDate kMes(2024, 3, 1);
const QDate kFim(2024, 3, 31);

class AssessmentMonth : public ::testing::Test {
protected:
    // The connection has to be open before the script runs on it. The assessment itself is not run
    // here, because several tests first add or change postings and others need only the postings.
    void SetUp() override
    {
        conn.open(test::schemaDatabase());
        test::runFixture(conn, "schema/assessment/month.sql");
    }

    // Runs the assessment of branch 1 for the whole of March with fixed options. Call it after the
    // postings are in place, and again after changing them: the accumulators keep the figures of
    // the last run until then. Its result is dropped, since the tests read what it wrote to the
    // tables.
    void prepareMonth()
    {
        // The cut-off dates are the last days of their parts: with the 10th and the 20th as
        // limits, a ten-day tax has parts of the 1st to 10th, 11th to 20th and 21st to 31st,
        // numbered 1 to 3. The fortnight limit plays the same part for taxes assessed by half
        // months.
        conn.executeProcedure("SP_CALCULA_APURACAO",
                              {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PDT_INICIAL", kMes}, {"PDT_FINAL", kFim},
                               {"PSERVICO1", "S"}, {"PDT_DECENDIO_1", QDate(2024, 3, 10)},
                               {"PDT_DECENDIO_2", QDate(2024, 3, 20)}, {"PDT_QUINZENA", QDate(2024, 3, 15)},
                               {"PTIPO_TRIMESTRE", "1"}});
    }

    QString text(const QString& sql, const Params& params = {})
    {
        const Row r = conn.selectOne(sql, params);
        return r.isEmpty() ? QStringLiteral("<none>") : r.at(0).toString();
    }

    // Every accumulator of the branch, as text, for comparing two runs.
    QString snapshot()
    {
        // The text is built table by table from named columns, with the rows of the larger tables
        // ordered by their keys. Without the ordering two equal runs could differ just by the
        // order in which the server returns the rows.
        QString out;
        for (const char* sql : {
                 "select ID_IMPOSTO, AP_PERIODO, AP_BASE, AP_IMPOSTO, AP_ISENTAS, AP_OUTRAS, AP_VALOR_CONTABIL"
                 " from APURACAO_SAIDA where ID_EMPRESA = 71 order by 1, 2",
                 "select ID_IMPOSTO, AP_PERIODO, AP_BASE, AP_VALOR_CONTABIL from APURACAO_ENTRADA"
                 " where ID_EMPRESA = 71 order by 1, 2",
                 "select ID_IMPOSTO, AP_PERIODO, AP_BASE, AP_VALOR_CONTABIL from APURACAO_SERVICO"
                 " where ID_EMPRESA = 71 order by 1, 2",
                 "select ID_IMPOSTO, ID_CODIGO_FISCAL, CF_PERIODO, CF_CONTRIBUINTE, CF_BASE, CF_CONTABIL"
                 " from RCF_SAIDA where ID_EMPRESA = 71 order by 1, 2, 3, 4",
                 "select ID_IMPOSTO, ID_CODIGO_FISCAL, CF_PERIODO, CF_BASE from RCF_ENTRADA"
                 " where ID_EMPRESA = 71 order by 1, 2, 3",
                 "select AC_CLASSE_FISCAL, AC_PERIODO, AC_CONTRIBUINTE, AC_BASE_ESTADO, AC_BASE_FORA_ESTADO,"
                 " AC_BASE_EXTERIOR from ACF_SAIDA where ID_EMPRESA = 71 order by 1, 2, 3",
                 "select AC_CLASSE_FISCAL, AC_PERIODO, AC_BASE_SUL_SUDESTE, AC_BASE_NORTE_CENTRO_OESTE,"
                 " AC_BASE_ESTADO_EXTERIOR from ACF_ENTRADA where ID_EMPRESA = 71 order by 1, 2",
                 "select ID_UF, AP_PERIODO, AP_BASE_CONTRIBUINTE, AP_BASE_NCONTRIBUINTE from APURACAO_ALIQ_SAIDA"
                 " where ID_EMPRESA = 71 order by 1, 2",
                 "select ID_UF, AP_PERIODO, AP_BASE_CONTRIBUINTE, AP_BASE_NCONTRIBUINTE from APURACAO_ALIQ_ENTRADA"
                 " where ID_EMPRESA = 71 order by 1, 2",
                 "select AP_VALOR, AP_BASE from APURACAO_IMPOSTO_MES where ID_EMPRESA = 71",
                 "select AP_RETENCAO_ISS, AP_VALOR from APURACAO_SERVICO_RETENCAO where ID_EMPRESA = 71",
                 "select OR_VAL_MERCADORIA, OR_VAL_SERVICO1, OR_VAL_DEVOLUCAO_VENDA from OUTRA_RECEITA"
                 " where ID_EMPRESA = 71",
                 "select DC_VAL_CREDITO3 from OUTRO_DEB_CRE where ID_EMPRESA = 71"}) {
            for (const Row& r : conn.selectAll(sql)) {
                for (int i = 0; i < r.size(); ++i) out += r.at(i).toString() + ' ';
                out += '\n';
            }
            // Written even when a query gives no rows, so each table keeps its place in the text
            // and a row that moved from one table to the next would still change it.
            out += "--\n";
        }
        return out;
    }

    // Opened in SetUp and shared by the helpers and the test bodies. Being a member, it lives
    // exactly as long as the test's fixture object.
    Connection conn;
};

// A ten-day tax puts the 10th in the first part, the 11th in the second and
// the 21st and 22nd in the third.
TEST_F(AssessmentMonth, TenDayTaxSplitsExitsBySubPeriod)
{
    prepareMonth();
    // Ordered by fiscal code and then by sub-period, which is the order of the expected list. The
    // tax is not part of the filter, so a second tax accumulating by fiscal code would show up as
    // extra rows.
    const std::vector<Row> rows = conn.selectAll(
        "select ID_CODIGO_FISCAL, CF_PERIODO, CF_BASE from RCF_SAIDA where ID_EMPRESA = 71 and ID_FILIAL = 1"
        " and CF_EXERCICIO = :M order by 1, 2",
        {{"M", kMes}});
    QStringList got;
    for (const Row& r : rows) got << r.at(0).toString() + " " + r.at(1).toString() + " " + r.at(2).toString();
    // Sub-period 3 has two rows because the fiscal code is part of the key: 60 under 5.102 and 50
    // under 7.102 are kept apart, although together they make the 110 of that ten-day part.
    EXPECT_EQ(got, QStringList({"5.102 1 100.000", "5.102 3 60.000", "6.102 2 200.000", "7.102 3 50.000"}));
}

// A person abroad accumulates as operation "3"; an entry from abroad also
// under its geography (state plus abroad, "6"); an entry from the South-East
// under "4", one from the branch's own region under "5".
TEST_F(AssessmentMonth, OperationGroupsFollowThePersonsState)
{
    prepareMonth();
    // The last column adds the three geography bases into one figure. It is expected to be 0.000,
    // as an exit fills the columns by operation and leaves those by geography alone.
    const Row saida = conn.selectOne(
        "select AC_BASE_ESTADO, AC_BASE_FORA_ESTADO, AC_BASE_EXTERIOR, AC_OUTRAS_EXTERIOR, AC_CONTABIL_EXTERIOR,"
        " AC_BASE_SUL_SUDESTE + AC_BASE_NORTE_CENTRO_OESTE + AC_BASE_ESTADO_EXTERIOR"
        " from ACF_SAIDA where ID_EMPRESA = 71 and AC_PERIODO = '3' and AC_CONTRIBUINTE = 'N'");
    // Stops the test here when the row is missing; otherwise the loop would collect nothing and
    // the failure would read as a wrong list.
    ASSERT_FALSE(saida.isEmpty());
    QStringList got;
    for (int i = 0; i < saida.size(); ++i) got << saida.at(i).toString();
    // The sale abroad has base 50 and other 10, hence accounting value 60. The state column stays
    // at 0.000, so the 60 sold under 5.102 in the same ten days is not mixed into this row.
    EXPECT_EQ(got, QStringList({"0.000", "0.000", "50.000", "10.000", "60.000", "0.000"}));

    // entries from SP (100) and from abroad (40) share class "00" and the
    // non-contributor flag; the return from BA (5000) is class "06"
    struct Case { const char* classe; const char* contribuinte; const char* expected; };
    // The six figures are state, out of state and abroad, then South-East, North and Centre-West,
    // and state plus abroad. Each entry is counted once in each half: 100 from SP under out of
    // state and South-East, 40 from abroad under abroad and state plus abroad, so both halves add
    // up to 140. The 5000 returned from BA falls under state in the first half and North and
    // Centre-West in the second.
    for (const Case& c : {Case{"00", "N", "0.000 100.000 40.000 100.000 0.000 40.000"},
                          Case{"06", "S", "5000.000 0.000 0.000 0.000 5000.000 0.000"}}) {
        // Names the class in a failure message, since both cases run through the same assertions.
        SCOPED_TRACE(c.classe);
        const Row r = conn.selectOne(
            "select AC_BASE_ESTADO, AC_BASE_FORA_ESTADO, AC_BASE_EXTERIOR, AC_BASE_SUL_SUDESTE,"
            " AC_BASE_NORTE_CENTRO_OESTE, AC_BASE_ESTADO_EXTERIOR from ACF_ENTRADA"
            " where ID_EMPRESA = 71 and AC_CLASSE_FISCAL = :K and AC_CONTRIBUINTE = :C and AC_PERIODO = '1'",
            {{"K", c.classe}, {"C", c.contribuinte}});
        ASSERT_FALSE(r.isEmpty());
        QStringList v;
        for (int i = 0; i < r.size(); ++i) v << r.at(i).toString();
        EXPECT_EQ(v.join(' '), c.expected);
    }
}

// Sales returns larger than the sales leave the goods revenue at 0, not
// negative; without the return the goods revenue is the month's sales.
TEST_F(AssessmentMonth, SalesNetOfReturnsFloorAtZero)
{
    prepareMonth();
    // The sales come to 420 and the returns to 5000, so the plain difference would be -4580.
    EXPECT_EQ(text("select OR_VAL_MERCADORIA from OUTRA_RECEITA where ID_EMPRESA = 71 and OR_EXERCICIO = :M",
                   {{"M", kMes}}),
              "0.000");
    // The floor applies to the goods revenue alone: the return keeps its full amount in its own
    // column, and the service revenue below is not reduced by it.
    EXPECT_EQ(text("select OR_VAL_DEVOLUCAO_VENDA from OUTRA_RECEITA where ID_EMPRESA = 71"), "5000.000");
    EXPECT_EQ(text("select OR_VAL_SERVICO1 from OUTRA_RECEITA where ID_EMPRESA = 71"), "1000.000");

    // Removes the lines of the returned entry and leaves its header. That is enough to take the
    // 5000 out, because the amounts come from the lines.
    conn.execute("delete from ITEM_LANCAMENTO_ENTRADA where ID_EMPRESA = 71 and ID_LANCAMENTO = 2");
    // The accumulators still hold the first run's figures after the delete, so the month has to be
    // prepared again before reading them.
    prepareMonth();
    // 100 + 200 + (50 + 10) + (10 + 20 + 30): base, exempt and other of the ICMS sales
    EXPECT_EQ(text("select OR_VAL_MERCADORIA from OUTRA_RECEITA where ID_EMPRESA = 71"), "420.000");
    // Two runs leave one row for the month. A run that added a row of its own instead of replacing
    // the earlier one would give 2.
    EXPECT_EQ(text("select count(*) from OUTRA_RECEITA where ID_EMPRESA = 71"), "1");
}

// The fixed-asset instalments due and taken in the month become the third
// other credit of the ICMS tax; none is written when the regime has no ICMS.
TEST_F(AssessmentMonth, FixedAssetInstalmentBecomesTheMonthsCredit)
{
    prepareMonth();
    // The credit is looked up under tax 9701, the ICMS of this month, and is filed under
    // sub-period 1 even though the tax is assessed by ten-day parts.
    const Row r = conn.selectOne(
        "select DC_DESC_CREDITO3, DC_VAL_CREDITO3, DC_PERIODO from OUTRO_DEB_CRE"
        " where ID_EMPRESA = 71 and ID_FILIAL = 1 and ID_IMPOSTO = 9701 and DC_EXERCICIO = :M",
        {{"M", kMes}});
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.at(0).toString(), "PARCELAMENTO IMOBILIZADO DO MES");
    EXPECT_EQ(r.at(1).toString(), "33.333");
    EXPECT_EQ(r.at(2).toString(), "1");
    // Reads the same row back through the totals procedure. The month holds one credit and no
    // debit, so the credit total must equal the instalment, 33.333, and the debit total must come
    // back as 0.000 rather than null.
    const Row totals = conn.executeProcedure(
        "SP_TOTAL_OUTRO_DEB_CRE",
        {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", 9701}, {"PDC_PERIODO", "1"}, {"PDC_EXERCICIO", kMes}});
    EXPECT_EQ(totals["ROUTRO_CREDITO"].toString(), "33.333");
    EXPECT_EQ(totals["ROUTRO_DEBITO"].toString(), "0.000");

    // The credit written by the first run has to go first; a row counted at the end can then come
    // from the second run alone.
    conn.execute("delete from OUTRO_DEB_CRE where ID_EMPRESA = 71");
    // Takes ICMS out of regime 971, which is what makes the next run find no tax to give the
    // credit to.
    conn.execute("delete from IMPOSTO_REGIME where ID_REGIME = 971 and ID_IMPOSTO = 9701");
    prepareMonth();
    EXPECT_EQ(text("select count(*) from OUTRO_DEB_CRE where ID_EMPRESA = 71"), "0");
}

// Preparing a month twice gives the same accumulators and leaves the
// month's stored results deleted.
TEST_F(AssessmentMonth, PreparingTwiceGivesTheSameAccumulators)
{
    prepareMonth();
    const QString first = snapshot();
    // Stores a result of 12.00 between the two runs. Without it the count of 0 further down would
    // hold even if preparing the month deleted nothing.
    conn.executeProcedure("SP_APURACAO", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", 9701},
                                          {"PAP_EXERCICIO", QDateTime(kMes, QTime(0, 0))}, {"PAP_PERIODO", "1"},
                                          {"PAP_VALOR", Value::decimal(1200, 2)}, {"PAP_SALDO", 0}});
    prepareMonth();
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(text("select count(*) from APURACAO_IMPOSTO where ID_EMPRESA = 71"), "0");
    // the readers see what the accumulators hold
    const std::vector<Row> rows = conn.selectProcedure(
        "SP_APURACAO_SAIDA", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", 9701},
                              {"PAP_EXERCICIO", kMes}, {"PAP_PERIODO", "3"}, {"PACUMULADO", "N"},
                              {"PAP_ANO", QDate(2024, 1, 1)}});
    // Checked with ASSERT because the next lines index the first row, which must exist.
    ASSERT_EQ(rows.size(), 1u);
    // With PACUMULADO "N" the reader gives sub-period 3 alone: base 60 + 50 = 110, accounting
    // value 60 + 60 = 120, the second 60 being the sale abroad with its 10 of other amounts.
    EXPECT_EQ(rows[0]["RAP_BASE"].toString(), "110.000");
    EXPECT_EQ(rows[0]["RAP_VALOR_CONTABIL"].toString(), "120.000");
    // With PACUMULADO "S" the figures are summed from the start of the year given in PAP_ANO.
    // Although sub-period 1 is asked for, whose own base is 100, the answer covers the parts of
    // the month: 100 + 200 + 110 = 410.
    const std::vector<Row> year = conn.selectProcedure(
        "SP_APURACAO_SAIDA", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", 9701},
                              {"PAP_EXERCICIO", kMes}, {"PAP_PERIODO", "1"}, {"PACUMULADO", "S"},
                              {"PAP_ANO", QDate(2024, 1, 1)}});
    ASSERT_EQ(year.size(), 1u);
    EXPECT_EQ(year[0]["RAP_BASE"].toString(), "410.000");
}

// A stored result marks its sub-period assessed; the balance carried into a
// sub-period is the previous one's, into the first one the opening balance
// when the caller asks for it, else the last sub-period of the month before.
TEST_F(AssessmentMonth, StoredResultsAndCarriedBalances)
{
    // Stores one result of tax 9701. Amounts are passed in cents, with scale 2 placing the decimal
    // point, so 1111 is 11.11. The month goes in as a timestamp at midnight, the same form the
    // count below uses to find it again.
    auto store = [&](QDate mes, const char* periodo, int valorCents, int saldoCents) {
        conn.executeProcedure("SP_APURACAO", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", 9701},
                                              {"PAP_EXERCICIO", QDateTime(mes, QTime(0, 0))},
                                              {"PAP_PERIODO", periodo},
                                              {"PAP_VALOR", Value::decimal(valorCents, 2)},
                                              {"PAP_SALDO", Value::decimal(saldoCents, 2)}});
    };
    // February gets two parts with different balances so the lookup can be told apart: the last
    // part gives 22.22, and picking part 2 by mistake would give 11.11.
    store(QDate(2024, 2, 1), "2", 0, 1111);
    store(QDate(2024, 2, 1), "3", 0, 2222);
    store(kMes, "1", 500, 700);
    store(kMes, "1", 600, 800);  // stored again: updated, not doubled
    // The opening balance is dated the first of February, the month handed over as
    // PEXERCICIO_ANTERIOR below, and its 99 differs from every stored balance so its use is easy
    // to recognise.
    conn.execute("insert into SALDO_INICIAL (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, SD_EXERCICIO, SD_SALDO)"
                 " values (71, 1, 9701, '2024-02-01', 99)");
    EXPECT_EQ(text("select count(*) from APURACAO_IMPOSTO where ID_EMPRESA = 71 and AP_EXERCICIO = :M",
                   {{"M", QDateTime(kMes, QTime(0, 0))}}),
              "1");
    // The mark is kept in SITUACAO_IMPOSTO, a different table from the result, and is found by
    // tax, month and sub-period. Storing the result is what sets it to "2" here.
    EXPECT_EQ(text("select ST_APURADO from SITUACAO_IMPOSTO where ID_EMPRESA = 71 and ID_IMPOSTO = 9701"
                   " and ST_EXERCICIO = :M and ST_PERIODO = '1'",
                   {{"M", kMes}}),
              "2");

    // One question to the balance procedure and its answer: sub-period, period kind ("D" for ten
    // days, "T" for a quarter), whether the opening balance is wanted, then the stored tax of that
    // sub-period and the balance carried into it.
    struct Case { const char* periodo; const char* tipo; const char* inicial; const char* valor; const char* anterior; };
    // March part 1 was stored twice, so its value is the later 6.00 and its balance the later
    // 8.00. Part 2 was not stored, which gives a null value but still one row with a carried
    // balance. The third case asks for the opening balance and yet gets 8.000, because that
    // applies to the first part alone; the fourth differs in period kind and skips March's part 1
    // for February's 22.220.
    for (const Case& c : {Case{"1", "D", "N", "6.000", "22.220"},   // last part of February
                          Case{"1", "D", "S", "6.000", "99.000"},   // opening balance wins when not 0
                          Case{"2", "D", "S", "<null>", "8.000"},   // the month's first part
                          Case{"2", "T", "N", "<null>", "22.220"}}) {  // a quarter looks back
        // Joins the three inputs into a short label such as "1DN", which tells the cases apart in
        // a failure message.
        SCOPED_TRACE(std::string(c.periodo) + c.tipo + c.inicial);
        const std::vector<Row> rows = conn.selectProcedure(
            "SP_SALDO_IMPOSTO", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", 9701},
                                 {"PEXERCICIO", kMes}, {"PEXERCICIO_ANTERIOR", QDate(2024, 2, 1)},
                                 {"PAP_PERIODO", c.periodo}, {"PTIPO_PERIODO", c.tipo},
                                 {"PSALDO_INICIAL_COMO_ANTERIOR", c.inicial}});
        ASSERT_EQ(rows.size(), 1u);
        // A sub-period without a stored result must stay distinct from one assessed at zero, so
        // null is turned into a marker of its own before the comparison.
        EXPECT_EQ(rows[0]["RAP_VALOR"].isNull() ? QString("<null>") : rows[0]["RAP_VALOR"].toString(), c.valor);
        EXPECT_EQ(rows[0]["RAP_SD_ANTERIOR"].toString(), c.anterior);
    }
}

// One entry line with base, exempt and other amounts gives the codes 1, 2
// and 3 of the entries book, the accounting value on the first row only.
TEST_F(AssessmentMonth, EntriesBookSplitsALineByCode)
{
    // The book is read straight from the postings of the period; no accumulator is needed, so the
    // month is not prepared first.
    const std::vector<Row> rows = conn.selectProcedure(
        "SP_LIST_REGISTRO_ENTRADA", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PDT_INICIAL", kMes}, {"PDT_FINAL", kFim}});
    QStringList got;
    for (const Row& r : rows) {
        // Keeps the rows of note 500 for the split by code, while the totals at the end are taken
        // from the full list.
        if (r["LA_NOTA_FISCAL"].toInt() != 500) continue;
        got << QStringList{r["IT_COD123"].toString(), r["IT_VALOR_BASE"].toString(), r["IT_VALOR_IMPOSTO"].toString(),
                           r["LA_VALOR_CONTABIL"].toString(), r["IT_OBSERVACAO"].toString(),
                           r["RE_CGC_CPF"].toString()}
                   .join(' ');
    }
    // For codes 2 and 3 the exempt and other amounts stand in the base column. The accounting
    // value 150 = 100 + 20 + 30 appears once, so summing the column over the rows does not triple
    // it. The remark is blank on the code 2 row, hence the two spaces in that line.
    EXPECT_EQ(got, QStringList({"1 100.000 12.000 150.000 OBS 500 12345678909",
                                "2 20.000 0.000 0.000  12345678909",
                                "3 30.000 0.000 0.000 OBS 500 12345678909"}));
    ASSERT_FALSE(rows.empty());
    // The totals are read from the last row, where they cover the whole listing: 150 of note 500
    // plus the 40 and the 5000 of the other entries make 5190.
    EXPECT_EQ(rows.back()["TOT_VALOR_CONTABIL"].toString(), "5190.000");
    EXPECT_EQ(rows.back()["TOT_ICMS_COD_2"].toString(), "20.000");
}

// Three consecutive exits of one day, kind and series with equal lines make
// one row of the grouped book; a second line on the middle one splits them.
TEST_F(AssessmentMonth, GroupedExitsBookMergesRunsOfEqualDocuments)
{
    // Lists the series 2 rows of the grouped book. It is a lambda because the test reads the book
    // before and after adding a line.
    auto serie2 = [&]() {
        QStringList got;
        for (const Row& r : conn.selectProcedure("SP_LIST_REGISTRO_SAIDA_AGRUPADO",
                                                 {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1},
                                                  {"PDT_INICIAL", kMes}, {"PDT_FINAL", kFim}})) {
            // Trimmed so that a series padded with spaces still matches.
            if (r["LA_SERIE"].toString().trimmed() != "2") continue;
            got << QStringList{r["LA_NOTA_FISCAL_INICIAL"].toString(), r["LA_NOTA_FISCAL_FINAL"].toString(),
                               r["IT_ALIQUOTA"].toString(), r["IT_VALOR_BASE"].toString(),
                               r["LA_VALOR_CONTABIL"].toString(), r["IT_OBSERVACAO"].toString()}
                       .join(' ');
        }
        return got;
    };
    // Bases 10 + 20 + 30 give the 60 of notes 101 to 103. The text ends in a space because the
    // remark is empty and the join still puts its separator before it.
    EXPECT_EQ(serie2(), QStringList({"101 103 18.00 60.000 60.000 "}));

    // Posting 12 is note 102, the middle one. The new line belongs to another tax, 9704, with base
    // 1500 at 7%, tax 105.
    conn.execute("insert into ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL,"
                 " ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS,"
                 " ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)"
                 " values (71, 1, 12, '5.102', 9704, 1500, 7, 105, 0, 0, 1, 1, 0)");
    // the substitution line is no book row of its own; it marks its group
    EXPECT_EQ(serie2(), QStringList({"101 101 18.00 10.000 10.000 ",
                                     "102 102 18.00 20.000 20.000 SUBST. 1500.00 105.00",
                                     "103 103 18.00 30.000 30.000 "}));
}

// Exits 1 to 5 and 9 to 12 lack 6, 7 and 8; the numbers before the first
// document of a kind and series are not reported.
TEST_F(AssessmentMonth, MissingExitNumbersAreTheGapsOnly)
{
    QStringList got;
    for (const Row& r : conn.selectProcedure("SP_LIST_NOTA_FALTANTE", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1},
                                                                       {"PDT_INICIAL", kMes}, {"PDT_FINAL", kFim}}))
        got << r["LA_ESPECIE"].toString().trimmed() + "/" + r["LA_SERIE"].toString().trimmed() + " " +
                   r["LA_NOTA_FISCAL"].toString();
    // The gap is searched within one kind and series. Series 2 starts at 101, and the numbers 1 to
    // 100 before it are not listed; its notes 101 to 103 follow one another and add nothing.
    EXPECT_EQ(got, QStringList({"NF/1 6", "NF/1 7", "NF/1 8"}));
}

// Withholdings on payments received: only the first payment of a note in
// the month counts, payment x rate / 100 rounded to cents half away from
// zero; a line without rate adds its own tax amount.
TEST_F(AssessmentMonth, WithholdingsCountTheFirstPaymentOfANote)
{
    // The two taxes differ in IM_TIPO, "04" and "12", and their withholdings are expected in
    // separate columns, OR_VAL_COFINS and OR_VAL_PIS.
    conn.execute("insert into IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO) values (9705, 'COFINS', 'COFINS', '04')");
    conn.execute("insert into IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO) values (9706, 'PIS', 'PIS', '12')");
    // Rate 1 with base and tax of 0: whatever is withheld for this line must come from the
    // payment, as the line itself has no amount to offer.
    conn.execute("insert into ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE,"
                 " IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL)"
                 " values (71, 1, 1, 9705, 0, 1, 0, 0, 0, 0)");
    // The opposite case, rate 0 with a written tax of 1.23, which is taken as it stands and does
    // not depend on the payment.
    conn.execute("insert into ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE,"
                 " IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL)"
                 " values (71, 1, 1, 9706, 0, 0, 1.23, 0, 0, 0)");
    // 42.5 x 1 / 100 = 0.425 lies exactly between two cents, so this amount tells the rounding
    // rules apart: half away from zero gives 0.43, half to even would give 0.42.
    conn.execute("insert into PARCELA_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, PR_PAGAMENTO, PR_VALOR)"
                 " values (71, 1, 1, '2024-03-14', 42.5)");
    // A later payment in the same month, large enough to be noticed: at 1% it would add 50.00 to
    // the withholding if it were counted.
    conn.execute("insert into PARCELA_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, PR_PAGAMENTO, PR_VALOR)"
                 " values (71, 1, 1, '2024-03-28', 5000)");
    prepareMonth();
    EXPECT_EQ(text("select OR_VAL_COFINS from OUTRA_RECEITA where ID_EMPRESA = 71"), "0.430");
    EXPECT_EQ(text("select OR_VAL_PIS from OUTRA_RECEITA where ID_EMPRESA = 71"), "1.230");
    // No line of the note bears this tax, and the column must then hold zero and not null.
    EXPECT_EQ(text("select OR_VAL_CS from OUTRA_RECEITA where ID_EMPRESA = 71"), "0.000");
}

// The amount of a payment document of a tax assessed at the head office by
// ten-day parts, 4.00 in the first and 7.00 in the second, for several
// minimums.
TEST_F(AssessmentMonth, HeadOfficeAmountCarriesPartsBelowTheMinimum)
{
    // The flag has to be set on the tax before the balances are read, since it makes this an
    // amount assessed at the head office.
    conn.execute("update IMPOSTO set IM_APURAR_PELA_MATRIZ = 'S' where ID_IMPOSTO = 9701");
    // Stores 4.00 for part 1 and 7.00 for part 2, both with balance 0, so the expected amounts
    // come from the tax values alone.
    for (const auto& [periodo, cents] : {std::pair{"1", 400}, std::pair{"2", 700}})
        conn.executeProcedure("SP_APURACAO", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", 9701},
                                              {"PAP_EXERCICIO", QDateTime(kMes, QTime(0, 0))}, {"PAP_PERIODO", periodo},
                                              {"PAP_VALOR", Value::decimal(cents, 2)}, {"PAP_SALDO", 0}});
    // The sub-period asked for, the minimum in cents, and the amount the document must show.
    struct Case { const char* periodo; int minimoCents; const char* expected; };
    // Without a minimum each part shows its own amount, not the month's.
    for (const Case& c : {Case{"2", 1000, "11.000"}, Case{"1", 1000, "0.000"}, Case{"2", 1200, "0.000"},
                          Case{"1", 0, "4.000"}, Case{"2", 0, "7.000"}, Case{"1", 300, "4.000"}}) {
        SCOPED_TRACE(std::string(c.periodo) + "/" + std::to_string(c.minimoCents));
        const std::vector<Row> rows = conn.selectProcedure(
            "SP_SALDO_IMPOSTO_ACUMULADO", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", 9701},
                                           {"PEXERCICIO", kMes}, {"PPERIODO", c.periodo},
                                           {"PMINIMO", Value::decimal(c.minimoCents, 2)}});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["AP_VALOR"].toString(), c.expected);
    }
}

// The yearly ICMS listing carries a month's excess credit into the next
// month; a year without postings is one row of zeros.
TEST_F(AssessmentMonth, MonthlyIcmsCarriesTheCredit)
{
    // The listing gives one row for the year, with the month number at the end of each column
    // name, so RICMSV03 is March and RCREDMESANT04 the credit April receives. It is called without
    // preparing the month.
    const std::vector<Row> rows = conn.selectProcedure(
        "SP_LIST_MENSAL_APURACAO_ICMS", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PANO", 2024},
                                         {"PEXERCICIO", QDate(2024, 12, 1)}});
    ASSERT_EQ(rows.size(), 1u);
    const Row& r = rows[0];
    // exits 17 + 24 + 0 + 10.8; entries 12 + 0 and the return 850
    EXPECT_EQ(r["RICMSV03"].toString(), "51.800");
    EXPECT_EQ(r["RICMSC03"].toString(), "12.000");
    EXPECT_EQ(r["RDICMSC03"].toString(), "850.000");
    EXPECT_EQ(r["RVEND03"].toString(), "420.000");
    // 51.8 - 12 - 850 = -810.2. A negative amount to pay means excess credit, and the next month
    // shows it with the sign turned, as a credit of 810.200. March itself receives nothing, having
    // no credit before it.
    EXPECT_EQ(r["RICMSPAG03"].toString(), "-810.200");
    EXPECT_EQ(r["RCREDMESANT04"].toString(), "810.200");
    EXPECT_EQ(r["RCREDMESANT03"].toString(), "0.000");

    // 2023 has no postings. The loop goes over the whole row, so a column left null would fail,
    // and the column name is printed to show which one.
    const std::vector<Row> empty = conn.selectProcedure(
        "SP_LIST_MENSAL_APURACAO_ICMS", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PANO", 2023},
                                         {"PEXERCICIO", QDate(2023, 12, 1)}});
    ASSERT_EQ(empty.size(), 1u);
    for (int i = 0; i < empty[0].size(); ++i) EXPECT_EQ(empty[0].at(i).toString(), "0.000") << empty[0].names()[i].toStdString();
}

// The quarterly federal statement of the second quarter reads April, May
// and June into its columns 01, 02 and 03.
TEST_F(AssessmentMonth, FederalStatementReadsTheQuartersMonths)
{
    // Writes March to July though the quarter is April to June. Each month's sales are its number
    // times 1000, so a listing shifted by one month would show 3000 or 7000 at one end. The
    // statement replaces a row already there for the month instead of adding a second one.
    for (int m = 3; m <= 7; ++m)
        conn.execute("update or insert into OUTRA_RECEITA (ID_EMPRESA, ID_FILIAL, OR_EXERCICIO, OR_VAL_MERCADORIA,"
                     " OR_PER_MERCADORIA, OR_VAL_COFINS, OR_VAL_CS, OR_VAL_PIS, OR_VALOR_IMOBILIZADO,"
                     " OR_VAL_DEVOLUCAO_VENDA_N_TRIB, OR_VAL_DEVOLUCAO_COMPRA_N_TRIB, OR_VAL_MATERIA_PRIMA)"
                     " values (71, 1, :M, :V, 8, 0, 0, 0, 0, 0, 0, 0) matching (ID_EMPRESA, ID_FILIAL, OR_EXERCICIO)",
                     {{"M", QDate(2024, m, 1)}, {"V", m * 1000}});
    const std::vector<Row> rows = conn.selectProcedure(
        "SP_LIST_IMPOSTOS_FEDERAIS",
        {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PTRIMESTRE", "2"}, {"PANO", 2024}, {"PTIPO", "08"}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["RVEND01"].toString(), "4000.000");
    EXPECT_EQ(rows[0]["RVEND02"].toString(), "5000.000");
    EXPECT_EQ(rows[0]["RVEND03"].toString(), "6000.000");
    // The profit is the sales times the 8 percent stored with them: 6000 x 8% = 480 for June, and
    // 4000 x 8% = 320 as the base for April.
    EXPECT_EQ(rows[0]["RLUCRO03"].toString(), "480.000");
    EXPECT_EQ(rows[0]["RBASEIR01"].toString(), "320.000");
}

// Services taken: their day totals split by tax repeat the day's accounting
// value on each tax row; in the month's accumulators they join the services
// issued, except ISS retained by the taker.
TEST_F(AssessmentMonth, ServicesTakenTotalsAndAccumulators)
{
    // One parameter, :ID, serves as posting number and as first and last note number. :SIT carries
    // the situation, which decides whether the note enters the accumulators.
    const char* header =
        "insert into LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL,"
        " LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO,"
        " ID_USUARIO, DT_UPDATE, LA_TOT_ISS, LA_TOT_IRPF, LA_TOT_OUTRO, LA_SITUACAO, ID_CUSTO, ID_CONFIGURACAO_SERVICO)"
        " values (71, 1, :ID, :ID, :ID, 'NFS', '1', 2, :DIA, :VALOR, '0', 1, current_timestamp, 0, 0, 0, :SIT, 1, 1)";
    // The rate is fixed at 5 while the tax is a parameter of its own, so the tax need not be 5% of
    // the base: the second line below has 30 on 300. The totals expected later add up these
    // written amounts.
    const char* line =
        "insert into ITEM_LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE,"
        " IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL)"
        " values (71, 1, :ID, :IMP, :BASE, 5, :VALOR, 0, 0, 0)";
    // Note 1 has two tax lines on the same 300, which is what makes the day's accounting value
    // repeat in the listing.
    conn.execute(header, {{"ID", 1}, {"DIA", QDate(2024, 3, 18)}, {"VALOR", 300}, {"SIT", "P"}});
    conn.execute(line, {{"ID", 1}, {"IMP", 9703}, {"BASE", 300}, {"VALOR", 15}});
    conn.execute(line, {{"ID", 1}, {"IMP", 9702}, {"BASE", 300}, {"VALOR", 30}});
    // Note 2 is in situation "R", the ISS retained by the taker. It counts in the day totals and
    // must be left out of the accumulators.
    conn.execute(header, {{"ID", 2}, {"DIA", QDate(2024, 3, 19)}, {"VALOR", 500}, {"SIT", "R"}});
    conn.execute(line, {{"ID", 2}, {"IMP", 9703}, {"BASE", 500}, {"VALOR", 25}});

    QStringList got;
    for (const Row& r : conn.selectProcedure("SP_LIST_TOTAL_DIA_SERV_TOM_IMP", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1},
                                                                                {"PDT_INICIAL", kMes}, {"PDT_FINAL", kFim}}))
        got << QStringList{r["DT_SAIDA"].toString(), r["ID_IMPOSTO"].toString(), r["VAL_BASE"].toString(),
                           r["VAL_CONTABIL"].toString(), r["TOT_VAL_CONTABIL"].toString(), r["TOT_VAL_IMPOSTO"].toString()}
                   .join(' ');
    // Rows come by day and then by tax, whatever the order of insertion. The last two columns run
    // on from row to row: tax 30, 30 + 15 = 45, 45 + 25 = 70. The running accounting value counts
    // the 300 of the 18th once per tax, so it ends at 1100 although the two notes add up to 800.
    EXPECT_EQ(got, QStringList({"2024-03-18 9702 300.000 300.000 300.000 30.000",
                                "2024-03-18 9703 300.000 300.000 600.000 45.000",
                                "2024-03-19 9703 500.000 500.000 1100.000 70.000"}));

    // Needed for the checks below, which read accumulators; the listing above works on the
    // postings.
    prepareMonth();
    // issued 1000 and taken 300; the retained 500 stays out
    EXPECT_EQ(text("select AP_BASE from APURACAO_SERVICO where ID_EMPRESA = 71 and ID_IMPOSTO = 9703"), "1300.000");
    EXPECT_EQ(text("select AP_BASE from APURACAO_SERVICO where ID_EMPRESA = 71 and ID_IMPOSTO = 9702"), "300.000");
    // The 300 taken is out of state, and the 1000 issued does not fall in this column.
    EXPECT_EQ(text("select AC_BASE_FORA_ESTADO from ACF_SERVICO where ID_EMPRESA = 71 and ID_IMPOSTO = 9703"), "300.000");
}

// The services book joins consecutive notes of one day whose ISS lines have
// the same rates; the accounting value goes with each note's first ISS line.
TEST_F(AssessmentMonth, GroupedServicesBookJoinsNotesWithEqualRates)
{
    // The note number is a parameter apart from the posting number, because posting 2 has to be
    // note 8 to follow directly on note 7, which is already in the month.
    const char* header =
        "insert into LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL,"
        " LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_USUARIO,"
        " DT_UPDATE, LA_SITUACAO, ID_CUSTO, ID_CONFIGURACAO_SERVICO)"
        " values (71, 1, :ID, :NF, :NF, 'NFS', '1', 1, '2024-03-12', :VALOR, 1, current_timestamp, 'P', 1, 1)";
    const char* line =
        "insert into ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE,"
        " IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL)"
        " values (71, 1, :ID, 9703, :BASE, :ALIQ, 0, 0, 0, 0)";
    // Note 8 has rate 5 and joins note 7; note 9, of the same day, has rate 3 and must start a row
    // of its own.
    conn.execute(header, {{"ID", 2}, {"NF", 8}, {"VALOR", 200}});
    conn.execute(line, {{"ID", 2}, {"BASE", 200}, {"ALIQ", 5}});
    conn.execute(header, {{"ID", 3}, {"NF", 9}, {"VALOR", 300}});
    conn.execute(line, {{"ID", 3}, {"BASE", 300}, {"ALIQ", 3}});

    QStringList got;
    for (const Row& r : conn.selectProcedure("SP_LIST_REGISTRO_ISS_AGRUPADO", {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1},
                                                                               {"PDT_INICIAL", kMes}, {"PDT_FINAL", kFim}}))
        got << QStringList{r["LA_NOTA_FISCAL_INICIAL"].toString(), r["LA_NOTA_FISCAL_FINAL"].toString(),
                           r["IT_VALOR_BASE"].toString(), r["LA_VALOR_CONTABIL"].toString(), r["TOT_BASE"].toString()}
                   .join(' ');
    // 1000 + 200 = 1200 for notes 7 and 8. The last column is a running total, 1200 and then 1200
    // + 300 = 1500.
    EXPECT_EQ(got, QStringList({"7 8 1200.000 1200.000 1200.00", "9 9 300.000 300.000 1500.00"}));
}

// Record 61A adds consecutive groups of one rate and returns one row per rate.
TEST_F(AssessmentMonth, Record61AOneRowPerRate)
{
    // Every line goes to posting 1, the document the listing is asked for, which already has an
    // ICMS line of base 100 at 17%.
    const char* line =
        "insert into ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO,"
        " IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_OBSERVACAO,"
        " ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL) values (71, 1, 1, '5.102', :IMP, :BASE, :ALIQ, :VALOR,"
        " 0, 0, :OBS, 1, 1, 0)";
    // The tax is 4, not 17% of 40, so the result shows that written taxes are added and not worked
    // out again from base and rate.
    conn.execute(line, {{"IMP", 9702}, {"BASE", 40}, {"ALIQ", 17}, {"VALOR", 4}, {"OBS", "IPI"}});
    // Same tax as the line already there but another rate, which must give a second row. The empty
    // Value leaves the remark unset.
    conn.execute(line, {{"IMP", 9701}, {"BASE", 60}, {"ALIQ", 7}, {"VALOR", Value::decimal(420, 2)}, {"OBS", Value()}});
    QStringList got;
    for (const Row& r : conn.selectProcedure("SP_LIST_REGISTRO_61A",
                                             {{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PID_LANCAMENTO", 1}}))
        got << QStringList{r["IT_ALIQUOTA"].toString(), r["IT_VALOR_BASE"].toString(), r["IT_VALOR_IMPOSTO"].toString(),
                           r["IT_OBSERVACAO"].toString()}
                   .join(' ');
    // the line of 17% without remark and the IPI line of 17% with one add up
    EXPECT_EQ(got, QStringList({"7.00 60.000 4.200 ", "17.00 140.000 21.000 IPI"}));
}

}  // namespace

namespace {

// Every row of every table the assessment writes for the branch, all columns
// but the audit ones, rows sorted: two runs compare equal only when each
// accumulator holds the same figures.
QString everyAccumulator(Connection& conn)
{
    QString out;
    for (const char* table : {"APURACAO_SAIDA", "APURACAO_ENTRADA", "APURACAO_SERVICO", "RCF_SAIDA", "RCF_ENTRADA",
                              "ACF_SAIDA", "ACF_ENTRADA", "ACF_SERVICO", "APURACAO_ALIQ_SAIDA",
                              "APURACAO_ALIQ_ENTRADA", "APURACAO_IMPOSTO_MES", "APURACAO_SERVICO_RETENCAO",
                              "OUTRA_RECEITA", "OUTRO_DEB_CRE"}) {
        QStringList rows;
        // Selecting all columns means a column added to a table later enters the comparison
        // without a change here.
        for (const Row& r : conn.selectAll(QStringLiteral("select * from %1 where ID_EMPRESA = 71").arg(table))) {
            QString line;
            for (int i = 0; i < r.size(); ++i) {
                // The time and the user of the last write say nothing about the figures, and the
                // time would differ between two runs.
                if (r.names()[i] == QLatin1String("DT_UPDATE") || r.names()[i] == QLatin1String("ID_USUARIO"))
                    continue;
                // Each value is written with its column name, so a mismatch shows at once which
                // figure is off.
                line += r.names()[i] + u'=' + r.at(i).toString() + u' ';
            }
            rows << line;
        }
        // The select has no ordering, so the finished lines are sorted. Rows that are equal are
        // all kept.
        rows.sort();
        // The number of rows stands next to the table name. It makes a lost or extra row visible,
        // and the test below looks for "(0)" here to find an empty table.
        out += QString::fromLatin1(table) + QStringLiteral(" (%1)\n").arg(rows.size()) + rows.join(u'\n') + u'\n';
    }
    return out;
}

}  // namespace

// Summing the lines in groups before the accumulators gives, to the last
// decimal, what the pass line by line gave: over a month of many lines per
// group, every period kind (ten-day, fortnight, quarter, monthly, none),
// substitution marks, written accounting values, returns, fuel, withholding
// taxes and services in every situation.
TEST_F(AssessmentMonth, SummingInGroupsGivesWhatLineByLineGave)
{
    // Order matters in this list: the taxes come before their regime rows, and the last statement
    // selects the fiscal codes written just before it, so run earlier it would find none of the
    // new ones. Taxes 9705, 9706 and 9707 get period kinds "Q", "T" and "M"; 9708 gets no regime
    // row.
    for (const char* sql : {
             "update or insert into IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_BASE, IM_IMPOSTO,"
             " IM_ISENTAS, IM_OUTRAS) values (9705, 'COFINS', 'COFINS', '04', '3', '0', '0', '2') matching (ID_IMPOSTO)",
             "insert into IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_BASE) values (9706, 'IRRF',"
             " 'IRRF', '07', '2')",
             "insert into IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO) values (9707, 'CSLL', 'CSLL', '09')",
             "insert into IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_OUTRAS) values (9708, 'PIS',"
             " 'PIS', '12', '3')",
             "insert into IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE)"
             " values (971, 9705, '2020-01-01', 'Q', 4)",
             "insert into IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE)"
             " values (971, 9706, '2020-01-01', 'T', 5)",
             "insert into IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE)"
             " values (971, 9707, '2020-01-01', 'M', 6)",
             "update or insert into CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO)"
             " values ('5.405', 'VENDA ST', '00', 'S') matching (ID_CODIGO_FISCAL)",
             "update or insert into CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO)"
             " values ('5.411', 'DEVOLUCAO DE COMPRA ST', '06', 'S') matching (ID_CODIGO_FISCAL)",
             "update or insert into CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO)"
             " values ('5.656', 'COMBUSTIVEL', '12', 'S') matching (ID_CODIGO_FISCAL)",
             "update or insert into CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO)"
             " values ('1.411', 'DEVOLUCAO DE VENDA ST', '06', 'E') matching (ID_CODIGO_FISCAL)",
             "insert into CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL,"
             " ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO,"
             " CC_DESCRICAO_CONFIGURACAO) select 71, ID_CODIGO_FISCAL, 1, 1, 1, 1, 1, 'PADRAO' from CODIGO_FISCAL"
             " where ID_CODIGO_FISCAL in ('5.405', '5.411', '5.656', '1.411')",
         })
        conn.execute(QString::fromLatin1(sql));

    // Series 3 keeps the generated notes, numbered from 101, apart from notes 101 to 103 of series
    // 2. The accounting value of the header is 0, so the line values carry the amounts.
    const char* exitHeader =
        "insert into LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL,"
        " LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_USUARIO,"
        " DT_UPDATE) values (71, 1, :ID, :ID, :ID, 'NF', '3', :P, :DIA, 0, 1, current_timestamp)";
    const char* exitLine =
        "insert into ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO,"
        " IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, ID_CONFIGURACAO_CONTABIL,"
        " ID_CUSTO, IT_VALOR_CONTABIL, IT_SUB_COFINS, IT_SUB_PIS, IT_SUB_IPI)"
        " values (71, 1, :ID, :CF, :IMP, :B, 1, :I, :S, :O, 1, 1, :C, :SC, :SP, :SI)";
    const char* entryHeader =
        "insert into LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, LA_ESPECIE, LA_SERIE,"
        " ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, ID_USUARIO, DT_UPDATE)"
        " values (71, 1, :ID, :ID, 'NF', '3', :P, :DIA, :DIA, 0, 1, current_timestamp)";
    const char* entryLine =
        "insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO,"
        " IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, ID_CONFIGURACAO_CONTABIL,"
        " ID_CUSTO, IT_VALOR_CONTABIL) values (71, 1, :ID, :CF, :IMP, :B, 1, :I, :S, :O, 1, 1, :C)";
    // A template for both service tables. The table for services taken needs four more columns, so
    // %2 adds their names and %3 their values; the two must be kept in step.
    const char* serviceHeader =
        "insert into %1 (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, LA_NOTA_FISCAL_FINAL,"
        " LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_USUARIO, DT_UPDATE, LA_SITUACAO,"
        " ID_CUSTO, ID_CONFIGURACAO_SERVICO%2) values (71, 1, :ID, :ID, :ID, 'NFS', '3', :P, :DIA, 0, 1,"
        " current_timestamp, :SIT, 1, 1%3)";
    const char* serviceLine =
        "insert into %1 (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA,"
        " IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL)"
        " values (71, 1, :ID, :IMP, :B, 1, :I, :S, :O, :C)";
    // Services issued have no extra columns, and the empty texts simply remove %2 and %3.
    const QString issued = QString::fromLatin1(serviceHeader).arg("LANCAMENTO_SERVICO", "", "");
    const QString taken = QString::fromLatin1(serviceHeader)
                              .arg("LANCAMENTO_SERVICO_ENT", ", LA_TIPO, LA_TOT_ISS, LA_TOT_IRPF, LA_TOT_OUTRO",
                                   ", '0', 0, 0, 0");
    const QString issuedLine = QString::fromLatin1(serviceLine).arg("ITEM_LANCAMENTO_SERVICO");
    const QString takenLine = QString::fromLatin1(serviceLine).arg("ITEM_LANCAMENTO_SERVICO_ENT");

    // Amounts that differ from line to line, with three decimals at times.
    auto amount = [](int n, int k) { return Value::decimal(qint64(n) * 1013 % 97000 + k * 7 + (n % 3) * 5, 3); };
    // Five codes against six taxes: the sixth line of a note returns to the code of the first, so
    // taxes 9701 and 9708 share one code there.
    const char* exitCodes[] = {"5.102", "6.102", "5.405", "5.411", "5.656"};
    const char* entryCodes[] = {"1.102", "2.102", "1.202", "1.411", "3.102"};
    const int exitTaxes[] = {9701, 9702, 9705, 9706, 9707, 9708};
    // The situation is picked by (n + day) % 5, so it changes from note to note. Posting 101 on
    // day 1 gives 102 % 5 = 2, "C", and its twin 102 gives "E".
    const char* situations[] = {"P", "R", "C", "E", "I"};
    int id = 100;
    // The days sit on both sides of each cut-off, 10 and 11, 15 and 16, 20 and 21, and at both
    // ends of the month, where a wrong comparison would move a note to another part. Ten days,
    // three persons and two copies make 60 postings, 101 to 160.
    for (int day : {1, 5, 10, 11, 15, 16, 20, 21, 28, 31}) {
        const QDate date(2024, 3, day);
        for (int person = 1; person <= 3; ++person) {
            for (int copy = 0; copy < 2; ++copy) {  // two notes of each kind: one group, two lines
                const int n = ++id;
                conn.execute(exitHeader, {{"ID", n}, {"P", person}, {"DIA", date}});
                for (int t = 0; t < 6; ++t) {
                    const char* code = exitCodes[(day + t) % 5];
                    // The first line, n = 101 and t = 0, has 101 x 1013 % 97000 = 5313, plus 10
                    // for n % 3 = 2, which is 5.323 as base and 5.330 as tax. A written accounting
                    // value appears when n + t is divisible by 4, and the substitution marks
                    // follow n, so twin notes can differ in them.
                    conn.execute(exitLine, {{"ID", n}, {"CF", code}, {"IMP", exitTaxes[t]}, {"B", amount(n, t)},
                                            {"I", amount(n, t + 1)}, {"S", amount(n, t + 2)},
                                            {"O", amount(n, t + 3)},
                                            {"C", (n + t) % 4 == 0 ? amount(n, 9) : Value::decimal(0, 0)},
                                            {"SC", (n % 2) ? "S" : "N"}, {"SP", (n % 3) ? "" : "S"},
                                            {"SI", "N"}});
                }
                conn.execute(entryHeader, {{"ID", n}, {"P", person}, {"DIA", date}});
                // The step of two plus the copy number shares the taxes between twins: the first
                // entry takes 9701, 9705 and 9707, the second 9702, 9706 and 9708. The middle line
                // alone has a written accounting value.
                for (int t = 0; t < 3; ++t)
                    conn.execute(entryLine, {{"ID", n}, {"CF", entryCodes[(day + person + t) % 5]},
                                             {"IMP", exitTaxes[(t * 2 + copy) % 6]}, {"B", amount(n, t + 4)},
                                             {"I", amount(n, t + 5)}, {"S", amount(n, t + 6)},
                                             {"O", amount(n, t + 7)},
                                             {"C", t == 1 ? amount(n, 2) : Value::decimal(0, 0)}});
                const char* situation = situations[(n + day) % 5];
                conn.execute(issued, {{"ID", n}, {"P", person}, {"DIA", date}, {"SIT", situation}});
                conn.execute(taken, {{"ID", n}, {"P", person}, {"DIA", date}, {"SIT", situation}});
                for (int imp : {9703, 9706, 9705}) {
                    // One set of values is bound to both statements, so services issued and taken
                    // carry the same amounts. Just the line of tax 9706 has a written accounting
                    // value; the others leave it at 0.
                    const Params line{{"ID", n}, {"IMP", imp}, {"B", amount(n, imp % 7)},
                                      {"I", amount(n, imp % 5)}, {"S", amount(n, 1)}, {"O", amount(n, 2)},
                                      {"C", imp == 9706 ? amount(n, 3) : Value::decimal(0, 0)}};
                    conn.execute(issuedLine, line);
                    conn.execute(takenLine, line);
                }
            }
        }
    }

    // The script has to be run on this connection before the call below, as it supplies the line
    // by line procedure. If it cannot be opened the test stops, since there would be nothing to
    // compare with.
    QFile old(test::testDataPath(QStringLiteral("schema/assessment/calcula_apuracao_por_linha.sql")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    conn.executeRaw(QString::fromUtf8(old.readAll()));
    // Written out instead of using prepareMonth because the quarter option is "2" here, and
    // because both procedures must get exactly the same arguments.
    const Params month{{"PID_EMPRESA", 71}, {"PID_FILIAL", 1}, {"PDT_INICIAL", kMes}, {"PDT_FINAL", kFim},
                       {"PSERVICO1", "S"}, {"PDT_DECENDIO_1", QDate(2024, 3, 10)},
                       {"PDT_DECENDIO_2", QDate(2024, 3, 20)}, {"PDT_QUINZENA", QDate(2024, 3, 15)},
                       {"PTIPO_TRIMESTRE", "2"}};
    conn.executeProcedure("SP_CALCULA_APURACAO_POR_LINHA", month);
    // Read before the second procedure runs, since both write to the same tables.
    const QString lineByLine = everyAccumulator(conn);
    // Runs on top of the first result without clearing it. The figures must be replaced: if they
    // were added to, every amount would double and the two texts would differ.
    conn.executeProcedure("SP_CALCULA_APURACAO", month);
    const QString inGroups = everyAccumulator(conn);
    // Compared as standard strings, which gtest prints as readable text when they differ.
    EXPECT_EQ(inGroups.toStdString(), lineByLine.toStdString());
    // The month is not trivially empty: every table has rows.
    EXPECT_FALSE(lineByLine.contains(QStringLiteral("(0)"))) << lineByLine.toStdString();
}
