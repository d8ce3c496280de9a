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
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

using test::money;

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
    const ResumoEntrada r = AgregaEntrada(linhas, 5);
    EXPECT_EQ(r.memoryUF, (std::vector<TotalChave>{{"BA", money("1050")}, {"SP", money("800")}}));
    EXPECT_EQ(r.MemoryCodigo, (std::vector<TotalChave>{{"1.102", money("1000")}, {"2.102", money("800")}}));
    EXPECT_EQ(r.impostosOutros, std::vector<int>{9});
    EXPECT_EQ(r.ultimoImpostoOutro, 9);

    // Exempt and other amounts of a row add to its code's value.
    std::vector<LinhaEntrada> comIsentas{linha(1, "BA", "1.102", 5, "10", "10")};
    comIsentas[0].IT_VALOR_ISENTAS = money("2.5");
    comIsentas[0].IT_VALOR_OUTRAS = money("1.25");
    EXPECT_EQ(AgregaEntrada(comIsentas, 5).MemoryCodigo, (std::vector<TotalChave>{{"1.102", money("13.75")}}));

    // A regime without ICMS: every row is another tax's, no codes.
    const ResumoEntrada semIcms = AgregaEntrada(linhas, 0);
    EXPECT_TRUE(semIcms.MemoryCodigo.empty());
    EXPECT_EQ(semIcms.impostosOutros, (std::vector<int>{5, 9}));
    EXPECT_EQ(semIcms.ultimoImpostoOutro, 9);
    EXPECT_EQ(semIcms.memoryUF, r.memoryUF);

    EXPECT_TRUE(AgregaEntrada({}, 5).memoryUF.empty());
}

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
            if (fonte) *fonte = s.font;
            return s.text;
        }
    return QStringLiteral("<none>");
}

MesEntrada mesDoExemplo()
{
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
    LinhaEntrada ipi = icms;
    ipi.TOT_IPI_COD_1 = money("1000");
    ipi.TOT_IPI_IMPOSTO_COD_1 = money("100");
    ipi.LA_VALOR_CONTABIL = Currency();
    ipi.ID_IMPOSTO = 9;
    ipi.IT_ICMS_IPI = QStringLiteral("IPI");
    ipi.IT_ALIQUOTA = money("10");
    ipi.IT_VALOR_IMPOSTO = money("100");
    MesEntrada m;
    m.mes = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
    m.linhas = {icms, ipi};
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
    EXPECT_EQ(segmento(tp, 1, 14, 1, &fonte),
              QStringLiteral("|05/03/2024|NF |  1  |0000042|04/03/2024|00007| BA |    1.000,00|1.102|ICMS| 1 |    "
                             "1.000,00|17,00|    170,00|                          |"));
    EXPECT_EQ(fonte, report::TextCpi17);
    const QString ipi = segmento(tp, 1, 15, 1);
    ASSERT_EQ(ipi.size(), 137);
    EXPECT_EQ(ipi.mid(52, 13), QString(12, u' ') + u'|');
    EXPECT_EQ(ipi.mid(65, 15), QStringLiteral("1.102|IPI | 1 |"));
    // the totals on 16 to 23, the state counted once at 24
    EXPECT_EQ(segmento(tp, 1, 17, 1).mid(52, 19), QStringLiteral("    1.000,00|TOTAL|"));
    EXPECT_EQ(segmento(tp, 1, 24, 28), QStringLiteral("| BA |    1.000,00|"));
    EXPECT_EQ(segmento(tp, 1, 25, 1), QString(80, u'-'));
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
        l.LA_ENTRADA = l.LA_EMISSAO = QDate(2024, 3, 5);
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
        EXPECT_EQ(segmento(tp, 2, 14, 28), QStringLiteral("| BA |      530,00|"));
        EXPECT_EQ(segmento(tp, 2, 15, 1), QString(80, u'-'));
        EXPECT_EQ(segmento(tp, 2, 16, 38), QStringLiteral("|1.102"));
        EXPECT_EQ(segmento(tp, 2, 17, 38), QStringLiteral("|2.102"));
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
        EXPECT_EQ(segmento(tp, 2, 14, 42), QStringLiteral("|      390,00|"));
        EXPECT_EQ(segmento(tp, 2, 15, 1), QString(80, u'-'));
        EXPECT_EQ(segmento(tp, 2, 4, 43), QStringLiteral("    FOLHA/LIVRO :0001/0000"));
    }
}

class RegistroEntradaDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 71;
        control.branch = 1;
        control.year = 2024;
        control.month = 6;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/books.sql"));
        test::runFixture(conn(), QStringLiteral("desktop/books/registro_entrada.sql"));
        fm.LoadCurrentRegime();
    }

    db::Connection& conn() { return data.database(); }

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
        TRpt_Registro base(control, fm);
        base.mesFinalVisivel = true;
        base.mes = de;
        base.mesFinal = ate;
        RegistroEntrada livro(base);
        livro.ComporTexto(tp, layout);
        consultas = livro.consultasTotal();
    }

    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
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
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 7);  // other months keep theirs
    // one IPI tax in the month: its totals read once
    EXPECT_EQ(consultas, 1);
}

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
    EXPECT_EQ(carregador.consultasTotal(), 3);
    EXPECT_TRUE(semIcms.resumo.MemoryCodigo.empty());
    EXPECT_EQ(semIcms.totaisPorImposto.size(), 2u);
    EXPECT_EQ(semIcms.MemoryTotaisImposto->VALOR_CONTABIL, money("9000"));
}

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

TEST_F(RegistroEntradaDatabase, FormPrintsBothMonthsToTheFile)
{
    TRpt_RegistroEntrada form(control, fm);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Registro de Entradas"));
    EXPECT_FALSE(form.chkModoTexto->isHidden());
    EXPECT_FALSE(form.def_GroupBoxMesFinal->isHidden());
    EXPECT_TRUE(form.ppReport1().templateFile().endsWith(QStringLiteral("/RegEntrada.rtm")));
    form.rgTipoRelItens->button(1)->click();
    EXPECT_TRUE(form.ppReport1().templateFile().endsWith(QStringLiteral("/RegEntrada2.rtm")));
    form.rgTipoRelItens->button(0)->click();

    const QString arquivo = test::tempDir() + QStringLiteral("/entradas.prn");
    form.def_TextPrint.setOutputFile(arquivo);
    form.chkModoTexto->setChecked(true);
    form.mnuPrinter->trigger();
    form.def_cboMes->setCurrentIndex(2);
    form.def_cboMesFinal->setCurrentIndex(3);
    form.def_btnPrinter->click();
    ASSERT_TRUE(mensagens.shown().empty()) << mensagens.shown()[0].text.toStdString();

    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray escp = f.readAll();
    EXPECT_TRUE(escp.startsWith(report::escp::initialise + report::escp::advanceSixth + report::escp::pageLength
                                + char(66)));
    EXPECT_EQ(escp.count('\x0c'), 3);
    EXPECT_TRUE(escp.contains("LIVRO DE REGISTRO DE ENTRADAS"));
    EXPECT_TRUE(escp.contains("marco/2024"));
    EXPECT_TRUE(escp.contains("abril/2024"));
    EXPECT_EQ(contador(3).toInt(), 2);
    EXPECT_EQ(contador(4).toInt(), 1);
}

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
                                                         "Verifique no \"Cadastro de Numeração Fiscal\"."));
    EXPECT_FALSE(QFile::exists(arquivo));
}

}  // namespace
}  // namespace fiscal::books
