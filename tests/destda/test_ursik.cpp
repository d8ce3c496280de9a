// Ursik's generation without a display: the readers of the company,
// accountant and entries, the declaration of March 2024 against a file made
// by hand, the indicator lists and the refusals that keep the previous file.
// The program links no widget library.
#include "ursik_teste.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::destda;
using namespace fiscal::destda::teste;
using fiscal::test::money;

// ---------------------------------------------------------------------------
// Readers

TEST_F(UrsikTest, TheCompanyListIsOrderedByName)
{
    // The ids run 49, 48, 47 while the names run E, O, Z, so a list ordered by id would fail here.
    std::vector<std::pair<int, QString>> empresas = EmpresasUrsik(connection);
    // ASSERT rather than EXPECT, because the next lines index the vector and would read past the
    // end of a shorter one.
    ASSERT_EQ(empresas.size(), 3u);
    EXPECT_EQ(empresas[0], std::make_pair(49, QStringLiteral("EMPRESA FUTURA LTDA")));
    EXPECT_EQ(empresas[1], std::make_pair(48, QStringLiteral("OUTRA EMPRESA SA")));
    EXPECT_EQ(empresas[2], std::make_pair(47, QStringLiteral("ZÉLIA COMÉRCIO DE UTILIDADES LTDA")));
}

TEST_F(UrsikTest, TheEntryTotalsAreSummedByTaxAndCodeInKeyOrder)
{
    TGeradorUrsik gerador(connection);
    const arDadosImposto totais = gerador.getLancamentos(QDate(2024, 3, 1), QDate(2024, 3, 31), 47, 1);
    struct Esperado {
        int imposto;
        const char* cfop;
        const char* total;
    };
    // The order is tax first, then code within the tax. Code 2.403 stands under tax 6 with 80 and
    // again under tax 19 with 45.5, so the rows are grouped by the pair and not by the code alone.
    const Esperado esperados[] = {{4, "2.500", "10"},    {4, "2.551", "200"}, {4, "2.556", "150"},
                                  {6, "1.403", "20.255"}, {6, "2.403", "80"},  {19, "2.102", "30"},
                                  {19, "2.403", "45.5"}};
    // The loop takes its bound from totais but also indexes esperados, so the sizes must agree
    // before it starts.
    ASSERT_EQ(totais.size(), std::size(esperados));
    for (size_t i = 0; i < totais.size(); ++i) {
        EXPECT_EQ(totais[i].ID_EMPRESA, 47);
        EXPECT_EQ(totais[i].ID_FILIAL, 1);
        EXPECT_EQ(totais[i].ID_IMPOSTO, esperados[i].imposto) << i;
        EXPECT_EQ(totais[i].ID_CODIGO_FISCAL, QString::fromLatin1(esperados[i].cfop)) << i;
        // The expected amount goes in as text, so a value such as 20.255 does not pass through a
        // binary double on its way to money().
        EXPECT_EQ(totais[i].TOTAL_IMPOSTO, money(esperados[i].total)) << i;
    }
    // A month without entries gives no rows at all, not rows with a zero total.
    EXPECT_TRUE(gerador.getLancamentos(QDate(2024, 1, 1), QDate(2024, 1, 31), 47, 1).empty());
}

TEST_F(UrsikTest, TheBranchDataIsTheFirstBranchsValidToday)
{
    TGeradorUrsik gerador(connection);
    const NameValueLines e = gerador.getDadosEmpresa(47);
    EXPECT_EQ(e.lines().first(), QStringLiteral("ID_EMPRESA=47"));
    EXPECT_EQ(e[QStringLiteral("ID_FILIAL")], QStringLiteral("1"));
    EXPECT_EQ(e[QStringLiteral("IE")], QStringLiteral("12345678"));  // the 2020 row, not the 2099 one
    EXPECT_EQ(e[QStringLiteral("ID_MUNICIPIO")], QStringLiteral("27400"));
    EXPECT_EQ(e.lines().size(), 18);
    // Company 49 is in the company list but has no valid branch row. The empty result is the state
    // in which Gerar refuses the same company further down.
    EXPECT_TRUE(gerador.getDadosEmpresa(49).lines().isEmpty());
    // The first accountant by id.
    EXPECT_EQ(gerador.getContabilidade()[QStringLiteral("CONTADOR")], QStringLiteral("JOSÉ CONTADOR"));
}

TEST(UrsikIds, AnIdThatIsNoNumberIsRefused)
{
    // Three kinds of value: C has blanks around its digits and is accepted as 12, A is empty, and
    // B has a letter after its digits. A conversion that stopped at the first non-digit would
    // wrongly read B as 29.
    NameValueLines lines({QStringLiteral("ID_MUNICIPIO=2927408"), QStringLiteral("A="), QStringLiteral("B=29x"),
                          QStringLiteral("C= 12 ")});
    EXPECT_EQ(TGeradorUrsik::Inteiro(lines, QStringLiteral("ID_MUNICIPIO")), 2927408);
    EXPECT_EQ(TGeradorUrsik::Inteiro(lines, QStringLiteral("C")), 12);
    // D is not among the lines, so a missing name must be refused just like an empty value.
    for (const char* name : {"A", "B", "D"}) {
        try {
            TGeradorUrsik::Inteiro(lines, QString::fromLatin1(name));
            // Reached only when nothing was thrown. ADD_FAILURE does not end the test, so the
            // remaining names are still tried.
            ADD_FAILURE() << name;
        } catch (const EUrsikErro& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("não é um número"))) << name;
        }
    }
}

// ---------------------------------------------------------------------------
// Generation

TEST_F(UrsikTest, MarchMatchesTheFileMadeByHand)
{
    TGeradorUrsik gerador(connection);
    // Read after the generator is built, so the difference below counts only the transactions that
    // Gerar itself starts.
    const long antes = connection.counters().transactions;
    const QString path = gerador.Gerar(marco());
    EXPECT_EQ(path, pasta + QStringLiteral("/SpedUrsik.txt"));
    // The reads share one transaction.
    EXPECT_EQ(connection.counters().transactions - antes, 1);
    // The comparison is on raw bytes, so the encoding and the line endings of the declaration
    // count as well as its text.
    const QByteArray bytes = bytesOf(path);
    test::expectGolden(bytes, QStringLiteral("destda/ursik_marco2024.txt"));
    // Nothing of the other branch or company.
    for (const char* other : {"PITUBA", "777,00", "OUTRA", "555,00", "444,00", "999,00", "888,00"})
        EXPECT_FALSE(bytes.contains(other)) << other;
    // The folder holds the declaration alone, so a working file left behind by the generation
    // would show here.
    EXPECT_EQ(entries(pasta), QStringList({QStringLiteral("SpedUrsik.txt")}));
}

TEST_F(UrsikTest, APeriodWithoutEntriesHasZeroTotalsAndNoDetail)
{
    // Only the rows of branch 1 go. Those of the other branch and company stay, and the zero
    // totals below also show that they are not added in.
    connection.execute(QStringLiteral("DELETE FROM ITEM_LANCAMENTO_ENTRADA WHERE ID_EMPRESA = 47 AND ID_FILIAL = 1"));
    const QStringList l = gera(marco());
    // The counts fit together. Block G has G001, G020, G600, G610 and G990, which makes 5. Block 9
    // has 16 lines of 9900 plus 9001, 9990 and 9999, which makes 19, so 9999 is included in 9990's
    // count. The whole file is 7 + 5 + 19 = 31 lines.
    for (const char* line : {"|0001|0|", "|G020|0|01032024|31032024|", "|G600|||0,00|", "|G610||||", "|0990|7|",
                             "|G990|5|", "|9900|9900|16|", "|9990|19|", "|9999|31|"})
        EXPECT_TRUE(l.contains(QString::fromLatin1(line))) << line;
    EXPECT_EQ(l.size(), 31);
    // The search covers the whole text, so it also rules out a 9900 line that counts a record
    // which was not written.
    EXPECT_FALSE(l.join(u'\n').contains(QStringLiteral("G605")));
    EXPECT_FALSE(l.join(u'\n').contains(QStringLiteral("G620")));
}

TEST_F(UrsikTest, RateDifferentialAndSubstitutionGroups)
{
    // Keeps two groups of entries: tax 4 with code 2.556, worth 150, and tax 6 with code 2.403,
    // worth 80. Each then feeds its own detail record.
    connection.execute(QStringLiteral(
        "DELETE FROM ITEM_LANCAMENTO_ENTRADA WHERE ID_EMPRESA = 47 AND ID_FILIAL = 1 AND NOT "
        "((ID_IMPOSTO = 4 AND ID_CODIGO_FISCAL = '2.556') OR (ID_IMPOSTO = 6 AND ID_CODIGO_FISCAL = '2.403'))"));
    const QStringList l = gera(marco());
    const QStringList g = l.filter(QRegularExpression(QStringLiteral("^\\|G")));
    // The 150,00 appears in both G600 and G605, while the 80,00 appears only in G620 and is not
    // added to the G600 total. The two detail lines raise G990 from 5 to 7.
    EXPECT_EQ(g, QStringList({"|G001|0|", "|G020|0|01032024|31032024|", "|G600|||150,00|", "|G605|1|||150,00|",
                              "|G610||||", "|G620|0|1|0,00|0,00|0,00|80,00|", "|G990|7|"}));
    // Each of the two new record types also needs a 9900 line, so 9990 goes from 19 to 21 and the
    // file has 7 + 7 + 21 = 35 lines.
    EXPECT_EQ(l.mid(l.size() - 2), QStringList({"|9990|21|", "|9999|35|"}));
}

TEST_F(UrsikTest, EachListWritesTheCodeThatHeadsTheChosenItem)
{
    struct Case {
        TListaUrsik lista;
        int posicao;
        const char* item;
        const char* registro;
        int campo;  // position of the field on the line, the record name being 1
        const char* codigo;
    };
    // In several cases the position and the code differ: position 6 writes 9, and position 3 of
    // luIND_GEF writes 8. Writing the position instead of the code at the head of the text would
    // fail on these.
    const Case cases[] = {
        {luIND_EC, 6, "9 - Não obrigado a escirturar.", "0030", 11, "9"},
        {luPRF_ISS, 1, "2 - Sim, no modo integral de escrituração", "0030", 4, "2"},
        {luIND_GEF, 3, "8 - Resultado do recálculo do valor Adicionado em operações do ICMS", "G020", 2, "8"},
        {luIND_GEF, 4, "9 - Guai sem dados informados", "G020", 2, "9"},
        {luIND_ED, 3, "3 - Exportação de arquivo-texto", "0030", 2, "3"},
        {luPRF_ICMS, 3, "9 - Não obrigado a escriturar", "0030", 5, "9"},
        {luIND_RI, 1, "1 - Não", "0030", 18, "1"},
        {luIND_DAD9, 1, "1 - Arquivo sem conteúdo", "9001", 2, "1"},
    };
    for (const Case& c : cases) {
        // Ties the position to its text first, so a reordered list is reported here and not as a
        // wrong field in the file.
        ASSERT_EQ(ListasUrsik()[c.lista].itens.value(c.posicao), QString::fromUtf8(c.item));
        TPedidoUrsik p = marco();
        p.posicoes[c.lista] = c.posicao;
        const QStringList l = gera(p);
        const QStringList linha = linhasDe(l, c.registro);
        ASSERT_EQ(linha.size(), 1) << c.item;
        // A line starts with a bar, so the first piece of the split is empty and the record name
        // has index 1. In "|G020|8|" the code is therefore at index 2.
        EXPECT_EQ(linha[0].split(u'|').value(c.campo), QString::fromLatin1(c.codigo)) << c.item;
    }

    // "1 - Documento sem contéudo": block G is its two lines, whatever the entries.
    TPedidoUrsik p = marco();
    p.posicoes[luIND_DADG] = 1;
    const QStringList l = gera(p);
    EXPECT_EQ(l.filter(QRegularExpression(QStringLiteral("^\\|G"))), QStringList({"|G001|1|", "|G990|2|"}));
    EXPECT_FALSE(l.join(u'\n').contains(QStringLiteral("|9900|G020|")));

    // A position outside its list is refused.
    p = marco();
    p.posicoes[luPRF_ISS] = 3;
    EXPECT_THROW(gera(p), EUrsikErro);
}

TEST_F(UrsikTest, TheMunicipalityCodeIsTheIbgeCodeAndTheRowIdOnlyWithoutOne)
{
    QStringList l = gera(marco());
    // Field 9 of the opening line has seven digits. With the IBGE code cleared below, the row id
    // 27400 takes its place, padded with zeros to 0027400.
    EXPECT_EQ(l[0].split(u'|').value(9), QStringLiteral("2927408"));
    EXPECT_EQ(linhasDe(l, "0100").value(0).split(u'|').value(13), QStringLiteral("3550308"));
    connection.execute(QStringLiteral("UPDATE MUNICIPIO SET MU_CODIGO_IBGE = NULL WHERE ID_MUNICIPIO = 27400"));
    l = gera(marco());
    EXPECT_EQ(l[0].split(u'|').value(9), QStringLiteral("0027400"));
}

TEST_F(UrsikTest, ARefusedGenerationKeepsThePreviousFile)
{
    const QString arquivo = pasta + QStringLiteral("/SpedUrsik.txt");
    // Content that no generation here would produce, so any rewriting of the file is noticed.
    const QByteArray anterior("|0000|ANTERIOR|\r\n");
    struct Case {
        const char* nome;
        std::function<void(TPedidoUrsik&)> prepara;
        const char* mensagem;
    };
    // The last case changes the database and not the request, and its deletion would hold for any
    // case placed after it. The second message goes on after "em ", which is why only the start of
    // the text is compared.
    const Case cases[] = {
        {"sem empresa", [](TPedidoUrsik& p) { p.idEmpresa = 0; }, "Selecione a empresa."},
        {"sem estabelecimento valido", [](TPedidoUrsik& p) { p.idEmpresa = 49; },
         "A empresa selecionada não possui estabelecimento com dados válidos em "},
        {"sem contador",
         [this](TPedidoUrsik&) { connection.execute(QStringLiteral("DELETE FROM CONTADOR")); },
         "Nenhum contador cadastrado."},
    };
    for (const Case& c : cases) {
        // Written again for each case, so a case that spoils the file does not make the next one
        // fail too.
        writeFile(arquivo, anterior);
        TPedidoUrsik p = marco();
        c.prepara(p);
        TGeradorUrsik gerador(connection);
        try {
            gerador.Gerar(p);
            ADD_FAILURE() << c.nome;
        } catch (const EUrsikErro& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.mensagem))) << e.message().toStdString();
        }
        EXPECT_EQ(bytesOf(arquivo), anterior) << c.nome;
        EXPECT_EQ(entries(pasta), QStringList({QStringLiteral("SpedUrsik.txt")})) << c.nome;
    }

    // A database error: a database without the fiscal tables.
    writeFile(arquivo, anterior);
    db::Connection vazio;
    vazio.open(test::emptyDatabase());
    TGeradorUrsik gerador(vazio);
    // The failure leaves Gerar as a db::Error, and the earlier file must survive it just as it
    // survives the refusals above.
    EXPECT_THROW(gerador.Gerar(marco()), db::Error);
    EXPECT_EQ(bytesOf(arquivo), anterior);
    EXPECT_EQ(entries(pasta), QStringList({QStringLiteral("SpedUrsik.txt")}));
}

TEST_F(UrsikTest, AnEmptyNameWritesTxtInTheProgramsFolder)
{
    TPedidoUrsik p = marco();
    // The extension is added even to an empty name, so the result is a file called just ".txt".
    // Its content equals that of the named file, since the name is not part of the declaration.
    p.nomeArquivo.clear();
    TGeradorUrsik gerador(connection);
    EXPECT_EQ(gerador.Gerar(p), pasta + QStringLiteral("/.txt"));
    EXPECT_EQ(bytesOf(pasta + QStringLiteral("/.txt")), bytesOf(test::testDataPath(QStringLiteral("destda/ursik_marco2024.txt"))));
}
