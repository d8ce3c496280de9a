// The counterparts of imported notes in the fiscal database: the IBGE table
// and its script, the municipality resolved through it, the party found by
// CPF or CNPJ or registered, and the blocks of the error log.

#include "fiscal/log_erros.h"
#include "fiscal/representantes.h"
#include "fiscal/tabela_ibge.h"
#include "import_seed.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::trindle;
namespace seed = fiscal::test::seed;

namespace {

// Exercises the import's handling of a note's counterpart against a seeded Firebird-style
// database, from the reference table up to the written error log. Base owns the connection, the
// log and the objects under test; a test first prepares rows through the connection, then calls
// iniciar, then feeds notes built by notaPrestada to CadastraRepresentante. That call resolves the
// municipality and the party, leaves the result in rcRepresentante and reports problems in both
// the log file and the erros list. The tests then read the rows back through the same connection,
// so they see uncommitted work. The table and state tests at the top call free functions instead
// and never call iniciar.
const QDate kHoje(2026, 3, 15);

// A file that cannot be opened gives empty bytes instead of an error, so the caller's comparison
// has to notice it.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A note of services provided whose taker is the counterpart.
nfse::TNFSe notaPrestada(int numero, const QString& cnpj, const QString& nome, int municipio = seed::kSalvador,
                         const QString& uf = QStringLiteral("BA"))
{
    // The defaults describe a complete party in Salvador, BA, which resolves without a log entry.
    // A test therefore changes just the field it is about, and any block it then finds in the log
    // comes from that change.
    nfse::TNFSe n;
    n.NFSe_ID = numero;
    n.Chave_NFSe = QStringLiteral("CHAVE%1").arg(numero);
    // The branch stands on the provider side, which is what makes the taker the counterpart when
    // the note is imported as tpPrestadorServico.
    n.PrestadorServico.CPF_CNPJ = QString::fromLatin1(seed::kBranchCnpj);
    n.TomadorServico.CPF_CNPJ = cnpj;
    n.TomadorServico.RazaoSocial = nome;
    n.TomadorServico.Fantasia = QStringLiteral("FANTASIA ") + nome;
    n.TomadorServico.InscricaoMunicipal = QStringLiteral("0112233");
    n.TomadorServico.Endereco = QStringLiteral("Rua Genibaldo Figueiredo");
    n.TomadorServico.Numero = QStringLiteral("310");
    n.TomadorServico.Bairro = QStringLiteral("Itapuã");
    n.TomadorServico.CEP = QStringLiteral("41635150");
    n.TomadorServico.Telefone = QStringLiteral("7133751234");
    n.TomadorServico.Email = QStringLiteral("financeiro@itapua.com.br");
    n.TomadorServico.Municipio_ID = municipio;
    n.TomadorServico.Municipio = QStringLiteral("Salvador");
    n.TomadorServico.UF = uf;
    return n;
}

// The seeded fiscal database with a few IBGE rows, a transaction open as
// the import run holds it, and the parties of company 2.
struct Base {
    // Declared first so that it is destroyed last: the objects below work on its transaction and
    // have to go before it does.
    db::Connection c;
    // Must stay above log, whose initializer reads it; members are initialized in declaration
    // order.
    QString pasta = test::tempDir();
    ArquivoLog log = ArquivoLog::naPasta(pasta);
    // Handed to cadastro in iniciar and filled by it while notes are processed, so it must outlive
    // cadastro.
    QStringList erros;
    std::unique_ptr<Municipios> municipios;
    std::unique_ptr<RepresentantesFiscal> destino;
    std::unique_ptr<CadastroRepresentantes> cadastro;

    // Passing false leaves the database with no IBGE table at all, which the script tests need;
    // the other tests want the few fixture rows instead of the full table.
    explicit Base(bool ibgeParcial = true)
    {
        c.open(test::seededFiscalDatabase());
        if (ibgeParcial) test::runFixture(c, QStringLiteral("import/ibge_parcial.sql"));
        // Starts from an empty log, so the block counts in a test are exact totals.
        log.esvaziar();
    }
    // Kept apart from the constructor so that a test can add rows, triggers or indexes before the
    // run's transaction opens. Calling cadastro, destino or municipios before this dereferences a
    // null pointer.
    void iniciar()
    {
        // Has to come first, because the two objects below are built on the transaction it opens.
        c.startTransactionIfNone();
        municipios = std::make_unique<Municipios>(c.transaction(), kHoje);
        destino = std::make_unique<RepresentantesFiscal>(c.transaction(), seed::kCompany, kHoje);
        // Built last, since it takes the other two by dereferencing them.
        cadastro = std::make_unique<CadastroRepresentantes>(*destino, *municipios, log, erros);
    }
    // Reads the first column of a single row, so it suits aggregates such as count or max, which
    // return a row even over an empty table.
    int contar(const QString& sql, const db::Params& p = {}) { return c.selectOne(sql, p).at(0).toInt(); }
    // Gives an empty row when the id is absent, which the tests use to prove that nothing was
    // stored. The company is fixed at 2, so a party of another company with the same id is not
    // seen.
    db::Row representante(int id)
    {
        return c.selectOne(QStringLiteral("select * from representante where id_empresa = 2 and id_representante = :id"),
                           {{QStringLiteral("id"), id}});
    }
    db::Row municipio(int id)
    {
        return c.selectOne(QStringLiteral("select * from municipio where id_municipio = :id"), {{QStringLiteral("id"), id}});
    }
    // Counts lines equal to the whole title, not lines containing it, so a title must be given
    // with its exact dashes and spaces.
    int blocos(const QString& titulo) const
    {
        return static_cast<int>(log.ler().count(titulo));
    }
};

const QString kTituloIncompletos = QStringLiteral("======< Representantes Dados Incompletos >=======");

}  // namespace

// ---- The IBGE table --------------------------------------------------------------

TEST(TabelaIbge, ScriptCreatesEveryMunicipalityAndOnlyWhenTheTableIsMissing)
{
    const QString& script = IBGE_SQL();
    // The leading line break counts just the statements that begin a line, one per municipality.
    EXPECT_EQ(script.count(QStringLiteral("\nINSERT INTO IBGE ")), 5571);
    // Integer division gives 5571 / 500 = 11, so 12 commits are expected in total. Changing the
    // batch size in the script changes this number.
    EXPECT_EQ(script.count(QStringLiteral("COMMIT WORK;")), 1 + 5571 / 500);
    EXPECT_TRUE(script.contains(QStringLiteral("CREATE INDEX XIE1IBGE ON IBGE (ID_UF, ID_MUNICIPIO);")));

    Base b(false);
    EXPECT_FALSE(tabelaIbgeExiste(b.c));
    EXPECT_TRUE(criarTabelaIbge(b.c));
    EXPECT_TRUE(tabelaIbgeExiste(b.c));
    // The creation must close its own transaction; one left open here would be picked up by the
    // import that follows.
    EXPECT_FALSE(b.c.inTransaction());
    EXPECT_EQ(b.contar(QStringLiteral("select count(*) from ibge")), 5571);
    // Column 0 is the state code and column 1 the name, the order the checks below rely on.
    const auto nome = [&](int codigo) {
        return b.c.selectOne(QStringLiteral("select id_uf, municipio from ibge where id_municipio = :c"),
                             {{QStringLiteral("c"), codigo}});
    };
    EXPECT_EQ(nome(2927408).at(1).toString(), QStringLiteral("SALVADOR"));
    EXPECT_EQ(nome(2927408).at(0).toInt(), 29);
    // The apostrophe has to be doubled inside the SQL literal; a script that lost the escaping
    // would fail to parse or store another name.
    EXPECT_EQ(nome(1100015).at(1).toString(), QStringLiteral("ALTA FLORESTA D'OESTE"));
    EXPECT_EQ(nome(1100015).at(0).toInt(), 11);
    EXPECT_EQ(nome(3550308).at(1).toString(), QStringLiteral("SAO PAULO"));
    EXPECT_TRUE(b.c.indexExists(QStringLiteral("XIE1IBGE")));

    // A second start finds the table and runs nothing.
    const long antes = b.c.counters().executes;
    EXPECT_FALSE(criarTabelaIbge(b.c));
    EXPECT_LE(b.c.counters().executes, antes + 1);  // the metadata query
    EXPECT_EQ(b.contar(QStringLiteral("select count(*) from ibge")), 5571);
}

// The script commits the table and its first row before the second insert breaks the NOT NULL rule
// on MUNICIPIO. A rollback can no longer undo that, so the table must be dropped explicitly;
// otherwise the next start would find it and take one row for the full list.
TEST(TabelaIbge, FailingScriptDropsTheHalfFilledTableAndReportsItsError)
{
    Base b(false);
    const QString script = QStringLiteral(
        "CREATE TABLE IBGE (ID_MUNICIPIO INTEGER NOT NULL, ID_UF INTEGER NOT NULL, MUNICIPIO VARCHAR(112) NOT NULL);\n"
        "COMMIT WORK;\n"
        "INSERT INTO IBGE (ID_MUNICIPIO, ID_UF, MUNICIPIO) VALUES (2927408, 29, 'SALVADOR');\n"
        "COMMIT WORK;\n"
        "INSERT INTO IBGE (ID_MUNICIPIO, ID_UF, MUNICIPIO) VALUES (2919207, 29, NULL);\n");
    try {
        criarTabelaIbge(b.c, script);
        // Reached just when nothing was thrown; without it a script that silently succeeded would
        // pass the test.
        ADD_FAILURE() << "the script should fail";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao criar a tabela IBGE: "))) << e.what();
        // The engine's own text has to survive behind the prefix, here recognized by the name of
        // the refused column.
        EXPECT_TRUE(e.message().contains(QStringLiteral("MUNICIPIO"))) << e.what();
    }
    EXPECT_FALSE(tabelaIbgeExiste(b.c));
    EXPECT_FALSE(b.c.inTransaction());
}

// The connection is never opened, so the question has no answer. Returning false would mean
// "missing" and send the caller on to create the table, hence both functions must throw.
TEST(TabelaIbge, AFailedConnectionIsNeverTakenForAMissingTable)
{
    db::Connection fechada;
    EXPECT_THROW(tabelaIbgeExiste(fechada), std::exception);
    EXPECT_THROW(criarTabelaIbge(fechada), std::exception);
}

// ---- States ----------------------------------------------------------------------

TEST(Estados, TwentySevenStatesInTheIbgeOrder)
{
    const QStringList e = getEstados();
    ASSERT_EQ(e.size(), 27);
    EXPECT_EQ(e.first(), QStringLiteral("RO=11"));
    EXPECT_EQ(e.last(), QStringLiteral("DF=53"));
    // Position matters as well as content: the list follows the numeric codes, so BA=29 sits at
    // index 15, the sixteenth entry.
    EXPECT_EQ(e.at(15), QStringLiteral("BA=29"));
    EXPECT_EQ(codigoIbgeUf(QStringLiteral("SP")), 35);
    // Zero is the answer for an unknown abbreviation, so callers must test for it before using the
    // code.
    EXPECT_EQ(codigoIbgeUf(QStringLiteral("XX")), 0);
}

// ---- Municipalities ----------------------------------------------------------------

TEST(Representantes, WithoutIbgeCodeThePartyGoesToSalvadorWithOneBlockPerNote)
{
    Base b;
    b.iniciar();
    // Code 0 and an empty state stand for a note that carries no usable city.
    nfse::TNFSe n1 = notaPrestada(10, QStringLiteral("45723174000110"), QStringLiteral("SEM CIDADE UM"), 0, {});
    nfse::TNFSe n2 = notaPrestada(11, QStringLiteral("45723174000110"), QStringLiteral("SEM CIDADE UM"), 0, {});
    EXPECT_EQ(b.cadastro->CadastraRepresentante(n1, TTipoImportacao::tpPrestadorServico), SituacaoRepresentante::Cadastrado);
    const int id = b.cadastro->rcRepresentante.Representante_ID;
    EXPECT_EQ(id, 5);  // the company's highest party id + 1
    // The second note has the same CNPJ, so the party is found and keeps its id. The city is still
    // judged for the note itself, which is why the log ends with two blocks for a single party.
    EXPECT_EQ(b.cadastro->CadastraRepresentante(n2, TTipoImportacao::tpPrestadorServico), SituacaoRepresentante::Encontrado);
    EXPECT_EQ(b.cadastro->rcRepresentante.Representante_ID, id);
    EXPECT_EQ(b.representante(id).value(QStringLiteral("ID_MUNICIPIO")).toInt(), seed::kSalvador);
    EXPECT_EQ(b.blocos(kTituloIncompletos), 2);
    // The in-memory list and the file must hold the same lines in the same order.
    EXPECT_EQ(b.erros, b.log.ler());
}

TEST(Representantes, UnknownStateOrCodeFallsBackToSalvadorAndIsLogged)
{
    struct Caso {
        const char* nome;
        int codigo;
        const char* uf;
    };
    // The last case uses a code that exists but pairs it with a state it does not belong to, so
    // code and state are checked together and not one by one.
    const Caso casos[] = {{"estado desconhecido", seed::kLauroDeFreitas, "XX"},
                          {"codigo desconhecido", 2999999, "BA"},
                          {"codigo de outro estado", seed::kLauroDeFreitas, "SP"}};
    int numero = 20;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new database per case keeps the shared CNPJ unregistered, so each note is Cadastrado
        // and leaves exactly one block.
        Base b;
        b.iniciar();
        nfse::TNFSe n = notaPrestada(++numero, QStringLiteral("45723174000110"), QStringLiteral("LONGE"), caso.codigo,
                                     QString::fromLatin1(caso.uf));
        EXPECT_EQ(b.cadastro->CadastraRepresentante(n, TTipoImportacao::tpPrestadorServico),
                  SituacaoRepresentante::Cadastrado);
        EXPECT_EQ(b.representante(b.cadastro->rcRepresentante.Representante_ID).value(QStringLiteral("ID_MUNICIPIO")).toInt(),
                  seed::kSalvador);
        EXPECT_EQ(b.blocos(kTituloIncompletos), 1);
    }
}

// The existing row has no IBGE code. Matching it by name fills in 2999991 and keeps id 900001, so
// the city is not duplicated and rows already pointing at it stay valid.
TEST(Representantes, MunicipalityKnownByNameGetsItsCodeAndLendsItsId)
{
    Base b;
    b.c.execute(QStringLiteral("insert into municipio (id_municipio, id_uf, mu_descricao, id_usuario, dt_update) "
                               "values (900001, 'BA', 'Cidade Nova', 2, current_timestamp)"));
    b.iniciar();
    nfse::TNFSe n = notaPrestada(30, QStringLiteral("45723174000110"), QStringLiteral("NOVA LTDA"), 2999991);
    n.TomadorServico.Municipio = QStringLiteral("Cidade Nova");
    b.cadastro->CadastraRepresentante(n, TTipoImportacao::tpPrestadorServico);
    EXPECT_EQ(b.municipio(900001).value(QStringLiteral("MU_CODIGO_IBGE")).toInt(), 2999991);
    EXPECT_EQ(b.representante(b.cadastro->rcRepresentante.Representante_ID).value(QStringLiteral("ID_MUNICIPIO")).toInt(),
              900001);
    // A row under the code itself would mean the city had been inserted a second time.
    EXPECT_TRUE(b.municipio(2999991).isEmpty());
    EXPECT_TRUE(b.log.ler().isEmpty());
}

// With no row to match, the city is inserted using its code as its id. The note says "Salvador" by
// default, yet the stored name is "VILA DO TESTE", so the name is taken from the IBGE row and not
// from the note.
TEST(Representantes, UnknownMunicipalityIsInsertedWithItsCodeAndFoundLinkedByTheNextNote)
{
    Base b;
    b.iniciar();
    nfse::TNFSe n1 = notaPrestada(40, QStringLiteral("45723174000110"), QStringLiteral("VILA UM"), 2999992);
    b.cadastro->CadastraRepresentante(n1, TTipoImportacao::tpPrestadorServico);
    const db::Row m = b.municipio(2999992);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m.value(QStringLiteral("MU_CODIGO_IBGE")).toInt(), 2999992);
    EXPECT_EQ(m.value(QStringLiteral("ID_UF")).toString(), QStringLiteral("BA"));
    EXPECT_EQ(m.value(QStringLiteral("MU_DESCRICAO")).toString(), QStringLiteral("VILA DO TESTE"));
    EXPECT_EQ(m.value(QStringLiteral("ID_USUARIO")).toInt(), kUsuarioTrindle);

    // Another run (no cache) finds the row linked and adds none.
    Municipios outra(b.c.transaction(), kHoje);
    const Municipios::Resultado r = outra.getMunicipio(2999992, QStringLiteral("Vila do Teste"), QStringLiteral("BA"));
    EXPECT_EQ(r.municipio.Municipio_ID, 2999992);
    EXPECT_EQ(r.municipio.Municipio, QStringLiteral("VILA DO TESTE"));
    // Zero means that no substitute id was needed; the next test covers the case where one is.
    EXPECT_EQ(r.idSubstituto, 0);
    EXPECT_EQ(b.contar(QStringLiteral("select count(*) from municipio where mu_codigo_ibge = 2999992")), 1);
    EXPECT_TRUE(b.log.ler().isEmpty());
}

// Id 2999993 is already held by a city linked to code 2999990, so the new city cannot use its code
// as its id. It takes the highest id plus one and keeps 2999993 in MU_CODIGO_IBGE, the column
// later lookups rely on.
TEST(Representantes, CodeHeldAsIdByAnotherCityTakesTheNextIdAndIsLogged)
{
    Base b;
    b.c.execute(QStringLiteral("insert into municipio (id_municipio, id_uf, mu_descricao, id_usuario, dt_update, mu_codigo_ibge) "
                               "values (2999993, 'BA', 'OUTRA CIDADE', 2, current_timestamp, 2999990)"));
    // Read before any note is processed, since the registration itself raises the maximum. The row
    // just inserted makes it at least 2999994.
    const int proximo = b.contar(QStringLiteral("select max(id_municipio) + 1 from municipio"));
    b.iniciar();
    nfse::TNFSe n = notaPrestada(50, QStringLiteral("45723174000110"), QStringLiteral("TOMADA LTDA"), 2999993);
    EXPECT_EQ(b.cadastro->CadastraRepresentante(n, TTipoImportacao::tpPrestadorServico), SituacaoRepresentante::Cadastrado);
    const db::Row m = b.municipio(proximo);
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m.value(QStringLiteral("MU_CODIGO_IBGE")).toInt(), 2999993);
    EXPECT_EQ(m.value(QStringLiteral("MU_DESCRICAO")).toString(), QStringLiteral("VILA TOMADA"));
    // The city that held the id must stay as it was; overwriting it would move its parties to
    // another municipality.
    EXPECT_EQ(b.municipio(2999993).value(QStringLiteral("MU_DESCRICAO")).toString(), QStringLiteral("OUTRA CIDADE"));
    EXPECT_EQ(b.representante(b.cadastro->rcRepresentante.Representante_ID).value(QStringLiteral("ID_MUNICIPIO")).toInt(),
              proximo);
    // The next note of that municipality finds it linked, and says nothing.
    nfse::TNFSe n2 = notaPrestada(51, QStringLiteral("45723174000110"), QStringLiteral("TOMADA LTDA"), 2999993);
    EXPECT_EQ(b.cadastro->CadastraRepresentante(n2, TTipoImportacao::tpPrestadorServico), SituacaoRepresentante::Encontrado);
    const QStringList log = b.log.ler();
    // Still one block after two notes: the substitution is reported when the row is created, not
    // when it is found again.
    EXPECT_EQ(log.count(QStringLiteral("-----------< Municipio Cadastrado com Outro Codigo >--------")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral(" O código IBGE 2999993 já é o ID de outro município; cadastrado com o ID %1")
                                 .arg(proximo)));
}

// Two limits apply to the same 60-character name: the column receives 50 characters, while the
// record handed back keeps 30. Without the first cut the insert would overflow the column.
TEST(Representantes, NameOfTheIbgeRowIsCutToTheMunicipalityColumn)
{
    Base b;
    const QString longo = QString(60, u'X');
    b.c.execute(QStringLiteral("insert into ibge (id_municipio, id_uf, municipio) values (2999994, 29, :n)"),
                {{QStringLiteral("n"), longo}});
    b.iniciar();
    const Municipios::Resultado r = b.municipios->getMunicipio(2999994, QStringLiteral("x"), QStringLiteral("BA"));
    EXPECT_EQ(r.municipio.Municipio_ID, 2999994);
    EXPECT_EQ(b.municipio(2999994).value(QStringLiteral("MU_DESCRICAO")).toString(), QString(50, u'X'));
    EXPECT_EQ(r.municipio.Municipio.texto(), QString(30, u'X'));
}

// An entry made inside a note's savepoint is provisional until confirmar. If it outlived the
// rollback, the next note would get the id of a row that no longer exists.
TEST(Representantes, EntryOfANoteThatRollsBackIsDroppedFromTheCache)
{
    Base b;
    b.iniciar();
    db::Transaction& t = b.c.transaction();
    // Runs plain text on the run's own transaction, because a savepoint has meaning only within
    // the transaction that set it.
    const auto sql = [&](const char* texto) {
        db::Query q(t, QString::fromLatin1(texto));
        q.execute();
        q.close();
    };
    sql("SAVEPOINT NOTA");
    EXPECT_EQ(b.municipios->getMunicipio(2999992, {}, QStringLiteral("BA")).municipio.Municipio_ID, 2999992);
    sql("ROLLBACK TO SAVEPOINT NOTA");
    // Must follow the rollback of the note; the cache cannot notice by itself that the savepoint
    // was undone.
    b.municipios->descartar();
    EXPECT_TRUE(b.municipio(2999992).isEmpty());
    EXPECT_EQ(b.municipios->getMunicipio(2999992, {}, QStringLiteral("BA")).municipio.Municipio_ID, 2999992);
    // The same id is returned before and after the rollback, so this check is what proves that the
    // row was really inserted again.
    EXPECT_FALSE(b.municipio(2999992).isEmpty());

    // A confirmed entry stays: the next lookup reads nothing.
    b.municipios->confirmar();
    const long antes = b.c.counters().executes;
    b.municipios->getMunicipio(2999992, {}, QStringLiteral("BA"));
    // Discarding now must leave the entry alone, since it was confirmed. The execute counter
    // staying at the same value shows that both lookups were answered from memory.
    b.municipios->descartar();
    b.municipios->getMunicipio(2999992, {}, QStringLiteral("BA"));
    EXPECT_EQ(b.c.counters().executes, antes);
}

// ---- Parties -----------------------------------------------------------------------

TEST(Representantes, PersonKindFollowsTheLengthOfTheTaxNumber)
{
    // The expected cgc and cpf are read just for new parties, when id is -1, and stay null
    // elsewhere. An id of 0 means that no party was resolved.
    struct Caso {
        const char* nome;
        TTipoImportacao tipo;
        const char* cpfCnpj;
        SituacaoRepresentante situacao;
        int id;  // -1: a new one
        const char* cgc;
        const char* cpf;
    };
    // Eleven digits are looked up as a CPF and fourteen as a CNPJ; any other length shown here, 12
    // or 0, ends as FaltandoDigitos without touching the table. The type decides which side of the
    // note supplies the number.
    const Caso casos[] = {
        {"CPF conhecido", TTipoImportacao::tpPrestadorServico, "52998224725", SituacaoRepresentante::Encontrado,
         seed::kCustomerByCpf, nullptr, nullptr},
        {"CNPJ conhecido", TTipoImportacao::tpPrestadorServico, "33000167000101", SituacaoRepresentante::Encontrado,
         seed::kSupplier, nullptr, nullptr},
        {"CNPJ de prestador conhecido", TTipoImportacao::tpTomadorServico, "11444777000161",
         SituacaoRepresentante::Encontrado, seed::kServiceTaker, nullptr, nullptr},
        {"CPF novo", TTipoImportacao::tpPrestadorServico, "11144477735", SituacaoRepresentante::Cadastrado, -1, "",
         "11144477735"},
        {"CNPJ novo", TTipoImportacao::tpPrestadorServico, "45723174000110", SituacaoRepresentante::Cadastrado, -1,
         "45723174000110", ""},
        {"prestador novo", TTipoImportacao::tpTomadorServico, "45723174000110", SituacaoRepresentante::Cadastrado, -1,
         "45723174000110", ""},
        {"CNPJ de 12", TTipoImportacao::tpPrestadorServico, "457231740001", SituacaoRepresentante::FaltandoDigitos, 0,
         nullptr, nullptr},
        {"vazio", TTipoImportacao::tpPrestadorServico, "", SituacaoRepresentante::FaltandoDigitos, 0, nullptr, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Base b;
        b.iniciar();
        // Taken before the call, so that found and rejected parties can be shown to add no row.
        const int partes = b.contar(QStringLiteral("select count(*) from representante"));
        nfse::TNFSe n = notaPrestada(60, QString::fromLatin1(caso.cpfCnpj), QStringLiteral("PARTE"));
        if (caso.tipo == TTipoImportacao::tpTomadorServico) {
            // Services taken: the provider is the counterpart, the branch takes.
            static_cast<nfse::TDadosParte&>(n.PrestadorServico) = n.TomadorServico;
            // Cleared after the copy above, which reads from it. Leaving the old data here would
            // let the test pass even if the wrong side of the note were used.
            n.TomadorServico = {};
            n.TomadorServico.CPF_CNPJ = QString::fromLatin1(seed::kBranchCnpj);
        }

        EXPECT_EQ(b.cadastro->CadastraRepresentante(n, caso.tipo), caso.situacao);
        const int id = b.cadastro->rcRepresentante.Representante_ID;
        if (caso.id >= 0) {
            EXPECT_EQ(id, caso.id);
            EXPECT_EQ(b.contar(QStringLiteral("select count(*) from representante")), partes);
        } else {
            EXPECT_EQ(id, 5);
            const db::Row r = b.representante(id);
            // A new party has its number in one of the two columns and the other reads as empty:
            // 11144477735 goes to RE_CPF, 45723174000110 to RE_CGC.
            EXPECT_EQ(r.value(QStringLiteral("RE_CGC")).toString(), QString::fromLatin1(caso.cgc));
            EXPECT_EQ(r.value(QStringLiteral("RE_CPF")).toString(), QString::fromLatin1(caso.cpf));
            // This and the following fixed values do not depend on the note and are the same for
            // persons and companies.
            EXPECT_EQ(r.value(QStringLiteral("ID_REGIME")).toInt(), 2);
            EXPECT_EQ(r.value(QStringLiteral("RE_TIPO")).toString(), QStringLiteral("0"));
            EXPECT_EQ(r.value(QStringLiteral("RE_CONTRIBUINTE")).toString(), QStringLiteral("N"));
            EXPECT_EQ(r.value(QStringLiteral("RE_CNPJ_ID")).toInt(), 0);
            EXPECT_EQ(r.value(QStringLiteral("ID_PAIS")).toInt(), 1);
            EXPECT_EQ(r.value(QStringLiteral("ID_USUARIO")).toInt(), kUsuarioTrindle);
            // The date is the one given to the constructor, at midnight, and not the clock's; this
            // keeps the stored rows repeatable.
            EXPECT_EQ(r.value(QStringLiteral("DT_UPDATE")).toDateTime(), kHoje.startOfDay());
            EXPECT_EQ(r.value(QStringLiteral("ID_MUNICIPIO")).toInt(), seed::kSalvador);
        }
        if (caso.situacao == SituacaoRepresentante::FaltandoDigitos)
            EXPECT_EQ(b.blocos(QStringLiteral("==< Erros no cadastro do representante, CNPJ ou CPF Faltando digitos >==")), 1);
        else
            EXPECT_TRUE(b.log.ler().isEmpty());
    }
}

// Values are cut by length alone, with no cleaning. The ten characters "41635-150x" become the
// eight of "41635-15", dash included, and a state registration of twenty digits keeps its first
// fifteen.
TEST(Representantes, PartyColumnsComeFromTheCounterpartCutToFit)
{
    Base b;
    b.iniciar();
    nfse::TNFSe n = notaPrestada(70, QStringLiteral("45723174000110"), QStringLiteral("O'Brien\"; drop table x"));
    n.TomadorServico.CEP = QStringLiteral("41635-150x");  // ten characters
    n.TomadorServico.InscricaoEstadual = QStringLiteral("12345678901234567890");
    n.TomadorServico.Compelmento = QStringLiteral("Sala 2");
    EXPECT_EQ(b.cadastro->CadastraRepresentante(n, TTipoImportacao::tpPrestadorServico), SituacaoRepresentante::Cadastrado);
    const db::Row r = b.representante(b.cadastro->rcRepresentante.Representante_ID);
    // Quotes and the semicolon must come back unchanged, which holds when the name is passed as a
    // parameter instead of being joined into the SQL text.
    EXPECT_EQ(r.value(QStringLiteral("RE_RAZAO_SOCIAL")).toString(), QStringLiteral("O'Brien\"; drop table x"));
    EXPECT_EQ(r.value(QStringLiteral("RE_CEP")).toString(), QStringLiteral("41635-15"));
    EXPECT_EQ(r.value(QStringLiteral("RE_INSCRICAO_ESTADUAL")).toString(), QStringLiteral("123456789012345"));
    EXPECT_EQ(r.value(QStringLiteral("RE_ENDERECO")).toString(), QStringLiteral("Rua Genibaldo Figueiredo"));
    EXPECT_EQ(r.value(QStringLiteral("RE_COMPLEMENTO")).toString(), QStringLiteral("Sala 2"));
    EXPECT_EQ(r.value(QStringLiteral("RE_BAIRRO")).toString(), QStringLiteral("Itapuã"));
    EXPECT_EQ(r.value(QStringLiteral("RE_TELEFONE")).toString(), QStringLiteral("7133751234"));
    // The record in memory carries the cut value too, so it agrees with the row.
    EXPECT_EQ(b.cadastro->rcRepresentante.CEP, QStringLiteral("41635-15"));
}

TEST(Representantes, FailedInsertIsLoggedAndLeavesNoParty)
{
    Base b;
    // The exception has to exist before the trigger that names it can be created.
    b.c.executeRaw(QStringLiteral(
        "CREATE EXCEPTION E_TESTE_REPRESENTANTE 'representante recusado pelo teste'"));
    // Refuses a single name, so the second note below can pass through the same trigger.
    b.c.executeRaw(QStringLiteral(
        "CREATE TRIGGER T_TESTE_REPRESENTANTE FOR REPRESENTANTE BEFORE INSERT AS BEGIN "
        "IF (NEW.RE_RAZAO_SOCIAL = 'RECUSADO') THEN EXCEPTION E_TESTE_REPRESENTANTE; END"));
    b.iniciar();
    nfse::TNFSe n = notaPrestada(80, QStringLiteral("45723174000110"), QStringLiteral("RECUSADO"));
    EXPECT_EQ(b.cadastro->CadastraRepresentante(n, TTipoImportacao::tpPrestadorServico), SituacaoRepresentante::ErroCadastro);
    // The id must return to 0 after a refusal; a leftover 5 would link the note to a party that
    // was never stored.
    EXPECT_EQ(b.cadastro->rcRepresentante.Representante_ID, 0);
    EXPECT_TRUE(b.representante(5).isEmpty());
    EXPECT_EQ(b.blocos(QStringLiteral("===< Erros no cadastro do representante abaixo >======")), 1);
    // The transaction goes on: the next note's party is registered, with
    // the sequence's next id (the refused one's is never handed out again).
    nfse::TNFSe n2 = notaPrestada(81, QStringLiteral("45723174000110"), QStringLiteral("ACEITO"));
    // Cadastrado, although the CNPJ is the same as before: the refused insert left no row to find.
    EXPECT_EQ(b.cadastro->CadastraRepresentante(n2, TTipoImportacao::tpPrestadorServico), SituacaoRepresentante::Cadastrado);
    EXPECT_EQ(b.cadastro->rcRepresentante.Representante_ID, 6);
    EXPECT_FALSE(b.representante(6).isEmpty());
}

TEST(Representantes, LogBlocksMatchTheGoldenFile)
{
    Base b;
    // A second party of the same name is refused, with an engine message
    // that names only what the test made.
    b.c.executeRaw(QStringLiteral("CREATE UNIQUE INDEX XTESTE_RAZAO ON REPRESENTANTE (RE_RAZAO_SOCIAL)"));
    b.c.execute(QStringLiteral("update representante set re_razao_social = 'RECUSADO' where id_empresa = 2 and id_representante = 4"));
    b.iniciar();
    // The three notes produce three different kinds of block: no city, a number of 12 digits, and
    // an insert refused by the index. Their order is part of the golden file, so new cases belong
    // at the end.
    nfse::TNFSe semCidade = notaPrestada(90, QStringLiteral("45723174000110"), QStringLiteral("O'Brien\"; drop table x"), 0, {});
    semCidade.TomadorServico.Municipio = QString();
    nfse::TNFSe curto = notaPrestada(91, QStringLiteral("457231740001"), QStringLiteral("CURTO LTDA"));
    // A CPF that no seeded party has, so the lookup misses and the insert is actually tried; a
    // known one would return Encontrado and never reach the index.
    nfse::TNFSe recusado = notaPrestada(92, QStringLiteral("11144477735"), QStringLiteral("RECUSADO"));
    b.cadastro->CadastraRepresentante(semCidade, TTipoImportacao::tpPrestadorServico);
    b.cadastro->CadastraRepresentante(curto, TTipoImportacao::tpPrestadorServico);
    b.cadastro->CadastraRepresentante(recusado, TTipoImportacao::tpPrestadorServico);
    // Read as raw bytes, so that the encoding and line ends of the log are compared along with its
    // text.
    const QByteArray bytes = lerArquivo(b.log.caminho());
    test::expectGolden(bytes, QStringLiteral("import/trindle_representantes.log"));
    // The mask keeps the group and other bits, and none may be set: the log holds names and tax
    // numbers, so its owner alone may read or write it.
    EXPECT_EQ(QFileInfo(b.log.caminho()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}
