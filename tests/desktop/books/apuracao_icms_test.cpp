// The ICMS assessment book: the figures of lines 001 to 014 as a table of
// cases, the accounting value of the CFOP rows, and the book over a month
// posted through the insert procedures and assessed by SP_CALCULA_APURACAO
// (tests/data/desktop/books/apuracao_icms.sql holds the registries), down
// to the preview, the print from it and the PDF read back; the two text
// layouts as golden dumps of the same month.

#include "books/rpt_apuracao_icms_form.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "listing_test_support.h"
#include "report/preview_window.h"
#include "report/text_preview.h"
#include "report/text_printer.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QToolButton>
#include <QCoreApplication>
#include <memory>
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

using report_tests::pdfPages;
using test::money;

// ---- Figures -------------------------------------------------------------

struct CasoFiguras {
    const char* nome;
    ValoresP9 valores;
    const char *d, *c, *sa, *t010, *t011, *t012, *t013, *t014;
};

// Fills the four inputs most cases vary and leaves the lists of other debits, credits and
// reversals at their defaults. All four parameters are plain text, so two arguments in the wrong
// order still compile: the order is debit, credit, previous balance, deduction.
ValoresP9 dsc(const char* debito, const char* credito, const char* saldo, const char* deducao)
{
    ValoresP9 v;
    v.debitoSaidas = money(debito);
    v.creditoEntradas = money(credito);
    v.saldoAnterior = money(saldo);
    v.deducao = money(deducao);
    return v;
}

TEST(FigurasP9, TableOfCases)
{
    ValoresP9 partes = dsc("400", "200", "50", "0");
    partes.outrosDebitos = {money("10"), money("20"), money("30")};
    partes.estornosCredito = {money("1"), money("2"), money("3")};
    partes.outrosCreditos = {money("4"), money("5"), money("6")};
    partes.estornosDebito = {money("7"), money("8"), money("9")};
    const CasoFiguras casos[] = {
        {"debit balance with a deduction", dsc("1000", "300", "200", "100"), "1000", "300", "200", "500", "500",
         "100", "400", "0"},
        // the deduction never raises the credit carried forward
        {"credit balance with a deduction", dsc("300", "1000", "200", "100"), "300", "1000", "200", "1200", "0", "100",
         "0", "900"},
        {"deduction above the debit balance", dsc("1000", "300", "200", "600"), "1000", "300", "200", "500", "500",
         "600", "0", "0"},
        {"negative deduction counts 0", dsc("1000", "300", "200", "-50"), "1000", "300", "200", "500", "500", "0",
         "500", "0"},
        {"nothing stored", ValoresP9{}, "0", "0", "0", "0", "0", "0", "0", "0"},
        // D = 400 + 60 + 6, C = 200 + 15 + 24
        {"other debits, credits and reversals", partes, "466", "239", "50", "289", "177", "0", "177", "0"},
    };
    for (const CasoFiguras& k : casos) {
        // Puts the name of the case into each failure message; the expectations below are shared
        // by all the rows and would not tell which one failed.
        SCOPED_TRACE(k.nome);
        const FigurasP9 f = CalculaFigurasP9(k.valores);
        EXPECT_EQ(f.subTotalDebito, money(k.d));
        EXPECT_EQ(f.subTotalCredito, money(k.c));
        EXPECT_EQ(f.saldoAnterior, money(k.sa));
        EXPECT_EQ(f.total, money(k.t010));
        EXPECT_EQ(f.saldoDevedor, money(k.t011));
        EXPECT_EQ(f.deducao, money(k.t012));
        EXPECT_EQ(f.impostoRecolher, money(k.t013));
        EXPECT_EQ(f.saldoCredor, money(k.t014));
        // The balance total adds the third of the other debits to the credit carried forward. The
        // last case is the one with a value there: a credit of 0 plus 30 gives 30.
        EXPECT_EQ(f.saldoTotal, f.saldoCredor + k.valores.outrosDebitos[2]);
    }
}

// The third other debit counts on both sides: it raises the debits to 125, which leaves 500 - 125
// = 375 of credit, and is then added back to give a balance total of 400. The revenue is the plain
// sum of the two services and touches no balance.
TEST(FigurasP9, BalanceTotalAndServicesRevenue)
{
    ValoresP9 v = dsc("100", "500", "0", "0");
    v.outrosDebitos[2] = money("25");
    v.servico1 = money("100");
    v.servico2 = money("50");
    const FigurasP9 f = CalculaFigurasP9(v);
    EXPECT_EQ(f.saldoCredor, money("375"));
    EXPECT_EQ(f.saldoTotal, money("400"));
    EXPECT_EQ(f.receitaServico, money("150"));
}

// The accounting value of a row is its own ICMS accounting value plus what the auxiliary rows of
// the same fiscal code hold for other taxes, where the flag is "S".
TEST(ContabilCalc, CfopAddsTheOtherTaxesOfContributors)
{
    // Arbitrary ids, local to this test; they need only differ from one another and from the -1
    // that stands for a tax the regime lacks.
    const int icms = 1, ipi = 2, subst = 3;
    // Each row holds fiscal code, tax, contributor flag and amount. The ICMS row is there to show
    // that it is not added a second time, and the "N" row that it is left out.
    const std::vector<ContabilAuxiliar> aux{{"5.102", icms, "S", money("1000")},
                                            {"5.102", ipi, "S", money("100")},
                                            {"5.102", subst, "N", money("50")},
                                            {"6.102", ipi, "S", money("7")}};
    // 1,000 of the row plus 100 of IPI. Adding the auxiliary ICMS as well would give 2,100, and
    // counting the substitution flagged "N" would give 1,150.
    EXPECT_EQ(ContabilCalcCodigoFiscal("5.102", money("1000"), icms, aux), money("1100"));
    EXPECT_EQ(ContabilCalcCodigoFiscal("6.102", money("300"), icms, aux), money("307"));
    // A code without auxiliary rows gives zero, not the 300 passed in. A caller therefore needs at
    // least the ICMS row of a code among the auxiliaries to get its value back.
    EXPECT_EQ(ContabilCalcCodigoFiscal("5.405", money("300"), icms, aux), Currency());  // no auxiliary row
    // the totals: their own ICMS of the sub-period, the month's IPI and
    // substitution of contributors (the month's ICMS rows stay out)
    EXPECT_EQ(ContabilCalcTotal(money("1300"), ipi, subst, aux), money("1407"));
    // The additions do not depend on the first amount: with nothing in the sub-period, the 100 and
    // 7 of IPI still make up a total of 107.
    EXPECT_EQ(ContabilCalcTotal(Currency(), ipi, subst, aux), money("107"));
    // a regime without IPI or substitution (-1) adds nothing
    EXPECT_EQ(ContabilCalcTotal(money("10"), -1, -1, {{"5.102", icms, "N", money("10")}}), money("10"));
}

// ---- The book over the fixture month ---------------------------------------

struct Item {
    // One item of a posted document. The same fiscal code may appear once for each tax, as 5.102
    // does with ICMS and IPI in document 7301.
    const char* cfop;
    int imposto;
    // Amounts as text for money(), with a decimal point. The name imposto_ carries the underscore
    // because imposto above is already the id of the tax; this one is the tax amount.
    const char *base, *aliquota, *imposto_, *outras, *contabil;
};

// Tax ids that have to agree with the ones in the SQL fixture: items are posted under them, and
// the book is expected to find the same ids from the regime of the branch.
const int kIcms = 9731, kIpi = 9733, kSubst = 9734;

// Shared setting of the book tests: company 73 in a database filled by the SQL script, helpers
// that post documents and store balances, and a recorder for messages. A test posts and assesses
// first, then calls escolhe, and creates the form last, because the form takes its periods, taxes
// and template folder from the state it finds at creation.
class ApuracaoICMS : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Company, branch and period start at March 2024 of branch 1. Tests on another branch or
        // month change them through escolhe, which also reloads the regime.
        control.company = 73;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        // The connection has to be open before runFixture, which works through conn().
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/apuracao_icms.sql"));
        reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
        QDir().mkpath(reports);
        // The templates are copied into a folder of the test so that the form loads them from the
        // configured path. QFile::copy does not overwrite, so a template already in that folder
        // stays as it is.
        for (const char* nome : {"RegICMSP9.rtm", "RegICMSP92.rtm"})
            QFile::copy(QStringLiteral(BOOK_TEMPLATES "/") + QString::fromLatin1(nome), reports + QString::fromLatin1(nome));
        // Set before any form exists; the template path the form reports is this folder, including
        // its final slash, followed by the file name.
        control.reportsFolder = reports;
    }

    void TearDown() override
    {
        // Also catches forms and previews left open when an ASSERT ends a test early. TearDown
        // runs before the members of the fixture are destroyed, so control and fm, which the forms
        // were given by reference or value at creation, still exist while the windows close.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        // Deferred deletions wait for an event loop, and none runs between tests. Sending them
        // here deletes the windows now and not in the middle of a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    db::Connection& conn() { return data.database(); }

    // Posts one document, the header first and then its items, through the exit or the entry
    // procedures. It neither opens nor commits a transaction; the callers group several documents
    // in one. The id serves as the note number as well, and pessoa decides whether the other taxes
    // count: 1 is used as the contributor, 2 as the consumer.
    void posta(bool saida, int filial, int id, const QDate& dia, int pessoa, std::vector<Item> itens)
    {
        Currency total;
        // The header carries the sum of the accounting values of the items. An item of a second
        // tax on the same goods is therefore given "0" there: 7301 has 1,000 on its ICMS item and
        // 0 on its IPI item, and its header says 1,000, not 2,000.
        for (const Item& i : itens) total += money(i.contabil);
        db::Params cabecalho{{"PID_EMPRESA", 73},      {"PID_FILIAL", filial},    {"PID_LANCAMENTO", id},
                             {"PLA_ESPECIE", "NF"},    {"PLA_SERIE", "1"},        {"PID_REPRESENTANTE", pessoa},
                             {"PLA_VALOR_CONTABIL", total}, {"PID_USUARIO", 1}};
        // The two procedures name their parameters differently: an exit has a range of note
        // numbers, here from id to id, and one date, while an entry has one number and two dates,
        // here the same day. That day decides the sub-period of the document.
        if (saida) {
            cabecalho.insert(cabecalho.end(), {{"PLA_NOTA_FISCAL_INICIAL", id}, {"PLA_NOTA_FISCAL_FINAL", id},
                                               {"PLA_SAIDA", dia}});
        } else {
            cabecalho.insert(cabecalho.end(), {{"PLA_NOTA_FISCAL", id}, {"PLA_EMISSAO", dia}, {"PLA_ENTRADA", dia}});
        }
        conn().executeProcedure(saida ? "SP_INSERT_LANCAMENTO_SAIDA" : "SP_INSERT_LANCAMENTO_ENTRADA", cabecalho);
        // The exempt amount is zero on every item; what is not taxed goes under outras, as the 700
        // of the 7.101 exit does.
        for (const Item& i : itens)
            conn().executeProcedure(saida ? "SP_INSERT_ITEM_SAIDA" : "SP_INSERT_ITEM_ENTRADA",
                                    {{"PID_EMPRESA", 73},
                                     {"PID_FILIAL", filial},
                                     {"PID_LANCAMENTO", id},
                                     {"PID_CODIGO_FISCAL", i.cfop},
                                     {"PID_IMPOSTO", i.imposto},
                                     {"PIT_VALOR_BASE", money(i.base)},
                                     {"PIT_ALIQUOTA", money(i.aliquota)},
                                     {"PIT_VALOR_IMPOSTO", money(i.imposto_)},
                                     {"PIT_VALOR_ISENTAS", Currency()},
                                     {"PIT_VALOR_OUTRAS", money(i.outras)},
                                     {"PID_CONFIGURACAO_CONTABIL", 1},
                                     {"PID_CUSTO", 1},
                                     {"PIT_VALOR_CONTABIL", money(i.contabil)}});
    }

    void outroDebCre(int filial, const char* periodo, const QDate& mes, db::Params valores)
    {
        // Adds the key of the row to the amounts given, so callers pass just the descriptions and
        // values they need. The list is taken by value, which leaves the caller's copy untouched.
        // Like posta, it leaves the commit to the caller.
        valores.insert(valores.end(), {{"PID_EMPRESA", 73}, {"PID_FILIAL", filial}, {"PID_IMPOSTO", kIcms},
                                       {"PDC_PERIODO", periodo}, {"PDC_EXERCICIO", mes}});
        conn().executeProcedure("SP_OUTRO_DEB_CRE", valores);
    }

    void deducao(int filial, const char* periodo, const QDate& mes, const char* valor)
    {
        conn().execute("insert into ABATIMENTO (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, AP_EXERCICIO, AP_PERIODO, "
                       "AB_ABATE_BASE, AB_ABATE_VALOR) values (73, :F, :I, :M, :P, 0, :V)",
                       {{"F", filial}, {"I", kIcms}, {"M", mes}, {"P", periodo}, {"V", money(valor)}});
    }

    // Branch 1, March 2024, monthly: exits 180 + 240 + 0, entries
    // 90 + 120 + 54; other debits 30 and 10 (the third), a credit reversal
    // of 5, another credit of 20, a debit reversal of 15; February left a
    // credit of 40 and March deducts 6.
    void mesMensal()
    {
        // First day of the month: the assessment functions and the stored amounts take the month
        // as this date.
        const QDate marco(2024, 3, 1);
        conn().startTransactionIfNone();
        // The IPI of 100 goes to a contributor, so it has to raise the accounting value of 5.102
        // from 1,000 to 1,100 without touching the ICMS debit of 180.
        posta(true, 1, 7301, QDate(2024, 3, 5), 1,
              {{"5.102", kIcms, "1000", "18", "180", "0", "1000"}, {"5.102", kIpi, "1000", "10", "100", "0", "0"}});
        // Same fiscal code as 7301 but person 2 and another tax: if the flag of the person were
        // ignored, 5.102 would show 1,150.
        posta(true, 1, 7302, QDate(2024, 3, 8), 2, {{"5.102", kSubst, "500", "10", "50", "0", "0"}});
        posta(true, 1, 7303, QDate(2024, 3, 12), 1, {{"6.102", kIcms, "2000", "12", "240", "0", "2000"}});
        // No base and no tax, only the 700 under outras. It takes the exits' accounting total from
        // 3,100 to 3,800 while the base stays at 3,000 and the tax at 420.
        posta(true, 1, 7304, QDate(2024, 3, 20), 1, {{"7.101", kIcms, "0", "0", "0", "700", "700"}});
        posta(false, 1, 7311, QDate(2024, 3, 3), 1, {{"1.102", kIcms, "500", "18", "90", "0", "500"}});
        posta(false, 1, 7312, QDate(2024, 3, 6), 1, {{"2.102", kIcms, "1000", "12", "120", "0", "1000"}});
        posta(false, 1, 7313, QDate(2024, 3, 9), 1, {{"3.102", kIcms, "300", "18", "54", "0", "300"}});
        conn().commitIfActive();
        // Runs after the documents are committed, since it assesses what was posted.
        fm.CalculaApuracao(73, 1, marco);
        fm.GravarApuracao(73, 1, kIcms, QDate(2024, 2, 1), "1", Currency(), money("40"));
        // The 120 stored here is what the list of taxes prints for ICMS. It matches the book's own
        // figure: 465 of debits, less 299 of credits, 40 brought forward and 6 deducted.
        fm.GravarApuracao(73, 1, kIcms, marco, "1", money("120"), Currency());
        conn().startTransactionIfNone();
        // Debits become 420 + 30 + 10 + 5 = 465 and credits 264 + 20 + 15 = 299. The second debit
        // is left out, so the gap between the first and the third is covered too, and the third is
        // the one that enters the balance total.
        outroDebCre(1, "1", marco,
                    {{"PDC_DESC_DEBITO1", "DIFERENCIAL DE ALIQUOTA"}, {"PDC_VAL_DEBITO1", money("30")},
                     {"PDC_DESC_DEBITO3", "DEBITO ESPECIAL"}, {"PDC_VAL_DEBITO3", money("10")},
                     {"PDC_DESC_ESTORNO_CREDITO1", "ESTORNO DE CREDITO"}, {"PDC_VAL_ESTORNO_CREDITO1", money("5")},
                     {"PDC_DESC_CREDITO1", "CREDITO PRESUMIDO"}, {"PDC_VAL_CREDITO1", money("20")},
                     {"PDC_DESC_ESTORNO_DEBITO1", "ESTORNO DE DEBITO"}, {"PDC_VAL_ESTORNO_DEBITO1", money("15")}});
        deducao(1, "1", marco, "6");
        conn().executeProcedure("SP_OUTRA_RECEITA", {{"PID_EMPRESA", 73}, {"PID_FILIAL", 1}, {"POR_EXERCICIO", marco},
                                                     {"POR_VAL_SERVICO1", money("100")},
                                                     {"POR_VAL_SERVICO2", money("50")}});
        conn().commitIfActive();
        // State "2" is the assessed month, for which the book gives no warning; with "1" it warns.
        // Tests that want the warning set the state back after calling this.
        fm.SetSituacaoApuracao(73, 1, marco, "2");
    }

    void escolhe(int filial, int mes)
    {
        // Branch and month go into control first, because LoadCurrentRegime takes no arguments and
        // goes by the current selection. Call it before creating the form: the list of periods is
        // filled from the regime loaded here.
        control.branch = filial;
        control.month = mes;
        fm.LoadCurrentRegime();
    }

    int contador(int filial, int mes)
    {
        // The month is part of the column name, padded to two digits (3 gives LV_MES_03), so it
        // cannot be a bound parameter as the branch is. The row is chosen by company and branch
        // alone.
        const db::Value v =
            conn()
                .selectOne(QStringLiteral("select LV_MES_%1 from NUMERO_FISCAL where ID_EMPRESA = 73 and ID_FILIAL = :F")
                               .arg(mes, 2, 10, QLatin1Char('0')),
                           {{"F", filial}})
                .at(0);
        // -1 stands for a counter that holds NULL, which keeps "nothing written" apart from a
        // written 0.
        return v.isNull() ? -1 : v.toInt();
    }

    // The order of these declarations matters: data is built from control and fm from both, and
    // they are destroyed in the reverse order.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages mensagens;
    // From here on the message boxes go to mensagens, where tests read them, and do not block the
    // run waiting for a click. It is declared after mensagens so that it is gone before the
    // recorder it refers to.
    core::ScopedMessagePresenter presenter{mensagens};
    QString reports;
};

// Beside the tall observation the month and kind boxes keep their own height.
TEST_F(ApuracaoICMS, PeriodBoxesKeepTheirHeightBesideTheObservation)
{
    mesMensal();
    escolhe(1, 3);
    std::unique_ptr<TRpt_RegistroICMSForm> form(new TRpt_RegistroICMSForm(control, fm));
    // A height well above what the two boxes need, so a layout that shared out the spare space
    // would stretch them past the 10 pixels allowed below.
    form->resize(1100, 700);
    form->show();
    // The layout has to be carried out before the heights mean anything, hence the show and the
    // pass through the events.
    QCoreApplication::processEvents();
    EXPECT_LE(form->def_GroupBoxMes->height(), form->def_GroupBoxMes->sizeHint().height() + 10);
    EXPECT_LE(form->rgTipoRel->height(), form->rgTipoRel->sizeHint().height() + 10);
}

// Follows the monthly figures from the form down to the rows and the balance. A monthly regime has
// a single period, which is sub-period "1" in the tables, so the box shows it but cannot be
// changed.
TEST_F(ApuracaoICMS, MonthlyBookReadsSubPeriodOneAndTheStoredFigures)
{
    mesMensal();
    escolhe(1, 3);
    auto* form = new TRpt_RegistroICMSForm(control, fm);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Registro de ICMS"));
    EXPECT_EQ(form->def_GroupBoxMes->title(), QStringLiteral("Mês/Período"));
    EXPECT_TRUE(form->def_GroupBoxMesFinal->isHidden());
    EXPECT_FALSE(form->chkModoTexto->isHidden());
    ASSERT_EQ(form->cbo_Periodo->count(), 1);
    EXPECT_EQ(form->cbo_Periodo->currentText(), QStringLiteral("Mensal"));
    EXPECT_FALSE(form->cbo_Periodo->isEnabled());
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegICMSP9.rtm"));
    // Choosing the kind swaps the template at once, before any preparation. The first kind is
    // chosen again afterwards, so the rest of the test runs on RegICMSP9.rtm.
    form->rgTipoRelItens->button(1)->click();
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegICMSP92.rtm"));
    form->rgTipoRelItens->button(0)->click();

    form->PrepareReport();
    TRpt_RegistroICMS& b = form->icms();
    EXPECT_EQ(b.Dc_Periodo(), QStringLiteral("1"));
    EXPECT_EQ(b.memRegistroICMS.value("Id_Imposto").toInt(), kIcms);
    EXPECT_EQ(b.memRegistroICMS.value("Dt_Final").toDate(), QDate(2024, 3, 31));
    EXPECT_EQ(b.memRegistroICMS.value("Ano").toDate(), QDate(2024, 1, 1));
    EXPECT_TRUE(b.memRegistroICMS.value("GROUP").isNull());
    EXPECT_EQ(b.IdImpostoIPI, kIpi);
    EXPECT_EQ(b.IdImpostoSubst, kSubst);
    // Looks at the parameters each query actually received. A query without such a parameter
    // passes unnoticed here; the ten-day test below counts them as well.
    for (const ConsultaICMS& q : b.consultas())
        for (const auto& [nome, valor] : q.parametros)
            if (nome.compare("dc_periodo", Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(valor.toString(), "1") << q.nome.toStdString();
            }

    // The return type is written out on purpose: a lambda with a deduced type would return a copy
    // of the rows, and the reference venda below would then point into a vector already destroyed.
    const auto linhas = [&b](const char* q) -> const std::vector<db::Row>& { return b.consulta(QString::fromLatin1(q)).linhas; };
    ASSERT_EQ(linhas("qrySaidaCodF_5").size(), 1u);
    const db::Row& venda = linhas("qrySaidaCodF_5")[0];
    EXPECT_EQ(venda.value("ID_CODIGO_FISCAL").toString(), "5.102");
    EXPECT_EQ(venda.value("CF_IMPOSTO").toCurrency(), money("180"));
    EXPECT_EQ(venda.value("CF_CONTABIL").toCurrency(), money("1000"));
    // ICMS 1,000.00 + IPI of a contributor 100.00; the 50.00 of substitution
    // went to a consumer
    EXPECT_EQ(venda.value("CF_CONTABIL_CALC").toCurrency(), money("1100"));
    EXPECT_EQ(linhas("qrySaidaCodF_6")[0].value("CF_CONTABIL_CALC").toCurrency(), money("2000"));
    EXPECT_EQ(linhas("qrySaidaCodF_7")[0].value("ID_CODIGO_FISCAL").toString(), "7.101");
    EXPECT_EQ(linhas("qryEntradaCodF_3")[0].value("CF_IMPOSTO").toCurrency(), money("54"));
    // 1,000 + 2,000 + 700 of the ICMS rows plus the 100 of IPI. The entries have no other tax, so
    // their 1,800 is just 500 + 1,000 + 300.
    EXPECT_EQ(linhas("qrySaidaTotal")[0].value("CF_CONTABIL_CALC").toCurrency(), money("3800"));
    EXPECT_EQ(linhas("qryEntradaTotal")[0].value("CF_CONTABIL_CALC").toCurrency(), money("1800"));
    ASSERT_EQ(linhas("qryValor_Imposto").size(), 1u);
    EXPECT_EQ(linhas("qryValor_Imposto")[0].value("DESC_PERIODO").toString(), "Mensal");

    const FigurasP9& f = b.figuras;
    EXPECT_EQ(b.valores.debitoSaidas, money("420"));
    EXPECT_EQ(b.valores.creditoEntradas, money("264"));
    EXPECT_EQ(f.subTotalDebito, money("465"));
    EXPECT_EQ(f.subTotalCredito, money("299"));
    EXPECT_EQ(f.saldoAnterior, money("40"));
    EXPECT_EQ(f.total, money("339"));
    // 465 less 339 leaves 126, and the deduction of 6 brings it to the 120 to pay.
    EXPECT_EQ(f.saldoDevedor, money("126"));
    EXPECT_EQ(f.deducao, money("6"));
    EXPECT_EQ(f.impostoRecolher, money("120"));
    EXPECT_EQ(f.saldoCredor, Currency());
    // There is no credit to carry forward, so what remains is the third other debit alone, 10.
    EXPECT_EQ(f.saldoTotal, money("10"));
    EXPECT_EQ(f.receitaServico, money("150"));
    EXPECT_EQ(form->registro().FolhaInicial, 10);
    EXPECT_TRUE(mensagens.shown().empty());

    // The handlers read the one result whatever order they run in.
    EXPECT_EQ(b.SaldoTotalCalc(), money("10"));
    EXPECT_EQ(b.ImpostoRecolherCalc(), money("120"));
    EXPECT_EQ(b.SubT_DebitoCalc(), money("465"));
    EXPECT_EQ(b.ValorOutroDebito3, money("10"));
    form->close();
}

// Preview alone writes no counter; the print from the preview writes the
// pages of kind 03 into March, and the PDF printed shows lines 001 to 014.
TEST_F(ApuracaoICMS, PrintFromThePreviewWritesTheCounterAndThePdfShowsTheSummary)
{
    mesMensal();
    escolhe(1, 3);
    auto* form = new TRpt_RegistroICMSForm(control, fm);
    form->menObservacao->setPlainText(QStringLiteral("ESCRITURACAO CONFERIDA"));
    const QString printed = test::tempDir() + QStringLiteral("/raicms.pdf");
    // The same printer serves the preview's print button later on, so output format, file and the
    // suppressed dialog are set before the preview opens. With the dialog on, the click would wait
    // for a user.
    form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
    form->ppReport1().printer().setOutputFileName(printed);
    form->ppReport1().setShowPrintDialog(false);
    form->mnuScreen->trigger();
    form->def_btnPrinter->click();
    // Any message is unexpected here; its text goes into the failure, which tells more than a
    // count would.
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    // A QPointer turns null if the window is deleted meanwhile, so the test does not hold a
    // dangling pointer.
    QPointer<report::PreviewWindow> preview = form->ppReport1().lastPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pageCount(), 2);
    EXPECT_EQ(contador(1, 3), -1);

    // This is the print that counts: the counter of March goes from NULL to the 2 pages of the
    // book.
    preview->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
    EXPECT_EQ(contador(1, 3), 2);
    EXPECT_EQ(contador(1, 2), 4);  // the other months as they were

    const QStringList pages = pdfPages(printed);
    ASSERT_EQ(pages.size(), 2);
    const QString& entradas = pages[0];
    // The three amounts after a fiscal code are accounting value, base and tax. For 5.102 the
    // first is 1,100,00 against a base of 1.000,00, which shows that the IPI reached the page and
    // not just the query. fromUtf8 is needed for the accented texts.
    for (const char* esperado : {"FOLHA: 0010", "LOJA MENSAL PERÍODO: 03/2024 Mensal", "SUB-PERÍODO: Mensal", "ENTRADAS", "1.000 - DO ESTADO", "1.102", "3.102",
                                 "SAÍDAS", "5.102 1.100,00 1.000,00 180,00", "7.101 700,00", "TOTAL 3.800,00 3.000,00 420,00",
                                 "TOTAL 1.800,00 1.800,00 264,00"})
        EXPECT_TRUE(entradas.contains(QString::fromUtf8(esperado))) << esperado << "\n" << entradas.toStdString();
    const QString& resumo = pages[1];
    for (const char* esperado : {"FOLHA: 0011",
                                 "001 Por saídas/prestações com débito do imposto 420,00",
                                 "DIFERENCIAL DE ALIQUOTA 30,00",
                                 "DEBITO ESPECIAL 10,00",
                                 "003 Estornos de créditos ESTORNO DE CREDITO 5,00",
                                 "004 Subtotal 465,00",
                                 "005 Por entradas/aquisições com crédito do imposto 264,00",
                                 "006 Outros créditos CREDITO PRESUMIDO 20,00",
                                 "007 Estornos de débitos ESTORNO DE DEBITO 15,00",
                                 "008 Subtotal 299,00",
                                 "009 Saldo credor do período anterior 40,00",
                                 "010 Total 339,00",
                                 "011 Saldo devedor (débito menos crédito) 126,00",
                                 "012 Deduções 6,00",
                                 "013 Imposto a recolher 120,00",
                                 "014 Saldo credor (crédito menos débito) a transportar para o período seguinte 0,00",
                                 "Receita de prestação de serviços 150,00",
                                 "ESCRITURACAO CONFERIDA",
                                 "ICMS NORMAL Mensal 120,00"})
        EXPECT_TRUE(resumo.contains(QString::fromUtf8(esperado))) << esperado << "\n" << resumo.toStdString();
    preview->close();
    form->close();
}

// Both templates head the book with the company (not the branch) after
// "FIRMA:" and the CNPJ through its mask, on A4 paper, as the other books do.
TEST_F(ApuracaoICMS, BothTemplatesNameTheCompanyAndMaskTheCnpj)
{
    mesMensal();
    escolhe(1, 3);
    for (int tipo : {0, 1}) {
        SCOPED_TRACE(tipo == 0 ? "RegICMSP9.rtm" : "RegICMSP92.rtm");
        // A new form for each kind, printing to a file of its own, so the second pass cannot read
        // the first one's PDF.
        auto* form = new TRpt_RegistroICMSForm(control, fm);
        form->rgTipoRelItens->button(tipo)->click();
        const QString printed = test::tempDir() + QStringLiteral("/raicms-firma-%1.pdf").arg(tipo);
        form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
        form->ppReport1().printer().setOutputFileName(printed);
        form->ppReport1().setShowPrintDialog(false);
        // Prepares, generates and prints without the button or a preview, which is enough to look
        // at the heading.
        form->PrepareReport();
        const report::Document doc = form->ppReport1().generate();
        ASSERT_TRUE(form->ppReport1().printOnPrinter(doc));
        const QStringList pages = pdfPages(printed);
        ASSERT_FALSE(pages.isEmpty());
        const QString& page = pages[0];
        EXPECT_TRUE(page.contains(QStringLiteral("FIRMA: APURACAO DE TESTE LTDA"))) << page.toStdString();
        // The name of the branch does appear elsewhere on the page, so the check is on the label
        // together with the name and not on the name alone.
        EXPECT_FALSE(page.contains(QStringLiteral("FIRMA: LOJA MENSAL"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("CNPJ: 11.222.333/0001-81"))) << page.toStdString();
        EXPECT_FALSE(page.contains(QStringLiteral("11222333000181"))) << page.toStdString();
        // A4 as the other books, the right-hand column and the sheet number
        // still on the page.
        EXPECT_EQ(report_tests::pdfPageSizeMm(printed), QStringLiteral("210x297"));
        EXPECT_TRUE(page.contains(QStringLiteral("FOLHA: 0010"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("TOTAL 1.800,00 1.800,00 264,00 0,00 0,00"))) << page.toStdString();
        form->close();
    }
}

// Ten days, "2º Decendio": every query reads sub-period 2, the previous
// balance is the first part's and the book starts two pages after the
// month's first.
TEST_F(ApuracaoICMS, TenDayBookReadsTheSecondPart)
{
    const QDate marco(2024, 3, 1);
    conn().startTransactionIfNone();
    // The exits fall on days 5, 15 and 25 and the entries on days 4 and 12, so each ten-day part
    // has amounts of its own and a query on the wrong part gives a different figure.
    posta(true, 2, 7321, QDate(2024, 3, 5), 1, {{"5.102", kIcms, "1000", "10", "100", "0", "1000"}});
    posta(true, 2, 7322, QDate(2024, 3, 15), 1, {{"5.102", kIcms, "2000", "10", "200", "0", "2000"}});
    posta(true, 2, 7323, QDate(2024, 3, 25), 1, {{"6.102", kIcms, "3000", "10", "300", "0", "3000"}});
    posta(false, 2, 7331, QDate(2024, 3, 4), 1, {{"1.102", kIcms, "100", "10", "10", "0", "100"}});
    posta(false, 2, 7332, QDate(2024, 3, 12), 1, {{"1.102", kIcms, "500", "10", "50", "0", "500"}});
    conn().commitIfActive();
    fm.CalculaApuracao(73, 2, marco);
    // Balance stored for sub-period 1 of the same month. Its credit of 25 is what the second part
    // takes as previous balance; a monthly book would take it from the month before.
    fm.GravarApuracao(73, 2, kIcms, marco, "1", money("90"), money("25"));
    conn().startTransactionIfNone();
    // The two 99s, this debit and the deduction below, belong to the first part. They are far from
    // the 7 and the 3 of the second, so a mix of parts shows in the subtotals.
    outroDebCre(2, "1", marco, {{"PDC_DESC_DEBITO1", "DO PRIMEIRO"}, {"PDC_VAL_DEBITO1", money("99")}});
    outroDebCre(2, "2", marco, {{"PDC_DESC_DEBITO1", "DO SEGUNDO"}, {"PDC_VAL_DEBITO1", money("7")}});
    deducao(2, "1", marco, "99");
    deducao(2, "2", marco, "3");
    conn().commitIfActive();
    fm.SetSituacaoApuracao(73, 2, marco, "2");

    escolhe(2, 3);
    auto* form = new TRpt_RegistroICMSForm(control, fm);
    ASSERT_EQ(form->cbo_Periodo->count(), 3);
    EXPECT_TRUE(form->cbo_Periodo->isEnabled());
    // The first part printed from the preview: two pages of March.
    form->PrepareReport();
    // 100 of the exit on day 5 plus the other debit of 99.
    EXPECT_EQ(form->icms().figuras.subTotalDebito, money("199"));
    EXPECT_EQ(form->registro().FolhaInicial, 10);
    // Stands in for a real print: the page count of 2 is handed over as the report would do it,
    // and AfterPrint then writes it to the counter.
    form->registro().ppVarFolhaCalc(2);
    form->AfterPrint();
    EXPECT_EQ(contador(2, 3), 2);

    // The index counts from 0 while the sub-period counts from 1, so index 1 selects "2".
    form->cbo_Periodo->setCurrentIndex(1);
    EXPECT_EQ(form->cbo_Periodo->currentText(), QStringLiteral("2º Decendio"));
    form->PrepareReport();
    TRpt_RegistroICMS& b = form->icms();
    EXPECT_EQ(b.Dc_Periodo(), QStringLiteral("2"));
    // Counts the parameters checked, because the loop would also pass if no query had one.
    int lidas = 0;
    for (const ConsultaICMS& q : b.consultas())
        for (const auto& [nome, valor] : q.parametros)
            if (nome.compare("dc_periodo", Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(valor.toString(), "2") << q.nome.toStdString();
                ++lidas;
            }
    EXPECT_EQ(lidas, 9);  // the six CFOP groups, both totals, the other debits and credits
    const auto& saidas = b.consulta(QStringLiteral("qrySaidaCodF_5")).linhas;
    ASSERT_EQ(saidas.size(), 1u);
    EXPECT_EQ(saidas[0].value("CF_IMPOSTO").toCurrency(), money("200"));
    // The 6.102 exit is from day 25 and belongs to the third part, so this group is empty here.
    EXPECT_TRUE(b.consulta(QStringLiteral("qrySaidaCodF_6")).linhas.empty());
    // the total is the second part's, as its rows
    EXPECT_EQ(b.consulta(QStringLiteral("qrySaidaTotal")).linhas.at(0).value("CF_CONTABIL_CALC").toCurrency(),
              money("2000"));
    EXPECT_EQ(b.consulta(QStringLiteral("qryEntradaCodF_1")).linhas.at(0).value("CF_IMPOSTO").toCurrency(), money("50"));
    EXPECT_EQ(b.consulta(QStringLiteral("qryOutros_Deb_Cre")).linhas.at(0).value("RDC_DESC_DEBITO1").toString(),
              "DO SEGUNDO");
    const FigurasP9& f = b.figuras;
    // 200 + 7 of debits, against 50 of credits and the 25 brought forward, leave 132; the
    // deduction of 3 gives the 129 to pay.
    EXPECT_EQ(f.subTotalDebito, money("207"));
    EXPECT_EQ(f.subTotalCredito, money("50"));
    EXPECT_EQ(f.saldoAnterior, money("25"));
    EXPECT_EQ(f.deducao, money("3"));
    EXPECT_EQ(f.impostoRecolher, money("129"));
    // The first part started at 10 and took 2 pages, so this one starts at 12.
    EXPECT_EQ(form->registro().FolhaInicial, 12);

    // The page counter of March now covers both parts.
    form->registro().ppVarFolhaCalc(2);
    form->AfterPrint();
    // The two pages are added to the 2 already counted; writing over them would leave 2.
    EXPECT_EQ(contador(2, 3), 4);
    EXPECT_TRUE(mensagens.shown().empty());
    form->close();
}

// Quarterly ICMS in February: no period to choose, the book reads "0" and
// its sections print empty.
TEST_F(ApuracaoICMS, QuarterlyBookInFebruaryReadsNothing)
{
    conn().startTransactionIfNone();
    posta(true, 3, 7341, QDate(2024, 2, 10), 1, {{"5.102", kIcms, "1000", "18", "180", "0", "1000"}});
    conn().commitIfActive();
    fm.CalculaApuracao(73, 3, QDate(2024, 2, 1));
    fm.SetSituacaoApuracao(73, 3, QDate(2024, 2, 1), "2");
    // Shows that the exit was assessed and stored, under sub-period "1". The empty sections below
    // therefore come from the book asking for "0" and not from a lack of data.
    EXPECT_EQ(conn().selectOne("select CF_PERIODO from RCF_SAIDA where ID_EMPRESA = 73 and ID_FILIAL = 3").at(0).toString(),
              "1");

    escolhe(3, 2);
    auto* form = new TRpt_RegistroICMSForm(control, fm);
    EXPECT_EQ(form->cbo_Periodo->count(), 0);
    EXPECT_FALSE(form->cbo_Periodo->isEnabled());
    const QString printed = test::tempDir() + QStringLiteral("/trimestral.pdf");
    form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
    form->ppReport1().printer().setOutputFileName(printed);
    form->ppReport1().setShowPrintDialog(false);
    form->PrepareReport();
    TRpt_RegistroICMS& b = form->icms();
    EXPECT_EQ(b.Dc_Periodo(), QStringLiteral("0"));
    for (const char* q : {"qryEntradaCodF_1", "qryEntradaCodF_2", "qryEntradaCodF_3", "qrySaidaCodF_5",
                          "qrySaidaCodF_6", "qrySaidaCodF_7"})
        EXPECT_TRUE(b.consulta(QString::fromLatin1(q)).linhas.empty()) << q;
    // This query still returns one row, with its values NULL, and the exits total returns one row
    // of zero; the CFOP groups return none. Hence at(0) here and empty() above.
    EXPECT_TRUE(b.consulta(QStringLiteral("qryOutros_Deb_Cre")).linhas.at(0).value("RDC_VAL_DEBITO1").isNull());
    EXPECT_EQ(b.consulta(QStringLiteral("qrySaidaTotal")).linhas.at(0).value("CF_CONTABIL_CALC").toCurrency(),
              Currency());
    // With all inputs empty the figures equal a default FigurasP9, down to the last field.
    EXPECT_EQ(b.figuras, FigurasP9{});
    EXPECT_EQ(form->registro().FolhaInicial, 6);

    // Every section prints its header, one empty row and its footer.
    const report::Document doc = form->ppReport1().generate();
    ASSERT_TRUE(form->ppReport1().printOnPrinter(doc));
    const QStringList pages = pdfPages(printed);
    ASSERT_FALSE(pages.isEmpty());
    for (const char* esperado : {"1.000 - DO ESTADO", "2.000 - DE OUTROS ESTADOS", "3.000 - DO EXTERIOR",
                                 "5.000 - PARA O ESTADO", "6.000 - PARA OUTROS ESTADOS", "7.000 - PARA O EXTERIOR"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(esperado))) << esperado;
    // The document of February must not reach the page, neither its code nor its value.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("5.102")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("1.000,00")));
    form->close();
}

TEST_F(ApuracaoICMS, MonthNotAssessedWarnsAndPrintsOn)
{
    mesMensal();
    // Undoes the last step of mesMensal, leaving the stored amounts as they were; the state is the
    // one difference from the monthly test.
    fm.SetSituacaoApuracao(73, 1, QDate(2024, 3, 1), "1");
    escolhe(1, 3);
    auto* form = new TRpt_RegistroICMSForm(control, fm);
    form->PrepareReport();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].kind, core::MessageKind::Warning);
    EXPECT_EQ(mensagens.shown()[0].text,
              QStringLiteral("Mês selecionado não está apurado !\r\nValores poderão sair inválidos."));
    // The warning does not stop the book: the figure is the same 120 as for an assessed month.
    EXPECT_EQ(form->icms().figuras.impostoRecolher, money("120"));
    form->close();
}

// The missing tax is reported twice: once while the form is being created and again when the user
// tries to print, the second time stopping the run.
TEST_F(ApuracaoICMS, RegimeWithoutIcmsTellsAtCreationAndPrintsNothing)
{
    escolhe(4, 3);
    auto* form = new TRpt_RegistroICMSForm(control, fm);
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].kind, core::MessageKind::Error);
    EXPECT_EQ(mensagens.shown()[0].text,
              QStringLiteral("Não foi encontrado o imposto do tipo ICMS na lista de impostos !\n\r"
                             "Verifique no cadastro de regime tributário "));
    // -1 marks a tax the regime does not have. The IPI is still found, so the lookup of one tax
    // does not depend on the others.
    EXPECT_EQ(form->registro().IdImposto, -1);
    EXPECT_EQ(form->icms().IdImpostoIPI, kIpi);
    EXPECT_EQ(form->icms().IdImpostoSubst, -1);
    EXPECT_EQ(form->cbo_Periodo->count(), 0);
    // Drops the message of the creation, so that the count after the click covers the click alone.
    mensagens.clear();
    form->def_btnPrinter->click();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].kind, core::MessageKind::Error);
    EXPECT_EQ(form->ppReport1().lastPreview(), nullptr);
    form->close();
}

TEST_F(ApuracaoICMS, NoNumberingRowPrintsNothing)
{
    mesMensal();
    // Deleted after the month is complete, so the missing numbering is the one thing that can stop
    // the print.
    conn().execute("delete from NUMERO_FISCAL where ID_EMPRESA = 73 and ID_FILIAL = 1");
    escolhe(1, 3);
    auto* form = new TRpt_RegistroICMSForm(control, fm);
    form->def_btnPrinter->click();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text, QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                                                        "Verifique no \"Cadastro de Numeração Fiscal\".\r\n"
        "(Menu Cadastro → \"Numeração dos Livros Fiscais\")"));
    EXPECT_EQ(form->ppReport1().lastPreview(), nullptr);
    form->close();
}

// ---- The text layouts --------------------------------------------------------

// The text of the segment printed at a line and column of a page.
QString celula(const report::TextPrinter& tp, int pagina, int linha, int coluna, report::TextFont* fonte = nullptr)
{
    if (pagina > tp.pages().size()) return QStringLiteral("<none>");
    const report::TextPage& p = tp.pages().at(pagina - 1);
    if (linha > p.lines.size()) return QStringLiteral("<none>");
    // The segment has to start exactly at the column: text that lies inside a longer segment is
    // not found. The font is written only on a match, so the caller's value stays when there is
    // none.
    for (const report::TextSegment& s : p.lines[linha - 1])
        if (s.column == coluna) {
            if (fonte) *fonte = s.font;
            return s.text;
        }
    return QStringLiteral("<none>");
}

// A CFOP row as the rules class hands it over: with its accounting value
// computed (here without IPI or substitution, so the same as the column's).
db::Row cfop(const char* codigo, const char* contabil, const char* base, const char* imposto)
{
    // The exempt amount is NULL and the other amount a stored zero, so a row built here covers
    // both ways of having no value; both columns print blank.
    return db::Row({"ID_CODIGO_FISCAL", "CF_CONTABIL", "CF_BASE", "CF_IMPOSTO", "CF_ISENTAS", "CF_OUTRAS",
                    "CF_CONTABIL_CALC"},
                   {db::Value(QString::fromLatin1(codigo)), db::Value(money(contabil)), db::Value(money(base)),
                    db::Value(money(imposto)), db::Value(), db::Value(Currency()), db::Value(money(contabil))});
}

TextoICMSDados dadosVazios()
{
    // The least a text book needs: heading and month. Rows, totals, figures and taxes stay empty,
    // and each test adds what it looks at.
    TextoICMSDados d;
    d.cabecalho.empresa = 73;
    d.cabecalho.razaoSocial = QStringLiteral("APURACAO DE TESTE LTDA");
    d.cabecalho.folhaInicial = 1;
    d.dataInicial = QDate(2024, 3, 1);
    return d;
}

TEST(TextoICMS, MonthWithoutEntriesPrintsTheGroupsAndTotalsBlank)
{
    // The five value columns of a row without amounts, 32, 19, 14, 19 and 14 wide, with a bar
    // between them. The bar after the last one is a segment of its own.
    const QString vazio = QString(32, u' ') + u'|' + QString(19, u' ') + u'|' + QString(14, u' ') + u'|'
                          + QString(19, u' ') + u'|' + QString(14, u' ');
    report::TextPrinter tp;
    // The page size is set before open, as 88 lines of 80 columns.
    tp.setPageSize(88, 80);
    tp.open();
    EXPECT_EQ(CompoeTextoICMS(tp, LayoutICMS::Sintetico, dadosVazios()), 2);
    report::TextFont fonte = 0;
    EXPECT_EQ(celula(tp, 1, 13, 1), QStringLiteral("|      1.0       |   DO ESTADO  |") + vazio);
    EXPECT_EQ(celula(tp, 1, 14, 1), QStringLiteral("|      2.0       |FORA DO ESTADO|") + vazio);
    EXPECT_EQ(celula(tp, 1, 15, 1, &fonte), QStringLiteral("|      3.0       |   EXTERIOR   |") + vazio);
    // The underline is on the last row above the totals, where it draws the rule that separates
    // them.
    EXPECT_EQ(fonte, report::TextCpi17 | report::TextUnderline);
    EXPECT_EQ(celula(tp, 1, 16, 1), QStringLiteral("|TOTAIS:                        |") + vazio);
    // the exits heading five lines down, its dashes on the sixth
    EXPECT_EQ(celula(tp, 1, 22, 2).trimmed(), QStringLiteral("SAIDAS"));
    EXPECT_EQ(celula(tp, 1, 26, 1), QString(80, u'-'));
    EXPECT_EQ(celula(tp, 1, 27, 1).left(33), QStringLiteral("|      5.0       |   DO ESTADO  |"));
    EXPECT_EQ(celula(tp, 1, 30, 1), QStringLiteral("|TOTAIS:                        |") + vazio);
    // nothing typed: blanks, never "0,00"
    EXPECT_FALSE(tp.segmentDump().contains(QStringLiteral("0,00")));

    // Rows in group 2.x alone: the totals line shows the entries total.
    TextoICMSDados d = dadosVazios();
    d.entradas[1] = {cfop("2.102", "1000", "1000", "120"), cfop("2.949", "50", "0", "0")};
    // Deliberately not the 1,050 of the rows: the totals line must show the 1,800 it is handed and
    // not a sum of its own.
    d.entradaTotal = {cfop("", "1800", "1800", "264")};
    report::TextPrinter tp2;
    tp2.setPageSize(88, 80);
    tp2.open();
    CompoeTextoICMS(tp2, LayoutICMS::Sintetico, d);
    EXPECT_EQ(celula(tp2, 1, 13, 1), QStringLiteral("|      1.0       |   DO ESTADO  |") + vazio);
    EXPECT_EQ(celula(tp2, 1, 14, 1),
              QStringLiteral("|                |     2.102    |                        1.000,00|           1.000,00|"
                             "        120,00|                   |              "));
    // The first 65 characters are the label cells and the accounting value; the cut leaves out the
    // columns whose amounts are zero.
    EXPECT_EQ(celula(tp2, 1, 15, 1).left(65), QStringLiteral("|                |     2.949    |                           50,00"));
    EXPECT_EQ(celula(tp2, 1, 16, 1),
              QStringLiteral("|      2.0       |FORA DO ESTADO|                        1.050,00|           1.000,00|"
                             "        120,00|                   |              "));
    EXPECT_EQ(celula(tp2, 1, 18, 1),
              QStringLiteral("|TOTAIS:                        |                        1.800,00|           1.800,00|"
                             "        264,00|                   |              "));
    // The closing bar is printed separately at column 80.
    EXPECT_EQ(celula(tp2, 1, 18, 80), QStringLiteral("|"));
}

// D 300.00, C 1,000.00, SA 200.00, DED 100.00: lines 011 to 014 print the
// figures the template prints, the deduction on 012.
TEST(TextoICMS, BalancesAreTheTemplateFigures)
{
    // Credits of 1,000 + 200 less debits of 300 leave 900 to carry forward. A deduction counted
    // into that balance would print 1,000 or 800 instead.
    ValoresP9 v;
    v.debitoSaidas = money("300");
    v.creditoEntradas = money("1000");
    v.saldoAnterior = money("200");
    v.deducao = money("100");
    TextoICMSDados d = dadosVazios();
    d.figuras = CalculaFigurasP9(v);
    ASSERT_EQ(d.figuras.saldoCredor, money("900"));
    // Builds the fixed part of a balance line: one letter at the left, the caption filled up to
    // 104 characters, and an empty column of 19 between bars. The amount follows right after it.
    const auto literal = [](char rotulo, const QString& legenda) {
        return (QStringLiteral("|") + QChar::fromLatin1(rotulo) + QStringLiteral(" | ") + legenda).leftJustified(104)
               + u'|' + QString(19, u' ') + u'|';
    };
    struct Caso {
        LayoutICMS layout;
        int primeira;  // line of 011's value
    };
    for (const Caso& k : {Caso{LayoutICMS::Sintetico, 47}, Caso{LayoutICMS::Analitico, 46}}) {
        report::TextPrinter tp;
        tp.open();
        CompoeTextoICMS(tp, k.layout, d);
        const QStringList l{celula(tp, 2, k.primeira, 1), celula(tp, 2, k.primeira + 2, 1),
                            celula(tp, 2, k.primeira + 3, 1), celula(tp, 2, k.primeira + 4, 1)};
        if (k.layout == LayoutICMS::Sintetico) {
            // A zero amount prints as blanks of the full width, so the column keeps its place. In
            // this layout amounts are centred in 11 characters, an odd blank going to the left:
            // 100,00 has three before it and two after.
            EXPECT_EQ(l[0], literal('S', QString()) + QString(11, u' '));
            EXPECT_EQ(l[1], literal('L', QStringLiteral("012-DEDUCOES:")) + QStringLiteral("   100,00  "));
            EXPECT_EQ(l[2], literal('D', QStringLiteral("013-IMPOSTO A RECOLHER:")) + QString(11, u' '));
            EXPECT_EQ(l[3].right(11), QStringLiteral("   900,00  "));
            EXPECT_EQ(celula(tp, 2, 44, 2), QStringLiteral("010-TOTAL ") + QStringLiteral("1.200,00").rightJustified(123));
        } else {
            // The analytic layout has 208 characters before the amount, which is set to the right
            // in 16.
            EXPECT_EQ(l[0].size(), 208 + 16);
            EXPECT_EQ(l[0].right(16), QString(16, u' '));
            EXPECT_EQ(l[1].right(16), QStringLiteral("100,00").rightJustified(16));
            EXPECT_EQ(l[2].right(16), QString(16, u' '));
            EXPECT_EQ(l[3].right(16), QStringLiteral("900,00").rightJustified(16));
        }
    }
}

// A line break typed in the observation prints as a blank, so it cannot
// move the carriage; an analytic list whose last tax lands on line 58
// feeds no blank page after it.
TEST(TextoICMS, ObservationLinesAndTheLastTaxOnLine58)
{
    TextoICMSDados d = dadosVazios();
    // One break of each kind: the pair \r\n becomes a single blank, as does the lone \n.
    d.observacao = QStringLiteral("LINHA UM\r\nLINHA DOIS\nFIM");
    d.impostos = {db::Row({"IM_DESCRICAO", "DESC_PERIODO", "AP_VALOR"},
                          {db::Value(QStringLiteral("ICMS NORMAL")), db::Value(QStringLiteral("Mensal")),
                           db::Value(money("10.25"))})};
    report::TextPrinter s;
    s.open();
    EXPECT_EQ(CompoeTextoICMS(s, LayoutICMS::Sintetico, d), 2);
    EXPECT_EQ(celula(s, 2, 57, 1), QStringLiteral("| OBSERVACOES: LINHA UM LINHA DOIS FIM"));
    // The text fits on the first line, and the second is still printed, without text.
    EXPECT_EQ(celula(s, 2, 58, 1), QStringLiteral("|  "));

    report::TextPrinter a;
    a.open();
    EXPECT_EQ(CompoeTextoICMS(a, LayoutICMS::Analitico, d), 2);
    // The balances and the tax end exactly on the last line of page 2; a page feed after each full
    // page would show up as a third page.
    ASSERT_EQ(a.pages().size(), 2);
    EXPECT_EQ(celula(a, 2, 58, 2).simplified(), QStringLiteral("ICMS NORMAL Mensal 10,25"));
}

// One month printed both ways from the same window: every CFOP row and
// both totals carry the same accounting values on the template's PDF and
// on the text printer (the exits with the IPI charged to a contributor).
TEST_F(ApuracaoICMS, TheTemplateAndTheTextBookGiveTheSameAccountingValues)
{
    mesMensal();
    escolhe(1, 3);
    auto* form = new TRpt_RegistroICMSForm(control, fm);
    const QString pdf = test::tempDir() + QStringLiteral("/raicms-ambos.pdf");
    form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
    form->ppReport1().printer().setOutputFileName(pdf);
    form->ppReport1().setShowPrintDialog(false);
    // The template goes first, straight to the printer and so into the PDF. The same form then
    // prints the text book, with the output sent to a file.
    form->mnuPrinter->trigger();
    form->def_btnPrinter->click();
    form->def_TextPrint.setOutputFile(test::tempDir() + QStringLiteral("/raicms-ambos.prn"));
    form->chkModoTexto->setChecked(true);
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    // value(0) gives an empty text if the PDF has no page, so the comparisons below fail without a
    // crash.
    const QString template_ = pdfPages(pdf).value(0);
    const report::TextPrinter& tp = form->def_TextPrint;
    // The text row of a CFOP (or a totals line) by its first words, its
    // first value column read off.
    const auto textValue = [&tp](const QString& startsWith) {
        for (int line = 1; line <= tp.linesPerPage(); ++line) {
            const QString l = celula(tp, 1, line, 1);
            // The line begins with a bar, so section 0 is empty, 1 and 2 are the two label cells
            // and 3 is the accounting value.
            if (l.startsWith(startsWith)) return l.section(u'|', 3, 3).trimmed();
        }
        return QStringLiteral("<none>");
    };
    struct Case {
        const char* textStart;
        const char* templateText;
        const char* value;
    } const cases[] = {{"|                |     5.102    |", "5.102 ", "1.100,00"},
                       {"|                |     6.102    |", "6.102 ", "2.000,00"},
                       {"|                |     7.101    |", "7.101 ", "700,00"},
                       {"|                |     1.102    |", "1.102 ", nullptr}};
    for (const Case& c : cases) {
        const QString text = textValue(QString::fromLatin1(c.textStart));
        const QString fromTemplate = template_.section(QString::fromLatin1(c.templateText), 1, 1).section(u' ', 0, 0);
        EXPECT_EQ(text, fromTemplate) << c.templateText;
        if (c.value) EXPECT_EQ(text, QString::fromLatin1(c.value)) << c.templateText;
    }
    // The two totals: entries first, then exits, on both.
    QStringList textTotals;
    for (int line = 1; line <= tp.linesPerPage(); ++line)
        if (celula(tp, 1, line, 1).startsWith(QStringLiteral("|TOTAIS:")))
            textTotals << celula(tp, 1, line, 1).section(u'|', 2, 2).trimmed();
    QStringList templateTotals;
    // The piece before the first "TOTAL " holds no total and is dropped.
    for (const QString& part : template_.split(QStringLiteral("TOTAL ")).mid(1)) templateTotals << part.section(u' ', 0, 0);
    EXPECT_EQ(textTotals, (QStringList{"1.800,00", "3.800,00"}));
    // The template's group subtotals come before each total.
    const qsizetype entries = templateTotals.indexOf(QStringLiteral("1.800,00"));
    EXPECT_GE(entries, 0) << templateTotals.join(u' ').toStdString();
    // Searches from the position of the entries total onward, which checks the order of the two as
    // well as their presence.
    EXPECT_GT(templateTotals.indexOf(QStringLiteral("3.800,00"), entries), entries)
        << templateTotals.join(u' ').toStdString();
    form->close();
}

// The fixture month on the text printer through the form: the file the
// printer receives, the dump of both pages, and no counter written.
TEST_F(ApuracaoICMS, TextSyntheticOfTheMonthWithALongObservation)
{
    mesMensal();
    escolhe(1, 3);
    auto* form = new TRpt_RegistroICMSForm(control, fm);
    // 300 characters with blanks: the first cut falls inside a word, the
    // second on a blank
    QString obs = QStringLiteral("OBS ");
    // Each word with its blank takes 10 characters, so 4 + 29 x 10 + 6 makes the 300 asserted
    // below, and the blanks fall at positions 13, 23, 33 and so on.
    for (int i = 0; i < 29; ++i) obs += QStringLiteral("PALAVRA%1 ").arg(i, 2, 10, QLatin1Char('0'));
    obs += QStringLiteral("FIM123");
    ASSERT_EQ(obs.size(), 300);
    form->menObservacao->setPlainText(obs);
    const QString arquivo = test::tempDir() + QStringLiteral("/apuracao.prn");
    form->def_TextPrint.setOutputFile(arquivo);
    form->chkModoTexto->setChecked(true);
    form->mnuPrinter->trigger();
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();

    const report::TextPrinter& tp = form->def_TextPrint;
    EXPECT_EQ(tp.linesPerPage(), 88);
    EXPECT_EQ(tp.columns(), 80);
    ASSERT_EQ(tp.pages().size(), 2);
    EXPECT_EQ(celula(tp, 1, 4, 58), QStringLiteral("    FOLHA/LIVRO :0010/0002"));
    EXPECT_EQ(celula(tp, 2, 4, 58), QStringLiteral("    FOLHA/LIVRO :0011/0002"));
    EXPECT_EQ(celula(tp, 1, 5, 58), QStringLiteral("        MES/ANO :marco/2024"));
    EXPECT_EQ(celula(tp, 1, 6, 1), QStringLiteral("| INSCR.C.N.P.J. :11.222.333/0001-81"));
    EXPECT_EQ(celula(tp, 1, 13, 1).left(33), QStringLiteral("|                |     1.102    |"));
    const QString l57 = celula(tp, 2, 57, 1);
    const QString l58 = celula(tp, 2, 58, 1);
    EXPECT_EQ(l57, QStringLiteral("| OBSERVACOES: ") + obs.left(113));  // up to the blank before the word cut
    // The blank at position 113 ends the first line and is not repeated, so the second starts at
    // 114 and takes positions 114 to 243. The last of these is the blank after PALAVRA23; the
    // remaining 56 characters are not printed.
    EXPECT_EQ(l58, QStringLiteral("| ") + obs.mid(114, 130));         // the next 130, the last a blank
    EXPECT_TRUE(l58.endsWith(QStringLiteral("PALAVRA23 ")));
    EXPECT_FALSE(tp.segmentDump().contains(QStringLiteral("PALAVRA24")));
    EXPECT_FALSE(tp.segmentDump().contains(QStringLiteral("FIM123")));
    // the tax of the month after the balances
    EXPECT_TRUE(celula(tp, 2, 59, 2).contains(QStringLiteral("ICMS NORMAL")));
    // The tax list writes the amount without trailing zeros, 120 and not 120,00, unlike the
    // balances above it.
    EXPECT_TRUE(celula(tp, 2, 59, 2).contains(QStringLiteral(" 120 ")));
    // the figures the template prints: 011 126.00, 012 6.00, 013 120.00
    EXPECT_TRUE(celula(tp, 2, 47, 1).endsWith(QStringLiteral("|   126,00  ")));
    EXPECT_TRUE(celula(tp, 2, 49, 1).endsWith(QStringLiteral("|    6,00   ")));
    EXPECT_TRUE(celula(tp, 2, 50, 1).endsWith(QStringLiteral("|   120,00  ")));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/apuracao_icms_sintetico.dump"));
    TRpt_RegistroICMS& b = form->icms();
    // The text run fills the totals of the book object too, so they can be read after printing.
    EXPECT_EQ(b.TotalDebitos, money("465"));
    EXPECT_EQ(b.TotalCreditos, money("299"));
    EXPECT_EQ(b.SaldoAnterior, money("40"));
    // Counts the pages of this run, 2, and not the last sheet number, which is 11.
    EXPECT_EQ(form->registro().UltimaFolha, 2);

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray escp = f.readAll();
    // The file opens with the ESC/P commands for reset, an advance of an eighth of an inch and the
    // page length. The 88 lines at that advance make 11 inches, so the length has to change with
    // either value.
    EXPECT_TRUE(escp.startsWith(report::escp::initialise + report::escp::advanceEighth + report::escp::pageLength
                                + char(88)));
    // One form feed for each page, the last one included.
    EXPECT_EQ(escp.count('\x0c'), 2);
    EXPECT_TRUE(escp.contains("LIVRO DE REGISTROS DE APURACAO DO ICMS (MENSAL)"));
    EXPECT_EQ(contador(1, 3), -1);
    form->close();
}

// Analytic: page 2 one line higher, so the first of three taxes prints on
// line 58 and the other two on lines 1 and 2 of a page without header.
TEST_F(ApuracaoICMS, TextAnalyticRunsTheTaxListOnToAPageWithoutHeader)
{
    mesMensal();
    fm.GravarApuracao(73, 1, kIpi, QDate(2024, 3, 1), "1", money("100"), Currency());
    fm.GravarApuracao(73, 1, kSubst, QDate(2024, 3, 1), "1", money("1234.5"), Currency());
    escolhe(1, 3);
    auto* form = new TRpt_RegistroICMSForm(control, fm);
    form->menObservacao->setPlainText(QStringLiteral("NADA DISTO SAI NO ANALITICO"));
    form->def_TextPrint.setOutputFile(test::tempDir() + QStringLiteral("/analitico.prn"));
    form->chkModoTexto->setChecked(true);
    form->mnuPrinter->trigger();
    // The same choice that picks the second template picks the analytic layout in text mode.
    form->rgTipoRelItens->button(1)->click();
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();

    const report::TextPrinter& tp = form->def_TextPrint;
    EXPECT_EQ(tp.linesPerPage(), 58);
    EXPECT_EQ(tp.columns(), 132);
    ASSERT_EQ(form->icms().consulta(QStringLiteral("qryValor_Imposto")).linhas.size(), 3u);
    ASSERT_EQ(tp.pages().size(), 3);
    EXPECT_EQ(celula(tp, 1, 4, 89), QStringLiteral("    FOLHA/LIVRO :0010/0002"));
    EXPECT_EQ(celula(tp, 2, 4, 89), QStringLiteral("    FOLHA/LIVRO :0011/0002"));
    EXPECT_EQ(celula(tp, 2, 56, 1), QStringLiteral("| OBSERVACOES:"));
    EXPECT_NE(celula(tp, 2, 58, 2), QStringLiteral("<none>"));
    EXPECT_EQ(celula(tp, 2, 58, 132), QStringLiteral("|"));
    // A page holds all its 58 lines even when few are used, so the size says nothing about the
    // content; the segments counted below do.
    EXPECT_EQ(tp.pages()[2].lines.size(), 58);
    EXPECT_NE(celula(tp, 3, 1, 2), QStringLiteral("<none>"));
    EXPECT_NE(celula(tp, 3, 2, 2), QStringLiteral("<none>"));
    EXPECT_EQ(celula(tp, 3, 3, 1), QStringLiteral("<none>"));
    int segmentos = 0;
    for (const auto& linha : tp.pages()[2].lines) segmentos += linha.size();
    // Each row of the list is made of three segments, so a heading on this page would raise the
    // count above 6.
    EXPECT_EQ(segmentos, 6);  // two rows, no header
    EXPECT_TRUE(tp.segmentDump().contains(QStringLiteral("1234,5")));
    // The observation of this layout is the bare label checked above, whatever was typed in the
    // form.
    EXPECT_FALSE(tp.segmentDump().contains(QStringLiteral("NADA DISTO")));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/apuracao_icms_analitico.dump"));
    EXPECT_EQ(form->registro().UltimaFolha, 3);
    EXPECT_EQ(contador(1, 3), -1);
    form->close();
}

// "3º Decendio": the pages of the two earlier parts come first, and the
// month's counter is left as it was.
TEST_F(ApuracaoICMS, TextOfTheThirdTenDayPartNumbersAfterTheFirstTwo)
{
    // Nothing is posted for this branch here; marking the month as assessed is enough to avoid the
    // warning, and the book prints without amounts.
    fm.SetSituacaoApuracao(73, 2, QDate(2024, 3, 1), "2");
    escolhe(2, 3);
    auto* form = new TRpt_RegistroICMSForm(control, fm);
    ASSERT_EQ(form->cbo_Periodo->count(), 3);
    form->cbo_Periodo->setCurrentIndex(2);
    // on the screen: the text preview of the two pages
    form->chkModoTexto->setChecked(true);
    form->mnuScreen->trigger();
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    const report::TextPrinter& tp = form->def_TextPrint;
    ASSERT_TRUE(tp.lastPreview());
    EXPECT_EQ(tp.lastPreview()->pageCount(), 2);
    ASSERT_EQ(tp.pages().size(), 2);
    EXPECT_EQ(form->icms().Dc_Periodo(), QStringLiteral("3"));
    // 10 + 2 x 2 = 14: two pages are reserved for each earlier part, even though the counter of
    // March is still NULL.
    EXPECT_EQ(celula(tp, 1, 4, 58), QStringLiteral("    FOLHA/LIVRO :0014/0002"));
    EXPECT_EQ(celula(tp, 2, 4, 58), QStringLiteral("    FOLHA/LIVRO :0015/0002"));
    EXPECT_EQ(contador(2, 3), -1);
    EXPECT_EQ(contador(2, 2), 4);
    form->close();
}

// The template path's messages stop or warn the text run the same way.
TEST_F(ApuracaoICMS, TextRunWithBadInput)
{
    mesMensal();
    const QString arquivo = test::tempDir() + QStringLiteral("/falha.prn");
    const auto imprime = [&](int filial) {
        // A file left by the run before would hide a run that prints nothing, so it is removed
        // first and its existence then speaks for this run alone.
        QFile::remove(arquivo);
        escolhe(filial, 3);
        auto* form = new TRpt_RegistroICMSForm(control, fm);
        // Discards what the creation reported; the list returned holds just the messages of the
        // click. It is returned as a copy, so the next clear does not touch it.
        mensagens.clear();
        form->def_TextPrint.setOutputFile(arquivo);
        form->chkModoTexto->setChecked(true);
        form->mnuPrinter->trigger();
        form->def_btnPrinter->click();
        form->close();
        return mensagens.shown();
    };
    // a regime without ICMS: the creation error again, nothing printed
    auto m = imprime(4);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, TRpt_RegistroICMS::ErroSemImposto());
    EXPECT_FALSE(QFile::exists(arquivo));

    // the month not assessed warns and prints on
    fm.SetSituacaoApuracao(73, 1, QDate(2024, 3, 1), "1");
    m = imprime(1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, core::MessageKind::Warning);
    EXPECT_EQ(m[0].text, TRpt_RegistroICMS::AvisoNaoApurado());
    EXPECT_TRUE(QFile::exists(arquivo));

    // Comes after the run that has to print. The state goes back to "2" with it, or the warning
    // about the month could add to the single message expected below.
    conn().execute("delete from NUMERO_FISCAL where ID_EMPRESA = 73 and ID_FILIAL = 1");
    fm.SetSituacaoApuracao(73, 1, QDate(2024, 3, 1), "2");
    // no numbering of the book: nothing printed
    m = imprime(1);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                                        "Verifique no \"Cadastro de Numeração Fiscal\".\r\n"
        "(Menu Cadastro → \"Numeração dos Livros Fiscais\")"));
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace
}  // namespace fiscal::books
