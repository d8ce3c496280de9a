// The assessment book of ICMS under substitution: the balances of lines
// 010 to 014 as a table of cases, the book over the rows the monthly
// assessment leaves by state (tests/data/desktop/books/apuracao_subst_ipi.sql),
// its template previewed and printed with the page counter of kind 04, and
// both text layouts as golden dumps of fixture sub-periods.

#include "books/rpt_apuracao_subst_form.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "listing_test_support.h"
#include "report/preview_window.h"
#include "report/text_printer.h"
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
#include <memory>
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

using report_tests::pdfPages;
using test::money;

// ---- The balances -------------------------------------------------------

ValoresP9 dcs(const char* debito, const char* credito, const char* saldo)
{
    // Fills the debits of the exits, the credits of the entries and the previous balance, and
    // leaves the other components at their defaults, so a case's result follows from these three
    // numbers alone.
    ValoresP9 v;
    v.debitoSaidas = money(debito);
    v.creditoEntradas = money(credito);
    v.saldoAnterior = money(saldo);
    return v;
}

TEST(FigurasSUBST, BalancesWithoutDeduction)
{
    // The t-fields carry the number of the book's line they expect: 010 the total, 011 the debit
    // balance and 014 the credit balance.
    struct Caso {
        const char* nome;
        ValoresP9 valores;
        const char *t010, *t011, *t014;
    } const casos[] = {
        {"debit balance", dcs("1000", "400", "100"), "500", "500", "0"},
        {"credit balance", dcs("300", "400", "100"), "500", "0", "200"},
        {"debits equal credits and balance", dcs("500", "400", "100"), "500", "0", "0"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const FigurasP9 f = CalculaFigurasP9(k.valores);
        EXPECT_EQ(f.total, money(k.t010));
        EXPECT_EQ(f.saldoDevedor, money(k.t011));
        EXPECT_EQ(f.impostoRecolher, money(k.t011));  // 013 = 011: no deduction
        EXPECT_EQ(f.saldoCredor, money(k.t014));
    }
}

// ---- The text layouts, pure ---------------------------------------------

QString celula(const report::TextPrinter& tp, int pagina, int linha, int coluna, report::TextFont* fonte = nullptr)
{
    if (pagina > tp.pages().size()) return QStringLiteral("<none>");
    const report::TextPage& p = tp.pages().at(pagina - 1);
    if (linha > p.lines.size()) return QStringLiteral("<none>");
    // The column must be the one where a segment starts; text in the middle of a segment is not
    // found. The first match wins, and fonte is written only then.
    for (const report::TextSegment& s : p.lines[linha - 1])
        if (s.column == coluna) {
            if (fonte) *fonte = s.font;
            return s.text;
        }
    return QStringLiteral("<none>");
}

db::Row estado(const char* uf, const char* contabil, const char* base, const char* imposto)
{
    // Names and values pair up by position, and the parameters come in another order than the
    // columns: contabil goes last. AP_ISENTAS is null and AP_OUTRAS is zero, so one row checks
    // that both print as blanks.
    return db::Row({"ID_UF", "AP_BASE", "AP_IMPOSTO", "AP_ISENTAS", "AP_OUTRAS", "AP_VALOR_CONTABIL"},
                   {db::Value(QString::fromLatin1(uf)), db::Value(money(base)), db::Value(money(imposto)), db::Value(),
                    db::Value(Currency()), db::Value(money(contabil))});
}

TextoSUBSTDados dadosVazios()
{
    // The least a page heading needs, with no rows, totals or figures; the caller adds what its
    // case is about.
    TextoSUBSTDados d;
    d.cabecalho.empresa = 78;
    d.cabecalho.razaoSocial = QStringLiteral("SUBSTITUICAO E IPI LTDA");
    d.cabecalho.folhaInicial = 1;
    d.dataInicial = QDate(2024, 3, 1);
    return d;
}

// No entries: their totals line is blank, the exits below keep their own
// states; debits equal to credits plus balance leave 011, 013 and 014
// blank, never "0,00".
TEST(TextoSUBST, EntriesWithoutRowsAndBalancesAtZero)
{
    TextoSUBSTDados d = dadosVazios();
    d.saidas = {estado("SP", "500", "500", "90"), estado("BA", "260", "250", "30")};
    // The totals are given as a row of their own, here added by hand: 500 + 260 = 760, 500 + 250 =
    // 750 and 90 + 30 = 120. Its state is left empty.
    d.saidaTotal = {estado("", "760", "750", "120")};
    // Debits of 120 against 20 of credits plus 100 of balance leave nothing owed and nothing in
    // credit.
    d.valores = dcs("120", "20", "100");
    d.figuras = CalculaFigurasP9(d.valores);
    report::TextPrinter tp;
    tp.setPageSize(66, 80);
    tp.open();
    // The return value is the number of pages composed: the states on the first, the summary of
    // debits and credits on the second.
    EXPECT_EQ(CompoeTextoSUBST(tp, LayoutSUBST::Sintetico, d), 2);
    report::TextFont fonte = 0;
    // A rule drawn as 79 underlined blanks, so both the text and the font have to be checked;
    // blanks without the underline would print nothing.
    EXPECT_EQ(celula(tp, 1, 13, 1, &fonte), QString(79, u' '));
    EXPECT_EQ(fonte, report::TextUnderline);
    // The blank totals line keeps its vertical bars: cells of 34, 19, 14, 20 and 17 spaces after
    // the label.
    const QString totalVazio = QStringLiteral("|TOTAIS:                   |") + QString(34, u' ') + u'|' + QString(19, u' ')
                               + u'|' + QString(14, u' ') + u'|' + QString(20, u' ') + u'|' + QString(17, u' ');
    EXPECT_EQ(celula(tp, 1, 14, 1), totalVazio);
    // the exits heading five lines under the last row, the rule on its sixth
    EXPECT_EQ(celula(tp, 1, 18, 2), QString(78, u' '));
    EXPECT_EQ(celula(tp, 1, 19, 2).trimmed(), QStringLiteral("SAIDAS"));
    EXPECT_EQ(celula(tp, 1, 23, 1), QString(80, u'-'));
    // The segment is wider than the 80 columns of the page, so it depends on a narrower font to
    // fit. The last two cells are the null and the zero of the row, both blank.
    EXPECT_EQ(celula(tp, 1, 24, 1),
              QStringLiteral("|             |            |       SP      |            500,00|             500,00|"
                             "         90,00|                    |                 "));
    // Cuts out the state's cell. The two cells before it take 13 and 12 characters, which with
    // three bars makes 28, and the cell itself is 15 wide.
    EXPECT_EQ(celula(tp, 1, 25, 1).mid(28, 15), QStringLiteral("       BA      "));
    EXPECT_EQ(celula(tp, 1, 27, 1),
              QStringLiteral("|TOTAIS:                   |                            760,00|             750,00|"
                             "        120,00|                    |                "));
    // page 2: 011, 013 and 014 blank
    const auto linha = [](QChar letra, const QString& rotulo) {
        // Builds a summary row up to the place of the amount: margin letter, label padded to 99
        // characters and an empty cell of 19. The tests append the ten blanks expected for the
        // amount.
        return QStringLiteral("|") + letra + QStringLiteral(" | ") + rotulo.leftJustified(99) + u'|' + QString(19, u' ')
               + u'|';
    };
    EXPECT_EQ(celula(tp, 2, 45, 1), linha(u'S', QString()) + QString(10, u' '));
    EXPECT_EQ(celula(tp, 2, 48, 1), linha(u'D', QStringLiteral("013-IMPOSTO A RECOLHER:")) + QString(10, u' '));
    EXPECT_EQ(celula(tp, 2, 49, 1).right(10), QString(10, u' '));
    EXPECT_EQ(celula(tp, 2, 42, 2), QStringLiteral("010-TOTAL ") + QStringLiteral("120,00").rightJustified(124));
    // The leading space matters: amounts such as "500,00" also contain "0,00", but a lone zero has
    // a blank before it.
    EXPECT_FALSE(tp.segmentDump().contains(QStringLiteral(" 0,00")));
}

// ---- The book over the fixture ------------------------------------------

const int kSubst = 9780;

// Company 78 on a fresh fixture for each test. Its branches cover the different regimes: 1 is
// monthly, 2 has ten-day parts, 3 is quarterly and 4 lacks the tax. A test prepares its month,
// calls escolhe and then creates the form, in that order.
class ApuracaoSUBST : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 78;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        // The connection has to be open before the fixture script below can run on it.
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/apuracao_subst_ipi.sql"));
        reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
        QDir().mkpath(reports);
        // One template for each choice of rgTipoRelItens. QFile::copy does not overwrite, so a
        // file already in the folder stays as it is.
        for (const char* nome : {"RegSUBSTP9.rtm", "RegSUBSTP92.rtm"})
            QFile::copy(QStringLiteral(BOOK_TEMPLATES "/") + QString::fromLatin1(nome), reports + QString::fromLatin1(nome));
        // The path ends in a slash because the expected template file is this folder and the name
        // simply joined.
        control.reportsFolder = reports;
    }

    void TearDown() override
    {
        // Closes windows that a failed assertion left open, since the test then returned before
        // its own close.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        // Objects waiting for deferred deletion normally go when an event loop runs, and none runs
        // here. Sending these events now deletes such forms while control, data and fm, which they
        // were given, still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    db::Connection& conn() { return data.database(); }

    // Branch 1, March: exits 960.00 of tax, entries 276.00; another debit of
    // 30.00, credit reversals of 5.00, 7.00 and 9.00, another credit of
    // 20.00 and a debit reversal of 15.00; February left a credit of 100.00.
    // D 1,011.00, C 311.00, SA 100.00: 600.00 to pay.
    void mesMensal()
    {
        const QDate marco(2024, 3, 1);
        // Stored under February because the book of March takes its previous balance from the
        // month before. The 100 is the credit carried over, the saldoAnterior of the figures.
        fm.GravarApuracao(78, 1, kSubst, QDate(2024, 2, 1), "1", Currency(), money("100"));
        // Joins a transaction that may already be open; the commit after the procedure then ends
        // it in either case, before a form reads the data.
        conn().startTransactionIfNone();
        // The amounts add up to the book's totals: 960 + 30 + 5 + 7 + 9 = 1,011 of debits and 276
        // + 20 + 15 = 311 of credits. The debit reversal sits in the second slot with the first
        // one empty, and some texts have accents, which the text layout prints without.
        conn().executeProcedure(
            "SP_OUTRO_DEB_CRE",
            {{"PID_EMPRESA", 78}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", kSubst}, {"PDC_PERIODO", "1"},
             {"PDC_EXERCICIO", marco}, {"PDC_DESC_DEBITO1", "DIFERENÇA DE ALÍQUOTA"}, {"PDC_VAL_DEBITO1", money("30")},
             {"PDC_DESC_ESTORNO_CREDITO1", "ESTORNO CRÉDITO UM"}, {"PDC_VAL_ESTORNO_CREDITO1", money("5")},
             {"PDC_DESC_ESTORNO_CREDITO2", "ESTORNO CREDITO DOIS"}, {"PDC_VAL_ESTORNO_CREDITO2", money("7")},
             {"PDC_DESC_ESTORNO_CREDITO3", "ESTORNO CREDITO TRES"}, {"PDC_VAL_ESTORNO_CREDITO3", money("9")},
             {"PDC_DESC_CREDITO1", "CRÉDITO PRESUMIDO"}, {"PDC_VAL_CREDITO1", money("20")},
             {"PDC_DESC_ESTORNO_DEBITO2", "ESTORNO DEBITO"}, {"PDC_VAL_ESTORNO_DEBITO2", money("15")}});
        conn().commitIfActive();
        // "2" marks the month as assessed. With "1" the print would first show the warning tested
        // in BadInput, and tests that expect no message would fail.
        fm.SetSituacaoApuracao(78, 1, marco, "2");
    }

    // Must run before a form is created: the regime of this branch and month decides the tax and
    // the sub-periods the form offers.
    void escolhe(int filial, int mes)
    {
        control.branch = filial;
        control.month = mes;
        fm.LoadCurrentRegime();
    }

    int contador(int filial, int mes)
    {
        // A column name cannot be a bound parameter, so the month is put into the text, padded to
        // two digits: 3 gives LV_MES_03. The branch is bound as usual.
        const db::Value v = conn()
                                .selectOne(QStringLiteral("select LV_MES_%1 from NUMERO_FISCAL where ID_EMPRESA = 78 "
                                                          "and ID_FILIAL = :F and ID_LIVRO = 4")
                                               .arg(mes, 2, 10, QLatin1Char('0')),
                                           {{"F", filial}})
                                .at(0);
        // A counter never written is null and becomes -1, which keeps it apart from a stored zero.
        return v.isNull() ? -1 : v.toInt();
    }

    // The order of these members matters: data is built from control, and fm from both, while
    // presenter refers to mensagens. C++ builds them in this order and destroys them in reverse.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages mensagens;
    core::ScopedMessagePresenter presenter{mensagens};
    QString reports;
};

TEST_F(ApuracaoSUBST, MonthlyBookReadsTheStatesAndTheFigures)
{
    mesMensal();
    escolhe(1, 3);
    // Created with new and ended by close() at the end of the test, with no delete of its own.
    auto* form = new TRpt_RegistroSUBSTForm(control, fm);
    EXPECT_EQ(form->objectName(), QStringLiteral("TRpt_RegistroSUBST"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Registro de ICMS SUBSTITUIDO"));
    EXPECT_EQ(form->def_labComentario->text(), QStringLiteral("Livro de Apuração do ICMS SUBSTITUIDO Modelo P9"));
    EXPECT_EQ(form->def_GroupBoxMes->title(), QStringLiteral("Mês/Período"));
    EXPECT_TRUE(form->def_GroupBoxMesFinal->isHidden());
    EXPECT_FALSE(form->chkModoTexto->isHidden());
    // A monthly regime has one sub-period, so the box shows it but is disabled.
    ASSERT_EQ(form->cbo_Periodo->count(), 1);
    EXPECT_EQ(form->cbo_Periodo->currentText(), QStringLiteral("Mensal"));
    EXPECT_FALSE(form->cbo_Periodo->isEnabled());
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegSUBSTP9.rtm"));
    // The choice of layout changes the template at once, before a report is prepared; going back
    // to button 0 restores the first one for the rest of the test.
    form->rgTipoRelItens->button(1)->click();
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegSUBSTP92.rtm"));
    form->rgTipoRelItens->button(0)->click();
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegSUBSTP9.rtm"));

    form->PrepareReport();
    EXPECT_TRUE(mensagens.shown().empty());
    TRpt_RegistroSUBST& b = form->subst();
    // memRegistroICMS holds the tax, sub-period, dates and regime chosen on the form. March as
    // working month gives the 1st and the 31st as its limits.
    EXPECT_EQ(b.memRegistroICMS.names(), TRpt_RegistroSUBST::camposRegistroICMS());
    EXPECT_TRUE(b.memRegistroICMS.value("GROUP").isNull());
    EXPECT_EQ(b.memRegistroICMS.value("Id_Imposto").toInt(), kSubst);
    EXPECT_EQ(b.memRegistroICMS.value("Dc_Periodo").toString(), QStringLiteral("1"));
    EXPECT_EQ(b.memRegistroICMS.value("Dt_Inicial").toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(b.memRegistroICMS.value("Dt_Final").toDate(), QDate(2024, 3, 31));
    EXPECT_EQ(b.memRegistroICMS.value("Id_Regime").toInt(), 9781);
    // The entries and the exits, each by state and in total, plus the other debits and credits.
    ASSERT_EQ(b.consultas().size(), 5u);

    // The return type is written out so that the rows come back by reference; a plain lambda would
    // copy the vector, and the pointer taken below would then dangle.
    const auto linhas = [&b](const char* q) -> const std::vector<db::Row>& {
        return b.consulta(QString::fromLatin1(q)).linhas;
    };
    // SP: the contributors' and the non-contributors' rows summed
    ASSERT_EQ(linhas("qryEntrada").size(), 2u);
    const db::Row* sp = nullptr;
    for (const db::Row& r : linhas("qryEntrada"))
        if (r.value("ID_UF").toString().trimmed() == "SP") sp = &r;
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->value("AP_BASE").toCurrency(), money("1200"));
    EXPECT_EQ(sp->value("AP_IMPOSTO").toCurrency(), money("216"));
    EXPECT_EQ(sp->value("AP_VALOR_CONTABIL").toCurrency(), money("1440"));
    // The totals must equal the sum over the states: SP and MG give 216 + 60 = 276 of tax and
    // 1,440 + 525 = 1,965 of accounting value.
    const db::Row& entradas = linhas("qryEntradaTotal").at(0);
    EXPECT_EQ(entradas.value("AP_IMPOSTO").toCurrency(), money("276"));
    EXPECT_EQ(entradas.value("AP_OUTRAS").toCurrency(), money("25"));
    EXPECT_EQ(entradas.value("AP_VALOR_CONTABIL").toCurrency(), money("1965"));
    // April's row stays out of March
    EXPECT_EQ(linhas("qrySaida").size(), 2u);
    EXPECT_EQ(linhas("qrySaidaTotal").at(0).value("AP_IMPOSTO").toCurrency(), money("960"));
    EXPECT_EQ(linhas("qrySaidaTotal").at(0).value("AP_VALOR_CONTABIL").toCurrency(), money("6100"));
    // Each column on the list must be there, including those of slots that this month leaves
    // unused.
    for (const QString& campo : CamposOutrosDebCre())
        EXPECT_TRUE(linhas("qryOutros_Deb_Cre").at(0).contains(campo)) << campo.toStdString();

    const FigurasP9& f = b.figuras;
    EXPECT_EQ(f.subTotalDebito, money("1011"));
    EXPECT_EQ(f.subTotalCredito, money("311"));
    EXPECT_EQ(f.saldoAnterior, money("100"));
    // 311 of credits and 100 of balance make 411; taken from 1,011 of debits they leave the 600
    // owed, so no credit is carried on.
    EXPECT_EQ(f.total, money("411"));
    EXPECT_EQ(f.saldoDevedor, money("600"));
    EXPECT_EQ(f.impostoRecolher, money("600"));
    EXPECT_EQ(f.saldoCredor, Currency());
    // the handlers store what the balances read
    EXPECT_EQ(b.SaldoDevedorCalc(), money("600"));
    EXPECT_EQ(b.SubT_DebitoCalc(), money("1011"));
    EXPECT_EQ(b.SubT_CreditoCalc(), money("311"));
    EXPECT_EQ(b.SaldoAnteriorCalc(), money("100"));
    // Read after the Calc calls above, whose results these fields keep.
    EXPECT_EQ(b.TotalDebitos, money("1011"));
    EXPECT_EQ(b.TotalCreditos, money("311"));
    EXPECT_EQ(b.SaldoAnterior, money("100"));
    EXPECT_EQ(form->registro().FolhaInicial, 10);
    EXPECT_EQ(form->registro().NumeroLivro, 2);
    form->close();
}

// Preview alone writes no counter; the print from the preview writes the
// two pages into March's counter of kind 04, and the PDF shows the book.
TEST_F(ApuracaoSUBST, PrintFromThePreviewWritesTheCounterOfKind04)
{
    mesMensal();
    escolhe(1, 3);
    auto* form = new TRpt_RegistroSUBSTForm(control, fm);
    const QString printed = test::tempDir() + QStringLiteral("/subst.pdf");
    // Sends the print to a PDF file that can be read back, and the dialog is switched off because
    // it would wait for a user.
    form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
    form->ppReport1().printer().setOutputFileName(printed);
    form->ppReport1().setShowPrintDialog(false);
    form->mnuScreen->trigger();
    form->def_btnPrinter->click();
    // Turns each message into a failure with its own text, so an unexpected warning is named
    // instead of merely showing up as a missing preview.
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    // A QPointer becomes null if the window is destroyed, so the assertion below also covers a
    // preview that has already gone.
    QPointer<report::PreviewWindow> preview = form->ppReport1().lastPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pageCount(), 2);
    // Still null: opening the preview has not touched March's counter.
    EXPECT_EQ(contador(1, 3), -1);

    preview->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
    EXPECT_EQ(contador(1, 3), 2);
    // February's counter keeps its 4; the print writes into the month of the book alone.
    EXPECT_EQ(contador(1, 2), 4);

    const QStringList pages = pdfPages(printed);
    ASSERT_EQ(pages.size(), 2);
    // The amounts follow the order accounting value, base and tax, then the column of others where
    // it has a value. The first sheet carries the number 10, the book's FolhaInicial.
    for (const char* esperado : {"FOLHA: 0010", "LIVRO REGISTRO DE APURAÇÃO DO ICMS SUBSTITUIÇÃO TRIBUTÁRIA",
                                 "SUB-PERÍODO: Mensal", "ENTRADAS", "SP 1.440,00 1.200,00 216,00", "MG 525,00 500,00 60,00",
                                 "TOTAL 1.965,00 1.700,00 276,00", "SAÍDAS", "RJ 2.100,00 2.000,00 240,00 100,00",
                                 "TOTAL 6.100,00 6.000,00 960,00 100,00"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(esperado))) << esperado << "\n" << pages[0].toStdString();
    // The summary goes on the next sheet, number 11, and shows the figures of mesMensal line by
    // line, including the debit reversal from the second slot.
    for (const char* esperado : {"FOLHA: 0011", "001 Por saídas/prestações com débito do imposto 960,00",
                                 "DIFERENÇA DE ALÍQUOTA 30,00", "ESTORNO CRÉDITO UM 5,00", "ESTORNO CREDITO TRES 9,00",
                                 "004 Subtotal 1.011,00", "005 Por entradas/aquisições com crédito do imposto 276,00",
                                 "CRÉDITO PRESUMIDO 20,00", "ESTORNO DEBITO 15,00", "008 Subtotal 311,00",
                                 "009 Saldo credor do período anterior 100,00", "010 Total 411,00",
                                 "011 Saldo devedor (débito menos crédito) 600,00", "013 Imposto a recolher 600,00",
                                 "GUIA DE RECOLHIMENTO", "GUIA DE INFORMAÇÃO"})
        EXPECT_TRUE(pages[1].contains(QString::fromUtf8(esperado))) << esperado << "\n" << pages[1].toStdString();
    preview->close();
    form->close();
}

// The month on the text printer, "Sintético": two sheets, the summary on
// the first page + 1, every text inside the 80 columns, no counter written.
TEST_F(ApuracaoSUBST, TextSyntheticOfTheMonth)
{
    mesMensal();
    escolhe(1, 3);
    auto* form = new TRpt_RegistroSUBSTForm(control, fm);
    const QString arquivo = test::tempDir() + QStringLiteral("/subst.prn");
    // Redirects the printer's bytes to a file, which is read back at the end of the test to check
    // the control codes.
    form->def_TextPrint.setOutputFile(arquivo);
    form->chkModoTexto->setChecked(true);
    // With text mode checked, this menu entry chooses the printer as destination; the quarterly
    // test uses the screen instead.
    form->mnuPrinter->trigger();
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();

    const report::TextPrinter& tp = form->def_TextPrint;
    EXPECT_EQ(tp.linesPerPage(), 66);
    EXPECT_EQ(tp.columns(), 80);
    EXPECT_EQ(tp.linesPerInch(), 8);
    ASSERT_EQ(tp.pages().size(), 2);
    EXPECT_EQ(celula(tp, 1, 4, 55), QStringLiteral("    FOLHA/LIVRO :0010/0002"));
    EXPECT_EQ(celula(tp, 2, 4, 55), QStringLiteral("    FOLHA/LIVRO :0011/0002"));
    // "marco" without its cedilla: the text layout prints plain letters, and the fixture's
    // accented descriptions lose their accents in the same way.
    EXPECT_EQ(celula(tp, 1, 5, 55), QStringLiteral("        MES/ANO :marco/2024"));
    EXPECT_EQ(celula(tp, 1, 2, 24), QStringLiteral("LIVRO DE REGISTROS DE APURACAO DO ICMS SUBST. (MENSAL)"));
    // nothing starts or ends past column 80
    for (const report::TextPage& p : tp.pages())
        for (const auto& linha : p.lines)
            for (const report::TextSegment& s : linha) {
                EXPECT_LE(s.column, 80) << s.text.toStdString();
                // How many characters of the segment fit on the carriage depends on its starting
                // column and font. Whatever is left over must be blank, so a cut may take trailing
                // spaces but no text.
                const int cabem = report::charactersOnCarriage(s.column, s.text.size(), s.font, 80);
                EXPECT_TRUE(s.text.mid(cabem).trimmed().isEmpty()) << s.text.toStdString() << " cut at " << cabem;
            }
    EXPECT_EQ(celula(tp, 2, 52, 69), QStringLiteral("GUIA DE INFORMACAO"));
    // the reversal rows: each credit reversal with its own text and value
    EXPECT_EQ(celula(tp, 2, 20, 1).mid(5, 20), QStringLiteral("ESTORNO CREDITO UM  "));
    EXPECT_TRUE(celula(tp, 2, 20, 1).endsWith(QStringLiteral("|     5,00")));
    EXPECT_TRUE(celula(tp, 2, 21, 1).startsWith(QStringLiteral("|O | ESTORNO CREDITO DOIS")));
    EXPECT_TRUE(celula(tp, 2, 21, 1).endsWith(QStringLiteral("|     7,00")));
    EXPECT_TRUE(celula(tp, 2, 22, 1).endsWith(QStringLiteral("|     9,00")));
    EXPECT_TRUE(celula(tp, 2, 15, 1).startsWith(QStringLiteral("|B | DIFERENCA DE ALIQUOTA")));
    // The 14 characters of the label and 119 for the amount put the subtotal at the right edge of
    // the row.
    EXPECT_EQ(celula(tp, 2, 23, 2), QStringLiteral("004-SUB-TOTAL ") + QStringLiteral("1.011,00").rightJustified(119));
    EXPECT_TRUE(celula(tp, 2, 45, 1).endsWith(QStringLiteral("|    600,00")));
    EXPECT_TRUE(celula(tp, 2, 48, 1).endsWith(QStringLiteral("|    600,00")));
    EXPECT_TRUE(celula(tp, 2, 49, 1).endsWith(QStringLiteral("|") + QString(10, u' ')));
    // The checks above explain single cells; the stored dump guards the rest of the layout, so a
    // deliberate change to it also needs a new dump.
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/apuracao_subst_sintetico.dump"));
    EXPECT_EQ(form->subst().TotalDebitos, money("1011"));
    // Counts the pages composed, two, and not the sheet number, which is 11 on the last page.
    EXPECT_EQ(form->registro().UltimaFolha, 2);

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray escp = f.readAll();
    // The stream has to begin with the reset, then the line spacing of an eighth of an inch and
    // the page length with its count of 66, before the first line is printed.
    EXPECT_TRUE(escp.startsWith(report::escp::initialise + report::escp::advanceEighth + report::escp::pageLength
                                + char(66)));
    // One form feed per page, the last page included.
    EXPECT_EQ(escp.count('\x0c'), 2);
    // The text print leaves March's counter null, unlike the print from the preview.
    EXPECT_EQ(contador(1, 3), -1);
    form->close();
}

// "3º Decendio", "Analítico": the sub-period "3", the two earlier parts'
// four pages first; the third part has exits only, so the entries' totals
// line is blank while the exits keep their states.
TEST_F(ApuracaoSUBST, TextAnalyticOfTheThirdTenDayPart)
{
    fm.SetSituacaoApuracao(78, 2, QDate(2024, 3, 1), "2");
    escolhe(2, 3);
    auto* form = new TRpt_RegistroSUBSTForm(control, fm);
    ASSERT_EQ(form->cbo_Periodo->count(), 3);
    EXPECT_TRUE(form->cbo_Periodo->isEnabled());
    // Index 2 is the third ten-day part and becomes sub-period "3" in the queries, counted from 1.
    form->cbo_Periodo->setCurrentIndex(2);
    EXPECT_EQ(form->cbo_Periodo->currentText(), QStringLiteral("3º Decendio"));
    form->def_TextPrint.setOutputFile(test::tempDir() + QStringLiteral("/decendio.prn"));
    form->chkModoTexto->setChecked(true);
    form->mnuPrinter->trigger();
    form->rgTipoRelItens->button(1)->click();
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();

    EXPECT_EQ(form->subst().memRegistroICMS.value("Dc_Periodo").toString(), QStringLiteral("3"));
    // Two earlier parts of two pages each move the first sheet from 10 to 14.
    EXPECT_EQ(form->registro().FolhaInicial, 14);
    const report::TextPrinter& tp = form->def_TextPrint;
    // The analytic layout is wider and shorter than the synthetic one, 58 lines by 132 columns
    // against 66 by 80, so the sheet number moves from column 55 to 110.
    EXPECT_EQ(tp.linesPerPage(), 58);
    EXPECT_EQ(tp.columns(), 132);
    ASSERT_EQ(tp.pages().size(), 2);
    EXPECT_EQ(celula(tp, 1, 4, 110), QStringLiteral("    FOLHA/LIVRO :0014/0002"));
    EXPECT_EQ(celula(tp, 2, 4, 110), QStringLiteral("    FOLHA/LIVRO :0015/0002"));
    // With the spaces removed, just the label and the bars remain, which shows that each total is
    // blank.
    EXPECT_EQ(celula(tp, 1, 14, 1).remove(u' '), QStringLiteral("|TOTAIS:|||||"));
    EXPECT_EQ(celula(tp, 1, 24, 1).mid(28, 15), QStringLiteral("       BA      "));
    EXPECT_EQ(celula(tp, 1, 25, 1).mid(28, 15), QStringLiteral("       SP      "));
    EXPECT_TRUE(celula(tp, 1, 27, 1).contains(QStringLiteral("120,00|")));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/apuracao_subst_analitico.dump"));
    EXPECT_EQ(contador(2, 3), -1);
    form->close();
}

// Quarterly in February: no sub-period, "0", so nothing matches and every
// value is blank.
TEST_F(ApuracaoSUBST, QuarterlyRegimeOutsideAQuarterReadsSubPeriodZero)
{
    // Puts a row for sub-period "1" in this very month, so the empty result below comes from the
    // filter on "0" and not from an empty table.
    conn().execute("insert into APURACAO_ALIQ_SAIDA (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, AP_EXERCICIO, ID_UF, AP_PERIODO, "
                   "AP_IMPOSTO_CONTRIBUINTE) values (78, 3, 9780, '2024-02-01', 'SP', '1', 50)");
    fm.SetSituacaoApuracao(78, 3, QDate(2024, 2, 1), "2");
    escolhe(3, 2);
    auto* form = new TRpt_RegistroSUBSTForm(control, fm);
    EXPECT_EQ(form->cbo_Periodo->count(), 0);
    form->chkModoTexto->setChecked(true);
    form->mnuScreen->trigger();
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    TRpt_RegistroSUBST& b = form->subst();
    EXPECT_EQ(b.Dc_Periodo(), QStringLiteral("0"));
    // Goes through each query's parameters, matching the name without regard to case, because one
    // query left on another sub-period would bring rows back.
    for (const ConsultaICMS& q : b.consultas())
        for (const auto& [nome, valor] : q.parametros)
            if (nome.compare("dc_periodo", Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(valor.toString(), "0") << q.nome.toStdString();
            }
    EXPECT_TRUE(b.consulta(QStringLiteral("qrySaida")).linhas.empty());
    EXPECT_EQ(b.figuras, FigurasP9{});
    // Amounts are printed with a decimal comma, so a dump without a single comma has no amount in
    // it.
    EXPECT_FALSE(form->def_TextPrint.segmentDump().contains(QStringLiteral(",")));
    form->close();

    // Moving to March fills the four quarters, the first chosen.
    escolhe(3, 2);
    auto* outro = new TRpt_RegistroSUBSTForm(control, fm);
    // The month is changed on the open form, while control still says February; the list of
    // sub-periods must follow the box.
    outro->def_cboMes->setCurrentIndex(2);
    ASSERT_EQ(outro->cbo_Periodo->count(), 4);
    EXPECT_EQ(outro->cbo_Periodo->currentText(), QStringLiteral("1º Trimestre"));
    outro->close();
}

// A regime without the tax: the creation error, the sub-periods empty and
// disabled whatever the month, and a print refused with the same error; a
// month not assessed warns and prints; no numbering row stops the print.
TEST_F(ApuracaoSUBST, BadInput)
{
    mesMensal();
    escolhe(4, 3);
    auto* semImposto = new TRpt_RegistroSUBSTForm(control, fm);
    // The message comes while the form is being created, before a button is pressed.
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text,
              QStringLiteral("Não foi encontrado o imposto do tipo ICMS SUBSTITUTO na lista de impostos !\n\r"
                             "Verifique no cadastro de regime tributário "));
    EXPECT_EQ(semImposto->cbo_Periodo->count(), 0);
    EXPECT_FALSE(semImposto->cbo_Periodo->isEnabled());
    // June, to see that a change of month does not fill or enable the list when the tax is
    // missing.
    semImposto->def_cboMes->setCurrentIndex(5);
    EXPECT_EQ(semImposto->cbo_Periodo->count(), 0);
    EXPECT_FALSE(semImposto->cbo_Periodo->isEnabled());
    const QString arquivo = test::tempDir() + QStringLiteral("/falha.prn");
    // Prints one form to the same file each time. The old file and messages go first, so what is
    // found afterwards belongs to this run. The messages are returned as a copy that outlives the
    // next clear, and the form is closed here, so the caller must not use it again.
    const auto imprime = [&](TRpt_RegistroSUBSTForm* form) {
        QFile::remove(arquivo);
        mensagens.clear();
        form->def_TextPrint.setOutputFile(arquivo);
        form->chkModoTexto->setChecked(true);
        form->mnuPrinter->trigger();
        form->def_btnPrinter->click();
        form->close();
        return mensagens.shown();
    };
    auto m = imprime(semImposto);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, TRpt_RegistroSUBST::ErroSemImposto());
    // No file at all: the print is refused before the output is opened.
    EXPECT_FALSE(QFile::exists(arquivo));

    // Back to not assessed. This warns but does not stop the print, so both the message and the
    // file are expected.
    fm.SetSituacaoApuracao(78, 1, QDate(2024, 3, 1), "1");
    escolhe(1, 3);
    m = imprime(new TRpt_RegistroSUBSTForm(control, fm));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, core::MessageKind::Warning);
    EXPECT_EQ(m[0].text, QStringLiteral("Mês selecionado não está apurado !\r\nValores poderão sair inválidos."));
    EXPECT_TRUE(QFile::exists(arquivo));

    // Marks the month as assessed again, so that the missing numbering row is the one message left
    // to appear.
    fm.SetSituacaoApuracao(78, 1, QDate(2024, 3, 1), "2");
    conn().execute("delete from NUMERO_FISCAL where ID_EMPRESA = 78 and ID_FILIAL = 1 and ID_LIVRO = 4");
    m = imprime(new TRpt_RegistroSUBSTForm(control, fm));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                                        "Verifique no \"Cadastro de Numeração Fiscal\".\r\n"
        "(Menu Cadastro → \"Numeração dos Livros Fiscais\")"));
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace
}  // namespace fiscal::books
