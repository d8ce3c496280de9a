// Procedures of the postings, the month figures, the declarations and the
// person import, against databases built by the updater.
#include "posting_world.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <functional>
#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace fiscal;
using namespace fiscal::db;

namespace {

// Runs the stored procedures of a Firebird database through a Connection and checks the rows they
// write and the rows they answer. The tests open a database from test::schemaDatabase, fill it
// with the seed rows of test::postingWorld, call procedures by name with lists of named inputs,
// then read tables back with plain selects. Procedure inputs are named after their columns with a
// leading "P", which lets one helper compare a whole call with the stored row. Amounts and rows
// are turned into short texts before comparing, so scale and padding do not matter. Several tests
// build on the rows left by their own earlier calls, so the order of calls and of table cases is
// part of the expectation.
const QDate kMarch(2026, 3, 1);
// Fixed and in whole seconds, so the stored stamp can be compared for equality with the one given;
// the server's clock would give a value the test could not predict.
const QDateTime kStamp(QDate(2026, 3, 20), QTime(10, 11, 12));

// Goes through Currency so that a literal such as 900.1234 reaches the procedure as a decimal
// amount and not as a binary double, whose rounding could break the equality checks after storage.
Value money(double v) { return Value(Currency::fromDouble(v)); }

// An amount as its shortest text: 12.5, 0, 1000.
QString amount(const Value& v)
{
    // Works on the text with four decimals: 12.5 is "12.5000", loses three zeros and stays "12.5".
    // The decimal point stops the loop, so 1000, as "1000.0000", shrinks to "1000." and not to
    // "1".
    QString s = v.toCurrency().toString(4);
    while (s.endsWith(u'0')) s.chop(1);
    // Only a whole amount still ends in the point here: "1000." becomes "1000" and "0." becomes
    // "0". Amounts with decimals pass unchanged.
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

// What a column holds compared with the value given for it.
::testing::AssertionResult sameValue(const QString& column, const Value& stored, const Value& given)
{
    // Starts as a mismatch, so a case below must prove equality before success is reported.
    bool same = false;
    // Chosen by the type of the given value, not of the stored one: the test knows what it passed,
    // while the column may hand the value back as another type, such as a whole number stored in a
    // decimal column.
    switch (given.type()) {
    case Value::Type::Null: same = stored.isNull(); break;
    case Value::Type::Integer:
    // The null check comes first so that a column left NULL cannot pass for a given 0. Whole
    // numbers and decimals share the Currency comparison, so a given 1 equals a stored 1.00.
    case Value::Type::Decimal: same = !stored.isNull() && stored.toCurrency() == given.toCurrency(); break;
    // Firebird pads CHAR columns with blanks up to their length, so "A" may come back as "A   ";
    // both sides are trimmed to compare only the content.
    case Value::Type::Text: same = stored.toString().trimmed() == given.toString().trimmed(); break;
    case Value::Type::Date: same = stored.toDate() == given.toDate(); break;
    case Value::Type::Timestamp: same = stored.toDateTime() == given.toDateTime(); break;
    default: same = stored == given; break;
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << column.toStdString() << ": stored "
                                         << (stored.isNull() ? "NULL" : stored.toString().toStdString())
                                         << ", given " << given.toString().toStdString();
}

// Every input lands in the column of its name (the input without its "P").
void expectStoredAsGiven(Connection& conn, const QString& table, const QString& where, const Params& inputs,
                         const QStringList& skip = {})
{
    // The condition must pick out one posting or line, since a single row is compared. All columns
    // are fetched because the ones needed depend on the inputs.
    const Row row = conn.selectOne("select * from " + table + " where " + where);
    // A fatal assertion leaves only this helper, not the test that called it, so the caller goes
    // on with its next row. It also needs the helper to return void.
    ASSERT_FALSE(row.isEmpty()) << table.toStdString() << " has no row where " << where.toStdString();
    for (const auto& [name, value] : inputs) {
        if (skip.contains(name)) continue;
        // Dropping the first letter turns an input into its column: PLA_SERIE becomes LA_SERIE and
        // PDT_UPDATE becomes DT_UPDATE. An input that does not follow this naming fails the check
        // on the next line.
        const QString column = name.mid(1);
        ASSERT_TRUE(row.contains(column)) << table.toStdString() << " lacks " << column.toStdString();
        // Not fatal, so one run reports every column that differs instead of stopping at the
        // first.
        EXPECT_TRUE(sameValue(column, row[column], value)) << table.toStdString();
    }
}

// Common ground of the posting tests. GoogleTest builds a new fixture object for each test and
// runs SetUp before its body, so a test starts from the seed rows plus the two added here and may
// rely on their ids.
class PostingProcedures : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn.open(test::schemaDatabase());
        test::run(conn, test::postingWorld());
        // Service headers below name configuration 1, and service lines name tax 9906. Goods lines
        // use tax 9901, which is not added here.
        test::run(conn, {
            "insert into CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO, ID_PLANO_DEBITO,"
            " ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO)"
            " values (1, 1, 1, 1, 1, 1, 'PADRAO')",
            "insert into IMPOSTO (ID_IMPOSTO, IM_TIPO, IM_TITULO) values (9906, '06', 'ISS TESTE')",
        });
    }

    // Reads where a generator stands so that a test can predict the next id.
    int generator(const QString& name)
    {
        // gen_id with a step of 0 returns the current value without advancing it. The name is
        // joined into the text because an SQL parameter can stand for a value but not for an
        // identifier.
        return conn.selectOne("select gen_id(" + name + ", 0) from rdb$database").at(0).toInt();
    }

    Connection conn;
};

// ---------------------------------------------------------------------------
// Posting headers and lines

struct HeaderKind {
    // Passed to executeProcedure and also used as the trace text, so a failure in the shared loop
    // tells which kind it belongs to.
    const char* procedure;
    const char* table;
    // Must be the generator the procedure itself draws from: the test reads it before inserting
    // and expects the next two ids to be this value plus 1 and plus 2.
    const char* generatorName;
    // The id is left out because the same inputs are used with a null, a zero and a given id, and
    // each call appends its own.
    Params inputs;  // all but PID_LANCAMENTO
};

// Builds the four kinds of posting header with an input list for each. The order matters to
// callers: the line test takes element 3 as the taken service, so a new kind belongs at the end.
std::vector<HeaderKind> headerKinds()
{
    // Shared by services provided and services taken. Related inputs carry different values, such
    // as 30 and 31 for the two note numbers or 13, 14 and 16 March for the three dates, so a
    // procedure that swapped two columns would be caught. The 900.1234 also demands a column that
    // keeps four decimals.
    const Params commonService = {
        {"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PLA_NOTA_FISCAL_INICIAL", 30},
        {"PLA_NOTA_FISCAL_FINAL", 31}, {"PLA_ESPECIE", "NFS"}, {"PLA_SERIE", "A"}, {"PID_REPRESENTANTE", 10},
        {"PLA_SAIDA", QDate(2026, 3, 14)}, {"PLA_VALOR_CONTABIL", money(1000.5)}, {"PLA_TIPO", "1"},
        {"PID_USUARIO", 3}, {"PDT_UPDATE", kStamp}, {"PLA_TOT_ISS", money(50.25)},
        {"PLA_TOT_IRPF", money(15)}, {"PLA_TOT_OUTRO", money(2.5)}, {"PLA_IMPORTACAO", "S"}, {"PID_ECF", 1},
        {"PLA_TIPO_NOTA", "12"}, {"PLA_TIPO_NOTA_SUBS", "01"}, {"PLA_SITUACAO", "R"},
        {"PLA_MOTIVO_CANC", "M1"}, {"PLA_OUTRO_MOTICO_CANC", "OUTRO"}, {"PLA_DATA_PUBLICACAO", QDate(2026, 3, 16)},
        {"PLA_NUM_OCORRENCIA", 4}, {"PID_CUSTO", 1}, {"PID_CONFIGURACAO_SERVICO", 1},
        {"PLA_IND_OPERACAO", "1"}, {"PLA_IND_EMITENTE", "0"}, {"PLA_SUB_SERIE", "B"},
        {"PLA_DATA_EXE_SERVICO", QDate(2026, 3, 13)}, {"PLA_CHAVE_NFE", "CHAVE-SERVICO"},
        {"PLA_BASE_PIS", money(900.1234)}, {"PLA_VALOR_PIS", money(5.85)}, {"PLA_BASE_COFINS", money(900.5)},
        {"PLA_VALOR_COFINS", money(27.02)}, {"PLA_VALOR_PIS_RET", money(1.1)}, {"PLA_VALOR_COFINS_RET", money(3.3)},
    };
    // A taken service has the inputs of a provided one plus the retention date. It is added to a
    // copy because the provided kind would have no column to compare it with.
    Params taken = commonService;
    taken.push_back({"PLA_DATA_RETENCAO", QDate(2026, 3, 18)});
    // An entry has a single note number, while exits and services have a first and a last one. The
    // entry's 1234.567 needs a column that keeps three decimals to compare equal.
    return {
        {"SP_INSERT_LANCAMENTO_ENTRADA", "LANCAMENTO_ENTRADA", "GEN_LANCAMENTO_ENTRADA",
         {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PLA_NOTA_FISCAL", 5501}, {"PLA_ESPECIE", "NF"},
          {"PLA_SERIE", "2"}, {"PID_REPRESENTANTE", 10}, {"PLA_EMISSAO", QDate(2026, 3, 2)},
          {"PLA_ENTRADA", QDate(2026, 3, 4)}, {"PLA_VALOR_CONTABIL", money(1234.567)}, {"PLA_TIPO", "1"},
          {"PLA_FILIAL", 2}, {"PID_USUARIO", 3}, {"PDT_UPDATE", kStamp}, {"PLA_TOT_ICMS", money(180)},
          {"PLA_TOT_SUBST", money(20)}, {"PLA_TOT_IPI", money(50)}, {"PLA_TOT_OUTRO", money(7)},
          {"PLA_IMPORTACAO", "N"}, {"PID_REMETENTE_DESTINATARIO", 10}, {"PLA_DATA_EMISSAO_CARGA", QDate(2026, 3, 1)},
          {"PLA_MODELO_CARGA", "55"}, {"PLA_SERIE_CARGA", "9"}, {"PLA_NOTA_CARGA", 777},
          {"PLA_VALOR_CARGA", money(99.9)}, {"PLA_CHAVE_NFE", "CHAVE-ENTRADA"}}},
        {"SP_INSERT_LANCAMENTO_SAIDA", "LANCAMENTO_SAIDA", "GEN_LANCAMENTO_SAIDA",
         {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PLA_NOTA_FISCAL_INICIAL", 100},
          {"PLA_NOTA_FISCAL_FINAL", 120}, {"PLA_ESPECIE", "CF"}, {"PLA_SERIE", "3"}, {"PID_REPRESENTANTE", 10},
          {"PID_FORNECEDOR", 10}, {"PID_CENTRO_CUSTO", 1}, {"PLA_SAIDA", QDate(2026, 3, 5)},
          {"PLA_VALOR_CONTABIL", money(800)}, {"PLA_TIPO", "0"}, {"PLA_FILIAL", 2}, {"PID_USUARIO", 3},
          {"PDT_UPDATE", kStamp}, {"PLA_TOT_ICMS", money(144)}, {"PLA_TOT_SUBST", money(1)},
          // Typed ("N"): the same document inserted three times over would
          // be refused as an import's repeat.
          {"PLA_TOT_IPI", money(2)}, {"PLA_TOT_OUTRO", money(3)}, {"PID_ECF", 1}, {"PLA_IMPORTACAO", "N"},
          {"PID_REMETENTE_DESTINATARIO", 10}, {"PLA_DATA_EMISSAO_CARGA", QDate(2026, 3, 3)},
          {"PLA_SERIE_CARGA", "8"}, {"PLA_NOTA_CARGA", 888}, {"PLA_VALOR_CARGA", money(11.11)},
          {"PLA_CHAVE_NFE", "CHAVE-SAIDA"}}},
        {"SP_INSERT_LANCAMENTO_SERVICO", "LANCAMENTO_SERVICO", "GEN_LANCAMENTO_SERVICO", commonService},
        {"SP_INSERT_LANCAMENTO_SERVICO_EN", "LANCAMENTO_SERVICO_ENT", "GEN_LANCAMENTO_SERVICO_ENT", taken},
    };
}

// Without an id (null or 0) each kind draws the next value of its own
// generator; a given id is kept. Every input lands in its own column.
TEST_F(PostingProcedures, HeaderInsertsTakeTheGeneratorOrTheGivenId)
{
    for (const HeaderKind& kind : headerKinds()) {
        SCOPED_TRACE(kind.procedure);
        // Has to be read before the first insert, because each insert without an id moves the
        // generator on.
        const int before = generator(kind.generatorName);

        // Each of the three calls works on its own copy, so the calls differ only in the id and
        // kind.inputs stays free of it for the comparison at the end.
        Params withNull = kind.inputs;
        withNull.push_back({"PID_LANCAMENTO", Value()});
        const int first = conn.executeProcedure(kind.procedure, withNull)["RID_LANCAMENTO"].toInt();

        Params withZero = kind.inputs;
        // Zero is the second way of saying "no id". It must draw a new value rather than store a
        // posting numbered 0.
        withZero.push_back({"PID_LANCAMENTO", 0});
        const int second = conn.executeProcedure(kind.procedure, withZero)["RID_LANCAMENTO"].toInt();

        Params given = kind.inputs;
        // The same 7001 serves every kind because each kind writes to a table of its own.
        given.push_back({"PID_LANCAMENTO", 7001});
        const int kept = conn.executeProcedure(kind.procedure, given)["RID_LANCAMENTO"].toInt();

        // With the generator at 40, for example, the null id gives 41 and the zero id 42. A
        // procedure that drew twice for one insert would break one of the two checks.
        EXPECT_EQ(first, before + 1);
        EXPECT_EQ(second, before + 2);
        EXPECT_EQ(kept, 7001);
        // The id is fixed by the condition and is not among the compared inputs, so the row made
        // with a null id can be checked against the same list as the others.
        for (int id : {first, second, kept}) {
            expectStoredAsGiven(conn, kind.table, QString("ID_EMPRESA = 1 and ID_FILIAL = 1 and ID_LANCAMENTO = %1").arg(id),
                                kind.inputs);
        }
    }
}

// The stamp is never empty, and the PIS/COFINS amounts of a service header
// that a caller leaves out are 0, as the columns' defaults.
TEST_F(PostingProcedures, HeaderInsertWithTheOptionalInputsLeftOut)
{
    // Leaves out the stamp, the six PIS/COFINS amounts and the posting id altogether, which is a
    // different case from passing them as null.
    const int id = conn.executeProcedure("SP_INSERT_LANCAMENTO_SERVICO",
                                         {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PLA_NOTA_FISCAL_INICIAL", 1},
                                          {"PLA_NOTA_FISCAL_FINAL", 1}, {"PID_REPRESENTANTE", 10},
                                          {"PLA_SAIDA", QDate(2026, 3, 1)}, {"PID_USUARIO", 1}, {"PID_CUSTO", 1},
                                          {"PID_CONFIGURACAO_SERVICO", 1}})["RID_LANCAMENTO"]
                       .toInt();
    const Row r = conn.selectOne(
        "select DT_UPDATE, LA_BASE_PIS, LA_VALOR_PIS, LA_BASE_COFINS, LA_VALOR_COFINS, LA_VALOR_PIS_RET,"
        " LA_VALOR_COFINS_RET from LANCAMENTO_SERVICO where ID_LANCAMENTO = :ID",
        {{"ID", id}});
    EXPECT_FALSE(r["DT_UPDATE"].isNull());
    // Starts at 1 because column 0 is the stamp, checked just above; the six columns after it are
    // the amounts. A column added to the select has to keep the stamp first.
    for (int i = 1; i < r.size(); ++i) {
        // Checked apart from the zero test, so that a NULL cannot be taken for an amount of 0.
        EXPECT_FALSE(r.at(i).isNull()) << r.names().at(i).toStdString();
        EXPECT_TRUE(r.at(i).toCurrency().isZero()) << r.names().at(i).toStdString();
    }
}

// Covers the four line procedures with one loop. Goods lines go to the seeded entry 100 and exit
// 200, while service lines need headers of their own, which are inserted first to obtain their
// ids.
TEST_F(PostingProcedures, LineInsertsStoreEveryInput)
{
    const int service = conn.executeProcedure("SP_INSERT_LANCAMENTO_SERVICO",
                                              {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PID_REPRESENTANTE", 10},
                                               {"PLA_SAIDA", kMarch}, {"PID_USUARIO", 1}, {"PID_CUSTO", 1},
                                               {"PID_CONFIGURACAO_SERVICO", 1}})["RID_LANCAMENTO"]
                            .toInt();
    // Element 3 is the taken-service kind of headerKinds. The 0 pushed as its id makes the
    // procedure draw one from the generator.
    Params taken = headerKinds()[3].inputs;
    taken.push_back({"PID_LANCAMENTO", 0});
    const int takenId = conn.executeProcedure("SP_INSERT_LANCAMENTO_SERVICO_EN", taken)["RID_LANCAMENTO"].toInt();

    // The rate of 17.5 sets this line apart from the 18% line of the same code and tax that
    // posting 100 already has, so the row can be found again by its rate.
    const Params goods = {
        {"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PID_CODIGO_FISCAL", "9.991"}, {"PID_IMPOSTO", 9901},
        {"PIT_VALOR_BASE", money(100.5)}, {"PIT_ALIQUOTA", money(17.5)}, {"PIT_VALOR_IMPOSTO", money(17.59)},
        {"PIT_VALOR_ISENTAS", money(3)}, {"PIT_VALOR_OUTRAS", money(4)}, {"PIT_OBSERVACAO", "LINHA"},
        {"PIT_TVA", money(30)}, {"PIT_VALOR_ICMS", money(8)}, {"PID_DETALHE_FISCAL", 9901},
        {"PID_CONFIGURACAO_CONTABIL", 1}, {"PID_CUSTO", 1}, {"PIT_VALOR_CONTABIL", money(107.5)}};
    const Params services = {
        {"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", 9906}, {"PIT_VALOR_BASE", money(1000)},
        {"PIT_ALIQUOTA", money(5)}, {"PIT_VALOR_IMPOSTO", money(50)}, {"PIT_VALOR_ISENTAS", money(1)},
        {"PIT_VALOR_OUTRAS", money(2)}, {"PIT_OBSERVACAO", "SERVICO"}, {"PIT_VALOR_CONTABIL", money(1003)}};
    // Exit lines take what entry lines take plus three flags. The flags alternate S, N, S so that
    // a swap of neighbouring columns shows.
    Params exits = goods;
    exits.push_back({"PIT_SUB_COFINS", "S"});
    exits.push_back({"PIT_SUB_PIS", "N"});
    exits.push_back({"PIT_SUB_IPI", "S"});

    struct Line {
        const char* procedure;
        const char* table;
        // The posting a line is added to: 100 and 200 come from the seed rows, the service ids
        // from the headers inserted above.
        int posting;
        Params inputs;
    };
    const std::vector<Line> lines = {
        {"SP_INSERT_ITEM_ENTRADA", "ITEM_LANCAMENTO_ENTRADA", 100, goods},
        {"SP_INSERT_ITEM_SAIDA", "ITEM_LANCAMENTO_SAIDA", 200, exits},
        {"SP_INSERT_ITEM_SERVICO", "ITEM_LANCAMENTO_SERVICO", service, services},
        {"SP_INSERT_ITEM_SERVICO_EN", "ITEM_LANCAMENTO_SERVICO_ENT", takenId, services},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.procedure);
        Params inputs = line.inputs;
        // Added to the compared list as well, so the check also covers the posting number the line
        // was stored under.
        inputs.push_back({"PID_LANCAMENTO", line.posting});
        conn.executeProcedure(line.procedure, inputs);
        // Service lines are found by posting and tax alone, which is enough because their headers
        // were just created and have no other line.
        QString where = QString("ID_LANCAMENTO = %1 and ID_IMPOSTO = %2")
                            .arg(line.posting)
                            .arg(QString(line.table).contains("SERVICO") ? 9906 : 9901);
        // Goods postings hold seeded lines of the same tax, so only the rate singles out the new
        // one.
        if (!QString(line.table).contains("SERVICO")) where += " and IT_ALIQUOTA = 17.5";
        expectStoredAsGiven(conn, line.table, where, inputs);
    }

    // A line without a fiscal detail stores 0, the "none" the detail rule skips.
    Params noDetail = goods;
    // Starts again from the goods inputs and changes two of them in place: the detail becomes null
    // and the rate 4. The new rate keeps the line distinct from the 17.5 one and identifies it in
    // the select below.
    noDetail.push_back({"PID_LANCAMENTO", 100});
    for (auto& [name, value] : noDetail) {
        if (name == "PID_DETALHE_FISCAL") value = Value();
        if (name == "PIT_ALIQUOTA") value = money(4);
    }
    conn.executeProcedure("SP_INSERT_ITEM_ENTRADA", noDetail);
    // The query selects the column itself, not a count(*), so the number compared is the stored
    // detail.
    EXPECT_EQ(test::count(conn, "select ID_DETALHE_FISCAL from ITEM_LANCAMENTO_ENTRADA"
                                " where ID_LANCAMENTO = 100 and IT_ALIQUOTA = 4"),
              0);
}

// The instalment number is kept when free in its posting, else the
// posting's greatest plus 1; other postings do not count.
TEST_F(PostingProcedures, FixedAssetInstalmentNumbers)
{
    // Gives a second posting an instalment 9, which is greater than anything in posting 100. If
    // numbers were taken across postings, the later cases for 100 would continue from 9 instead of
    // 5.
    test::run(conn, {"insert into LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_REPRESENTANTE,"
                     " ID_USUARIO, DT_UPDATE) values (1, 1, 101, 10, 1, current_timestamp)",
                     "insert into PARCELA_IMOBILIZADO (ID_PARCELA, ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO,"
                     " PI_VENCIMENTO, PI_VALOR, PI_SITUACAO, PI_VALOR_TOTAL_PARCELA)"
                     " values (9, 1, 1, 101, date '2026-04-01', 10, 'N', 480)"});
    struct Case {
        int posting;
        // A Value rather than an int, so that a case can pass null as well as 0 and both can be
        // shown to mean "no number given".
        Value given;
        int expected;
    };
    // Posting 100 starts with instalment 1.
    const std::vector<Case> cases = {
        {100, 5, 5},        // free: kept
        {100, 1, 6},        // taken: the greatest plus 1
        {100, 0, 7},        // none given
        {100, Value(), 8},  // none given
        {101, 2, 2},        // free in this posting
        {101, 9, 10},       // taken in this posting
    };
    // Each case adds a row, so they depend on their order. Posting 100 goes from {1} to {1, 5};
    // the taken 1 then becomes 6, and the two calls without a number give 7 and 8. Posting 101
    // holds 9, accepts 2 into the gap below it, and turns the repeated 9 into 10.
    for (const Case& c : cases) {
        const Row r = conn.executeProcedure("SP_INSERT_PARCELA_IMOBILIZADO",
                                            {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PID_LANCAMENTO", c.posting},
                                             {"PID_PARCELA", c.given}, {"PPI_VENCIMENTO", QDate(2026, 5, 1)},
                                             {"PPI_VALOR", money(10)}, {"PPI_SITUACAO", "N"},
                                             {"PPI_VALOR_TOTAL_PARCELA", money(480)}});
        EXPECT_EQ(r["RID_PARCELA"].toInt(), c.expected) << "posting " << c.posting << " given "
                                                        << c.given.toString().toStdString();
    }
    // Two instalments existed before the loop, one in each posting, and the six cases add one
    // each. Fewer would mean that a taken number had overwritten a row.
    EXPECT_EQ(test::count(conn, "select count(*) from PARCELA_IMOBILIZADO"), 8);
}

// ---------------------------------------------------------------------------
// Lookups of the importers

TEST_F(PostingProcedures, LocateImportedPosting)
{
    // Adds the fields common to the postings to be found, including the import mark and series "1"
    // that the look-up asks for. The inputs are taken by value, so the same service list can be
    // used for two procedures.
    auto header = [&](const char* procedure, Params inputs) {
        inputs.insert(inputs.end(), {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PID_REPRESENTANTE", 10},
                                     {"PID_USUARIO", 1}, {"PLA_IMPORTACAO", "S"}, {"PLA_SERIE", "1"}});
        return conn.executeProcedure(procedure, inputs)["RID_LANCAMENTO"].toInt();
    };
    // Dated in the middle of the month and numbered 100 to 120, so the cases below can miss it by
    // the range, the month or the person, one at a time.
    const int exit = header("SP_INSERT_LANCAMENTO_SAIDA",
                            {{"PLA_NOTA_FISCAL_INICIAL", 100}, {"PLA_NOTA_FISCAL_FINAL", 120},
                             {"PLA_SAIDA", QDate(2026, 3, 15)}, {"PLA_TOT_ICMS", money(18)},
                             {"PLA_TOT_SUBST", money(2)}, {"PLA_TOT_IPI", money(5)}, {"PLA_TOT_OUTRO", money(1)},
                             {"PLA_VALOR_CONTABIL", money(125.75)}});
    // Gives only two of the totals; the look-up is expected to answer 0 for those left out.
    const int entry = header("SP_INSERT_LANCAMENTO_ENTRADA",
                             {{"PLA_NOTA_FISCAL", 555}, {"PLA_ENTRADA", QDate(2026, 3, 2)},
                              {"PLA_TOT_ICMS", money(9)}, {"PLA_VALOR_CONTABIL", money(50)}});
    // Dated on 31 March, the last day the look-up is given, which shows that the end of the period
    // is included. The same data goes in as provided and as taken, so only the kind decides which
    // table answers.
    const Params service = {{"PLA_NOTA_FISCAL_INICIAL", 30}, {"PLA_NOTA_FISCAL_FINAL", 30},
                            {"PLA_SAIDA", QDate(2026, 3, 31)}, {"PLA_TOT_ISS", money(5)},
                            {"PLA_TOT_IRPF", money(1.5)}, {"PLA_TOT_OUTRO", money(0.5)},
                            {"PLA_VALOR_CONTABIL", money(100)}, {"PID_CUSTO", 1},
                            {"PID_CONFIGURACAO_SERVICO", 1}, {"PLA_TIPO", "0"}, {"PLA_ESPECIE", "NFS"}};
    const int provided = header("SP_INSERT_LANCAMENTO_SERVICO", service);
    const int takenId = header("SP_INSERT_LANCAMENTO_SERVICO_EN", service);
    // A typed exit with the same numbers is not an imported one.
    conn.execute("update LANCAMENTO_SAIDA set LA_IMPORTACAO = 'N' where ID_LANCAMENTO = 200");

    struct Case {
        const char* what;
        const char* kind;
        // Both ends must match for exits and services: 100 to 110 does not find the posting 100 to
        // 120. An entry has one number and is found by the first alone, as the case with 555 and 0
        // shows.
        int first, last;
        QDate from, to;
        int person;
        // The id drawn when the header was inserted, or 0 when nothing should match.
        int expected;
        QStringList totals;  // ICMS, SUBST, IPI, OUTRO, ISS, IRPF, CONTABIL
    };
    const QDate end(2026, 3, 31);
    // A search without a match still answers a row: id 0 and seven totals of 0, not an empty
    // result and not nulls.
    const QStringList zeros = {"0", "0", "0", "0", "0", "0", "0"};
    const std::vector<Case> cases = {
        {"exit, whole range", "S", 100, 120, kMarch, end, 10, exit, {"18", "2", "5", "1", "0", "0", "125.75"}},
        {"exit, part of the range", "S", 100, 110, kMarch, end, 10, 0, zeros},
        {"exit, other month", "S", 100, 120, QDate(2026, 4, 1), QDate(2026, 4, 30), 10, 0, zeros},
        {"exit, other person", "S", 100, 120, kMarch, end, 11, 0, zeros},
        {"exit typed, not imported", "S", 7, 7, kMarch, end, 10, 0, zeros},
        {"entry by its number", "E", 555, 0, kMarch, end, 10, entry, {"9", "0", "0", "0", "0", "0", "50"}},
        {"entry, other number", "E", 556, 556, kMarch, end, 10, 0, zeros},
        {"service provided", "R", 30, 30, kMarch, end, 10, provided, {"0", "0", "0", "0.5", "5", "1.5", "100"}},
        {"service taken", "T", 30, 30, kMarch, end, 10, takenId, {"0", "0", "0", "0.5", "5", "1.5", "100"}},
        {"service, other numbers", "R", 30, 31, kMarch, end, 10, 0, zeros},
        {"unknown kind", "X", 100, 120, kMarch, end, 10, 0, zeros},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = conn.selectProcedure(
            "SP_LOCATE_LANCAMENTO",
            {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PID_REPRESENTANTE", c.person}, {"PLA_SERIE", "1"},
             {"PLA_NOTA_FISCAL_INICIAL", c.first}, {"PLA_NOTA_FISCAL_FINAL", c.last}, {"PTIPO", c.kind},
             {"PLA_IMPORTACAO", "S"}, {"PLA_PRIMEIRO_DIA", c.from}, {"PLA_ULTIMO_DIA", c.to}});
        // Holds for the unknown kind too, so a caller may read the first row without asking
        // whether there is one. Fatal, because the next line takes that row.
        ASSERT_EQ(rows.size(), 1u);
        const Row& r = rows.front();
        EXPECT_EQ(r["RID_LANCAMENTO"].toInt(), c.expected);
        QStringList totals;
        // Has to stay in the order noted at Case::totals, since the texts are compared as lists by
        // position.
        for (const char* name : {"RLA_TOT_ICMS", "RLA_TOT_SUBST", "RLA_TOT_IPI", "RLA_TOT_OUTRO", "RLA_TOT_ISS",
                                 "RLA_TOT_IRPF", "RLA_VALOR_CONTABIL"}) {
            // Amounts are checked for null before being turned into text, so a missing total is
            // reported by name and not only as a list that differs.
            EXPECT_FALSE(r[name].isNull()) << name;
            totals << amount(r[name]);
        }
        EXPECT_EQ(totals, c.totals);
    }
}

// A new database's indexes hold the statistics of empty tables: the look-up
// of an imported posting must not walk the month's date index for it, which
// made an import's time grow with the square of its documents. 20,000 exits of
// one person in one month; each look-up reads a handful of pages.
TEST_F(PostingProcedures, LocatingAPostingReadsAFewPagesWhateverTheMonthHolds)
{
    {
        // One transaction and one reusable statement carry all the inserts; only the three
        // parameters change from row to row. The block closes both before the measuring starts.
        Transaction tx(conn);
        tx.start();
        Query insert(tx, "insert into LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL,"
                         " LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_TIPO,"
                         " LA_IMPORTACAO, ID_USUARIO, DT_UPDATE)"
                         " values (1, 1, :L, :N, :N, 'NF', '1', 10, :D, '0', 'S', 1, current_timestamp)");
        // Row i gets id 10000 + i and number 50000 + i, so the id expected for a number is simply
        // 40000 less. The day i % 31 spreads the rows over 1 to 31 March: 30 gives the 31st, and
        // 31 starts again at the 1st.
        for (int i = 1; i <= 20000; ++i) {
            insert.bind("L", 10000 + i).bind("N", 50000 + i).bind("D", kMarch.addDays(i % 31));
            insert.execute();
        }
        tx.commit();
    }
    // Ends a transaction still open on the connection, so that the measured look-ups start in a
    // new one after the bulk insert has been committed.
    conn.commitIfActive();
    // Reads the running count of pages fetched by this connection. The figure only has meaning as
    // a difference between two readings.
    auto fetches = [&] {
        conn.commitIfActive();  // the monitoring tables show the figures of a transaction's start
        const long n = conn.selectOne("select i.MON$PAGE_FETCHES from MON$ATTACHMENTS a join MON$IO_STATS i"
                                      " on i.MON$STAT_ID = a.MON$STAT_ID"
                                      " where a.MON$ATTACHMENT_ID = current_connection")
                           .at(0)
                           .toInt64();
        // Closes the transaction in which the monitoring tables were read, because they would go
        // on showing the same figures within it.
        conn.commitIfActive();
        return n;
    };
    const long before = fetches();
    constexpr int kLookups = 200;
    for (int i = 1; i <= kLookups; ++i) {
        // Steps of 15 spread the look-ups over many rows: the first asks for 50015 and expects id
        // 10015, the last for 53000 and expects 13000, well within the 20,000 inserted.
        const int number = 50000 + i * 15;
        // The inputs are given by position here: company, branch, person, series, first and last
        // number, kind, import mark, first and last day. The dates span the whole month, so they
        // do not narrow the search and the note number has to.
        const Row r = conn.selectOne(
            "select RID_LANCAMENTO from SP_LOCATE_LANCAMENTO(1, 1, 10, '1', :N, :N, 'S', 'S', :A, :B)",
            {{"N", number}, {"A", kMarch}, {"B", QDate(2026, 3, 31)}});
        ASSERT_EQ(r.at(0).toInt(), 10000 + i * 15);
    }
    // The division is a whole-number one, so the limit below tolerates up to 3,999 pages for 200
    // look-ups, which gives 19, while 4,000 gives 20 and fails.
    const long perLookup = (fetches() - before) / kLookups;
    EXPECT_LT(perLookup, 20) << perLookup << " pages a look-up";
}

// Checks the two line look-ups side by side: one is told the rate, the other is not. Both answer
// the number of matching lines in RESULT.
TEST_F(PostingProcedures, LocateTaxLineOfAPosting)
{
    // A second line with the same code, tax and rate makes the expected answer 2, which tells a
    // real count from a plain found or not found.
    conn.execute("insert into ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL,"
                 " ID_IMPOSTO, IT_ALIQUOTA, ID_DETALHE_FISCAL, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL)"
                 " values (1, 1, 100, '9.991', 9901, 18, 9901, 1, 1, 0)");
    struct Case {
        const char* kind;
        int posting;
        const char* code;
        int tax;
        double rate;
        // At a rate of 12 the first look-up finds nothing while the second still finds both 18%
        // lines, since it is not given a rate.
        int withRate, withoutRate;
    };
    // Entry 100 has two lines of 9.991, 9901, 18%; exit 200 one.
    const std::vector<Case> cases = {
        {"E", 100, "9.991", 9901, 18, 2, 2},
        {"E", 100, "9.991", 9901, 12, 0, 2},
        {"E", 100, "9.992", 9901, 18, 0, 0},
        {"S", 200, "9.991", 9901, 18, 1, 1},
        {"S", 100, "9.991", 9901, 18, 0, 0},
        {"R", 200, "9.991", 9901, 18, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3 %4").arg(c.kind).arg(c.posting).arg(c.code).arg(c.rate).toStdString());
        // Holds everything but the rate. The kind selects the table: posting 100 is an entry, so
        // asking for it as an exit answers 0.
        const Params keys = {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PID_LANCAMENTO", c.posting},
                             {"PID_CODIGO_FISCAL", c.code}, {"PID_IMPOSTO", c.tax}, {"PTIPO", c.kind}};
        Params withRate = keys;
        withRate.push_back({"PIT_ALIQUOTA", money(c.rate)});
        // Taking row 0 relies on the procedure answering a row even when the count is 0, as
        // several cases expect.
        EXPECT_EQ(conn.selectProcedure("SP_LOCATE_ITEM_LANCAMENTO", withRate).at(0)["RESULT"].toInt(), c.withRate);
        EXPECT_EQ(conn.selectProcedure("SP_LOCATE_ITEM_LANCAMENTO_ECF", keys).at(0)["RESULT"].toInt(), c.withoutRate);
    }
}

// A register is known by company, branch and id together: number 1 exists in branch 1 and is
// unknown in branch 2.
TEST_F(PostingProcedures, LocateCashRegister)
{
    Row r = conn.executeProcedure("SP_LOCATE_ECF", {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PID_ECF", 1}});
    EXPECT_EQ(r["RECF_DESCRICAO"].toString(), "CAIXA");
    EXPECT_EQ(r["RECF_NUMERO"].toString(), "001");
    EXPECT_EQ(r["RECF_SERIE_FABRICACAO"].toString(), "SERIE1");
    // The same id in another branch must give null fields in the answer, not the data of branch 1.
    r = conn.executeProcedure("SP_LOCATE_ECF", {{"PID_EMPRESA", 1}, {"PID_FILIAL", 2}, {"PID_ECF", 1}});
    EXPECT_TRUE(r["RECF_DESCRICAO"].isNull());
    EXPECT_TRUE(r["RECF_SERIE_FABRICACAO"].isNull());
}

// ---------------------------------------------------------------------------
// Month figures and declarations: store a missing row, replace an existing
// one, read back.

struct MonthCase {
    const char* what;
    // Makes the calls of the case and may hold checks of its own on what the procedures answer.
    // The final state of the table is checked afterwards with the query.
    std::function<void(Connection&)> act;
    QString query;          // one row
    QStringList expected;   // its columns as text (NULL for null)
};

QStringList rowText(const Row& r)
{
    QStringList out;
    for (int i = 0; i < r.size(); ++i) {
        const Value& v = r.at(i);
        // Null is written out before the type is looked at, so that the expectations can tell a
        // column left NULL from one holding 0. Both occur in the cases below.
        if (v.isNull()) out << "NULL";
        else if (v.type() == Value::Type::Decimal) out << amount(v);
        else out << v.toString().trimmed();
    }
    return out;
}

// The key of one row of other debits: company, branch, tax, sub-period and month. The tax can be
// changed to show that another tax gets another row.
Params otherDebitsKey(int tax = 9901)
{
    return {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", tax}, {"PDC_PERIODO", "1"}, {"PDC_EXERCICIO", kMarch}};
}

// Joins a key and the values of a call into one list. It appends and does not replace, so a name
// already in the base must not be given again.
Params with(Params base, const Params& more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

Params otherRevenue(const Params& values)
{
    return with({{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"POR_EXERCICIO", kMarch}}, values);
}

// Serves both the DMA and its stock procedure, which take the key under the same four names.
Params dmaRow(const Params& values)
{
    return with({{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PDMA_EXERCICIO", kMarch}, {"PDMA_PERIODO", "1"}}, values);
}

Params dmeRow(const Params& values)
{
    return with({{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PDME_EXERCICIO", kMarch}, {"PDME_PERIODO", "1"}}, values);
}

// Builds the cases, which are independent of each other because the test gives each its own
// database. A case that needs an existing row must therefore create it in its own act.
std::vector<MonthCase> monthCases()
{
    // The table holds a single row in most of these cases, so max() simply shows its columns, and
    // count(*) proves that a second call did not add a row. max() stays NULL when the column is
    // null.
    const QString otherDebits =
        "select count(*), max(DC_DESC_CREDITO1), max(DC_VAL_CREDITO1), max(DC_VAL_DEBITO2),"
        " max(DC_ESP_VAL_CREDITO1), max(DC_ESP_VAL_ESTORNO_CREDITO3) from OUTRO_DEB_CRE";
    const QString revenue =
        "select count(*), max(OR_PER_MERCADORIA), max(OR_PER_COMBUSTIVEL), max(OR_PER_MATERIA_PRIMA),"
        " max(OR_PER_SERVICO1), max(OR_PER_SERVICO2), max(OR_VAL_MERCADORIA), max(OR_VAL_COFINS),"
        " max(OR_VALOR_IMOBILIZADO) from OUTRA_RECEITA";
    // PAR_PERC_PIS is selected although the procedure is not given it: it shows what happens to
    // columns outside the inputs, NULL in a new row and the old 0.65 in an existing one.
    const QString general =
        "select ID_PARAMETRO, PAR_MERCADORIA, PAR_MATERIA_PRIMA, PAR_LIMITE_AIR, PAR_PERC_PIS from PARAMETRO_GERAL"
        " where ID_PARAMETRO = %1";
    // The raw-material value is passed as a Value so that it can be null, which a new row stores
    // as 0. PTIPO must stay last, because the reading case changes the code through back().
    auto general9 = [](int id, double mercadoria, Value materia) {
        return Params{{"PID_PARAMETRO", id}, {"PPAR_SUPERFLUO", money(1)}, {"PPAR_CESTA_BASICA", money(2)},
                      {"PPAR_MERCADORIA", money(mercadoria)}, {"PPAR_COMBUSTIVEL", money(4)},
                      {"PPAR_MATERIA_PRIMA", materia}, {"PPAR_PRESTACAO_SERVICO1", money(6)},
                      {"PPAR_PRESTACAO_SERVICO2", money(7)}, {"PPAR_LIMITE_SERVICO", money(8)},
                      {"PPAR_LIMITE_AIR", money(9)}, {"PTIPO", "U"}};
    };
    const QString dma = "select count(*), max(ID_CONTADOR), max(DMA_REFITICADORA), max(DMA_EXPORTA_DIRETA),"
                        " max(DMA_DIFERIMENTO), max(DMA_KWH_MES) from DMA";
    // Sums over the stock rows, which expose both a duplicate and an update that was not made.
    const QString stock = "select count(*), sum(ET_MERC_TRIBUTADAS), sum(ET_PROD_ACABA_OUTRAS) from DMA_ESTOQUE";
    const QString dme = "select count(*), max(DME_LAYOUT), max(DME_BAIXA), max(DME_ESTOQUE_INICIAL),"
                        " max(DME_ESTOQUE_FINAL), max(DME_UNIDADE_PRODUTIVA) from DME";

    return {
        // Other debits and credits.
        {"other debits, missing row",
         [=](Connection& c) {
             // Amounts left out of the special group (DC_ESP_...) are stored as 0, as the last two
             // expected values show.
             c.executeProcedure("SP_OUTRO_DEB_CRE", with(otherDebitsKey(), {{"PDC_DESC_CREDITO1", "CREDITO"},
                                                                           {"PDC_VAL_CREDITO1", money(10)},
                                                                           {"PDC_VAL_DEBITO2", money(5)}}));
         },
         otherDebits, {"1", "CREDITO", "10", "5", "0", "0"}},
        {"other debits, existing row: every column replaced",
         [=](Connection& c) {
             c.executeProcedure("SP_OUTRO_DEB_CRE", with(otherDebitsKey(), {{"PDC_DESC_CREDITO1", "CREDITO"},
                                                                           {"PDC_VAL_CREDITO1", money(10)},
                                                                           {"PDC_VAL_DEBITO2", money(5)},
                                                                           {"PDC_ESP_VAL_CREDITO1", money(3)}}));
             // The second call leaves out the text, the debit and the first special credit, and
             // none survives: the ordinary columns become NULL and the special one goes from 3
             // back to 0. Callers must therefore pass the full set each time.
             c.executeProcedure("SP_OUTRO_DEB_CRE",
                                with(otherDebitsKey(), {{"PDC_VAL_CREDITO1", money(20)},
                                                        {"PDC_ESP_VAL_ESTORNO_CREDITO3", money(4)}}));
         },
         otherDebits, {"1", "NULL", "20", "NULL", "0", "4"}},
        {"other debits, another tax is another row",
         [=](Connection& c) {
             c.executeProcedure("SP_OUTRO_DEB_CRE", with(otherDebitsKey(), {{"PDC_VAL_CREDITO1", money(10)}}));
             // With the tax as part of the key the second call adds a row, giving two rows and 10
             // + 2 = 12. Had it replaced the first, the result would be one row and 2.
             c.executeProcedure("SP_OUTRO_DEB_CRE", with(otherDebitsKey(9906), {{"PDC_VAL_CREDITO1", money(2)}}));
         },
         "select count(*), sum(DC_VAL_CREDITO1) from OUTRO_DEB_CRE", {"2", "12"}},

        // Other revenues: a new month takes the general parameters (row 1 of
        // the seed: goods 8, fuel 1.6, raw material 8, services 16 and 32)
        // for its percentages at 0; an existing month keeps what it is given.
        {"other revenues, missing row",
         [=](Connection& c) {
             // The explicit 0 for goods becomes 8 and the percentages left out become 8, 16 and
             // 32, while the given 5 for fuel is kept.
             c.executeProcedure("SP_OUTRA_RECEITA", otherRevenue({{"POR_PER_MERCADORIA", money(0)},
                                                                 {"POR_PER_COMBUSTIVEL", money(5)},
                                                                 {"POR_VAL_MERCADORIA", money(1000)}}));
         },
         revenue, {"1", "8", "5", "8", "16", "32", "1000", "0", "0"}},
        {"other revenues, existing row",
         [=](Connection& c) {
             c.executeProcedure("SP_OUTRA_RECEITA", otherRevenue({{"POR_VAL_MERCADORIA", money(1000)}}));
             // The row already exists, so the general parameters are not consulted again: the 0
             // for goods stays 0, and the percentages left out also go to 0 instead of keeping the
             // 8, 1.6, 8 and 16 of the first call.
             c.executeProcedure("SP_OUTRA_RECEITA", otherRevenue({{"POR_PER_MERCADORIA", money(0)},
                                                                 {"POR_PER_SERVICO2", money(12)},
                                                                 {"POR_VAL_MERCADORIA", money(250)},
                                                                 {"POR_VAL_COFINS", money(7.5)}}));
         },
         revenue, {"1", "0", "0", "0", "0", "12", "250", "7.5", "0"}},

        // General parameters.
        {"general parameters, missing row",
         [=](Connection& c) { c.executeProcedure("SP_PARAMETRO_GERAL", general9(2, 3, Value())); },
         general.arg(2), {"2", "3", "0", "9", "NULL"}},
        {"general parameters, existing row keeps the columns not given",
         [=](Connection& c) { c.executeProcedure("SP_PARAMETRO_GERAL", general9(1, 3.5, money(5))); },
         general.arg(1), {"1", "3.5", "5", "9", "0.65"}},
        {"general parameters, any other code only reads",
         [=](Connection& c) {
             // Passes 99 for two values along with the code "L". Neither the answer nor the table
             // may show them, since a read must not change the parameters.
             Params read = general9(1, 99, money(99));
             read.back().second = "L";
             const Row r = c.executeProcedure("SP_PARAMETRO_GERAL", read);
             EXPECT_EQ(rowText(r), QStringList({"1", "0", "0", "8", "1.6", "8", "16", "32", "120000", "20000"}));
         },
         general.arg(1), {"1", "8", "8", "20000", "0.65"}},

        // Opening balances and branch amounts.
        {"opening balance, missing then existing row",
         [=](Connection& c) {
             const Params key = {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", 9901},
                                 {"PSD_EXERCICIO", QDate(2025, 12, 1)}};
             // Reading before anything is stored answers 0, not null.
             EXPECT_EQ(amount(c.executeProcedure("SP_SALDO_INICIAL", with(key, {{"PTIPO", "X"}}))["RSD_SALDO"]),
                       "0");
             c.executeProcedure("SP_SALDO_INICIAL", with(key, {{"PSD_SALDO", money(10)}, {"PTIPO", "U"}}));
             c.executeProcedure("SP_SALDO_INICIAL", with(key, {{"PSD_SALDO", money(12.5)}, {"PTIPO", "U"}}));
             // The 99 given with the reading code is ignored and the stored 12.5 comes back. The
             // count of 1 in the final query shows that neither the reads nor the second store
             // added a row.
             EXPECT_EQ(amount(c.executeProcedure("SP_SALDO_INICIAL",
                                                 with(key, {{"PSD_SALDO", money(99)}, {"PTIPO", "X"}}))["RSD_SALDO"]),
                       "12.5");
         },
         "select count(*), max(SD_SALDO) from SALDO_INICIAL", {"1", "12.5"}},
        {"branch amount, missing then existing row",
         [=](Connection& c) {
             const Params key = {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PSD_EXERCICIO", QDate(2025, 12, 1)},
                                 {"PSD_TIPO", "06"}};
             c.executeProcedure("SP_SALDO_FILIAL", with(key, {{"PSD_ALIQUOTA", money(1)}, {"PSD_VALOR", money(100)},
                                                             {"PTIPO", "U"}}));
             // Replaces the first store in full: 1 and 100 become 2.5 and 300, with no adding up.
             c.executeProcedure("SP_SALDO_FILIAL", with(key, {{"PSD_ALIQUOTA", money(2.5)},
                                                             {"PSD_VALOR", money(300)}, {"PTIPO", "U"}}));
             // A read answers what is stored, whatever running sums it is given.
             const Row r = c.executeProcedure("SP_SALDO_FILIAL", with(key, {{"PSD_ALIQUOTA", money(1000)},
                                                                          {"PSD_VALOR", money(5000)},
                                                                          {"PTIPO", "X"}}));
             EXPECT_EQ(rowText(r), QStringList({"2.5", "300"}));
             // Branch 2 has no row, and the read answers zeros for both figures without creating
             // one, as the final count of 1 confirms.
             const Row none = c.executeProcedure("SP_SALDO_FILIAL", {{"PID_EMPRESA", 1}, {"PID_FILIAL", 2},
                                                                     {"PSD_EXERCICIO", QDate(2025, 12, 1)},
                                                                     {"PSD_TIPO", "06"}, {"PTIPO", "X"}});
             EXPECT_EQ(rowText(none), QStringList({"0", "0"}));
         },
         "select count(*), max(SD_ALIQUOTA), max(SD_VALOR) from SALDO_FILIAL", {"1", "2.5", "300"}},

        // Assessment states.
        {"month state, missing then existing row",
         [=](Connection& c) {
             const Params key = {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PEXERCICIO", kMarch}};
             // A month without a state answers null, unlike the balances above, which answer 0.
             EXPECT_TRUE(c.executeProcedure("SP_SITUACAO_APURACAO", with(key, {{"POPERACAO", "P"}}))["RST_APURADO"]
                             .isNull());
             c.executeProcedure("SP_SITUACAO_APURACAO", with(key, {{"PST_APURADO", "1"}, {"POPERACAO", "U"}}));
             // A store answers the state it has just written, so the caller needs no second call
             // to read it.
             EXPECT_EQ(c.executeProcedure("SP_SITUACAO_APURACAO", with(key, {{"PST_APURADO", "2"},
                                                                            {"POPERACAO", "U"}}))["RST_APURADO"]
                           .toString(), "2");
             // With the reading code "P" the given "0" is disregarded and the stored "2" is
             // answered.
             EXPECT_EQ(c.executeProcedure("SP_SITUACAO_APURACAO", with(key, {{"PST_APURADO", "0"},
                                                                            {"POPERACAO", "P"}}))["RST_APURADO"]
                           .toString(), "2");
         },
         "select count(*), max(ST_APURADO) from SITUACAO_APURACAO", {"1", "2"}},
        {"tax state, one row per tax and sub-period",
         [=](Connection& c) {
             // Four stores leave three rows, because the third repeats the key of the first and
             // changes its "2" to "0". Ordered by tax and sub-period, the states are 0 and 1 for
             // 9901 and 2 for 9906, hence the text "012".
             auto set = [&](int tax, const char* period, const char* state) {
                 c.executeProcedure("SP_SITUACAO_IMPOSTO", {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1},
                                                            {"PEXERCICIO", kMarch}, {"PID_IMPOSTO", tax},
                                                            {"PST_PERIODO", period}, {"PST_APURADO", state},
                                                            {"POPERACAO", "U"}});
             };
             set(9901, "1", "2");
             set(9901, "2", "1");
             set(9901, "1", "0");
             set(9906, "1", "2");
             const Row r = c.executeProcedure("SP_SITUACAO_IMPOSTO", {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1},
                                                                      {"PEXERCICIO", kMarch}, {"PID_IMPOSTO", 9901},
                                                                      {"PST_PERIODO", "2"}, {"POPERACAO", "P"}});
             EXPECT_EQ(r["RST_APURADO"].toString(), "1");
         },
         "select count(*), list(ST_APURADO, '') from (select ST_APURADO from SITUACAO_IMPOSTO"
         " order by ID_IMPOSTO, ST_PERIODO) S",
         {"3", "012"}},

        // Declarations.
        {"DMA, missing row: empty amounts are 0",
         [=](Connection& c) {
             // The deferral amount is left out and stored as 0, while the accountant's id stays
             // NULL.
             c.executeProcedure("SP_DMA", dmaRow({{"PDMA_REFITICADORA", "N"}, {"PDMA_EXPORTA_DIRETA", money(10)},
                                                  {"PDMA_KWH_MES", 300}, {"PTIPO", "U"}}));
         },
         dma, {"1", "NULL", "N", "10", "0", "300"}},
        {"DMA, existing row replaced, then read",
         [=](Connection& c) {
             c.executeProcedure("SP_DMA", dmaRow({{"PDMA_EXPORTA_DIRETA", money(10)}, {"PTIPO", "U"}}));
             // The second store gives no direct export amount, so the earlier 10 falls to 0
             // instead of being kept.
             c.executeProcedure("SP_DMA", dmaRow({{"PDMA_REFITICADORA", "S"}, {"PDMA_DIFERIMENTO", money(4)},
                                                  {"PTIPO", "U"}}));
             // Reads with an amount in the inputs to show that the stored 0 is answered and not
             // the given 77.
             const Row r = c.executeProcedure("SP_DMA", dmaRow({{"PDMA_EXPORTA_DIRETA", money(77)}, {"PTIPO", "P"}}));
             EXPECT_EQ(r["RDMA_REFITICADORA"].toString(), "S");
             EXPECT_EQ(amount(r["RDMA_EXPORTA_DIRETA"]), "0");
             EXPECT_EQ(amount(r["RDMA_DIFERIMENTO"]), "4");
             // For a month without a declaration the answer is all null in the fields checked, so
             // an empty RID_EMPRESA tells a missing declaration from one whose amounts are 0.
             const Row none = c.executeProcedure("SP_DMA", {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1},
                                                            {"PDMA_EXERCICIO", QDate(2026, 4, 1)},
                                                            {"PDMA_PERIODO", "1"}, {"PTIPO", "P"}});
             EXPECT_TRUE(none["RID_EMPRESA"].isNull());
             EXPECT_TRUE(none["RDMA_DIFERIMENTO"].isNull());
         },
         dma, {"1", "NULL", "S", "0", "4", "NULL"}},
        {"DMA stock, one row per kind",
         [=](Connection& c) {
             // Stores the month's DMA first, with its amounts left out, before the stock rows with
             // the same key are written.
             c.executeProcedure("SP_DMA", dmaRow({{"PTIPO", "U"}}));
             // Kind "0" is stored once with 100, and kind "1" twice, with 40 and then 60. The
             // second replaces the first, so the sum is 160 and not 200, and the other column adds
             // up to 2 for the two rows.
             auto stock = [&](const char* kind, double value) {
                 c.executeProcedure("SP_DMA_ESTOQUE", dmaRow({{"PET_TIPO", kind}, {"PET_MERC_TRIBUTADAS", money(value)},
                                                              {"PET_PROD_ACABA_OUTRAS", money(1)}, {"PTIPO", "U"}}));
             };
             stock("0", 100);
             stock("1", 40);
             stock("1", 60);
             const Row r = c.executeProcedure("SP_DMA_ESTOQUE", dmaRow({{"PET_TIPO", "1"}, {"PTIPO", "P"}}));
             EXPECT_EQ(amount(r["RET_MERC_TRIBUTADAS"]), "60");
             EXPECT_EQ(amount(r["RET_PRIMA_TRIBUTADA"]), "0");
         },
         stock, {"2", "160", "2"}},
        {"DME, missing row: answers nothing, stores the flags' defaults",
         [=](Connection& c) {
             // This procedure answers the state found before storing, so the first store of a
             // month has nothing to answer and its fields are null.
             const Row before = c.executeProcedure("SP_DME", dmeRow({{"PDME_LAYOUT", 3}, {"PDME_ESTOQUE_FINAL", money(9)},
                                                                     {"PTIPO", "U"}}));
             EXPECT_TRUE(before["RID_EMPRESA"].isNull());
         },
         dme, {"1", "3", "N", "0", "9", "N"}},
        {"DME, existing row: answers the old values, then stores",
         [=](Connection& c) {
             c.executeProcedure("SP_DME", dmeRow({{"PDME_LAYOUT", 3}, {"PTIPO", "U"}}));
             // Answers layout 3 and flag "N" from the first store although 4 and "S" are written
             // by this very call. Whoever needs the new values has to read again, as done next.
             const Row before = c.executeProcedure("SP_DME", dmeRow({{"PDME_LAYOUT", 4}, {"PDME_BAIXA", "S"},
                                                                     {"PDME_ESTOQUE_INICIAL", money(5)},
                                                                     {"PTIPO", "U"}}));
             EXPECT_EQ(before["RDME_LAYOUT"].toInt(), 3);
             EXPECT_EQ(before["RDME_BAIXA"].toString(), "N");
             // A read leaves the row alone: it answers the stored 4, and the 9 given with it does
             // not turn up in the final query.
             const Row read = c.executeProcedure("SP_DME", dmeRow({{"PDME_LAYOUT", 9}, {"PTIPO", "P"}}));
             EXPECT_EQ(read["RDME_LAYOUT"].toInt(), 4);
         },
         dme, {"1", "4", "S", "5", "0", "N"}},
    };
}

// Runs every month case in a loop inside a single test, tracing the name of each so that a failure
// can be assigned to it.
TEST(MonthFigureProcedures, StoreAndRead)
{
    int n = 0;
    for (const MonthCase& c : monthCases()) {
        SCOPED_TRACE(c.what);
        Connection conn;
        // A database file per case, month1.fdb, month2.fdb and so on, because the queries count
        // whole tables and would see the rows of earlier cases.
        conn.open(test::schemaDatabase(QString("month%1.fdb").arg(++n)));
        test::run(conn, test::postingWorld());
        // The second tax, which the cases on other debits and on tax states use to show that the
        // tax is part of the key.
        conn.execute("insert into IMPOSTO (ID_IMPOSTO, IM_TIPO, IM_TITULO) values (9906, '06', 'ISS TESTE')");
        // A database error is recorded as a failure of its own case and the loop goes on;
        // uncaught, it would end the test and hide the results of the remaining cases.
        try {
            c.act(conn);
            EXPECT_EQ(rowText(conn.selectOne(c.query)), c.expected);
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

// A row is answered whether or not the month has one. A caller tells the two apart by the tax id,
// which is null when nothing is stored.
TEST(MonthFigureProcedures, LocateOtherDebitsAlwaysAnswersOneRow)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    test::run(conn, test::postingWorld());
    // Called once before and once after the store with the same key, so the store is the only
    // difference between the two answers.
    auto locate = [&] {
        return conn.selectProcedure("SP_LOCATE_OUTRO_DEB_CRE",
                                    {{"PID_EMPRESA", 1}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", 9901},
                                     {"PDC_PERIODO", "1"}, {"PDC_EXERCICIO", kMarch}});
    };
    auto rows = locate();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]["RID_IMPOSTO"].isNull());

    // Sets fields from the ordinary and the special group, each a text with its amount, to see
    // that they come back under their own names.
    conn.executeProcedure("SP_OUTRO_DEB_CRE",
                          with(otherDebitsKey(), {{"PDC_DESC_ESTORNO_DEBITO3", "ESTORNO"},
                                                  {"PDC_VAL_ESTORNO_DEBITO3", money(3)},
                                                  {"PDC_ESP_DESC_DEBITO1", "ESPECIAL"},
                                                  {"PDC_ESP_VAL_DEBITO1", money(8)}}));
    rows = locate();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["RID_IMPOSTO"].toInt(), 9901);
    EXPECT_EQ(rows[0]["RDC_EXERCICIO"].toDate(), kMarch);
    EXPECT_EQ(rows[0]["RDC_DESC_ESTORNO_DEBITO3"].toString(), "ESTORNO");
    EXPECT_EQ(amount(rows[0]["RDC_VAL_ESTORNO_DEBITO3"]), "3");
    EXPECT_EQ(rows[0]["RDC_ESP_DESC_DEBITO1"].toString(), "ESPECIAL");
    EXPECT_EQ(amount(rows[0]["RDC_ESP_VAL_DEBITO1"]), "8");
    // An ordinary amount that was not given is answered as null and not as 0.
    EXPECT_TRUE(rows[0]["RDC_VAL_CREDITO1"].isNull());
}

// Checks the deduction look-up, where a branch of 0 stands for the whole company.
TEST(MonthFigureProcedures, DeductionOfABranchOrOfTheCompany)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    test::run(conn, test::postingWorld());
    // The third row, in sub-period 2, is there to be left out: if the sub-period were ignored,
    // branch 1 would answer 101 and 19.
    test::run(conn, {
        "insert into ABATIMENTO (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, AP_EXERCICIO, AP_PERIODO, AB_ABATE_BASE,"
        " AB_ABATE_VALOR) values (1, 1, 9901, date '2026-03-01', '1', 100, 18)",
        "insert into ABATIMENTO (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, AP_EXERCICIO, AP_PERIODO, AB_ABATE_BASE,"
        " AB_ABATE_VALOR) values (1, 2, 9901, date '2026-03-01', '1', 50, 9)",
        "insert into ABATIMENTO (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, AP_EXERCICIO, AP_PERIODO, AB_ABATE_BASE,"
        " AB_ABATE_VALOR) values (1, 1, 9901, date '2026-03-01', '2', 1, 1)",
    });
    struct Case {
        int branch;
        const char* period;
        QDate month;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {1, "1", kMarch, {"100", "18"}},
        {2, "1", kMarch, {"50", "9"}},
        {0, "1", kMarch, {"150", "27"}},
        {1, "3", kMarch, {"0", "0"}},
        {1, "1", QDate(2026, 4, 1), {"0", "0"}},
    };
    // Branch 0 adds up the branches of the company, 100 + 50 = 150 and 18 + 9 = 27. A sub-period
    // or month without rows answers zeros, still as one row.
    for (const Case& c : cases) {
        const auto rows = conn.selectProcedure("SP_LOCATE_ABATIMENTO",
                                               {{"PID_EMPRESA", 1}, {"PID_FILIAL", c.branch}, {"PID_IMPOSTO", 9901},
                                                {"PAP_EXERCICIO", c.month}, {"PPERIODO", c.period}});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rowText(rows[0]), c.expected) << "branch " << c.branch << " period " << c.period;
    }
}

// ---------------------------------------------------------------------------
// Person import

class PersonImport : public ::testing::Test {
protected:
    // Destination company 1 (the posting world): person 10 (CNPJ A) is the
    // person of entry 100 and exit 200; 12 (CPF X) only carries the freight of
    // an entry; 11 and 13 are referred to by nothing. Origin company 2:
    // 10 with CNPJ B (the id of the destination's 10), 20 and 24 with CNPJ A
    // (numbers 1 and 2), 21 with CPF X, 22 new, 23 with the name of 13.
    void SetUp() override
    {
        conn.open(test::schemaDatabase());
        test::run(conn, test::postingWorld());
        // The address 'RUA' is given only to person 20, which later tells whether person 10 was
        // refreshed from 20 or from 24, as both have the same CNPJ.
        test::run(conn, {
            "update REPRESENTANTE set RE_CGC = 'AAAAAAAAAAAAAA', RE_CNPJ_ID = 1 where ID_EMPRESA = 1"
            " and ID_REPRESENTANTE = 10",
            "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC)"
            " values (1, 11, 9999901, 'SEM USO', 'CCCCCCCCCCCCCC')",
            "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CPF)"
            " values (1, 12, 9999901, 'TRANSPORTADOR', 'XXXXXXXXXXX')",
            "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL)"
            " values (1, 13, 9999901, 'HOMONIMO')",
            "update LANCAMENTO_ENTRADA set ID_REMETENTE_DESTINATARIO = 12 where ID_LANCAMENTO = 100",
            "insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (2, 'ORIGEM')",
            "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC,"
            " RE_CNPJ_ID, RE_CONTRIBUINTE) values (2, 10, 9999901, 'OUTRO', 'BBBBBBBBBBBBBB', 1, 'S')",
            "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC,"
            " RE_CNPJ_ID, RE_ENDERECO) values (2, 20, 9999901, 'CLIENTE NOVO NOME', 'AAAAAAAAAAAAAA', 1, 'RUA')",
            "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CPF)"
            " values (2, 21, 9999901, 'TRANSPORTES LTDA', 'XXXXXXXXXXX')",
            "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CPF)"
            " values (2, 22, 9999901, 'NOVO', 'YYYYYYYYYYY')",
            "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL)"
            " values (2, 23, 9999901, 'HOMONIMO')",
            "insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC,"
            " RE_CNPJ_ID) values (2, 24, 9999901, 'CLIENTE FILIAL', 'AAAAAAAAAAAAAA', 2)",
        });
    }

    // The destination is always company 1. Kind "M" is used with person 0 for all persons, kind
    // "R" with the id of one. The origin can be changed to try a copy from a company onto itself.
    void import(const char* overwrite, int person, const char* kind, int origin = 2)
    {
        conn.executeProcedure("SP_IMPORT_REPRESENTANTE", {{"PID_ORIGEM", origin}, {"PID_DESTINO", 1},
                                                          {"PSOBREPOR", overwrite}, {"PID_REPRESENTANTE", person},
                                                          {"PTIPO", kind}});
    }

    // The destination's persons as "id name cnpj cpf".
    QStringList persons()
    {
        // The missing numbers become "-", so each person gives a text of fixed layout, and the
        // order by id makes the list comparable as a whole.
        QStringList out;
        for (const Row& r : conn.selectAll("select ID_REPRESENTANTE, RE_RAZAO_SOCIAL, coalesce(RE_CGC, '-'),"
                                           " coalesce(RE_CPF, '-') from REPRESENTANTE where ID_EMPRESA = 1"
                                           " order by ID_REPRESENTANTE"))
            out << rowText(r).join(' ');
        return out;
    }

    // Who the postings' persons are now: "posting: name cnpj/cpf".
    QStringList postingPersons()
    {
        // Follows the ids stored in the postings to the persons they now lead to, the person of
        // exit 200 and the freight person of entry 100. If an import removed or renumbered one of
        // them, the join would find no row or another name.
        return {
            rowText(conn.selectOne("select R.RE_RAZAO_SOCIAL, R.RE_CGC from LANCAMENTO_SAIDA L join REPRESENTANTE R"
                                   " on R.ID_EMPRESA = L.ID_EMPRESA and R.ID_REPRESENTANTE = L.ID_REPRESENTANTE"
                                   " where L.ID_LANCAMENTO = 200")).join(' '),
            rowText(conn.selectOne("select R.RE_RAZAO_SOCIAL, R.RE_CPF from LANCAMENTO_ENTRADA L join REPRESENTANTE R"
                                   " on R.ID_EMPRESA = L.ID_EMPRESA"
                                   " and R.ID_REPRESENTANTE = L.ID_REMETENTE_DESTINATARIO"
                                   " where L.ID_LANCAMENTO = 100")).join(' '),
        };
    }

    Connection conn;
};

// Overwriting all persons keeps every person a posting refers to, by id,
// refreshed from one origin person with its CNPJ or CPF; the others are
// replaced by copies of the origin's, a second person with the same CNPJ too.
TEST_F(PersonImport, OverwriteAllKeepsThePostingsPersons)
{
    import("S", 0, "M");
    // Person 10 is refreshed from origin 20 by CNPJ, and 12 from origin 21 by CPF. Their ids are
    // unchanged, so the postings still lead to them.
    EXPECT_EQ(postingPersons(), QStringList({"CLIENTE NOVO NOME AAAAAAAAAAAAAA", "TRANSPORTES LTDA XXXXXXXXXXX"}));
    // Persons 11 and 13 are gone because no posting refers to them. Origin 10 cannot take id 10,
    // which is kept, and gets 13, one more than the greatest id kept. Origins 22, 23 and 24 find
    // their ids free.
    EXPECT_EQ(persons(), QStringList({
                             "10 CLIENTE NOVO NOME AAAAAAAAAAAAAA -",
                             "12 TRANSPORTES LTDA - XXXXXXXXXXX",
                             "13 OUTRO BBBBBBBBBBBBBB -",
                             "22 NOVO - YYYYYYYYYYY",
                             "23 HOMONIMO - -",
                             "24 CLIENTE FILIAL AAAAAAAAAAAAAA -",
                         }));
    // Address and number both belong to origin 20; origin 24 has the same CNPJ but number 2, so a
    // refresh from it would show here.
    const Row refreshed = conn.selectOne("select RE_ENDERECO, RE_CNPJ_ID from REPRESENTANTE where ID_EMPRESA = 1"
                                         " and ID_REPRESENTANTE = 10");
    EXPECT_EQ(rowText(refreshed), QStringList({"RUA", "1"}));
}

// Overwriting one person whose id a posting's person holds in the destination
// leaves that person alone and adds the origin's under a new id; an id that
// nothing uses is replaced as before.
TEST_F(PersonImport, OverwriteOneKeepsThePostingsPerson)
{
    import("S", 10, "R");
    EXPECT_EQ(postingPersons(), QStringList({"CLIENTE AAAAAAAAAAAAAA", "TRANSPORTADOR XXXXXXXXXXX"}));
    // Origin 10 has another CNPJ than the destination's 10, so it is a different person and is
    // added as 14, the greatest id plus 1.
    EXPECT_EQ(persons(), QStringList({
                             "10 CLIENTE AAAAAAAAAAAAAA -",
                             "11 SEM USO CCCCCCCCCCCCCC -",
                             "12 TRANSPORTADOR - XXXXXXXXXXX",
                             "13 HOMONIMO - -",
                             "14 OUTRO BBBBBBBBBBBBBB -",
                         }));

    // Makes an origin person whose name and numbers differ from those of the destination's 11. The
    // CPF of 22 is left as it was and turns up in the expected text.
    conn.execute("update REPRESENTANTE set RE_RAZAO_SOCIAL = 'SUBSTITUTO', RE_CGC = 'DDDDDDDDDDDDDD'"
                 " where ID_EMPRESA = 2 and ID_REPRESENTANTE = 22");
    // Only now does the origin have a person 11, the id of a destination person that no posting
    // refers to.
    conn.execute("update REPRESENTANTE set ID_REPRESENTANTE = 11 where ID_EMPRESA = 2 and ID_REPRESENTANTE = 22");
    import("S", 11, "R");
    // Same id, new content: person 11 was replaced in place, and the unchanged total of five shows
    // that no copy was added beside it.
    EXPECT_EQ(persons().at(1), "11 SUBSTITUTO DDDDDDDDDDDDDD YYYYYYYYYYY");
    EXPECT_EQ(persons().size(), 5);
}

// The participants' copy imports the checked persons one by one in one
// transaction: each destination person is refreshed from one of them only.
TEST_F(PersonImport, OneByOneInOneTransaction)
{
    // True is required, so the transaction is begun here and the three imports that follow share
    // it.
    ASSERT_TRUE(conn.startTransactionIfNone());
    import("S", 20, "R");
    import("S", 24, "R");
    import("S", 10, "R");
    // Ends the shared transaction before the results are read, so the checks look at the outcome
    // of all three imports.
    conn.commitIfActive();
    EXPECT_EQ(postingPersons(), QStringList({"CLIENTE NOVO NOME AAAAAAAAAAAAAA", "TRANSPORTADOR XXXXXXXXXXX"}));
    // Origin 20 refreshes person 10. Origin 24 has the same CNPJ but must not overwrite that
    // person again, so it is added under its own id. Origin 10 finds its id held and gets 25,
    // following the 24 just added.
    EXPECT_EQ(persons(), QStringList({
                             "10 CLIENTE NOVO NOME AAAAAAAAAAAAAA -",
                             "11 SEM USO CCCCCCCCCCCCCC -",
                             "12 TRANSPORTADOR - XXXXXXXXXXX",
                             "13 HOMONIMO - -",
                             "24 CLIENTE FILIAL AAAAAAAAAAAAAA -",
                             "25 OUTRO BBBBBBBBBBBBBB -",
                         }));
}

// Without overwriting, a person the destination already has by name, CNPJ or
// CPF is skipped; the rest are copied, keeping their ids where free.
TEST_F(PersonImport, WithoutOverwriteSkipsKnownPersons)
{
    import("N", 0, "M");
    EXPECT_EQ(postingPersons(), QStringList({"CLIENTE AAAAAAAAAAAAAA", "TRANSPORTADOR XXXXXXXXXXX"}));
    // Origins 20 and 24 are known by CNPJ, 21 by CPF and 23 by name, so only two are copied: 10 as
    // 14, since its id is taken, and 22 under its own id.
    EXPECT_EQ(persons(), QStringList({
                             "10 CLIENTE AAAAAAAAAAAAAA -",
                             "11 SEM USO CCCCCCCCCCCCCC -",
                             "12 TRANSPORTADOR - XXXXXXXXXXX",
                             "13 HOMONIMO - -",
                             "14 OUTRO BBBBBBBBBBBBBB -",
                             "22 NOVO - YYYYYYYYYYY",
                         }));
    // Once more changes nothing.
    import("N", 0, "M");
    // The two persons copied by the first run are now known by their CNPJ and CPF, so the second
    // run skips them as well.
    EXPECT_EQ(persons().size(), 6);
}

// Two calls that must have no effect even with overwriting on: a copy from company 1 onto itself,
// which would otherwise replace the persons it reads from, and a kind the procedure does not know.
TEST_F(PersonImport, SameCompanyOrUnknownKindDoesNothing)
{
    const QStringList before = persons();
    import("S", 0, "M", 1);
    import("S", 0, "X");
    EXPECT_EQ(persons(), before);
}

// ---------------------------------------------------------------------------
// Accounting configuration and values

TEST(AccountingProcedures, DefaultConfigurationOnlyWhereMissing)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    test::run(conn, test::postingWorld());
    // Marks the existing configuration of one fiscal code with an account that the defaults do not
    // use, so overwriting it would be noticed.
    conn.execute("update CONFIGURACAO_CODIGO_FISCAL set ID_PLANO_DEBITO = 77 where ID_CODIGO_FISCAL = '9.991'");
    // The numbers of codes and taxes are read instead of written down, because the expectation is
    // one configuration row for each, however many the schema brings.
    const int codes = test::count(conn, "select count(*) from CODIGO_FISCAL");
    const int taxes = test::count(conn, "select count(*) from IMPOSTO");
    // With one tax or none, the later comparison could succeed without the procedure having filled
    // in anything.
    ASSERT_GT(taxes, 1);

    // The second pass expects the same counts as the first, so calling the procedure again must
    // add nothing and change nothing.
    for (int run = 0; run < 2; ++run) {
        conn.executeProcedure("SP_INSERT_CONFIGURACAO_INICIAL", {{"PID_EMPRESA", 1}});
        // The four accounts are added up to check them in one value: 1 + 1 + 1 + 1 = 4.
        EXPECT_EQ(rowText(conn.selectOne("select count(*), min(ID_CONFIGURACAO_SERVICO), max(CC_DESCRICAO_CONFIGURACAO),"
                                         " min(ID_PLANO_DEBITO + ID_PLANO_DEBITO_APRAZO + ID_PLANO_CREDITO"
                                         " + ID_PLANO_CREDITO_APRAZO) from CONFIGURACAO_SERVICO where ID_EMPRESA = 1")),
                  QStringList({"1", "1", "PADRAO", "4"}));
        EXPECT_EQ(test::count(conn, "select count(*) from CONFIGURACAO_CODIGO_FISCAL where ID_EMPRESA = 1"), codes);
        // The debit account is missing from this condition on purpose of the count: code 9.991 has
        // 77 there and would otherwise not be counted. It is checked by itself next.
        EXPECT_EQ(test::count(conn, "select count(*) from CONFIGURACAO_CODIGO_FISCAL where ID_EMPRESA = 1"
                                    " and ID_CONFIGURACAO_CONTABIL = 1 and CC_DESCRICAO_CONFIGURACAO = 'PADRAO'"
                                    " and ID_PLANO_DEBITO_APRAZO = 1 and ID_PLANO_CREDITO = 1"
                                    " and ID_PLANO_CREDITO_APRAZO = 1"),
                  codes);
        // Selects the account itself, so the compared 77 is a stored value and not a number of
        // rows.
        EXPECT_EQ(test::count(conn, "select ID_PLANO_DEBITO from CONFIGURACAO_CODIGO_FISCAL where ID_EMPRESA = 1"
                                    " and ID_CODIGO_FISCAL = '9.991'"),
                  77);
        EXPECT_EQ(test::count(conn, "select count(*) from IMPOSTO_CONTABIL where ID_EMPRESA = 1"
                                    " and ID_PLANO_DEBITO = 1 and ID_PLANO_CREDITO = 1"
                                    " and ID_PLANO_CREDITO_APURACAO = 1 and ID_PLANO_DEBITO_APURACAO = 1"),
                  taxes);
    }
    // A company that has a service configuration of its own keeps it alone.
    conn.execute("insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO) values (2, 'OUTRA')");
    // Company 2 gets a configuration with the id 5, so a default added under id 1 would make the
    // count 2.
    conn.execute("insert into CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO, ID_PLANO_DEBITO,"
                 " ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO)"
                 " values (2, 5, 9, 9, 9, 9, 'PROPRIA')");
    conn.executeProcedure("SP_INSERT_CONFIGURACAO_INICIAL", {{"PID_EMPRESA", 2}});
    EXPECT_EQ(rowText(conn.selectOne("select count(*), max(ID_CONFIGURACAO_SERVICO) from CONFIGURACAO_SERVICO"
                                     " where ID_EMPRESA = 2")),
              QStringList({"1", "5"}));
}

// Checks how the correcting procedure recomputes the accounting value of lines, with one example
// in each of the four line tables.
TEST(AccountingProcedures, AccountingValueOfEveryLineIsBasePlusExemptPlusOther)
{
    Connection conn;
    conn.open(test::schemaDatabase());
    test::run(conn, test::postingWorld());
    // Every line starts with an accounting value of 1, which none of the sums below gives, so a
    // corrected line can be told from an untouched one. The exit line has a null exempt amount to
    // see that it counts as 0 and does not make the whole sum null.
    test::run(conn, {
        "insert into CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO, ID_PLANO_DEBITO,"
        " ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO)"
        " values (1, 1, 1, 1, 1, 1, 'PADRAO')",
        "update ITEM_LANCAMENTO_ENTRADA set IT_VALOR_BASE = 100, IT_VALOR_IMPOSTO = 18, IT_VALOR_ISENTAS = 20,"
        " IT_VALOR_OUTRAS = 3.5, IT_VALOR_CONTABIL = 1",
        "update ITEM_LANCAMENTO_SAIDA set IT_VALOR_BASE = 50, IT_VALOR_IMPOSTO = 9, IT_VALOR_ISENTAS = null,"
        " IT_VALOR_OUTRAS = 0.25, IT_VALOR_CONTABIL = 1",
        "insert into LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_REPRESENTANTE, ID_USUARIO,"
        " DT_UPDATE, ID_CUSTO, ID_CONFIGURACAO_SERVICO) values (1, 1, 300, 10, 1, current_timestamp, 1, 1)",
        "insert into ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE,"
        " IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL)"
        " values (1, 1, 300, 9901, 1000, 5, 50, 0, 10, 1)",
        "insert into LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL,"
        " LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO,"
        " ID_USUARIO, DT_UPDATE, LA_TOT_ISS, LA_TOT_IRPF, LA_TOT_OUTRO, ID_CUSTO, ID_CONFIGURACAO_SERVICO)"
        " values (1, 1, 400, 1, 1, 'NFS', '1', 10, date '2026-03-01', 0, '0', 1, current_timestamp, 0, 0, 0, 1, 1)",
        "insert into ITEM_LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE,"
        " IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL)"
        " values (1, 1, 400, 9901, 10, 5, 0.5, 0, 0, 1)",
    });
    conn.executeProcedure("SP_CORRIGE_VALOR_CONTABIL");
    // Reads the accounting value of one line. For entries and exits the updates above have no
    // condition, so whichever line is read has the same figures.
    auto value = [&](const char* table) {
        return amount(conn.selectOne(QString("select IT_VALOR_CONTABIL from %1").arg(table)).at(0));
    };
    // 100 + 20 + 3.5 = 123.5; the tax of 18 is not part of the sum.
    EXPECT_EQ(value("ITEM_LANCAMENTO_ENTRADA"), "123.5");
    // 50 + 0 + 0.25 = 50.25, with the null taken as 0.
    EXPECT_EQ(value("ITEM_LANCAMENTO_SAIDA"), "50.25");
    // 1000 + 0 + 10 = 1010, again without the tax of 50.
    EXPECT_EQ(value("ITEM_LANCAMENTO_SERVICO"), "1010");
    // A line of a taken service is expected to keep its stored 1, where the sum would be 10, so
    // this check pins that the procedure leaves that table as it is.
    EXPECT_EQ(value("ITEM_LANCAMENTO_SERVICO_ENT"), "1");
}

}  // namespace
