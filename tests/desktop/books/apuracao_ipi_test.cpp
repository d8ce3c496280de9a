// The IPI assessment book: the balances as a table of cases, the CFOP rows
// and summary rows of the text layouts, the book over the rows the monthly
// assessment leaves by CFOP (tests/data/desktop/books/apuracao_subst_ipi.sql),
// its template previewed and printed with the page counter of kind 05, and
// both text layouts as golden dumps of full first pages.

#include "books/rpt_apuracao_ipi_form.h"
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
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

using report_tests::pdfPages;
using test::money;

// Only the three amounts that decide the balance are set, in the order debit of the exits, credit
// of the entries, previous credit balance. The other fields keep what ValoresP9 gives them by
// default.
ValoresP9 dcs(const char* debito, const char* credito, const char* saldo)
{
    ValoresP9 v;
    v.debitoSaidas = money(debito);
    v.creditoEntradas = money(credito);
    v.saldoAnterior = money(saldo);
    return v;
}

// The previous balance counts on the credit side, and the sign of debit less total picks the
// figure that is filled. Debit 1000 against 300 + 200 = 500 leaves 500 to pay; debit 300 against
// 1000 + 200 = 1200 carries 900 forward; 500 against 500 leaves both at zero.
TEST(FigurasIPI, BalancesWithoutDeduction)
{
    // Expected amounts: t010 for the total, t011 for the debit balance and t014 for the credit
    // balance. t011 is checked against two figures, because with no deduction the tax to pay
    // equals the debit balance.
    struct Caso {
        const char* nome;
        ValoresP9 valores;
        const char *t010, *t011, *t014;
    } const casos[] = {
        {"debit balance", dcs("1000", "300", "200"), "500", "500", "0"},
        {"credit balance carried forward", dcs("300", "1000", "200"), "1200", "0", "900"},
        {"debits equal credits and balance", dcs("500", "300", "200"), "500", "0", "0"},
    };
    for (const Caso& k : casos) {
        // Puts the case's name into any failure below, as the three cases share the same assertion
        // lines.
        SCOPED_TRACE(k.nome);
        const FigurasP9 f = CalculaFigurasP9(k.valores);
        EXPECT_EQ(f.total, money(k.t010));
        EXPECT_EQ(f.saldoDevedor, money(k.t011));
        EXPECT_EQ(f.impostoRecolher, money(k.t011));
        EXPECT_EQ(f.saldoCredor, money(k.t014));
    }
}

QString celula(const report::TextPrinter& tp, int pagina, int linha, int coluna, report::TextFont* fonte = nullptr)
{
    if (pagina > tp.pages().size()) return QStringLiteral("<none>");
    const report::TextPage& p = tp.pages().at(pagina - 1);
    if (linha > p.lines.size()) return QStringLiteral("<none>");
    for (const report::TextSegment& s : p.lines[linha - 1])
        if (s.column == coluna) {
            if (fonte) *fonte = s.font;
            return s.text;
        }
    return QStringLiteral("<none>");
}

// The arguments run accounting value, base, tax, others, while the columns run base, tax, exempt,
// others, accounting value, so take care when adding one. CF_ISENTAS is a null value, which the
// layouts must print as blanks just like a zero.
db::Row cfop(const char* codigo, const char* contabil, const char* base, const char* imposto, const char* outras = "0")
{
    return db::Row({"ID_CODIGO_FISCAL", "CF_BASE", "CF_IMPOSTO", "CF_ISENTAS", "CF_OUTRAS", "CF_CONTABIL"},
                   {db::Value(QString::fromLatin1(codigo)), db::Value(money(base)), db::Value(money(imposto)),
                    db::Value(), db::Value(money(outras)), db::Value(money(contabil))});
}

// Header and month only, with no CFOP rows, descriptions or amounts. First folio 21 and book 3 are
// what the tests read back as 0021/0003, and the second page as 0022/0003.
TextoIPIDados dadosVazios()
{
    TextoIPIDados d;
    d.cabecalho.empresa = 78;
    d.cabecalho.razaoSocial = QStringLiteral("SUBSTITUICAO E IPI LTDA");
    d.cabecalho.folhaInicial = 21;
    d.cabecalho.numeroLivro = 3;
    d.dataInicial = QDate(2024, 3, 1);
    return d;
}

// The CFOP row of 5.102: the code centred in its 14 characters, 1.000,00
// ending on its field's 32nd; 1234567.891 as 1.234.567,89 and 0 blank;
// entries of class 2 only leave "1.0" blank; an accented description
// without accents, cut at W - 1.
TEST(TextoIPI, RowsAndDescriptions)
{
    TextoIPIDados d = dadosVazios();
    // The index is the place of the class within its side: entradas[1] holds class 2 and saidas[0]
    // holds class 5. The totals rows are passed in separately with an empty code, so a test that
    // changes a row must change its total too.
    d.entradas[1] = {cfop("2.102", "300", "300", "30")};
    d.entradaTotal = {cfop("", "300", "300", "30")};
    d.saidas[0] = {cfop("5.102", "1000", "1000", "0", "1234567.891")};
    d.saidaTotal = {cfop("", "1000", "1000", "0", "1234567.891")};
    // 5 + 120 = 125 characters, longer than the 99 the narrow layout has for a description, so the
    // cut is exercised.
    const QString longa = QStringLiteral("AÇÃO ") + QString(120, u'X');
    d.outros = db::Row({"RDC_DESC_DEBITO1", "RDC_DESC_ESTORNO_CREDITO2"},
                       {db::Value(QStringLiteral("DIFERENÇA DE ALÍQUOTA")), db::Value(longa)});
    // Must be set before the figures are calculated, as the sub-total on page 2 comes from them.
    // The long description gets no amount, so its row shows an empty amount field.
    d.valores.outrosDebitos[0] = money("12.5");
    d.figuras = CalculaFigurasP9(d.valores);
    report::TextPrinter tp;
    tp.setPageSize(66, 80);
    tp.open();
    // The result is the number of pages composed: the CFOP rows on the first, the summary on the
    // second. The folio in each heading is the first folio plus the page's place, 21 and then 22.
    EXPECT_EQ(CompoeTextoIPI(tp, LayoutIPI::Sintetico, d), 2);
    EXPECT_EQ(celula(tp, 1, 4, 60), QStringLiteral("    FOLHA/LIVRO :0021/0003"));
    EXPECT_EQ(celula(tp, 2, 4, 60), QStringLiteral("    FOLHA/LIVRO :0022/0003"));
    // The five amount fields of a narrow CFOP row when empty, 32, 19, 14, 19 and 14 characters
    // with a bar between them. With the 33 characters of the two label columns the row is 135
    // long.
    const QString vazio = QString(32, u' ') + u'|' + QString(19, u' ') + u'|' + QString(14, u' ') + u'|'
                          + QString(19, u' ') + u'|' + QString(14, u' ');
    EXPECT_EQ(celula(tp, 1, 13, 1), QStringLiteral("|      1.0       |   DO ESTADO  |") + vazio);
    EXPECT_EQ(celula(tp, 1, 14, 1).left(33), QStringLiteral("|                |     2.102    |"));
    EXPECT_EQ(celula(tp, 1, 15, 1).left(33), QStringLiteral("|      2.0       |FORA DO ESTADO|"));
    EXPECT_EQ(celula(tp, 1, 17, 1).left(8), QStringLiteral("|TOTAIS:"));
    EXPECT_TRUE(celula(tp, 1, 17, 1).contains(QStringLiteral("300,00|")));
    // the exits heading 12 lines after the entries' totals, rows from S + 6
    EXPECT_EQ(celula(tp, 1, 29, 2), QString(78, u' '));
    EXPECT_EQ(celula(tp, 1, 30, 2).trimmed(), QStringLiteral("SAIDAS"));
    EXPECT_EQ(celula(tp, 1, 34, 1), QString(137, u'-'));
    const QString venda = celula(tp, 1, 35, 1);
    EXPECT_EQ(venda.left(33), QStringLiteral("|                |     5.102    |"));
    // Offsets follow from the field widths: the accounting value takes 33 to 64, a bar is at 65,
    // the base takes 66 to 84, a bar is at 85, and the tax takes 86 to 99. Changing one width
    // moves each offset after it.
    EXPECT_EQ(venda.mid(33, 32), QStringLiteral("1.000,00").rightJustified(32));
    EXPECT_EQ(venda.mid(66, 19), QStringLiteral("1.000,00").rightJustified(19));
    EXPECT_EQ(venda.mid(86, 14), QString(14, u' '));  // no tax
    // The last field is 14 wide and the formatted amount has 12 characters, which leaves two
    // leading blanks. The third decimal of 1234567.891 is gone.
    EXPECT_EQ(venda.right(14), QStringLiteral("  1.234.567,89"));
    // page 2: the description rows
    EXPECT_EQ(celula(tp, 2, 15, 1),
              QStringLiteral("|B | ") + QStringLiteral("DIFERENCA DE ALIQUOTA").leftJustified(99) + u'|' + QString(19, u' ')
                  + QStringLiteral("|     12,50"));
    // "ACAO " takes 5 of the 99 characters, so 94 of the 120 X remain. The accents must go without
    // changing the length, or the bars after the text would shift.
    EXPECT_EQ(celula(tp, 2, 21, 1),
              QStringLiteral("|O | ") + (QStringLiteral("ACAO ") + QString(120, u'X')).left(99) + u'|' + QString(19, u' ')
                  + u'|' + QString(10, u' '));
    // 14 characters of label and 119 of amount, starting at column 2. The 12,50 is the one other
    // debit, since no debit of the exits was set in the values.
    EXPECT_EQ(celula(tp, 2, 23, 2), QStringLiteral("004-SUB-TOTAL ") + QStringLiteral("12,50").rightJustified(119));
    // The leading blank matters: it catches a zero printed in a right-justified field but doesn't
    // match the end of amounts such as 1.000,00.
    EXPECT_FALSE(tp.segmentDump().contains(QStringLiteral(" 0,00")));

    // No entries and no exits: every subtotal row and both totals blank;
    // the analytic blank totals row ends with one more "|".
    report::TextPrinter a;
    a.open();
    CompoeTextoIPI(a, LayoutIPI::Analitico, dadosVazios());
    EXPECT_EQ(celula(a, 1, 4, 108), QStringLiteral("    FOLHA/LIVRO :0021/0003"));
    EXPECT_EQ(celula(a, 1, 16, 1).remove(u' '), QStringLiteral("|TOTAIS:||||||"));
    report::TextFont fonte = 0;
    celula(a, 1, 15, 132, &fonte);
    EXPECT_EQ(fonte, 0u);  // the plain bar of the "3.0" row
    EXPECT_EQ(celula(a, 1, 33, 2), QString(131, u' '));
    EXPECT_EQ(celula(a, 1, 34, 2).trimmed(), QStringLiteral("SAIDAS"));
    EXPECT_EQ(celula(a, 1, 42, 1).remove(u' '), QStringLiteral("|TOTAIS:||||||"));
    // Same fields as the narrow description row, but the description is 181 wide instead of 99 and
    // the last amount 17 instead of 10.
    EXPECT_EQ(celula(a, 2, 11, 1).size(), 5 + 181 + 1 + 19 + 1 + 17);
}

// ---- The book over the fixture ------------------------------------------

const int kIpi = 9783;

// Gives each test the fixture's company 78 in March 2024 over a test database, with both templates
// in a temporary reports folder. The branch chosen decides the regime: 1 is monthly, 2 has ten-day
// parts, 3 is quarterly and 4 has no IPI.
class ApuracaoIPI : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 78;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        // The connection must be open before the fixture runs, because conn() hands out the
        // database of these same data modules.
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/apuracao_subst_ipi.sql"));
        reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
        QDir().mkpath(reports);
        // The first template belongs to the synthetic book and the second to the analytic one.
        // QFile::copy doesn't overwrite, so a file already in the folder stays as it is.
        for (const char* nome : {"RegIPIP9.rtm", "RegIPIP92.rtm"})
            QFile::copy(QStringLiteral(BOOK_TEMPLATES "/") + QString::fromLatin1(nome), reports + QString::fromLatin1(nome));
        control.reportsFolder = reports;
    }

    void TearDown() override
    {
        // Also reaches windows left open when an ASSERT ends a test before its own close(). This
        // runs before the fixture's members are destroyed, while the forms' references to control
        // and fm are still valid.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        // No event loop runs here, so deletions queued with deleteLater() have to be delivered by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    db::Connection& conn() { return data.database(); }

    // Branch 1, March: February left a credit of 200.00; another debit of
    // 25.00 with an accented text and a debit reversal of 40.00.
    void mesMensal()
    {
        // The period is given as the first day of its month. February's credit of 200 is what
        // March later reads as its previous balance.
        const QDate marco(2024, 3, 1);
        fm.GravarApuracao(78, 1, kIpi, QDate(2024, 2, 1), "1", Currency(), money("200"));
        conn().startTransactionIfNone();
        // The number in a parameter's name is the slot on the book: DEBITO2 fills the second row
        // of other debits and leaves the first without a description. The amounts feed the
        // sub-totals, 25 on the debit side and 40 on the credit side.
        conn().executeProcedure("SP_OUTRO_DEB_CRE",
                                {{"PID_EMPRESA", 78}, {"PID_FILIAL", 1}, {"PID_IMPOSTO", kIpi}, {"PDC_PERIODO", "1"},
                                 {"PDC_EXERCICIO", marco}, {"PDC_DESC_DEBITO2", "DEVOLUÇÃO DE CRÉDITO"},
                                 {"PDC_VAL_DEBITO2", money("25")}, {"PDC_DESC_ESTORNO_DEBITO1", "ESTORNO"},
                                 {"PDC_VAL_ESTORNO_DEBITO1", money("40")}});
        conn().commitIfActive();
        // Situation "2" marks the month as assessed. With "1" the print would show a warning, and
        // the tests that expect no messages would fail.
        fm.SetSituacaoApuracao(78, 1, marco, "2");
    }

    // Call it before creating the form: the regime loaded here decides which sub-periods the form
    // offers. The year stays the one from SetUp.
    void escolhe(int filial, int mes)
    {
        control.branch = filial;
        control.month = mes;
        fm.LoadCurrentRegime();
    }

    int contador(int filial, int mes)
    {
        // The month is part of the column's name, so it goes into the text, padded to two digits
        // (3 gives LV_MES_03), while the branch is bound. A null counter is returned as -1 to tell
        // "not written" from a count of zero.
        const db::Value v = conn()
                                .selectOne(QStringLiteral("select LV_MES_%1 from NUMERO_FISCAL where ID_EMPRESA = 78 "
                                                          "and ID_FILIAL = :F and ID_LIVRO = 5")
                                               .arg(mes, 2, 10, QLatin1Char('0')),
                                           {{"F", filial}})
                                .at(0);
        return v.isNull() ? -1 : v.toInt();
    }

    // The order of these members matters: each object refers to ones declared above it, and
    // destruction runs in reverse. The presenter is tied to mensagens, so messages are recorded
    // for the tests to check.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages mensagens;
    core::ScopedMessagePresenter presenter{mensagens};
    QString reports;
};

TEST_F(ApuracaoIPI, MonthlyBookReadsTheCfopGroupsAndTheFigures)
{
    mesMensal();
    escolhe(1, 3);
    auto* form = new TRpt_RegistroIPIForm(control, fm);
    EXPECT_EQ(form->objectName(), QStringLiteral("TRpt_RegistroIPI"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Registro de IPI"));
    EXPECT_EQ(form->def_labComentario->text(), QStringLiteral("Livro de Apuração do IPI"));
    EXPECT_EQ(form->def_GroupBoxMes->title(), QStringLiteral("Mês/Período"));
    EXPECT_TRUE(form->def_GroupBoxMesFinal->isHidden());
    EXPECT_FALSE(form->chkModoTexto->isHidden());
    ASSERT_EQ(form->cbo_Periodo->count(), 1);
    EXPECT_FALSE(form->cbo_Periodo->isEnabled());
    EXPECT_EQ(form->VarRegTituloCalc(), QStringLiteral("LIVRO DE REGISTRO DE APURAÇÃO DO IPI (Mensal)"));
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegIPIP9.rtm"));
    form->rgTipoRelItens->button(1)->click();
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegIPIP92.rtm"));

    // Loads the data without a preview or a print, so the queries and figures can be checked
    // directly.
    form->PrepareReport();
    EXPECT_TRUE(mensagens.shown().empty());
    TRpt_RegistroIPI& b = form->ipi();
    EXPECT_EQ(b.memRegistroICMS.names(), TRpt_RegistroIPI::camposRegistroICMS());
    EXPECT_EQ(b.memRegistroICMS.value("Id_Imposto").toInt(), kIpi);
    EXPECT_EQ(b.memRegistroICMS.value("Dc_Periodo").toString(), QStringLiteral("1"));
    ASSERT_EQ(b.consultas().size(), 9u);
    // Counts the period parameter across the nine queries, whatever its case. A query that lost
    // its sub-period would bring in rows of the whole month, and the count would drop below nine.
    int lidas = 0;
    for (const ConsultaICMS& q : b.consultas())
        for (const auto& [nome, valor] : q.parametros) {
            EXPECT_FALSE(valor.isNull()) << q.nome.toStdString() << " " << nome.toStdString();
            if (nome.compare("dc_periodo", Qt::CaseInsensitive) == 0) ++lidas;
        }
    EXPECT_EQ(lidas, 9);
    // The return type is written out on purpose: without it the lambda would return a copy of the
    // rows, and the reference to the first row taken below would dangle.
    const auto linhas = [&b](const char* q) -> const std::vector<db::Row>& {
        return b.consulta(QString::fromLatin1(q)).linhas;
    };
    EXPECT_EQ(linhas("qryEntradaCodF_1").size(), 6u);
    EXPECT_EQ(linhas("qryEntradaCodF_2").size(), 5u);
    EXPECT_EQ(linhas("qryEntradaCodF_3").size(), 3u);
    EXPECT_EQ(linhas("qrySaidaCodF_5").size(), 8u);  // April's 5.101 stays out
    EXPECT_EQ(linhas("qrySaidaCodF_6").size(), 5u);
    EXPECT_EQ(linhas("qrySaidaCodF_7").size(), 2u);
    // 1.101 of a contributor and of a non-contributor: one row, summed
    const db::Row& compra = linhas("qryEntradaCodF_1").at(0);
    EXPECT_EQ(compra.value("ID_CODIGO_FISCAL").toString(), QStringLiteral("1.101"));
    EXPECT_EQ(compra.value("CF_BASE").toCurrency(), money("150"));
    EXPECT_EQ(compra.value("CF_CONTABIL").toCurrency(), money("165"));
    // entries: bases 100..1400 of tax 10..140 plus 5 of 1.101's second row
    EXPECT_EQ(linhas("qryEntradaTotal").at(0).value("CF_IMPOSTO").toCurrency(), money("1055"));
    // The 14 entry rows give tax of 10 + 20 + ... + 140 = 1050, and 5 more make 1055. The debit
    // reversal of 40 brings the credit sub-total to 1095, and February's 200 brings the total to
    // 1295.
    const FigurasP9& f = b.figuras;
    EXPECT_EQ(b.valores.creditoEntradas, money("1055"));
    EXPECT_EQ(f.subTotalDebito, b.valores.debitoSaidas + money("25"));
    EXPECT_EQ(f.subTotalCredito, money("1095"));
    EXPECT_EQ(f.saldoAnterior, money("200"));
    EXPECT_EQ(f.total, money("1295"));
    EXPECT_EQ(form->registro().FolhaInicial, 21);
    EXPECT_EQ(form->registro().NumeroLivro, 3);
    form->close();
}

// Preview, then the print from it: the counter of kind 05 takes the two
// pages; the PDF shows the title with the sub-period and the summary.
TEST_F(ApuracaoIPI, PrintFromThePreviewWritesTheCounterOfKind05)
{
    mesMensal();
    escolhe(1, 3);
    auto* form = new TRpt_RegistroIPIForm(control, fm);
    const QString printed = test::tempDir() + QStringLiteral("/ipi.pdf");
    // Printing to a PDF file with the dialog turned off keeps the test from needing a printer or
    // waiting for a user.
    form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
    form->ppReport1().printer().setOutputFileName(printed);
    form->ppReport1().setShowPrintDialog(false);
    form->mnuScreen->trigger();
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    // A QPointer becomes null if the window is deleted, so a closed preview fails the assertion
    // instead of leaving a dangling pointer.
    QPointer<report::PreviewWindow> preview = form->ppReport1().lastPreview();
    ASSERT_TRUE(preview);
    // the 29 rows and both totals on the first page, the summary on the second
    const int paginas = preview->pageCount();
    EXPECT_EQ(paginas, 2);
    // Showing the preview must not touch the counter; it is written when the user prints from it.
    // February's 4 must also survive, as only the printed month's column may change.
    EXPECT_EQ(contador(1, 3), -1);
    preview->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
    EXPECT_EQ(contador(1, 3), paginas);
    EXPECT_EQ(contador(1, 2), 4);

    // The pages are joined with a blank, and the expected strings have one blank between
    // neighbouring cells, so a row such as 5.102 is checked with its amounts in order.
    const QString texto = pdfPages(printed).join(u' ');
    for (const char* esperado : {"LIVRO DE REGISTRO DE APURAÇÃO DO IPI (Mensal)", "FOLHA: 0021",
                                 "FIRMA: SUBSTITUICAO E IPI LTDA", "11.222.333/0001-81", "ENTRADAS", "1.101",
                                 "5.102 1.000,00 1.000,00 100,00", "7.102 1.234.567,89", "SAÍDAS",
                                 "DEVOLUÇÃO DE CRÉDITO 25,00", "009 Saldo credor do período anterior 200,00",
                                 "008 Subtotal 1.095,00", "010 Total 1.295,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    preview->close();
    form->close();
}

// The month's 29 CFOP rows fill the narrow page 1 to its 66th line.
TEST_F(ApuracaoIPI, TextSyntheticOfTheMonth)
{
    mesMensal();
    escolhe(1, 3);
    auto* form = new TRpt_RegistroIPIForm(control, fm);
    // Set before the print is started, so that the text goes to a file.
    form->def_TextPrint.setOutputFile(test::tempDir() + QStringLiteral("/ipi.prn"));
    form->chkModoTexto->setChecked(true);
    form->mnuPrinter->trigger();
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    const report::TextPrinter& tp = form->def_TextPrint;
    EXPECT_EQ(tp.linesPerPage(), 66);
    EXPECT_EQ(tp.columns(), 80);
    EXPECT_EQ(tp.linesPerInch(), 8);
    ASSERT_EQ(tp.pages().size(), 2);
    EXPECT_EQ(tp.pages()[0].lines.size(), 66);
    EXPECT_EQ(celula(tp, 1, 66, 1).left(8), QStringLiteral("|TOTAIS:"));
    EXPECT_EQ(celula(tp, 1, 4, 60), QStringLiteral("    FOLHA/LIVRO :0021/0003"));
    EXPECT_EQ(celula(tp, 2, 4, 60), QStringLiteral("    FOLHA/LIVRO :0022/0003"));
    EXPECT_EQ(celula(tp, 1, 2, 25), QStringLiteral("LIVRO DE REGISTROS DE APURACAO DO IPI (MENSAL)"));
    EXPECT_TRUE(celula(tp, 2, 16, 1).startsWith(QStringLiteral("|  | DEVOLUCAO DE CREDITO ")));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/apuracao_ipi_sintetico.dump"));
    // Two pages are recorded as the last folio, yet the text print leaves the month's counter
    // null, unlike the print from the preview.
    EXPECT_EQ(form->registro().UltimaFolha, 2);
    EXPECT_EQ(contador(1, 3), -1);
    form->close();
}

// "2º Decendio", "Analítico": 16 CFOP rows fill the wide page 1 to its 58th
// line; the entries are all of class 2, so "1.0" is blank; the first page is
// the month's first + 2.
TEST_F(ApuracaoIPI, TextAnalyticOfTheSecondTenDayPart)
{
    // Branch 2 skips mesMensal(), so the month is marked as assessed here to keep the warning out
    // of the messages.
    fm.SetSituacaoApuracao(78, 2, QDate(2024, 3, 1), "2");
    escolhe(2, 3);
    auto* form = new TRpt_RegistroIPIForm(control, fm);
    ASSERT_EQ(form->cbo_Periodo->count(), 3);
    // The index counts from 0: entry 1 is the second ten-day part, which the queries receive as
    // "2".
    form->cbo_Periodo->setCurrentIndex(1);
    EXPECT_EQ(form->VarRegTituloCalc(), QStringLiteral("LIVRO DE REGISTRO DE APURAÇÃO DO IPI (2º Decendio)"));
    form->def_TextPrint.setOutputFile(test::tempDir() + QStringLiteral("/ipi2.prn"));
    form->chkModoTexto->setChecked(true);
    form->mnuPrinter->trigger();
    form->rgTipoRelItens->button(1)->click();
    form->def_btnPrinter->click();
    for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
    const report::TextPrinter& tp = form->def_TextPrint;
    EXPECT_EQ(tp.linesPerPage(), 58);
    EXPECT_EQ(tp.columns(), 132);
    ASSERT_EQ(tp.pages().size(), 2);
    EXPECT_EQ(tp.pages()[0].lines.size(), 58);
    EXPECT_EQ(celula(tp, 1, 58, 1).left(8), QStringLiteral("|TOTAIS:"));
    EXPECT_EQ(form->ipi().Dc_Periodo(), QStringLiteral("2"));
    EXPECT_EQ(celula(tp, 1, 4, 108), QStringLiteral("    FOLHA/LIVRO :0023/0003"));
    EXPECT_EQ(celula(tp, 2, 4, 108), QStringLiteral("    FOLHA/LIVRO :0024/0003"));
    EXPECT_EQ(celula(tp, 1, 13, 1).mid(49).remove(u' '), QStringLiteral("||||"));  // "1.0" blank
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/apuracao_ipi_analitico.dump"));
    EXPECT_EQ(contador(2, 3), -1);
    form->close();
}

// Quarterly: February has no sub-period ("0", the title's brackets empty);
// moving to March offers the four quarters, the first chosen.
TEST_F(ApuracaoIPI, QuarterlyRegimeFromFebruaryToMarch)
{
    escolhe(3, 2);
    auto* form = new TRpt_RegistroIPIForm(control, fm);
    EXPECT_EQ(form->cbo_Periodo->count(), 0);
    EXPECT_EQ(form->VarRegTituloCalc(), QStringLiteral("LIVRO DE REGISTRO DE APURAÇÃO DO IPI ()"));
    // Index 2 is March, as the months count from 0. Changing the month on the open form must
    // reload the sub-periods and the title with no new call to escolhe().
    form->def_cboMes->setCurrentIndex(2);
    ASSERT_EQ(form->cbo_Periodo->count(), 4);
    EXPECT_EQ(form->cbo_Periodo->currentText(), QStringLiteral("1º Trimestre"));
    EXPECT_EQ(form->VarRegTituloCalc(), QStringLiteral("LIVRO DE REGISTRO DE APURAÇÃO DO IPI (1º Trimestre)"));
    form->close();
}

// Without the tax: the error, nothing to print; a month not assessed warns
// once per print and prints; no numbering row stops the print.
TEST_F(ApuracaoIPI, BadInput)
{
    escolhe(4, 3);
    auto* semImposto = new TRpt_RegistroIPIForm(control, fm);
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text,
              QStringLiteral("Não foi encontrado o imposto do tipo IPI na lista de impostos !\n\r"
                             "Verifique no cadastro de regime tributário "));
    EXPECT_EQ(semImposto->cbo_Periodo->count(), 0);
    EXPECT_FALSE(semImposto->cbo_Periodo->isEnabled());
    const QString arquivo = test::tempDir() + QStringLiteral("/falha.prn");
    // Removes the old file and clears the old messages first, so both results belong to this print
    // alone. The list is returned by value and survives the next clear(). Pass fecha as false to
    // use the form again.
    const auto imprime = [&](TRpt_RegistroIPIForm* form, bool fecha = true) {
        QFile::remove(arquivo);
        mensagens.clear();
        form->def_TextPrint.setOutputFile(arquivo);
        form->chkModoTexto->setChecked(true);
        form->mnuPrinter->trigger();
        form->def_btnPrinter->click();
        if (fecha) form->close();
        return mensagens.shown();
    };
    // The error shown when the form was created has been cleared, so the one message here comes
    // from the print itself, which stops before writing the file.
    auto m = imprime(semImposto);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, TRpt_RegistroIPI::ErroSemImposto());
    EXPECT_FALSE(QFile::exists(arquivo));

    fm.SetSituacaoApuracao(78, 1, QDate(2024, 3, 1), "1");
    escolhe(1, 3);
    auto* form = new TRpt_RegistroIPIForm(control, fm);
    // The same form prints twice to show that the warning isn't remembered: it returns with each
    // print and doesn't stop it.
    for (int vez = 0; vez < 2; ++vez) {
        m = imprime(form, false);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].kind, core::MessageKind::Warning);
        EXPECT_EQ(m[0].text, QStringLiteral("Mês selecionado não está apurado !\r\nValores poderão sair inválidos."));
        EXPECT_TRUE(QFile::exists(arquivo));
    }
    form->close();

    // Back to assessed, so that the deleted numbering row is the sole cause of a message. Unlike
    // the warning above, this one ends the print with no file.
    fm.SetSituacaoApuracao(78, 1, QDate(2024, 3, 1), "2");
    conn().execute("delete from NUMERO_FISCAL where ID_EMPRESA = 78 and ID_FILIAL = 1 and ID_LIVRO = 5");
    m = imprime(new TRpt_RegistroIPIForm(control, fm));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                                        "Verifique no \"Cadastro de Numeração Fiscal\".\r\n"
        "(Menu Cadastro → \"Numeração dos Livros Fiscais\")"));
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace
}  // namespace fiscal::books
