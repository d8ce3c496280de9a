// Parsed notes written as movements of the Brovik database: the header and
// its items with the default service's PIS and COFINS, the instalment of a
// service provided, the counterpart in the Brovik parties, the skip of a
// note already there, and a line that fails taking its whole note back.

#include "fiscal/movimentacao_brovik.h"
#include "fiscal/trindle.h"
#include "import_seed.h"
#include "nfse/nfse_parser.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::trindle;
namespace seed = fiscal::test::seed;
using test::money;

namespace {

// Handed to the engine as its current day, so nothing rests on the clock. It lies after the issue
// dates in use here (10 and 11 March), which lets a check tell a date taken from the note from one
// taken from the run.
const QDate kHoje(2026, 3, 15);
// The seed's generator stands at the last of its documents.
constexpr int kPrimeiroDocumento = 108;

// The rate is fixed at 5, so a caller passes an ISS of 5% of the value to keep the line
// consistent: 100 with 5, 250 with 12.50.
nfse::TServicoNFSe linha(const char* valor, const char* iss, const QString& descricao = QStringLiteral("Consultoria"))
{
    nfse::TServicoNFSe s;
    s.Servico_ID = QStringLiteral("17.19");
    s.Servico = descricao;
    // One amount serves as service value, ISS base and line total, so the line has no deductions
    // and any of the three gives the same result.
    s.Valor_Servico = s.BaseCalculo = s.ValorTotalServico = money(valor);
    s.ValorISS = money(iss);
    s.Aliquota = money("5");
    return s;
}

// A service provided by the branch to a taker the Brovik seed does not
// hold, in two lines of 100.00 and 250.00.
nfse::TNFSe notaPrestada(int numero, const QString& chave, const QString& cnpj = QStringLiteral("07526557000100"))
{
    nfse::TNFSe n;
    n.LayoutNF = nfse::TLayoutMunicipios::tpSalvador;
    n.NFSe_ID = numero;
    n.Chave_NFSe = chave;
    n.DataEmissao = QDate(2026, 3, 11);
    n.Serie = QStringLiteral("1");
    n.OptanteSimplesNacional = QStringLiteral("2");
    n.ISS_Retido = QStringLiteral("2");
    // The provider's CNPJ is the one iniciar() gives the engine as CNPJ_Filial, so the note
    // belongs to the branch being imported.
    n.PrestadorServico.CPF_CNPJ = QString::fromLatin1(seed::kBranchCnpj);
    n.TomadorServico.CPF_CNPJ = cnpj;
    n.TomadorServico.RazaoSocial = QStringLiteral("Clinica Itapua Ltda");
    n.TomadorServico.Fantasia = QStringLiteral("Clinica Itapua");
    n.TomadorServico.InscricaoMunicipal = QStringLiteral("0112233");
    n.TomadorServico.InscricaoEstadual = QStringLiteral("99887766");
    n.TomadorServico.Endereco = QStringLiteral("Rua Genibaldo Figueiredo");
    n.TomadorServico.Numero = QStringLiteral("310");
    n.TomadorServico.Bairro = QStringLiteral("Itapuã");
    n.TomadorServico.CEP = QStringLiteral("41635150");
    n.TomadorServico.Telefone = QStringLiteral("7133751234");
    n.TomadorServico.Municipio_ID = seed::kSalvador;
    n.TomadorServico.Municipio = QStringLiteral("Salvador");
    n.TomadorServico.UF = QStringLiteral("BA");
    // The totals agree with the two lines added below: 100 + 250 = 350, and ISS 5 + 12.50 = 17.50.
    // Change a line and these must change with it.
    n.BaseCalculo = n.ValorTotalServico = n.Valor_Servicos = money("350");
    n.Aliquota = money("5");
    n.ValorISS = money("17.50");
    n.ValorINSS = money("3.85");
    // PIS and COFINS of the note are kept apart from what the default service gives. At its 1.65%
    // the lines come to 1.65 + 4.125 = 5.775, not 2.28, so a check can tell which source filled a
    // column.
    n.ValorPIS = money("2.28");
    n.ValorCofins = money("10.50");
    n.Servicos.push_back(linha("100", "5"));
    n.Servicos.push_back(linha("250", "12.50", QStringLiteral("Treinamento")));
    return n;
}

// Goes through the real parser instead of filling the structure by hand, so the note carries what
// the XML reading gives. The layout and default service are set before LoadXML, and SerializaNFSe
// then fills Notas.
nfse::TNFSe lerS2()
{
    nfse::TLayoutXML_Base parser;
    parser.ArquivoXML = test::testDataPath(QStringLiteral("import/trindle_s2.xml"));
    parser.LayoutXML = nfse::TLayoutMunicipios::tpSalvador;
    parser.ServicoPadrao_ID = seed::kServiceProduct;
    parser.LoadXML();
    parser.SerializaNFSe();
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand in a
    // function that returns a note.
    EXPECT_EQ(parser.Notas.size(), 1u);
    // With no note parsed, front() would be undefined behaviour; an empty note lets the caller
    // fail on its own checks instead.
    return parser.Notas.empty() ? nfse::TNFSe() : parser.Notas.front();
}

// Trimming makes a blank-padded column compare equal to its plain text. A blank text and an empty
// one therefore look alike here; where null matters, the tests ask isNull() on the value itself.
QString texto(const db::Row& r, const char* coluna) { return r.value(QString::fromLatin1(coluna)).toString().trimmed(); }
Currency dinheiro(const db::Row& r, const char* coluna) { return r.value(QString::fromLatin1(coluna)).toCurrency(); }
int inteiro(const db::Row& r, const char* coluna) { return r.value(QString::fromLatin1(coluna)).toInt(); }

// Opened without the Text flag, so line ends and encoding reach the golden comparison as they are
// on disk. A file that cannot be opened gives empty bytes.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The seeded Brovik database with a few IBGE rows, and an engine on it as
// the run sets it for the "Automação" page.
struct Brovik {
    db::Connection c;
    QString pasta = test::tempDir();
    std::unique_ptr<TTrindle> engine;

    Brovik()
    {
        c.open(test::seededBrovikDatabase());
        test::runFixture(c, QStringLiteral("import/ibge_parcial.sql"));
    }
    // Starts a run. It may be called again in the same test: the engine is replaced, so nothing it
    // remembered survives, while the rows already committed to the database stay.
    void iniciar(TTipoImportacao tipo, int servico = seed::kServiceProduct, int custo = 0)
    {
        engine = std::make_unique<TTrindle>(c.transaction(), pasta);
        engine->Systema = TTipoSystema::tpAutomacao;
        engine->TipoNota = tipo;
        engine->Empresa.Empresa_ID = seed::kCompany;
        engine->Empresa.Filial_ID = seed::kBranch;
        engine->Empresa.CNPJ_Filial = QString::fromLatin1(seed::kBranchCnpj);
        engine->ServicoPadrao_ID = servico;
        engine->CentroCusto_ID = custo;
        engine->hoje = kHoje;
        // The log lives in the folder shared by all runs of the fixture, so it is emptied here;
        // otherwise a second run would still show the messages of the first.
        engine->log().esvaziar();
        engine->iniciarExecucao();
        c.startTransactionIfNone();
    }
    // Takes the note by value, so whatever the engine does to its argument leaves the caller's
    // note as it was.
    ResultadoNota importar(nfse::TNFSe nota)
    {
        const ResultadoNota r = engine->importarNota(nota);
        // Commits after a failed note as well. Rows that the engine left behind would be made
        // permanent here and show up in the counts, so an unchanged count proves that the engine
        // took them back itself.
        c.commitIfActive();
        return r;
    }
    // The literals 2 and 1 are the company and branch the engine is given in iniciar(). No match
    // gives an empty row, which callers check before reading columns.
    db::Row cabecalho(int id)
    {
        return c.selectOne(QStringLiteral("select * from movimentacao where id_empresa = 2 and id_filial = 1 "
                                          "and id_documento = :id"),
                           {{QStringLiteral("id"), id}});
    }
    std::vector<db::Row> itens(int id)
    {
        return c.selectAll(QStringLiteral("select * from item_movimentacao where id_empresa = 2 and id_filial = 1 "
                                          "and id_documento = :id order by id_item"),
                           {{QStringLiteral("id"), id}});
    }
    // The instalment points to its movement through id_lancamento, which holds the document
    // number; there is no id_documento to filter by here.
    std::vector<db::Row> parcelas(int id)
    {
        return c.selectAll(QStringLiteral("select * from parcela_servico where id_empresa = 2 and id_filial = 1 "
                                          "and id_lancamento = :id"),
                           {{QStringLiteral("id"), id}});
    }
    // A table name cannot be bound as a parameter, so it is joined to the text. Pass only names
    // written in the tests.
    int contar(const QString& tabela) { return c.selectOne(QStringLiteral("select count(*) from ") + tabela).at(0).toInt(); }
    // Adds up the tables that importing a note can add to, so one number compared before and after
    // shows whether anything was written. It needs all five tables to exist, and it does not cover
    // item_movimentacao_imposto.
    int totalLinhas()
    {
        return contar(QStringLiteral("movimentacao")) + contar(QStringLiteral("item_movimentacao")) +
               contar(QStringLiteral("parcela_servico")) + contar(QStringLiteral("representante")) +
               contar(QStringLiteral("municipio"));
    }
};

}  // namespace

TEST(MovimentacaoBrovik, TakenS2AndProvidedTwinBecomeMovementsWithItemsAndInstalment)
{
    Brovik b;
    // The cost centre 2 differs from the 1 that appears when none is chosen, so the ID_CONTA check
    // below can tell the two apart.
    b.iniciar(TTipoImportacao::tpTomadorServico, seed::kServiceProduct, 2);
    // Counted before the import, because a found party and a newly registered one would both give
    // a valid id; only the count shows that no row was added.
    const int partesAntes = b.contar(QStringLiteral("representante"));
    const ResultadoNota tomada = b.importar(lerS2());
    ASSERT_EQ(tomada.situacao, ResultadoNota::Situacao::Gravada) << tomada.mensagem.toStdString();
    // The provider is the seed's party 12 of the same CNPJ: found, not registered again.
    EXPECT_EQ(tomada.Representante_ID, 12);
    EXPECT_EQ(b.contar(QStringLiteral("representante")), partesAntes);
    EXPECT_EQ(tomada.Movimentacao_ID, kPrimeiroDocumento);

    const db::Row h = b.cabecalho(tomada.Movimentacao_ID);
    ASSERT_FALSE(h.isEmpty());
    const struct {
        const char* coluna;
        const char* valor;
    } textos[] = {
        {"MV_SERIE", "A"},          {"MV_ESPECIE", "NFS"},      {"MV_IND_EMITENTE", "1"},
        {"MV_TIPO", "D"},           {"MV_TIPO_MOVIMENTACAO", "V"}, {"MV_TIPO_NOTA", "01"},
        {"MV_TIPO_PAGAMENTO", "1"}, {"MV_DEPARTAMENTO", "L"},   {"MV_IMP_ECF", "N"},
        {"MV_SITUACAO_NOTA", "R"},  {"MV_CHAVE_NFE", "S2TOMADO"}, {"ID_CODIGO_FISCAL", "1.933"},
        {"MV_OBSERVACAO", ""},
    };
    // EXPECT inside the loop reports every wrong column in one go, and the streamed column name
    // tells which one it was.
    for (const auto& t : textos) EXPECT_EQ(texto(h, t.coluna), QString::fromLatin1(t.valor)) << t.coluna;
    EXPECT_EQ(inteiro(h, "ID_REPRESENTANTE"), 12);
    EXPECT_EQ(inteiro(h, "ID_VENDEDOR"), 1);
    // The chosen centre goes to ID_CONTA. ID_CUSTO stays 1 whatever was chosen, so the two are not
    // to be swapped.
    EXPECT_EQ(inteiro(h, "ID_CUSTO"), 1);
    EXPECT_EQ(inteiro(h, "ID_CONTA"), 2);  // the cost centre chosen
    EXPECT_EQ(inteiro(h, "ID_USUARIO"), 6);
    EXPECT_EQ(inteiro(h, "MV_NUMERO_NOTA"), 321);
    EXPECT_TRUE(h.value(QStringLiteral("ID_FORMA")).isNull());
    EXPECT_FALSE(h.value(QStringLiteral("DT_UPDATE")).isNull());
    // All four dates carry 10 March and not the 15 March of kHoje, so none of them is the day of
    // the run.
    for (const char* data : {"MV_DATA_EMISSAO", "MV_DATA_PEDIDO", "MV_DATA_ENT_SAI", "MV_DATA_ENTREGA"})
        EXPECT_EQ(h.value(QString::fromLatin1(data)).toDate(), QDate(2026, 3, 10)) << data;
    for (const char* total : {"MV_TOTAL_DOCUMENTO", "MV_TOTAL_SERVICO", "MV_TOTAL_SERV_S_ICMS", "MV_ISS_BASE", "MV_INSS_BASE"})
        EXPECT_EQ(dinheiro(h, total), money("1000")) << total;
    EXPECT_EQ(dinheiro(h, "MV_ISS_VALOR"), money("50"));
    EXPECT_EQ(dinheiro(h, "MV_INSS_VALOR"), money("0"));
    for (const char* zero : {"MV_VALOR_DESCONTO", "MV_ICMS_BASE", "MV_IPI_VALOR", "MV_PIS_VALOR", "MV_COFINS_BASE",
                             "MV_IRRF_VALOR", "MV_CSLL_VALOR", "MV_OUTRAS_DESPESAS", "MV_TOTAL_PIS", "MV_TOTAL_COFINS"}) {
        // Null is ruled out separately, so an unfilled column cannot pass as a stored zero.
        EXPECT_FALSE(h.value(QString::fromLatin1(zero)).isNull()) << zero;
        EXPECT_EQ(dinheiro(h, zero), money("0")) << zero;
    }

    const std::vector<db::Row> itensTomada = b.itens(tomada.Movimentacao_ID);
    ASSERT_EQ(itensTomada.size(), 1u);
    const db::Row& i = itensTomada[0];
    EXPECT_EQ(inteiro(i, "ID_ITEM"), 1);
    EXPECT_EQ(inteiro(i, "ID_PRODUTO"), seed::kServiceProduct);
    EXPECT_EQ(texto(i, "IT_TIPO"), QStringLiteral("D"));
    EXPECT_EQ(texto(i, "ID_CODIGO_FISCAL"), QStringLiteral("1.933"));
    // The default service's purchase side.
    EXPECT_EQ(texto(i, "IT_SITUACAO_TRIB_PIS_S"), QStringLiteral("50"));
    EXPECT_EQ(texto(i, "IT_SITUACAO_TRIB_COFINS_S"), QStringLiteral("50"));
    EXPECT_EQ(texto(i, "IT_ORIGEM_MERCADORIA"), QStringLiteral("0"));
    // The rate comes from the default service and the base from the line: 1000 x 1.65% = 16.50,
    // and for COFINS 1000 x 7.6% = 76.
    EXPECT_EQ(dinheiro(i, "IT_ALIQ_PIS"), money("1.65"));
    EXPECT_EQ(dinheiro(i, "IT_BASE_PIS"), money("1000"));
    EXPECT_EQ(dinheiro(i, "IT_VALOR_PIS"), money("16.5"));
    EXPECT_EQ(dinheiro(i, "IT_BASE_COFINS"), money("1000"));
    EXPECT_EQ(dinheiro(i, "IT_VALOR_COFINS"), money("76"));
    EXPECT_EQ(dinheiro(i, "IT_VALOR_PRODUTO"), money("1000"));
    EXPECT_EQ(dinheiro(i, "IT_VALOR_ISS"), money("50"));
    EXPECT_EQ(dinheiro(i, "IT_QUANTIDADE"), money("1"));
    EXPECT_EQ(texto(i, "IT_BAIXA"), QStringLiteral("N"));
    EXPECT_EQ(texto(i, "IT_CALC_TOTAL"), QStringLiteral("Q"));
    EXPECT_EQ(texto(i, "IT_TRIBUTACAO_ICMS"), QStringLiteral("90"));
    EXPECT_EQ(texto(i, "IT_UNIDADE"), QStringLiteral("UN"));
    EXPECT_EQ(inteiro(i, "ID_CONFIGURACAO_CONTABIL"), 1);
    EXPECT_TRUE(i.value(QStringLiteral("IT_DESCRICAO_INF")).isNull());
    // A service taken has no instalment.
    EXPECT_EQ(b.parcelas(tomada.Movimentacao_ID).size(), 0u);

    // A second run on the same database, now for services provided and with no cost centre. The
    // movement taken above stays, which is why the next number is 109 and not 108 again.
    b.iniciar(TTipoImportacao::tpPrestadorServico);
    const ResultadoNota prestada = b.importar(notaPrestada(900, QStringLiteral("PRESTADA900")));
    ASSERT_EQ(prestada.situacao, ResultadoNota::Situacao::Gravada) << prestada.mensagem.toStdString();
    EXPECT_EQ(prestada.Movimentacao_ID, kPrimeiroDocumento + 1);
    const db::Row hp = b.cabecalho(prestada.Movimentacao_ID);
    EXPECT_EQ(texto(hp, "MV_TIPO"), QStringLiteral("R"));
    EXPECT_EQ(texto(hp, "MV_IND_EMITENTE"), QStringLiteral("0"));
    EXPECT_EQ(texto(hp, "MV_SITUACAO_NOTA"), QStringLiteral("P"));
    EXPECT_EQ(texto(hp, "ID_CODIGO_FISCAL"), QStringLiteral("5.933"));
    EXPECT_EQ(inteiro(hp, "ID_CONTA"), 1);  // none chosen
    // The header's INSS, PIS and COFINS are the note's own amounts, while the items below are
    // worked out from the default service's rates. The two are not meant to add up to each other.
    EXPECT_EQ(dinheiro(hp, "MV_INSS_VALOR"), money("3.85"));
    EXPECT_EQ(dinheiro(hp, "MV_TOTAL_PIS_SERV"), money("2.28"));
    EXPECT_EQ(dinheiro(hp, "MV_TOTAL_COFINS_SERV"), money("10.50"));

    const std::vector<db::Row> itens = b.itens(prestada.Movimentacao_ID);
    ASSERT_EQ(itens.size(), 2u);
    EXPECT_EQ(inteiro(itens[0], "ID_ITEM"), 1);
    EXPECT_EQ(inteiro(itens[1], "ID_ITEM"), 2);
    EXPECT_EQ(texto(itens[1], "IT_DESCRICAO_SERVICO"), QStringLiteral("Treinamento"));
    EXPECT_EQ(texto(itens[0], "IT_TIPO"), QStringLiteral("R"));
    // The same product gave 50 on the note taken; for services provided its sales side is read, so
    // the code is 01.
    EXPECT_EQ(texto(itens[0], "IT_SITUACAO_TRIB_PIS_S"), QStringLiteral("01"));
    EXPECT_EQ(dinheiro(itens[0], "IT_BASE_PIS"), money("100"));
    EXPECT_EQ(dinheiro(itens[0], "IT_VALOR_PIS"), money("1.65"));
    // 250 x 1.65% = 4.125: the third decimal is kept and not rounded to cents.
    EXPECT_EQ(dinheiro(itens[1], "IT_VALOR_PIS"), money("4.125"));
    EXPECT_EQ(dinheiro(itens[1], "IT_VALOR_COFINS"), money("19"));

    const std::vector<db::Row> parcelas = b.parcelas(prestada.Movimentacao_ID);
    // One instalment for the whole note, not one for each line: its value is the 350 total and its
    // date the day of issue.
    ASSERT_EQ(parcelas.size(), 1u);
    EXPECT_EQ(inteiro(parcelas[0], "ID_LANCAMENTO"), prestada.Movimentacao_ID);
    EXPECT_EQ(parcelas[0].value(QStringLiteral("PR_PAGAMENTO")).toDate(), QDate(2026, 3, 11));
    EXPECT_EQ(dinheiro(parcelas[0], "PR_VALOR"), money("350"));

    // The taker registered with the Brovik columns.
    const db::Row p = b.c.selectOne(QStringLiteral("select * from representante where id_empresa = 2 and re_cnpj = '07526557000100'"));
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(inteiro(p, "ID_REPRESENTANTE"), prestada.Representante_ID);
    // The id given back with the result must be that of the stored row, as the movement refers to
    // the party by it.
    EXPECT_EQ(prestada.Representante_ID, 13);  // after the seed's highest
    const struct {
        const char* coluna;
        const char* valor;
    } parte[] = {
        {"RE_NOME", "Clinica Itapua Ltda"}, {"RE_NOME_FANTASIA", "Clinica Itapua"}, {"RE_TIPO", "A"},
        {"RE_TIPO_PESSOA", "J"},            {"RE_INSCRICAO_EST", "99887766"},        {"RE_INSCRICAO_MUN", "0112233"},
        {"RE_ATIV_COMERCIAL", "0"},         {"RE_CONTRIBUICAO", "N"},                {"RE_SITUACAO", "A"},
        {"RE_CIDADE", "Salvador"},          {"RE_UF", "BA"},                         {"RE_CEP", "41635150"},
        {"RE_BAIRRO", "Itapuã"},            {"RE_NUMERO", "310"},
    };
    // Read as UTF-8 because of the accent in Itapuã; the header table above is plain ASCII, where
    // Latin-1 gives the same text.
    for (const auto& t : parte) EXPECT_EQ(texto(p, t.coluna), QString::fromUtf8(t.valor)) << t.coluna;
    EXPECT_EQ(inteiro(p, "ID_MUNICIPIO"), seed::kSalvador);
    EXPECT_EQ(inteiro(p, "ID_ATIVIDADE"), 1);
    EXPECT_EQ(inteiro(p, "ID_USUARIO"), 6);
    // The registration date is the engine's hoje, 15 March, and not the issue date of 11 March.
    EXPECT_EQ(p.value(QStringLiteral("RE_DATA_CADASTRO")).toDate(), kHoje);
    EXPECT_EQ(dinheiro(p, "RE_LIMITE_CREDITO"), money("0"));
    EXPECT_TRUE(p.value(QStringLiteral("RE_RG")).isNull());
    EXPECT_TRUE(p.value(QStringLiteral("ID_PAIS")).isNull());
}

TEST(MovimentacaoBrovik, NaturalPersonOfANewMunicipalityIsRegisteredWithoutRegistrations)
{
    Brovik b;
    b.iniciar(TTipoImportacao::tpPrestadorServico);
    // Eleven digits make the taker a natural person. The note still carries both registrations
    // from notaPrestada, so finding them blank below shows that they are dropped for type F and
    // not merely absent.
    nfse::TNFSe n = notaPrestada(901, QStringLiteral("PF901"), QStringLiteral("39053344705"));
    // A municipality of the IBGE table that the Brovik database lacks.
    n.TomadorServico.Municipio_ID = 2999992;
    n.TomadorServico.Municipio = QStringLiteral("Vila do Teste");
    const ResultadoNota r = b.importar(n);
    ASSERT_EQ(r.situacao, ResultadoNota::Situacao::Gravada) << r.mensagem.toStdString();
    const db::Row p = b.c.selectOne(QStringLiteral("select * from representante where id_empresa = 2 and re_cnpj = '39053344705'"));
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(texto(p, "RE_TIPO_PESSOA"), QStringLiteral("F"));
    EXPECT_EQ(texto(p, "RE_INSCRICAO_EST"), QString());
    EXPECT_EQ(texto(p, "RE_INSCRICAO_MUN"), QString());
    EXPECT_EQ(inteiro(p, "ID_MUNICIPIO"), 2999992);
    // The municipality has to be registered along with the party that refers to it. Its id and its
    // IBGE code are the same number, and the name is stored in capitals.
    const db::Row m = b.c.selectOne(QStringLiteral("select * from municipio where id_municipio = 2999992"));
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(inteiro(m, "MU_CODIGO_IBGE"), 2999992);
    EXPECT_EQ(texto(m, "ID_UF"), QStringLiteral("BA"));
    EXPECT_EQ(texto(m, "MU_DESCRICAO"), QStringLiteral("VILA DO TESTE"));
    EXPECT_EQ(inteiro(m, "ID_USUARIO"), 6);
}

TEST(MovimentacaoBrovik, RefusedPartyIsLoggedWithTheBrovikBlockAndTheNoteIsNotPosted)
{
    Brovik b;
    // The constraint refuses a single name, so the failure comes from the database in the middle
    // of registering an otherwise valid party.
    b.c.executeRaw(QStringLiteral("alter table representante add constraint ck_teste_nome check (re_nome <> 'RECUSADO')"));
    // Committed before the run begins, so the change of the table is in force and is no part of
    // the transaction in which the note is undone.
    b.c.commitIfActive();
    b.iniciar(TTipoImportacao::tpPrestadorServico);
    const int antes = b.totalLinhas();
    nfse::TNFSe n = notaPrestada(903, QStringLiteral("REC903"));
    n.TomadorServico.RazaoSocial = QStringLiteral("RECUSADO");
    const ResultadoNota r = b.importar(n);
    // A party that cannot be registered has a result of its own, apart from Erro, which the
    // failures in posting the movement give.
    EXPECT_EQ(r.situacao, ResultadoNota::Situacao::SemRepresentante);
    EXPECT_EQ(b.totalLinhas(), antes);
    const QStringList log = b.engine->log().ler();
    // ASSERT, because the lines below are read by index up to 19 and a shorter list would be read
    // past its end.
    ASSERT_EQ(log.size(), 20) << log.join(u'\n').toStdString();
    EXPECT_EQ(log[0], QStringLiteral("====< Erros no cadastro do representante abaixo >===="));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("Tipo de Erro :"))) << log[1].toStdString();
    // The constraint was created in lower case without quotes, so the database reports its name in
    // capitals.
    EXPECT_TRUE(log[1].contains(QStringLiteral("CK_TESTE_NOME"))) << log[1].toStdString();
    EXPECT_EQ(log.mid(2, 4), (QStringList{QStringLiteral("Numero NFSe          : 903"),
                                          QStringLiteral("Chave NFSe           : REC903"),
                                          QStringLiteral("CNPJ                 : 07526557000100"),
                                          QStringLiteral("Razão Social         : RECUSADO")}));
    EXPECT_EQ(log[6], QStringLiteral("Fantasia             : Clinica Itapua"));
    EXPECT_EQ(log[17], QStringLiteral("Municipio            : Salvador"));
    EXPECT_EQ(log[18], QStringLiteral("UF                   : BA"));
    // The block closes with a line of 69 blanks, not an empty one; its width is part of the
    // expected log.
    EXPECT_EQ(log[19], QString(69, u' '));
}

// Called directly, without a database. A value or rate that is not above zero clears base and tax
// together, so no base is left without its tax: -10 at 1.65 gives 0 and 0.
TEST(MovimentacaoBrovik, PisAndCofinsOfALineNeedBothValueAndRate)
{
    const struct {
        const char* valor;
        const char* aliquota;
        const char* base;
        const char* imposto;
    } casos[] = {
        {"100", "1.65", "100", "1.65"},    {"100", "0", "0", "0"},          {"0", "1.65", "0", "0"},
        {"-10", "1.65", "0", "0"},         {"33.33", "7.6", "33.33", "2.5331"}, {"0.01", "0.65", "0.01", "0.0001"},
    };
    for (const auto& c : casos) {
        const PisCofinsLinha r = pisCofinsLinha(money(c.valor), money(c.aliquota));
        EXPECT_EQ(r.base, money(c.base)) << c.valor << " " << c.aliquota;
        EXPECT_EQ(r.valor, money(c.imposto)) << c.valor << " " << c.aliquota;
    }
}

TEST(MovimentacaoBrovik, DefaultServiceIsReadForTheSideOfTheNotes)
{
    Brovik b;
    // No engine is started here, so the transaction that the reading needs has to be opened by
    // hand.
    b.c.startTransactionIfNone();
    const struct {
        int servico;
        TTipoImportacao tipo;
        const char* cstPis;
        const char* pis;
        const char* cstCofins;
        const char* cofins;
        const char* origem;
    } casos[] = {
        {seed::kServiceProduct, TTipoImportacao::tpTomadorServico, "50", "1.65", "50", "7.6", "0"},
        {seed::kServiceProduct, TTipoImportacao::tpPrestadorServico, "01", "1.65", "01", "7.6", "0"},
        // A product without PIS or COFINS: empty codes, rates 0.
        {2, TTipoImportacao::tpPrestadorServico, "", "0", "", "0", "0"},
        // "Serviço Genérico" of a company without service products, and none chosen.
        {99, TTipoImportacao::tpPrestadorServico, "", "0", "", "0", ""},
        {0, TTipoImportacao::tpTomadorServico, "", "0", "", "0", ""},
    };
    for (const auto& c : casos) {
        const TServicoPadrao s = carregarServicoPadrao(b.c.transaction(), seed::kCompany, c.servico, c.tipo);
        EXPECT_EQ(s.CST_PIS, QString::fromLatin1(c.cstPis)) << c.servico;
        EXPECT_EQ(s.Alq_PIS, money(c.pis)) << c.servico;
        EXPECT_EQ(s.CST_CONFIS, QString::fromLatin1(c.cstCofins)) << c.servico;
        EXPECT_EQ(s.Alq_CONFIS, money(c.cofins)) << c.servico;
        // Origem separates a product that was found without PIS or COFINS ("0") from one that was
        // not found (empty); codes and rates are the same for both.
        EXPECT_EQ(s.Origem, QString::fromLatin1(c.origem)) << c.servico;
    }
    // Another company's product of the same id is not this company's.
    EXPECT_EQ(carregarServicoPadrao(b.c.transaction(), 3, seed::kServiceProduct, TTipoImportacao::tpPrestadorServico).CST_PIS,
              QString());
}

TEST(MovimentacaoBrovik, GenericServiceGivesEmptyCodesAndZeroPisCofinsOnTheItems)
{
    Brovik b;
    b.iniciar(TTipoImportacao::tpPrestadorServico, 99);
    const ResultadoNota r = b.importar(notaPrestada(902, QStringLiteral("GEN902")));
    ASSERT_EQ(r.situacao, ResultadoNota::Situacao::Gravada) << r.mensagem.toStdString();
    const std::vector<db::Row> itens = b.itens(r.Movimentacao_ID);
    ASSERT_EQ(itens.size(), 2u);
    // The chosen id is written on the item even though no product was read for it; only the tax
    // data stay empty.
    EXPECT_EQ(inteiro(itens[0], "ID_PRODUTO"), 99);
    EXPECT_EQ(texto(itens[0], "IT_SITUACAO_TRIB_PIS_S"), QString());
    EXPECT_EQ(texto(itens[0], "IT_ORIGEM_MERCADORIA"), QString());
    for (const char* c : {"IT_ALIQ_PIS", "IT_BASE_PIS", "IT_VALOR_PIS", "IT_ALIQ_COFINS", "IT_BASE_COFINS", "IT_VALOR_COFINS"})
        EXPECT_EQ(dinheiro(itens[0], c), money("0")) << c;
}

TEST(MovimentacaoBrovik, SecondRunWritesNothingAndACounterpartIsRegisteredOnce)
{
    Brovik b;
    b.iniciar(TTipoImportacao::tpPrestadorServico);
    const ResultadoNota a = b.importar(notaPrestada(910, QStringLiteral("K910")));
    // Another number and key, but the same taker: the party registered by the first note has to be
    // found by its CNPJ, not inserted a second time.
    const ResultadoNota c = b.importar(notaPrestada(911, QStringLiteral("K911")));
    ASSERT_EQ(a.situacao, ResultadoNota::Situacao::Gravada) << a.mensagem.toStdString();
    ASSERT_EQ(c.situacao, ResultadoNota::Situacao::Gravada) << c.mensagem.toStdString();
    EXPECT_EQ(a.Representante_ID, c.Representante_ID);
    EXPECT_EQ(b.c.selectOne(QStringLiteral("select count(*) from representante where re_cnpj = '07526557000100'")).at(0).toInt(),
              1);
    const int linhas = b.totalLinhas();

    // A run of its own over the same notes.
    b.iniciar(TTipoImportacao::tpPrestadorServico);
    EXPECT_EQ(b.importar(notaPrestada(910, QStringLiteral("K910"))).situacao, ResultadoNota::Situacao::JaImportada);
    EXPECT_EQ(b.importar(notaPrestada(911, QStringLiteral("K911"))).situacao, ResultadoNota::Situacao::JaImportada);
    EXPECT_EQ(b.totalLinhas(), linhas);
    // A skipped note is not an error and leaves the log empty.
    EXPECT_TRUE(b.engine->log().ler().isEmpty());
}

TEST(MovimentacaoBrovik, KeyPostedInAnotherBranchOrCompanyDoesNotSkipTheNote)
{
    Brovik b;
    // Each row differs from the engine's company 2, branch 1 in one part only: the first in the
    // branch, the second in the company. Leaving either out of the search for the key would skip
    // the note.
    for (const auto& [empresa, filial] : {std::pair{2, 2}, std::pair{3, 1}})
        b.c.execute(QStringLiteral("insert into movimentacao (id_empresa, id_filial, id_documento, mv_chave_nfe, mv_tipo) "
                                   "values (:e, :f, 1, 'K920', 'R')"),
                    {{QStringLiteral("e"), empresa}, {QStringLiteral("f"), filial}});
    // Committed before the run starts, so both rows are there when the engine looks for the key.
    b.c.commitIfActive();
    b.iniciar(TTipoImportacao::tpPrestadorServico);
    const ResultadoNota r = b.importar(notaPrestada(920, QStringLiteral("K920")));
    EXPECT_EQ(r.situacao, ResultadoNota::Situacao::Gravada) << r.mensagem.toStdString();
    EXPECT_FALSE(b.cabecalho(r.Movimentacao_ID).isEmpty());
}

TEST(MovimentacaoBrovik, NotesWithoutKeyAreToldApartByNumber)
{
    Brovik b;
    b.iniciar(TTipoImportacao::tpPrestadorServico);
    EXPECT_EQ(b.importar(notaPrestada(930, QString())).situacao, ResultadoNota::Situacao::Gravada);
    // Two notes without a key have equal keys; compared by key alone, 931 would be taken for 930
    // and lost. The number decides, and 930 is recognised when it comes again.
    EXPECT_EQ(b.importar(notaPrestada(931, QString())).situacao, ResultadoNota::Situacao::Gravada);
    EXPECT_EQ(b.importar(notaPrestada(930, QString())).situacao, ResultadoNota::Situacao::JaImportada);
}

TEST(MovimentacaoBrovik, FailedLineTakesItsNoteBackLogsTheItemAndTheNextNoteIsWritten)
{
    Brovik b;
    b.iniciar(TTipoImportacao::tpPrestadorServico);
    // Taken before the note, whose taker is new, so the party that would be registered counts as
    // well as the movement.
    const int antes = b.totalLinhas();
    nfse::TNFSe ruim = notaPrestada(940, QStringLiteral("RUIM940"));
    // A rate the item's column cannot hold; the third line would fail too,
    // but is never tried.
    ruim.Servicos[1].Aliquota = money("300000");
    // A copy of the failing line. Were the engine to carry on after the first failure, this one
    // would be logged too and the log would no longer match the golden file.
    ruim.Servicos.push_back(ruim.Servicos[1]);
    const ResultadoNota r = b.importar(ruim);
    EXPECT_EQ(r.situacao, ResultadoNota::Situacao::Erro);
    EXPECT_FALSE(r.mensagem.isEmpty());
    // Neither the header, its first line, the instalment nor the new party.
    EXPECT_EQ(b.totalLinhas(), antes);
    // The whole file is compared byte by byte, so a change to the wording, padding or encoding of
    // the item block needs a new golden file.
    test::expectGolden(lerArquivo(b.engine->log().caminho()), QStringLiteral("import/trindle_item_brovik.log"));
    // The engine's list in memory and the log file hold the same lines in the same order.
    EXPECT_EQ(b.engine->LogErros, b.engine->log().ler());

    // The same engine goes on, with no iniciar() in between, so anything it remembers from the
    // failed note is still there.
    const ResultadoNota boa = b.importar(notaPrestada(941, QStringLiteral("BOA941")));
    ASSERT_EQ(boa.situacao, ResultadoNota::Situacao::Gravada) << boa.mensagem.toStdString();
    EXPECT_EQ(b.itens(boa.Movimentacao_ID).size(), 2u);
    EXPECT_EQ(b.parcelas(boa.Movimentacao_ID).size(), 1u);
    // The same taker as the note rolled back: registered again, not taken
    // for the party that went with it.
    EXPECT_EQ(b.c.selectOne(QStringLiteral("select count(*) from representante where id_empresa = 2 "
                                           "and id_representante = :id and re_cnpj = '07526557000100'"),
                            {{QStringLiteral("id"), boa.Representante_ID}})
                  .at(0)
                  .toInt(),
              1);
}

TEST(MovimentacaoBrovik, TaxNumberOfWrongLengthIsLoggedAndNothingWritten)
{
    Brovik b;
    b.iniciar(TTipoImportacao::tpPrestadorServico);
    const int antes = b.totalLinhas();
    // Thirteen digits, neither the 11 of a CPF nor the 14 of a CNPJ.
    const ResultadoNota r = b.importar(notaPrestada(950, QStringLiteral("CURTO950"), QStringLiteral("0752655700010")));
    EXPECT_EQ(r.situacao, ResultadoNota::Situacao::SemRepresentante);
    EXPECT_EQ(b.totalLinhas(), antes);
    // Compared as a whole, so the block has these six lines and no others. Its heading, label
    // padding and closing width of 54 differ from the block for a party that the database refuses.
    const QStringList esperado = {
        QStringLiteral("==< Erros no cadastro do representante CNPJ ou CPF Faltando digitos >=="),
        QStringLiteral("Numero NFSe  : 950"),
        QStringLiteral("Chave NFSe   : CURTO950"),
        QStringLiteral("CNPJ         : 0752655700010"),
        QStringLiteral("Razão Social : Clinica Itapua Ltda"),
        QString(54, u' '),
    };
    EXPECT_EQ(b.engine->log().ler(), esperado);
}

TEST(MovimentacaoBrovik, MissingBrovikObjectGoesIntoThePostingBlock)
{
    Brovik b;
    // Dropped before the run starts. The run must still begin, and the fault must come out as the
    // result of the note.
    b.c.executeRaw(QStringLiteral("drop table parcela_servico"));
    b.c.commitIfActive();
    b.iniciar(TTipoImportacao::tpPrestadorServico);
    // totalLinhas() cannot serve here, as it also counts the table just dropped. Header and items
    // are enough to show that the movement was not left without its instalment.
    const int movimentos = b.contar(QStringLiteral("movimentacao")) + b.contar(QStringLiteral("item_movimentacao"));
    const ResultadoNota r = b.importar(notaPrestada(960, QStringLiteral("SEMTABELA960")));
    EXPECT_EQ(r.situacao, ResultadoNota::Situacao::Erro);
    EXPECT_EQ(b.contar(QStringLiteral("movimentacao")) + b.contar(QStringLiteral("item_movimentacao")), movimentos);
    const QStringList log = b.engine->log().ler();
    // Only the first three lines are read, so only a minimum length is required.
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[0], QStringLiteral("====< Erros no Cadastro do Lancamento Abaixo >==="));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("====< Título do Erro >===:"))) << log[1].toStdString();
    // The name comes inside the database's own message, so its case is left open.
    EXPECT_TRUE(log[1].contains(QStringLiteral("PARCELA_SERVICO"), Qt::CaseInsensitive)) << log[1].toStdString();
    EXPECT_EQ(log[2], QStringLiteral("Numero NFSe      : 960"));
}

TEST(MovimentacaoBrovik, StatementsArePreparedOncePerRun)
{
    Brovik b;
    b.iniciar(TTipoImportacao::tpPrestadorServico);
    // The first two notes warm up the run: a taker with a CNPJ and one with a CPF, both new, so
    // the statements for registering either kind have been prepared before the counter is read.
    ASSERT_EQ(b.importar(notaPrestada(970, QStringLiteral("K970"))).situacao, ResultadoNota::Situacao::Gravada);
    ASSERT_EQ(b.importar(notaPrestada(971, QStringLiteral("K971"), QStringLiteral("39053344705"))).situacao,
              ResultadoNota::Situacao::Gravada);
    const long preparados = b.c.counters().prepares;
    // New takers again, so the full path with registration is repeated. An unchanged counter shows
    // that the statements are reused; one prepared anew for each note would raise it.
    ASSERT_EQ(b.importar(notaPrestada(972, QStringLiteral("K972"), QStringLiteral("52998224725"))).situacao,
              ResultadoNota::Situacao::Gravada);
    ASSERT_EQ(b.importar(notaPrestada(973, QStringLiteral("K973"), QStringLiteral("60701190000104"))).situacao,
              ResultadoNota::Situacao::Gravada);
    EXPECT_EQ(b.c.counters().prepares, preparados);
}

TEST(MovimentacaoBrovik, FiscalDataRowsAreWrittenAndAFailedOneIsListed)
{
    Brovik b;
    b.c.startTransactionIfNone();
    // MovimentacaoBrovik is used here without the engine, so the test supplies the error list, log
    // and context, and the rows are set by hand.
    QStringList erros;
    const ArquivoLog log = ArquivoLog::naPasta(b.pasta);
    log.esvaziar();
    ContextoMovimentacao ctx;
    ctx.Empresa.Empresa_ID = seed::kCompany;
    ctx.Empresa.Filial_ID = seed::kBranch;
    ctx.TipoNota = TTipoImportacao::tpPrestadorServico;
    MovimentacaoBrovik m(b.c.transaction(), ctx, log, erros);
    TImposto boa;
    boa.ID_Empresa = 2;
    boa.ID_Filial = 1;
    boa.ID_Documento = 500;
    boa.ID_Imposto = 12;
    boa.Aliquota = money("5");
    boa.ValorBase = money("100");
    boa.ValorImposto = money("5");
    boa.Codigo_Fiscal = QStringLiteral("5.933");
    boa.Tipo = QStringLiteral("S");
    TImposto ruim = boa;
    ruim.ID_Imposto = 13;
    ruim.Tipo = QStringLiteral("SS");  // one character in the table
    TImposto depois = boa;
    depois.ID_Imposto = 2;
    // The failing row stands between two good ones, so it must neither undo the row before it nor
    // stop the one after it.
    m.Impostos_DadosFiscais = {boa, ruim, depois};
    nfse::TNFSe nota;
    // The note gives only its number and key, which identify it in the error block.
    nota.NFSe_ID = 77;
    nota.Chave_NFSe = QStringLiteral("DF77");
    m.GravaImposto(nota);

    const std::vector<db::Row> rows =
        b.c.selectAll(QStringLiteral("select * from item_movimentacao_imposto where id_documento = 500 order by id_imposto"));
    // Rows 12 and 2 remain and 13 is missing. The query sorts by id_imposto, so 2 comes first
    // although it was written last.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(inteiro(rows[0], "ID_IMPOSTO"), 2);
    EXPECT_EQ(inteiro(rows[1], "ID_IMPOSTO"), 12);
    EXPECT_EQ(dinheiro(rows[1], "VALORBASE"), money("100"));
    EXPECT_EQ(texto(rows[1], "CODIGO_FISCAL"), QStringLiteral("5.933"));
    // 22 lines are one block for the one row that failed; the good rows add nothing. The size is
    // asserted because index 21 is read below.
    ASSERT_EQ(erros.size(), 22);
    EXPECT_EQ(erros[0], QStringLiteral("=============< Erro XML, Dados Fiscais >==================="));
    EXPECT_EQ(erros[1], QStringLiteral("Chave NFSe                       : DF77"));
    EXPECT_EQ(erros[6], QStringLiteral("ID_Imposto                       : 13"));
    EXPECT_EQ(erros[21], QStringLiteral("Tipo                             : SS"));
    // The list only: the log file is not written.
    EXPECT_TRUE(log.ler().isEmpty());
}
