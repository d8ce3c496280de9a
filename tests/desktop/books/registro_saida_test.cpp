// The register of exits: the month's totals as a function of its rows, the
// two totals queries over the month's own dates, the grouped listing's runs,
// the two text layouts plain and grouped (golden dumps of the books'
// fixture), the pages written back per month, the template's band rules,
// and the form printing its text to a file and through the preview.

#include "books/rpt_registro_saida.h"
#include "books/rpt_registro_saida_form.h"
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
#include <QApplication>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPointer>
#include <QPrinter>
#include <QToolButton>
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

using report_tests::pdfPageSizeMm;
using report_tests::pdfPages;
using test::money;

// Tests the register of exits from its parts up to the finished form. Rows built by hand go
// through AgregaSaida and TextoSaida without a database; then CarregadorSaida and RegistroSaida
// run over the fixture's months, and at last the form prints to a file, a preview and a PDF. Text
// output is read back by page, line and column through segmento and compared with golden dumps.
// The page counters in NUMERO_FISCAL are the state these runs leave behind, which contador rereads
// after each step.
LinhaSaida linha(int lancamento, const char* uf, const char* cfop, int imposto, const char* contabil, const char* base)
{
    LinhaSaida l;
    l.ID_LANCAMENTO = lancamento;
    l.ID_UF = QString::fromLatin1(uf);
    l.ID_CODIGO_FISCAL = QString::fromLatin1(cfop);
    l.ID_IMPOSTO = imposto;
    l.LA_VALOR_CONTABIL = money(contabil);
    l.IT_VALOR_BASE = money(base);
    return l;
}

TEST(AgregaSaida, StatesOfEveryRowCodesOfIcmsOnlyAndTheLastDocument)
{
    // Document 1 has two rows, one per tax, and only the first carries the 1000, so BA comes to
    // 1000 + 0 + 50 = 1050. The row of tax 9 is outside the ICMS id 5 and adds nothing to the code
    // totals.
    std::vector<LinhaSaida> linhas{
        linha(1, "BA", "5.102", 5, "1000", "1000"), linha(1, "BA", "5.102", 9, "0", "1000"),
        linha(2, "SP", "6.102", 5, "800", "500"),   linha(3, "BA", "5.102", 5, "50", "50"),
    };
    // With these the SP row balances: base 500 + exempt 200 + other 100 equals its book value of
    // 800, the figure expected for code 6.102.
    linhas[2].IT_VALOR_ISENTAS = money("200");
    linhas[2].IT_VALOR_OUTRAS = money("100");
    const ResumoSaida r = AgregaSaida(linhas, 5);
    EXPECT_EQ(r.memoryUF, (std::vector<TotalChave>{{"BA", money("1050")}, {"SP", money("800")}}));
    EXPECT_EQ(r.MemoryCodigo, (std::vector<TotalChave>{{"5.102", money("1050")}, {"6.102", money("800")}}));
    EXPECT_EQ(r.UltimoLancamento, 3);

    // A regime without ICMS: no codes, the states as before.
    const ResumoSaida semIcms = AgregaSaida(linhas, 0);
    EXPECT_TRUE(semIcms.MemoryCodigo.empty());
    EXPECT_EQ(semIcms.memoryUF, r.memoryUF);

    // With no rows there is no last document, and 0 stands for that.
    const ResumoSaida vazio = AgregaSaida({}, 5);
    EXPECT_TRUE(vazio.memoryUF.empty());
    EXPECT_EQ(vazio.UltimoLancamento, 0);
}

// The text of the segment printed at a line and column of a page.
QString segmento(const report::TextPrinter& tp, int pagina, int linha, int coluna, report::TextFont* fonte = nullptr)
{
    if (pagina > tp.pages().size()) return QStringLiteral("<none>");
    const report::TextPage& p = tp.pages().at(pagina - 1);
    if (linha > p.lines.size()) return QStringLiteral("<none>");
    // Only a segment that starts exactly at the column matches. Text that merely runs across it is
    // not found, which is how a rule printed from column 4 is told from one printed from column 1.
    for (const report::TextSegment& s : p.lines[linha - 1])
        if (s.column == coluna) {
            // The font is written on a match only, so the caller has to initialise its variable.
            if (fonte) *fonte = s.font;
            return s.text;
        }
    return QStringLiteral("<none>");
}

// One March row with a tax id of 5, the same id handed to AgregaSaida, so that the row reaches the
// code summary as well as the state summary.
MesSaida mesDoExemplo()
{
    LinhaSaida icms;
    icms.ID_LANCAMENTO = 1;
    icms.LA_SAIDA = QDate(2024, 3, 5);
    icms.LA_ESPECIE = QStringLiteral("NF");
    icms.LA_SERIE = QStringLiteral("1");
    icms.LA_NOTA_FISCAL_INICIAL = 101;
    icms.LA_NOTA_FISCAL_FINAL = 105;
    icms.ID_UF = QStringLiteral("BA");
    icms.LA_VALOR_CONTABIL = money("1000");
    icms.ID_CODIGO_FISCAL = QStringLiteral("5.102");
    icms.ID_IMPOSTO = 5;
    icms.IT_ICMS_IPI = QStringLiteral("ICMS");
    icms.IT_VALOR_BASE = money("1000");
    icms.IT_ALIQUOTA = money("17");
    icms.IT_VALOR_IMPOSTO = money("170");
    icms.IT_OBSERVACAO = QStringLiteral("OBSERVAÇÃO");
    // Substitution amounts travel on the ICMS row itself rather than on a row of their own; the
    // totals block prints them after "SUBS.".
    icms.IT_BASE_SUBST = money("300");
    icms.IT_IMPOSTO_SUBST = money("54");
    // No loader runs here, so the running totals are filled by hand. With a single row they equal
    // the row's own amounts. m.totais stays at its defaults, so the printed totals can only come
    // from the rows and their summary.
    icms.TOT_VALOR_CONTABIL = money("1000");
    icms.TOT_ICMS_BASE = money("1000");
    icms.TOT_ICMS_IMPOSTO = money("170");
    MesSaida m;
    m.mes = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
    m.linhas = {icms};
    m.resumo = AgregaSaida(m.linhas, 5);
    return m;
}

TEST(TextoSaida, TheExampleRowItsTotalsAndTheSummariesAfterTheRule)
{
    report::TextPrinter tp;
    // The size is set before open(), and the line and column numbers below hold for this page of
    // 88 lines by 80 columns.
    tp.setPageSize(88, 80);
    tp.open();
    TextoSaida texto(tp, LayoutSaida::Sintetico, CabecalhoLivro{});
    // Mes returns the number of pages the month took, the figure that ends up in the month's
    // counter.
    EXPECT_EQ(texto.Mes(mesDoExemplo()), 1);
    report::TextFont fonte = 0;
    const QString d = segmento(tp, 1, 14, 1, &fonte);
    EXPECT_EQ(d, QStringLiteral("|NF |  1  | 000101 A 000105 |05 | BA |    1.000,00|5.102|ICMS|    1.000,00|17,00|    "
                                "170,00|          |          |OBSERVACAO            |"));
    // The row is longer than the page's 80 columns because it is set in condensed type: 80 columns
    // at 10 per inch make 8 inches, which hold about 137 characters at 17 per inch.
    EXPECT_EQ(d.size(), 137);
    EXPECT_EQ(fonte, report::TextCpi17);
    // totals on 15 to 19, "SUBS." at column 67
    EXPECT_EQ(segmento(tp, 1, 16, 1).mid(38, 18), QStringLiteral("    1.000,00|TOTAL"));
    EXPECT_EQ(segmento(tp, 1, 16, 67), QStringLiteral("|SUBS.  300,00    54,00|"));
    // The rate difference was never set on the row, and its line still prints, with zeros.
    EXPECT_EQ(segmento(tp, 1, 17, 67), QStringLiteral("|D.ALQ.    0,00    0,00|"));
    EXPECT_EQ(segmento(tp, 1, 18, 1).mid(50, 11), QStringLiteral("|TOTAL| IPI"));
    EXPECT_EQ(segmento(tp, 1, 19, 1), QString(80, u'-'));
    // the state summary on the line after the rule, then the codes
    EXPECT_EQ(segmento(tp, 1, 20, 20), QStringLiteral("| BA |    1.000,00|"));
    EXPECT_EQ(segmento(tp, 1, 21, 1), QString(80, u'-'));
    // The code summary is printed in two segments, the code from column 30 and its value from
    // column 36, so each is looked up by its own starting column.
    EXPECT_EQ(segmento(tp, 1, 22, 30), QStringLiteral("|5.102"));
    EXPECT_EQ(segmento(tp, 1, 22, 36), QStringLiteral("|    1.000,00|"));
    EXPECT_EQ(segmento(tp, 1, 23, 1), QString(80, u'-'));

    // The analytic row, its totals with "|SUBST." and "|DIF.ALIQ.", no
    // summaries.
    report::TextPrinter ta;
    ta.setPageSize(55, 132);
    ta.open();
    TextoSaida analitico(ta, LayoutSaida::Analitico, CabecalhoLivro{});
    EXPECT_EQ(analitico.Mes(mesDoExemplo()), 1);
    const QString a = segmento(ta, 1, 14, 1);
    EXPECT_EQ(a.left(69), QStringLiteral("|NF |  1  |  000101 A 000105  |05 |BA  |              1.000,00|5.102|"));
    EXPECT_EQ(a.mid(92, 7), QStringLiteral("|17,00|"));
    // The wide layout relies on condensed type too: 132 columns at 10 per inch are 13.2 inches,
    // room for about 226 characters.
    EXPECT_EQ(a.size(), 225);
    EXPECT_TRUE(segmento(ta, 1, 16, 1).contains(QStringLiteral("|TOTAL|ICMS|")));
    EXPECT_TRUE(segmento(ta, 1, 16, 1).endsWith(QStringLiteral("|SUBST.") + QString(24, u' ') + QStringLiteral("300,00")
                                                + QString(26, u' ') + QStringLiteral("54,00")));
    EXPECT_TRUE(segmento(ta, 1, 18, 1).contains(QStringLiteral("|DIF.ALIQ.")));
    EXPECT_EQ(segmento(ta, 1, 19, 1), QString(132, u'-'));
    EXPECT_EQ(segmento(ta, 1, 20, 1), QStringLiteral("<none>"));
}

TEST(TextoSaida, AnEmptyMonthClosesItsBlockFromColumnFour)
{
    report::TextPrinter tp;
    tp.setPageSize(88, 80);
    tp.open();
    TextoSaida texto(tp, LayoutSaida::Sintetico, CabecalhoLivro{});
    MesSaida vazio;
    vazio.mes = {QDate(2024, 4, 1), QDate(2024, 4, 30)};
    EXPECT_EQ(texto.Mes(vazio), 1);
    // The book value column stays blank, twelve spaces, because there is no row to take a total
    // from, while the substitution columns print 0,00.
    EXPECT_EQ(segmento(tp, 1, 15, 1).mid(38, 18), QString(12, u' ') + QStringLiteral("|TOTAL"));
    EXPECT_EQ(segmento(tp, 1, 15, 67), QStringLiteral("|SUBS.    0,00     0,00|"));
    // This rule starts at column 4, so the lookup at column 1 on the same line finds nothing.
    EXPECT_EQ(segmento(tp, 1, 18, 4), QString(80, u'-'));
    EXPECT_EQ(segmento(tp, 1, 18, 1), QStringLiteral("<none>"));
    EXPECT_EQ(segmento(tp, 1, 19, 1), QStringLiteral("<none>"));  // no summaries
}

// Connects company 71, branch 1, with June 2024 as the working month, and loads both fixtures
// before each test, so a test may delete the numbering or add documents without preparing the next
// one.
class RegistroSaidaDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 71;
        control.branch = 1;
        control.year = 2024;
        control.month = 6;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/books.sql"));
        test::runFixture(conn(), QStringLiteral("desktop/books/registro_saida.sql"));
        // Comes last, when the company and month are set and the fixtures' rows are in the
        // database.
        fm.LoadCurrentRegime();
    }

    db::Connection& conn() { return data.database(); }

    // Returns the raw value so that NULL, a month not yet printed, stays distinct from a number.
    // The month is padded to two digits to form the column name: 3 gives LV_MES_03.
    db::Value contador(int mes)
    {
        return conn()
            .selectOne(QStringLiteral("SELECT LV_MES_%1 FROM NUMERO_FISCAL WHERE ID_EMPRESA = 71 AND ID_FILIAL = 1 "
                                      "AND ID_LIVRO = 2 AND LV_ANO = 2024")
                           .arg(mes, 2, 10, QLatin1Char('0')))
            .at(0);
    }

    // Runs the text layout over a range of months of 2024.
    void imprime(report::TextPrinter& tp, LayoutSaida layout, int de, int ate, bool agrupar = false)
    {
        // Months are given as 1 to 12 here, unlike the form's combo indexes. livro works on this
        // same base, so the range has to be in place before ComporTexto runs.
        TRpt_Registro base(control, fm);
        base.mesFinalVisivel = true;
        base.mes = de;
        base.mesFinal = ate;
        RegistroSaida livro(base);
        livro.Agrupar = agrupar;
        // ComporTexto sizes and opens the printer itself; callers pass a fresh one and check the
        // page size afterwards.
        livro.ComporTexto(tp, layout);
    }

    // The detail rows of a page that start with the kind of document.
    static QStringList numerosDe(const report::TextPrinter& tp)
    {
        // In a synthetic row the numbers fill 17 characters from offset 11, after "|NF |  1  |": "
        // 000101 A 000105 " is trimmed to "000101 A 000105".
        QStringList n;
        for (const report::TextPage& p : tp.pages())
            for (const auto& l : p.lines)
                for (const report::TextSegment& s : l)
                    if (s.column == 1 && s.text.startsWith(QStringLiteral("|NF "))) n << s.text.mid(11, 17).trimmed();
        return n;
    }

    // Each of these refers to the ones declared before it: data to control, fm to both, presenter
    // to mensagens. Reordering them would hand out references to objects not yet built.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages mensagens;
    core::ScopedMessagePresenter presenter{mensagens};
};

TEST_F(RegistroSaidaDatabase, SyntheticMonthBreaksAfterRow53)
{
    report::TextPrinter tp;
    imprime(tp, LayoutSaida::Sintetico, 3, 3);
    // The message text is evaluated only when the assertion fails, so indexing shown()[0] is sound
    // even though the list is normally empty.
    ASSERT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    EXPECT_EQ(tp.linesPerPage(), 88);
    EXPECT_EQ(tp.columns(), 80);
    ASSERT_EQ(tp.pages().size(), 2);
    // March's first page is 1 + 12 + 9; book number 3.
    EXPECT_EQ(segmento(tp, 1, 4, 59), QStringLiteral("    FOLHA/LIVRO :0022/0003"));
    // Month names are printed in lower case and without accents, "marco" for março.
    EXPECT_EQ(segmento(tp, 1, 5, 59), QStringLiteral("        MES/ANO :marco/2024"));
    EXPECT_EQ(segmento(tp, 1, 6, 1), QStringLiteral("| INSCR.C.N.P.J. :11.222.333/0001-81"));
    EXPECT_EQ(segmento(tp, 1, 14, 1),
              QStringLiteral("|NF |  1  | 000050 A 000050 |05 | BA |    1.000,00|5.102|ICMS|    1.000,00|17,00|    "
                             "170,00|          |          |                      |"));
    // The second tax row of document 50 leaves the book value blank: the amount belongs to the
    // document and would otherwise read as counted twice.
    EXPECT_EQ(segmento(tp, 1, 15, 1).left(51), QStringLiteral("|NF |  1  | 000050 A 000050 |05 | BA |            |"));
    // 59 rows: the 53rd on line 66, "SUB T" below it, the rest on page 2
    EXPECT_NE(segmento(tp, 1, 66, 1), QStringLiteral("<none>"));
    EXPECT_EQ(segmento(tp, 1, 68, 1).mid(51, 5), QStringLiteral("SUB T"));
    EXPECT_EQ(segmento(tp, 1, 71, 1), QString(80, u'-'));
    // Page 2 carries on the book's own numbering, 22 + 1, not the printer's page number.
    EXPECT_EQ(segmento(tp, 2, 4, 59), QStringLiteral("    FOLHA/LIVRO :0023/0003"));
    EXPECT_NE(segmento(tp, 2, 19, 1), QStringLiteral("<none>"));
    EXPECT_EQ(segmento(tp, 2, 21, 1).mid(51, 5), QStringLiteral("TOTAL"));
    // the state summary on the line after the block's rule (24)
    EXPECT_EQ(segmento(tp, 2, 24, 1), QString(80, u'-'));
    EXPECT_EQ(segmento(tp, 2, 25, 20), QStringLiteral("| BA |    5.950,00|"));
    // The dump covers every segment of both pages, so a change of layout the checks above miss
    // shows up here.
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_saida_marco.dump"));
    // The counter holds the month's number of pages, 2, not the printed page number 23.
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 7);  // other months keep theirs
}

// Grouping turns the five documents 101 to 105 into one row, which brings March from 59 rows to
// 55.
TEST_F(RegistroSaidaDatabase, GroupedRunPrintsOneRowForDocuments101To105)
{
    report::TextPrinter tp;
    imprime(tp, LayoutSaida::Sintetico, 3, 3, true);
    ASSERT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    const QStringList n = numerosDe(tp);
    // numerosDe reads from the printed pages, so this counts rows that reached the paper, not rows
    // that were loaded.
    ASSERT_EQ(n.size(), 55);
    EXPECT_TRUE(n.contains(QStringLiteral("000101 A 000105")));
    EXPECT_FALSE(n.contains(QStringLiteral("000102 A 000102")));
    // 55 rows: the 53rd still fills line 66, the others go to page 2
    ASSERT_EQ(tp.pages().size(), 2);
    EXPECT_EQ(segmento(tp, 1, 68, 1).mid(51, 5), QStringLiteral("SUB T"));
    EXPECT_EQ(segmento(tp, 2, 17, 1).mid(51, 5), QStringLiteral("TOTAL"));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_saida_agrupado.dump"));
    EXPECT_EQ(contador(3).toInt(), 2);

    // The run's values add up: five documents of 100.00 each.
    CarregadorSaida carregador(conn(), 71, 1);
    // Reads the listing without printing it, to check amounts and fields that the text rows do not
    // show separately.
    const std::vector<LinhaSaida> linhas = carregador.Listagem({QDate(2024, 3, 1), QDate(2024, 3, 31)}, true);
    const auto run = std::find_if(linhas.begin(), linhas.end(),
                                  [](const LinhaSaida& l) { return l.LA_NOTA_FISCAL_INICIAL == 101; });
    // The iterator is dereferenced below, so a missing run has to stop the test here.
    ASSERT_NE(run, linhas.end());
    EXPECT_EQ(run->LA_NOTA_FISCAL_FINAL, 105);
    EXPECT_EQ(run->IT_VALOR_BASE, money("500"));
    EXPECT_EQ(run->LA_VALOR_CONTABIL, money("500"));
    // A grouped row stands for several documents and leaves this field empty.
    EXPECT_TRUE(run->ID_UF_DESTINATARIO.isEmpty());
}

TEST_F(RegistroSaidaDatabase, AnalyticLayoutsPlainAndGrouped)
{
    {
        report::TextPrinter tp;
        // Two months in one job: March takes two pages and April, which has no documents, a page
        // of its own.
        imprime(tp, LayoutSaida::Analitico, 3, 4);
        ASSERT_TRUE(mensagens.shown().empty());
        EXPECT_EQ(tp.linesPerPage(), 55);
        EXPECT_EQ(tp.columns(), 132);
        // 59 rows: 37 on lines 14 to 50, 22 on the next page; April after.
        ASSERT_EQ(tp.pages().size(), 3);
        EXPECT_EQ(segmento(tp, 1, 52, 1).mid(62, 7), QStringLiteral("|SUB T|"));
        EXPECT_EQ(segmento(tp, 2, 4, 108), QStringLiteral("    FOLHA/LIVRO :0023/0003"));
        EXPECT_EQ(segmento(tp, 3, 5, 108), QStringLiteral("        MES/ANO :abril/2024"));
        test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_saida_analitico.dump"));
        EXPECT_EQ(contador(3).toInt(), 2);
        // April held 7 from the fixture; printing it overwrites that with the single page it took.
        EXPECT_EQ(contador(4).toInt(), 1);
    }
    {
        report::TextPrinter tp;
        imprime(tp, LayoutSaida::Analitico, 3, 3, true);
        ASSERT_TRUE(mensagens.shown().empty());
        bool achou = false;
        // The run's page and line are left open, so the whole output is searched for a row with
        // its numbers and day 08; the golden dump then fixes the exact position.
        for (const report::TextPage& p : tp.pages())
            for (const auto& l : p.lines)
                for (const report::TextSegment& s : l)
                    if (s.column == 1 && s.text.startsWith(QStringLiteral("|NF |  1  |  000101 A 000105  |08 |")))
                        achou = true;
        EXPECT_TRUE(achou);
        test::expectGolden(tp.segmentDump().toUtf8(),
                           QStringLiteral("desktop/books/registro_saida_analitico_agrupado.dump"));
    }
}

// A month without documents still takes a page of the book, with header and totals block, and its
// counter goes from 7 to 1.
TEST_F(RegistroSaidaDatabase, EmptyMonthPrintsItsBlockAndCountsOnePage)
{
    report::TextPrinter tp;
    imprime(tp, LayoutSaida::Sintetico, 4, 4);
    ASSERT_TRUE(mensagens.shown().empty());
    ASSERT_EQ(tp.pages().size(), 1);
    EXPECT_EQ(segmento(tp, 1, 2, 33), QStringLiteral("LIVRO DE REGISTRO DE SAIDAS"));
    EXPECT_EQ(segmento(tp, 1, 18, 4), QString(80, u'-'));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_saida_vazio.dump"));
    EXPECT_EQ(contador(4).toInt(), 1);
}

TEST_F(RegistroSaidaDatabase, ARunOfMonthsWritesEachCountAndShowsEachMonthsTotals)
{
    report::TextPrinter tp;
    // March takes 2 pages, April 1 and May 1, four in all. The book's numbering runs on across the
    // months: the first page is 22, so the fourth is 25.
    imprime(tp, LayoutSaida::Sintetico, 3, 5);
    ASSERT_TRUE(mensagens.shown().empty());
    ASSERT_EQ(tp.pages().size(), 4);
    EXPECT_EQ(segmento(tp, 4, 4, 59), QStringLiteral("    FOLHA/LIVRO :0025/0003"));
    EXPECT_EQ(segmento(tp, 4, 5, 59), QStringLiteral("        MES/ANO :maio/2024"));
    // May's totals block counts May's two documents only.
    EXPECT_EQ(segmento(tp, 4, 17, 1).mid(38, 18), QStringLiteral("      999,00|TOTAL"));
    // Each counter holds its own month's pages, not the running total of the job.
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 1);
    EXPECT_EQ(contador(5).toInt(), 1);
}

TEST_F(RegistroSaidaDatabase, TotalsQueriesRunOverTheMonthRowsOwnDates)
{
    CarregadorSaida carregador(conn(), 71, 1);
    const MesSaida marco = carregador.Mes({QDate(2024, 3, 1), QDate(2024, 3, 31)}, 9702, false);
    // back() is called on the rows below, so their number is asserted first.
    ASSERT_EQ(marco.linhas.size(), 59u);
    const TotaisSaida& t = marco.totais;
    EXPECT_EQ(t.ID_EMPRESA, 71);
    EXPECT_EQ(t.TOT_BASE_SUBST, money("300"));
    EXPECT_EQ(t.TOT_IMPOSTO_SUBST, money("54"));
    EXPECT_EQ(t.TOT_BASE_DIF_ALIQ, money("200"));
    EXPECT_EQ(t.TOT_IMPOSTO_DIF_ALIQ, money("10"));
    EXPECT_EQ(t.TOT_IPI_BASE, money("1000"));
    EXPECT_EQ(t.TOT_IPI_IMPOSTO, money("100"));
    EXPECT_EQ(t.TOT_ICMS_ISENTAS, money("200"));
    EXPECT_EQ(t.TOT_ICMS_OUTRAS, money("100"));
    // the listing's own running totals agree with the query's
    EXPECT_EQ(t.TOT_ICMS_BASE, marco.linhas.back().TOT_ICMS_BASE);
    EXPECT_EQ(t.TOT_ICMS_IMPOSTO, marco.linhas.back().TOT_ICMS_IMPOSTO);
    EXPECT_EQ(t.TOT_VALOR_CONTABIL, marco.linhas.back().TOT_VALOR_CONTABIL);
    // by state: customers only, the supplier of document 60 left out
    ASSERT_EQ(marco.totalUF.size(), 2u);
    EXPECT_EQ(marco.totalUF[0].ID_UF, QStringLiteral("BA"));
    EXPECT_EQ(marco.totalUF[1].ID_UF, QStringLiteral("SP"));
    // The summary made from the rows includes document 60, the query by state does not, so SP
    // differs by exactly that document's 40.00: 5371.25 from the rows against 5331.25 from the
    // query. Keys are trimmed because they may carry padding.
    Currency sp;
    for (const TotalChave& uf : marco.resumo.memoryUF)
        if (uf.chave.trimmed() == QLatin1String("SP")) sp = uf.valor;
    EXPECT_EQ(marco.totalUF[1].TOT_VALOR_CONTABIL + money("40"), sp);

    const MesSaida maio = carregador.Mes({QDate(2024, 5, 1), QDate(2024, 5, 31)}, 9702, false);
    EXPECT_EQ(maio.totais.TOT_VALOR_CONTABIL, money("999"));
    // May's two documents, 555 and 444, make the 999 of the line above and fall in different
    // states.
    EXPECT_EQ(maio.totalUF, (std::vector<TotalUFSaida>{{"BA", money("555")}, {"SP", money("444")}}));
    // Without documents the totals come back as zeros and the list of states empty, also when
    // grouping is asked for.
    const MesSaida abril = carregador.Mes({QDate(2024, 4, 1), QDate(2024, 4, 30)}, 9702, true);
    EXPECT_TRUE(abril.linhas.empty());
    EXPECT_TRUE(abril.totais.TOT_VALOR_CONTABIL.isZero());
    EXPECT_TRUE(abril.totalUF.empty());
}

// The runs the loader finds are the rows of the schema's grouped listing,
// field by field, over the fixture's March and a June of awkward runs:
// a substitution or a rate difference on every document of a run or on one
// only, two ICMS taxes of one code and rate, repeated numbers, a document
// whose lines repeat, runs over two days, lines given in another order.
TEST_F(RegistroSaidaDatabase, GroupedRunsAreTheSchemaListingsRows)
{
    // A document header and its lines; each tuple of linhas becomes one ITEM_LANCAMENTO_SAIDA row.
    struct Doc {
        int id;
        int inicial, final;
        const char* serie;
        const char* dia;
        const char* contabil;
        std::vector<std::tuple<const char*, int, const char*, const char*>> linhas;  // cfop, tax, rate, base
    };
    // As the results below show, 9701 and 9702 list as ICMS, 9704 as IPI, 9705 as substitution and
    // 9706 as rate difference. A run continues when a document starts right after the previous one
    // ends: 313 covers 303 to 304 and 314 goes on with 305. Document 303 gives its lines in
    // reverse order, which must not break its run.
    const std::vector<Doc> docs = {
        {301, 201, 201, "1", "2024-06-03", "100", {{"5.102", 9701, "18", "100"}, {"5.102", 9704, "10", "100"}}},
        {302, 202, 202, "1", "2024-06-03", "110", {{"5.102", 9701, "18", "110"}, {"5.102", 9704, "10", "110"}}},
        {303, 203, 203, "1", "2024-06-03", "120", {{"5.102", 9704, "10", "120"}, {"5.102", 9701, "18", "120"}}},
        {304, 204, 204, "1", "2024-06-03", "130",
         {{"5.102", 9701, "18", "130"}, {"5.102", 9704, "10", "130"}, {"5.102", 9705, "7", "1500"}}},
        {305, 205, 205, "1", "2024-06-03", "140", {{"5.102", 9701, "18", "140"}, {"5.102", 9704, "10", "140"}}},
        // every document of the run with its substitution and difference
        {311, 301, 301, "2", "2024-06-04", "50", {{"5.102", 9701, "17", "50"}, {"5.102", 9705, "18", "300.5"}}},
        {312, 302, 302, "2", "2024-06-04", "60", {{"5.102", 9701, "17", "60"}, {"5.102", 9705, "18", "200"}}},
        {313, 303, 304, "2", "2024-06-04", "70", {{"5.102", 9701, "17", "70"}, {"5.102", 9706, "5", "40"}}},
        {314, 305, 305, "2", "2024-06-04", "80", {{"5.102", 9701, "17", "80"}, {"5.102", 9706, "5", "41"}}},
        // two ICMS taxes of one code and rate
        {321, 401, 401, "3", "2024-06-05", "10", {{"5.102", 9701, "12", "10"}, {"5.102", 9702, "12", "1"}}},
        {322, 402, 402, "3", "2024-06-05", "20", {{"5.102", 9702, "12", "2"}, {"5.102", 9701, "12", "20"}}},
        // a repeated number, and repeated lines
        {331, 501, 501, "4", "2024-06-06", "10", {{"5.102", 9701, "18", "10"}}},
        {332, 501, 501, "4", "2024-06-06", "11", {{"5.102", 9701, "18", "11"}}},
        {333, 502, 502, "4", "2024-06-06", "12", {{"5.102", 9701, "18", "6"}, {"5.102", 9701, "18", "6"}}},
        {334, 503, 503, "4", "2024-06-06", "13", {{"5.102", 9701, "18", "13"}, {"6.102", 9701, "18", "1"}}},
        {335, 504, 504, "4", "2024-06-06", "14", {{"5.102", 9701, "18", "7"}, {"5.102", 9701, "18", "7"}}},
        // following numbers on another day, a document without lines
        {341, 601, 601, "5", "2024-06-07", "10", {{"5.102", 9701, "18", "10"}}},
        {342, 602, 602, "5", "2024-06-08", "10", {{"5.102", 9701, "18", "10"}}},
        {343, 603, 603, "5", "2024-06-08", "15", {}},
        {344, 604, 604, "5", "2024-06-08", "0.005", {{"5.102", 9701, "18", "0.005"}}},
    };
    // The header goes in first, then its lines. A document with no tuples, such as 343, gets a
    // header only.
    for (const Doc& d : docs) {
        conn().execute(QStringLiteral(
                           "INSERT INTO LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
                           "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, "
                           "LA_TIPO, ID_USUARIO, DT_UPDATE) VALUES (71, 1, %1, %2, %3, 'NF', '%4', 7, '%5', %6, '0', 1, "
                           "CURRENT_TIMESTAMP)")
                           .arg(d.id)
                           .arg(d.inicial)
                           .arg(d.final)
                           .arg(QString::fromLatin1(d.serie), QString::fromLatin1(d.dia), QString::fromLatin1(d.contabil)));
        // The id is filled in first and replaces both uses of %1, the key and the note "OBS 301".
        // The tax is worked out in the statement as base times rate over 100, so 1500 at 7 gives
        // 105. Exempt and other are fixed at 1 and 2 on each line.
        for (const auto& [cfop, imposto, aliquota, base] : d.linhas)
            conn().execute(QStringLiteral(
                               "INSERT INTO ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, "
                               "ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, "
                               "IT_OBSERVACAO, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL) VALUES (71, 1, %1, "
                               "'%2', %3, %5, %4, %5 * %4 / 100.00, 1, 2, 'OBS %1', 1, 1, %5)")
                               .arg(d.id)
                               .arg(QString::fromLatin1(cfop))
                               .arg(imposto)
                               .arg(QString::fromLatin1(aliquota), QString::fromLatin1(base)));
    }
    // Brings both sides to one textual form: NULL from the procedure counts as zero, as an unset
    // Currency does, and four decimals keep amounts as small as the 0.005 of document 344 apart.
    const auto dinheiro = [](const db::Value& v) { return (v.isNull() ? Currency() : v.toCurrency()).toString(4); };
    for (const MesRegistro& mes : {MesRegistro{QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                   MesRegistro{QDate(2024, 6, 1), QDate(2024, 6, 30)}}) {
        SCOPED_TRACE(mes.DT_INICIAL.toString().toStdString());
        QStringList esperado;
        // The stored procedure is the reference. Its fields are joined in a fixed order, 13
        // descriptive ones and then 19 amounts, and the loop over Listagem below must keep to the
        // same order, or equal rows would compare as different.
        for (const db::Row& r : conn().selectProcedure(QStringLiteral("SP_LIST_REGISTRO_SAIDA_AGRUPADO"),
                                                       {{QStringLiteral("PID_EMPRESA"), 71},
                                                        {QStringLiteral("PID_FILIAL"), 1},
                                                        {QStringLiteral("PDT_INICIAL"), mes.DT_INICIAL},
                                                        {QStringLiteral("PDT_FINAL"), mes.DT_FINAL}})) {
            QStringList c{r[QStringLiteral("ID_LANCAMENTO")].toString(), r[QStringLiteral("LA_NOTA_FISCAL_INICIAL")].toString(),
                          r[QStringLiteral("LA_NOTA_FISCAL_FINAL")].toString(), r[QStringLiteral("LA_ESPECIE")].toString(),
                          r[QStringLiteral("LA_SERIE")].toString(), r[QStringLiteral("ID_REPRESENTANTE")].toString(),
                          r[QStringLiteral("LA_SAIDA")].toDate().toString(Qt::ISODate), r[QStringLiteral("ID_UF")].toString(),
                          r[QStringLiteral("ID_CODIGO_FISCAL")].toString(), r[QStringLiteral("ID_IMPOSTO")].toString(),
                          r[QStringLiteral("IT_OBSERVACAO")].toString(), r[QStringLiteral("IM_TIPO")].toString(),
                          r[QStringLiteral("IT_ICMS_IPI")].toString().trimmed()};
            for (const char* v : {"LA_VALOR_CONTABIL", "IT_VALOR_BASE", "IT_ALIQUOTA", "IT_VALOR_IMPOSTO",
                                  "IT_VALOR_ISENTAS", "IT_VALOR_OUTRAS", "IT_BASE_SUBST", "IT_IMPOSTO_SUBST",
                                  "IT_BASE_DIF_ALIQ", "IT_IMPOSTO_DIF_ALIQ", "TOT_VALOR_CONTABIL", "TOT_ICMS_BASE",
                                  "TOT_ICMS_IMPOSTO", "TOT_ICMS_ISENTAS", "TOT_ICMS_OUTRAS", "TOT_IPI_BASE",
                                  "TOT_IPI_IMPOSTO", "TOT_IPI_ISENTAS", "TOT_IPI_OUTRAS"})
                c << dinheiro(r[QString::fromLatin1(v)]);
            esperado << c.join(u'|');
        }
        QStringList lido;
        CarregadorSaida carregador(conn(), 71, 1);
        // The loader must return the rows in the procedure's order as well, since they are
        // compared by position. Only the procedure's IT_ICMS_IPI is trimmed above, so the loader
        // has to deliver that field without padding.
        for (const LinhaSaida& l : carregador.Listagem(mes, true)) {
            QStringList c{QString::number(l.ID_LANCAMENTO), QString::number(l.LA_NOTA_FISCAL_INICIAL),
                          QString::number(l.LA_NOTA_FISCAL_FINAL), l.LA_ESPECIE, l.LA_SERIE,
                          QString::number(l.ID_REPRESENTANTE), l.LA_SAIDA.toString(Qt::ISODate), l.ID_UF,
                          l.ID_CODIGO_FISCAL, QString::number(l.ID_IMPOSTO), l.IT_OBSERVACAO, l.IM_TIPO, l.IT_ICMS_IPI};
            for (Currency v : {l.LA_VALOR_CONTABIL, l.IT_VALOR_BASE, l.IT_ALIQUOTA, l.IT_VALOR_IMPOSTO, l.IT_VALOR_ISENTAS,
                               l.IT_VALOR_OUTRAS, l.IT_BASE_SUBST, l.IT_IMPOSTO_SUBST, l.IT_BASE_DIF_ALIQ,
                               l.IT_IMPOSTO_DIF_ALIQ, l.TOT_VALOR_CONTABIL, l.TOT_ICMS_BASE, l.TOT_ICMS_IMPOSTO,
                               l.TOT_ICMS_ISENTAS, l.TOT_ICMS_OUTRAS, l.TOT_IPI_BASE, l.TOT_IPI_IMPOSTO,
                               l.TOT_IPI_ISENTAS, l.TOT_IPI_OUTRAS})
                c << v.toString(4);
            lido << c.join(u'|');
        }
        EXPECT_EQ(lido.size(), esperado.size());
        // Runs to the longer list. value(i) gives an empty string past the end, so missing or
        // surplus rows are reported by number instead of ending the loop early.
        for (qsizetype i = 0; i < std::max(lido.size(), esperado.size()); ++i)
            EXPECT_EQ(lido.value(i).toStdString(), esperado.value(i).toStdString()) << "row " << i;
    }
    // What June's runs print: 201 to 203 (204 has a substitution line more),
    // the runs' notes on their ICMS rows only.
    CarregadorSaida carregador(conn(), 71, 1);
    // Condenses June to numbers, tax kind and note. Series 4 and 5 are left out, as the comparison
    // above has already covered them.
    QStringList junho;
    for (const LinhaSaida& l : carregador.Listagem({QDate(2024, 6, 1), QDate(2024, 6, 30)}, true))
        if (l.LA_SERIE.trimmed() != u"4" && l.LA_SERIE.trimmed() != u"5")
            junho << QStringLiteral("%1-%2 %3 %4").arg(l.LA_NOTA_FISCAL_INICIAL).arg(l.LA_NOTA_FISCAL_FINAL).arg(
                         l.IT_ICMS_IPI, l.IT_OBSERVACAO);
    // Substitution and difference replace the note with their sums over the run: 300.50 + 200 =
    // 500.50 with 54.09 + 36.00 = 90.09, and 40 + 41 = 81 with 2.00 + 2.05 = 4.05. Document 204
    // breaks the run with its extra line, so 205 stands alone after it. 401-402 appears twice
    // because two ICMS taxes of equal code and rate remain separate rows.
    EXPECT_EQ(junho.join(u'/').toStdString(), QStringList({"201-203 ICMS OBS 301", "201-203 IPI OBS 301", "204-204 ICMS SUBST. 1500.00 105.00",
                                  "204-204 IPI OBS 304", "205-205 ICMS OBS 305", "205-205 IPI OBS 305",
                                  "301-302 ICMS SUBST. 500.50 90.09", "303-305 ICMS  DIF.ALIQ. 81.00 4.05",
                                  "401-402 ICMS OBS 321", "401-402 ICMS OBS 321"}).join(u'/').toStdString());
}

TEST_F(RegistroSaidaDatabase, GroupedListingRunsBesideTheCallersReadTransaction)
{
    // The caller holds a read-only transaction: the grouped listing only
    // reads, inside it, and leaves it open.
    db::Transaction& t = conn().transaction();
    // The first option makes the transaction read-only, so a write during the listing would be
    // refused.
    t.setOptions(db::TransactionOptions{true, 0});
    t.start();
    CarregadorSaida carregador(conn(), 71, 1);
    const std::vector<LinhaSaida> linhas = carregador.Listagem({QDate(2024, 3, 1), QDate(2024, 3, 31)}, true);
    EXPECT_EQ(linhas.size(), 55u);
    // Still active means that the loader neither committed nor rolled back what the caller had
    // started.
    EXPECT_TRUE(t.isActive());
    t.rollback();
    // Options are put back once the transaction has ended, so that later work on this connection
    // is not read-only.
    t.setOptions(db::TransactionOptions{});
}

// Plays the part of the report engine and calls the band events in printing order. The footer's
// answer depends on the last document passed to the detail band and on whether a summary has just
// been printed.
TEST_F(RegistroSaidaDatabase, BandRulesOfTheTemplate)
{
    TRpt_Registro base(control, fm);
    base.mesFinalVisivel = true;
    base.mes = 3;
    base.mesFinal = 4;
    RegistroSaida livro(base);
    livro.PrepareReport();
    // Loading a month also sets UltimoLancamento, which the footer rule compares with the document
    // being printed.
    const MesSaida marco = livro.CarregaMes(base.def_memRegistro[0]);
    EXPECT_EQ(livro.UltimoLancamento, marco.linhas.back().ID_LANCAMENTO);
    // The month's first document is not its last, so the page continues and the footer prints.
    livro.ppDetailBand3BeforePrint(marco.linhas.front().ID_LANCAMENTO);
    EXPECT_TRUE(livro.bandRodapeBeforePrint());
    livro.ppDetailBand3BeforePrint(livro.UltimoLancamento);
    EXPECT_FALSE(livro.bandRodapeBeforePrint());  // under the month's last document
    // The summary closes the month on page 2 of the report, and that becomes March's counter.
    livro.bandSummaryAfterPrint(2);
    EXPECT_EQ(contador(3).toInt(), 2);
    // 0 is no document of the month, so the last-document rule no longer applies. The first
    // refusal comes from the summary alone and is used up by that call, which is why the next one
    // allows the footer again.
    livro.ppDetailBand3BeforePrint(0);
    EXPECT_FALSE(livro.bandRodapeBeforePrint());  // after the summary, once
    EXPECT_TRUE(livro.bandRodapeBeforePrint());
    livro.CarregaMes(base.def_memRegistro[1]);
    // The page number passed is the report's, 3, while the counter gets the month's share: 3 less
    // the 2 pages already counted for March is 1.
    livro.bandSummaryAfterPrint(3);
    EXPECT_EQ(contador(4).toInt(), 1);
}

TEST_F(RegistroSaidaDatabase, NoNumberingPrintsNothing)
{
    // Removes the numbering rows of book 2 for the company, so the run has no page or book number
    // to start from.
    conn().execute(QStringLiteral("DELETE FROM NUMERO_FISCAL WHERE ID_EMPRESA = 71 AND ID_LIVRO = 2"));
    report::TextPrinter tp;
    try {
        imprime(tp, LayoutSaida::Sintetico, 3, 3);
        FAIL() << "no error";
    } catch (const RegistroError& e) {
        // Only the opening is compared here; the text goes on with advice on where to register the
        // numbering.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nao existe numeração fiscal para este relatório !")));
    }
    // The numbering is looked up before the printer is opened, so a refusal leaves neither an open
    // job nor a page.
    EXPECT_FALSE(tp.isOpen());
    EXPECT_TRUE(tp.pages().isEmpty());
}

TEST_F(RegistroSaidaDatabase, ReversedRangeIsRefused)
{
    report::TextPrinter tp;
    try {
        imprime(tp, LayoutSaida::Sintetico, 4, 3);
        FAIL() << "no error";
    } catch (const RegistroError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Mês inicial deve ser menor ou igual ao mês final !"));
    }
    EXPECT_TRUE(tp.pages().isEmpty());
    // The range is checked before anything is composed, so March's counter keeps the NULL it had
    // from the fixture.
    EXPECT_TRUE(contador(3).isNull());
}

TEST_F(RegistroSaidaDatabase, FormPrintsGroupedMonthsToTheFileAndThroughThePreview)
{
    TRpt_RegistroSaida form(control, fm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Registro de Saídas"));
    EXPECT_FALSE(form.chkModoTexto->isHidden());
    EXPECT_FALSE(form.def_GroupBoxMesFinal->isHidden());
    EXPECT_EQ(form.ckbAgruparLancamento->text(), QStringLiteral("Agrupar Lançamentos"));
    EXPECT_FALSE(form.ckbAgruparLancamento->isChecked());
    EXPECT_TRUE(form.ppReport1().templateFile().endsWith(QStringLiteral("/RegSaida.rtm")));
    // The template follows the type as soon as the button is clicked: RegSaida.rtm for synthetic,
    // RegSaida2.rtm for analytic. The click on button 0 below returns to synthetic for the rest of
    // the test.
    form.rgTipoRelItens->button(1)->click();
    EXPECT_TRUE(form.ppReport1().templateFile().endsWith(QStringLiteral("/RegSaida2.rtm")));
    form.rgTipoRelItens->button(0)->click();

    const QString arquivo = test::tempDir() + QStringLiteral("/saidas.prn");
    // Sends the printer's bytes to a file, so the job can be read back without a device.
    form.def_TextPrint.setOutputFile(arquivo);
    form.ckbAgruparLancamento->setChecked(true);
    form.chkModoTexto->setChecked(true);
    form.mnuPrinter->trigger();
    // Combo indexes 2 and 3 are March and April.
    form.def_cboMes->setCurrentIndex(2);
    form.def_cboMesFinal->setCurrentIndex(3);
    form.def_btnPrinter->click();
    ASSERT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray escp = f.readAll();
    f.close();
    // The job opens with a reset, line spacing of one eighth of an inch and a page length of 88
    // lines, which makes 11 inches. The length is sent as a single byte.
    EXPECT_TRUE(escp.startsWith(report::escp::initialise + report::escp::advanceEighth + report::escp::pageLength
                                + char(88)));
    // One form feed for each page: two for March and one for April.
    EXPECT_EQ(escp.count('\x0c'), 3);
    EXPECT_TRUE(escp.contains("LIVRO DE REGISTRO DE SAIDAS"));
    EXPECT_TRUE(escp.contains("000101 A 000105"));
    EXPECT_FALSE(escp.contains("000102 A 000102"));
    EXPECT_TRUE(escp.contains("abril/2024"));
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 1);

    // The screen: the text printer's preview, which prints the same job.
    QFile::remove(arquivo);
    conn().execute(QStringLiteral("UPDATE NUMERO_FISCAL SET LV_MES_03 = NULL WHERE ID_EMPRESA = 71 AND ID_LIVRO = 2"));
    form.mnuScreen->trigger();
    form.def_btnPrinter->click();
    ASSERT_TRUE(mensagens.shown().empty());
    // The window could be destroyed before the test is done with it; a QPointer then turns null
    // instead of dangling.
    QPointer<report::TextPreviewWindow> preview = form.def_TextPrint.lastPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->pageCount(), 3);
    EXPECT_EQ(contador(3).toInt(), 2);  // composing for the screen writes the count too
    // Printing from the preview writes to the output file set earlier, so the same path is opened
    // again.
    preview->printJob();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("000101 A 000105"));
    delete preview.data();
}

// Both templates laid out over March and April: each month from a page of
// its own, its counter written while the preview is composed, the footer
// left out on the page of the month's last document, and the PDF printed
// from the preview showing the month's own totals and its states.
TEST_F(RegistroSaidaDatabase, TemplatesOverTwoMonthsWriteBothCountersAndPrintTheMonthsTotals)
{
    const QString reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
    QDir().mkpath(reports);
    for (const char* nome : {"RegSaida.rtm", "RegSaida2.rtm"}) {
        // QFile::copy does not overwrite, so a copy left by an earlier run must go first or the
        // assertion fails.
        QFile::remove(reports + QString::fromLatin1(nome));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BOOK_TEMPLATES "/") + QString::fromLatin1(nome),
                                reports + QString::fromLatin1(nome)));
    }
    // Set before the forms are built, so that they find the copied templates.
    control.reportsFolder = reports;
    for (int tipo : {0, 1}) {
        SCOPED_TRACE(tipo);
        // Clears both counters for each type; otherwise the second pass could read the values
        // written by the first.
        conn().execute(QStringLiteral("UPDATE NUMERO_FISCAL SET LV_MES_03 = NULL, LV_MES_04 = NULL "
                                      "WHERE ID_EMPRESA = 71 AND ID_LIVRO = 2"));
        auto* form = new TRpt_RegistroSaida(control, fm);
        form->rgTipoRelItens->button(tipo)->click();
        form->def_cboMes->setCurrentIndex(2);
        form->def_cboMesFinal->setCurrentIndex(3);
        const QString printed = test::tempDir() + QStringLiteral("/saidas%1.pdf").arg(tipo);
        QFile::remove(printed);
        // Output format, file and dialog are settled before the preview opens, because its print
        // button uses this printer and a dialog would stop an unattended run.
        form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
        form->ppReport1().printer().setOutputFileName(printed);
        form->ppReport1().setShowPrintDialog(false);
        form->mnuScreen->trigger();
        form->def_btnPrinter->click();
        // Reports each message the form showed without stopping, so the reason appears beside any
        // later failure.
        for (const auto& m : mensagens.shown()) ADD_FAILURE() << m.text.toStdString();
        QPointer<report::PreviewWindow> preview = form->ppReport1().lastPreview();
        ASSERT_TRUE(preview);
        // March's page count depends on how the template lays out, so it is read back from the
        // counter and used as the index of April's page. April adds exactly one page.
        const int marco = contador(3).toInt();
        EXPECT_GE(marco, 2);
        EXPECT_EQ(contador(4).toInt(), 1);
        EXPECT_EQ(preview->pageCount(), marco + 1);

        preview->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
        const QStringList pages = pdfPages(printed);
        // The PDF must have as many pages as the preview; this is asserted before pages are
        // indexed.
        ASSERT_EQ(pages.size(), marco + 1);
        for (const QString& p : pages) EXPECT_TRUE(p.contains(QStringLiteral("LIVRO DE REGISTRO DE SAIDAS")));
        EXPECT_TRUE(pages[0].contains(QStringLiteral("FOLHA/LIVRO: 0022/0003"))) << pages[0].toStdString();
        EXPECT_TRUE(pages[0].contains(QStringLiteral("INSCR. C.N.P.J.: 11.222.333/0001-81"))) << pages[0].toStdString();
        // A4, portrait or landscape, as the other books.
        EXPECT_EQ(pdfPageSizeMm(printed), tipo == 0 ? QStringLiteral("210x297") : QStringLiteral("297x210"));
        // Upright, March's documents fill the first page and its totals open
        // the second, so no page under a document says it continues; the
        // lower landscape page breaks among the documents.
        EXPECT_EQ(pages[0].contains(QStringLiteral("CONTINUA NA PRÓXIMA FOLHA")), tipo == 1);
        if (tipo == 0) EXPECT_TRUE(pages[1].contains(QStringLiteral("TOTAL DO MÊS 11.321,25"))) << pages[1].toStdString();
        // Joins March's pages only, as the totals may fall on any of them. BA 5.950,00 and SP
        // 5.331,25 come to 40.00 less than 11.321,25, because the table by state leaves out the
        // supplier's document 60, while the codes 5.102 and 6.102 add up to the full amount.
        const QString fim = pages.mid(0, marco).join(u' ');
        for (const char* esperado : {"11.321,25", "11.021,25", "1.669,55", "TOTAL POR ESTADO (UF)", "BA 5.950,00",
                                     "SP 5.331,25", "5.102 5.950,00", "6.102 5.371,25", "000101 A 000101"})
            EXPECT_TRUE(fim.contains(QString::fromUtf8(esperado))) << esperado;
        // May's documents are not March's totals
        EXPECT_FALSE(fim.contains(QStringLiteral("12.320,25")));
        EXPECT_FALSE(pages[marco - 1].contains(QStringLiteral("CONTINUA NA PRÓXIMA FOLHA")));
        // April: a page of its own, its header and empty totals
        EXPECT_TRUE(pages[marco].contains(QStringLiteral("MÊS/ANO: Abril/2024"))) << pages[marco].toStdString();
        EXPECT_FALSE(pages[marco].contains(QStringLiteral("CONTINUA NA PRÓXIMA FOLHA")));
        EXPECT_FALSE(pages[marco].contains(QStringLiteral("11.321,25")));
        // The preview is a window of its own, so the top-level windows are closed before the form
        // they came from is deleted.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        delete form;
        // No event loop runs here, so pending deletions are carried out by hand; otherwise windows
        // of the first pass would live on into the second.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RegistroSaidaDatabase, FormWithoutNumberingTellsWhyAndWritesNoFile)
{
    conn().execute(QStringLiteral("DELETE FROM NUMERO_FISCAL WHERE ID_EMPRESA = 71 AND ID_LIVRO = 2"));
    TRpt_RegistroSaida form(control, fm);
    const QString arquivo = test::tempDir() + QStringLiteral("/saidas.prn");
    // Other tests use the same file name, so a leftover is removed to make the final check mean
    // something.
    QFile::remove(arquivo);
    form.def_TextPrint.setOutputFile(arquivo);
    form.chkModoTexto->setChecked(true);
    form.mnuPrinter->trigger();
    form.def_cboMes->setCurrentIndex(2);
    form.def_btnPrinter->click();
    // The form turns the RegistroError into one message on the screen; no exception reaches the
    // caller of click().
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text, QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                                                         "Verifique no \"Cadastro de Numeração Fiscal\".\r\n"
        "(Menu Cadastro → \"Numeração dos Livros Fiscais\")"));
    // Composing failed before anything was sent, so not even an empty file is created.
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace
}  // namespace fiscal::books
