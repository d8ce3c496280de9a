// Parsed notes written as postings of services taken or provided in the
// fiscal database: the header and its situation rule, the tax lines, the
// PIS/COFINS row and the instalment, the skip of a note already imported,
// and a note that fails leaving nothing behind.

#include "fiscal/movimentacao_servico.h"
#include "fiscal/trindle.h"
#include "import_seed.h"
#include "nfse/nfse_parser.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::trindle;
namespace seed = fiscal::test::seed;
using test::money;

namespace {

// The run date is fixed here and handed to the engine by iniciar, so results don't depend on the
// clock. It lies five days after the 10 March issue date of the notes, so a posting that took
// today's date instead of the note's would show.
const QDate kHoje(2026, 3, 15);

// One amount fills the value, base and total of the line, and one ISS amount fills both the plain
// and the withheld field. A case that needs them apart overwrites them afterwards. The rate is not
// checked against the ISS, so callers keep them in step: 400 at "2" goes with 8.
nfse::TServicoNFSe linhaServico(const char* valor, const char* iss, const char* aliquota = "5")
{
    nfse::TServicoNFSe s;
    s.Servico_ID = QStringLiteral("17.19");
    s.Servico = QStringLiteral("Consultoria");
    s.Valor_Servico = s.BaseCalculo = s.ValorTotalServico = money(valor);
    s.ValorISS = s.ValorISS_Retido = money(iss);
    s.Aliquota = money(aliquota);
    return s;
}

// A note of a service provided by the branch to the seed's supplier.
nfse::TNFSe notaPrestada(int numero, const QString& chave)
{
    // The header and its single service line state the same figures: 1000 at 5 percent gives 50. A
    // case that changes the ISS or the lines has to adjust both places, unless the difference is
    // what it tests.
    nfse::TNFSe n;
    n.LayoutNF = nfse::TLayoutMunicipios::tpSalvador;
    n.NFSe_ID = numero;
    n.Chave_NFSe = chave;
    n.DataEmissao = QDate(2026, 3, 10);
    n.Serie = QStringLiteral("A");
    n.OptanteSimplesNacional = QStringLiteral("2");
    n.ISS_Retido = QStringLiteral("2");
    // ISS_Retido and Tipo_ISS_Retido both say not withheld, although ValorISS_Retido is filled
    // with 50 below. An amount in that field alone must therefore not turn the note into a
    // withheld one.
    n.Tipo_ISS_Retido = QStringLiteral("NÃO");
    // The branch is the provider. Tests of taken services swap the two CNPJ values and then fill
    // the provider's municipality and state, because the swap leaves those on the taker.
    n.PrestadorServico.CPF_CNPJ = QString::fromLatin1(seed::kBranchCnpj);
    n.TomadorServico.CPF_CNPJ = QStringLiteral("33000167000101");
    n.TomadorServico.RazaoSocial = QStringLiteral("FORNECEDOR EXEMPLO SA");
    n.TomadorServico.Municipio_ID = seed::kSalvador;
    n.TomadorServico.UF = QStringLiteral("BA");
    n.BaseCalculo = n.ValorTotalServico = n.Valor_Servicos = money("1000");
    n.Aliquota = money("5");
    n.ValorISS = n.ValorISS_Retido = money("50");
    n.Servicos.push_back(linhaServico("1000", "50"));
    return n;
}

// Holds the connection, the log folder and the engine of one test, with queries that read back
// what was posted. The engine is declared last so that it is destroyed first, while the connection
// whose transaction it uses still exists.
struct Execucao {
    db::Connection c;
    QString pasta = test::tempDir();
    std::unique_ptr<TTrindle> engine;

    explicit Execucao(TTipoImportacao tipo, bool novaBase = true)
    {
        // With novaBase false the connection stays closed and the test must open a database of its
        // own before using any helper.
        if (novaBase) {
            c.open(test::seededFiscalDatabase());
            test::runFixture(c, QStringLiteral("import/ibge_parcial.sql"));
        }
        (void)tipo;
    }
    // Starts a run with a new engine on the same connection and folder. Called twice on one
    // Execucao, it gives a second run that remembers nothing of the first but still meets the rows
    // written by it.
    void iniciar(TTipoImportacao tipo, bool optante = false)
    {
        engine = std::make_unique<TTrindle>(c.transaction(), pasta);
        engine->TipoNota = tipo;
        engine->Empresa.Empresa_ID = seed::kCompany;
        engine->Empresa.Filial_ID = seed::kBranch;
        engine->Empresa.CNPJ_Filial = QString::fromLatin1(seed::kBranchCnpj);
        engine->ServicoPadrao_ID = seed::kServiceProduct;
        engine->OptanteSimplesNacional = optante;
        engine->Aliq_IRRF = money("1.5");
        engine->Aliq_CS = money("1");
        engine->hoje = kHoje;
        // The folder outlives the engine, so the log is emptied here. Otherwise a check for an
        // empty log in a second run could meet lines of the first.
        engine->log().esvaziar();
        // All the settings above come before this call, because it checks them and builds the
        // context that the run works with. A later change of TipoNota needs another call, as the
        // test of the kept engine does.
        engine->iniciarExecucao();
        c.startTransactionIfNone();
    }
    // The table follows the engine's present TipoNota, so the helpers below need an engine and
    // read the other set of tables as soon as that field changes. Taken services have the tables
    // ending in _ent, and any other kind falls to the plain ones.
    QString tabela() const
    {
        return engine->TipoNota == TTipoImportacao::tpTomadorServico ? QStringLiteral("lancamento_servico_ent")
                                                                     : QStringLiteral("lancamento_servico");
    }
    QString itens() const
    {
        return engine->TipoNota == TTipoImportacao::tpTomadorServico ? QStringLiteral("item_lancamento_servico_ent")
                                                                     : QStringLiteral("item_lancamento_servico");
    }
    QString pisCofins() const
    {
        return engine->TipoNota == TTipoImportacao::tpTomadorServico ? QStringLiteral("item_servico_ent")
                                                                     : QStringLiteral("item_servico");
    }
    // Company 2 and branch 1 are written out in the queries and must agree with the seed's
    // kCompany and kBranch given to the engine. With no such posting the row comes back empty,
    // which callers test with isEmpty.
    db::Row cabecalho(int id)
    {
        return c.selectOne(QStringLiteral("select * from %1 where id_empresa = 2 and id_filial = 1 and id_lancamento = :id")
                               .arg(tabela()),
                           {{QStringLiteral("id"), id}});
    }
    // The order by tax and then rate makes the result comparable by position. Expected lists must
    // follow it, so tax 12 at 2 percent stands before tax 12 at 5 percent, whatever the order of
    // the service lines in the note.
    std::vector<db::Row> linhas(int id)
    {
        return c.selectAll(QStringLiteral("select * from %1 where id_empresa = 2 and id_filial = 1 and id_lancamento = :id "
                                          "order by id_imposto, it_aliquota")
                               .arg(itens()),
                           {{QStringLiteral("id"), id}});
    }
    std::vector<db::Row> pis(int id)
    {
        return c.selectAll(QStringLiteral("select * from %1 where id_empresa = 2 and id_filial = 1 and id_lancamento = :id")
                               .arg(pisCofins()),
                           {{QStringLiteral("id"), id}});
    }
    // Instalments have one table for both kinds, so unlike the queries above this one does not
    // depend on TipoNota.
    std::vector<db::Row> parcelas(int id)
    {
        return c.selectAll(QStringLiteral("select * from parcela_servico where id_empresa = 2 and id_filial = 1 "
                                          "and id_lancamento = :id"),
                           {{QStringLiteral("id"), id}});
    }
    // Counts the whole table, not just the test's company. The name is joined into the SQL because
    // a table name cannot be a bound parameter, so pass fixed names.
    int contar(const QString& tabela)
    {
        return c.selectOne(QStringLiteral("select count(*) from ") + tabela).at(0).toInt();
    }
    // Adds up the nine tables that posting a note can touch, including the party and the
    // municipality inserted along the way. Equal sums before and after show that nothing was left
    // behind. A new table written by the posting has to be added here, or its leftovers go
    // unnoticed.
    int totalLinhas()
    {
        return contar(QStringLiteral("lancamento_servico")) + contar(QStringLiteral("lancamento_servico_ent")) +
               contar(QStringLiteral("item_lancamento_servico")) + contar(QStringLiteral("item_lancamento_servico_ent")) +
               contar(QStringLiteral("item_servico")) + contar(QStringLiteral("item_servico_ent")) +
               contar(QStringLiteral("parcela_servico")) + contar(QStringLiteral("representante")) +
               contar(QStringLiteral("municipio"));
    }
};

// Amounts are compared as Currency and not as text, so an expected "6.5" matches a column that
// holds 6.50.
Currency dinheiro(const db::Row& r, const char* coluna) { return r.value(QString::fromLatin1(coluna)).toCurrency(); }
// Trimming keeps the padding of fixed-width columns out of the comparison. It also means that a
// column of blanks and an empty one look the same here.
QString texto(const db::Row& r, const char* coluna) { return r.value(QString::fromLatin1(coluna)).toString().trimmed(); }

// Reads a note the way an import does: the file is loaded first, and then turned into notes. The
// fixtures are expected to hold exactly one.
nfse::TNFSe lerFixture(const char* arquivo)
{
    nfse::TLayoutXML_Base parser;
    parser.ArquivoXML = test::testDataPath(QString::fromLatin1(arquivo));
    parser.LayoutXML = nfse::TLayoutMunicipios::tpSalvador;
    parser.ServicoPadrao_ID = seed::kServiceProduct;
    parser.LoadXML();
    parser.SerializaNFSe();
    // EXPECT is used because the ASSERT macros need a function that returns void. The run
    // therefore goes on after a failure, and the return below guards against calling front on an
    // empty list.
    EXPECT_TRUE(parser.ErrosSerializacao.isEmpty()) << parser.ErrosSerializacao.join(u'\n').toStdString();
    EXPECT_EQ(parser.Notas.size(), 1u);
    return parser.Notas.empty() ? nfse::TNFSe() : parser.Notas.front();
}

}  // namespace

// Posts the note of one file twice. The first run gets the parsed note and must create the party,
// the header, one tax line and the PIS/COFINS row. The second run reads the file through the
// engine and must recognise the note by its key and write nothing.
TEST(MovimentacaoServico, TakenServiceS2IsPostedOnceWithItsPartyLinesAndPisCofinsRow)
{
    Execucao x(TTipoImportacao::tpTomadorServico);
    // The provider is not a party of this database yet.
    x.c.execute(QStringLiteral("delete from representante where id_empresa = 2 and id_representante = :id"),
                {{QStringLiteral("id"), seed::kServiceTaker}});
    // The run starts after the delete, so nothing looked up at its start can still hold the
    // removed party.
    x.iniciar(TTipoImportacao::tpTomadorServico);
    nfse::TNFSe nota = lerFixture("import/trindle_s2.xml");
    // The posting as a service taken makes sense only if the branch is the taker, so the fixture
    // is checked before it is used.
    ASSERT_EQ(nota.TomadorServico.CPF_CNPJ, QString::fromLatin1(seed::kBranchCnpj));

    const ResultadoNota r = x.engine->importarNota(nota);
    ASSERT_EQ(r.situacao, ResultadoNota::Situacao::Gravada) << r.mensagem.toStdString();
    x.c.commitIfActive();

    const db::Row p = x.c.selectOne(QStringLiteral("select * from representante where id_empresa = 2 and re_cgc = '11444777000161'"));
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.value(QStringLiteral("ID_REPRESENTANTE")).toInt(), r.Representante_ID);
    // The provider's CNPJ belongs in RE_CGC, by which the row was just found, and the CPF column
    // must stay empty.
    EXPECT_EQ(texto(p, "RE_CPF"), QString());
    EXPECT_EQ(p.value(QStringLiteral("ID_REGIME")).toInt(), 2);
    EXPECT_EQ(texto(p, "RE_TIPO"), QStringLiteral("0"));
    EXPECT_EQ(texto(p, "RE_CONTRIBUINTE"), QStringLiteral("N"));
    EXPECT_EQ(p.value(QStringLiteral("RE_CNPJ_ID")).toInt(), 0);
    EXPECT_EQ(p.value(QStringLiteral("ID_PAIS")).toInt(), 1);
    EXPECT_EQ(p.value(QStringLiteral("ID_USUARIO")).toInt(), 6);
    EXPECT_EQ(p.value(QStringLiteral("ID_MUNICIPIO")).toInt(), seed::kLauroDeFreitas);

    const db::Row h = x.cabecalho(r.Movimentacao_ID);
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(texto(h, "LA_ESPECIE"), QStringLiteral("NFS"));
    EXPECT_EQ(texto(h, "LA_SERIE"), QStringLiteral("A"));
    // The type "0" and the issuer flag "1" are the values that valoresTipo gives for a taken
    // service, which a test further down checks directly.
    EXPECT_EQ(texto(h, "LA_TIPO"), QStringLiteral("0"));
    EXPECT_EQ(texto(h, "LA_IND_EMITENTE"), QStringLiteral("1"));
    EXPECT_EQ(texto(h, "LA_TIPO_NOTA"), QStringLiteral("12"));
    // This is the situation of ISS withheld, and the total below still carries the 50 of the note.
    // The rules that lead to each letter are tried case by case in the next test.
    EXPECT_EQ(texto(h, "LA_SITUACAO"), QStringLiteral("R"));
    EXPECT_EQ(dinheiro(h, "LA_TOT_ISS"), money("50"));
    EXPECT_EQ(dinheiro(h, "LA_VALOR_CONTABIL"), money("1000"));
    EXPECT_EQ(texto(h, "LA_CHAVE_NFE"), QStringLiteral("S2TOMADO"));
    EXPECT_EQ(h.value(QStringLiteral("ID_CUSTO")).toInt(), 1);
    EXPECT_EQ(h.value(QStringLiteral("ID_CONFIGURACAO_SERVICO")).toInt(), seed::kServiceConfiguration);
    EXPECT_EQ(texto(h, "LA_IMPORTACAO"), QStringLiteral("S"));
    EXPECT_EQ(h.value(QStringLiteral("LA_NOTA_FISCAL_INICIAL")).toInt(), 321);
    EXPECT_EQ(h.value(QStringLiteral("LA_SAIDA")).toDate(), QDate(2026, 3, 10));
    EXPECT_EQ(h.value(QStringLiteral("ID_REPRESENTANTE")).toInt(), r.Representante_ID);
    EXPECT_TRUE(h.value(QStringLiteral("LA_DATA_RETENCAO")).isNull());
    EXPECT_TRUE(h.value(QStringLiteral("LA_MOTIVO_CANC")).isNull());

    const std::vector<db::Row> l = x.linhas(r.Movimentacao_ID);
    // The note has no federal withholding to post, so tax 12 is its single line: 1000 at 5 percent
    // is 50.
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].value(QStringLiteral("ID_IMPOSTO")).toInt(), 12);
    EXPECT_EQ(dinheiro(l[0], "IT_VALOR_BASE"), money("1000"));
    EXPECT_EQ(dinheiro(l[0], "IT_ALIQUOTA"), money("5"));
    EXPECT_EQ(dinheiro(l[0], "IT_VALOR_IMPOSTO"), money("50"));
    EXPECT_EQ(dinheiro(l[0], "IT_VALOR_CONTABIL"), money("1000"));

    const std::vector<db::Row> pc = x.pis(r.Movimentacao_ID);
    ASSERT_EQ(pc.size(), 1u);
    // The contributions are worked out on the base of 1000: 0.65 percent gives 6.50 and 3 percent
    // gives 30.
    EXPECT_EQ(dinheiro(pc[0], "IT_ALIQ_PIS"), money("0.65"));
    EXPECT_EQ(dinheiro(pc[0], "IT_VALOR_PIS"), money("6.50"));
    EXPECT_EQ(dinheiro(pc[0], "IT_ALIQ_COFINS"), money("3"));
    EXPECT_EQ(dinheiro(pc[0], "IT_VALOR_COFINS"), money("30"));
    EXPECT_EQ(dinheiro(pc[0], "IT_BASE_PIS"), money("1000"));
    EXPECT_EQ(dinheiro(pc[0], "IT_BASE_COFINS"), money("1000"));
    EXPECT_EQ(pc[0].value(QStringLiteral("ID_PRODUTO")).toInt(), seed::kServiceProduct);
    // A taken service gets no instalment row. The provided ones in the next test get one, unless
    // the note is cancelled.
    EXPECT_TRUE(x.parcelas(r.Movimentacao_ID).empty());
    EXPECT_TRUE(x.engine->log().ler().isEmpty());

    // The key lookup is an index lookup.
    EXPECT_TRUE(x.c.indexExists(QStringLiteral("XIE5LANCAMENTO_SERVICO_ENT")));
    EXPECT_TRUE(x.c.indexExists(QStringLiteral("XIE5LANCAMENTO_SERVICO")));

    // A second run adds no row and leaves the log empty.
    const int antes = x.totalLinhas();
    // This time the engine reads the file itself.
    x.iniciar(TTipoImportacao::tpTomadorServico);
    // Serializa_Notas_Servico reads the path in ArquivoXML and fills the engine's own list of
    // notes, from which importarNota then takes one by index.
    x.engine->ArquivoXML = test::testDataPath(QStringLiteral("import/trindle_s2.xml"));
    x.engine->Serializa_Notas_Servico();
    ASSERT_EQ(x.engine->getNotas_Count(), 1);
    EXPECT_TRUE(x.engine->LogErros.isEmpty());
    // The engine is new, so it can know the note only from the posted header. A key lookup on the
    // wrong table would post it a second time.
    EXPECT_EQ(x.engine->importarNota(0).situacao, ResultadoNota::Situacao::JaImportada);
    EXPECT_EQ(x.engine->Chave_NFSe, QStringLiteral("S2TOMADO"));
    x.engine->LimpaNotasNFSe();
    EXPECT_EQ(x.engine->getNotas_Count(), 0);
    x.c.commitIfActive();
    // The total includes parties and municipalities, so it also shows that the provider created by
    // the first run was not inserted again.
    EXPECT_EQ(x.totalLinhas(), antes);
    EXPECT_TRUE(x.engine->log().ler().isEmpty());
    EXPECT_TRUE(x.engine->LogErros.isEmpty());
}

// Each case changes one basic note of 1000 with 5 percent ISS and states the whole posting
// expected from it. The cases show the order of the situation rule: C for a cancelled note, R for
// ISS withheld, L for an unwithheld note of a Simples Nacional company, and P for the rest.
TEST(MovimentacaoServico, RulesOfTheHeaderAndTheLines)
{
    struct Linha {
        int imposto;
        const char* base;
        const char* aliquota;
        const char* valor;
        const char* isentas;
        const char* outras;
        const char* contabil;
    };
    struct Caso {
        const char* nome;
        TTipoImportacao tipo;
        // The user's answer on Simples Nacional, which counts only when the note does not say "1"
        // or "2". An empty field with a true answer becomes "1" and situation L. An unknown "S"
        // with a false answer becomes "2" and situation P.
        bool optanteUsuario;
        // Applied after the parties are swapped for a taken service, so it works on the note in
        // its final shape.
        std::function<void(nfse::TNFSe&)> ajuste;
        const char* situacao;
        const char* totIss;
        const char* totOutro;
        const char* valorContabil;
        // Expected in both header columns, LA_BASE_PIS and LA_BASE_COFINS. It is 0 in situations R
        // and L although the PIS/COFINS row is still written with 6.5 and 30, so the two must not
        // be derived from one another.
        const char* basePis;
        // Listed in the order of Execucao::linhas, by tax and then rate, since the comparison goes
        // by position.
        std::vector<Linha> linhas;
        int pisCofins;  // rows
        // These two are null in the cancelled case, which has no PIS/COFINS row. They are read
        // only when pisCofins is not zero.
        const char* pisValor;
        const char* cofinsValor;
        int parcelas;
        // Importing writes the settled answer back into the caller's note, so the note itself is
        // checked after the call.
        const char* optanteNota;  // after the rule
    };
    // An expected line reads tax, base, rate, tax value, exempt, other, accounting value. When no
    // ISS is due the 1000 moves out of the base: to "other" in situation L or with zero ISS, and
    // to "exempt" for item 00.00.
    const Caso casos[] = {
        {"SIM da retencao da R", TTipoImportacao::tpPrestadorServico, false,
         [](nfse::TNFSe& n) {
             n.OptanteSimplesNacional = QStringLiteral("1");
             n.ISS_Retido = QStringLiteral("1");
             n.Tipo_ISS_Retido = QStringLiteral("SIM");
             // The withheld amount differs from the 50 of ValorISS to show which one goes where:
             // the header total takes 48, while the line of tax 12 keeps 50.
             n.ValorISS_Retido = money("48");
         },
         "R", "48", "0", "1000", "0", {{12, "1000", "5", "50", "0", "0", "1000"}}, 1, "6.5", "30", 1, "1"},
        {"optante vazio com resposta sim da L", TTipoImportacao::tpPrestadorServico, true,
         [](nfse::TNFSe& n) { n.OptanteSimplesNacional.clear(); }, "L", "0", "0", "1000", "0",
         {{12, "0", "5", "0", "0", "1000", "1000"}}, 1, "6.5", "30", 1, "1"},
        {"optante desconhecido vale vazio", TTipoImportacao::tpPrestadorServico, false,
         [](nfse::TNFSe& n) { n.OptanteSimplesNacional = QStringLiteral("S"); }, "P", "50", "0", "1000", "1000",
         {{12, "1000", "5", "50", "0", "0", "1000"}}, 1, "6.5", "30", 1, "2"},
        {"cancelada", TTipoImportacao::tpPrestadorServico, false,
         [](nfse::TNFSe& n) {
             n.Cancelamento = true;
             // Amounts that would be worth posting are set on purpose. Cancellation must still
             // leave one line of tax 12 with zeros, no line for these two, no PIS/COFINS row and
             // no instalment.
             n.ValorPIS = money("6.5");
             n.ValorIR = money("15");
         },
         "C", "0", "0", "0", "0", {{12, "0", "0", "0", "0", "0", "0"}}, 0, nullptr, nullptr, 0, "2"},
        {"item 00.00 de Salvador isento", TTipoImportacao::tpPrestadorServico, false,
         [](nfse::TNFSe& n) {
             n.ValorISS = n.ValorISS_Retido = Currency();
             n.Servicos[0].ValorISS = n.Servicos[0].ValorISS_Retido = Currency();
             // With this item under the Salvador layout the line loses its base, rate and
             // accounting value, and 1000 goes to the exempt column. The header still shows 1000
             // and the situation remains P.
             n.Servicos[0].Servico_ID = QStringLiteral("00.00");
         },
         "P", "0", "0", "1000", "1000", {{12, "0", "0", "0", "1000", "0", "0"}}, 1, "6.5", "30", 1, "2"},
        {"sem ISS e sem aliquota na nota", TTipoImportacao::tpTomadorServico, false,
         [](nfse::TNFSe& n) {
             // The rate is cleared on the note but stays 5 on the service line, and 5 is what the
             // tax line must show. With no ISS, its base is 0 and the 1000 goes to "other".
             n.ValorISS = n.ValorISS_Retido = n.Aliquota = Currency();
             n.Servicos[0].ValorISS = n.Servicos[0].ValorISS_Retido = Currency();
         },
         "P", "0", "0", "1000", "1000", {{12, "0", "5", "0", "0", "1000", "1000"}}, 1, "6.5", "30", 0, "2"},
        {"outras retencoes quando nao ha outras", TTipoImportacao::tpPrestadorServico, false,
         [](nfse::TNFSe& n) { n.ValorOutrasRetencoes = money("12.34"); }, "P", "50", "12.34", "1000", "1000",
         {{12, "1000", "5", "50", "0", "0", "1000"}}, 1, "6.5", "30", 1, "2"},
        {"outras vencem as retencoes", TTipoImportacao::tpPrestadorServico, false,
         [](nfse::TNFSe& n) {
             n.ValorOutrasRetencoes = money("12.34");
             // The header has one column for both amounts. The total of others wins when present,
             // giving 7. In the case before, where it is absent, the other withholdings of 12.34
             // are used.
             n.ValorTotalOutras = money("7");
         },
         "P", "50", "7", "1000", "1000", {{12, "1000", "5", "50", "0", "0", "1000"}}, 1, "6.5", "30", 1, "2"},
        {"retencoes federais", TTipoImportacao::tpTomadorServico, false,
         [](nfse::TNFSe& n) {
             nfse::TServicoNFSe& s = n.Servicos[0];
             s.ValorINSS = money("110");
             // This amount joins the ISS of the service in the line of tax 12, giving 50 + 50 =
             // 100, while the header's ISS total remains 50.
             s.ValorIssqn = money("50");
             s.ValorIR = money("15");
             s.ValorPIS = money("6.5");
             s.ValorCofins = money("30");
             // Each federal amount becomes a line of its own tax with the note's base, such as 10
             // on 1000 at 1 percent. The accounting value stands only in the line of tax 12, so
             // adding up that column does not count the note several times.
             s.ValorCSLL = money("10");
         },
         "P", "50", "0", "1000", "1000",
         {{2, "1000", "3", "30", "0", "0", "0"},
          {3, "1000", "1", "10", "0", "0", "0"},
          {10, "1000", "1.5", "15", "0", "0", "0"},
          {12, "1000", "5", "100", "0", "0", "1000"},
          {13, "1000", "0.65", "6.5", "0", "0", "0"},
          {20, "1000", "11", "110", "0", "0", "0"}},
         1, "6.5", "30", 0, "2"},
        {"duas linhas de servico", TTipoImportacao::tpPrestadorServico, false,
         [](nfse::TNFSe& n) {
             // Two rates give two lines of tax 12: 400 at 2 percent is 8, and 600 at 5 percent is
             // 30. Both carry the note's base of 1000, and the service's own value appears as the
             // accounting value.
             n.Servicos = {linhaServico("600", "30"), linhaServico("400", "8", "2")};
             // PIS is withheld on the first service alone, so its line has that service's base:
             // 0.65 percent of 600 is 3.9.
             n.Servicos[0].ValorPIS = money("3.9");
             // The header total comes from the note, so it is brought in line with the services:
             // 30 + 8 = 38.
             n.ValorISS = money("38");
         },
         "P", "38", "0", "1000", "1000",
         {{12, "1000", "2", "8", "0", "0", "400"}, {12, "1000", "5", "30", "0", "0", "600"}, {13, "600", "0.65", "3.9", "0", "0", "0"}},
         1, "6.5", "30", 1, "2"},
        // Lines of one tax and rate are one line whose base is the note's
        // once, not once per service line.
        {"duas linhas da mesma aliquota", TTipoImportacao::tpPrestadorServico, false,
         [](nfse::TNFSe& n) {
             n.Servicos = {linhaServico("600", "30"), linhaServico("400", "20")};
             n.Servicos[0].ValorINSS = money("66");
             // The two INSS amounts merge as the ISS does: 66 + 44 = 110, which is 11 percent of
             // the single base of 1000.
             n.Servicos[1].ValorINSS = money("44");
         },
         "P", "50", "0", "1000", "1000", {{12, "1000", "5", "50", "0", "0", "1000"}, {20, "1000", "11", "110", "0", "0", "0"}},
         1, "6.5", "30", 1, "2"},
        {"duas linhas retidas da mesma aliquota", TTipoImportacao::tpTomadorServico, false,
         [](nfse::TNFSe& n) {
             // The flag alone does not make the situation R: Tipo_ISS_Retido still says NÃO, and P
             // is expected.
             n.ISS_Retido = QStringLiteral("1");
             n.Servicos = {linhaServico("600", "30"), linhaServico("400", "20")};
             // Only the second service has this amount, and the merged line must add it once: 30 +
             // 20 + 20 = 70.
             n.Servicos[1].ValorIssqn = money("20");
         },
         "P", "50", "0", "1000", "1000", {{12, "1000", "5", "70", "0", "0", "1000"}}, 1, "6.5", "30", 0, "2"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A seeded database for every case, because all of them use the same number and key and
        // would otherwise be skipped as already imported.
        Execucao x(caso.tipo);
        x.iniciar(caso.tipo, caso.optanteUsuario);
        nfse::TNFSe n = notaPrestada(700, QStringLiteral("CHAVE700"));
        // Makes the branch the taker and the supplier the provider. Only the CNPJ values change
        // sides, so the provider's municipality and state are set next.
        if (caso.tipo == TTipoImportacao::tpTomadorServico) std::swap(n.PrestadorServico.CPF_CNPJ, n.TomadorServico.CPF_CNPJ);
        if (caso.tipo == TTipoImportacao::tpTomadorServico) {
            n.PrestadorServico.Municipio_ID = seed::kSalvador;
            n.PrestadorServico.UF = QStringLiteral("BA");
        }
        caso.ajuste(n);
        const ResultadoNota r = x.engine->importarNota(n);
        ASSERT_EQ(r.situacao, ResultadoNota::Situacao::Gravada) << r.mensagem.toStdString();
        EXPECT_EQ(n.OptanteSimplesNacional, QString::fromLatin1(caso.optanteNota));
        // The situation is also left in the caller's note, and it must agree with the letter
        // stored in the header.
        EXPECT_EQ(n.SituacaodaNota, QString::fromLatin1(caso.situacao));
        const db::Row h = x.cabecalho(r.Movimentacao_ID);
        EXPECT_EQ(texto(h, "LA_SITUACAO"), QString::fromLatin1(caso.situacao));
        EXPECT_EQ(dinheiro(h, "LA_TOT_ISS"), money(caso.totIss));
        EXPECT_EQ(dinheiro(h, "LA_TOT_OUTRO"), money(caso.totOutro));
        EXPECT_EQ(dinheiro(h, "LA_VALOR_CONTABIL"), money(caso.valorContabil));
        EXPECT_EQ(dinheiro(h, "LA_BASE_PIS"), money(caso.basePis));
        EXPECT_EQ(dinheiro(h, "LA_BASE_COFINS"), money(caso.basePis));
        const std::vector<db::Row> l = x.linhas(r.Movimentacao_ID);
        // A fatal check, because the loop below indexes the expected lines with the position of
        // the posted ones.
        ASSERT_EQ(l.size(), caso.linhas.size());
        for (size_t i = 0; i < l.size(); ++i) {
            SCOPED_TRACE(i);
            const Linha& e = caso.linhas[i];
            EXPECT_EQ(l[i].value(QStringLiteral("ID_IMPOSTO")).toInt(), e.imposto);
            EXPECT_EQ(dinheiro(l[i], "IT_VALOR_BASE"), money(e.base));
            EXPECT_EQ(dinheiro(l[i], "IT_ALIQUOTA"), money(e.aliquota));
            EXPECT_EQ(dinheiro(l[i], "IT_VALOR_IMPOSTO"), money(e.valor));
            EXPECT_EQ(dinheiro(l[i], "IT_VALOR_ISENTAS"), money(e.isentas));
            EXPECT_EQ(dinheiro(l[i], "IT_VALOR_OUTRAS"), money(e.outras));
            EXPECT_EQ(dinheiro(l[i], "IT_VALOR_CONTABIL"), money(e.contabil));
        }
        const std::vector<db::Row> pc = x.pis(r.Movimentacao_ID);
        ASSERT_EQ(static_cast<int>(pc.size()), caso.pisCofins);
        if (caso.pisCofins) {
            // The row carries the full value of the note in every case that has one, even where
            // the header's PIS base is 0.
            EXPECT_EQ(dinheiro(pc[0], "IT_VALOR"), money("1000"));
            EXPECT_EQ(dinheiro(pc[0], "IT_VALOR_PIS"), money(caso.pisValor));
            EXPECT_EQ(dinheiro(pc[0], "IT_VALOR_COFINS"), money(caso.cofinsValor));
            EXPECT_EQ(texto(pc[0], "IT_SITUACAO_TRIB_PIS"), QStringLiteral("01"));
            EXPECT_EQ(texto(pc[0], "IT_SITUACAO_TRIB_COFINS"), QStringLiteral("01"));
        }
        const std::vector<db::Row> parcelas = x.parcelas(r.Movimentacao_ID);
        ASSERT_EQ(static_cast<int>(parcelas.size()), caso.parcelas);
        if (caso.parcelas) {
            EXPECT_EQ(dinheiro(parcelas[0], "PR_VALOR"), money("1000"));
            // The instalment is dated with the day of issue, 10 March, and not with the run date
            // of 15 March.
            EXPECT_EQ(parcelas[0].value(QStringLiteral("PR_PAGAMENTO")).toDate(), QDate(2026, 3, 10));
        }
        EXPECT_TRUE(x.engine->log().ler().isEmpty());
    }
}

// A note that fails validation must return its error, add no row, and leave the same block of text
// in the log file and in LogErros.
TEST(MovimentacaoServico, BadNotesAreLoggedAndNotPosted)
{
    struct Caso {
        const char* nome;
        std::function<void(nfse::TNFSe&)> ajuste;
        // Serves both as the expected message of the result and as the title inside the logged
        // block.
        const char* titulo;
        // The date as the log prints it, day first, or empty when the note has none.
        const char* dataSaida;
    };
    const Caso casos[] = {
        {"sem data de emissao", [](nfse::TNFSe& n) { n.DataEmissao = QDate(); }, "Data de emissão não informada", ""},
        {"ISS negativo",
         [](nfse::TNFSe& n) {
             n.Servicos.push_back(linhaServico("100", "0"));
             // The negative amount sits on the second service, after a valid one, so checking only
             // the first would miss it. The expected title names the item of the service, 17.19.
             n.Servicos[1].ValorISS = money("-5");
         },
         "Valor do ISS negativo no serviço 17.19", "10/03/2026"},
        {"ISS negativo na nota", [](nfse::TNFSe& n) { n.ValorISS = money("-50"); }, "Valor do ISS negativo na nota",
         "10/03/2026"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Execucao x(TTipoImportacao::tpPrestadorServico);
        x.iniciar(TTipoImportacao::tpPrestadorServico);
        // Counted after the run has started, so any difference comes from the note alone.
        const int antes = x.totalLinhas();
        nfse::TNFSe n = notaPrestada(800, QStringLiteral("CHAVE800"));
        caso.ajuste(n);
        const ResultadoNota r = x.engine->importarNota(n);
        EXPECT_EQ(r.situacao, ResultadoNota::Situacao::Erro);
        EXPECT_EQ(r.mensagem, QString::fromUtf8(caso.titulo));
        EXPECT_EQ(x.totalLinhas(), antes);
        // The block names the party by its id even though nothing is posted. The date line is
        // trimmed so that a missing date leaves it ending at the colon, and the block closes with
        // a line of 69 spaces.
        const QStringList esperado = {
            QStringLiteral("====< Erros no Cadastro do Lancamento Abaixo >==="),
            QStringLiteral("====< Título do Erro >===:") + QString::fromUtf8(caso.titulo),
            QStringLiteral("Numero NFSe      : 800"),
            QStringLiteral("Chave NFSe       : CHAVE800"),
            QStringLiteral("Empresa_ID       : 2"),
            QStringLiteral("Filial_ID        : 1"),
            QStringLiteral("Representante_ID : 2"),
            QStringLiteral("Nota Fiscal      : 800"),
            QStringLiteral("Especie          : NFS"),
            QStringLiteral("Serie            : A"),
            (QStringLiteral("Data Saida       : ") + QString::fromLatin1(caso.dataSaida)).trimmed(),
            QString(69, u' '),
        };
        EXPECT_EQ(x.engine->log().ler(), esperado);
        EXPECT_EQ(x.engine->LogErros, esperado);
    }
}

// A database error in the middle of a posting must undo that note alone. The run then goes on in
// the same engine and posts the next note, which uses the same new party and municipality.
TEST(MovimentacaoServico, FailureOnTheSecondTaxLineLeavesNothingOfThatNoteAndTheNextIsWritten)
{
    Execucao x(TTipoImportacao::tpPrestadorServico);
    x.c.executeRaw(QStringLiteral("CREATE EXCEPTION E_TESTE_LINHA 'linha recusada pelo teste'"));
    // The trigger refuses one exact combination, tax 13 with 6.66, so the error strikes after the
    // party and header work has begun and other postings pass. The exception it raises has to be
    // created first.
    x.c.executeRaw(QStringLiteral(
        "CREATE TRIGGER T_TESTE_LINHA FOR ITEM_LANCAMENTO_SERVICO BEFORE INSERT AS BEGIN "
        "IF (NEW.ID_IMPOSTO = 13 AND NEW.IT_VALOR_IMPOSTO = 6.66) THEN EXCEPTION E_TESTE_LINHA; END"));
    x.iniciar(TTipoImportacao::tpPrestadorServico);
    const int antes = x.totalLinhas();

    // A new party and a new municipality, so that the unit holds them too.
    nfse::TNFSe falha = notaPrestada(900, QStringLiteral("CHAVE900"));
    falha.TomadorServico.CPF_CNPJ = QStringLiteral("45723174000110");
    falha.TomadorServico.Municipio_ID = 2999992;
    // This amount produces the line of tax 13 that the trigger refuses.
    falha.Servicos[0].ValorPIS = money("6.66");
    const ResultadoNota r1 = x.engine->importarNota(falha);
    EXPECT_EQ(r1.situacao, ResultadoNota::Situacao::Erro);
    EXPECT_TRUE(r1.mensagem.contains(QStringLiteral("linha recusada pelo teste"))) << r1.mensagem.toStdString();
    // The sum covers the party and the municipality as well, so it shows that they went away
    // together with the header and the first tax line.
    EXPECT_EQ(x.totalLinhas(), antes);
    EXPECT_EQ(x.engine->log().ler().count(QStringLiteral("====< Erros no Cadastro do Lancamento Abaixo >===")), 1);

    nfse::TNFSe boa = notaPrestada(901, QStringLiteral("CHAVE901"));
    // The same new party and municipality as in the failed note. If the engine still remembered
    // ids from the undone work, it would skip the inserts and refer to rows that do not exist.
    boa.TomadorServico.CPF_CNPJ = QStringLiteral("45723174000110");
    boa.TomadorServico.Municipio_ID = 2999992;
    const ResultadoNota r2 = x.engine->importarNota(boa);
    ASSERT_EQ(r2.situacao, ResultadoNota::Situacao::Gravada) << r2.mensagem.toStdString();
    // Commits what the whole run left, so the queries below would also find remains of the failed
    // note if its undo had been incomplete.
    x.c.commitIfActive();
    EXPECT_FALSE(x.cabecalho(r2.Movimentacao_ID).isEmpty());
    // Without a PIS amount this note has tax 12 alone, and the trigger has nothing to refuse.
    EXPECT_EQ(x.linhas(r2.Movimentacao_ID).size(), 1u);
    // The municipality the failed note had inserted is inserted again: the
    // run's lookups dropped it with the note.
    EXPECT_EQ(x.c.selectOne(QStringLiteral("select count(*) from municipio where id_municipio = 2999992")).at(0).toInt(), 1);
    EXPECT_EQ(x.c.selectOne(QStringLiteral("select count(*) from representante where re_cgc = '45723174000110'")).at(0).toInt(), 1);
    EXPECT_EQ(x.c.selectOne(QStringLiteral("select count(*) from lancamento_servico where la_chave_nfe = 'CHAVE900'")).at(0).toInt(), 0);
}

// When a note has no key, its number, series, party and kind decide whether it was already posted.
TEST(MovimentacaoServico, NoteWithoutKeyIsKnownByNumberSeriesPartyAndKind)
{
    Execucao x(TTipoImportacao::tpPrestadorServico);
    x.iniciar(TTipoImportacao::tpPrestadorServico);
    nfse::TNFSe a = notaPrestada(1000, QString());
    nfse::TNFSe b = notaPrestada(1001, QString());
    // A key of blanks counts as no key, so this note must be recognised as the first one, number
    // 1000 of series A.
    nfse::TNFSe a2 = notaPrestada(1000, QStringLiteral("  "));
    EXPECT_EQ(x.engine->importarNota(a).situacao, ResultadoNota::Situacao::Gravada);
    EXPECT_EQ(x.engine->importarNota(b).situacao, ResultadoNota::Situacao::Gravada);
    EXPECT_EQ(x.engine->importarNota(a2).situacao, ResultadoNota::Situacao::JaImportada);
    nfse::TNFSe outraSerie = notaPrestada(1000, QString());
    outraSerie.Serie = QStringLiteral("B");
    EXPECT_EQ(x.engine->importarNota(outraSerie).situacao, ResultadoNota::Situacao::Gravada);
    // Three remain: 1000 and 1001 in series A, and 1000 in series B.
    EXPECT_EQ(x.contar(QStringLiteral("lancamento_servico")), 3);
}

// The first two notes may prepare what they need, and the third must add nothing to the counter.
// The numbers and keys all differ, so that each note runs the full posting instead of stopping at
// the duplicate check.
TEST(MovimentacaoServico, StatementsArePreparedOncePerRun)
{
    Execucao x(TTipoImportacao::tpPrestadorServico);
    x.iniciar(TTipoImportacao::tpPrestadorServico);
    nfse::TNFSe n1 = notaPrestada(1100, QStringLiteral("K1100"));
    nfse::TNFSe n2 = notaPrestada(1101, QStringLiteral("K1101"));
    nfse::TNFSe n3 = notaPrestada(1102, QStringLiteral("K1102"));
    ASSERT_EQ(x.engine->importarNota(n1).situacao, ResultadoNota::Situacao::Gravada);
    ASSERT_EQ(x.engine->importarNota(n2).situacao, ResultadoNota::Situacao::Gravada);
    const long preparados = x.c.counters().prepares;
    ASSERT_EQ(x.engine->importarNota(n3).situacao, ResultadoNota::Situacao::Gravada);
    // Nothing: the note's savepoint and its release are kept prepared too,
    // like every statement of the posting.
    EXPECT_EQ(x.c.counters().prepares, preparados);
}

// The import and the stored procedure write to the same table, so an id taken by one must not be
// handed out again by the other.
TEST(MovimentacaoServico, KelvanePostingAfterTheImportDoesNotCollide)
{
    Execucao x(TTipoImportacao::tpTomadorServico);
    x.iniciar(TTipoImportacao::tpTomadorServico);
    nfse::TNFSe n = notaPrestada(1200, QStringLiteral("K1200"));
    std::swap(n.PrestadorServico.CPF_CNPJ, n.TomadorServico.CPF_CNPJ);
    n.PrestadorServico.Municipio_ID = seed::kSalvador;
    n.PrestadorServico.UF = QStringLiteral("BA");
    const ResultadoNota r = x.engine->importarNota(n);
    ASSERT_EQ(r.situacao, ResultadoNota::Situacao::Gravada) << r.mensagem.toStdString();
    // The imported posting is committed before the procedure runs, as it would be when another
    // program saves afterwards.
    x.c.commitIfActive();
    // Kelvane saves a service taken by the posting generator.
    const db::Row k = x.c.executeProcedure(QStringLiteral("SP_INSERT_LANCAMENTO_SERVICO_EN"),
                                           {{QStringLiteral("PID_EMPRESA"), 2},
                                            {QStringLiteral("PID_FILIAL"), 1},
                                            {QStringLiteral("PID_LANCAMENTO"), 0},
                                            {QStringLiteral("PLA_NOTA_FISCAL_INICIAL"), 55},
                                            {QStringLiteral("PLA_NOTA_FISCAL_FINAL"), 55},
                                            {QStringLiteral("PLA_ESPECIE"), "NFS"},
                                            {QStringLiteral("PLA_SERIE"), "U"},
                                            {QStringLiteral("PID_REPRESENTANTE"), seed::kSupplier},
                                            {QStringLiteral("PLA_SAIDA"), QDate(2026, 3, 12)},
                                            {QStringLiteral("PLA_VALOR_CONTABIL"), money("10")},
                                            {QStringLiteral("PLA_TIPO"), "0"},
                                            {QStringLiteral("PID_USUARIO"), 2},
                                            {QStringLiteral("PLA_TOT_ISS"), money("0")},
                                            {QStringLiteral("PLA_TOT_IRPF"), money("0")},
                                            {QStringLiteral("PLA_TOT_OUTRO"), money("0")},
                                            {QStringLiteral("PID_CUSTO"), 1},
                                            {QStringLiteral("PID_CONFIGURACAO_SERVICO"), 1}});
    // The procedure was called with id 0 and returns the id it chose. Had the import picked its id
    // without advancing the generator, the two could be equal.
    EXPECT_NE(k.value(QStringLiteral("RID_LANCAMENTO")).toInt(), r.Movimentacao_ID);
    EXPECT_EQ(x.contar(QStringLiteral("lancamento_servico_ent")), 2);
}

// Checks what a run needs before any note is read. Each block has its own database, so the
// configuration deleted in the second does not affect the first.
TEST(MovimentacaoServico, RunRefusesToStartWithoutCostCentreOrServiceConfiguration)
{
    {
        Execucao x(TTipoImportacao::tpPrestadorServico);
        // The engine is built directly and not by iniciar, so the test decides when
        // iniciarExecucao is called and can catch its error.
        TTrindle t(x.c.transaction(), x.pasta);
        t.Empresa.Empresa_ID = seed::kCompany;
        t.CentroCusto_ID = 0;  // none chosen: cost centre 1, which the seed has
        EXPECT_NO_THROW(t.iniciarExecucao());
        EXPECT_EQ(t.contexto().CentroCusto_ID, 1);
        EXPECT_EQ(t.contexto().ConfiguracaoServico_ID, 1);
        t.CentroCusto_ID = 7;
        // The error is caught by hand because its text matters too. ADD_FAILURE reports the case
        // in which nothing was thrown.
        try {
            t.iniciarExecucao();
            ADD_FAILURE() << "cost centre 7 does not exist";
        } catch (const db::Error& e) {
            // The message shows the cost centre padded to four digits, so 7 appears as "0007".
            EXPECT_EQ(e.message(), QStringLiteral("Centro de Custo não cadastrado: \"0007\" !!!"));
        }
        // The company's regime can still be read after the refused start.
        EXPECT_EQ(t.getRegimeEmpresa(), TTipoRegime::trRegimeNormal);
    }
    {
        Execucao x(TTipoImportacao::tpPrestadorServico);
        // Removes the one thing the run needs from this table. No cost centre is chosen in this
        // block, so the error must be about the configuration.
        x.c.execute(QStringLiteral("delete from configuracao_servico where id_empresa = 2"));
        TTrindle t(x.c.transaction(), x.pasta);
        t.Empresa.Empresa_ID = seed::kCompany;
        try {
            t.iniciarExecucao();
            ADD_FAILURE() << "the company has no service configuration";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Sem configuração para serviço! Inclua uma configuração no sistema."));
        }
    }
}

// One engine may serve several runs of different kinds. Whatever it prepared for taken services
// must not be used again for provided ones.
TEST(MovimentacaoServico, EngineKeptFromRunToRunWritesEachRunsKind)
{
    Execucao x(TTipoImportacao::tpTomadorServico);
    x.iniciar(TTipoImportacao::tpTomadorServico);
    TTrindle& t = *x.engine;
    nfse::TNFSe tomada = notaPrestada(1300, QStringLiteral("K1300"));
    std::swap(tomada.PrestadorServico.CPF_CNPJ, tomada.TomadorServico.CPF_CNPJ);
    tomada.PrestadorServico.Municipio_ID = seed::kSalvador;
    tomada.PrestadorServico.UF = QStringLiteral("BA");
    ASSERT_EQ(t.importarNota(tomada).situacao, ResultadoNota::Situacao::Gravada);

    t.TipoNota = TTipoImportacao::tpPrestadorServico;
    // The new kind takes effect with this call, which has to be repeated for each run. The next
    // note is then checked and written in the tables of services provided.
    t.iniciarExecucao();
    nfse::TNFSe prestada = notaPrestada(1301, QStringLiteral("K1301"));
    ASSERT_EQ(t.importarNota(prestada).situacao, ResultadoNota::Situacao::Gravada);
    EXPECT_EQ(x.contar(QStringLiteral("lancamento_servico_ent")), 1);
    EXPECT_EQ(x.contar(QStringLiteral("lancamento_servico")), 1);
}

// The engine has no writer of its own for tpNotasSaida. It refuses to start until one is set, and
// then works through the three calls of that writer.
TEST(MovimentacaoServico, AnotherKindRunsOnlyWithAWriterOfItsOwn)
{
    // The engine owns the writer once it is handed over, so the results go through pointers to
    // variables of the test, which must outlive the run.
    struct Escritor : EscritorMovimentacao {
        int* gravadas;
        TTipoImportacao* tipo;
        Escritor(int* g, TTipoImportacao* t) : gravadas(g), tipo(t) {}
        void iniciar(const ContextoMovimentacao& c) override { *tipo = c.TipoNota; }
        // Answering that the note is not there yet makes the engine go on to gravar for every
        // note.
        bool getChave_NFSe(const nfse::TNFSe&, int) override { return false; }
        // The count after adding one doubles as the id of the posting, so the first note gets 1
        // and no id is 0.
        int gravar(nfse::TNFSe&, int) override { return ++*gravadas; }
    };
    Execucao x(TTipoImportacao::tpNotasSaida);
    TTrindle t(x.c.transaction(), x.pasta);
    t.TipoNota = TTipoImportacao::tpNotasSaida;
    t.Empresa.Empresa_ID = seed::kCompany;
    t.Empresa.Filial_ID = seed::kBranch;
    try {
        t.iniciarExecucao();
        ADD_FAILURE() << "no writer of NFCom exits was given";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Tipo de importação não disponível nesta versão do programa"));
    }
    int gravadas = 0;
    // Starts with a different kind, so the check below passes only if iniciar was really called
    // with the context of this run.
    TTipoImportacao visto = TTipoImportacao::tpTomadorServico;
    // The same engine that has just refused is used again, which shows that a failed start does
    // not spoil a later one.
    t.setEscritor(std::make_unique<Escritor>(&gravadas, &visto));
    t.iniciarExecucao();
    EXPECT_EQ(visto, TTipoImportacao::tpNotasSaida);
    nfse::TNFSe n = notaPrestada(1400, QStringLiteral("K1400"));
    const ResultadoNota r = t.importarNota(n);
    EXPECT_EQ(r.situacao, ResultadoNota::Situacao::Gravada);
    EXPECT_EQ(r.Representante_ID, seed::kSupplier);  // the taker of an NFCom
    EXPECT_EQ(gravadas, 1);
}

TEST(MovimentacaoServico, KindValuesOfTakenAndOtherKinds)
{
    // The taken service is the odd one out, and the other two kinds share their values. The first
    // digit of the fiscal code tells the direction: 1 for entries and 5 for exits within the
    // state.
    const struct {
        TTipoImportacao tipo;
        const char* indEmitente;
        const char* tipoLancamento;
        const char* codigoFiscal;
    } casos[] = {
        {TTipoImportacao::tpTomadorServico, "1", "0", "1.933"},
        {TTipoImportacao::tpPrestadorServico, "0", "1", "5.933"},
        {TTipoImportacao::tpNotasSaida, "0", "1", "5.933"},
    };
    for (const auto& c : casos) {
        // Puts the number of the kind in the failure message, since the checks are the same for
        // all rows.
        SCOPED_TRACE(static_cast<int>(c.tipo));
        const ValoresTipo v = valoresTipo(c.tipo);
        EXPECT_EQ(v.indEmitente, QString::fromLatin1(c.indEmitente));
        EXPECT_EQ(v.tipo, QString::fromLatin1(c.tipoLancamento));
        EXPECT_EQ(v.codigoFiscal, QString::fromLatin1(c.codigoFiscal));
    }
}

// The need for a registered cost centre and a service configuration depends on both the system and
// the kind of note. Three starts are tried: services in another system, exits in the fiscal
// database, and services in the fiscal database.
TEST(MovimentacaoServico, OnlyFiscalServicesNeedCostCentreAndServiceConfiguration)
{
    // Does the least a writer must do. It leaves iniciar alone, so the base class has to provide
    // one that can be called.
    struct Escritor : EscritorMovimentacao {
        bool getChave_NFSe(const nfse::TNFSe&, int) override { return false; }
        int gravar(nfse::TNFSe&, int) override { return 1; }
    };
    // Stands in for the store of parties, so that the engine can run on a database with other
    // tables. It answers with party 1 and empty log blocks.
    struct Destino : DestinoRepresentantes {
        int getRepresentante(const QString&) override { return 1; }
        int getRepresentante_ID() override { return 1; }
        void inserir(const TRepresentante&, const TMunicipio&, bool) override {}
        BlocoLog blocoFaltandoDigitos(const nfse::TNFSe&, const TRepresentante&) const override { return {}; }
        BlocoLog blocoErroCadastro(const QString&, const nfse::TNFSe&, const TRepresentante&) const override { return {}; }
    };
    {
        // The Brovik database has no service configuration table at all.
        Execucao x(TTipoImportacao::tpTomadorServico, false);
        // The connection was left closed by novaBase false, and is opened here on the other
        // system's database before the engine asks for its transaction.
        x.c.open(test::seededBrovikDatabase());
        TTrindle t(x.c.transaction(), x.pasta);
        t.Systema = TTipoSystema::tpAutomacao;
        t.TipoNota = TTipoImportacao::tpTomadorServico;
        t.Empresa.Empresa_ID = seed::kCompany;
        t.Empresa.Filial_ID = seed::kBranch;
        t.setEscritor(std::make_unique<Escritor>());
        t.setDestinoRepresentantes(std::make_unique<Destino>());
        EXPECT_NO_THROW(t.iniciarExecucao());
        // Without a choice the context still gets cost centre 1, although this start does not
        // insist on a service configuration.
        EXPECT_EQ(t.contexto().CentroCusto_ID, 1);
    }
    Execucao x(TTipoImportacao::tpNotasSaida);
    x.c.execute(QStringLiteral("delete from configuracao_servico where id_empresa = 2"));
    TTrindle t(x.c.transaction(), x.pasta);
    t.Empresa.Empresa_ID = seed::kCompany;
    t.Empresa.Filial_ID = seed::kBranch;
    // The same number makes a start for services fail in an earlier test. For an exit it must pass
    // unchecked.
    t.CentroCusto_ID = 7;  // not registered
    t.setEscritor(std::make_unique<Escritor>());
    // An NFCom exit refers to neither.
    t.TipoNota = TTipoImportacao::tpNotasSaida;
    EXPECT_NO_THROW(t.iniciarExecucao());
    // The number is carried over as given, and the configuration stays 0 because none was looked
    // up.
    EXPECT_EQ(t.contexto().CentroCusto_ID, 7);
    EXPECT_EQ(t.contexto().ConfiguracaoServico_ID, 0);
    // A service of the fiscal database does, even through a writer given.
    t.TipoNota = TTipoImportacao::tpPrestadorServico;
    // Back to no choice, which means cost centre 1 and exists in the seed. The error can then come
    // only from the missing service configuration.
    t.CentroCusto_ID = 0;
    try {
        t.iniciarExecucao();
        ADD_FAILURE() << "the company has no service configuration";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sem configuração para serviço! Inclua uma configuração no sistema."));
    }
}
