// The Brovik documents of March 2026 copied into the seeded fiscal books by
// a real run of the centre over the working regime: what each pass writes,
// the series it leaves out, and a second run that writes nothing again.
#include "integration/brovik_regime.h"
#include "integration/central_integracao.h"

#include "fiscal/dm_fiscal.h"
#include "firebird_server.h"
#include "import_seed.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <future>
#include <latch>

using namespace fiscal;
using namespace fiscal::integration;
namespace seed = fiscal::test::seed;

namespace {

// Runs the real integration centre between a seeded Brovik database and a seeded fiscal one, then
// reads the fiscal tables back as text and compares them with literal rows. SetUp prepares the
// company, the period and the regime that the runs use. The run overloads lead to one static
// method that builds a new centre for March 2026, so what one run passes to the next lies in the
// databases. Tests differ mainly in the options chosen and in the extra rows they insert before
// running. A test that runs twice gives the later run its own summary, because the fixture's
// summary belongs to the short overload.
struct BrovikDocuments : ::testing::Test {
    db::Coordinates fiscalDb = test::seededFiscalDatabase();
    // The order of these members matters: data is built from control and module from both, and C++
    // destroys them in reverse, so module goes first.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal module{data, control};
    db::Connection fiscal;
    db::Connection brovik;
    RegimeBrovik regime;
    exchange::ErrorList summary;

    void SetUp() override
    {
        // The session has to be complete before the regime is loaded: company, branch and the
        // month of March are set here, and the regime is read further down from the module and
        // this same control.
        control.company = seed::kCompany;
        control.branch = seed::kBranch;
        control.year = 2026;
        control.month = 3;
        control.user = 6;
        control.companyProperties.append(QStringLiteral("id_representante"), QString::number(seed::kDefaultParticipant));
        // The module's connection is opened before LoadCurrentRegime, and regimeDoModulo comes
        // after it, since it takes the regime from the module. The result is kept by value in the
        // fixture, so a test can copy and alter it, or go on using it after the module's
        // connection is closed.
        data.TarvelServer().connection().open(fiscalDb);
        module.LoadCurrentRegime();
        regime = regimeDoModulo(module, control);
        // A second connection to the same fiscal database, apart from the module's. The runs write
        // through it and rows() reads through it.
        fiscal.open(fiscalDb);
        brovik.open(test::seededBrovikDatabase());
    }

    // Writes into the fixture's summary, which is what lines() shows. A second run in the same
    // test should pass its own list, or the messages of both would be read together.
    ResultadoIntegracao run(const OpcoesBrovik& o) { return run(o, summary, regime); }
    // A start over March with the options, into its own summary.
    ResultadoIntegracao run(const OpcoesBrovik& o, exchange::ErrorList& list, const RegimeBrovik& r)
    {
        return run(fiscal, brovik, o, list, r);
    }
    // A start over March with the options on the connections given.
    static ResultadoIntegracao run(db::Connection& f, db::Connection& b, const OpcoesBrovik& o,
                                   exchange::ErrorList& list, const RegimeBrovik& r)
    {
        // The centre is local to the call, so a repeated run can't know from memory what was
        // posted before; it has to find that in the database. Being static, the method touches no
        // fixture member, which lets two threads call it with their own connections and lists.
        CentralIntegracaoBrovik centre(f, b, DestinoFiscal{seed::kCompany, seed::kBranch, 6});
        centre.SetRegime(r);
        InicioBrovik s;
        s.codigoEmpresa = QString::number(seed::kCompany);
        s.codigoFilial = QString::number(seed::kBranch);
        // Both ends of the period are given as dates of March, the first and the last day. The
        // seeded documents and the rows added by the tests are dated within it.
        s.inicial = QDate(2026, 3, 1);
        s.final_ = QDate(2026, 3, 31);
        s.opcoes = o;
        return centre.Iniciar(s, list);
    }

    // Turns each row into its columns joined by bars, so one literal states a whole row. Trimming
    // drops the padding of fixed-width columns, and an empty value leaves two bars side by side,
    // as in "100.000||S".
    QStringList rows(const QString& sql)
    {
        QStringList out;
        for (const db::Row& r : fiscal.selectAll(sql)) {
            QStringList v;
            for (int i = 0; i < r.size(); ++i) v << r.at(i).toString().trimmed();
            out << v.join(u'|');
        }
        return out;
    }

    QStringList lines() { return summaryLines(summary); }
    // A failure shows the rows as text.
    void expectRows(const QString& sql, const QStringList& expected)
    {
        // The comparison is by position, so a query that can return several rows needs an order
        // that leaves no ties, or the test would depend on the order the engine happens to choose.
        const QStringList seen = rows(sql);
        EXPECT_EQ(seen, expected) << seen.join(u'\n').toStdString();
    }
    // Takes the texts in the order of the list, warnings and errors alike. To tell the two apart a
    // test also asks QtdeErros.
    static QStringList summaryLines(const exchange::ErrorList& l)
    {
        QStringList out;
        for (const auto& line : l.linhas()) out << line.texto;
        return out;
    }
};

}  // namespace

TEST_F(BrovikDocuments, PurchasesAloneWriteEntriesOnly)
{
    OpcoesBrovik o;
    o.compra = true;
    o.vendaCompra = true;
    const ResultadoIntegracao r = run(o);
    ASSERT_EQ(r.desfecho, Desfecho::Concluida) << lines().join(u'\n').toStdString() << r.mensagem.toStdString();
    // The accounting value 1550 is the sum of the lines' own values: 1000 taxed, 500 exempt and 50
    // from tax 9003. The 180 of LA_TOT_ICMS is 18 % of 1000.
    expectRows((QStringLiteral("select LA_NOTA_FISCAL, LA_ESPECIE, LA_SERIE, LA_EMISSAO, LA_ENTRADA, LA_TIPO, "
                                  "ID_REPRESENTANTE, LA_IMPORTACAO, LA_TOT_ICMS, LA_TOT_IPI, LA_TOT_OUTRO, LA_TOT_SUBST, "
                                  "LA_VALOR_CONTABIL, ID_USUARIO from LANCAMENTO_ENTRADA where ID_EMPRESA = 2")),
               {QStringLiteral("5001|NF|1|2026-03-02|2026-03-03|1|2|S|180.000|50.000|0.000|0.000|1550.000|6")});
    // The line of tax 4 has 2 % of 500 = 10 but an accounting value of 0, so it doesn't count the
    // 500 of the same item a second time. Tax 5 appears twice because the rates differ, which is
    // why the rate is part of the ordering.
    expectRows((QStringLiteral("select ID_IMPOSTO, ID_CODIGO_FISCAL, IT_ALIQUOTA, IT_VALOR_BASE, IT_VALOR_IMPOSTO, "
                                  "IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, "
                                  "IT_OBSERVACAO from ITEM_LANCAMENTO_ENTRADA where ID_EMPRESA = 2 order by ID_IMPOSTO, IT_ALIQUOTA")),
               {QStringLiteral("4|1.102|2.00|500.000|10.000|0.000|0.000|0.000|3|1|ITEM COM DIFAL"),
                QStringLiteral("5|1.102|0.00|0.000|0.000|500.000|0.000|500.000|3|1|ITEM COM DIFAL"),
                QStringLiteral("5|1.102|18.00|1000.000|180.000|0.000|0.000|1000.000|3|1|MERCADORIA TRIBUTADA"),
                QStringLiteral("9003|1.102|5.00|1000.000|50.000|0.000|0.000|50.000|3|1|MERCADORIA TRIBUTADA")});
    // vendaCompra is on here too, yet it writes no exit posting as long as venda is off.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where ID_EMPRESA = 2")), QStringList{"0"});
    EXPECT_EQ(rows(QStringLiteral("select count(*) from LANCAMENTO_SERVICO where ID_EMPRESA = 2")), QStringList{"0"});
}

TEST_F(BrovikDocuments, SalesWriteExitsAndTheServiceNoteAServicePosting)
{
    // The options complement the purchases test: compra is off, so the seeded purchase has to stay
    // out although vendaCompra is on, as the last check confirms.
    OpcoesBrovik o;
    o.venda = true;
    o.vendaCompra = true;
    o.servico = true;
    const ResultadoIntegracao r = run(o);
    ASSERT_EQ(r.desfecho, Desfecho::Concluida) << lines().join(u'\n').toStdString() << r.mensagem.toStdString();
    // The accounting value 387.20 is the taxed base 180 plus the other amounts 207.20. The ICMS
    // total of 32.40 is 18 % of 180 and is already contained in the base.
    expectRows(QStringLiteral("select LA_NOTA_FISCAL_INICIAL, LA_SERIE, LA_SAIDA, LA_TIPO, ID_REPRESENTANTE, LA_TOT_ICMS, "
                              "LA_TOT_OUTRO, LA_VALOR_CONTABIL from LANCAMENTO_SAIDA where ID_EMPRESA = 2"),
               {QStringLiteral("7001|1|2026-03-05|0|3|32.400|207.200|387.200")});
    // Three lines share the base of 180: 18 % gives 32.40, 7.6 % gives 13.68 and 1.65 % gives
    // 2.97. Only tax 5 feeds the 180 and the 207.20 of the header, so the other two don't inflate
    // the accounting value.
    expectRows(QStringLiteral("select ID_IMPOSTO, ID_CODIGO_FISCAL, IT_ALIQUOTA, IT_VALOR_BASE, IT_VALOR_IMPOSTO, "
                              "IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_SUB_PIS from ITEM_LANCAMENTO_SAIDA where ID_EMPRESA = 2 "
                              "order by ID_CODIGO_FISCAL, ID_IMPOSTO"),
               {QStringLiteral("2|5.102|7.60|180.000|13.680|0.000|0.000|N"),
                QStringLiteral("5|5.102|18.00|180.000|32.400|0.000|0.000|N"),
                QStringLiteral("13|5.102|1.65|180.000|2.970|0.000|0.000|N"),
                // The substitution (not credited) and the other expenses.
                QStringLiteral("5|5.403|0.00|0.000|0.000|0.000|207.200|N")});
    // The service note: its taker by CNPJ and CNPJ id, one ISS line.
    expectRows(QStringLiteral("select LA_NOTA_FISCAL_INICIAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, "
                              "LA_VALOR_CONTABIL, LA_TOT_ISS, LA_IMPORTACAO, ID_CUSTO, ID_CONFIGURACAO_SERVICO from "
                              "LANCAMENTO_SERVICO where ID_EMPRESA = 2"),
               {QStringLiteral("301|NF|A|4|2026-03-10|100.000||S|1|1")});
    // The line holds 5 % of 100 = 5.00 as the tax, while its accounting value stays at the 100 of
    // the note: the tax is not added on top.
    expectRows(QStringLiteral("select ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, "
                              "IT_VALOR_CONTABIL from ITEM_LANCAMENTO_SERVICO where ID_EMPRESA = 2"),
               {QStringLiteral("12|100.000|5.00|5.000|0.000|100.000")});
    expectRows(QStringLiteral("select count(*) from LANCAMENTO_ENTRADA where ID_EMPRESA = 2"), {QStringLiteral("0")});
}

TEST_F(BrovikDocuments, WithoutTheServiceOptionTheServiceNoteIsNotWritten)
{
    // Same options as the sales test but for servico. The run still ends as Concluida, since
    // leaving out a note whose option is off is not a failure.
    OpcoesBrovik o;
    o.venda = true;
    o.vendaCompra = true;
    ASSERT_EQ(run(o).desfecho, Desfecho::Concluida) << lines().join(u'\n').toStdString();
    expectRows(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where ID_EMPRESA = 2"), {QStringLiteral("1")});
    expectRows(QStringLiteral("select count(*) from LANCAMENTO_SERVICO where ID_EMPRESA = 2"), {QStringLiteral("0")});
}

TEST_F(BrovikDocuments, ASecondRunWritesNothingAgainAndNamesEachDocument)
{
    // All three kinds of document are chosen, but not devolucao: the seeded return has a CFOP
    // without accounting configuration, and with it the run would be discarded.
    OpcoesBrovik o;
    o.compra = true;
    o.venda = true;
    o.vendaCompra = true;
    o.servico = true;
    ASSERT_EQ(run(o).desfecho, Desfecho::Concluida) << lines().join(u'\n').toStdString();
    // RDB$DATABASE is Firebird's system table with exactly one row, so the three subselects come
    // back as a single row. The counts have no company filter, so a line written under another
    // company by mistake would show as well.
    const QString counts = QStringLiteral("select (select count(*) from ITEM_LANCAMENTO_ENTRADA), (select count(*) from "
                                          "ITEM_LANCAMENTO_SAIDA), (select count(*) from ITEM_LANCAMENTO_SERVICO) from "
                                          "RDB$DATABASE");
    const QStringList first = rows(counts);
    // Fixes the first run at the 4 entry lines, 4 exit lines and 1 service line of the tests
    // above. Without it, two runs that both wrote nothing would also compare as equal.
    EXPECT_EQ(first, QStringList{QStringLiteral("4|4|1")});

    exchange::ErrorList again;
    EXPECT_EQ(run(o, again, regime).desfecho, Desfecho::Concluida);
    EXPECT_EQ(rows(counts), first);
    // A document found already posted is reported without counting as an error, so the list has
    // three lines and still no errors.
    EXPECT_EQ(again.QtdeErros(), 0);
    // The order is purchase, sale, service. The purchase is named with its entry date, 03/03, and
    // not with its issue date, 02/03.
    EXPECT_EQ(summaryLines(again),
              (QStringList{QStringLiteral("Nota fiscal 5001 série 1 de 03/03/2026 já integrada; não foi lançada de novo"),
                           QStringLiteral("Nota fiscal 7001 série 1 de 05/03/2026 já integrada; não foi lançada de novo"),
                           QStringLiteral("Nota fiscal 301 série A de 10/03/2026 já integrada; não foi lançada de novo")}));
}

TEST_F(BrovikDocuments, AMissingTaxOrConfigurationDiscardsTheRunButKeepsTheLink)
{
    // The company starts without its link to Brovik, so the value read after the run must have
    // been set by the run itself.
    fiscal.execute(QStringLiteral("update EMPRESA set ID_EMPRESA_BROVIK = null where ID_EMPRESA = 2"));
    // Each case sets up one cause of failure: compra chooses between the purchase and the sale,
    // devolucao adds the return, and withoutCofins takes one tax out of the regime.
    struct Case {
        const char* what;
        bool compra, devolucao;
        bool withoutCofins;
        QStringList expected;
    };
    for (const Case& c :
         {Case{"a regime without COFINS", false, false, true,
               {QStringLiteral("[0] Código do imposto não existe! No regime Tributário")}},
          // The return is an entry of CFOP 1.202, which has no accounting configuration.
          Case{"a CFOP without configuration", true, true, false,
               {QStringLiteral("CFOP 1.202 sem configuração contábil na empresa")}}}) {
        SCOPED_TRACE(c.what);
        exchange::ErrorList list;
        // Works on a copy, so that the missing tax of the first case doesn't reach the second. The
        // id 0 set below is the one that appears in the message as "[0]".
        RegimeBrovik r = regime;
        if (c.withoutCofins) r.ids.cofins = 0;
        OpcoesBrovik o;
        o.compra = c.compra;
        // Exactly one of the two directions runs. The first case needs the sale because that is
        // the document with a COFINS line; the seeded purchase has none.
        o.venda = !c.compra;
        o.vendaCompra = true;
        o.devolucao = c.devolucao;
        // Resumo, and not Concluida, is the outcome when the summary holds an error that keeps the
        // postings from being kept.
        EXPECT_EQ(run(o, list, r).desfecho, Desfecho::Resumo);
        EXPECT_EQ(summaryLines(list), c.expected);
        // Nothing half done may remain: neither the postings of documents that had no problem nor
        // a cost centre VENDAS. In the second case the purchase 5001 is free of errors, yet it is
        // dropped together with the return.
        expectRows(QStringLiteral("select (select count(*) from LANCAMENTO_ENTRADA), (select count(*) from "
                                  "LANCAMENTO_SAIDA), (select count(*) from CENTRO_CUSTO where CU_DESCRICAO = 'VENDAS') "
                                  "from RDB$DATABASE"),
                   {QStringLiteral("0|0|0")});
        // The link is the exception: it is back at 2 although the postings of the same run were
        // discarded.
        expectRows(QStringLiteral("select ID_EMPRESA_BROVIK from EMPRESA where ID_EMPRESA = 2"), {QStringLiteral("2")});
        // Clears the link again, because the next case would otherwise find the one left by this
        // run and prove nothing.
        fiscal.execute(QStringLiteral("update EMPRESA set ID_EMPRESA_BROVIK = null where ID_EMPRESA = 2"));
    }
}

TEST_F(BrovikDocuments, ASaleMixingGoodsAndServicesIsOneServicePostingOnlyWithTheOption)
{
    // Sale 120 of the store: a good (situation 0) of 60.00 and a service
    // (situation 2) of 40.00 with ISS 5 %.
    brovik.execute(QStringLiteral(
        "insert into MOVIMENTACAO (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO, ID_REPRESENTANTE, ID_CUSTO, MV_NUMERO_NOTA, "
        "MV_SERIE, MV_ESPECIE, MV_TIPO, MV_TIPO_MOVIMENTACAO, MV_DEPARTAMENTO, MV_DATA_EMISSAO, MV_TOTAL_PRODUTO, "
        "MV_TOTAL_DOCUMENTO, ID_USUARIO, DT_UPDATE) values (2, 1, 120, 11, 2, 7100, '2', 'NF', 'R', 'L', 'L', "
        "date '2026-03-18', 100, 100, 6, timestamp '2026-03-18 10:00:00')"));
    // The good carries ICMS of its own, 18 % of 60 = 10.80. The expected service posting shows
    // none of it, so this amount must not turn up in the result.
    brovik.execute(QStringLiteral(
        "insert into ITEM_MOVIMENTACAO (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO, ID_ITEM, ID_PRODUTO, ID_CODIGO_FISCAL, "
        "IT_TIPO, IT_QUANTIDADE, IT_VALOR_PRODUTO, IT_BASE_ICMS, IT_ICMS, IT_VALOR_ICMS) values (2, 1, 120, 1, 2, "
        "'5.102', 'R', 1, 60, 60, 18, 10.8)"));
    // The service has only ISS values, 5 % of 40 = 2.00, and no ICMS columns at all.
    brovik.execute(QStringLiteral(
        "insert into ITEM_MOVIMENTACAO (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO, ID_ITEM, ID_PRODUTO, ID_CODIGO_FISCAL, "
        "IT_TIPO, IT_QUANTIDADE, IT_VALOR_PRODUTO, IT_BASE_ISS, IT_ISS, IT_VALOR_ISS) values (2, 1, 120, 2, 1, "
        "'5.933', 'R', 1, 40, 40, 5, 2)"));
    // The lines are joined to their posting by company, branch and id, the three columns that
    // identify it here. Ordering by rate puts the exempt line, at rate 0, before the one at 5 %.
    const QString posted = QStringLiteral(
        "select l.LA_NOTA_FISCAL_INICIAL, i.IT_VALOR_BASE, i.IT_ALIQUOTA, i.IT_VALOR_IMPOSTO, i.IT_VALOR_ISENTAS from "
        "LANCAMENTO_SERVICO l join ITEM_LANCAMENTO_SERVICO i on i.ID_EMPRESA = l.ID_EMPRESA and i.ID_FILIAL = "
        "l.ID_FILIAL and i.ID_LANCAMENTO = l.ID_LANCAMENTO where l.LA_NOTA_FISCAL_INICIAL = 7100 order by "
        "i.IT_ALIQUOTA");

    OpcoesBrovik o;
    o.venda = true;
    o.vendaCompra = true;
    ASSERT_EQ(run(o).desfecho, Desfecho::Concluida) << lines().join(u'\n').toStdString();
    // Without servico the sale is left out as a whole. Its good isn't posted as an exit either,
    // which would split one note between two books.
    expectRows(posted, {});
    expectRows(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where LA_NOTA_FISCAL_INICIAL = 7100"),
               {QStringLiteral("0")});

    // The same options plus servico over the same database. The sale left out before must not
    // count as already integrated, so this run has to pick it up.
    o.servico = true;
    exchange::ErrorList second;
    const ResultadoIntegracao r = run(o, second, regime);
    // Sale 7001 was posted by the first run, so this one may carry a warning in its summary and
    // must still end as Concluida.
    ASSERT_EQ(r.desfecho, Desfecho::Concluida) << r.mensagem.toStdString() << summaryLines(second).join(u'\n').toStdString()
                                               << second.QtdeErros();
    // The good follows the service rule too: without ISS, its total is exempt.
    expectRows(posted, {QStringLiteral("7100|0.000|0.00|0.000|60.000"), QStringLiteral("7100|40.000|5.00|2.000|0.000")});
    expectRows(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where LA_NOTA_FISCAL_INICIAL = 7100"),
               {QStringLiteral("0")});
}

namespace {

// Joins the printer to show its serial number, which is known beforehand, instead of the id that
// the registration gives it. The date alone is a sufficient order because the seeded printer has
// one posting a day.
const QString kDays = QStringLiteral(
    "select l.LA_SAIDA, l.LA_ESPECIE, l.LA_SERIE, l.LA_NOTA_FISCAL_INICIAL, l.LA_NOTA_FISCAL_FINAL, l.LA_TIPO, "
    "l.ID_REPRESENTANTE, l.LA_TOT_ICMS, l.LA_TOT_OUTRO, l.LA_TOT_IPI, e.ECF_SERIE_FABRICACAO from LANCAMENTO_SAIDA l "
    "join ECF e on e.ID_EMPRESA = l.ID_EMPRESA and e.ID_FILIAL = l.ID_FILIAL and e.ID_ECF = l.ID_ECF where "
    "l.ID_EMPRESA = 2 and l.LA_ESPECIE = 'ECF' order by l.LA_SAIDA");
// The lines of the same postings, ordered by day and CFOP. That is enough for the seeded days,
// where a CFOP has one line a day; a day with two rates under one CFOP needs the rate in the order
// as well.
const QString kDayLines = QStringLiteral(
    "select l.LA_SAIDA, i.ID_CODIGO_FISCAL, i.IT_ALIQUOTA, i.IT_VALOR_BASE, i.IT_VALOR_IMPOSTO, i.IT_VALOR_ISENTAS, "
    "i.IT_VALOR_OUTRAS, i.ID_CUSTO, i.ID_CONFIGURACAO_CONTABIL, i.IT_SUB_IPI, i.IT_OBSERVACAO from LANCAMENTO_SAIDA l "
    "join ITEM_LANCAMENTO_SAIDA i on i.ID_EMPRESA = l.ID_EMPRESA and i.ID_FILIAL = l.ID_FILIAL and i.ID_LANCAMENTO = "
    "l.ID_LANCAMENTO where l.ID_EMPRESA = 2 and l.LA_ESPECIE = 'ECF' order by l.LA_SAIDA, i.ID_CODIGO_FISCAL");

// Leaves the options of the documents at their defaults, so a run with it writes printer days
// only. The counts of exit postings in the tests below rely on that.
OpcoesBrovik cupons()
{
    OpcoesBrovik o;
    o.cupomFiscal = true;
    return o;
}

// Purchases, sales, the sales' purchases and services.
OpcoesBrovik documentosTodos()
{
    // The returns stay off here for the same reason as in the repeated run: one CFOP without
    // configuration would discard everything.
    OpcoesBrovik o;
    o.compra = true;
    o.venda = true;
    o.vendaCompra = true;
    o.servico = true;
    return o;
}

}  // namespace

TEST_F(BrovikDocuments, PrinterDaysBecomeExitPostingsOfTheirAccumulators)
{
    ASSERT_EQ(run(cupons()).desfecho, Desfecho::Concluida) << lines().join(u'\n').toStdString();
    // The printer, unknown to the branch, is registered once.
    expectRows(QStringLiteral("select ECF_NUMERO, ECF_SERIE_FABRICACAO, ECF_DESCRICAO from ECF where ID_EMPRESA = 2"),
               {QStringLiteral("001|BR0123456789|CAIXA 01")});
    // Day 1: 18 % of (300 - 10 + 200) = 88.20, and the other amounts are 25 + 60 = 85. Day 2: 7 %
    // of 100 = 7.00. The exempt 40 of day 1 is in neither total and shows only on the line.
    expectRows(kDays, {QStringLiteral("2026-03-10|ECF|CF|1001|1050|1|1|88.200|85.000|0.000|BR0123456789"),
                       QStringLiteral("2026-03-11|ECF|CF|1051|1060|1|1|7.000|0.000|0.000|BR0123456789")});
    // Day 1: "V" 10 off the first taxed 300 only; the second taxed 200, the
    // exempt 40 and the untaxed 25 on the same 18 % line; the substitution
    // 60 on 5.403. The remark, in the program's own number format, on the
    // first taxed line.
    expectRows(kDayLines,
               {QStringLiteral("2026-03-10|5.102|18.00|490.000|88.200|40.000|25.000|1|1|N|DESC.=5,00,CANC.=12,50,ISS.=0,00,"
                               "GT=125.430,50,Z=87"),
                QStringLiteral("2026-03-10|5.403|0.00|0.000|0.000|0.000|60.000|1|2|N|"),
                QStringLiteral("2026-03-11|5.102|7.00|100.000|7.000|0.000|0.000|1|1|N|GT=125.530,50,Z=88")});
}

TEST_F(BrovikDocuments, APrinterIsKnownByItsSerialAndADayIsPostedOnce)
{
    // The branch has the printer already, under another name and id.
    fiscal.execute(QStringLiteral("insert into ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, "
                                  "ECF_SERIE_FABRICACAO, ID_USUARIO, DT_UPDATE) values (2, 1, 41, 'CAIXA DA FRENTE', '001', "
                                  "'BR0123456789', 2, current_timestamp)"));
    ASSERT_EQ(run(cupons()).desfecho, Desfecho::Concluida) << lines().join(u'\n').toStdString();
    // The row that was there keeps its id 41 and its own description: the run uses the printer it
    // finds and doesn't overwrite it with "CAIXA 01".
    expectRows(QStringLiteral("select ID_ECF, ECF_DESCRICAO from ECF where ID_EMPRESA = 2"),
               {QStringLiteral("41|CAIXA DA FRENTE")});
    expectRows(QStringLiteral("select distinct ID_ECF from LANCAMENTO_SAIDA where ID_EMPRESA = 2"), {QStringLiteral("41")});

    exchange::ErrorList again;
    ASSERT_EQ(run(cupons(), again, regime).desfecho, Desfecho::Concluida) << summaryLines(again).join(u'\n').toStdString();
    // The warning for a printer day names the range of coupons, the day and the id of the printer
    // in the fiscal books, 41, not the one it has in Brovik.
    EXPECT_EQ(summaryLines(again),
              (QStringList{QStringLiteral("Cupons 1001 a 1050 de 10/03/2026 do ECF 41 já integrados; não foram lançados de novo"),
                           QStringLiteral("Cupons 1051 a 1060 de 11/03/2026 do ECF 41 já integrados; não foram lançados de novo")}));
    expectRows(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where ID_EMPRESA = 2"), {QStringLiteral("2")});
    expectRows(QStringLiteral("select count(*) from ECF where ID_EMPRESA = 2"), {QStringLiteral("1")});
}

TEST_F(BrovikDocuments, APrinterDayTakesTheDeductionOnceAndADayWithoutTaxedTotalsKeepsRateZero)
{
    // A second printer of the branch, its description left blank by the
    // program that exported it, with three days after the seeded ones.
    brovik.execute(QStringLiteral("insert into ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, "
                                  "ECF_SERIE_FABRICACAO, ID_USUARIO, DT_UPDATE) values (2, 1, 2, '', '002', 'BR0000000002', "
                                  "6, current_timestamp)"));
    // One day of the printer: its range of coupons and its accumulators as kind, amount and rate.
    // Kinds other than "T" carry rate 0.
    struct Dia {
        int id;
        const char* emissao;
        int inicial, final_;
        std::vector<std::tuple<const char*, double, double>> acumuladores;
    };
    // Day 12 puts the deduction between two taxed totals of different rates, day 13 has no taxed
    // total at all, and day 14 has just a cancellation. Taking 100 off the 12 % total too would
    // give 153 + 12 = 165 of ICMS instead of 177.
    const std::vector<Dia> dias = {
        {3, "2026-03-12", 2001, 2040, {{"T", 1000, 17}, {"V", 100, 0}, {"T", 200, 12}, {"I", 50, 0}, {"F", 30, 0}, {"C", 10, 0}}},
        {4, "2026-03-13", 2041, 2050, {{"I", 20, 0}, {"N", 15, 0}, {"D", 3, 0}}},
        {5, "2026-03-14", 2051, 2051, {{"C", 4, 0}}},
    };
    for (const Dia& d : dias) {
        // The three days share the grand total 2000 and the reduction number 5, which come back in
        // the remark of day 12 as "GT=2.000,00,Z=5".
        brovik.execute(QStringLiteral("insert into ECF_ACUMULADO (ID_ECF_ACUMULADO, ID_EMPRESA, ID_FILIAL, ID_ECF, EC_EMISSAO, "
                                      "EC_NUMERO_INICIAL, EC_NUMERO_FINAL, EC_ACUMULADO_TOTALIZADOR, EC_CONT_REDUCAO_Z, "
                                      "ID_USUARIO, DT_UPDATE) values (:id, 2, 1, 2, :dia, :ini, :fim, 2000, 5, 6, "
                                      "current_timestamp)"),
                       {{QStringLiteral("id"), d.id},
                        {QStringLiteral("dia"), QDate::fromString(QString::fromLatin1(d.emissao), Qt::ISODate)},
                        {QStringLiteral("ini"), d.inicial},
                        {QStringLiteral("fim"), d.final_}});
        // Items are numbered from 1 within each day, in the order of the list, so the 17 % total
        // of day 12 comes before the deduction and the 12 % total after it.
        int item = 0;
        for (const auto& [situacao, valor, aliquota] : d.acumuladores)
            brovik.execute(QStringLiteral("insert into ECF_ACUMULADO_ITEM (ID_ECF_ACUMULADO, ID_ITEM, EI_SITUACAO, "
                                          "EI_VALOR_ACUMULADOR_PARCIAL, EI_ALIQUOTA) values (:id, :item, :s, :v, :a)"),
                           {{QStringLiteral("id"), d.id},
                            {QStringLiteral("item"), ++item},
                            {QStringLiteral("s"), QString::fromLatin1(situacao)},
                            {QStringLiteral("v"), valor},
                            {QStringLiteral("a"), aliquota}});
    }
    ASSERT_EQ(run(cupons()).desfecho, Desfecho::Concluida) << lines().join(u'\n').toStdString();
    // A blank description doesn't stop the registration; the printer gets a fixed text in its
    // place, so the column is never left empty.
    expectRows(QStringLiteral("select ECF_NUMERO, ECF_DESCRICAO from ECF where ID_EMPRESA = 2 and ECF_SERIE_FABRICACAO = "
                              "'BR0000000002'"),
               {QStringLiteral("002|<Erro sistema exportador, descrição em branco!>")});
    // The date condition leaves out the two seeded days, which the same run also posts. On day 12
    // the ICMS is 17 % of 900 = 153 plus 12 % of 200 = 24, in all 177.
    expectRows(QStringLiteral("select l.LA_SAIDA, l.LA_NOTA_FISCAL_INICIAL, l.LA_NOTA_FISCAL_FINAL, l.LA_TOT_ICMS, "
                              "l.LA_TOT_OUTRO, e.ECF_SERIE_FABRICACAO from LANCAMENTO_SAIDA l join ECF e on e.ID_EMPRESA = "
                              "l.ID_EMPRESA and e.ID_FILIAL = l.ID_FILIAL and e.ID_ECF = l.ID_ECF where l.ID_EMPRESA = 2 and "
                              "l.LA_ESPECIE = 'ECF' and l.LA_SAIDA > '2026-03-11' order by l.LA_SAIDA"),
               {QStringLiteral("2026-03-12|2001|2040|177.000|30.000|BR0000000002"),
                QStringLiteral("2026-03-13|2041|2050|0.000|15.000|BR0000000002"),
                QStringLiteral("2026-03-14|2051|2051|0.000|0.000|BR0000000002")});
    // 12/03: the deduction off the 17 % total only, the exempt total on the
    // 17 % line, the substitution on 5.403; 13/03: no taxed total, so rate
    // 0 and no remark; 14/03: cancellations only, a posting without lines.
    expectRows(QStringLiteral("select l.LA_SAIDA, i.ID_CODIGO_FISCAL, i.IT_ALIQUOTA, i.IT_VALOR_BASE, i.IT_VALOR_IMPOSTO, "
                              "i.IT_VALOR_ISENTAS, i.IT_VALOR_OUTRAS, i.IT_OBSERVACAO from LANCAMENTO_SAIDA l join "
                              "ITEM_LANCAMENTO_SAIDA i on i.ID_EMPRESA = l.ID_EMPRESA and i.ID_FILIAL = l.ID_FILIAL and "
                              "i.ID_LANCAMENTO = l.ID_LANCAMENTO where l.ID_EMPRESA = 2 and l.LA_ESPECIE = 'ECF' and "
                              "l.LA_SAIDA > '2026-03-11' order by l.LA_SAIDA, i.ID_CODIGO_FISCAL, i.IT_ALIQUOTA desc"),
               {QStringLiteral("2026-03-12|5.102|17.00|900.000|153.000|50.000|0.000|CANC.=10,00,GT=2.000,00,Z=5"),
                QStringLiteral("2026-03-12|5.102|12.00|200.000|24.000|0.000|0.000|"),
                QStringLiteral("2026-03-12|5.403|0.00|0.000|0.000|0.000|30.000|"),
                QStringLiteral("2026-03-13|5.102|0.00|0.000|0.000|20.000|15.000|")});
}

namespace {

// Two runs over the same March at once, each on its own connection to the
// tests' server: every document and printer day is written once between
// them, the printer registered once; what one run finds the other wrote is
// its "já integrada" warning, never an error or the engine's text.
struct BrovikTwoRuns : BrovikDocuments {
    // Starts two runs together, checks their outcomes and the rows they leave, and then runs a
    // third time alone. The query counts must return one row, given in expected as text joined by
    // bars.
    void twoRunsAtOnce(const OpcoesBrovik& o, const QString& counts, const QString& expected)
    {
        // Everything the threads need is worked out before they start. The fixture's two fiscal
        // connections are closed so that only the runs hold the database; the regime was copied in
        // SetUp and doesn't need the module any more.
        const db::Coordinates server = test::FirebirdServer::shared().coordinates(fiscalDb.database);
        fiscal.close();
        data.TarvelServer().connection().close();
        const db::Coordinates brovikDb = brovik.coordinates();
        // Holds each run until the other has its connections open as well, so that they really
        // overlap. The count has to equal the number of runs: with a higher one, neither would get
        // past it.
        std::latch start(2);
        // Opens its connections inside the thread that uses them. The captures are references to
        // locals of this method, which is sound because both futures are waited for before it
        // returns.
        const auto one = [&](exchange::ErrorList& list) {
            db::Connection f;
            f.open(server);
            db::Connection b;
            b.open(brovikDb);
            start.arrive_and_wait();
            return BrovikDocuments::run(f, b, o, list, regime);
        };
        exchange::ErrorList listA, listB;
        // The async policy is required. A deferred task would start only at a.get() and then wait
        // at the latch for a second run that had not begun.
        auto a = std::async(std::launch::async, [&] { return one(listA); });
        auto b = std::async(std::launch::async, [&] { return one(listB); });
        // get() waits for the run and rethrows an exception raised in its thread, so a failure
        // there fails the test instead of being lost.
        const ResultadoIntegracao ra = a.get();
        const ResultadoIntegracao rb = b.get();
        const QString textA = summaryLines(listA).join(u'\n'), textB = summaryLines(listB).join(u'\n');
        EXPECT_EQ(ra.desfecho, Desfecho::Concluida) << ra.mensagem.toStdString() << textA.toStdString();
        EXPECT_EQ(rb.desfecho, Desfecho::Concluida) << rb.mensagem.toStdString() << textB.toStdString();
        // Which run posts which document is left to chance, so only the two lists together are
        // judged, and the counts are compared with the total of a single run.
        EXPECT_EQ(listA.QtdeErros() + listB.QtdeErros(), 0);
        // The stem "já integrad" matches both wordings, "já integrada" for documents and "já
        // integrados" for coupons.
        for (const QString& l : summaryLines(listA) + summaryLines(listB))
            EXPECT_TRUE(l.contains(QStringLiteral("já integrad"))) << l.toStdString();

        // rows() and the third run go through the fixture's connection, which was closed above and
        // has to be opened again.
        fiscal.open(server);
        EXPECT_EQ(rows(counts), QStringList{expected});
        // Run again: nothing more.
        exchange::ErrorList again;
        EXPECT_EQ(run(o, again, regime).desfecho, Desfecho::Concluida);
        EXPECT_EQ(rows(counts), QStringList{expected});
    }
};

}  // namespace

TEST_F(BrovikTwoRuns, TwoRunsAtOncePostEachDocumentOnce)
{
    // The last number counts postings: purchase 5001, sale 7001 and service note 301 make 3. A
    // document posted by both runs would raise it to 4.
    twoRunsAtOnce(documentosTodos(),
                  QStringLiteral("select (select count(*) from ITEM_LANCAMENTO_ENTRADA), (select count(*) from "
                                 "ITEM_LANCAMENTO_SAIDA), (select count(*) from ITEM_LANCAMENTO_SERVICO), (select "
                                 "count(*) from LANCAMENTO_ENTRADA) + (select count(*) from LANCAMENTO_SAIDA) + (select "
                                 "count(*) from LANCAMENTO_SERVICO) from RDB$DATABASE"),
                  QStringLiteral("4|4|1|3"));
}

TEST_F(BrovikTwoRuns, TwoRunsAtOncePostEachPrinterDayAndThePrinterOnce)
{
    // Two days, three lines (5.102 and 5.403 on the first day, 5.102 on the second) and one
    // printer, although both runs find it unregistered at the start.
    twoRunsAtOnce(cupons(),
                  QStringLiteral("select (select count(*) from LANCAMENTO_SAIDA where ID_EMPRESA = 2), (select count(*) "
                                 "from ITEM_LANCAMENTO_SAIDA where ID_EMPRESA = 2), (select count(*) from ECF where "
                                 "ID_EMPRESA = 2) from RDB$DATABASE"),
                  QStringLiteral("2|3|1"));
}

// The run writes its postings into an assessed March without touching the
// assessment state: March and the later months stay as they were.
TEST_F(BrovikDocuments, ARunLeavesTheMonthsAssessmentStateAsItWas)
{
    OpcoesBrovik documentos;
    documentos.compra = true;
    documentos.venda = true;
    documentos.servico = true;
    // The cases run one after the other over the same database, and the state is set just once
    // before them, so a change made by either run shows in its own check.
    const struct {
        const char* caso;
        OpcoesBrovik opcoes;
    } casos[] = {{"documentos", documentos}, {"cupons", cupons()}};
    // Covers the month of the run and the rest of the year, because a posting in March could also
    // affect the state of later months.
    for (int m = 3; m <= 12; ++m) module.SetSituacaoApuracao(seed::kCompany, seed::kBranch, QDate(2026, m, 1), "2");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exchange::ErrorList list;
        ASSERT_EQ(run(c.opcoes, list, regime).desfecho, Desfecho::Concluida) << summaryLines(list).join(u'\n').toStdString();
        for (int m = 3; m <= 12; ++m)
            EXPECT_EQ(module.GetSituacaoApuracao(seed::kCompany, seed::kBranch, QDate(2026, m, 1)), QStringLiteral("2")) << m;
    }
    // Guards the test itself: had the runs posted nothing, an unchanged state would mean little.
    EXPECT_GT(rows(QStringLiteral("select count(*) from LANCAMENTO_SAIDA")).value(0).toInt(), 0);
}
