// The services register: the ISS figures of the month summary, the two
// text layouts plain and grouped (golden dumps of the books' fixture), the
// page break after a full page and at a month that fills its page exactly,
// the pages written back per month, the template's band rules, both
// templates over three months, and the form printing its text to a file
// and through the preview.

#include "books/rpt_registro_servico.h"
#include "books/rpt_registro_servico_form.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "listing_test_support.h"
#include "report/preview_window.h"
#include "report/text_preview.h"
#include "report/text_printer.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QToolButton>
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

using report_tests::pdfPages;
using test::money;

// The text of the segment printed at a line and column of a page.
QString segmento(const report::TextPrinter& tp, int pagina, int linha, int coluna, report::TextFont* fonte = nullptr)
{
    if (pagina > tp.pages().size()) return QStringLiteral("<none>");
    const report::TextPage& p = tp.pages().at(pagina - 1);
    // A page may hold fewer lines than its nominal length, so a line below the last one held gives
    // the marker as well.
    if (linha > p.lines.size()) return QStringLiteral("<none>");
    // The column has to be the one where the segment starts. Text that merely runs across the
    // column is not found.
    for (const report::TextSegment& s : p.lines[linha - 1])
        if (s.column == coluna) {
            // The font is written only when the segment is found. Otherwise the caller's variable
            // keeps what it had, so its starting value matters to a test that checks it.
            if (fonte) *fonte = s.font;
            return s.text;
        }
    return QStringLiteral("<none>");
}

// Whether anything is printed on a line of a page.
bool impressa(const report::TextPrinter& tp, int pagina, int linha)
{
    // A missing page counts as blank. An expectation that a line is empty therefore also passes
    // when the page does not exist, so the callers assert the page count first.
    if (pagina > tp.pages().size()) return false;
    const report::TextPage& p = tp.pages().at(pagina - 1);
    // A line can be held with no segments on it, for instance between two printed ones, and that
    // too counts as not printed.
    return linha <= p.lines.size() && !p.lines[linha - 1].isEmpty();
}

// The month summary of a one-row month, as the figures of the rate choice
// print it: the rate text, the value over the accounting total or the
// listing's tax total, the general format of the ISS value.
TEST(FigurasISS, TheSummaryLinesOfEachRateChoice)
{
    // One case is one month with a single row. When fixa is set, the value is aliq percent of
    // contabil and imposto is ignored; otherwise the value is imposto whatever the rate says. The
    // rate text depends only on the rate: zero reads "VARIADA", any other rate is shown with two
    // decimals.
    struct Caso {
        bool fixa;
        const char* aliq;
        const char* contabil;
        const char* imposto;
        const char* taxa;
        const char* valor;
    };
    // Traced: 2 % of 1500 is 30 although the tax total is 99. With a free rate of 5 the text says
    // "5,00 %" but the value stays the tax total 12,345. A fixed rate of 0 gives 0 beside
    // "VARIADA". 2.5 % of 333.33 is 8.33325, which is rounded to four decimals as 8,3333, and 2 %
    // of 1234567.89 is exactly 24691,3578.
    const Caso casos[] = {
        {true, "2", "1500", "99", "2,00 %", "30"},
        {false, "0", "1500", "75", "VARIADA", "75"},
        {true, "0", "1500", "75", "VARIADA", "0"},
        {false, "5", "1500", "12.345", "5,00 %", "12,345"},
        {true, "2.5", "333.33", "0", "2,50 %", "8,3333"},
        {true, "2", "1234567.89", "0", "2,00 %", "24691,3578"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.aliq) + " " + k.contabil);
        const AliquotaISS a{k.fixa, money(k.aliq)};
        LinhaServico l;
        l.LA_ESPECIE = QStringLiteral("NFS");
        l.LA_SERIE = QStringLiteral("A");
        // One number for both ends, so the row reads "000007 A 000007".
        l.LA_NOTA_FISCAL_INICIAL = l.LA_NOTA_FISCAL_FINAL = 7;
        l.LA_SAIDA = QDate(2024, 3, 5);
        // The TOT fields are running totals up to and including the row. With a single row the
        // running total equals the row's own value.
        l.LA_VALOR_CONTABIL = l.TOT_VALOR_CONTABIL = money(k.contabil);
        l.TOT_IMPOSTO = money(k.imposto);
        EXPECT_EQ(AliqISSTexto(a), QString::fromUtf8(k.taxa));
        // ValorISS takes the last row of the listing by pointer, because that row carries the
        // month's totals. The end of this test passes a null pointer for a month without rows.
        EXPECT_EQ(ValorISSTexto(ValorISS(a, &l)), QString::fromUtf8(k.valor));

        // Each case gets a new printer, so page 1 holds that case's month and nothing from the
        // case before.
        report::TextPrinter tp;
        tp.setPageSize(66, 80);
        tp.open();
        TextoServico texto(tp, LayoutServico::Sintetico, CabecalhoLivro{}, a);
        // Mes returns the number of pages the month took. One row and its summary stay on a single
        // page.
        EXPECT_EQ(texto.Mes(MesServico{{QDate(2024, 3, 1), QDate(2024, 3, 31)}, {l}}), 1);
        // the row on line 13, the summary on 14 to 26
        EXPECT_EQ(segmento(tp, 1, 13, 1).left(31), QStringLiteral("|NFS|  A  |000007 A 000007|05 |"));
        // The expected figure is built with the same formatting helpers as the book is likely to
        // show it: thousands separated, two decimals, right-aligned in 23 places. The fixed
        // strings at the end of this test check the helpers themselves.
        EXPECT_EQ(segmento(tp, 1, 15, 1), QStringLiteral("|                        TOTAL|")
                                              + core::PadLeft(core::FormatCurr(QStringLiteral(",0.00"), l.TOT_VALOR_CONTABIL), u' ', 23));
        EXPECT_EQ(segmento(tp, 1, 17, 1), QStringLiteral("|PAGAMENTO DOS IMPOSTO - RECEITA BRUTA = ")
                                              + core::PadLeft(core::FormatCurr(QStringLiteral(",0.00"), l.TOT_VALOR_CONTABIL), u' ', 13));
        EXPECT_EQ(segmento(tp, 1, 18, 1), QStringLiteral("|                      ALIQUOTA DO ISS = ")
                                              + core::PadLeft(QString::fromUtf8(k.taxa), u' ', 13));
        // The ISS value is padded to 13 places but gets no thousands separator and no trailing
        // zeros, which is why 24691,3578 and 30 appear as they do.
        EXPECT_EQ(segmento(tp, 1, 19, 1), QStringLiteral("|                       VALOR PARA ISS = ")
                                              + core::PadLeft(QString::fromUtf8(k.valor), u' ', 13));
    }
    // The figures the book's users check by hand, as they read.
    report::TextPrinter tp;
    tp.setPageSize(66, 80);
    tp.open();
    LinhaServico l;
    // Only the running total is set and the row's own value stays zero, so the 1.500,00 in the
    // summary can come only from the TOT field.
    l.TOT_VALOR_CONTABIL = money("1500");
    TextoServico(tp, LayoutServico::Sintetico, CabecalhoLivro{}, AliquotaISS{true, money("2")})
        .Mes(MesServico{{QDate(2024, 3, 1), QDate(2024, 3, 31)}, {l}});
    EXPECT_EQ(segmento(tp, 1, 17, 1), QStringLiteral("|PAGAMENTO DOS IMPOSTO - RECEITA BRUTA =      1.500,00"));
    EXPECT_EQ(segmento(tp, 1, 19, 1), QStringLiteral("|                       VALOR PARA ISS =            30"));
    report::TextFont fonte = 0;
    // The closing bar is a segment of its own at column 80, apart from the text that starts at
    // column 1.
    EXPECT_EQ(segmento(tp, 1, 18, 80, &fonte), QStringLiteral("|"));
    EXPECT_EQ(fonte, 0u);  // the rate line's bar in the default font
    // No segment starts at column 80 on the first line of the summary, so that line has no
    // separate closing bar.
    EXPECT_EQ(segmento(tp, 1, 14, 80), QStringLiteral("<none>"));
    // No row: no ISS.
    EXPECT_TRUE(ValorISS(AliquotaISS{true, money("2")}, nullptr).isZero());
}

// Runs the register against a database filled from two SQL fixtures, for company 71, branch 1 and
// the year 2024. Messages that the program would show are collected in mensagens, so a test can
// check that none appeared, or which one did.
class RegistroServicoDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The company, branch and period go in first, because data and fm are both built on this
        // control object and the regime is loaded from them at the end.
        control.company = 71;
        control.branch = 1;
        control.year = 2024;
        control.month = 6;
        data.TarvelServer().connection().open(test::schemaDatabase());
        // The shared books fixture comes first and the rows for the services register are added on
        // top of it. The regime is loaded only when both are in.
        test::runFixture(conn(), QStringLiteral("desktop/books/books.sql"));
        test::runFixture(conn(), QStringLiteral("desktop/books/registro_servico.sql"));
        fm.LoadCurrentRegime();
    }

    db::Connection& conn() { return data.database(); }

    // The stored page count of one month for book 3. The month is padded to two digits to form the
    // column name, so 3 reads LV_MES_03. A db::Value is returned rather than a number so that a
    // test can tell a count never written (null) from zero.
    db::Value contador(int mes)
    {
        return conn()
            .selectOne(QStringLiteral("SELECT LV_MES_%1 FROM NUMERO_FISCAL WHERE ID_EMPRESA = 71 AND ID_FILIAL = 1 "
                                      "AND ID_LIVRO = 3 AND LV_ANO = 2024")
                           .arg(mes, 2, 10, QLatin1Char('0')))
            .at(0);
    }

    // Runs the text layout over a range of months of 2024.
    void imprime(report::TextPrinter& tp, LayoutServico layout, int de, int ate, bool agrupar = false,
                 AliquotaISS aliquota = {})
    {
        // The register works on this base object and not on a copy: another test prepares the
        // register and then finds the month records in the base. It has to live as long as livro,
        // hence the order of the declarations.
        TRpt_Registro base(control, fm);
        base.mesFinalVisivel = true;
        // Months count from 1 here, unlike the form's combo boxes, whose index starts at 0.
        base.mes = de;
        base.mesFinal = ate;
        RegistroServico livro(base);
        livro.Agrupar = agrupar;
        livro.aliquota = aliquota;
        // The printer is handed over unopened and without a page size. ComporTexto sets both
        // according to the layout, 66 by 80 for the synthetic one and 58 by 132 for the analytic
        // one.
        livro.ComporTexto(tp, layout);
    }

    // The number cells of the document rows, in print order.
    static QStringList numerosDe(const report::TextPrinter& tp)
    {
        // In a row such as "|NFS|  A  |000007 A 000007|" the number cell starts at offset 11 and
        // is 15 characters long. This holds for the synthetic layout only, since the analytic
        // number cell is 24 wide. Rows of a kind other than NFS are passed over.
        QStringList n;
        for (const report::TextPage& p : tp.pages())
            for (const auto& l : p.lines)
                for (const report::TextSegment& s : l)
                    if (s.column == 1 && s.text.startsWith(QStringLiteral("|NFS|"))) n << s.text.mid(11, 15);
        return n;
    }

    // The order of these members matters. data is built from control and fm from both, and
    // destruction runs the other way round, so nothing outlives what it refers to.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    // Declared before the presenter that refers to it, so it still exists when the presenter is
    // destroyed at the end of each test.
    core::ScriptedMessages mensagens;
    core::ScopedMessagePresenter presenter{mensagens};
};

// 43 documents: the 42nd row fills line 54, the summary below it carries the
// totals up to that row (not those of the 43rd, on the next page), and the
// 43rd row opens the second page on line 13.
TEST_F(RegistroServicoDatabase, FortyThreeDocumentsBreakAfterTheFortySecondWithItsTotals)
{
    report::TextPrinter tp;
    // No rate choice is given, so the ISS value comes from the listing's own tax total.
    imprime(tp, LayoutServico::Sintetico, 3, 3);
    // Checked before the pages: if composing ended in a message, its text explains the failure
    // better than a missing line would.
    ASSERT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    EXPECT_EQ(tp.linesPerPage(), 66);
    EXPECT_EQ(tp.columns(), 80);
    // An assertion that stops the test, as nothing below makes sense with another number of pages.
    ASSERT_EQ(tp.pages().size(), 2);
    // March's first page is 1 + 12 + 9; book number 3.
    EXPECT_EQ(segmento(tp, 1, 2, 14), QStringLiteral("LIVRO DE REGISTRO DE PRESTACAO DE SERVICOS - DO IMPOSTO SOBRE "
                                                     "SERVICOS DE QUALQUER NATUREZA"));
    EXPECT_EQ(segmento(tp, 1, 4, 60), QStringLiteral("    FOLHA/LIVRO :0022/0003"));
    EXPECT_EQ(segmento(tp, 1, 5, 60), QStringLiteral("        MES/ANO :marco/2024"));
    EXPECT_EQ(segmento(tp, 1, 6, 1), QStringLiteral("| INSCR.C.N.P.J. :11.222.333/0001-81"));
    // In this fixture document n has the value 10 × n, and two documents share each day, so the
    // 42nd falls on day 21 and the 43rd on day 22.
    EXPECT_EQ(segmento(tp, 1, 13, 1).left(55), QStringLiteral("|NFS|  B  |001001 A 001001|01 |                  10,00|"));
    EXPECT_EQ(segmento(tp, 1, 54, 1).left(55), QStringLiteral("|NFS|  B  |001042 A 001042|21 |                 420,00|"));
    // 10 + 20 + ... + 420 up to the 42nd row
    EXPECT_EQ(segmento(tp, 1, 56, 1), QStringLiteral("|                        TOTAL|               9.030,00"));
    EXPECT_EQ(segmento(tp, 1, 58, 1), QStringLiteral("|PAGAMENTO DOS IMPOSTO - RECEITA BRUTA =      9.030,00"));
    // The tax total at the break, 5 % of 9.030,00. It follows the 42nd row just as the accounting
    // total does.
    EXPECT_EQ(segmento(tp, 1, 60, 1), QStringLiteral("|                       VALOR PARA ISS =         451,5"));
    EXPECT_EQ(segmento(tp, 1, 67, 1), QString(80, u'_'));
    EXPECT_EQ(segmento(tp, 2, 4, 60), QStringLiteral("    FOLHA/LIVRO :0023/0003"));
    EXPECT_EQ(segmento(tp, 2, 13, 1).left(31), QStringLiteral("|NFS|  B  |001043 A 001043|22 |"));
    // The second page does not start its sum afresh: 9.030,00 plus the 43rd document's 430,00 is
    // 9.460,00.
    EXPECT_EQ(segmento(tp, 2, 15, 1), QStringLiteral("|                        TOTAL|               9.460,00"));
    EXPECT_EQ(segmento(tp, 2, 19, 1), QStringLiteral("|                       VALOR PARA ISS =           473"));
    EXPECT_FALSE(impressa(tp, 2, 27));
    // The dump compares every segment of both pages with the stored file. The single checks above
    // are there to show which rule broke when it differs.
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_servico_marco.dump"));
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 7);  // other months keep theirs
}

// 42 documents fill the page to line 54: the summary follows on the same
// page and the month ends there, with no page holding only a header.
TEST_F(RegistroServicoDatabase, FortyTwoDocumentsFillOnePage)
{
    report::TextPrinter tp;
    // April alone, so only its counter is rewritten. The fixture holds 7 there and the run leaves
    // 1.
    imprime(tp, LayoutServico::Sintetico, 4, 4);
    ASSERT_TRUE(mensagens.shown().empty());
    ASSERT_EQ(tp.pages().size(), 1);
    EXPECT_EQ(segmento(tp, 1, 54, 1).left(31), QStringLiteral("|NFS|  B  |002042 A 002042|21 |"));
    // April's document n is worth 20 × n, and 20 times the sum of 1 to 42, which is 903, gives
    // 18.060,00.
    EXPECT_EQ(segmento(tp, 1, 56, 1), QStringLiteral("|                        TOTAL|              18.060,00"));
    EXPECT_EQ(segmento(tp, 1, 67, 1), QString(80, u'_'));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_servico_abril.dump"));
    EXPECT_EQ(contador(4).toInt(), 1);
}

// January's 30 documents on lines 13 to 42 of one page, the summary below;
// February without documents prints its header and the blank summary on a
// page of its own, and stores one page.
TEST_F(RegistroServicoDatabase, JanuaryOfThirtyDocumentsAndAnEmptyFebruary)
{
    // With both counts cleared, January starts on sheet 1. February can then be sheet 2 only if
    // the page just composed for January is counted, since nothing was stored beforehand.
    conn().execute(QStringLiteral("UPDATE NUMERO_FISCAL SET LV_MES_01 = NULL, LV_MES_02 = NULL "
                                  "WHERE ID_EMPRESA = 71 AND ID_LIVRO = 3"));
    report::TextPrinter tp;
    imprime(tp, LayoutServico::Sintetico, 1, 2);
    ASSERT_TRUE(mensagens.shown().empty());
    ASSERT_EQ(tp.pages().size(), 2);
    EXPECT_EQ(segmento(tp, 1, 4, 60), QStringLiteral("    FOLHA/LIVRO :0001/0003"));
    // The whole row is compared here, down to the closing bar, to pin the padding of the remark
    // cell.
    EXPECT_EQ(segmento(tp, 1, 13, 1),
              QStringLiteral("|NFS|  A  |000001 A 000001|02 |                 151,00|SERVICO DE MANUTENCAO")
                  + QString(60, u' ') + u'|');
    EXPECT_EQ(segmento(tp, 1, 42, 1).left(31), QStringLiteral("|NFS|  A  |000030 A 000030|31 |"));
    // The documents are worth 151 to 180, and 30 times their mean of 165,5 is 4.965,00.
    EXPECT_EQ(segmento(tp, 1, 44, 1), QStringLiteral("|                        TOTAL|               4.965,00"));
    EXPECT_EQ(segmento(tp, 1, 55, 1), QString(80, u'_'));
    // The January page ends with its summary, and February does not use the room left below it.
    EXPECT_FALSE(impressa(tp, 1, 56));
    // February: the blank summary under its header
    EXPECT_EQ(segmento(tp, 2, 4, 60), QStringLiteral("    FOLHA/LIVRO :0002/0003"));
    EXPECT_EQ(segmento(tp, 2, 5, 60), QStringLiteral("        MES/ANO :fevereiro/2024"));
    EXPECT_EQ(segmento(tp, 2, 13, 1), QString(80, u'-'));
    // Without rows the summary shows no figure at all, not even a zero. The gap is 12 blanks here,
    // shorter than the 23 places a total would take.
    EXPECT_EQ(segmento(tp, 2, 14, 1), QStringLiteral("|                        TOTAL|") + QString(12, u' '));
    EXPECT_EQ(segmento(tp, 2, 18, 1), QStringLiteral("|                       VALOR PARA ISS = ") + QString(13, u' '));
    // Given a font at the start so that the 0 expected afterwards has to come from the segment
    // that was found.
    report::TextFont fonte = report::TextCpi17;
    EXPECT_EQ(segmento(tp, 2, 20, 1, &fonte), QStringLiteral("|                      ESPACO RESERVADO A FISCALIZACAO"));
    EXPECT_EQ(fonte, 0u);
    EXPECT_EQ(segmento(tp, 2, 25, 1), QString(80, u'_'));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_servico_janeiro_fevereiro.dump"));
    // February counts one page although it has no documents, so the sheet numbers of the following
    // months allow for its header page.
    EXPECT_EQ(contador(1).toInt(), 1);
    EXPECT_EQ(contador(2).toInt(), 1);
}

// The analytic layout over February and March: the empty month's summary
// with the rate text and "0", then March's 43 rows, 34 of them (lines 13
// to 46) on its first page.
TEST_F(RegistroServicoDatabase, AnalyticLayoutOverAnEmptyMonthAndABreak)
{
    report::TextPrinter tp;
    // The rate is not fixed. The 5 only supplies the text "5,00 %", and the values remain the tax
    // totals.
    imprime(tp, LayoutServico::Analitico, 2, 3, false, AliquotaISS{false, money("5")});
    ASSERT_TRUE(mensagens.shown().empty());
    EXPECT_EQ(tp.linesPerPage(), 58);
    EXPECT_EQ(tp.columns(), 132);
    ASSERT_EQ(tp.pages().size(), 3);
    EXPECT_EQ(segmento(tp, 1, 2, 35).left(20), QStringLiteral("LIVRO DE REGISTRO DE"));
    // January is not printed here, but its 12 stored pages count: February begins on sheet 1 + 12
    // = 13.
    EXPECT_EQ(segmento(tp, 1, 4, 110), QStringLiteral("    FOLHA/LIVRO :0013/0003"));
    EXPECT_EQ(segmento(tp, 1, 17, 1), QStringLiteral("|                      ALIQUOTA DO ISS = ") + QString(34, u' ')
                                          + QStringLiteral("5,00 %"));
    // The analytic layout prints a zero where the synthetic one leaves the value of an empty month
    // blank. The figures are right-aligned in 40 places: 39 blanks and the 0 here, 35 blanks and
    // "297,5" further down.
    EXPECT_EQ(segmento(tp, 1, 18, 1), QStringLiteral("|                       VALOR PARA ISS = ") + QString(39, u' ')
                                          + u'0');
    const QString linha = segmento(tp, 2, 13, 1);
    EXPECT_EQ(linha.left(40), QStringLiteral("|NFS|  B  |     001001 A 001001    |01 |"));
    // Six cells of 3, 5, 24, 3, 41 and 142 characters between seven bars, 225 characters in all. A
    // change to one cell's width shows up here before it does in the dump.
    EXPECT_EQ(linha.size(), 1 + 3 + 1 + 5 + 1 + 24 + 1 + 3 + 1 + 41 + 1 + 142 + 1);
    EXPECT_NE(segmento(tp, 2, 46, 1), QStringLiteral("<none>"));
    EXPECT_EQ(segmento(tp, 2, 48, 1).left(41), QStringLiteral("|                                  TOTAL|"));
    // The first 34 documents add up to 10 × 595 = 5.950,00, and their tax at 5 % is 297,5. As in
    // the synthetic layout, the summary at a break covers only the rows printed so far.
    EXPECT_EQ(segmento(tp, 2, 52, 1), QStringLiteral("|                       VALOR PARA ISS = ") + QString(35, u' ')
                                          + QStringLiteral("297,5"));
    EXPECT_EQ(segmento(tp, 3, 13, 1).left(40), QStringLiteral("|NFS|  B  |     001035 A 001035    |18 |"));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_servico_analitico.dump"));
    EXPECT_EQ(contador(2).toInt(), 1);
    EXPECT_EQ(contador(3).toInt(), 2);
}

// May in grouped form: documents 101 to 103 share one row, while 106 keeps two because it has two
// lines. The same month is then read ungrouped, to show what was merged.
TEST_F(RegistroServicoDatabase, GroupedRunsPrintOneRowForDocuments101To103)
{
    report::TextPrinter tp;
    imprime(tp, LayoutServico::Sintetico, 5, 5, true);
    ASSERT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    EXPECT_EQ(numerosDe(tp), QStringList({"000101 A 000103", "000104 A 000104", "000105 A 000105", "000106 A 000106",
                                          "000106 A 000106"}));
    // The merged row runs from the first number to the last and carries the sum of the three
    // documents' values.
    EXPECT_EQ(segmento(tp, 1, 13, 1).left(55), QStringLiteral("|NFS|  C  |000101 A 000103|10 |                 300,00|"));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_servico_agrupado.dump"));
    EXPECT_EQ(contador(5).toInt(), 1);

    // Plain, every document has its row; the second line of 106 carries no
    // accounting value and no remark.
    CarregadorServico carregador(conn(), 71, 1);
    // Both dates belong to the range. The last argument asks for grouping and is false here, so
    // the seven rows are 101 to 105 and twice 106.
    const std::vector<LinhaServico> plano = carregador.Listagem({QDate(2024, 5, 1), QDate(2024, 5, 31)}, false);
    ASSERT_EQ(plano.size(), 7u);
    // Only the first line of a document carries its accounting value. If the second line of 106
    // repeated the 300, the month would come to 1.100 instead of 800.
    EXPECT_EQ(plano[5].LA_VALOR_CONTABIL, money("300"));
    EXPECT_TRUE(plano[6].LA_VALOR_CONTABIL.isZero());
    EXPECT_TRUE(plano[6].IT_OBSERVACAO.isEmpty());
    // The last row holds the month's totals, and these are what the summary prints.
    EXPECT_EQ(plano.back().TOT_VALOR_CONTABIL, money("800"));
    EXPECT_EQ(plano.back().TOT_IMPOSTO, money("32"));
}

// The grouped listing only reads: a caller's read-only transaction stays
// open and untouched, and the schema's work table is not written.
TEST_F(RegistroServicoDatabase, GroupedListingRunsBesideTheCallersReadTransaction)
{
    db::Transaction& t = conn().transaction();
    // The options have to be set before the start. The first one makes the transaction read-only,
    // so a loader that tried to write on this connection would fail here.
    t.setOptions(db::TransactionOptions{true, 0});
    t.start();
    CarregadorServico carregador(conn(), 71, 1);
    // The loader runs on the connection that already has the caller's transaction open, and must
    // neither commit it nor roll it back.
    const std::vector<LinhaServico> maio = carregador.Listagem({QDate(2024, 5, 1), QDate(2024, 5, 31)}, true);
    ASSERT_EQ(maio.size(), 5u);
    EXPECT_EQ(maio[0].LA_NOTA_FISCAL_FINAL, 103);
    EXPECT_EQ(maio[0].LA_VALOR_CONTABIL, money("300"));
    // The merged row has a remark of its own as well, a single text and not one from each document
    // joined together.
    EXPECT_EQ(maio[0].IT_OBSERVACAO, QStringLiteral("RUN"));
    EXPECT_EQ(maio.back().TOT_VALOR_CONTABIL, money("800"));
    // read again, the month gives the same rows
    EXPECT_EQ(carregador.Listagem({QDate(2024, 5, 1), QDate(2024, 5, 31)}, true).size(), 5u);
    // Checked after two readings, so neither of them closed the transaction.
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(conn().selectOne(QStringLiteral("SELECT COUNT(*) FROM TMP_REGISTRO_SAIDA")).at(0).toInt(), 0);
    t.rollback();
    // The default options come back only after the rollback, so that the next transaction on this
    // connection can write again.
    t.setOptions(db::TransactionOptions{});
}

// The runs merged by the loader are the rows of the schema's grouped
// listing, field by field, over May's runs and a June of runs and breaks.
TEST_F(RegistroServicoDatabase, GroupedRunsAreTheSchemaListingsRows)
{
    // One document to insert, with its lines in the order they are entered. inicial and final
    // differ only for 610, which covers 211 to 213 by itself.
    struct Doc {
        int id;
        int inicial, final;
        const char* especie;
        const char* serie;
        const char* dia;
        const char* contabil;
        const char* situacao;
        std::vector<std::tuple<int, const char*, const char*>> linhas;  // tax, rate, base
    };
    // What the rules give for June: 201 to 203 merge to 330 although 603 has another situation.
    // 204 to 206 form two rows, one per rate: 80 + 100 + 75 = 255 and 50 + 40 + 75 = 165. 210 to
    // 214 merge across the document that spans three numbers. 215 has no lines and gives no row.
    // 216 and 217 stay apart because of the tax outside the book. The repeated 301 still joins
    // 302, for 33.
    const std::vector<Doc> docs = {
        // a run of three, then a line more breaks it; 204 to 206 carry the
        // same two rates whatever the order they were entered in
        {601, 201, 201, "NFS", "C", "2024-06-03", "100", "N", {{9707, "2", "100"}}},
        {602, 202, 202, "NFS", "C", "2024-06-03", "110", "N", {{9707, "2", "110"}}},
        {603, 203, 203, "NFS", "C", "2024-06-03", "120", "C", {{9707, "2", "120"}}},
        {604, 204, 204, "NFS", "C", "2024-06-03", "130", "N", {{9707, "2", "80"}, {9708, "5", "50"}}},
        {605, 205, 205, "NFS", "C", "2024-06-03", "140", "N", {{9708, "5", "40"}, {9707, "2", "100"}}},
        {606, 206, 206, "NFS", "C", "2024-06-03", "150", "N", {{9707, "2", "75"}, {9708, "5", "75"}}},
        // a gap in the numbers, then the next number on another day
        {607, 208, 208, "NFS", "C", "2024-06-03", "10", "N", {{9707, "2", "10"}}},
        {608, 209, 209, "NFS", "C", "2024-06-04", "20", "N", {{9707, "2", "20"}}},
        // another series and kind of the same numbers and day
        {609, 210, 210, "NFS", "D", "2024-06-04", "30", "N", {{9707, "2", "30"}}},
        {610, 211, 213, "NFS", "D", "2024-06-04", "40", "N", {{9707, "2", "40"}}},
        {611, 214, 214, "NFS", "D", "2024-06-04", "50", "N", {{9707, "2", "50"}}},
        {612, 210, 210, "RPS", "C", "2024-06-04", "60", "N", {{9707, "2", "60"}}},
        {613, 211, 211, "RPS", "C", "2024-06-04", "70", "N", {{9707, "3", "70"}}},
        // a document without lines, then one with a tax not in the book
        {614, 215, 215, "NFS", "D", "2024-06-04", "15", "N", {}},
        {615, 216, 216, "NFS", "D", "2024-06-04", "16", "N", {{9707, "2", "16"}, {9703, "1", "16"}}},
        {616, 217, 217, "NFS", "D", "2024-06-04", "17", "N", {{9707, "2", "17"}}},
        // a repeated number, and two ISS taxes of one rate
        {617, 301, 301, "NFS", "E", "2024-06-05", "10", "N", {{9707, "2", "10"}}},
        {618, 301, 301, "NFS", "E", "2024-06-05", "11", "N", {{9707, "2", "11"}}},
        {619, 302, 302, "NFS", "E", "2024-06-05", "12", "N", {{9707, "2", "12"}}},
        {620, 303, 303, "NFS", "E", "2024-06-05", "13", "N", {{9707, "4", "6.5"}, {9708, "4", "6.5"}}},
        {621, 304, 304, "NFS", "E", "2024-06-05", "14", "N", {{9708, "4", "7"}, {9707, "4", "7"}}},
        // a run's first number again on a later day: the work table finds
        // the row of the 10th by kind, series and number, so 624 is summed
        // there and its close numbers the row 401 to 401; and thousandths
        {622, 401, 401, "NFS", "F", "2024-06-10", "0.005", "N", {{9707, "2", "0.005"}}},
        {623, 402, 402, "NFS", "F", "2024-06-10", "0.005", "N", {{9707, "2", "0.005"}}},
        {624, 401, 401, "NFS", "F", "2024-06-11", "0.005", "N", {{9707, "2", "0.005"}}},
    };
    // Each document goes in before its lines, in the order of the list above.
    for (const Doc& d : docs) {
        conn().execute(
            QStringLiteral("INSERT INTO LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
                           "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, "
                           "ID_USUARIO, DT_UPDATE, LA_SITUACAO, ID_CUSTO, ID_CONFIGURACAO_SERVICO) VALUES (71, 1, "
                           ":id, :inicial, :final, :especie, :serie, 7, :dia, :contabil, 1, CURRENT_TIMESTAMP, "
                           ":situacao, 1, 1)"),
            {{QStringLiteral("id"), d.id},
             {QStringLiteral("inicial"), d.inicial},
             {QStringLiteral("final"), d.final},
             {QStringLiteral("especie"), QString::fromLatin1(d.especie)},
             {QStringLiteral("serie"), QString::fromLatin1(d.serie)},
             {QStringLiteral("dia"), QDate::fromString(QString::fromLatin1(d.dia), Qt::ISODate)},
             {QStringLiteral("contabil"), money(d.contabil)},
             {QStringLiteral("situacao"), QString::fromLatin1(d.situacao)}});
        for (const auto& [imposto, aliquota, base] : d.linhas) {
            const Currency b = money(base);
            // The tax is rounded to three decimals. The exempt and other values are the same for
            // each line, so their totals depend on how many lines were counted. The remark names
            // the document and the tax, which shows from which line a merged row took its text.
            conn().execute(
                QStringLiteral("INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, "
                               "IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, "
                               "IT_OBSERVACAO, IT_VALOR_CONTABIL) VALUES (71, 1, :id, :imposto, :base, :aliquota, "
                               ":valor, :isentas, :outras, :obs, :base)"),
                {{QStringLiteral("id"), d.id},
                 {QStringLiteral("imposto"), imposto},
                 {QStringLiteral("base"), b},
                 {QStringLiteral("aliquota"), money(aliquota)},
                 {QStringLiteral("valor"), Currency::percentOf(b, money(aliquota)).rounded(3)},
                 {QStringLiteral("isentas"), money("1.5")},
                 {QStringLiteral("outras"), money("0.25")},
                 {QStringLiteral("obs"), QStringLiteral("OBS %1 %2").arg(d.id).arg(imposto)}});
        }
    }
    // The procedure may return null where the loader's Currency holds zero, so the two are treated
    // as equal. Four decimals on both sides let the amounts be compared as text and keep the
    // thousandths visible.
    const auto dinheiro = [](const db::Value& v) { return (v.isNull() ? Currency() : v.toCurrency()).toString(4); };
    // May comes from the fixture and June from the documents just inserted.
    for (const MesRegistro& mes : {MesRegistro{QDate(2024, 5, 1), QDate(2024, 5, 31)},
                                   MesRegistro{QDate(2024, 6, 1), QDate(2024, 6, 30)}}) {
        SCOPED_TRACE(mes.DT_INICIAL.toString().toStdString());
        QStringList esperado;
        // The procedure's rows are taken in the order it returns them, so the comparison covers
        // the sequence as well as the contents.
        for (const db::Row& r : conn().selectProcedure(QStringLiteral("SP_LIST_REGISTRO_ISS_AGRUPADO"),
                                                       {{QStringLiteral("PID_EMPRESA"), 71},
                                                        {QStringLiteral("PID_FILIAL"), 1},
                                                        {QStringLiteral("PDT_INICIAL"), mes.DT_INICIAL},
                                                        {QStringLiteral("PDT_FINAL"), mes.DT_FINAL}})) {
            // The cells are joined in a set order: identifiers and texts, the date, then the ten
            // amounts. The loader's rows below have to be joined in the same order, or each row
            // would differ.
            QStringList c;
            for (const char* v : {"ID_EMPRESA", "ID_FILIAL", "ID_LANCAMENTO", "LA_NOTA_FISCAL_INICIAL",
                                  "LA_NOTA_FISCAL_FINAL", "LA_ESPECIE", "LA_SERIE", "ID_REPRESENTANTE", "ID_UF",
                                  "IT_OBSERVACAO"})
                c << r[QString::fromLatin1(v)].toString();
            c << r[QStringLiteral("LA_SAIDA")].toDate().toString(Qt::ISODate);
            for (const char* v : {"LA_VALOR_CONTABIL", "IT_VALOR_BASE", "IT_VALOR_IMPOSTO", "IT_VALOR_ISENTAS",
                                  "IT_VALOR_OUTRAS", "TOT_VALOR_CONTABIL", "TOT_BASE", "TOT_IMPOSTO", "TOT_ISENTAS",
                                  "TOT_OUTRAS"})
                c << dinheiro(r[QString::fromLatin1(v)]);
            esperado << c.join(u'|');
        }
        QStringList lido;
        CarregadorServico carregador(conn(), 71, 1);
        for (const LinhaServico& l : carregador.Listagem(mes, true)) {
            // Kind and series are not trimmed on either side, so a difference in padding between
            // the loader and the procedure counts too.
            QStringList c{QString::number(l.ID_EMPRESA), QString::number(l.ID_FILIAL), QString::number(l.ID_LANCAMENTO),
                          QString::number(l.LA_NOTA_FISCAL_INICIAL), QString::number(l.LA_NOTA_FISCAL_FINAL),
                          l.LA_ESPECIE, l.LA_SERIE, QString::number(l.ID_REPRESENTANTE), l.ID_UF, l.IT_OBSERVACAO,
                          l.LA_SAIDA.toString(Qt::ISODate)};
            for (Currency v : {l.LA_VALOR_CONTABIL, l.IT_VALOR_BASE, l.IT_VALOR_IMPOSTO, l.IT_VALOR_ISENTAS,
                               l.IT_VALOR_OUTRAS, l.TOT_VALOR_CONTABIL, l.TOT_BASE, l.TOT_IMPOSTO, l.TOT_ISENTAS,
                               l.TOT_OUTRAS})
                c << v.toString(4);
            lido << c.join(u'|');
        }
        // This expectation does not stop the test. With a wrong row count the loop below still
        // prints the rows that differ.
        EXPECT_EQ(lido.size(), esperado.size());
        // Runs to the longer of the two lists. value gives an empty string past the end, so a
        // surplus row is shown against nothing instead of reading out of range.
        for (qsizetype i = 0; i < std::max(lido.size(), esperado.size()); ++i)
            EXPECT_EQ(lido.value(i).toStdString(), esperado.value(i).toStdString()) << "row " << i;
    }
    // What June's runs print, as the book shows the numbers.
    CarregadorServico carregador(conn(), 71, 1);
    // Agreement with the procedure alone would not show what the rows are, so June is also
    // compared with a list written by hand.
    QStringList junho;
    for (const LinhaServico& l : carregador.Listagem({QDate(2024, 6, 1), QDate(2024, 6, 30)}, true))
        junho << QStringLiteral("%1 %2 %3-%4 %5")
                     .arg(l.LA_ESPECIE.trimmed(), l.LA_SERIE.trimmed())
                     .arg(l.LA_NOTA_FISCAL_INICIAL)
                     .arg(l.LA_NOTA_FISCAL_FINAL)
                     .arg(l.IT_VALOR_BASE.toString(3));
    // The rows come by day, then kind, series and number: on 4 June NFS C precedes NFS D, and RPS
    // follows both. The last one, 401-401 with 0.015, is the sum of three times 0.005 from two
    // different days.
    EXPECT_EQ(junho.join(u'/').toStdString(),
              QStringList({"NFS C 201-203 330.000", "NFS C 204-206 255.000", "NFS C 204-206 165.000",
                           "NFS C 208-208 10.000", "NFS C 209-209 20.000", "NFS D 210-214 120.000",
                           "NFS D 216-216 16.000", "NFS D 217-217 17.000", "RPS C 210-210 60.000",
                           "RPS C 211-211 70.000", "NFS E 301-302 33.000", "NFS E 303-304 13.500",
                           "NFS E 303-304 13.500", "NFS F 401-401 0.015"})
                  .join(u'/')
                  .toStdString());
}

// A document entered without a series cannot go into the schema's work
// table (its series is required there), which stopped the whole grouped
// listing; the loader prints it on a row of its own and still merges the
// runs around it.
TEST_F(RegistroServicoDatabase, GroupedListingPrintsADocumentWithoutSeriesOnItsOwnRow)
{
    // 501 and 502 have a series and can merge. 503 and 504 are consecutive as well but have none.
    // A null QString stands for the missing series and is bound as a database null, not as an
    // empty text.
    for (const auto& [id, numero, serie] : std::vector<std::tuple<int, int, QString>>{
             {701, 501, QStringLiteral("G")}, {702, 502, QStringLiteral("G")}, {703, 503, QString()}, {704, 504, QString()}}) {
        conn().execute(
            QStringLiteral("INSERT INTO LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
                           "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, "
                           "ID_USUARIO, DT_UPDATE, LA_SITUACAO, ID_CUSTO, ID_CONFIGURACAO_SERVICO) VALUES (71, 1, :id, "
                           ":numero, :numero, 'NFS', :serie, 7, '2024-07-01', 100, 1, CURRENT_TIMESTAMP, 'N', 1, 1)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("numero"), numero},
             {QStringLiteral("serie"), serie.isNull() ? db::Value() : db::Value(serie)}});
        conn().execute(QStringLiteral("INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, "
                                      "ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, "
                                      "IT_VALOR_OUTRAS, IT_OBSERVACAO, IT_VALOR_CONTABIL) VALUES (71, 1, :id, 9707, 100, "
                                      "2, 2, 0, 0, NULL, 100)"),
                       {{QStringLiteral("id"), id}});
    }
    const MesRegistro julho{QDate(2024, 7, 1), QDate(2024, 7, 31)};
    // Shows that the procedure really fails on these rows. Without this, the test could not tell
    // that the loader departs from it on purpose.
    EXPECT_ANY_THROW(conn().selectProcedure(QStringLiteral("SP_LIST_REGISTRO_ISS_AGRUPADO"),
                                            {{QStringLiteral("PID_EMPRESA"), 71},
                                             {QStringLiteral("PID_FILIAL"), 1},
                                             {QStringLiteral("PDT_INICIAL"), julho.DT_INICIAL},
                                             {QStringLiteral("PDT_FINAL"), julho.DT_FINAL}}));
    // The failed call may leave a transaction open, and the loader should start without it. The
    // inserted documents survive the rollback, as the rows read below show.
    conn().transaction().rollbackIfActive();
    CarregadorServico carregador(conn(), 71, 1);
    QStringList linhas;
    for (const LinhaServico& l : carregador.Listagem(julho, true))
        linhas << QStringLiteral("%1|%2-%3|%4|%5")
                      .arg(l.LA_SERIE.trimmed())
                      .arg(l.LA_NOTA_FISCAL_INICIAL)
                      .arg(l.LA_NOTA_FISCAL_FINAL)
                      .arg(l.LA_VALOR_CONTABIL.toString(2), l.TOT_VALOR_CONTABIL.toString(2));
    // The rows without a series come first and stay separate even with consecutive numbers. The
    // running total goes 100, 200 and then 400, because the merged row of 501 and 502 adds both
    // documents at once.
    EXPECT_EQ(linhas, QStringList({"|503-503|100.00|100.00", "|504-504|100.00|200.00", "G|501-502|200.00|400.00"}));
}

// Calls the band events by hand, in the order in which a report would raise them, to check the
// rules without drawing a page. The footer's visibility is state kept in livro between the calls,
// so the order of these lines is part of the test.
TEST_F(RegistroServicoDatabase, BandRulesOfTheTemplate)
{
    TRpt_Registro base(control, fm);
    base.mesFinalVisivel = true;
    base.mes = 1;
    base.mesFinal = 3;
    RegistroServico livro(base);
    // Fills the base with one record per month of the range, and marks the numbering as no longer
    // loaded so that the next run reads it again.
    livro.PrepareReport();
    EXPECT_FALSE(base.NumeracaoCarregada);  // nothing written after a print
    ASSERT_EQ(base.def_memRegistro.size(), 3u);
    // The return value says whether the footer is to print.
    EXPECT_TRUE(livro.ppFooterBand1BeforePrint());  // a page of rows only
    // The footer also records itself as the last band, by the address of livro's own member, so
    // livro must not be moved while that pointer is in use.
    EXPECT_EQ(livro.UltimaBanda, &livro.rodape);
    // Once the month's total has been printed on a page, the footer that announces a continuation
    // has no place there.
    livro.ppGroupFooterBeforerPrint();
    EXPECT_FALSE(livro.ppFooterBand1BeforePrint());  // the month's total printed there
    EXPECT_FALSE(livro.rodape.visivel);
    // The header of the next page switches the footer on again. Without this step one month's
    // total would suppress the footers of all later pages.
    livro.ppHeaderBand1BeforePrint();
    EXPECT_TRUE(livro.rodape.visivel);
    EXPECT_TRUE(livro.ppFooterBand1BeforePrint());  // once only
    // The first argument is the page reached in the whole report, not in the month. Calls with 2,
    // 3 and 5 store the differences: 2 for January, 3 - 2 = 1 for February and 5 - 3 = 2 for
    // March. The months therefore have to be reported in order.
    livro.ppSummaryBand1AfterPrint(2, QDate(2024, 1, 1));
    EXPECT_FALSE(livro.ppFooterBand1BeforePrint());  // nor where the summary printed
    livro.ppSummaryBand1AfterPrint(3, QDate(2024, 2, 1));
    livro.ppSummaryBand1AfterPrint(5, QDate(2024, 3, 1));
    EXPECT_EQ(contador(1).toInt(), 2);
    EXPECT_EQ(contador(2).toInt(), 1);
    EXPECT_EQ(contador(3).toInt(), 2);
    // April lies outside the range and keeps the count from the fixture.
    EXPECT_EQ(contador(4).toInt(), 7);
}

// Two refusals, a first month after the last one and a book without numbering. In both the error
// comes before the printer is opened, so no page is left behind and no count is written.
TEST_F(RegistroServicoDatabase, BadChoicesPrintNothing)
{
    {
        report::TextPrinter tp;
        try {
            // April to March. Only a RegistroError is caught, so an exception of another type
            // still fails the test.
            imprime(tp, LayoutServico::Sintetico, 4, 3);
            FAIL() << "no error";
        } catch (const RegistroError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Mês inicial deve ser menor ou igual ao mês final !"));
        }
        EXPECT_TRUE(tp.pages().isEmpty());
        // March has no stored count in the fixture, and the refused run did not write one.
        EXPECT_TRUE(contador(3).isNull());
    }
    // Takes away book 3's numbering for the company, so there is no count from which to work out
    // the first sheet.
    conn().execute(QStringLiteral("DELETE FROM NUMERO_FISCAL WHERE ID_EMPRESA = 71 AND ID_LIVRO = 3"));
    report::TextPrinter tp;
    try {
        imprime(tp, LayoutServico::Sintetico, 3, 3);
        FAIL() << "no error";
    } catch (const RegistroError& e) {
        // Only the beginning of the message is compared here. The test of the form without
        // numbering checks the full text.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nao existe numeração fiscal para este relatório !")));
    }
    EXPECT_FALSE(tp.isOpen());
    EXPECT_TRUE(tp.pages().isEmpty());
}

// Follows the form from its opening state to two runs in text mode: March to May into a file, then
// May alone, grouped, through the preview and from there into the same file.
TEST_F(RegistroServicoDatabase, FormPrintsTheTextToTheFileAndThroughThePreview)
{
    TRpt_RegistroServico form(control, fm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Registro de Serviço"));
    EXPECT_EQ(form.def_labComentario->text(), QStringLiteral("Livro de Registro de Serviço"));
    // The form is never shown, so isVisible would be false for each control. isHidden tells
    // whether the form itself hid the control.
    EXPECT_FALSE(form.chkModoTexto->isHidden());
    EXPECT_FALSE(form.def_GroupBoxMesFinal->isHidden());
    EXPECT_EQ(form.ckbAgruparLancamento->text(), QStringLiteral("Agrupar Lançamentos"));
    EXPECT_EQ(form.ckbAliq->text(), QStringLiteral("Alíquota Fixa"));
    EXPECT_FALSE(form.ckbAliq->isChecked());
    EXPECT_EQ(form.Aliq->text(), QStringLiteral("0,00 %"));
    EXPECT_TRUE(form.ppReport1().templateFile().endsWith(QStringLiteral("/RegISS.rtm")));
    // The choice of layout also swaps the report template: the first button stands for RegISS.rtm
    // and the second for RegISS2.rtm.
    form.rgTipoRelItens->button(1)->click();
    EXPECT_TRUE(form.ppReport1().templateFile().endsWith(QStringLiteral("/RegISS2.rtm")));
    form.rgTipoRelItens->button(0)->click();
    // The rate as typed: a comma or a point, the percent sign or not.
    for (const auto& [digitado, aliquota] : {std::pair{"2.5", "2.5"}, {"2,5", "2.5"}, {"3,00 %", "3"}, {"x", "0"}}) {
        // Text that is not a number, like "x", counts as a rate of 0 and raises no error.
        form.Aliq->setText(QString::fromUtf8(digitado));
        EXPECT_EQ(form.aliquotaDigitada(), money(aliquota)) << digitado;
    }

    const QString arquivo = test::tempDir() + QStringLiteral("/servicos.prn");
    form.def_TextPrint.setOutputFile(arquivo);
    form.ckbAliq->setChecked(true);
    form.Aliq->setText(QStringLiteral("2"));
    form.chkModoTexto->setChecked(true);
    form.mnuPrinter->trigger();
    // The combo boxes count from 0, so index 2 is March and index 4 is May.
    form.def_cboMes->setCurrentIndex(2);
    form.def_cboMesFinal->setCurrentIndex(4);
    form.def_btnPrinter->click();
    ASSERT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    // Printing rewrites the typed "2" in the field's own format.
    EXPECT_EQ(form.Aliq->text(), QStringLiteral("2,00 %"));

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray escp = f.readAll();
    f.close();
    // The job starts by resetting the printer, then sets the line spacing and the page length. The
    // 66 lines are sent as one byte, not as two digits.
    EXPECT_TRUE(escp.startsWith(report::escp::initialise + report::escp::advanceSixth + report::escp::pageLength
                                + char(66)));
    // One form feed for each page, so counting them counts the pages sent.
    EXPECT_EQ(escp.count('\x0c'), 4);  // March 2, April 1, May 1
    EXPECT_TRUE(escp.contains("LIVRO DE REGISTRO DE PRESTACAO DE SERVICOS"));
    EXPECT_TRUE(escp.contains("2,00 %"));
    EXPECT_TRUE(escp.contains("VALOR PARA ISS =         189,2"));  // 2 % of March's 9,460.00
    EXPECT_TRUE(escp.contains("000102 A 000102"));  // not grouped
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 1);
    EXPECT_EQ(contador(5).toInt(), 1);

    // The screen: the text printer's preview, grouped this time.
    QFile::remove(arquivo);
    // May's count was written by the first run. It is cleared so that the 1 found below must come
    // from the run to the screen.
    conn().execute(QStringLiteral("UPDATE NUMERO_FISCAL SET LV_MES_05 = NULL WHERE ID_EMPRESA = 71 AND ID_LIVRO = 3"));
    form.ckbAgruparLancamento->setChecked(true);
    form.def_cboMes->setCurrentIndex(4);
    form.mnuScreen->trigger();
    form.def_btnPrinter->click();
    ASSERT_TRUE(mensagens.shown().empty());
    // A guarded pointer, which turns null by itself if the window is destroyed, so the assertion
    // below would catch that.
    QPointer<report::TextPreviewWindow> preview = form.def_TextPrint.lastPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pageCount(), 1);
    EXPECT_EQ(contador(5).toInt(), 1);  // composing for the screen writes the count too
    // Prints from the preview window without composing the month again.
    preview->printJob();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("000101 A 000103"));
    // The window goes while the form that opened it still exists.
    delete preview.data();
}

// Both templates over January to March: each month from a page of its
// own, each counter receiving its own month's pages while the preview is
// composed, the page footer only on a page that goes on, and the PDF
// printed from the preview showing the title and every month's summary.
TEST_F(RegistroServicoDatabase, TemplatesOverThreeMonthsWriteEachMonthsPages)
{
    // The templates are read from the reports folder named in control, so copies are placed in a
    // folder of the test's own.
    const QString reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
    QDir().mkpath(reports);
    for (const char* nome : {"RegISS.rtm", "RegISS2.rtm"}) {
        // QFile::copy does not overwrite. A copy left by an earlier run would make it return false
        // and stop the test.
        QFile::remove(reports + QString::fromLatin1(nome));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BOOK_TEMPLATES "/") + QString::fromLatin1(nome),
                                reports + QString::fromLatin1(nome)));
    }
    control.reportsFolder = reports;
    // Forty documents more in March run its listing over a page of the
    // synthetic template too.
    for (int k = 1; k <= 40; ++k) {
        // Each one is worth 10 with 0.50 of tax and falls on 28 March, so March grows from
        // 9.460,00 to 9.860,00. They have series D and numbers from 5001, away from the fixture's
        // own.
        conn().execute(QStringLiteral("INSERT INTO LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, "
                                      "LA_NOTA_FISCAL_INICIAL, LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, "
                                      "LA_VALOR_CONTABIL, ID_USUARIO, DT_UPDATE, ID_CUSTO, ID_CONFIGURACAO_SERVICO) "
                                      "VALUES (71, 1, :ID, :NF, :NF, 'NFS', 'D', 7, '2024-03-28', 10, 1, CURRENT_TIMESTAMP, "
                                      "1, 1)"),
                       {{QStringLiteral("ID"), 900 + k}, {QStringLiteral("NF"), 5000 + k}});
        conn().execute(QStringLiteral("INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, "
                                      "ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_CONTABIL) "
                                      "VALUES (71, 1, :ID, 9707, 10, 5, 0.5, 10)"),
                       {{QStringLiteral("ID"), 900 + k}});
    }
    // The second pass repeats everything with the other template, on the same database.
    for (int tipo : {0, 1}) {
        SCOPED_TRACE(tipo);
        // The first pass stores its counts, so they are cleared for the second one. Each pass then
        // starts at sheet 1 and its counts are its own.
        conn().execute(QStringLiteral("UPDATE NUMERO_FISCAL SET LV_MES_01 = NULL, LV_MES_02 = NULL, LV_MES_03 = NULL "
                                      "WHERE ID_EMPRESA = 71 AND ID_LIVRO = 3"));
        // Created on the heap so that it can be deleted inside the loop, after the windows it
        // opened have been closed.
        auto* form = new TRpt_RegistroServico(control, fm);
        form->rgTipoRelItens->button(tipo)->click();
        form->def_cboMes->setCurrentIndex(0);
        form->def_cboMesFinal->setCurrentIndex(2);
        form->ckbAliq->setChecked(true);
        form->Aliq->setText(QStringLiteral("2"));
        const QString printed = test::tempDir() + QStringLiteral("/servicos%1.pdf").arg(tipo);
        QFile::remove(printed);
        // The printer is set up before the preview opens and its dialog is turned off, so the
        // print button pressed later writes the PDF without waiting for anyone.
        form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
        form->ppReport1().printer().setOutputFileName(printed);
        form->ppReport1().setShowPrintDialog(false);
        form->mnuScreen->trigger();
        form->def_btnPrinter->click();
        // Each message shown is reported as a failure, but the test carries on, since the pages
        // may help to explain it.
        for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
        QPointer<report::PreviewWindow> preview = form->ppReport1().lastPreview();
        ASSERT_TRUE(preview);
        // Read before anything is printed, so composing the preview has already stored the counts.
        // January's and March's are not fixed numbers, because the two templates hold different
        // numbers of rows on a page.
        const int janeiro = contador(1).toInt(), fevereiro = contador(2).toInt(), marco = contador(3).toInt();
        EXPECT_GE(janeiro, 1);
        EXPECT_EQ(fevereiro, 1);
        EXPECT_GE(marco, 2);
        // The months share no page, so the three counts must add up to the whole report.
        EXPECT_EQ(preview->pageCount(), janeiro + fevereiro + marco);

        preview->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
        const QStringList pages = pdfPages(printed);
        ASSERT_EQ(pages.size(), janeiro + fevereiro + marco);
        // Each month's pages head with that month, in order.
        for (int p = 0; p < pages.size(); ++p) {
            // The page index is matched to its month by the stored counts. With 1, 1 and 2 pages,
            // index 0 is January, 1 is February, and 2 and 3 are March.
            const QString mes = p < janeiro                ? QStringLiteral("Janeiro/2024")
                                : p < janeiro + fevereiro ? QStringLiteral("Fevereiro/2024")
                                                          : QStringLiteral("Março/2024");
            EXPECT_TRUE(pages[p].contains(QStringLiteral("LIVRO DE REGISTRO DE PRESTACAO DE SERVICOS - DO IMPOSTO SOBRE "
                                                         "SERVICOS DE QUALQUER NATUREZA")))
                << p;
            EXPECT_TRUE(pages[p].contains(QStringLiteral("MÊS/ANO: ") + mes)) << p << pages[p].toStdString();
            // The sheet number runs on across the months, with four digits and starting at 0001
            // because the counts were cleared.
            EXPECT_TRUE(pages[p].contains(QStringLiteral("FOLHA/LIVRO: %1/0003").arg(p + 1, 4, 10, QLatin1Char('0'))))
                << pages[p].toStdString();
        }
        EXPECT_TRUE(pages[0].contains(QStringLiteral("INSCR. C.N.P.J.: 11.222.333/0001-81")));
        // January's summary: 151 + ... + 180 and 2 % of it
        const QString jan = pages.mid(0, janeiro).join(u' ');
        // The template shows the ISS value with two decimals, so 2 % of 4.965,00 reads 99,30,
        // where the text layout would print 99,3.
        for (const char* esperado : {"TOTAL 4.965,00", "PAGAMENTO DOS IMPOSTO - RECEITA BRUTA = 4.965,00",
                                     "ALIQUOTA DO ISS = 2,00 %", "VALOR PARA ISS = 99,30",
                                     "ESPACO RESERVADO A FISCALIZACAO", "SERVIÇO DE MANUTENÇÃO"})
            EXPECT_TRUE(jan.contains(QString::fromUtf8(esperado))) << esperado << jan.toStdString();
        EXPECT_FALSE(pages[janeiro - 1].contains(QStringLiteral("CONTINUA NA PRÓXIMA FOLHA")));
        // February: its header and a summary of nothing
        const QString fev = pages[janeiro];
        EXPECT_TRUE(fev.contains(QStringLiteral("ALIQUOTA DO ISS = 2,00 %"))) << fev.toStdString();
        // An empty month has its zero written out here, where the synthetic text layout leaves the
        // place blank.
        EXPECT_TRUE(fev.contains(QStringLiteral("VALOR PARA ISS = 0,00")));
        EXPECT_FALSE(fev.contains(QStringLiteral("CONTINUA NA PRÓXIMA FOLHA")));
        // March goes on over its pages, the total carried, and closes with
        // its own summary: 9,460.00 + 400.00
        const QStringList mar = pages.mid(janeiro + fevereiro);
        // A month that goes on says so in the page footer, with the total carried forward. Its
        // last page has the summary instead and must not announce a continuation.
        EXPECT_TRUE(mar.front().contains(QStringLiteral("CONTINUA NA PRÓXIMA FOLHA")));
        EXPECT_TRUE(mar.front().contains(QStringLiteral("A TRANSPORTAR")));
        EXPECT_FALSE(mar.back().contains(QStringLiteral("CONTINUA NA PRÓXIMA FOLHA")));
        EXPECT_TRUE(mar.back().contains(QStringLiteral("RECEITA BRUTA = 9.860,00"))) << mar.back().toStdString();
        // The fixed rate applies to the accounting total: 2 % of 9.860,00 is 197,20. The tax
        // stored with the lines plays no part.
        EXPECT_TRUE(mar.back().contains(QStringLiteral("VALOR PARA ISS = 197,20")));
        // The windows are closed before the form that opened them is deleted. No event loop runs
        // here, so objects waiting for a deferred deletion are freed by the explicit call and do
        // not linger into the next pass.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        delete form;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The same refusal as for the plain register, seen from the form: the error ends as a single
// message to the user, and the output file is not even created.
TEST_F(RegistroServicoDatabase, FormWithoutNumberingTellsWhyAndWritesNoFile)
{
    conn().execute(QStringLiteral("DELETE FROM NUMERO_FISCAL WHERE ID_EMPRESA = 71 AND ID_LIVRO = 3"));
    TRpt_RegistroServico form(control, fm);
    const QString arquivo = test::tempDir() + QStringLiteral("/servicos.prn");
    // Another test writes a file of this name, so a leftover would spoil the check at the end.
    QFile::remove(arquivo);
    form.def_TextPrint.setOutputFile(arquivo);
    form.chkModoTexto->setChecked(true);
    form.mnuPrinter->trigger();
    form.def_cboMes->setCurrentIndex(2);
    form.def_btnPrinter->click();
    // Exactly one message: the error is shown once and no second one follows it.
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text, QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                                                         "Verifique no \"Cadastro de Numeração Fiscal\".\r\n"
        "(Menu Cadastro → \"Numeração dos Livros Fiscais\")"));
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace
}  // namespace fiscal::books
