// The check listings in text mode: the lengths of every layout's lines, the
// example document, header and totals lines, the run rules (breaks, empty
// period, filtered lines, overflowing amounts) as golden dumps of the page
// model, one dump per layout for two documents and the ESC/P stream.

#include "books/listings/conferencia_texto.h"
#include "report/text_printer.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace fiscal::books::conferencia {
namespace {

using test::money;

// The order of these names is the order of the values in documento(): 13 names for 13 values. A
// column added, dropped or moved here needs the same change there, or values end up under the
// wrong name.
const QStringList kColunasDocumento = {
    "ID_LANCAMENTO", "LA_ENTRADA", "LA_SAIDA", "LA_ESPECIE", "LA_SERIE", "LA_NOTA_FISCAL", "LA_NOTA_FISCAL_INICIAL",
    "LA_NOTA_FISCAL_FINAL", "RE_RAZAO_SOCIAL", "ID_UF", "LA_VALOR_CONTABIL", "LA_TIPO_NOTA", "LA_SITUACAO"};
// Paired by position with the ten values that item() builds.
const QStringList kColunasItem = {"ID_LANCAMENTO", "IM_TITULO", "ID_CODIGO_FISCAL", "IT_VALOR_BASE", "IT_ALIQUOTA",
                                  "IT_TVA", "IT_VALOR_IMPOSTO", "IT_VALOR_ISENTAS", "IT_VALOR_OUTRAS", "IT_OBSERVACAO"};

// Builds a document row from few arguments. One day fills both the entry and the exit date, so the
// same row serves the layouts of either kind. The final note number is numero + 2, which makes
// number ranges predictable: 7 gives 7 to 9.
db::Row documento(int id, QDate dia, const char* especie, const char* serie, int numero, const char* nome,
                  const char* uf, const char* valor)
{
    return db::Row(kColunasDocumento,
                   {id, dia, dia, QString::fromUtf8(especie), QString::fromUtf8(serie), numero, numero, numero + 2,
                    QString::fromUtf8(nome), QString::fromUtf8(uf), money(valor), QStringLiteral("01"),
                    QStringLiteral("R")});
}

// Builds one tax line, with the TVA fixed at zero. The id goes into ID_LANCAMENTO only; the caller
// must also file the row in Dados::itens under that same id, the key that ties it to its document.
db::Row item(int id, const char* titulo, const char* cfop, const char* base, const char* aliquota, const char* imposto,
             const char* isentas, const char* outras, const char* obs = "")
{
    return db::Row(kColunasItem, {id, QString::fromUtf8(titulo), QString::fromUtf8(cfop), money(base), money(aliquota),
                                  money("0"), money(imposto), money(isentas), money(outras), QString::fromUtf8(obs)});
}

// Fixed company, branch and period, so that the golden dumps stay the same from run to run. No
// sheet or book number is set, and the header lines expected below start at 0000/0000 accordingly.
CabecalhoConferencia cabecalho()
{
    CabecalhoConferencia c;
    c.livro.empresa = 1;
    c.livro.razaoSocial = QStringLiteral("COMERCIAL BAIANA LTDA");
    c.livro.filial = 2;
    c.livro.nomeFilial = QStringLiteral("MATRIZ");
    c.livro.cnpj = QStringLiteral("11222333000181");
    c.livro.inscricaoEstadual = QStringLiteral("012345678");
    c.mes = QDate(2024, 3, 1);
    c.inicio = QDate(2024, 3, 1);
    c.fim = QDate(2024, 3, 31);
    return c;
}

// The example of one entries document with three lines.
Dados umDocumento()
{
    // The third line repeats ICMS under a second fiscal code with zero in all its amounts, and the
    // IPI line carries an accented remark, so the dump pins how both are printed.
    Dados d;
    d.documentos = {documento(1, QDate(2024, 3, 1), "NF", "1", 123, "FORNECEDOR AÇÚCAR", "BA", "1234.56")};
    d.itens[1] = {item(1, "ICMS", "1.102", "1000", "18", "180", "0", "0"),
                  item(1, "IPI", "1.102", "1000", "0", "0", "0", "50", "OBSERVAÇÃO"),
                  item(1, "ICMS", "1.556", "0", "0", "0", "0", "0")};
    return d;
}

// Two documents: an entry or exit with two lines, a service with one.
Dados doisDocumentos()
{
    // The totals of this data are 1234.56 + 500 = 1734.56 for the documents and 180 + 100 + 60 =
    // 340 for the tax. The last test relies on these parts when it drops the second document's
    // line.
    Dados d;
    d.documentos = {documento(1, QDate(2024, 3, 5), "NFE", "1", 501, "PESSOA A", "BA", "1234.56"),
                    documento(2, QDate(2024, 3, 6), "NF", "2", 7, "PESSOA B", "SP", "500")};
    d.itens[1] = {item(1, "ICMS", "1.102", "1000", "18", "180", "34.56", "200", "COM OBSERVAÇÃO"),
                  item(1, "IPI", "1.102", "1000", "10", "100", "0", "0")};
    d.itens[2] = {item(2, "ICMS", "2.102", "500", "12", "60", "0", "0")};
    return d;
}

// Prints with the page size the layout asks for and returns the page model's dump. Pass destino
// when the test has to look at pages or segments afterwards; without it the printer is local and
// only the returned text outlives the call.
QString imprime(const LayoutConferencia& l, const Dados& d, report::TextPrinter* destino = nullptr)
{
    report::TextPrinter proprio;
    report::TextPrinter& tp = destino ? *destino : proprio;
    tp.setPageSize(l.linhas, l.colunas);
    tp.open();
    ImprimeConferencia(tp, l, cabecalho(), d);
    return tp.segmentDump();
}

QString texto(const report::TextPrinter& tp, int pagina, int linha, int coluna)
{
    const report::TextPage& p = tp.pages().at(pagina - 1);
    if (linha > p.lines.size()) return QStringLiteral("<none>");
    for (const report::TextSegment& s : p.lines[linha - 1])
        if (s.column == coluna) return s.text;
    return QStringLiteral("<none>");
}

// One expected row per layout, shared by the length test and the golden test. The arquivo field
// names both the failure trace and the dump file, so renaming it means renaming the dump.
struct Layout {
    Membro membro;
    bool analitico;
    const char* arquivo;
    int documento;  // the document line's length
    int item;       // the tax line's
    int linhas, colunas;
};

// The lengths may exceed colunas, for instance 136 against 80, because they are measured on the
// prints in 17 cpi.
const Layout kLayouts[] = {
    {Membro::Entrada, false, "entradas_sintetico", 136, 136, 66, 80},
    {Membro::Entrada, true, "entradas_analitico", 209, 226, 58, 132},
    {Membro::Saida, false, "saidas_sintetico", 136, 136, 66, 80},
    {Membro::Saida, true, "saidas_analitico", 190, 225, 58, 132},
    {Membro::Servico, false, "servicos_sintetico", 136, 136, 66, 80},
    {Membro::Servico, true, "servicos_analitico", 198, 225, 58, 132},
    {Membro::ServicoTomado, false, "tomados_sintetico", 137, 137, 66, 80},
    {Membro::ServicoTomado, true, "tomados_analitico", 198, 225, 58, 132},
};

// The widest print at column 1 in 17 cpi of a line.
int comprimentoImpresso(const std::vector<Impressao>& is, const db::Row& r)
{
    // Stays 0 when no print qualifies, so a line moved to another column or font fails the length
    // check instead of passing unnoticed.
    int n = 0;
    for (const Impressao& i : is) {
        if (i.coluna != 1 || i.fonte != livro::C) continue;
        QString s;
        for (const Segmento& seg : i.segmentos) s += valorSegmento(seg, r);
        // Several prints may start at column 1 of the same line; the longest one gives the length,
        // not their sum.
        n = std::max(n, static_cast<int>(s.size()));
    }
    return n;
}

TEST(ConferenciaTexto, EveryLayoutsLinesHaveTheirLengths)
{
    const Dados d = doisDocumentos();
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.arquivo);
        const LayoutConferencia& lc = layoutConferencia(l.membro, l.analitico);
        EXPECT_EQ(lc.linhas, l.linhas);
        EXPECT_EQ(lc.colunas, l.colunas);
        EXPECT_EQ(comprimentoImpresso(lc.documento, d.documentos[0]), l.documento);
        EXPECT_EQ(comprimentoImpresso(lc.item, d.itens[1][0]), l.item);
        // The break line depends on the level of detail alone: 55 for the analytic layouts, 54 for
        // the synthetic ones, whatever the Membro.
        EXPECT_EQ(lc.quebra, l.analitico ? 55 : 54);
    }
    // The headings as quoted, with their lengths.
    const std::pair<const LayoutConferencia*, std::vector<int>> cabecalhos[] = {
        {&layoutConferencia(Membro::Entrada, false), {135, 99}},
        {&layoutConferencia(Membro::Entrada, true), {220}},
        {&layoutConferencia(Membro::Saida, false), {135, 103}},
        {&layoutConferencia(Membro::Saida, true), {201}},
        {&layoutConferencia(Membro::Servico, false), {135, 84}},
        {&layoutConferencia(Membro::Servico, true), {198, 206}},
        {&layoutConferencia(Membro::ServicoTomado, false), {138, 84}},
        {&layoutConferencia(Membro::ServicoTomado, true), {198, 206}},
    };
    for (const auto& [l, tamanhos] : cabecalhos) {
        // The count is asserted first because the loop below indexes the headings by the expected
        // sizes.
        ASSERT_EQ(l->cabecalhos.size(), int(tamanhos.size())) << l->nome;
        for (size_t i = 0; i < tamanhos.size(); ++i) EXPECT_EQ(l->cabecalhos[int(i)].size(), tamanhos[i]) << l->nome;
    }
}

TEST(ConferenciaTexto, TheExampleDocumentHeaderAndTotalsLines)
{
    Dados d;
    d.documentos = {documento(1, QDate(2024, 3, 1), "NF", "1", 123, "PESSOA", "BA", "1234.56")};
    d.itens[1] = {item(1, "ICMS", "1.102", "1000", "18", "180", "0", "50")};
    report::TextPrinter tp;
    imprime(layoutConferencia(Membro::Entrada, false), d, &tp);
    const QString doc = texto(tp, 1, 13, 1);
    EXPECT_EQ(doc.size(), 136);
    EXPECT_TRUE(doc.startsWith(QStringLiteral("|   01/03/2024 |")));
    EXPECT_TRUE(doc.contains(QStringLiteral("|       000123       |")));
    EXPECT_TRUE(doc.endsWith(QStringLiteral("|      1.234,56|")));
    EXPECT_TRUE(texto(tp, 1, 4, 1).startsWith(QStringLiteral("|         EMPRESA:001 - ")));
    EXPECT_EQ(texto(tp, 1, 4, 60), QStringLiteral("    FOLHA/LIVRO :0000/0000"));
    EXPECT_EQ(texto(tp, 1, 5, 60), QStringLiteral("        MES/ANO :marco/2024"));
    EXPECT_EQ(texto(tp, 1, 6, 1), QStringLiteral("| INSCR.C.N.P.J. :11.222.333/0001-81"));
    EXPECT_EQ(texto(tp, 1, 15, 1), QString(80, u'-'));
    // The pieces add up to 9 + 54 + 12 + 11 + 49 = 135 characters, so the document total ends at
    // position 135, right under the amount that precedes the closing bar of the 136-character
    // document line.
    EXPECT_EQ(texto(tp, 1, 16, 1), QStringLiteral("| TOTAL: ") + QStringLiteral("180,00").rightJustified(54) +
                                       QString(12, u' ') + QStringLiteral("50,00").rightJustified(11) +
                                       QStringLiteral("1.234,56").rightJustified(49));
    // A zero rate, TVA or amount prints as blanks.
    EXPECT_EQ(texto(tp, 1, 14, 1).mid(44, 8), QStringLiteral("|       "));
}

TEST(ConferenciaTexto, GoldenDumpsOfTheRunRules)
{
    const LayoutConferencia& es = layoutConferencia(Membro::Entrada, false);
    // Empty data is valid input: the run must complete without documents, and the dump pins what
    // it prints then.
    test::expectGolden(imprime(es, Dados()).toUtf8(), QStringLiteral("desktop/books/conferencia_texto_vazio.dump"));
    test::expectGolden(imprime(es, umDocumento()).toUtf8(), QStringLiteral("desktop/books/conferencia_texto_um.dump"));

    // Enough lines to pass the break line: the header again on page 2.
    Dados muitos;
    for (int i = 1; i <= 15; ++i) {
        muitos.documentos.push_back(documento(i, QDate(2024, 3, i), "NF", "1", i, "PESSOA", "BA", "10"));
        muitos.itens[i] = {item(i, "ICMS", "1.102", "10", "18", "1.8", "0", "0"),
                           item(i, "IPI", "1.102", "10", "10", "1", "0", "0")};
    }
    report::TextPrinter sint;
    test::expectGolden(imprime(es, muitos, &sint).toUtf8(), QStringLiteral("desktop/books/conferencia_texto_quebra.dump"));
    ASSERT_EQ(sint.pages().size(), 2);
    // The sheet number goes up by one with the page: 0000 on the first, 0001 here.
    EXPECT_EQ(texto(sint, 2, 4, 60), QStringLiteral("    FOLHA/LIVRO :0001/0000"));
    report::TextPrinter anal;
    test::expectGolden(imprime(layoutConferencia(Membro::Entrada, true), muitos, &anal).toUtf8(),
                       QStringLiteral("desktop/books/conferencia_texto_quebra_analitico.dump"));
    ASSERT_EQ(anal.pages().size(), 2);

    // An amount wider than its column: "*" across it, never cut.
    Dados grande = umDocumento();
    // The base formats as 1.234.567,89, twelve characters for a cell of ten. The checks below
    // expect ten asterisks between the bars and no leading part of the number anywhere in the
    // dump.
    grande.itens[1][0] = item(1, "ICMS", "1.102", "1234567.89", "18", "222222.22", "0", "0");
    report::TextPrinter tp;
    test::expectGolden(imprime(es, grande, &tp).toUtf8(), QStringLiteral("desktop/books/conferencia_texto_estouro.dump"));
    EXPECT_TRUE(texto(tp, 1, 14, 1).contains(QStringLiteral("|**********|")));
    EXPECT_FALSE(tp.segmentDump().contains(QStringLiteral("1.234.567,")));
}

TEST(ConferenciaTexto, OneGoldenDumpPerLayoutForTwoDocuments)
{
    // All layouts print the same two documents, so differences between the dumps come from the
    // layouts and not from the data.
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.arquivo);
        test::expectGolden(imprime(layoutConferencia(l.membro, l.analitico), doisDocumentos()).toUtf8(),
                           QStringLiteral("desktop/books/conferencia_%1.dump").arg(QLatin1String(l.arquivo)));
    }
}

TEST(ConferenciaTexto, AFilteredDocumentPrintsAndCountsOnceAndTheTitleReachesThePrinter)
{
    Dados d = doisDocumentos();
    // Only the tax lines go; document 2 stays in d.documentos, as a document whose lines were all
    // filtered out.
    d.itens.remove(2);
    report::TextPrinter tp;
    tp.setPageSize(66, 80);
    tp.open();
    // Called directly because imprime() discards the returned totals. The page size set above is
    // the one the synthetic layouts use.
    const TotaisConferencia t = ImprimeConferencia(tp, layoutConferencia(Membro::Saida, false), cabecalho(), d);
    // 1234.56 + 500: the document without lines still counts, and the one with two tax lines
    // counts once. Adding per tax line would give 2969.12.
    EXPECT_EQ(t.contabil, money("1734.56"));
    // 180 + 100 from the first document; the 60 of the removed line is gone.
    EXPECT_EQ(t.imposto, money("280"));
    // Document 1 and its two lines take 13 to 15, so document 2 falls on 16 and the rule follows
    // at once on 17. Its range is 7 to 7 + 2.
    EXPECT_TRUE(texto(tp, 1, 16, 1).contains(QStringLiteral("000007 A 000009")));
    EXPECT_EQ(texto(tp, 1, 17, 1), QString(80, u'-'));
    EXPECT_TRUE(tp.escpStream().contains("CONFERENCIA DOS LANCAMENTOS DE SAIDA"));
}

}  // namespace
}  // namespace fiscal::books::conferencia
