// The register of entries: the month's totals as a function of its rows,
// the two text layouts (golden dumps of the books' fixture), the pages
// written back per month, the totals of another tax read once per tax, and
// the form printing its text to a file.

#include "books/rpt_registro_entrada.h"
#include "books/rpt_registro_entrada_form.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "report/text_printer.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPrinter>
#include "report/preview_window.h"
#include "listing_test_support.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QToolButton>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

using report_tests::pdfPages;
using test::money;

// Builds a row from just the fields AgregaEntrada is tested on; the rest keep the defaults of
// LinhaEntrada. A document of several rows is made by repeating lancamento, with its accounting
// value on the first row and "0" on the later ones, as the loader delivers them from the database
// too.
LinhaEntrada linha(int lancamento, const char* uf, const char* cfop, int imposto, const char* contabil,
                   const char* base)
{
    LinhaEntrada l;
    l.ID_LANCAMENTO = lancamento;
    l.ID_UF = QString::fromLatin1(uf);
    l.ID_CODIGO_FISCAL = QString::fromLatin1(cfop);
    l.ID_IMPOSTO = imposto;
    l.LA_VALOR_CONTABIL = money(contabil);
    l.IT_VALOR_BASE = money(base);
    return l;
}

TEST(AgregaEntrada, StatesOnFirstRowsCodesOfIcmsAndTheLastOtherTax)
{
    // Document 1: ICMS and IPI; document 2: ICMS codes 1 and 2, another
    // state; document 3: an IPI line only.
    const std::vector<LinhaEntrada> linhas{
        linha(1, "BA", "1.102", 5, "1000", "1000"), linha(1, "BA", "1.102", 9, "0", "1000"),
        linha(2, "SP", "2.102", 5, "800", "500"),   linha(2, "SP", "2.102", 5, "0", "300"),
        linha(3, "BA", "1.556", 9, "50", "50"),
    };
    // With 5 as the ICMS tax, BA gets 1000 + 0 + 50 = 1050 and SP 800 + 0 = 800, whatever the tax
    // of the row. The codes add the base of ICMS rows alone: 2.102 gets 500 + 300 = 800, 1.102
    // stays at 1000 though its IPI row has a base of 1000 too, and 1.556 is missing because
    // document 3 has no ICMS row.
    const ResumoEntrada r = AgregaEntrada(linhas, 5);
    EXPECT_EQ(r.memoryUF, (std::vector<TotalChave>{{"BA", money("1050")}, {"SP", money("800")}}));
    EXPECT_EQ(r.MemoryCodigo, (std::vector<TotalChave>{{"1.102", money("1000")}, {"2.102", money("800")}}));
    EXPECT_EQ(r.impostosOutros, std::vector<int>{9});
    EXPECT_EQ(r.ultimoImpostoOutro, 9);

    // Exempt and other amounts of a row add to its code's value.
    std::vector<LinhaEntrada> comIsentas{linha(1, "BA", "1.102", 5, "10", "10")};
    comIsentas[0].IT_VALOR_ISENTAS = money("2.5");
    comIsentas[0].IT_VALOR_OUTRAS = money("1.25");
    // The value of a code is base + exempt + other: 10 + 2.5 + 1.25 = 13.75.
    EXPECT_EQ(AgregaEntrada(comIsentas, 5).MemoryCodigo, (std::vector<TotalChave>{{"1.102", money("13.75")}}));

    // A regime without ICMS: every row is another tax's, no codes.
    const ResumoEntrada semIcms = AgregaEntrada(linhas, 0);
    // No row has tax 0, so nothing reaches the codes and both 5 and 9 are listed as other taxes.
    // The state totals don't depend on which tax is ICMS, so they must equal those of the first
    // call.
    EXPECT_TRUE(semIcms.MemoryCodigo.empty());
    EXPECT_EQ(semIcms.impostosOutros, (std::vector<int>{5, 9}));
    EXPECT_EQ(semIcms.ultimoImpostoOutro, 9);
    EXPECT_EQ(semIcms.memoryUF, r.memoryUF);

    // A month without rows is a valid input and gives an empty summary, not an error; the empty
    // month of the database tests relies on it.
    EXPECT_TRUE(AgregaEntrada({}, 5).memoryUF.empty());
}

// The mask is applied to the digits of the input, so a number already masked comes back unchanged.
// Missing digits leave blanks while the separators stay: the 11 digits 12345678909 fill 12, 345
// and 678, then 909 and a blank after the slash, and two blanks after the dash. The result has 18
// characters in all four cases.
TEST(MascaraCnpj, FillsTheMaskFromTheLeft)
{
    EXPECT_EQ(MascaraCnpj(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(MascaraCnpj(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(MascaraCnpj(QStringLiteral("12345678909")), QStringLiteral("12.345.678/909 -  "));
    EXPECT_EQ(MascaraCnpj(QString()), QStringLiteral("  .   .   /    -  "));
}

// The text of the segment printed at a line and column of a page.
QString segmento(const report::TextPrinter& tp, int pagina, int linha, int coluna, report::TextFont* fonte = nullptr)
{
    const report::TextPage& p = tp.pages().at(pagina - 1);
    if (linha > p.lines.size()) return QStringLiteral("<none>");
    for (const report::TextSegment& s : p.lines[linha - 1])
        if (s.column == coluna) {
            // The font is handed out on a match only; when nothing is found the caller's variable
            // keeps its value.
            if (fonte) *fonte = s.font;
            return s.text;
        }
    return QStringLiteral("<none>");
}

MesEntrada mesDoExemplo()
{
    // One document with an ICMS and an IPI row, built by hand so that the layouts can be tested
    // without a database. The TOT_ fields are running totals: a row carries the month's sums up to
    // and including itself, and the totals block is printed from them.
    LinhaEntrada icms;
    icms.LA_ENTRADA = QDate(2024, 3, 5);
    icms.LA_EMISSAO = QDate(2024, 3, 4);
    icms.LA_ESPECIE = QStringLiteral("NF");
    icms.LA_SERIE = QStringLiteral("1");
    icms.LA_NOTA_FISCAL = 42;
    icms.ID_REPRESENTANTE = 7;
    icms.ID_UF = QStringLiteral("BA");
    icms.LA_VALOR_CONTABIL = money("1000");
    icms.ID_CODIGO_FISCAL = QStringLiteral("1.102");
    icms.ID_IMPOSTO = 5;
    icms.IT_ICMS_IPI = QStringLiteral("ICMS");
    icms.IT_COD123 = QStringLiteral("1");
    icms.IT_VALOR_BASE = money("1000");
    icms.IT_ALIQUOTA = money("17");
    icms.IT_VALOR_IMPOSTO = money("170");
    icms.TOT_VALOR_CONTABIL = money("1000");
    icms.TOT_ICMS_COD_1 = money("1000");
    icms.TOT_ICMS_IMPOSTO_COD_1 = money("170");
    // The copy is taken once the ICMS totals are set, so the IPI row carries them on and adds its
    // own. Copying earlier would leave the last row, and with it the month's totals, without ICMS.
    LinhaEntrada ipi = icms;
    ipi.TOT_IPI_COD_1 = money("1000");
    ipi.TOT_IPI_IMPOSTO_COD_1 = money("100");
    // The accounting value belongs to the document and not to the tax, so the second row has zero.
    // With 1000 here as well, the state BA would sum to 2000.
    ipi.LA_VALOR_CONTABIL = Currency();
    ipi.ID_IMPOSTO = 9;
    ipi.IT_ICMS_IPI = QStringLiteral("IPI");
    ipi.IT_ALIQUOTA = money("10");
    ipi.IT_VALOR_IMPOSTO = money("100");
    MesEntrada m;
    m.mes = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
    m.linhas = {icms, ipi};
    // The 5 is the ID_IMPOSTO of the ICMS row above; with another number the row would count as
    // another tax and the code summary would be empty.
    m.resumo = AgregaEntrada(m.linhas, 5);
    return m;
}

TEST(TextoEntrada, TheExampleDocumentOnItsTwoRows)
{
    report::TextPrinter tp;
    tp.setPageSize(66, 80);
    tp.open();
    TextoEntrada texto(tp, LayoutEntrada::Sintetico, CabecalhoEntrada{});
    EXPECT_EQ(texto.Mes(mesDoExemplo()), 1);
    report::TextFont fonte = 0;
    // The whole line is one segment at column 1, so the comparison fixes the width and order of
    // the fields: the invoice number is padded to 7 digits, the representative to 5, and amounts
    // use a point for thousands and a comma for decimals.
    EXPECT_EQ(segmento(tp, 1, 14, 1, &fonte),
              QStringLiteral("|05/03/2024|NF |  1  |0000042|04/03/2024|00007| BA |    1.000,00|1.102|ICMS| 1 |    "
                             "1.000,00|17,00|    170,00|                          |"));
    EXPECT_EQ(fonte, report::TextCpi17);
    const QString ipi = segmento(tp, 1, 15, 1);
    ASSERT_EQ(ipi.size(), 137);
    // The accounting field starts at offset 52 and takes 12 characters plus its bar. A zero there
    // is printed as blanks, not as 0,00, so that a document's value is seen once, on its first
    // row.
    EXPECT_EQ(ipi.mid(52, 13), QString(12, u' ') + u'|');
    EXPECT_EQ(ipi.mid(65, 15), QStringLiteral("1.102|IPI | 1 |"));
    // the totals on 16 to 23, the state counted once at 24
    EXPECT_EQ(segmento(tp, 1, 17, 1).mid(52, 19), QStringLiteral("    1.000,00|TOTAL|"));
    EXPECT_EQ(segmento(tp, 1, 24, 28), QStringLiteral("| BA |    1.000,00|"));
    EXPECT_EQ(segmento(tp, 1, 25, 1), QString(80, u'-'));
    // A line of the code summary is made of two segments, the code at column 38 and the amount at
    // 42, and each must be looked up at its own column. The amount is 1.000,00 and not 2.000,00
    // because the base of the IPI row isn't added to the code.
    EXPECT_EQ(segmento(tp, 1, 26, 38), QStringLiteral("|1.102"));
    EXPECT_EQ(segmento(tp, 1, 26, 42), QStringLiteral("|    1.000,00|"));
    EXPECT_EQ(segmento(tp, 1, 27, 1), QString(80, u'-'));

    // The analytic detail line: 225 characters, the accounting value in 36.
    report::TextPrinter ta;
    ta.setPageSize(88, 132);
    ta.open();
    TextoEntrada analitico(ta, LayoutEntrada::Analitico, CabecalhoEntrada{});
    EXPECT_EQ(analitico.Mes(mesDoExemplo()), 1);
    const QString a = segmento(ta, 1, 14, 1);
    ASSERT_EQ(a.size(), 225);
    // The analytic line has wider fields than the synthetic one: the invoice number takes 11
    // characters instead of 7, which moves the accounting value from offset 52 to 56.
    EXPECT_EQ(a.left(56), QStringLiteral("|05/03/2024|NF |  1  |  0000042  |04/03/2024|00007| BA |"));
    EXPECT_EQ(segmento(ta, 1, 24, 1), QStringLiteral("<none>"));  // no summaries
}

// A month of n single-row documents, the first of 1.102 and the others of
// the code given, all from one state.
MesEntrada mesDe(int n, const char* outroCodigo)
{
    MesEntrada m;
    m.mes = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
    for (int i = 0; i < n; ++i) {
        LinhaEntrada l = linha(i + 1, "BA", i == 0 ? "1.102" : outroCodigo, 5, "10", "10");
        // All rows get the same date, so they differ only in document number and code.
        l.LA_ENTRADA = l.LA_EMISSAO = QDate(2024, 3, 5);
        // The running total of row i is 10 * (i + 1), so the last of 53 rows carries 530 and the
        // last of 40 rows 400. The totals block has to show these figures, which proves that it
        // takes them from the last row.
        l.TOT_VALOR_CONTABIL = money("10") * (i + 1);
        m.linhas.push_back(l);
    }
    m.resumo = AgregaEntrada(m.linhas, 5);
    return m;
}

TEST(TextoEntrada, SummariesBreakWhenTheLinePasses64)
{
    // 53 rows: the page is full, the label is "TOTAL" on 67 to 74 and the
    // state summary starts a page of its own.
    {
        report::TextPrinter tp;
        tp.setPageSize(66, 80);
        tp.open();
        TextoEntrada texto(tp, LayoutEntrada::Sintetico, CabecalhoEntrada{});
        EXPECT_EQ(texto.Mes(mesDe(53, "2.102")), 2);
        EXPECT_EQ(segmento(tp, 1, 68, 1).mid(52, 19), QStringLiteral("      530,00|TOTAL|"));
        // The page opened for the summaries has the header too, so its first free line is 14
        // again: the state there, its rule on 15, then the codes on 16 and 17.
        EXPECT_EQ(segmento(tp, 2, 14, 28), QStringLiteral("| BA |      530,00|"));
        EXPECT_EQ(segmento(tp, 2, 15, 1), QString(80, u'-'));
        EXPECT_EQ(segmento(tp, 2, 16, 38), QStringLiteral("|1.102"));
        EXPECT_EQ(segmento(tp, 2, 17, 38), QStringLiteral("|2.102"));
        // The counter stays readable after Mes has returned and holds the same number of pages.
        EXPECT_EQ(texto.contador(), 2);
    }
    // 40 rows: the totals end on 61, the state on 62, its rule on 63, the
    // first code on 64; the second code closes the page with a rule on 65
    // and goes on at line 14 of the next.
    {
        report::TextPrinter tp;
        tp.setPageSize(66, 80);
        tp.open();
        TextoEntrada texto(tp, LayoutEntrada::Sintetico, CabecalhoEntrada{});
        EXPECT_EQ(texto.Mes(mesDe(40, "2.102")), 2);
        EXPECT_EQ(segmento(tp, 1, 62, 28), QStringLiteral("| BA |      400,00|"));
        EXPECT_EQ(segmento(tp, 1, 64, 38), QStringLiteral("|1.102"));
        EXPECT_EQ(segmento(tp, 1, 65, 1), QString(80, u'-'));
        EXPECT_EQ(segmento(tp, 2, 14, 38), QStringLiteral("|2.102"));
        // The 39 rows after the first share the code 2.102, so its amount is 39 * 10 = 390, while
        // the state above holds all 40.
        EXPECT_EQ(segmento(tp, 2, 14, 42), QStringLiteral("|      390,00|"));
        EXPECT_EQ(segmento(tp, 2, 15, 1), QString(80, u'-'));
        // A page begun in the middle of the code summary gets its folha number like the others.
        // The CabecalhoEntrada is empty here, so the book number is 0000.
        EXPECT_EQ(segmento(tp, 2, 4, 43), QStringLiteral("    FOLHA/LIVRO :0001/0000"));
    }
}

// Opens the test schema, loads the books' fixture and runs the register against it for company 71,
// branch 1. In the numbering of 2024 the fixture leaves March null and sets April to 7, so a test
// can tell a month that was written from one that was left alone.
class RegistroEntradaDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 71;
        control.branch = 1;
        control.year = 2024;
        control.month = 6;
        // The connection must be open before the fixtures run, and the regime is loaded last
        // because it depends on the company set above and on the rows just inserted.
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/books.sql"));
        test::runFixture(conn(), QStringLiteral("desktop/books/registro_entrada.sql"));
        fm.LoadCurrentRegime();
    }

    db::Connection& conn() { return data.database(); }

    // Reads the page count stored for a month of book 1. The month is padded to two digits to form
    // the column name, so 3 reads LV_MES_03. A month not yet written comes back as null, which a
    // plain int could not show.
    db::Value contador(int mes)
    {
        return conn()
            .selectOne(QStringLiteral("SELECT LV_MES_%1 FROM NUMERO_FISCAL WHERE ID_EMPRESA = 71 AND ID_FILIAL = 1 "
                                      "AND ID_LIVRO = 1 AND LV_ANO = 2024")
                           .arg(mes, 2, 10, QLatin1Char('0')))
            .at(0);
    }

    // Runs the text layout over a range of months of 2024.
    void imprime(report::TextPrinter& tp, LayoutEntrada layout, int de, int ate)
    {
        // The months are numbered from 1 here, unlike the indexes of the form's combo boxes, where
        // March is 2. The book takes its range from this object, so the range must be set before
        // RegistroEntrada is built from it.
        TRpt_Registro base(control, fm);
        base.mesFinalVisivel = true;
        base.mes = de;
        base.mesFinal = ate;
        RegistroEntrada livro(base);
        livro.ComporTexto(tp, layout);
        // Copied out because livro ends with this call. When ComporTexto throws, the copy is
        // skipped and consultas keeps its former value.
        consultas = livro.consultasTotal();
    }

    // The order of these members matters: data refers to control, fm to both, and presenter to
    // mensagens. They are built from top to bottom and destroyed in reverse, so none outlives what
    // it refers to.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    // Messages are collected here instead of opening a dialog, which would block the test. The
    // tests read them back to see whether an error was shown.
    core::ScriptedMessages mensagens;
    core::ScopedMessagePresenter presenter{mensagens};
    int consultas = 0;
};

TEST_F(RegistroEntradaDatabase, SixtyRowMonthBreaksAfterRow53)
{
    report::TextPrinter tp;
    imprime(tp, LayoutEntrada::Sintetico, 3, 3);
    ASSERT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();
    EXPECT_EQ(tp.linesPerPage(), 66);
    EXPECT_EQ(tp.columns(), 80);
    ASSERT_EQ(tp.pages().size(), 2);
    // March's first page is 1 + 12 + 9; book number 3.
    EXPECT_EQ(segmento(tp, 1, 4, 43), QStringLiteral("    FOLHA/LIVRO :0022/0003"));
    EXPECT_EQ(segmento(tp, 1, 5, 43), QStringLiteral("        MES/ANO :marco/2024"));
    EXPECT_EQ(segmento(tp, 1, 6, 1), QStringLiteral("| INSCR.C.N.P.J. :11.222.333/0001-81"));
    EXPECT_EQ(segmento(tp, 1, 14, 1),
              QStringLiteral("|05/03/2024|NF |  1  |0000042|04/03/2024|00007| BA |    1.000,00|1.102|ICMS| 1 |    "
                             "1.000,00|17,00|    170,00|                          |"));
    EXPECT_EQ(segmento(tp, 1, 15, 1).mid(52, 28), QString(12, u' ') + QStringLiteral("|1.102|IPI | 1 |"));
    EXPECT_NE(segmento(tp, 1, 66, 1), QStringLiteral("<none>"));
    EXPECT_EQ(segmento(tp, 1, 68, 1).mid(65, 5), QStringLiteral("SUB T"));
    EXPECT_EQ(segmento(tp, 1, 74, 1), QString(136, u'-'));
    EXPECT_EQ(segmento(tp, 2, 4, 43), QStringLiteral("    FOLHA/LIVRO :0023/0003"));
    EXPECT_NE(segmento(tp, 2, 20, 1), QStringLiteral("<none>"));
    EXPECT_EQ(segmento(tp, 2, 22, 1).mid(65, 5), QStringLiteral("TOTAL"));
    EXPECT_EQ(segmento(tp, 2, 29, 28).left(6), QStringLiteral("| BA |"));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_entrada_marco.dump"));
    // March had no count and now gets its two pages.
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 7);  // other months keep theirs
    // one IPI tax in the month: its totals read once
    EXPECT_EQ(consultas, 1);
}

// Without rows the totals block moves up to the first detail line and takes 14 to 21, with its
// amounts printed as 0,00. The page still counts, so the 7 stored for April becomes 1, and no
// totals are queried because no other tax was met.
TEST_F(RegistroEntradaDatabase, EmptyMonthPrintsItsBlockAndCountsOnePage)
{
    report::TextPrinter tp;
    imprime(tp, LayoutEntrada::Sintetico, 4, 4);
    ASSERT_TRUE(mensagens.shown().empty());
    ASSERT_EQ(tp.pages().size(), 1);
    EXPECT_EQ(segmento(tp, 1, 15, 114), QStringLiteral("SUBST. 0,00          0,00|"));
    EXPECT_EQ(segmento(tp, 1, 21, 1), QString(136, u'-'));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_entrada_vazio.dump"));
    EXPECT_EQ(contador(4).toInt(), 1);
    EXPECT_EQ(consultas, 0);
}

// April starts on a page of its own, and its folha follows from the pages just printed: 22 and 23
// for March, then 24. The stored counts are per month, 2 and 1, not the running 3.
TEST_F(RegistroEntradaDatabase, TwoMonthsRunOnAndEachCountsItsOwnPages)
{
    report::TextPrinter tp;
    imprime(tp, LayoutEntrada::Sintetico, 3, 4);
    ASSERT_TRUE(mensagens.shown().empty());
    ASSERT_EQ(tp.pages().size(), 3);
    EXPECT_EQ(segmento(tp, 3, 4, 43), QStringLiteral("    FOLHA/LIVRO :0024/0003"));
    EXPECT_EQ(segmento(tp, 3, 5, 43), QStringLiteral("        MES/ANO :abril/2024"));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_entrada_dois_meses.dump"));
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 1);
}

TEST_F(RegistroEntradaDatabase, AnalyticLayoutOfTheSameMonths)
{
    report::TextPrinter tp;
    imprime(tp, LayoutEntrada::Analitico, 3, 4);
    ASSERT_TRUE(mensagens.shown().empty());
    EXPECT_EQ(tp.linesPerPage(), 88);
    EXPECT_EQ(tp.columns(), 132);
    // 60 rows fit on lines 14 to 73; April on the next page.
    ASSERT_EQ(tp.pages().size(), 2);
    EXPECT_EQ(segmento(tp, 1, 75, 1).mid(92, 8), QStringLiteral("|TOTAL |"));
    EXPECT_EQ(segmento(tp, 2, 4, 85), QStringLiteral("    FOLHA/LIVRO :0023/0003"));
    test::expectGolden(tp.segmentDump().toUtf8(), QStringLiteral("desktop/books/registro_entrada_analitico.dump"));
    EXPECT_EQ(contador(3).toInt(), 1);
    EXPECT_EQ(contador(4).toInt(), 1);
}

TEST_F(RegistroEntradaDatabase, TotalsOfAnotherTaxReadOncePerTax)
{
    CarregadorEntrada carregador(conn(), 71, 1);
    const MesRegistro marco{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    // The second argument is the tax that counts as ICMS, as in AgregaEntrada. The month's only
    // other tax is IPI, so its 60 rows cost one query for totals and not one per row.
    const MesEntrada m = carregador.Mes(marco, 9702);
    ASSERT_EQ(m.linhas.size(), 60u);
    EXPECT_EQ(carregador.consultasTotal(), 1);
    ASSERT_TRUE(m.MemoryTotaisImposto.has_value());
    EXPECT_EQ(*m.MemoryTotaisImposto,
              (TotaisImposto{money("100"), money("800"), Currency(), money("1800")}));
    EXPECT_EQ(m.linhas[0].LA_ESPECIE, QStringLiteral("NF"));
    EXPECT_EQ(m.linhas[1].IT_ICMS_IPI, QStringLiteral("IPI"));
    EXPECT_TRUE(m.linhas[1].LA_VALOR_CONTABIL.isZero());

    // A regime without ICMS: both taxes are other taxes, read once each,
    // and the last met gives the single row.
    const MesEntrada semIcms = carregador.Mes(marco, 0);
    // The counter runs over the life of the loader: 1 from the first call plus 2 for this one. The
    // IPI totals are queried again, so nothing is kept from one call of Mes to the next.
    EXPECT_EQ(carregador.consultasTotal(), 3);
    EXPECT_TRUE(semIcms.resumo.MemoryCodigo.empty());
    EXPECT_EQ(semIcms.totaisPorImposto.size(), 2u);
    EXPECT_EQ(semIcms.MemoryTotaisImposto->VALOR_CONTABIL, money("9000"));
}

// The numbering is checked before the printer is opened, so the error leaves neither an open job
// nor a page. FAIL leaves the test by a return and not by an exception, so the catch below doesn't
// swallow it.
TEST_F(RegistroEntradaDatabase, NoNumberingPrintsNothing)
{
    conn().execute(QStringLiteral("DELETE FROM NUMERO_FISCAL WHERE ID_EMPRESA = 71 AND ID_LIVRO = 1"));
    report::TextPrinter tp;
    try {
        imprime(tp, LayoutEntrada::Sintetico, 3, 3);
        FAIL() << "no error";
    } catch (const RegistroError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nao existe numeração fiscal para este relatório !")));
    }
    EXPECT_FALSE(tp.isOpen());
    EXPECT_TRUE(tp.pages().isEmpty());
}

// The range is refused before anything is composed or written: there is no page, and March's count
// is still null.
TEST_F(RegistroEntradaDatabase, ReversedRangeIsRefused)
{
    report::TextPrinter tp;
    try {
        imprime(tp, LayoutEntrada::Sintetico, 4, 3);
        FAIL() << "no error";
    } catch (const RegistroError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Mês inicial deve ser menor ou igual ao mês final !"));
    }
    EXPECT_TRUE(tp.pages().isEmpty());
    EXPECT_TRUE(contador(3).isNull());
}

// The month lists keep their own height on a tall page instead of standing
// in boxes as tall as the page.
TEST_F(RegistroEntradaDatabase, MonthListsKeepTheirHeightOnATallPage)
{
    TRpt_RegistroEntrada form(control, fm);
    form.resize(1100, 700);
    form.show();
    // The layout is applied when the events are processed; without this the height read below
    // would not yet be that of the shown form. The group of the report type serves as the measure,
    // with 10 pixels of tolerance.
    QCoreApplication::processEvents();
    EXPECT_LE(form.def_GroupBoxMes->height(), form.rgTipoRel->sizeHint().height() + 10);
}

TEST_F(RegistroEntradaDatabase, FormPrintsBothMonthsToTheFile)
{
    TRpt_RegistroEntrada form(control, fm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Registro de Entradas"));
    // The form is never shown in this test, so isVisible would be false for all its widgets.
    // isHidden tells whether the widget itself was hidden.
    EXPECT_FALSE(form.chkModoTexto->isHidden());
    EXPECT_FALSE(form.def_GroupBoxMesFinal->isHidden());
    EXPECT_TRUE(form.ppReport1().templateFile().endsWith(QStringLiteral("/RegEntrada.rtm")));
    // Choosing the type switches the template at once, before anything is printed. The choice goes
    // back to 0 because the text checked below is the synthetic one of 66 lines.
    form.rgTipoRelItens->button(1)->click();
    EXPECT_TRUE(form.ppReport1().templateFile().endsWith(QStringLiteral("/RegEntrada2.rtm")));
    form.rgTipoRelItens->button(0)->click();

    const QString arquivo = test::tempDir() + QStringLiteral("/entradas.prn");
    form.def_TextPrint.setOutputFile(arquivo);
    form.chkModoTexto->setChecked(true);
    // The menu action chooses the destination and the button further down starts the run, so the
    // action has to come first. The combo boxes count from 0: 2 is March and 3 is April.
    form.mnuPrinter->trigger();
    form.def_cboMes->setCurrentIndex(2);
    form.def_cboMesFinal->setCurrentIndex(3);
    form.def_btnPrinter->click();
    ASSERT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray escp = f.readAll();
    // The file must open with the printer's reset, the line spacing and the page length of 66
    // lines, in this order, since a reset sent later would undo the other two.
    EXPECT_TRUE(escp.startsWith(report::escp::initialise + report::escp::advanceSixth + report::escp::pageLength
                                + char(66)));
    // One form feed per page: two for March and one for April.
    EXPECT_EQ(escp.count('\x0c'), 3);
    EXPECT_TRUE(escp.contains("LIVRO DE REGISTRO DE ENTRADAS"));
    EXPECT_TRUE(escp.contains("marco/2024"));
    EXPECT_TRUE(escp.contains("abril/2024"));
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 1);
}

// Called directly, the book throws RegistroError; the form catches it and shows its text as a
// single message. The output file is not even created, because the check comes before the printer
// is opened.
TEST_F(RegistroEntradaDatabase, FormWithoutNumberingTellsWhyAndWritesNoFile)
{
    conn().execute(QStringLiteral("DELETE FROM NUMERO_FISCAL WHERE ID_EMPRESA = 71 AND ID_LIVRO = 1"));
    TRpt_RegistroEntrada form(control, fm);
    const QString arquivo = test::tempDir() + QStringLiteral("/entradas.prn");
    form.def_TextPrint.setOutputFile(arquivo);
    form.chkModoTexto->setChecked(true);
    form.mnuPrinter->trigger();
    form.def_cboMes->setCurrentIndex(2);
    form.def_btnPrinter->click();
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown()[0].text, QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                                                         "Verifique no \"Cadastro de Numeração Fiscal\".\r\n"
        "(Menu Cadastro → \"Numeração dos Livros Fiscais\")"));
    EXPECT_FALSE(QFile::exists(arquivo));
}

// ---- The template path ----------------------------------------------

// The book over its two templates as they are installed into the reports
// folder; the branch's CNPJ is 12.345.678/0001-95 and March starts the book.
class RegistroEntradaModelos : public RegistroEntradaDatabase {
protected:
    // The base class must run first, as the further fixture needs the open connection. The
    // templates are copied to a folder of the test, so that a test may delete or damage them
    // without touching the installed ones.
    void SetUp() override
    {
        RegistroEntradaDatabase::SetUp();
        test::runFixture(conn(), QStringLiteral("desktop/books/registro_entrada_modelos.sql"));
        // The path ends with a slash because file names are appended to it as they are.
        reports = test::tempDir() + QStringLiteral("/ZoltuFiscal/Reports/");
        QDir().mkpath(reports);
        for (const char* nome : {"RegEntrada.rtm", "RegEntrada2.rtm"}) {
            // QFile::copy doesn't overwrite, so a copy left by an earlier test has to go first or
            // the copy fails.
            QFile::remove(reports + QString::fromLatin1(nome));
            ASSERT_TRUE(QFile::copy(QStringLiteral(BOOK_TEMPLATES "/") + QString::fromLatin1(nome),
                                    reports + QString::fromLatin1(nome)));
        }
        control.reportsFolder = reports;
    }

    void TearDown() override
    {
        // The chooser is global and would stay set for later tests. The windows are closed and
        // their deferred deletions delivered here, while control, data and fm still exist: these
        // members are destroyed after TearDown, and a form refers to them.
        core::setExportFileChooser({});
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // March and April of 2024 in the form, of the type given.
    TRpt_RegistroEntrada* formulario(int tipo)
    {
        // The form has no parent and the tests don't delete it; TearDown closes it together with
        // the preview windows.
        auto* form = new TRpt_RegistroEntrada(control, fm);
        form->rgTipoRelItens->button(tipo)->click();
        form->def_cboMes->setCurrentIndex(2);
        form->def_cboMesFinal->setCurrentIndex(3);
        return form;
    }

    void conta(int mes, int paginas)
    {
        // Overwrites a stored count with a number the layout can't give, so a later read shows
        // whether the month was written again.
        conn().execute(QStringLiteral("UPDATE NUMERO_FISCAL SET LV_MES_%1 = %2 WHERE ID_EMPRESA = 71 AND ID_LIVRO = 1")
                           .arg(mes, 2, 10, QLatin1Char('0'))
                           .arg(paginas));
    }

    // The errors shown (the export's "Arquivo gravado em" is no error).
    QStringList erros() const
    {
        // ScriptedMessages keeps information and errors in one list, so an export that went well
        // would not leave it empty.
        QStringList out;
        for (const auto& m : mensagens.shown())
            if (m.kind != core::MessageKind::Information) out << m.text;
        return out;
    }

    static QStringList textos(const report::Page& page)
    {
        // Collects the texts of a laid-out page, one entry per drawn text. A search in this list
        // compares whole entries, so "TOTAL" is not found in a longer text that contains it.
        QStringList out;
        for (const report::DrawOp& op : page.ops)
            if (op.kind == report::DrawOp::Text && !op.text.isEmpty()) out << op.text;
        return out;
    }

    // Exports the form's report to a PDF file and reads its pages back.
    QStringList exportaPdf(TRpt_RegistroEntrada* form, const QString& nome)
    {
        const QString arquivo = test::tempDir() + u'/' + nome;
        // An old file is removed first, otherwise an export that failed would be read back as a
        // success. The lambda captures the path by value because it stays installed after this
        // method has returned.
        QFile::remove(arquivo);
        core::setExportFileChooser([arquivo](QWidget*, const QString&, const QString&) { return arquivo; });
        form->mnuPDF->trigger();
        form->def_btnPrinter->click();
        return pdfPages(arquivo);
    }

    QString reports;
};

TEST_F(RegistroEntradaModelos, BothInstalledTemplatesLoadWithTheBooksEvents)
{
    for (const char* nome : {"RegEntrada.rtm", "RegEntrada2.rtm"}) {
        report::Template t;
        ASSERT_NO_THROW(t = report::loadTemplate(reports + QString::fromLatin1(nome))) << nome;
        EXPECT_EQ(t.pageSize, QSizeF(210, 297)) << nome;
        EXPECT_EQ(t.margins, QMarginsF(6.35, 6.35, 6.35, 6.35)) << nome;
        // The master has one row per month and the detail one per line of the book. The names of
        // data sets, events and variables are plain strings in the template, so a rename on one
        // side alone is not noticed by the compiler but is by this test.
        EXPECT_EQ(t.master, QStringLiteral("def_plmemRegistro"));
        EXPECT_EQ(t.detail, QStringLiteral("plRegEntrada"));
        // every month on a page of its own
        ASSERT_TRUE(t.band(report::BandKind::MasterHeader));
        EXPECT_TRUE(t.band(report::BandKind::MasterHeader)->newPage) << nome;
        EXPECT_EQ(t.band(report::BandKind::PageHeader)->event, QStringLiteral("ppHeaderBand1BeforePrint"));
        EXPECT_EQ(t.band(report::BandKind::MasterFooter)->event, QStringLiteral("bandSummaryBeforePrint"));
        EXPECT_EQ(t.band(report::BandKind::MasterFooter)->after, QStringLiteral("bandSummaryAfterPrint"));
        EXPECT_EQ(t.band(report::BandKind::PageFooter)->event, QStringLiteral("bandRodapeBeforePrint"));
        for (const char* v : {"ppVarFolhaGetText", "ppVarLivroCalc", "ExercicioOnCalc"})
            EXPECT_TRUE(t.usesVariable(QString::fromLatin1(v))) << nome << " " << v;
    }
    // The summaries by state and code only in the synthetic book.
    EXPECT_EQ(report::loadTemplate(reports + QStringLiteral("RegEntrada.rtm")).sections.size(), 2);
    EXPECT_TRUE(report::loadTemplate(reports + QStringLiteral("RegEntrada2.rtm")).sections.isEmpty());
}

// The band events on their own: the month's footer writes its pages, the
// page footer right after it is left out once and shown again from the
// next page header on.
TEST_F(RegistroEntradaModelos, BandEventsWriteTheMonthAndLeaveOutTheFooterOnce)
{
    TRpt_RegistroEntrada form(control, fm);
    form.def_cboMes->setCurrentIndex(2);
    form.def_cboMesFinal->setCurrentIndex(3);
    form.chkModoTexto->setChecked(true);  // no template read
    form.PrepareReport();
    ASSERT_EQ(form.registro().def_memRegistro.size(), 2u);
    // The events are called by hand with the context the engine would pass: masterRow 0 is March,
    // ending on page 2. No page was counted before, so March gets 2 - 0 = 2 and PaginaAnterior
    // moves to 2.
    report::LayoutContext c;
    c.masterRow = 0;
    c.page = 2;
    form.bandSummaryBeforePrint(c);
    EXPECT_TRUE(c.visible);
    EXPECT_EQ(form.UltimaBanda, &form.bandSummary);
    form.bandSummaryAfterPrint(c);
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_TRUE(form.SumarioImpresso);
    EXPECT_EQ(form.PaginaAnterior, 2);
    // A fresh context starts as visible, so the false below can come only from the event itself.
    report::LayoutContext rodape;
    form.bandRodapeBeforePrint(rodape);
    EXPECT_FALSE(rodape.visible);
    EXPECT_EQ(form.UltimaBanda, &form.bandRodape);
    EXPECT_FALSE(form.bandRodape.visivel);
    EXPECT_FALSE(form.SumarioImpresso);
    // The page header shows the footer again. Without this step the footer would be missing on the
    // pages that follow, and a month running on would lose its "SUB T".
    form.ppHeaderBand1BeforePrint(rodape);
    EXPECT_TRUE(form.bandRodape.visivel);
    report::LayoutContext seguinte;
    form.bandRodapeBeforePrint(seguinte);
    EXPECT_TRUE(seguinte.visible);
    // April ends on page 3: its own single page.
    c.masterRow = 1;
    c.page = 3;
    // April ends on page 3 and the pages up to PaginaAnterior, which is 2, belong to March, so 3 -
    // 2 = 1 is written.
    form.ppGroupFooterBand1AfterPrint(c);
    EXPECT_EQ(contador(4).toInt(), 1);
    EXPECT_TRUE(erros().isEmpty()) << erros().join(u'\n').toStdString();
}

// The preview lays out March (two pages) and April (one): each month's own
// count is written, again the same; the preview's print button writes none.
TEST_F(RegistroEntradaModelos, PreviewWritesEachMonthsPagesOnceAndAgainTheSame)
{
    auto* form = formulario(0);
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegEntrada.rtm"));
    form->rgTipoRelItens->button(1)->click();
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegEntrada2.rtm"));
    form->rgTipoRelItens->button(0)->click();
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegEntrada.rtm"));
    const QString impresso = test::tempDir() + QStringLiteral("/entradas_preview.pdf");
    // Sends the preview's print button to a PDF file without a dialog. This has no effect on the
    // first run, which goes to the screen.
    form->ppReport1().printer().setOutputFormat(QPrinter::PdfFormat);
    form->ppReport1().printer().setOutputFileName(impresso);
    form->ppReport1().setShowPrintDialog(false);
    form->mnuScreen->trigger();
    form->def_btnPrinter->click();
    ASSERT_TRUE(erros().isEmpty()) << erros().join(u'\n').toStdString();
    // A QPointer turns null when the window is deleted, so the checks below can't reach a preview
    // that is gone.
    QPointer<report::PreviewWindow> preview = form->ppReport1().lastPreview();
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->pageCount(), 3);
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 1);

    const report::Document& doc = preview->document();
    const QStringList p1 = textos(doc.pages[0]), p2 = textos(doc.pages[1]), p3 = textos(doc.pages[2]);
    // The page March goes on from closes with its "SUB T"; the page of its
    // "TOTAL" has no footer after it, nor has April's.
    EXPECT_TRUE(p1.contains(QStringLiteral("SUB T")));
    EXPECT_FALSE(p1.contains(QStringLiteral("TOTAL")));
    EXPECT_TRUE(p2.contains(QStringLiteral("TOTAL")));
    EXPECT_FALSE(p2.contains(QStringLiteral("SUB T")));
    EXPECT_TRUE(p3.contains(QStringLiteral("TOTAL")));
    EXPECT_FALSE(p3.contains(QStringLiteral("SUB T")));
    EXPECT_TRUE(p1.contains(QStringLiteral("0001")));
    EXPECT_TRUE(p2.contains(QStringLiteral("0002")));
    EXPECT_TRUE(p3.contains(QStringLiteral("0003")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Março/2024")));
    EXPECT_TRUE(p3.contains(QStringLiteral("Abril/2024")));
    EXPECT_FALSE(p3.contains(QStringLiteral("Março/2024")));

    // Laid out again, the same counts.
    conta(3, 50);
    conta(4, 50);
    form->def_btnPrinter->click();
    ASSERT_TRUE(erros().isEmpty()) << erros().join(u'\n').toStdString();
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 1);

    // Printing from the preview writes nothing a second time.
    preview = form->ppReport1().lastPreview();
    ASSERT_TRUE(preview);
    conta(3, 99);
    conta(4, 99);
    preview->findChild<QToolButton*>(QStringLiteral("spbPreviewPrint"))->click();
    // The file shows that the print did take place; without it the unchanged 99 would prove
    // nothing.
    EXPECT_TRUE(QFile::exists(impresso));
    EXPECT_EQ(contador(3).toInt(), 99);
    EXPECT_EQ(contador(4).toInt(), 99);
    EXPECT_TRUE(erros().isEmpty()) << erros().join(u'\n').toStdString();
}

// The figures of the second page agree with each other: the states add up to the accounting total,
// 7.583,00 + 5.935,00 = 13.518,00, and the codes to the three ICMS values, 7.332,50 + 5.935,00 =
// 12.967,50 + 200,00 + 100,00 = 13.267,50.
TEST_F(RegistroEntradaModelos, SyntheticPdfShowsTheBookItsTotalsAndSummaries)
{
    auto* form = formulario(0);
    const QStringList pages = exportaPdf(form, QStringLiteral("RegEntrada.pdf"));
    ASSERT_TRUE(erros().isEmpty()) << erros().join(u'\n').toStdString();
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 1);
    for (const char* esperado : {"LIVRO DE REGISTRO DE ENTRADAS", "12.345.678/0001-95", "FOLHA/LIVRO: 0001/0003",
                                 "MÊS/ANO: Março/2024", "EMPRESA: 071 - LIVROS DE TESTE LTDA",
                                 "05/03/2024 NF 1 0000042 04/03/2024 00007 BA 1.000,00 1.102 ICMS 1 1.000,00 17,00 170,00",
                                 "SUB T"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(esperado))) << esperado << "\n" << pages[0].toStdString();
    // The month's totals as the text layout prints them.
    for (const char* esperado : {"FOLHA/LIVRO: 0002/0003",
                                 "13.518,00 TOTAL ICMS 1 12.967,50 1.986,05 SUBST. 300,00 54,00 2 200,00 D.ALQ. 200,00 "
                                 "10,00 3 100,00 TOTAL IPI 1 1.000,00 100,00 2 800,00 3",
                                 "TOTAL POR ESTADO UF VALOR CONTÁBIL BA 7.583,00 SP 5.935,00",
                                 "TOTAL POR CÓDIGO FISCAL CFOP VALOR DAS OPERAÇÕES 1.102 7.332,50 2.102 5.935,00"})
        EXPECT_TRUE(pages[1].contains(QString::fromUtf8(esperado))) << esperado << "\n" << pages[1].toStdString();
    EXPECT_FALSE(pages[1].contains(QStringLiteral("SUB T")));
    // In the template an empty month leaves its amounts blank, where the text layout prints 0,00.
    // The summaries are left out altogether.
    for (const char* esperado : {"FOLHA/LIVRO: 0003/0003", "MÊS/ANO: Abril/2024", "TOTAL ICMS 1 SUBST. 2 D.ALQ. 3 TOTAL IPI 1 2 3",
                                 "12.345.678/0001-95"})
        EXPECT_TRUE(pages[2].contains(QString::fromUtf8(esperado))) << esperado << "\n" << pages[2].toStdString();
    EXPECT_FALSE(pages[2].contains(QStringLiteral("TOTAL POR ESTADO")));
}

TEST_F(RegistroEntradaModelos, AnalyticPdfShowsTheListingWithoutSummaries)
{
    auto* form = formulario(1);
    EXPECT_EQ(form->ppReport1().templateFile(), reports + QStringLiteral("RegEntrada2.rtm"));
    const QStringList pages = exportaPdf(form, QStringLiteral("RegEntrada2.pdf"));
    ASSERT_TRUE(erros().isEmpty()) << erros().join(u'\n').toStdString();
    ASSERT_GE(pages.size(), 2);
    for (const char* esperado : {"LIVRO DE REGISTRO DE ENTRADAS", "12.345.678/0001-95", "FOLHA/LIVRO: 0001/0003",
                                 "05/03/2024 NF 1 0000042 04/03/2024 00007 BA 1.000,00 1.102 ICMS 1 1.000,00 17,00 170,00"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(esperado))) << esperado << "\n" << pages[0].toStdString();
    // The pages are joined because the test doesn't fix on which of them March's totals fall.
    const QString todas = pages.join(u'\n');
    EXPECT_TRUE(todas.contains(QStringLiteral("13.518,00 TOTAL ICMS 1 12.967,50 1.986,05 SUBST. 300,00 54,00 2 200,00 "
                                              "DIF.ALIQ. 200,00 10,00 3 100,00 TOTAL IPI 1 1.000,00 100,00 2 800,00 3")));
    EXPECT_FALSE(todas.contains(QStringLiteral("TOTAL POR ESTADO")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Abril/2024")));
    // April has the last page to itself, so March must have been given all the others, however
    // many the layout needs.
    EXPECT_EQ(contador(3).toInt(), pages.size() - 1);
    EXPECT_EQ(contador(4).toInt(), 1);
}

// A template missing or not parsing: the engine's error naming the file,
// no page laid out and nothing written to the numbering.
TEST_F(RegistroEntradaModelos, TemplateMissingOrBrokenTellsTheFileAndWritesNothing)
{
    // The two types fail in different ways: the template of type 0 is gone, and that of type 1
    // gets lines appended that the parser refuses. The first message names the full path, the
    // second the file name and a line.
    ASSERT_TRUE(QFile::remove(reports + QStringLiteral("RegEntrada.rtm")));
    {
        QFile f(reports + QStringLiteral("RegEntrada2.rtm"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("band detail 3.5\n  field 0 0 10 3.5\n");
    }
    for (int tipo : {0, 1}) {
        // The list is emptied for each type, so the single message counted below belongs to this
        // form.
        mensagens.clear();
        auto* form = formulario(tipo);
        form->mnuScreen->trigger();
        form->def_btnPrinter->click();
        ASSERT_EQ(mensagens.shown().size(), 1u) << tipo;
        const QString texto = mensagens.shown()[0].text;
        if (tipo == 0)
            EXPECT_EQ(texto, QStringLiteral("Não foi possível abrir o modelo de relatório \"%1RegEntrada.rtm\".").arg(reports));
        else
            EXPECT_TRUE(texto.startsWith(QStringLiteral("Erro no modelo de relatório \"RegEntrada2.rtm\", linha ")))
                << texto.toStdString();
        EXPECT_FALSE(form->ppReport1().lastPreview());
        // Both counts are still those of the fixture, null for March and 7 for April: the template
        // is read before a month is written.
        EXPECT_TRUE(contador(3).isNull());
        EXPECT_EQ(contador(4).toInt(), 7);
        form->close();
    }
}

}  // namespace
}  // namespace fiscal::books
