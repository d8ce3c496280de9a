// The accumulated credit book: its figures and carried balance as tables of
// cases, the book over the fixture (tests/data/desktop/books/
// livro_especial_credito.sql) for monthly, ten-day and quarterly ICMS, the
// page numbering of kind 06 written once per print and never by a preview,
// the template previewed and printed to a PDF read back, and bad input.

#include "books/rpt_livro_especial_credito_form.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "listing_test_support.h"
#include "report/preview_window.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>
#include <QToolButton>
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

using report_tests::pdfPages;
using test::money;

// One OUTRO_DEB_CRE row of the table: ESP credit, debit reversal,
// debit and credit reversal, each in a different slot number.
db::Row mesEspecial(const char* credito, const char* estornoDebito, const char* debito, const char* estornoCredito)
{
    // The fifth column has no ESP in its name and stands for an ordinary credit of 99,999. It does
    // not match the DC_ESP_ prefix, so a sum that ignored the prefix would be off by that amount
    // wherever this row is used.
    return db::Row({QStringLiteral("DC_ESP_VAL_CREDITO1"), QStringLiteral("DC_ESP_VAL_ESTORNO_DEBITO2"),
                    QStringLiteral("DC_ESP_VAL_DEBITO3"), QStringLiteral("DC_ESP_VAL_ESTORNO_CREDITO1"),
                    QStringLiteral("DC_VAL_CREDITO1")},
                   {money(credito), money(estornoDebito), money(debito), money(estornoCredito), money("99999")});
}

// Debits are the typed debits plus the credit reversals; credits are the typed credits plus the
// debit reversals. The carried balance joins the credits in the total, and the total is set
// against the debits: a shortfall is owed, a surplus is left over, and equal sides give 0 in both.
// In the second case the debits are 100 + 25 = 125 and the total is 0 + 50 + 10 = 60, so 65 is
// owed.
TEST(FigurasEspeciais, BalancesOfTheMonth)
{
    struct Caso {
        const char* nome;
        const char *creditos, *estornosDebito, *debitos, *estornosCredito, *saldoAnterior;
        const char *d, *c, *total, *devedor, *credor;
    } casos[] = {
        {"credit left", "1000", "0", "300", "0", "200", "300", "1000", "1200", "0", "900"},
        {"reversals count on the other side", "0", "50", "100", "25", "10", "125", "50", "60", "65", "0"},
        {"debit equals credit", "100", "0", "60", "40", "0", "100", "100", "100", "0", "0"},
        {"nothing typed", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // The row spreads its amounts over slots 1, 2 and 3, so reading slot 1 alone would lose
        // the debit reversal and the debit.
        const SlotsEspeciais s = SlotsDe(mesEspecial(k.creditos, k.estornosDebito, k.debitos, k.estornosCredito),
                                         QStringLiteral("DC_ESP_"));
        // The last two arguments are added to give receitaServico, 12.5 + 0.25 = 12.75, whatever
        // the slots hold, even with nothing typed.
        const FigurasP9 f = CalculaFigurasEspeciais(s, money(k.saldoAnterior), money("12.5"), money("0.25"));
        EXPECT_EQ(f.subTotalDebito, money(k.d));
        EXPECT_EQ(f.subTotalCredito, money(k.c));
        EXPECT_EQ(f.saldoAnterior, money(k.saldoAnterior));
        EXPECT_EQ(f.total, money(k.total));
        EXPECT_EQ(f.saldoDevedor, money(k.devedor));
        EXPECT_EQ(f.impostoRecolher, money(k.devedor));
        EXPECT_EQ(f.saldoCredor, money(k.credor));
        EXPECT_EQ(f.receitaServico, money("12.75"));
    }
}

// The credit a month carries forward is the balance the next month brings.
TEST(FigurasEspeciais, CarriedBalanceChainsMonthToMonth)
{
    // The months run from the oldest to the newest, because the floor at 0 applies after each one.
    // In the fourth case 500 - 700 is held at 0 and the next 100 gives 100; adding up the three
    // rows first would give -100.
    struct Caso {
        const char* nome;
        std::vector<db::Row> meses;
        const char* saldo;
    } casos[] = {
        {"no earlier month", {}, "0"},
        {"200 then credits 1000 and debits 300",
         {mesEspecial("200", "0", "0", "0"), mesEspecial("1000", "0", "300", "0")}, "900"},
        {"a negative month stops at 0", {mesEspecial("500", "0", "0", "0"), mesEspecial("0", "0", "700", "0")}, "0"},
        {"and the next starts from 0",
         {mesEspecial("500", "0", "0", "0"), mesEspecial("0", "0", "700", "0"), mesEspecial("100", "0", "0", "0")},
         "100"},
        {"reversals", {mesEspecial("0", "80", "0", "30")}, "50"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        EXPECT_EQ(SaldoAnteriorEspecial(k.meses), money(k.saldo));
    }
    // The same amounts go through the monthly figures: 200 brought forward + 1000 - 300 = 900,
    // which must equal the balance chained from casos[1]. The index ties this check to the second
    // case, so a case inserted before it would break the pairing.
    const FigurasP9 mes = CalculaFigurasEspeciais({money("1000"), {}, money("300"), {}}, money("200"), {}, {});
    EXPECT_EQ(mes.saldoCredor, SaldoAnteriorEspecial(casos[1].meses));
    // The limit is the first day of the month before the book's, and for January that means
    // stepping back into December of the previous year.
    EXPECT_EQ(LimiteSaldoAnterior(QDate(2024, 1, 1)), QDate(2023, 12, 1));
    EXPECT_EQ(LimiteSaldoAnterior(QDate(2024, 4, 1)), QDate(2024, 3, 1));
}

// ---- The book over the fixture ------------------------------------------

const int kIcms = 1271;

// The branch decides the regime a test runs under: branch 1 is monthly, branch 2 has ten-day
// parts, branch 3 is quarterly and branch 4 has no ICMS. Tests pick one through abre, drive the
// form as a user would, and read the result from the book, the stored page counters, the PDF or
// the recorded messages.
class LivroEspecial : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 127;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        // The connection has to be open before the fixture SQL runs through conn().
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/livro_especial_credito.sql"));
        reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
        QDir().mkpath(reports);
        QFile::copy(QStringLiteral(BOOK_TEMPLATES "/LivroEspCredito.rtm"), reports + QStringLiteral("LivroEspCredito.rtm"));
        control.reportsFolder = reports;
        // Status "2" marks January to April of branches 1 to 3 as assessed, which keeps the
        // not-assessed warning out of the tests that expect no message. BadInput sets one month
        // back to "1" to get it.
        for (int filial = 1; filial <= 3; ++filial)
            for (int mes = 1; mes <= 4; ++mes) fm.SetSituacaoApuracao(127, filial, QDate(2024, mes, 1), "2");
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        // Deferred deletes wait for an event loop, and no test here runs one. Sending them now
        // destroys the closed windows while control, data and fm, which the forms were built on,
        // still exist; the fixture's members go after TearDown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    db::Connection& conn() { return data.database(); }

    TRpt_LivroEspecialCreditoForm* abre(int filial, int mes)
    {
        // Branch and month go into control first, since LoadCurrentRegime takes no arguments, and
        // the form is built after the regime is loaded. Its period list is ready when the
        // constructor returns. Nothing here deletes the form: the tests end it with close().
        control.branch = filial;
        control.month = mes;
        fm.LoadCurrentRegime();
        return new TRpt_LivroEspecialCreditoForm(control, fm);
    }

    int contador(int filial, int mes)
    {
        // The padded month gives LV_MES_03 for March. A column name cannot be a bound parameter,
        // so it is put into the text while the branch is bound. The result -1 stands for NULL, a
        // month with no count written, and keeps it apart from a stored 0.
        const db::Value v = conn()
                                .selectOne(QStringLiteral("select LV_MES_%1 from NUMERO_FISCAL where ID_EMPRESA = 127 "
                                                          "and ID_FILIAL = :F and ID_LIVRO = 6")
                                               .arg(mes, 2, 10, QLatin1Char('0')),
                                           {{"F", filial}})
                                .at(0);
        return v.isNull() ? -1 : v.toInt();
    }

    static std::vector<QString> codigos(const ConsultaICMS& q)
    {
        // Row order is not what these tests check, so the codes are sorted before they are
        // compared.
        std::vector<QString> l;
        for (const db::Row& r : q.linhas) l.push_back(r.value("ID_CODIGO_FISCAL").toString());
        std::sort(l.begin(), l.end());
        return l;
    }

    // Members are built in the order they are declared: data needs control, fm needs both, and
    // presenter needs mensagens. Moving one above what it takes would hand it an object not yet
    // constructed.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages mensagens;
    // While this object lives, message boxes are recorded in mensagens instead of waiting for a
    // user, so a click that warns comes back to the test.
    core::ScopedMessagePresenter presenter{mensagens};
    QString reports;
};

TEST_F(LivroEspecial, MonthlyBookReadsTransfersSlotsAndCarriedBalance)
{
    auto* form = abre(1, 3);
    EXPECT_EQ(form->objectName(), QStringLiteral("TRpt_LivroEspecialCredito"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Livro Especial de Créditos Acumulados"));
    EXPECT_EQ(form->def_labComentario->text(), QStringLiteral("Livro Especial de Créditos Acumulados"));
    EXPECT_EQ(form->def_GroupBoxMes->title(), QStringLiteral("Mês/Período"));
    EXPECT_TRUE(form->def_GroupBoxMesFinal->isHidden());
    EXPECT_TRUE(form->rgTipoRel->isHidden());
    EXPECT_TRUE(form->chkModoTexto->isHidden());
    EXPECT_EQ(form->rgTipoRelItens->checkedId(), 0);
    ASSERT_EQ(form->cbo_Periodo->count(), 1);
    // A monthly regime leaves a single period, so there is nothing to choose, and the book uses
    // "1".
    EXPECT_FALSE(form->cbo_Periodo->isEnabled());
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("LivroEspCredito.rtm"));

    form->PrepareReport();
    EXPECT_TRUE(mensagens.shown().empty());
    TRpt_LivroEspecialCredito& b = form->livro();
    EXPECT_EQ(b.memRegistroICMS.names(), TRpt_LivroEspecialCredito::camposRegistroICMS());
    EXPECT_EQ(b.memRegistroICMS.value("Dc_Periodo").toString(), QStringLiteral("1"));
    EXPECT_EQ(b.memRegistroICMS.value("Id_Imposto").toInt(), kIcms);
    ASSERT_EQ(b.consultas().size(), 11u);
    // The return type is written out because a plain lambda would return a copy. The reference
    // outros below points into the result, and would dangle if that were a temporary.
    const auto q = [&b](const char* n) -> const ConsultaICMS& { return b.consulta(QString::fromLatin1(n)); };
    EXPECT_EQ(codigos(q("qryEntradaCodF_1")), std::vector<QString>{"1.601"});  // 1.102 stays out
    EXPECT_EQ(codigos(q("qryEntradaCodF_2")), std::vector<QString>{"2.601"});
    EXPECT_TRUE(q("qryEntradaCodF_3").linhas.empty());
    EXPECT_EQ(codigos(q("qrySaidaCodF_5")), std::vector<QString>{"5.601"});  // 5.102 stays out
    EXPECT_EQ(codigos(q("qrySaidaCodF_6")), std::vector<QString>{"6.602"});
    EXPECT_EQ(q("qryEntradaTotal").linhas.at(0).value("CF_CONTABIL").toCurrency(), money("400"));
    EXPECT_EQ(q("qrySaidaTotal").linhas.at(0).value("CF_OUTRAS").toCurrency(), money("200"));
    const db::Row& outros = q("qryOutros_Deb_Cre").linhas.at(0);
    EXPECT_EQ(outros.size(), 52);
    EXPECT_EQ(outros.value("RDC_ESP_DESC_CREDITO1").toString(), QStringLiteral("CRÉDITO DE MARÇO"));
    // January 500, February -700 stops at 0; March's own row is not carried.
    EXPECT_EQ(b.mesesAnteriores.size(), 2u);
    const FigurasP9& f = b.figuras;
    EXPECT_EQ(f.saldoAnterior, Currency());
    EXPECT_EQ(f.subTotalCredito, money("100"));  // the ordinary 9,999.00 stays out
    EXPECT_EQ(f.subTotalDebito, Currency());
    EXPECT_EQ(f.saldoCredor, money("100"));
    EXPECT_EQ(form->registro().FolhaInicial, 6);
    EXPECT_EQ(form->registro().NumeroLivro, 4);
    form->close();

    // April has three earlier months: 500, then 0 after the -700, then March's 100. With no
    // credits of its own, April shows that 100 both as the carried balance and as the total.
    form = abre(1, 4);
    form->PrepareReport();
    EXPECT_EQ(form->livro().mesesAnteriores.size(), 3u);
    EXPECT_EQ(form->livro().figuras.saldoAnterior, money("100"));
    EXPECT_EQ(form->livro().figuras.total, money("100"));
    EXPECT_EQ(form->livro().SaldoAnteriorCalc(), money("100"));
    EXPECT_EQ(form->livro().SaldoAnterior, money("100"));
    form->close();
}

TEST_F(LivroEspecial, SecondTenDayPartReadsOnlyItsOwnSubPeriod)
{
    auto* form = abre(2, 3);
    ASSERT_EQ(form->cbo_Periodo->count(), 3);
    // List positions start at 0, so position 1 is the second part, which the queries receive as
    // "2".
    form->cbo_Periodo->setCurrentIndex(1);
    EXPECT_EQ(form->cbo_Periodo->currentText(), QStringLiteral("2º Decendio"));
    form->PrepareReport();
    TRpt_LivroEspecialCredito& b = form->livro();
    EXPECT_EQ(b.Dc_Periodo(), QStringLiteral("2"));
    // The period is checked wherever a query takes it as a parameter, in upper or lower case. A
    // query without that parameter passes.
    for (const ConsultaICMS& q : b.consultas())
        for (const auto& [nome, valor] : q.parametros)
            if (nome.compare("dc_periodo", Qt::CaseInsensitive) == 0) EXPECT_EQ(valor.toString(), "2") << q.nome.toStdString();
    EXPECT_EQ(codigos(b.consulta("qryEntradaCodF_1")), std::vector<QString>{"1.602"});
    EXPECT_EQ(b.figuras.subTotalCredito, money("7"));
    EXPECT_EQ(b.figuras.subTotalDebito, Currency());
    EXPECT_EQ(b.figuras.saldoAnterior, money("40"));  // February's first part (1,000.00) stays out
    // 40 brought forward + 7 of credit - 0 of debit = 47.
    EXPECT_EQ(b.figuras.saldoCredor, money("47"));
    EXPECT_EQ(form->registro().FolhaInicial, 6);  // no pages for the first part
    form->close();
}

TEST_F(LivroEspecial, QuarterlyMonthClosingNoQuarterReadsSubPeriodZero)
{
    // February is the middle month of a quarter, so no period ends in it. The list stays empty and
    // the book falls back to "0", for which the fixture gives no transfers and no carried balance.
    auto* form = abre(3, 2);
    EXPECT_EQ(form->cbo_Periodo->count(), 0);
    form->PrepareReport();
    TRpt_LivroEspecialCredito& b = form->livro();
    EXPECT_EQ(b.memRegistroICMS.value("Dc_Periodo").toString(), QStringLiteral("0"));
    for (const char* n : {"qryEntradaCodF_1", "qryEntradaCodF_2", "qryEntradaCodF_3", "qrySaidaCodF_5",
                          "qrySaidaCodF_6", "qrySaidaCodF_7"})
        EXPECT_TRUE(b.consulta(QString::fromLatin1(n)).linhas.empty()) << n;
    EXPECT_TRUE(b.mesesAnteriores.empty());  // January's row is of sub-period 1
    EXPECT_EQ(b.figuras, FigurasP9{});
    form->close();
}

// Preview: nothing stored. The print from the preview: the two pages in
// March's counter, once; the PDF shows the book page and the figures.
TEST_F(LivroEspecial, PreviewStoresNothingAndItsPrintStoresThePagesOnce)
{
    auto* form = abre(1, 3);
    const QString printed = test::tempDir() + QStringLiteral("/especial.pdf");
    form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
    form->ppReport1().printer().setOutputFileName(printed);
    // The print dialog would wait for a user, so it is turned off before the preview's print
    // button is clicked.
    form->ppReport1().setShowPrintDialog(false);
    // The menu entry chooses the destination and the button runs the report, so the entry has to
    // come first.
    form->mnuScreen->trigger();
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    QPointer<report::PreviewWindow> preview = form->ppReport1().lastPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pageCount(), 2);
    EXPECT_EQ(contador(1, 3), -1);
    // The preview leaves its count here as a month and a number of pages, while the March column
    // is still NULL. The print button of the preview then stores it, taking the column from NULL
    // to 2.
    ASSERT_EQ(form->paginasPendentes.size(), 1u);
    EXPECT_EQ(form->paginasPendentes[0].mes, 3);
    EXPECT_EQ(form->paginasPendentes[0].paginas, 2);
    preview->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
    EXPECT_EQ(contador(1, 3), 2);
    EXPECT_EQ(contador(1, 2), 2);
    EXPECT_EQ(contador(1, 4), -1);

    const QStringList paginas = pdfPages(printed);
    // The checks below index both pages, so a wrong page count has to stop the test here.
    ASSERT_EQ(paginas.size(), 2);
    for (const char* esperado : {"LIVRO ESPECIAL DE CRÉDITOS ACUMULADOS", "FOLHA: 0006", "FOLHA Nº: 0006",
                                 "CREDITOS ACUMULADOS LTDA", "1.601", "321,45", "6.602", "TOTAL 400,00"})
        EXPECT_TRUE(paginas[0].contains(QString::fromUtf8(esperado))) << esperado << "\n" << paginas[0].toStdString();
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("1.102")));
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("5.102")));
    // Numbering starts at FolhaInicial, 6, which makes the second page 0007. Its figures follow
    // from a credit of 100, no debit and nothing carried: total 100, tax 0, and 100 to carry
    // forward.
    for (const char* esperado : {"FOLHA: 0007", "CRÉDITO DE MARÇO 100,00", "008 Subtotal 100,00",
                                 "009 Saldo credor acumulado dos meses anteriores 0,00", "010 Total 100,00",
                                 "013 Imposto a recolher 0,00",
                                 "014 Saldo credor (crédito menos débito) a transportar para o mês seguinte 100,00"})
        EXPECT_TRUE(paginas[1].contains(QString::fromUtf8(esperado))) << esperado << "\n" << paginas[1].toStdString();
    preview->close();
    form->close();
}

// Straight to the printer the band writes as it prints; a band printing
// twice on one page stores a real 0.
TEST_F(LivroEspecial, PrinterWritesThePagesAndASecondBandOnThePageStoresZero)
{
    auto* form = abre(1, 3);
    form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
    form->ppReport1().printer().setOutputFileName(test::tempDir() + QStringLiteral("/direto.pdf"));
    form->ppReport1().setShowPrintDialog(false);
    form->mnuPrinter->trigger();
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(contador(1, 3), 2);
    EXPECT_TRUE(form->paginasPendentes.empty());

    form->PrepareReport();
    // No print run sets the device this time, so it is set by hand: for the printer the handler
    // writes to the table, while a preview leaves its pages pending.
    form->ppReport1().setDeviceType(report::deviceTypeName(report::Device::Printer));
    // The first call for page 1 replaces the 2 left by the print with 1. The second call for the
    // same page stores 0, which contador tells apart from NULL.
    form->ppDetailBand12AfterPrint(1);
    EXPECT_EQ(contador(1, 3), 1);
    form->ppDetailBand12AfterPrint(1);
    EXPECT_EQ(contador(1, 3), 0);
    form->close();
}

// Without ICMS: the error, nothing to print; a month not assessed warns and
// prints; no numbering row stops the print; a failed write-back is told
// and the print goes on.
TEST_F(LivroEspecial, BadInput)
{
    // The form reports the missing tax while it is being opened, before any button is clicked.
    auto* semImposto = abre(4, 3);
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text,
              QStringLiteral("Não foi encontrado o imposto do tipo ICMS na lista de impostos !\n\r"
                             "Verifique no cadastro de regime tributário "));
    EXPECT_EQ(semImposto->cbo_Periodo->count(), 0);
    // Old messages are cleared first, so the list holds just this run's. It is returned by value,
    // and m therefore survives a later clear().
    const auto visualiza = [&](TRpt_LivroEspecialCreditoForm* form) {
        mensagens.clear();
        form->mnuScreen->trigger();
        form->def_btnPrinter->click();
        return mensagens.shown();
    };
    auto m = visualiza(semImposto);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, TRpt_LivroEspecialCredito::ErroSemImposto());
    EXPECT_FALSE(semImposto->ppReport1().lastPreview());
    semImposto->close();

    fm.SetSituacaoApuracao(127, 1, QDate(2024, 3, 1), "1");
    auto* form = abre(1, 3);
    form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
    form->ppReport1().printer().setOutputFileName(test::tempDir() + QStringLiteral("/falha.pdf"));
    form->ppReport1().setShowPrintDialog(false);
    m = visualiza(form);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("Mês selecionado não está apurado !\r\nValores poderão sair inválidos."));
    QPointer<report::PreviewWindow> preview = form->ppReport1().lastPreview();
    ASSERT_TRUE(preview);
    // The numbering row goes away before the print from the preview.
    conn().execute("delete from NUMERO_FISCAL where ID_EMPRESA = 127 and ID_FILIAL = 1 and ID_LIVRO = 6");
    mensagens.clear();
    // The preview already has its pages, so the print can go ahead, but storing the count finds no
    // numbering row. The message reports that, and the PDF checked below shows the print was still
    // made.
    preview->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text, QStringLiteral("Não foi encontrada a configuração para este livro!\rAno: 2024."));
    EXPECT_TRUE(QFile::exists(test::tempDir() + QStringLiteral("/falha.pdf")));
    preview->close();

    // The form was opened while the row existed, yet this run stops, so the numbering is looked up
    // again for the run. The not-assessed warning comes first and the missing numbering second.
    m = visualiza(form);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].text, QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                                        "Verifique no \"Cadastro de Numeração Fiscal\".\r\n"
        "(Menu Cadastro → \"Numeração dos Livros Fiscais\")"));
    // lastPreview() may be null or still the earlier window, and both pass. A different window
    // would mean that the stopped run had opened one.
    EXPECT_FALSE(form->ppReport1().lastPreview() && form->ppReport1().lastPreview() != preview);
    form->close();
}

}  // namespace
}  // namespace fiscal::books
