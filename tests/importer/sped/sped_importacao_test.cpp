// The import of a SPED file into the fiscal database: the documents of the
// hand-written file become entry and exit postings with one tax line per
// analytic row, the ones that cannot be posted are listed with the reason
// and leave nothing written, a second import posts nothing twice, and the
// parties and keys of another company neither serve nor block.

#include "import_seed.h"
#include "sped/sped_importacao.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::sped;
namespace seed = fiscal::test::seed;
using test::money;

namespace {

// A fixed day, later than the March documents, keeps the results independent of the clock.
const QDate kHoje(2026, 4, 2);

// Only the company and the cost centre vary between tests. The branch is the seed's, and a test
// that needs another one sets it on the returned options.
OpcoesImportacaoSped opcoes(int empresa = seed::kCompany, int custo = seed::kCostCentre)
{
    OpcoesImportacaoSped o;
    o.Empresa_ID = empresa;
    o.Filial_ID = seed::kBranch;
    o.CentroCusto_ID = custo;
    o.hoje = kHoje;
    return o;
}

// Reads the sample file by the path set in the object. The tests read it anew for each import,
// because an import writes the parties it finds into the notes of the object.
TSped lerFixture()
{
    TSped s;
    s.fArquivo_Sped = test::testDataPath(QStringLiteral("sped/efd_icms_ipi.txt"));
    s.SerializaDados_Sped();
    return s;
}

// Puts the given records between an opening 0000 and a closing 9999, so a test writes only the
// records it is about. The 0000 carries the branch's own CNPJ; with another one the import would
// refuse the whole file.
TSped lerTexto(const QByteArray& texto)
{
    TSped s;
    s.SerializaDados_Sped("|0000|017|0|01032026|31032026|COMERCIO EXEMPLO LTDA|11222333000181||BA|12345678|2927408|||A|1|\n" +
                              texto + "|9999|0|\n",
                          QStringLiteral("teste.txt"));
    return s;
}

// Each call builds a new importer, so no state is carried from one import to the next. The file is
// passed by non-const reference because the import fills in the party of each note.
ResultadoImportacaoSped importar(db::Connection& c, TSped& s, const OpcoesImportacaoSped& o = opcoes())
{
    ImportacaoSped imp(c, o);
    return imp.importar(s);
}

// Reads the first column without looking for an empty result, so the query must return at least
// one row, as a plain count does.
long contar(db::Connection& c, const QString& sql, const db::Params& p = {})
{
    return c.selectOne(sql, p).at(0).toInt64();
}

}  // namespace

TEST(SpedImportacao, FixturePostsTheEntryAndTheExitWithOneTaxLinePerRow)
{
    db::Connection c;
    c.open(test::seededFiscalDatabase());
    TSped s = lerFixture();
    std::vector<std::pair<int, int>> progresso;
    ImportacaoSped imp(c, opcoes());
    // The callback has to be set before the import starts, which is why this test builds the
    // importer itself. It is called with the number done and the total.
    imp.progresso = [&](int feito, int total) { progresso.emplace_back(feito, total); };
    const ResultadoImportacaoSped r = imp.importar(s);

    EXPECT_EQ(r.gravados, 2);
    EXPECT_EQ(r.totalNotas(), QStringLiteral("Total Notas : [ 5 ]"));
    // Five steps are reported although only two documents are posted: progress counts the
    // documents gone through, not the ones written.
    EXPECT_EQ(progresso, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    // The participants are the seed's parties, by CNPJ and by CPF.
    EXPECT_EQ(s.fNotas[0].Representante_ID, seed::kSupplier);
    EXPECT_EQ(s.fNotas[1].Representante_ID, seed::kCustomerByCpf);
    // Both participants were found among the seed's parties, so none had to be registered.
    EXPECT_EQ(r.representantesCadastrados, 0);

    const db::Row e = c.selectOne(QStringLiteral(
        "select id_lancamento, la_nota_fiscal, la_especie, la_serie, id_representante, la_emissao, la_entrada, "
        "la_valor_contabil, la_tipo, id_usuario, la_tot_icms, la_importacao, la_chave_nfe from lancamento_entrada "
        "where id_empresa = 2 and id_filial = 1"));
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e["LA_NOTA_FISCAL"].toInt(), 4521);
    EXPECT_EQ(e["LA_ESPECIE"].toString().trimmed(), QStringLiteral("NFE"));
    EXPECT_EQ(e["LA_SERIE"].toString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(e["ID_REPRESENTANTE"].toInt(), seed::kSupplier);
    EXPECT_EQ(e["LA_EMISSAO"].toDate(), QDate(2026, 3, 5));
    EXPECT_EQ(e["LA_ENTRADA"].toDate(), QDate(2026, 3, 6));
    // The header holds the sums of its tax lines: 1000 + 500 gives 1500, and 180 + 45 gives 225 of
    // ICMS.
    EXPECT_EQ(e["LA_VALOR_CONTABIL"].toCurrency(), money("1500"));
    EXPECT_EQ(e["LA_TOT_ICMS"].toCurrency(), money("225"));
    EXPECT_EQ(e["ID_USUARIO"].toInt(), kUsuarioSped);
    EXPECT_EQ(e["LA_IMPORTACAO"].toString(), QStringLiteral("S"));
    EXPECT_EQ(e["LA_CHAVE_NFE"].toString(), QStringLiteral("29260333000167000101550010000045211000045210"));

    // The same CFOP at two rates: two lines, each with its own base, rate
    // and ICMS, under the regime's ICMS and the CFOP's configuration.
    const std::vector<db::Row> itens = c.selectAll(
        QStringLiteral("select id_codigo_fiscal, id_imposto, it_valor_base, it_aliquota, it_valor_imposto, "
                       "it_valor_outras, it_valor_icms, id_configuracao_contabil, id_custo "
                       "from item_lancamento_entrada where id_empresa = 2 and id_lancamento = :id "
                       "order by it_aliquota desc"),
        {{QStringLiteral("id"), e["ID_LANCAMENTO"]}});
    // The query sorts by rate, highest first, because the comparison below goes by position. The
    // size is asserted before any line is indexed.
    ASSERT_EQ(itens.size(), 2u);
    struct Linha {
        const char *base, *aliquota, *icms, *outras;
    };
    // Each ICMS is the base times its rate: 18% of 1000 is 180 and 9% of 500 is 45. Lines merged
    // by CFOP would give a single base of 1500 and match neither row.
    const Linha esperadas[] = {{"1000", "18", "180", "1000"}, {"500", "9", "45", "500"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const db::Row& l = itens[static_cast<size_t>(i)];
        // The file writes a CFOP as four digits and the database keeps it with a dot, so 1102
        // becomes 1.102.
        EXPECT_EQ(l["ID_CODIGO_FISCAL"].toString().trimmed(), QStringLiteral("1.102"));
        EXPECT_EQ(l["ID_IMPOSTO"].toInt(), 5);
        EXPECT_EQ(l["IT_VALOR_BASE"].toCurrency(), money(esperadas[i].base));
        EXPECT_EQ(l["IT_ALIQUOTA"].toCurrency(), money(esperadas[i].aliquota));
        EXPECT_EQ(l["IT_VALOR_IMPOSTO"].toCurrency(), money(esperadas[i].icms));
        EXPECT_EQ(l["IT_VALOR_ICMS"].toCurrency(), money(esperadas[i].icms));
        EXPECT_EQ(l["IT_VALOR_OUTRAS"].toCurrency(), money(esperadas[i].outras));
        EXPECT_EQ(l["ID_CONFIGURACAO_CONTABIL"].toInt(), 3);
        // An entry carries the cost centre on its tax lines, whereas the exit checked below
        // carries it in the header.
        EXPECT_EQ(l["ID_CUSTO"].toInt(), seed::kCostCentre);
    }

    // Header and tax line are read in one joined row. The join needs company, branch and posting
    // id together, since the id is used within those two.
    const db::Row sai = c.selectOne(QStringLiteral(
        "select s.la_nota_fiscal_inicial, s.la_nota_fiscal_final, s.id_centro_custo, s.la_saida, s.id_representante, "
        "s.la_valor_contabil, i.id_codigo_fiscal, i.it_valor_outras, i.id_configuracao_contabil "
        "from lancamento_saida s join item_lancamento_saida i on i.id_empresa = s.id_empresa "
        "and i.id_filial = s.id_filial and i.id_lancamento = s.id_lancamento where s.id_empresa = 2"));
    ASSERT_FALSE(sai.isEmpty());
    EXPECT_EQ(sai["LA_NOTA_FISCAL_INICIAL"].toInt(), 889);
    // An exit posting has a first and a last number; a single document fills both with its own.
    EXPECT_EQ(sai["LA_NOTA_FISCAL_FINAL"].toInt(), 889);
    EXPECT_EQ(sai["ID_CENTRO_CUSTO"].toInt(), seed::kCostCentre);
    EXPECT_EQ(sai["LA_SAIDA"].toDate(), QDate(2026, 3, 10));
    EXPECT_EQ(sai["ID_REPRESENTANTE"].toInt(), seed::kCustomerByCpf);
    EXPECT_EQ(sai["LA_VALOR_CONTABIL"].toCurrency(), money("300"));
    EXPECT_EQ(sai["ID_CODIGO_FISCAL"].toString().trimmed(), QStringLiteral("5.102"));
    EXPECT_EQ(sai["IT_VALOR_OUTRAS"].toCurrency(), money("300"));
    EXPECT_EQ(sai["ID_CONFIGURACAO_CONTABIL"].toInt(), 1);
    // Counted without a company filter, so an exit written under another company would show up
    // too.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from lancamento_saida")), 1);
}

// The refused documents are compared by position, so the order of the list is checked along with
// its content. The database is then searched for their numbers, to show that being listed and
// being posted exclude each other.
TEST(SpedImportacao, DocumentsThatCannotBePostedAreListedWithTheirReason)
{
    db::Connection c;
    c.open(test::seededFiscalDatabase());
    TSped s = lerFixture();
    const ResultadoImportacaoSped r = importar(c, s);

    // The participant is the number from the file, with 0 for a document that has none. Only a
    // part of the reason is compared, so its wording may change around that part.
    struct Esperada {
        int participante, nota, oper;
        const char* tipo;
        const char* motivo;  // a part of the reason
    };
    // Operation 0 is an entry and 1 an exit. The document with 2 is neither, so its type stays
    // empty and the reason names the field IND_OPER.
    const Esperada esperadas[] = {
        {0, 891, 1, "SAÍDA", "sem participante"},
        {101, 890, 2, "", "IND_OPER"},
        {101, 4600, 0, "ENTRADA", "DT_DOC"},
        {102, 4601, 0, "ENTRADA", "VL_DOC"},
    };
    ASSERT_EQ(r.naoImportados.size(), std::size(esperadas));
    for (std::size_t i = 0; i < std::size(esperadas); ++i) {
        SCOPED_TRACE(esperadas[i].nota);
        const TNotaNaoImportada& n = r.naoImportados[i];
        EXPECT_EQ(n.Documento_ID, esperadas[i].participante);
        EXPECT_EQ(n.Num_Doc, esperadas[i].nota);
        EXPECT_EQ(n.IND_OPER, esperadas[i].oper);
        // The expected texts are UTF-8 bytes in the source, so they are decoded before being
        // compared with accented words.
        EXPECT_EQ(n.TIPO_NOTA(), QString::fromUtf8(esperadas[i].tipo));
        EXPECT_TRUE(n.motivo.contains(QString::fromUtf8(esperadas[i].motivo))) << n.motivo.toStdString();
        // The key is kept even for a refused document, so that it can still be identified.
        EXPECT_FALSE(n.Chave_NFe.isEmpty());
    }
    EXPECT_EQ(r.naoImportados[0].COD_MOD, QStringLiteral("65"));
    EXPECT_EQ(r.naoImportados[0].VL_TOTAL, money("80"));
    // None of them is posted.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from lancamento_entrada where la_nota_fiscal in (4600, 4601)")),
              0);
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from lancamento_saida where la_nota_fiscal_inicial in (890, "
                                       "891)")),
              0);
}

// Runs the same pair of imports twice on one database: the sample file, whose documents have keys,
// and a small one without a key. The first pass must write and the second must only recognise what
// is there.
TEST(SpedImportacao, SecondImportPostsNothingTwice)
{
    db::Connection c;
    c.open(test::seededFiscalDatabase());
    // A document without a key is known by its number, series and party.
    const QByteArray semChave =
        "|0150|102|Jose|01058||52998224725||2919207||Rua|1||Centro|\n"
        "|C100|0|1|102|01|00|2|77||05032026|06032026|10,00|1|0,00|0,00|10,00|9|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"
        "0,00|0,00|0,00|0,00|0,00|\n"
        "|C190|090|1102|0,00|10,00|0,00|0,00|0,00|0,00|0,00|0,00||\n";
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        // Both files are read again in each pass, so the second import cannot lean on parties
        // filled in by the first and has to find the postings in the database.
        TSped s = lerFixture();
        const ResultadoImportacaoSped r = importar(c, s);
        EXPECT_EQ(r.gravados, vez == 0 ? 2 : 0);
        EXPECT_EQ(r.jaImportados, vez == 0 ? 0 : 2);
        TSped b = lerTexto(semChave);
        const ResultadoImportacaoSped rb = importar(c, b);
        EXPECT_EQ(rb.gravados, vez == 0 ? 1 : 0);
        // A document posted earlier is not a failure, so it does not appear among the ones not
        // imported.
        EXPECT_TRUE(rb.naoImportados.empty());
    }
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from lancamento_entrada")), 2);
    // Two lines belong to the sample's entry and one to document 77; a repeated posting would have
    // raised this count.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from item_lancamento_entrada")), 3);
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from lancamento_saida")), 1);
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from item_lancamento_saida")), 1);
}

// The same documents are imported for company 3 and then for company 2. The order matters: company
// 2 must post its own although the same keys are already in the database under the other company.
TEST(SpedImportacao, AnotherCompanysPartiesAndKeysNeitherServeNorBlock)
{
    db::Connection c;
    c.open(test::seededFiscalDatabase());
    test::runFixture(c, QStringLiteral("sped/empresa_b.sql"));

    // Company 3 knows none of the participants: both are registered for it.
    // Its file is the same, but of its own establishment.
    TSped b;
    {
        QFile f(test::testDataPath(QStringLiteral("sped/efd_icms_ipi.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // The search includes the neighbouring fields, so it hits the establishment in the 0000
        // record. The bare digits could also occur inside a document key, which contains the CNPJ
        // of its issuer.
        bytes.replace("|11222333000181||BA|", "|33000167000101||BA|");
        b.SerializaDados_Sped(bytes, QStringLiteral("efd_icms_ipi.txt"));
    }
    const ResultadoImportacaoSped rb = importar(c, b, opcoes(3, 7));
    // One participant is known by CNPJ and one by CPF. Company 2 has both, and that must not spare
    // company 3 from registering its own.
    EXPECT_EQ(rb.representantesCadastrados, 2);
    EXPECT_EQ(rb.gravados, 2);
    const db::Row p = c.selectOne(
        QStringLiteral("select id_representante, re_razao_social, re_cgc, id_municipio, id_usuario, re_contribuinte, "
                       "id_pais, re_inscricao_estadual, re_endereco, re_bairro from representante "
                       "where id_empresa = 3 and re_cgc = '33000167000101'"));
    ASSERT_FALSE(p.isEmpty());
    // The note points to the row just registered, so the id written back into the file object is
    // the new one and not that of company 2.
    EXPECT_EQ(p["ID_REPRESENTANTE"].toInt(), b.fNotas[0].Representante_ID);
    // The accents check that the name comes through unharmed from the file to the table.
    EXPECT_EQ(p["RE_RAZAO_SOCIAL"].toString(), QStringLiteral("Distribuidora São João Ltda"));
    EXPECT_EQ(p["ID_MUNICIPIO"].toInt(), seed::kSalvador);
    EXPECT_EQ(p["ID_USUARIO"].toInt(), 2);
    EXPECT_EQ(p["RE_CONTRIBUINTE"].toString(), QStringLiteral("S"));
    EXPECT_EQ(p["ID_PAIS"].toInt(), 1);
    EXPECT_EQ(p["RE_INSCRICAO_ESTADUAL"].toString(), QStringLiteral("123456789"));
    EXPECT_EQ(p["RE_ENDERECO"].toString(), QStringLiteral("Rua da Graça"));
    EXPECT_EQ(p["RE_BAIRRO"].toString(), QStringLiteral("Graça"));
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from representante where id_empresa = 3 and re_cpf = "
                                       "'52998224725'")),
              1);
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from lancamento_saida where id_empresa = 3 and "
                                       "id_centro_custo = 7")),
              1);

    // The same keys, posted in company 3, do not keep company 2 from
    // posting its own documents; company 2 finds its own parties.
    TSped a = lerFixture();
    const ResultadoImportacaoSped ra = importar(c, a);
    EXPECT_EQ(ra.gravados, 2);
    EXPECT_EQ(ra.jaImportados, 0);
    EXPECT_EQ(ra.representantesCadastrados, 0);
    EXPECT_EQ(a.fNotas[0].Representante_ID, seed::kSupplier);
    // The filter by company is needed here, because company 3 has an entry with the same key by
    // now.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from lancamento_entrada where id_empresa = 2")), 1);
}

// Four documents go in and one is posted. The others fail for different reasons: a municipality
// the database lacks, a CFOP without configuration, and a participant that has no 0150 record.
TEST(SpedImportacao, UnknownMunicipalityOrCfopWithoutConfigurationListsTheDocuments)
{
    db::Connection c;
    c.open(test::seededFiscalDatabase());
    const QByteArray texto =
        // A participant of a municipality the database lacks.
        "|0150|201|Longe Ltda|01058|44555666000181|||9999999||Rua|1||Centro|\n"
        // A participant registered now, with a CFOP without configuration
        // and one with.
        "|0150|202|Perto Ltda|01058|55666777000181|||2927408||Rua|2||Centro|\n"
        "|C100|0|1|201|55|00|1|10|29260344555666000172550010000000101000000100|05032026|05032026|10,00|1|0,00|0,00|"
        "10,00|9|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|\n"
        "|C190|090|1102|0,00|10,00|0,00|0,00|0,00|0,00|0,00|0,00||\n"
        "|C100|0|1|202|55|00|1|20|29260355666777000190550010000000201000000200|05032026|05032026|30,00|1|0,00|0,00|"
        "30,00|9|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|\n"
        "|C190|090|1102|0,00|10,00|0,00|0,00|0,00|0,00|0,00|0,00||\n"
        "|C190|090|1949|0,00|20,00|0,00|0,00|0,00|0,00|0,00|0,00||\n"
        "|C100|0|1|202|55|00|1|21|29260355666777000190550010000000211000000210|05032026|05032026|10,00|1|0,00|0,00|"
        "10,00|9|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|\n"
        "|C190|090|1102|0,00|10,00|0,00|0,00|0,00|0,00|0,00|0,00||\n"
        // A document of a participant without 0150.
        "|C100|1|0|203|55|00|1|30|29260311222333000181550010000000301000000300|05032026|05032026|10,00|1|0,00|0,00|"
        "10,00|9|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|\n"
        "|C190|090|5102|0,00|10,00|0,00|0,00|0,00|0,00|0,00|0,00||\n";
    TSped s = lerTexto(texto);
    const ResultadoImportacaoSped r = importar(c, s);

    EXPECT_EQ(r.gravados, 1);
    // Participant 202 is registered although its document 20 is refused, because document 21 needs
    // it. Participant 201 is not, since its municipality is unknown.
    EXPECT_EQ(r.representantesCadastrados, 1);
    ASSERT_EQ(r.naoImportados.size(), 3u);
    // The list does not follow the file: document 30 is the last one in it and the first one
    // listed.
    EXPECT_EQ(r.naoImportados[0].Num_Doc, 30);
    EXPECT_TRUE(r.naoImportados[0].motivo.contains(QStringLiteral("0150")));
    EXPECT_EQ(r.naoImportados[1].Num_Doc, 10);
    // This message is compared whole, including its leading space and the line break.
    EXPECT_EQ(r.naoImportados[1].motivo, QStringLiteral(" Municipio não encontrado no cadastro do Tarvel Fiscal : \n"
                                                        "  Municipio COD_IBGE : 9999999"));
    EXPECT_EQ(r.naoImportados[2].Num_Doc, 20);
    // Document 20 begins with a good line for 1102 and fails on the one for 1949, so the reason
    // has to name the second CFOP.
    EXPECT_TRUE(r.naoImportados[2].motivo.contains(QStringLiteral("1.949"))) << r.naoImportados[2].motivo.toStdString();
    // The document with the CFOP lacking its configuration leaves nothing
    // written; the other of the same participant is posted.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from lancamento_entrada")), 1);
    // The query has no filter and depends on there being a single entry, which the count just
    // before checks. That entry is 21, so neither the header nor the good line of 20 has stayed.
    EXPECT_EQ(contar(c, QStringLiteral("select la_nota_fiscal from lancamento_entrada")), 21);
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from representante where re_cgc = '44555666000181'")), 0);
}

TEST(SpedImportacao, AFileOfAnotherEstablishmentIsRefusedAndNothingIsWritten)
{
    db::Connection c;
    c.open(test::seededFiscalDatabase());
    // Adds up the rows of the three tables an import writes to, so one number taken before and
    // after shows whether anything was added.
    const auto linhas = [&] {
        return contar(c, QStringLiteral("select count(*) from lancamento_entrada")) +
               contar(c, QStringLiteral("select count(*) from lancamento_saida")) +
               contar(c, QStringLiteral("select count(*) from representante"));
    };
    // The seed already contains parties, so the count is compared with its earlier value and not
    // with zero.
    const long antes = linhas();
    TSped s;
    s.fArquivo_Sped = test::testDataPath(QStringLiteral("faults/sped/outra-empresa.txt"));
    s.SerializaDados_Sped();
    try {
        (void)importar(c, s);
        // Reached only when the import does not throw; without it the test would pass in silence.
        ADD_FAILURE() << "importado";
    } catch (const db::Error& e) {
        // The message gives the name of the file without its folder, and both numbers, so that the
        // user can tell which side is wrong.
        EXPECT_EQ(e.message(), QStringLiteral("O arquivo Sped outra-empresa.txt é do estabelecimento de CNPJ/CPF "
                                              "33444555000181 (registro 0000), e a filial escolhida tem o CNPJ "
                                              "11222333000181: nada foi importado."));
    }
    EXPECT_EQ(linhas(), antes);

    // The documents of a file of the branch that cannot be posted as read
    // are listed; the others are posted.
    TSped r;
    r.fArquivo_Sped = test::testDataPath(QStringLiteral("faults/sped/documentos-ruins.txt"));
    r.SerializaDados_Sped();
    // Uses the same connection on which the refusal was raised, so the refusal must also leave it
    // fit for further work.
    const ResultadoImportacaoSped res = importar(c, r);
    EXPECT_EQ(res.gravados, 2);
    EXPECT_EQ(res.naoImportados.size(), 7u);
    // A participant that appears only with refused documents must not be left behind as a party.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from representante where re_cgc = '33000167000102'")), 0);
}

// The check takes the connection and the options but no file object, so it can run before any file
// has been opened.
TEST(SpedImportacao, TheChecksStopBeforeTheFileIsRead)
{
    db::Connection c;
    c.open(test::seededFiscalDatabase());
    struct Caso {
        int empresa, filial, custo;
        const char* mensagem;
    };
    // Each case breaks one value and keeps the others valid, so its message can only come from
    // that value. The cost centre is shown with four digits, so 42 is reported as "0042".
    const Caso casos[] = {
        {0, 1, 1, "Empresa / Filial não pode ser nula, verifique...."},
        {2, 0, 1, "Empresa / Filial não pode ser nula, verifique...."},
        {2, 1, 0, "Centro de Custo não informado"},
        {2, 1, 42, "Centro de Custo não cadastrado: \"0042\" !!!"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.mensagem);
        OpcoesImportacaoSped o = opcoes(k.empresa, k.custo);
        // The helper always puts the seed's branch into the options, so the case's branch has to
        // be set afterwards.
        o.Filial_ID = k.filial;
        try {
            verificarImportacaoSped(c, o);
            ADD_FAILURE() << "no error";
        } catch (const db::Error& e) {
            // Only the beginning is compared, which lets the message go on with further details.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(k.mensagem))) << e.message().toStdString();
        }
    }
}

// Both entries carry the number 500, so a posting looked up by number alone could receive the tax
// lines of the other. Different rates make such a mix-up visible.
TEST(SpedImportacao, TaxLinesGoToTheirOwnPostingWhenNumbersRepeat)
{
    db::Connection c;
    c.open(test::seededFiscalDatabase());
    // Two entries numbered 500, of two participants and two series.
    const QByteArray texto =
        "|0150|101|Distribuidora|01058|33000167000101|||2927408||Rua|1||Centro|\n"
        "|0150|102|Jose|01058||52998224725||2919207||Rua|1||Centro|\n"
        "|C100|0|1|101|55|00|1|500|29260333000167000101550010000005001000005000|05032026|06032026|100,00|1|0,00|0,00|"
        "100,00|9|0,00|0,00|0,00|100,00|18,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|\n"
        "|C190|000|1102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||\n"
        "|C100|0|1|102|55|00|2|500|29260352998224725000550020000005001000005000|05032026|06032026|200,00|1|0,00|0,00|"
        "200,00|9|0,00|0,00|0,00|200,00|24,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|\n"
        "|C190|000|1102|12,00|200,00|200,00|24,00|0,00|0,00|0,00|0,00||\n";
    TSped s = lerTexto(texto);
    EXPECT_EQ(importar(c, s).gravados, 2);
    // Sorting by series fixes which entry comes first. The rate and the base are whole numbers
    // here, so they are cast and compared as integers.
    const std::vector<db::Row> linhas = c.selectAll(QStringLiteral(
        "select l.la_serie, l.id_representante, cast(i.it_aliquota as integer), cast(i.it_valor_base as integer) "
        "from lancamento_entrada l join item_lancamento_entrada i on i.id_empresa = l.id_empresa "
        "and i.id_filial = l.id_filial and i.id_lancamento = l.id_lancamento order by l.la_serie"));
    // Two rows alone prove little, since both lines hanging on one entry would also give two. The
    // series, party and rate checked next tell them apart.
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].at(0).toString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(linhas[0].at(1).toInt(), seed::kSupplier);
    // Series 1 must have its 18% line, worth 18 on a base of 100; series 2 must have its 12% line,
    // worth 24 on a base of 200.
    EXPECT_EQ(linhas[0].at(2).toInt(), 18);
    EXPECT_EQ(linhas[1].at(0).toString().trimmed(), QStringLiteral("2"));
    EXPECT_EQ(linhas[1].at(1).toInt(), seed::kCustomerByCpf);
    EXPECT_EQ(linhas[1].at(2).toInt(), 12);
    EXPECT_EQ(linhas[1].at(3).toInt(), 200);
}
