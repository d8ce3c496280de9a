// The run of "Importar Notas" over copies of the seeded fiscal database: the
// checks of the button, the IBGE table created for a database without it,
// the branch check that stops a run, the walk over the files (each only
// once), what a file that cannot be read does, the commits, the progress
// and "VrkTrindle.ini".

#include "app/configuracao.h"
#include "db/database.h"
#include "fiscal/log_erros.h"
#include "import_seed.h"
#include "notas_carga.h"
#include "run/processa_notas.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace fiscal;
using namespace fiscal::trindle;
namespace seed = fiscal::test::seed;
using Tipo = TrindleJanela::TipoMensagem;

namespace {

// Fixed day that execucao() puts into the run's hoje, so the results do not depend on the clock of
// the machine the tests run on.
const QDate kHoje(2026, 3, 15);

// A file that cannot be opened gives an empty array, the same as an empty file. Tests that need to
// tell a missing file from an empty one ask QFileInfo::exists instead.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture of the run tests: googletest builds a new one for each test, with its own folders and
// its own copy of the database. The order of the fields matters. raiz is initialised before the
// paths built from it, and run comes after c and cfg, which it is given, so it is destroyed before
// them.
struct Importacao : ::testing::Test {
    QString raiz = test::tempDir();
    QString programa = raiz + QStringLiteral("/Dll");
    QString notas = raiz + QStringLiteral("/notas");
    db::Coordinates banco = test::seededFiscalDatabase();
    // The connection the run works on. What the run has posted but not committed can be seen
    // through it, so checks of committed rows go through contar(), which opens another.
    db::Connection c;
    TConfiguracao cfg{programa, raiz + QStringLiteral("/Fiscal")};
    // Made by execucao() on first use and kept for the whole test, so what one run leaves in the
    // object carries over to the next importar() of the same test.
    std::unique_ptr<ProcessaNotasXML> run;
    // The texts of the boxes, the bar's values and the file names, in the order the run reported
    // them. They pile up over several runs of one test, so a test that checks a later run alone
    // clears the list first.
    QStringList caixas;
    QList<int> progresso;
    QStringList arquivosMostrados;
    // Hook for a test that must act in the middle of a run. It is called from the eventos
    // callback, which comes before each note is posted: with four notes it is called four times,
    // the first time with nothing posted yet.
    std::function<void()> aCadaNota;

    // The folder ZoltuFiscal is where ini() and log() look for what the run writes. The connection
    // opens last, on the database copy made when the fixture was built; a derived fixture must
    // call this before it loads anything through c.
    void SetUp() override
    {
        QDir().mkpath(programa);
        QDir().mkpath(raiz + QStringLiteral("/ZoltuFiscal"));
        QDir().mkpath(notas);
        cfg.fArquivoIni = QStringLiteral("VrkTrindle.ini");
        c.open(banco);
    }
    // Loads a small IBGE table, so that the run finds one and does not create the full table.
    // Tests about the creation leave this call out.
    void comIbge() { test::runFixture(c, QStringLiteral("import/ibge_parcial.sql")); }
    // Gives the same object at each call. A test can therefore set notasPorCommit or scriptIbge
    // before importar(), and read resultado() after a run that ended with an exception and
    // returned nothing.
    ProcessaNotasXML& execucao()
    {
        if (!run) {
            run = std::make_unique<ProcessaNotasXML>(c, cfg.pastaConfiguracao(), &cfg);
            run->hoje = kHoje;
        }
        return *run;
    }
    // Puts a fixture file into the folder of the notes, under its own file name unless another is
    // given: "import/trindle_s2.xml" becomes "trindle_s2.xml" there. The name must match the one
    // later passed to escolhas().
    QString copiar(const QString& fixture, const QString& nome = {})
    {
        const QString destino = notas + u'/' + (nome.isEmpty() ? QFileInfo(fixture).fileName() : nome);
        // QFile::copy refuses to overwrite, so an earlier copy of the same name has to go first.
        QFile::remove(destino);
        EXPECT_TRUE(QFile::copy(test::testDataPath(fixture), destino)) << fixture.toStdString();
        return destino;
    }
    // The choices of a taken-services run of the seed's branch over these
    // files of the folder.
    EscolhasImportacao escolhas(const QStringList& nomes) const
    {
        EscolhasImportacao e;
        e.empresa = QString::number(seed::kCompany);
        e.filial = QString::number(seed::kBranch);
        e.cnpjFilial = QString::fromLatin1(seed::kBranchCnpj);
        e.servicoPadrao = QString::number(seed::kServiceProduct);
        e.pasta = notas;
        // Each entry holds the full path, the name shown and the place in the list, counted from
        // 0. The list's size is set to the same count below, as if no file had been left
        // unchecked. The tab and the kind keep their defaults, which are those of taken services.
        for (int i = 0; i < nomes.size(); ++i) e.arquivos.push_back({notas + u'/' + nomes[i], nomes[i], i});
        e.arquivosNaLista = static_cast<int>(nomes.size());
        return e;
    }
    // Builds callbacks that only record what the run reports, so no window is needed. They hold
    // this fixture by pointer and must not outlive it.
    AcompanhamentoImportacao acompanhamento()
    {
        AcompanhamentoImportacao a;
        a.mensagem = [this](Tipo, const QString& t) { caixas << t; };
        a.progresso = [this](int p) { progresso << p; };
        a.arquivo = [this](const QString& nome, int) { arquivosMostrados << nome; };
        // The hook is tested at each call, not when the callbacks are built: most tests leave it
        // empty, and calling an empty std::function throws.
        a.eventos = [this] {
            if (aCadaNota) aCadaNota();
        };
        return a;
    }
    // The result comes back only when the run returns. After an exception the tests read it from
    // execucao().resultado().
    ResultadoImportacao importar(const EscolhasImportacao& e) { return execucao().importar(e, acompanhamento()); }
    // The statement must give one row with a number first, as count(*) does even when nothing
    // matches. The connection is opened on banco as it stands at the call, so a test that puts
    // another database there is counted on that one.
    int contar(const QString& sql)
    {
        // What another process sees: only what was committed.
        db::Connection outra;
        outra.open(banco);
        return outra.selectOne(sql).at(0).toInt();
    }
    // Counts taken services of the seed's company 2 and branch 1 under this key. A count, not a
    // yes or no, so a note posted twice shows as 2. Provided services and exits lie in other
    // tables and are not seen here.
    int postadas(const QString& chave)
    {
        return contar(QStringLiteral("select count(*) from lancamento_servico_ent where id_empresa = 2 and id_filial = 1 "
                                     "and la_chave_nfe = '%1'")
                          .arg(chave));
    }
    // Both paths are spelled out here and not asked of cfg, so a change of the folder the run
    // writes to makes the tests fail.
    QString ini() const { return raiz + QStringLiteral("/ZoltuFiscal/VrkTrindle.ini"); }
    QString log() const { return raiz + QStringLiteral("/ZoltuFiscal/LogErrosNFSe.txt"); }
};

// The file has three notes and the second names another taker. The first must stay committed, the
// second must not be posted, and the third must not be reached at all.
TEST_F(Importacao, NoteOfAnotherTakerStopsTheRunAfterTheNotesBeforeIt)
{
    comIbge();
    copiar(QStringLiteral("import/trindle_outro_tomador.xml"));
    const ResultadoImportacao r = importar(escolhas({QStringLiteral("trindle_outro_tomador.xml")}));

    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Parada);
    EXPECT_EQ(postadas(QStringLiteral("T401")), 1);
    EXPECT_EQ(postadas(QStringLiteral("T402")), 0);
    EXPECT_EQ(postadas(QStringLiteral("T403")), 0);
    // The note that stops the run has been read, so it counts in notas, but not in gravadas: 2
    // read, 1 posted.
    EXPECT_EQ(r.notas, 2);
    EXPECT_EQ(r.gravadas, 1);
    // Two boxes in this order: the reason of the stop, then the notice that the log has something
    // to show. The size is asserted because both are indexed below.
    ASSERT_EQ(caixas.size(), 2) << caixas.join(u'\n').toStdString();
    EXPECT_TRUE(caixas[0].startsWith(QStringLiteral(" Layout do XML Não é de Tomador de Serviço, ou \n")));
    EXPECT_EQ(caixas[0], mensagemCnpjNaoCorresponde(true));
    EXPECT_EQ(caixas[1], mensagemErrosProcessamento());
    // The 39 blanks at the end belong to the text of the box. Trimming the message breaks this
    // check.
    EXPECT_TRUE(caixas[1].endsWith(QStringLiteral("processadas") + QString(39, u' ')));
    // The bar: note 1, note 2, back to 0 at the stop and at the end.
    EXPECT_EQ(progresso, (QList<int>{33, 67, 0, 0}));
    // The log ends with the block of the note and an empty line; the viewer
    // gets the same lines.
    test::expectGolden(lerArquivo(log()), QStringLiteral("import/trindle_outro_tomador.log"));
    // join() puts a line break only between the lines, so one is added to match the end of the
    // file.
    EXPECT_EQ(r.ListaErros.join(u'\n') + u'\n', QString::fromUtf8(lerArquivo(log())));
    // A stopped run leaves the settings file alone.
    EXPECT_FALSE(QFileInfo::exists(ini()));
    // A stop must also close the run's transaction; left open, it would keep the rows of the
    // stopped note pending on this connection.
    EXPECT_FALSE(c.inTransaction());
}

// The same file that the taken tab accepts is refused on the provided tab, because there the
// note's provider is compared with the branch in place of its taker.
TEST_F(Importacao, ProvidedSideComparesTheProviderAndSaysPrestador)
{
    comIbge();
    copiar(QStringLiteral("import/trindle_s2.xml"));
    EscolhasImportacao e = escolhas({QStringLiteral("trindle_s2.xml")});
    // The tab and the kind of import are separate choices and are changed together; escolhas()
    // leaves both on the taken side.
    e.abaAtiva = abaServicoPrestado;
    e.vTipoAba_Ativa = TTipoImportacao::tpPrestadorServico;
    const ResultadoImportacao r = importar(e);
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Parada);
    ASSERT_FALSE(caixas.isEmpty());
    EXPECT_TRUE(caixas[0].startsWith(QStringLiteral(" Layout do XML Não é de Prestador de Serviço, ou \n")));
    // The log is split so that contains() compares whole lines: the padding before the colon has
    // to match as well as the value.
    const QStringList linhas = QString::fromUtf8(lerArquivo(log())).split(u'\n');
    EXPECT_TRUE(linhas.contains(QStringLiteral("CNPJ                 : 11444777000161")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Municipio_ID         : 2919207")));
    // Provided services go to lancamento_servico, which postadas() does not look at, so the table
    // is counted directly.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_servico where la_chave_nfe = 'S2TOMADO'")), 0);
}

// Three runs on one fixture show when the settings file is written: a complete run writes it, a
// stopped one leaves the old values, and a run that finds its note already posted is still
// complete and writes it again.
TEST_F(Importacao, CompleteRunWritesTheTabTheFolderAndTheLayout)
{
    comIbge();
    copiar(QStringLiteral("import/trindle_s2.xml"));
    EscolhasImportacao e = escolhas({QStringLiteral("trindle_s2.xml")});
    const ResultadoImportacao r = importar(e);
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.gravadas, 1);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(u'\n').toStdString();
    EXPECT_EQ(postadas(QStringLiteral("S2TOMADO")), 1);
    // The empty name at the end is the run clearing the file label when it finishes.
    EXPECT_EQ(arquivosMostrados, (QStringList{QStringLiteral("trindle_s2.xml"), QString()}));

    // A second configuration object reads the settings back from the disk. Looking at cfg would
    // only show what the run holds in memory.
    TConfiguracao lida(programa, raiz + QStringLiteral("/Fiscal"));
    // The name has to be set before LerIni(), as SetUp() does for the run's own configuration.
    lida.fArquivoIni = QStringLiteral("VrkTrindle.ini");
    lida.LerIni();
    EXPECT_EQ(lida.fDiretorioNotas, notas);
    EXPECT_EQ(lida.fAbaAtiva, 0u);
    EXPECT_EQ(lida.fLayout_Municipio, 0u);

    // Again from the provided tab and another folder: the note is not of
    // the branch there, the run stops and the file keeps the first run's
    // values.
    const QString outra = raiz + QStringLiteral("/outra");
    QDir().mkpath(outra);
    ASSERT_TRUE(QFile::copy(notas + QStringLiteral("/trindle_s2.xml"), outra + QStringLiteral("/trindle_s2.xml")));
    EscolhasImportacao prestado = e;
    // The folder and the files are changed together: the files carry full paths, while the folder
    // is the value that would go into the settings.
    prestado.pasta = outra;
    prestado.arquivos = {{outra + QStringLiteral("/trindle_s2.xml"), QStringLiteral("trindle_s2.xml"), 0}};
    prestado.abaAtiva = abaServicoPrestado;
    prestado.vTipoAba_Ativa = TTipoImportacao::tpPrestadorServico;
    EXPECT_EQ(importar(prestado).fim, ResultadoImportacao::Fim::Parada);
    lida.LerIni();
    EXPECT_EQ(lida.fDiretorioNotas, notas);
    EXPECT_EQ(lida.fAbaAtiva, 0u);

    // From that folder on the taken tab with the Feira de Santana layout
    // (which reads this file too): already posted, nothing written, nothing
    // logged, and the file written with this run's values.
    EscolhasImportacao tomado = prestado;
    tomado.abaAtiva = abaServicoTomado;
    tomado.vTipoAba_Ativa = TTipoImportacao::tpTomadorServico;
    tomado.layout = 1;
    // The stopped run before this one left its boxes in the list; without clearing, the check for
    // no boxes below would see them.
    caixas.clear();
    const ResultadoImportacao again = importar(tomado);
    EXPECT_EQ(again.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(again.jaImportadas, 1);
    EXPECT_EQ(again.gravadas, 0);
    EXPECT_TRUE(again.ListaErros.isEmpty());
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(u'\n').toStdString();
    EXPECT_EQ(postadas(QStringLiteral("S2TOMADO")), 1);
    lida.LerIni();
    EXPECT_EQ(lida.fDiretorioNotas, outra);
    EXPECT_EQ(lida.fAbaAtiva, 0u);
    EXPECT_EQ(lida.fLayout_Municipio, 1u);
}

// One click must both create the missing table and import the file. The creation is no reason to
// end the run, only a line more in its summary.
TEST_F(Importacao, DatabaseWithoutIbgeGetsTheTableAndTheSameClickImports)
{
    copiar(QStringLiteral("import/trindle_s2.xml"));
    ASSERT_FALSE(c.tableExists(QStringLiteral("IBGE")));
    const ResultadoImportacao r = importar(escolhas({QStringLiteral("trindle_s2.xml")}));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_TRUE(r.tabelaIbgeCriada);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(u'\n').toStdString();
    // 5571 rows means the full script went in. They are counted over another connection, so they
    // are also committed.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ibge")), 5571);
    EXPECT_EQ(r.gravadas, 1);
    EXPECT_EQ(postadas(QStringLiteral("S2TOMADO")), 1);
    // A complete run: the folder is kept and the bar stays full.
    EXPECT_TRUE(QFileInfo::exists(ini()));
    // The file has a single note, so the bar goes to 100 for it, and the end of a complete run
    // reports 100 once more instead of going back to 0.
    EXPECT_EQ(progresso, (QList<int>{100, 100}));
    EXPECT_EQ(resumoImportacao(r), QStringLiteral("Importação concluída.\nArquivos lidos: 1\nNotas lidas: 1\n"
                                                  "Notas gravadas: 1\n"
                                                  "A tabela de municípios do IBGE foi criada neste banco de dados."));

    // The next click finds the table and the note posted.
    const ResultadoImportacao depois = importar(escolhas({QStringLiteral("trindle_s2.xml")}));
    EXPECT_EQ(depois.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_FALSE(depois.tabelaIbgeCriada);
    EXPECT_EQ(depois.jaImportadas, 1);
    // A line of the summary about unposted notes appears only when its count is above zero, but
    // the line of posted notes stays even with 0.
    EXPECT_EQ(resumoImportacao(depois), QStringLiteral("Importação concluída.\nArquivos lidos: 1\nNotas lidas: 1\n"
                                                       "Notas gravadas: 0\n"
                                                       "Notas já importadas antes (não gravadas de novo): 1"));
    EXPECT_EQ(postadas(QStringLiteral("S2TOMADO")), 1);
}

// The summary is made from the counters alone, so they are set by hand and no database is needed.
TEST(ResumoImportacao, TellsWhatWasNotPostedAndARunWithNothingChecked)
{
    ResultadoImportacao r;
    r.arquivos = 2;
    r.notas = 7;
    r.gravadas = 3;
    r.semRepresentante = 1;
    r.comErro = 2;
    r.ignoradas = 1;
    // The notes not posted are shown as one sum, 1 without a party plus 2 with errors, which gives
    // 3. Ignored notes have a line of their own. Together with the 3 posted they make up the 7
    // read.
    EXPECT_EQ(resumoImportacao(r), QStringLiteral("Importação concluída.\nArquivos lidos: 2\nNotas lidas: 7\n"
                                                  "Notas gravadas: 3\n"
                                                  "Notas não gravadas (veja \"Visualizar Erros\"): 3\n"
                                                  "Notas de um tipo que não se importa aqui: 1"));
    // With no file read the text is a hint on what to do, not a list of zeros.
    EXPECT_EQ(resumoImportacao(ResultadoImportacao()),
              QStringLiteral("Nenhum arquivo marcado: marque na lista os arquivos a importar (ou \"Todas\") e clique "
                             "em \"Importar Notas\" de novo."));
}

// The Automação page sends the notes to the Brovik tables, which lie in a database of their own.
// It creates the IBGE table there under the same rules as on the fiscal database.
TEST_F(Importacao, AutomacaoPageWritesTheNotesIntoTheBrovikDatabaseAfterItsIbgeTable)
{
    // The connection is closed and banco replaced before execucao() is first called. From here on
    // c, the run and contar() all work on the Brovik database.
    c.close();
    banco = test::seededBrovikDatabase(QStringLiteral("brovik_run.fdb"));
    c.open(banco);
    copiar(QStringLiteral("import/trindle_s2.xml"));
    EscolhasImportacao e = escolhas({QStringLiteral("trindle_s2.xml")});
    e.pagina = TPaginaSistema::pgAutomacao;
    e.itemBrovik = 0;
    e.layout = 0;

    // The Brovik database has no IBGE table either: the first click makes
    // it and imports.
    ASSERT_FALSE(c.tableExists(QStringLiteral("IBGE")));
    const ResultadoImportacao r = importar(e);
    EXPECT_TRUE(r.tabelaIbgeCriada);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ibge")), 5571);
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.gravadas, 1) << r.ListaErros.join(u'\n').toStdString();
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(u'\n').toStdString();
    // The statement is kept with a place for what it selects, so the same filter of company,
    // branch and key serves the count after both runs.
    const QString movimento = QStringLiteral("select %1 from movimentacao where id_empresa = 2 and id_filial = 1 "
                                             "and mv_chave_nfe = 'S2TOMADO'");
    EXPECT_EQ(contar(movimento.arg(QStringLiteral("count(*)"))), 1);
    // The item is looked up together with its PIS: 16.5 is 1.65 per cent of the base of 1000. A
    // missing item and a wrong amount both give a count of 0.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from item_movimentacao i join movimentacao m on "
                                    "m.id_empresa = i.id_empresa and m.id_filial = i.id_filial and "
                                    "m.id_documento = i.id_documento where m.mv_chave_nfe = 'S2TOMADO' "
                                    "and i.it_base_pis = 1000 and i.it_valor_pis = 16.5")),
              1);

    // Nothing twice.
    const ResultadoImportacao again = importar(e);
    // The second run recognises the note by what the first one wrote into movimentacao, and
    // neither the counter nor the table grows.
    EXPECT_EQ(again.jaImportadas, 1);
    EXPECT_EQ(again.gravadas, 0);
    EXPECT_EQ(contar(movimento.arg(QStringLiteral("count(*)"))), 1);
}

// No file is chosen here, and with an open connection such a run ends as Normal. Getting
// SemConexao therefore shows that the connection is checked before the list of files.
TEST_F(Importacao, UnreachableDatabaseIsShownAsSuchAndNothingIsCreated)
{
    c.close();
    const ResultadoImportacao r = importar(escolhas({}));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::SemConexao);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].startsWith(QStringLiteral("Erro ao acessar o banco de dados : "))) << caixas[0].toStdString();
    // The connection is opened again only to look whether the table exists.
    c.open(banco);
    EXPECT_FALSE(c.tableExists(QStringLiteral("IBGE")));
}

TEST_F(Importacao, FailedIbgeScriptIsReportedAndNothingIsImported)
{
    // The script fails halfway on purpose. The table is created and committed, then the insert
    // breaks on the NULL in a NOT NULL column. A rollback alone cannot take back the committed
    // table.
    execucao().scriptIbge = QStringLiteral(
        "CREATE TABLE IBGE (ID_MUNICIPIO INTEGER NOT NULL, ID_UF INTEGER NOT NULL, MUNICIPIO VARCHAR(112) NOT NULL);\n"
        "COMMIT WORK;\n"
        "INSERT INTO IBGE (ID_MUNICIPIO, ID_UF, MUNICIPIO) VALUES (2919207, 29, NULL);\n");
    copiar(QStringLiteral("import/trindle_s2.xml"));
    const ResultadoImportacao r = importar(escolhas({QStringLiteral("trindle_s2.xml")}));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::ErroTabelaIbge);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].startsWith(QStringLiteral("Erro ao criar a tabela IBGE: "))) << caixas[0].toStdString();
    // The table must be gone although its creation was committed. Left behind half filled, it
    // would be found by the next click and not be created again.
    EXPECT_FALSE(c.tableExists(QStringLiteral("IBGE")));
    EXPECT_EQ(postadas(QStringLiteral("S2TOMADO")), 0);
    EXPECT_FALSE(QFileInfo::exists(ini()));
}

// Each case spoils one choice of an otherwise valid import. The refusal must come before the log,
// the settings and the database are touched.
TEST_F(Importacao, ButtonChecksStopBeforeAnythingIsWritten)
{
    comIbge();
    copiar(QStringLiteral("import/trindle_s2.xml"));
    // mudar takes away one choice, and the rest of the case says which box and which end must
    // follow.
    struct Caso {
        const char* nome;
        std::function<void(EscolhasImportacao&)> mudar;
        QString caixa;
        ResultadoImportacao::Fim fim;
    };
    const std::vector<Caso> casos{
        {"no default service", [](EscolhasImportacao& e) { e.servicoPadrao.clear(); }, mensagemServicoPadrao(),
         ResultadoImportacao::Fim::SemServico},
        {"no company", [](EscolhasImportacao& e) { e.empresa.clear(); }, QStringLiteral("Selecione a empresa e a filial"),
         ResultadoImportacao::Fim::SemEmpresa},
        {"no branch", [](EscolhasImportacao& e) { e.filial.clear(); }, QStringLiteral("Selecione a empresa e a filial"),
         ResultadoImportacao::Fim::SemEmpresa},
    };
    // What the last start left in the log stays.
    ArquivoLog(log()).acrescentar(QStringList{QStringLiteral("bloco anterior"), QString()});
    // The bytes of the log before the refused runs. Comparing them afterwards shows that a refusal
    // neither empties the log nor adds to it.
    const QByteArray antes = lerArquivo(log());
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        caixas.clear();
        EscolhasImportacao e = escolhas({QStringLiteral("trindle_s2.xml")});
        caso.mudar(e);
        const ResultadoImportacao r = importar(e);
        EXPECT_EQ(r.fim, caso.fim);
        EXPECT_EQ(caixas, QStringList{caso.caixa});
        EXPECT_EQ(lerArquivo(log()), antes);
        EXPECT_FALSE(QFileInfo::exists(ini()));
        EXPECT_EQ(postadas(QStringLiteral("S2TOMADO")), 0);
    }

    // Nothing checked: the run ends at once, without a box.
    caixas.clear();
    // An empty list is not an error for the run: it passes the checks and ends as Normal with no
    // file read. It is the summary that turns this into a hint for the user.
    const ResultadoImportacao r = importar(escolhas({}));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.arquivos, 0);
    EXPECT_TRUE(caixas.isEmpty()) << caixas.join(u'\n').toStdString();
}

// Two files with one note each. The notes of the first must be out of the way when the second is
// read.
TEST_F(Importacao, SecondFileWalksOnlyItsOwnNotes)
{
    comIbge();
    copiar(QStringLiteral("import/trindle_s2.xml"));
    copiar(QStringLiteral("import/trindle_segundo_arquivo.xml"));
    const ResultadoImportacao r =
        importar(escolhas({QStringLiteral("trindle_s2.xml"), QStringLiteral("trindle_segundo_arquivo.xml")}));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.arquivos, 2);
    EXPECT_EQ(r.notas, 2);
    EXPECT_EQ(r.gravadas, 2);
    // If the first file's note were walked again with the second file, it would turn up here as
    // already imported, and notas would be 3.
    EXPECT_EQ(r.jaImportadas, 0);
    // One value for each note, 100 because each is the only one of its file, and a last 100 for
    // the end of the run.
    EXPECT_EQ(progresso, (QList<int>{100, 100, 100}));
    EXPECT_EQ(postadas(QStringLiteral("S2TOMADO")), 1);
    EXPECT_EQ(postadas(QStringLiteral("T601")), 1);
}

// An unreadable file ends the run with an exception. The files before it stay posted, and those
// after it are not tried.
TEST_F(Importacao, FileThatCannotBeReadStopsTheRunAndTheFilesBeforeItStay)
{
    comIbge();
    copiar(QStringLiteral("import/trindle_s2.xml"));
    {
        QFile f(notas + QStringLiteral("/cortado.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The text ends with elements still open, so the file is not well-formed XML.
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConsultarNfseResposta>\n  <ListaNfse>\n    <CompNfse>\n");
    }
    copiar(QStringLiteral("import/trindle_segundo_arquivo.xml"));
    try {
        importar(escolhas({QStringLiteral("trindle_s2.xml"), QStringLiteral("cortado.xml"),
                           QStringLiteral("trindle_segundo_arquivo.xml")}));
        ADD_FAILURE() << "the truncated file should stop the run";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("cortado.xml"))) << e.what();
    }
    // importar() threw and returned nothing, so the counters are read from the run itself.
    const ResultadoImportacao& r = execucao().resultado();
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Erro);
    // Only the file read to its end counts: the truncated one does not, and the third was not
    // reached.
    EXPECT_EQ(r.arquivos, 1);
    EXPECT_EQ(postadas(QStringLiteral("S2TOMADO")), 1);
    EXPECT_EQ(postadas(QStringLiteral("T601")), 0);
    // Even when the run ends by an exception, the bar goes back to 0 and the file label is
    // emptied.
    EXPECT_EQ(progresso.value(progresso.size() - 1), 0);
    EXPECT_EQ(arquivosMostrados.value(arquivosMostrados.size() - 1), QString());
    EXPECT_FALSE(QFileInfo::exists(ini()));
    EXPECT_FALSE(c.inTransaction());
}

// The errors found while reading the first file must survive the reading of the second, both in
// the log and in the list for the viewer.
TEST_F(Importacao, ParseErrorsOfAFileStayInTheLogAndTheViewerAfterLaterFiles)
{
    comIbge();
    // trindle_s2.xml with a second note whose number has letters in it.
    QString texto = QString::fromUtf8(lerArquivo(test::testDataPath(QStringLiteral("import/trindle_s2.xml"))));
    const qsizetype inicio = texto.indexOf(QStringLiteral("    <CompNfse>"));
    // The 16 is the length of the closing line: four blanks, the eleven characters of the tag and
    // the line break. The copied note is then a whole block of lines.
    const qsizetype fim = texto.indexOf(QStringLiteral("    </CompNfse>")) + 16;
    QString ruim = texto.mid(inicio, fim - inicio);
    // The letters make the number unreadable, and the other key tells the bad note apart from the
    // good one it was copied from.
    ruim.replace(QStringLiteral("202600000000321"), QStringLiteral("2026ABC000000322"))
        .replace(QStringLiteral("S2TOMADO"), QStringLiteral("S2RUIM"));
    texto.insert(fim, ruim);
    {
        QFile f(notas + QStringLiteral("/com_erro.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }
    copiar(QStringLiteral("import/trindle_segundo_arquivo.xml"));
    const ResultadoImportacao r =
        importar(escolhas({QStringLiteral("com_erro.xml"), QStringLiteral("trindle_segundo_arquivo.xml")}));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    // One note from each file. The bad note is left out, yet it does not stop the run.
    EXPECT_EQ(r.gravadas, 2);
    EXPECT_EQ(postadas(QStringLiteral("S2TOMADO")), 1);
    EXPECT_EQ(postadas(QStringLiteral("T601")), 1);
    // The parser's block of the first file is in the log and in the viewer's
    // list after the second file, and the end's box tells of it.
    const QString titulo = QStringLiteral("=============< Erro Não Identificado >===================");
    EXPECT_TRUE(QString::fromUtf8(lerArquivo(log())).split(u'\n').contains(titulo));
    EXPECT_TRUE(r.ListaErros.contains(titulo));
    EXPECT_EQ(r.ListaErros.join(u'\n') + u'\n', QString::fromUtf8(lerArquivo(log())));
    EXPECT_EQ(caixas, QStringList{mensagemErrosProcessamento()});
}

// The run commits after each notasPorCommit notes and again at the end of each file, so no file
// leaves its last notes pending while the next one is read.
TEST_F(Importacao, CommitsEveryNNotesAndAtTheEndOfEachFile)
{
    comIbge();
    copiar(QStringLiteral("import/trindle_tres_notas.xml"));
    copiar(QStringLiteral("import/trindle_segundo_arquivo.xml"));
    execucao().notasPorCommit = 2;
    // Before each note: the postings another process sees.
    QList<int> vistas;
    // The count goes over a connection of its own, so a note that is posted but not committed is
    // not in it. That is why the second value is still 0 although the first note has been posted
    // by then.
    aCadaNota = [&] {
        vistas << contar(QStringLiteral("select count(*) from lancamento_servico_ent where id_empresa = 2 and "
                                        "la_chave_nfe starting with 'T'"));
    };
    const ResultadoImportacao r =
        importar(escolhas({QStringLiteral("trindle_tres_notas.xml"), QStringLiteral("trindle_segundo_arquivo.xml")}));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.gravadas, 4);
    // Two notes, a commit; the third at the end of its file; the next file.
    EXPECT_EQ(vistas, (QList<int>{0, 0, 2, 3}));
    EXPECT_EQ(postadas(QStringLiteral("T601")), 1);
    EXPECT_FALSE(c.inTransaction());
    // Note 503's provider came without its municipality: posted, and logged.
    EXPECT_TRUE(r.ListaErros.contains(QStringLiteral("======< Representantes Dados Incompletos >=======")));
    EXPECT_EQ(caixas, QStringList{mensagemErrosProcessamento()});
}

// The database lost in the middle of a run (here its connection shut down
// by another, as a server's restart or a full disk would end it): the run
// stops at once with the engine's reason, says so in the log, and counts as
// posted only what was committed.
TEST_F(Importacao, ADatabaseThatFailsStopsTheRunAndTheSummaryCountsWhatWasCommitted)
{
    comIbge();
    c.commitIfActive();
    QFile f(notas + QStringLiteral("/carga.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(test::arquivoDeNotas(20));
    f.close();
    // With three notes to a commit, the commits come after notes 3 and 6. The connection is cut
    // before note 8, so note 7 is posted but lost.
    execucao().notasPorCommit = 3;
    // Firebird's number of this connection, needed to end it from outside. The commit after it
    // closes the transaction the query may have opened, so the run does not start inside it.
    const int conexao = c.selectOne(QStringLiteral("select current_connection from rdb$database")).at(0).toInt();
    c.commitIfActive();
    int nota = 0;
    aCadaNota = [&] {
        // Before the eighth note: six committed, the seventh not yet.
        if (++nota != 8) return;
        db::Connection outra;
        outra.open(banco);
        // Deleting the row of a connection from MON$ATTACHMENTS is Firebird's way to end it from
        // another one. The run meets the failure the next time it uses c.
        outra.execute(QStringLiteral("delete from mon$attachments where mon$attachment_id = :id"),
                      {{QStringLiteral("id"), conexao}});
        outra.commitIfActive();
    };
    QString erro;
    try {
        importar(escolhas({QStringLiteral("carga.xml")}));
    } catch (const db::Error& e) {
        // Only db::Error is caught. An exception of another kind would leave the test body and
        // fail it.
        erro = e.message();
    }
    const ResultadoImportacao& r = execucao().resultado();
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Erro);
    // Only the beginning is compared: what follows is the engine's own reason, whose words the
    // test does not fix.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("O banco de dados falhou e a importação foi interrompida; as notas "
                                               "gravadas até o último ponto de confirmação foram mantidas. Motivo "
                                               "informado pelo banco: ")))
        << erro.toStdString();
    EXPECT_EQ(nota, 8) << "the run went on after the database failed";
    // The seventh note had been posted when the connection went, but the counter must agree with
    // what is in the database: 6, not 7.
    EXPECT_EQ(r.gravadas, 6);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_servico_ent where la_chave_nfe starting with "
                                    "'CARGA'")),
              6);
    const QString texto = QString::fromUtf8(lerArquivo(log()));
    EXPECT_TRUE(texto.contains(QStringLiteral("=============< Importação Interrompida >===================\n"
                                              "Erro                 : O banco de dados falhou")))
        << texto.toStdString();
}

// Pojuca's files on the taken tab: P1's two notes (its list ends with a
// page element) are two postings; a provider whose CNPJ lacks two digits is
// logged and not posted.
TEST_F(Importacao, PojucaNotesArePostedOnceEachAndAShortCnpjIsLogged)
{
    comIbge();
    copiar(QStringLiteral("nfse/pojuca/p1.xml"));
    copiar(QStringLiteral("nfse/pojuca/prestador_12.xml"));
    EscolhasImportacao e = escolhas({QStringLiteral("p1.xml"), QStringLiteral("prestador_12.xml")});
    // The choices carry the layout as a plain number, the value of the enumeration.
    e.layout = static_cast<int>(nfse::TLayoutMunicipios::tpPojuca);
    const ResultadoImportacao r = importar(e);
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    // Two notes from the first file and one from the second. A page element taken for a note would
    // make it 4.
    EXPECT_EQ(r.notas, 3);
    EXPECT_EQ(r.gravadas, 2);
    EXPECT_EQ(postadas(QStringLiteral("PJ101A7Q")), 1);
    EXPECT_EQ(postadas(QStringLiteral("PJ102B3K")), 1);
    EXPECT_EQ(postadas(QStringLiteral("PJ601DOZ")), 0);
    // Counting by the beginning of the key also catches a posting under a key that is not one of
    // the three above.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_servico_ent where la_chave_nfe starting with 'PJ'")), 2);
    EXPECT_EQ(r.ListaErros.count(QStringLiteral("==< Erros no cadastro do representante, CNPJ ou CPF Faltando digitos >==")),
              1);
    // The number is logged as it came, with its 12 digits in place of 14, and not filled up with
    // zeros.
    EXPECT_TRUE(r.ListaErros.contains(QStringLiteral("CNPJ                 : 123456789012")))
        << r.ListaErros.join(u'\n').toStdString();
}

// The order of the three runs is the test, since all use the same run object. A new object posts
// to the fiscal target from the Sped page. The Automação run then changes the target, and the next
// Sped run keeps it.
TEST_F(Importacao, SpedPageKeepsThePreviousTargetAndTakesTheFiscalOneBeforeAnyRun)
{
    comIbge();
    copiar(QStringLiteral("import/trindle_s2.xml"));
    EscolhasImportacao sped = escolhas({QStringLiteral("trindle_s2.xml")});
    sped.pagina = TPaginaSistema::pgSped;
    sped.itemFiscal = 3;  // what the Fiscal group shows does not count on the Sped page's kind
    sped.abaAtiva = abaServicoTomado;
    EXPECT_EQ(importar(sped).gravadas, 1);

    // After a run on the Automação page the Sped page keeps that target: on
    // this fiscal database the Brovik movement finds none of its tables, so
    // the note fails and is logged, on both pages alike.
    EscolhasImportacao automacao = escolhas({QStringLiteral("trindle_s2.xml")});
    automacao.pagina = TPaginaSistema::pgAutomacao;
    const ResultadoImportacao a = importar(automacao);
    EXPECT_EQ(a.gravadas, 0);
    EXPECT_EQ(a.comErro, 1);
    const ResultadoImportacao s = importar(sped);
    EXPECT_EQ(s.gravadas, 0);
    EXPECT_EQ(s.jaImportadas, 0) << "the Sped page took the fiscal target, where the note is posted";
    EXPECT_EQ(s.comErro, 1);
    EXPECT_TRUE(s.ListaErros.contains(QStringLiteral("====< Erros no Cadastro do Lancamento Abaixo >===")))
        << s.ListaErros.join(u'\n').toStdString();
}

// The note's index counts from 0, so the value is (j + 1) * 100 / n. A half goes to the even
// neighbour: 0 of 8 is 12.5 and gives 12, 2 of 8 is 37.5 and gives 38, 4 of 8 is 62.5 and gives
// 62.
TEST(ProgressoImportacao, RoundsHalvesToEven)
{
    struct Caso {
        int j, n, esperado;
    };
    for (const Caso& c : std::vector<Caso>{{0, 3, 33}, {1, 3, 67}, {2, 3, 100}, {0, 8, 12}, {2, 8, 38}, {4, 8, 62},
                                           {6, 8, 88}, {0, 200, 0}, {0, 40, 2}, {2, 40, 8}, {0, 10, 10}, {0, 1, 100}})
        EXPECT_EQ(percentualProgresso(c.j, c.n), c.esperado) << c.j << "/" << c.n;
    // A file without notes gives 0 and no division by zero.
    EXPECT_EQ(percentualProgresso(0, 0), 0);
}

// ---- NFCom files ------------------------------------------------------------------

const QString kChaveNFCom = QStringLiteral("29240112345678000195620010000012341012345678");

// The road's company writes C1 as the branch's own NFCom (provider) or as
// one it took (recipient); the counterpart keeps C1's data.
struct ImportacaoNFCom : Importacao {
    // The base comes first because it opens c, which both scripts are run on.
    void SetUp() override
    {
        Importacao::SetUp();
        comIbge();
        test::runFixture(c, QStringLiteral("import/nfcom_configuracao.sql"));
    }
    // C1 with the branch on one side, under another key and number when n > 0.
    QString nfcom(const QString& nome, bool filialEmitente, int n = 0, const char* fonte = "nfcom/c1_autorizada.xml")
    {
        QFile f(test::testDataPath(QString::fromLatin1(fonte)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QString texto = QString::fromUtf8(f.readAll());
        // Picks which of the file's two CNPJs gives way to the branch's: the provider's when the
        // branch is the issuer, otherwise the recipient's. The other one stays and becomes the
        // party of the posting.
        const QString cnpj = filialEmitente ? QStringLiteral("<CNPJ>12345678000195</CNPJ>")
                                            : QStringLiteral("<CNPJ>98765432000198</CNPJ>");
        // A replacement that finds nothing changes nothing and says nothing, so a source file
        // without this CNPJ is caught here.
        EXPECT_TRUE(texto.contains(cnpj));
        texto.replace(cnpj, QStringLiteral("<CNPJ>%1</CNPJ>").arg(QString::fromLatin1(seed::kBranchCnpj)));
        if (n > 0) {
            // Replaced together with its tag, so only the protocol's key changes. In a file
            // without a protocol there is nothing to replace, and just the number tells the copies
            // apart: 1235 for n = 1.
            texto.replace(QStringLiteral("<chNFCom>") + kChaveNFCom, QStringLiteral("<chNFCom>") + chave(n));
            texto.replace(QStringLiteral("<nNF>1234</nNF>"), QStringLiteral("<nNF>%1</nNF>").arg(1234 + n));
        }
        // Truncate lets a test write the same name again. The bare name is returned, which is what
        // escolhas() and prestadas() expect.
        QFile saida(notas + u'/' + nome);
        EXPECT_TRUE(saida.open(QIODevice::WriteOnly | QIODevice::Truncate));
        saida.write(texto.toUtf8());
        return nome;
    }
    // Keeps the first 40 of the key's 44 digits and puts n in the last four, so chave(1) ends in
    // 0001 and the length stays the same. Values of n from 1 to 9999 fit.
    static QString chave(int n) { return n == 0 ? kChaveNFCom : kChaveNFCom.left(40) + QStringLiteral("%1").arg(n, 4, 10, QChar(u'0')); }
    // The choices for NFCom on the provided tab: item 3 of the Fiscal group selects this kind of
    // file, and the tab and the kind are set together as for other provided services.
    EscolhasImportacao prestadas(const QStringList& nomes) const
    {
        EscolhasImportacao e = escolhas(nomes);
        e.itemFiscal = 3;
        e.abaAtiva = abaServicoPrestado;
        e.vTipoAba_Ativa = TTipoImportacao::tpPrestadorServico;
        return e;
    }
    // The exit header of the seed's branch under this key. The tests check that the row is not
    // empty before they read its columns.
    db::Row saida(const QString& chave)
    {
        return c.selectOne(QStringLiteral("select * from lancamento_saida where id_empresa = 2 and id_filial = 1 "
                                          "and la_chave_nfe = :k"),
                           {{QStringLiteral("k"), chave}});
    }
    std::vector<db::Row> itensSaida(int id)
    {
        return c.selectAll(QStringLiteral("select * from item_lancamento_saida where id_empresa = 2 and id_filial = 1 "
                                          "and id_lancamento = :id"),
                           {{QStringLiteral("id"), id}});
    }
};

// An NFCom issued by the branch becomes a header in lancamento_saida with a single item, not a
// provided service. The header, the item and a repeated import are checked column by column.
TEST_F(ImportacaoNFCom, ProvidedTabPostsAnExitWithOneIcmsLineAndASecondRunWritesNothing)
{
    const ResultadoImportacao r = importar(prestadas({nfcom(QStringLiteral("c1.xml"), true)}));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.gravadas, 1);
    EXPECT_TRUE(r.ListaErros.isEmpty()) << r.ListaErros.join(u'\n').toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_servico")), 0);
    const db::Row h = saida(kChaveNFCom);
    ASSERT_FALSE(h.isEmpty());
    // The party is looked up by the recipient's CNPJ, because the test does not fix which id it
    // has.
    const int party = c.selectOne(QStringLiteral("select id_representante from representante where id_empresa = 2 "
                                                 "and re_cgc = '98765432000198'"))
                          .at(0)
                          .toInt();
    const struct {
        const char* coluna;
        QString esperado;
    } cabecalho[] = {
        {"LA_ESPECIE", "NFC"}, {"LA_TIPO", "0"}, {"LA_NOTA_FISCAL_INICIAL", "1234"}, {"LA_NOTA_FISCAL_FINAL", "1234"},
        {"LA_SERIE", "1"}, {"LA_SAIDA", "2024-01-15"}, {"ID_REPRESENTANTE", QString::number(party)},
        {"ID_FORNECEDOR", "0"}, {"ID_CENTRO_CUSTO", "0"}, {"LA_IMPORTACAO", "S"}, {"ID_USUARIO", "6"}, {"ID_ECF", "0"},
        {"LA_FILIAL", "0"}, {"ID_REMETENTE_DESTINATARIO", "0"},
    };
    for (const auto& x : cabecalho) {
        SCOPED_TRACE(x.coluna);
        // Fixed-width text columns come back padded with blanks, so the values are trimmed before
        // they are compared.
        EXPECT_EQ(h.value(QLatin1StringView(x.coluna)).toString().trimmed(), x.esperado);
    }
    const struct {
        const char* coluna;
        const char* esperado;
    } valoresCabecalho[] = {{"LA_VALOR_CONTABIL", "149.90"}, {"LA_TOT_ICMS", "30.73"}, {"LA_TOT_SUBST", "0"},
                            {"LA_TOT_IPI", "0"}, {"LA_TOT_OUTRO", "0"}};
    for (const auto& x : valoresCabecalho) {
        SCOPED_TRACE(x.coluna);
        // Amounts are compared as currency and not as text, so the number of decimals a column
        // shows does not matter.
        EXPECT_EQ(h.value(QLatin1StringView(x.coluna)).toCurrency(), test::money(x.esperado));
    }
    const std::vector<db::Row> itens = itensSaida(h.value(QStringLiteral("ID_LANCAMENTO")).toInt());
    ASSERT_EQ(itens.size(), 1u);
    const db::Row& i = itens[0];
    const struct {
        const char* coluna;
        QString esperado;
    } item[] = {
        {"ID_IMPOSTO", "5"}, {"ID_CODIGO_FISCAL", "5.307"}, {"IT_SUB_IPI", "S"}, {"IT_SUB_PIS", "N"},
        {"IT_SUB_COFINS", "N"}, {"ID_CONFIGURACAO_CONTABIL", "4"}, {"ID_CUSTO", "1"}, {"ID_DETALHE_FISCAL", "0"},
        {"IT_OBSERVACAO", ""},
    };
    for (const auto& x : item) {
        SCOPED_TRACE(x.coluna);
        EXPECT_EQ(i.value(QLatin1StringView(x.coluna)).toString().trimmed(), x.esperado);
    }
    // The note's base and ICMS are the line's, for the assessment; the
    // line's other amount is never filled by the NFCom reading.
    const struct {
        const char* coluna;
        const char* esperado;
    } valoresItem[] = {{"IT_VALOR_BASE", "149.90"}, {"IT_ALIQUOTA", "0"}, {"IT_VALOR_IMPOSTO", "30.73"},
                       {"IT_VALOR_ISENTAS", "0"}, {"IT_VALOR_OUTRAS", "0"}, {"IT_VALOR_ICMS", "30.73"},
                       {"IT_TVA", "0"}, {"IT_VALOR_CONTABIL", "149.90"}};
    // The rate stays 0 although the tax is 30.73: the tax is the amount the note states and cannot
    // be worked out again from the base and the rate of this line.
    for (const auto& x : valoresItem) {
        SCOPED_TRACE(x.coluna);
        EXPECT_EQ(i.value(QLatin1StringView(x.coluna)).toCurrency(), test::money(x.esperado));
    }

    // Again: the key is posted, nothing is written and nothing logged.
    const ResultadoImportacao again = importar(prestadas({QStringLiteral("c1.xml")}));
    EXPECT_EQ(again.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(again.jaImportadas, 1);
    EXPECT_EQ(again.gravadas, 0);
    EXPECT_TRUE(again.ListaErros.isEmpty());
    // The whole tables are counted, so a second posting would show even if it had another key.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_saida")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from item_lancamento_saida")), 1);
}

// Without a protocol the file gives no key, so documents are told apart by their number. The first
// two files both carry 1234, and the third carries 1235.
TEST_F(ImportacaoNFCom, DocumentsWithoutProtocolAreKnownByTheirNumber)
{
    const char* semProtocolo = "nfcom/c2_sem_protocolo.xml";
    const ResultadoImportacao r = importar(prestadas({nfcom(QStringLiteral("a.xml"), true, 0, semProtocolo),
                                                      nfcom(QStringLiteral("b.xml"), true, 0, semProtocolo),
                                                      nfcom(QStringLiteral("c.xml"), true, 1, semProtocolo)}));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.gravadas, 2);
    // The second file is the same document as the first under another file name. It is recognised
    // although both keys are empty, and an empty key alone does not make the third one a
    // duplicate.
    EXPECT_EQ(r.jaImportadas, 1);
    // The coalesce accepts a key left null as well as one stored as an empty text.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_saida where coalesce(la_chave_nfe, '') = ''")), 2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_saida where la_nota_fiscal_inicial = 1235")), 1);
}

TEST_F(ImportacaoNFCom, LineTakesTheIcmsOfTheBranchsRegimeAndTheChosenCostCentre)
{
    // An ICMS of the branch's own in place of the reference one, and a
    // second cost centre chosen in the window.
    c.execute(QStringLiteral("insert into IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, "
                             "IM_APURAR_PELA_MATRIZ, IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS, ID_USUARIO, DT_UPDATE) "
                             "values (9002, 'ICMS PROPRIO', 'ICMS', '02', '3', 'N', '0', '3', '0', '0', 2, "
                             "timestamp '2026-01-02 08:00:00')"));
    // Puts the new tax in the place of tax 5 for regime 1, so the item must take its tax from the
    // regime and not from the fixed reference.
    c.execute(QStringLiteral("update imposto_regime set id_imposto = 9002 where id_regime = 1 and id_imposto = 5"));
    c.execute(QStringLiteral("insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, CU_OBSERVACAO, ID_USUARIO, "
                             "DT_UPDATE, ID_CUSTO_CONTABIL) values (2, 2, 'LOJA', 'SEGUNDO', 2, "
                             "timestamp '2026-01-02 08:00:00', 2)"));
    // Ends the transaction of the preparation, so the changes are committed before the run begins.
    c.commitIfActive();
    EscolhasImportacao e = prestadas({nfcom(QStringLiteral("c1.xml"), true)});
    e.centroCusto = QStringLiteral("2");
    ASSERT_EQ(importar(e).gravadas, 1);
    const std::vector<db::Row> itens = itensSaida(saida(kChaveNFCom).value(QStringLiteral("ID_LANCAMENTO")).toInt());
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0].value(QStringLiteral("ID_IMPOSTO")).toInt(), 9002);
    EXPECT_EQ(itens[0].value(QStringLiteral("ID_CUSTO")).toInt(), 2);

    // A regime without an ICMS of its own: the reference one.
    c.execute(QStringLiteral("delete from imposto_regime where id_regime = 1 and id_imposto = 9002"));
    c.commitIfActive();
    // Another key and number, since the first document is posted already and would be skipped.
    ASSERT_EQ(importar(prestadas({nfcom(QStringLiteral("c2.xml"), true, 1)})).gravadas, 1);
    const std::vector<db::Row> outra = itensSaida(saida(chave(1)).value(QStringLiteral("ID_LANCAMENTO")).toInt());
    ASSERT_EQ(outra.size(), 1u);
    EXPECT_EQ(outra[0].value(QStringLiteral("ID_IMPOSTO")).toInt(), 5);
    EXPECT_EQ(outra[0].value(QStringLiteral("ID_CUSTO")).toInt(), 2);  // the run keeps the centre chosen before
}

TEST_F(ImportacaoNFCom, DocumentsOtherAmountStaysOutOfTheExitLine)
{
    // Three items with 2.50 of "other" in the totals: the line's other
    // amount is never filled, so the exit line carries none.
    ASSERT_EQ(importar(prestadas({nfcom(QStringLiteral("tres.xml"), true, 0, "nfcom/c11_tres_itens.xml")})).gravadas, 1);
    // The test posts one document, so its kind is enough to find it.
    const int id = c.selectOne(QStringLiteral("select id_lancamento from lancamento_saida where la_especie = 'NFC'")).at(0).toInt();
    const std::vector<db::Row> itens = itensSaida(id);
    // Three items in the document still give one line in the exit.
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0].value(QStringLiteral("IT_VALOR_OUTRAS")).toCurrency(), test::money("0"));
    // The base and the accounting value are taken separately from the document: 250 and 249.40.
    // Neither may be replaced by the other.
    EXPECT_EQ(itens[0].value(QStringLiteral("IT_VALOR_BASE")).toCurrency(), test::money("250"));
    EXPECT_EQ(itens[0].value(QStringLiteral("IT_VALOR_IMPOSTO")).toCurrency(), test::money("44.96"));
    EXPECT_EQ(itens[0].value(QStringLiteral("IT_VALOR_CONTABIL")).toCurrency(), test::money("249.40"));
    EXPECT_EQ(itens[0].value(QStringLiteral("ID_CODIGO_FISCAL")).toString(), QStringLiteral("5.307"));
}

// The same document is posted under three regimes. Only the regime changes, so any difference in
// the line comes from it.
TEST_F(ImportacaoNFCom, RegimeDecidesWhereTheLinesValueGoes)
{
    const struct {
        int regime;
        const char *base, *imposto, *outras;
    } casos[] = {
        {1, "149.90", "30.73", "0"},  // normal regime
        {2, "0", "0", "149.90"},      // Simples Nacional: vNF is "other"
        {4, "149.90", "30.73", "0"},  // presumed profit
    };
    for (const auto& x : casos) {
        SCOPED_TRACE(x.regime);
        // The posting of the turn before is removed; otherwise the same key would count as already
        // imported and no new line would be written.
        c.execute(QStringLiteral("delete from lancamento_saida"));
        c.execute(QStringLiteral("update propriedade_empresa set tipo_regime = %1 where id_empresa = 2").arg(x.regime));
        c.commitIfActive();
        ASSERT_EQ(importar(prestadas({nfcom(QStringLiteral("c1.xml"), true)})).gravadas, 1);
        const std::vector<db::Row> itens = itensSaida(saida(kChaveNFCom).value(QStringLiteral("ID_LANCAMENTO")).toInt());
        ASSERT_EQ(itens.size(), 1u);
        EXPECT_EQ(itens[0].value(QStringLiteral("IT_VALOR_BASE")).toCurrency(), test::money(x.base));
        EXPECT_EQ(itens[0].value(QStringLiteral("IT_VALOR_IMPOSTO")).toCurrency(), test::money(x.imposto));
        EXPECT_EQ(itens[0].value(QStringLiteral("IT_VALOR_OUTRAS")).toCurrency(), test::money(x.outras));
        // These two columns do not follow the regime: even where the base and the tax are 0, the
        // line keeps the note's ICMS of 30.73 and its accounting value of 149.90.
        EXPECT_EQ(itens[0].value(QStringLiteral("IT_VALOR_ICMS")).toCurrency(), test::money("30.73"));
        EXPECT_EQ(itens[0].value(QStringLiteral("IT_VALOR_CONTABIL")).toCurrency(), test::money("149.90"));
    }
}

// Goes past the posting itself and checks that the database's own procedures find the new line,
// with the right tax and CFOP.
TEST_F(ImportacaoNFCom, NotesIcmsReachesTheMonthsAssessmentAndTheExitsByCfop)
{
    ASSERT_EQ(importar(prestadas({nfcom(QStringLiteral("c1.xml"), true)})).gravadas, 1);
    const QDate mes(2024, 1, 1), fim(2024, 1, 31);
    // The period is January 2024, the month of the note's exit date of 2024-01-15. The ten-day
    // limits are the 10th and the 20th, and the fortnight ends on the 15th.
    c.executeProcedure(QStringLiteral("SP_CALCULA_APURACAO"),
                       {{QStringLiteral("PID_EMPRESA"), 2}, {QStringLiteral("PID_FILIAL"), 1},
                        {QStringLiteral("PDT_INICIAL"), mes}, {QStringLiteral("PDT_FINAL"), fim},
                        {QStringLiteral("PSERVICO1"), QStringLiteral("S")}, {QStringLiteral("PDT_DECENDIO_1"), QDate(2024, 1, 10)},
                        {QStringLiteral("PDT_DECENDIO_2"), QDate(2024, 1, 20)}, {QStringLiteral("PDT_QUINZENA"), QDate(2024, 1, 15)},
                        {QStringLiteral("PTIPO_TRIMESTRE"), QStringLiteral("1")}});
    // The ICMS debit of the month: what the assessment and the ICMS book read.
    const db::Row a = c.selectOne(QStringLiteral("select rap_base, rap_imposto, rap_valor_contabil from "
                                                 "SP_APURACAO_SAIDA(2, 1, 5, :mes, '1', 'N', :mes)"),
                                  {{QStringLiteral("mes"), mes}});
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(a.at(0).toCurrency(), test::money("149.90"));
    EXPECT_EQ(a.at(1).toCurrency(), test::money("30.73"));
    EXPECT_EQ(a.at(2).toCurrency(), test::money("149.90"));
    // The exits of the month by CFOP, which the register of exits sums.
    const db::Row r = c.selectOne(QStringLiteral("select sum(cf_base), sum(cf_imposto) from rcf_saida where id_empresa = 2 "
                                                 "and id_filial = 1 and id_imposto = 5 and id_codigo_fiscal = '5.307'"));
    // A sum gives a row even when nothing matches, so a missing line shows here as a wrong amount.
    EXPECT_EQ(r.at(0).toCurrency(), test::money("149.90"));
    EXPECT_EQ(r.at(1).toCurrency(), test::money("30.73"));
}

TEST_F(ImportacaoNFCom, CfopWithoutAccountingConfigurationIsLoggedAndNotPosted)
{
    // Takes away the one configuration the line's CFOP needs, so the note itself is good and only
    // the company's setup is lacking.
    c.execute(QStringLiteral("delete from configuracao_codigo_fiscal where id_codigo_fiscal = '5.307'"));
    c.commitIfActive();
    const ResultadoImportacao r = importar(prestadas({nfcom(QStringLiteral("c1.xml"), true)}));
    // A note that cannot be posted is counted and logged, but the run still ends as Normal; only
    // its own posting is missing.
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.comErro, 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_saida")), 0);
    EXPECT_TRUE(r.ListaErros.contains(QStringLiteral(
        "====< Título do Erro >===:Sem configuração contábil para o CFOP 5.307! Inclua uma configuração do CFOP na empresa.")))
        << r.ListaErros.join(u'\n').toStdString();
    EXPECT_TRUE(r.ListaErros.contains(QStringLiteral("Chave NFSe       : ") + kChaveNFCom));
}

// A cost centre that does not exist concerns the whole run, not one note, so it ends in an
// exception before the first file is posted.
TEST_F(ImportacaoNFCom, UnregisteredCostCentreStopsTheRunBeforeAnything)
{
    EscolhasImportacao e = prestadas({nfcom(QStringLiteral("c1.xml"), true)});
    e.centroCusto = QStringLiteral("7");
    EXPECT_THROW(importar(e), db::Error);
    EXPECT_EQ(execucao().resultado().fim, ResultadoImportacao::Fim::Erro);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_saida")), 0);
    // The four parties are those of the database before the run: no party of the document was
    // registered before the stop.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from representante")), 4);
}

TEST_F(ImportacaoNFCom, TenFilesListedShowTenPercentEach)
{
    QStringList nomes;
    // Each file gets a key and a number of its own, so none of the ten counts as already imported.
    for (int n = 1; n <= 10; ++n) nomes << nfcom(QStringLiteral("c1_%1.xml").arg(n, 2, 10, QChar(u'0')), true, n);
    const ResultadoImportacao r = importar(prestadas(nomes));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.gravadas, 10);
    // With NFCom files the share is that of the files listed, and each of the ten reports its own
    // 10 per cent, not a running total. The 100 comes with the end of the run.
    EXPECT_EQ(progresso, (QList<int>{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 100}));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_saida where la_especie = 'NFC'")), 10);
}

TEST_F(ImportacaoNFCom, TakenTabPostsAServiceTakenFromTheProviderWithItsCep)
{
    // The branch takes the recipient's place, so the provider 12345678000195 becomes the party.
    EscolhasImportacao e = escolhas({nfcom(QStringLiteral("c1.xml"), false)});
    e.itemFiscal = 3;
    const ResultadoImportacao r = importar(e);
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.gravadas, 1) << r.ListaErros.join(u'\n').toStdString();
    EXPECT_EQ(postadas(kChaveNFCom), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_saida")), 0);
    const db::Row p = c.selectOne(QStringLiteral("select re_cep, re_razao_social from representante where id_empresa = 2 "
                                                 "and re_cgc = '12345678000195'"));
    ASSERT_FALSE(p.isEmpty());
    // The leading zero shows that the postal code is kept as text; read as a number it would lose
    // a digit.
    EXPECT_EQ(p.at(0).toString().trimmed(), QStringLiteral("01234567"));
}

TEST_F(ImportacaoNFCom, UnreadableFileStopsTheRunAndTheFilesBeforeItStay)
{
    const QString ruim = notas + QStringLiteral("/ruim.xml");
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The number's element is closed by another tag, so the XML is broken from there on.
    f.write("<NFCom><infNFCom><ide><nNF>12</ide></infNFCom></NFCom>");
    f.close();
    EscolhasImportacao e = prestadas({nfcom(QStringLiteral("c1.xml"), true), QStringLiteral("ruim.xml")});
    EXPECT_THROW(importar(e), db::Error);
    EXPECT_EQ(execucao().resultado().fim, ResultadoImportacao::Fim::Erro);
    // The document of the first file was committed before the second was opened, so it survives
    // the failure.
    EXPECT_EQ(execucao().resultado().gravadas, 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_saida")), 1);
}

}  // namespace

// A link or a pipe put in the log's place is refused by name; the file the
// link points to is neither emptied nor opened up.
TEST(ArquivoLogErros, WhatIsNoPlainFileInTheLogsPlaceIsRefused)
{
    const QString alvo = test::tempDir() + QStringLiteral("/alheio.txt");
    {
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de outro\n");
    }
    ASSERT_TRUE(QFile::setPermissions(alvo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const QString link = test::tempDir() + QStringLiteral("/LogErrosNFSe.txt");
    ASSERT_TRUE(QFile::link(alvo, link));
    const QString fila = test::tempDir() + QStringLiteral("/fila.txt");
    // Nobody reads from this pipe, so an ordinary blocking open for writing would wait without
    // end. The log has to look at what kind of file it is before it writes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fila).constData(), 0600), 0);
    // The wording differs by case, so the message tells whether a link or another kind of file is
    // in the way.
    const struct {
        QString caminho;
        const char* motivo;
    } casos[] = {{link, "é um link simbólico"}, {fila, "não é um arquivo comum"}};
    for (const auto& c : casos) {
        try {
            ArquivoLog(c.caminho).acrescentar(QStringList{QStringLiteral("bloco"), QString()});
            ADD_FAILURE() << c.caminho.toStdString();
        } catch (const std::runtime_error& e) {
            // The whole message is compared: it names the path as well as the reason.
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("Não foi possível gravar o arquivo de erros %1: %2").arg(c.caminho, QString::fromUtf8(c.motivo)))
                << e.what();
        }
    }
    EXPECT_EQ(lerArquivo(alvo), QByteArray("de outro\n"));
    // The mask picks the two bits that matter, since QFile also reports bits for the current user.
    // Reading by others must still be allowed: the link's target has not been given the log's own
    // mode.
    EXPECT_EQ(QFile::permissions(alvo) & (QFile::ReadOther | QFile::ReadOwner), QFile::ReadOther | QFile::ReadOwner);
}

// A Vitória da Conquista provider comes with its city's code: imported as a
// taken service, the new provider is registered in that municipality, not
// in the default one, and nothing is logged about its municipality.
TEST_F(Importacao, VitoriaDaConquistaProviderIsRegisteredInItsCity)
{
    comIbge();
    // The small IBGE table lacks this city, so it is added for the run to find the provider's
    // code.
    c.execute(QStringLiteral("insert into ibge (id_municipio, id_uf, municipio) values (:p_id, :p_uf, :p_nome)"),
              {{QStringLiteral("p_id"), 2933307}, {QStringLiteral("p_uf"), 29},
               {QStringLiteral("p_nome"), QStringLiteral("VITORIA DA CONQUISTA")}});
    // V1's first note, taken by the seed's branch.
    QByteArray xml = lerArquivo(test::testDataPath(QStringLiteral("nfse/simoes_vitoria/v1.xml")));
    // The cut falls after the line that closes the first note. sizeof counts the terminating zero
    // of the literal, so one is taken off; the line break is part of the length.
    const qsizetype fim = xml.indexOf("  </ns2:Nfse>") + qsizetype(sizeof("  </ns2:Nfse>\n") - 1);
    ASSERT_GT(fim, 0);
    // Closes the root element that the cut removed, so the file is well-formed again.
    xml = xml.left(fim) + "</ns2:NFSE>\n";
    xml.replace("44555666000177", seed::kBranchCnpj);
    // A provider is registered only with check digits that agree.
    xml.replace("33444555000166", "33444555000181");
    QFile f(notas + QStringLiteral("/v1.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(xml);
    f.close();
    EscolhasImportacao e = escolhas({QStringLiteral("v1.xml")});
    e.layout = static_cast<int>(nfse::TLayoutMunicipios::tpVitoriaConquista);
    const ResultadoImportacao r = importar(e);
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.gravadas, 1);
    EXPECT_EQ(postadas(QStringLiteral("VC451XQ")), 1);
    // The party holds the database's own municipality id, so the join is needed to compare with
    // the IBGE code that came in the file.
    const db::Row p = c.selectOne(QStringLiteral("select m.mu_codigo_ibge from representante r join municipio m "
                                                 "on m.id_municipio = r.id_municipio where r.re_cgc = :p_cgc"),
                                  {{QStringLiteral("p_cgc"), QStringLiteral("33444555000181")}});
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.at(0).toInt(), 2933307);
    EXPECT_FALSE(r.ListaErros.contains(QStringLiteral("-----------< Representantes Faltando Municipios >--------")))
        << r.ListaErros.join(u'\n').toStdString();
}

namespace {

// The notes of a file made by arquivoDeNotas (one note a line), those of
// these numbers (from 1), in this order.
QByteArray notasDoArquivo(const QByteArray& arquivo, const QList<int>& numeros)
{
    const QList<QByteArray> linhas = arquivo.split('\n');
    QByteArray x = linhas.at(0) + '\n' + linhas.at(1) + '\n';
    // A number given twice puts the same note into the file twice, which the test of the keys
    // uses.
    for (int n : numeros) x += linhas.at(1 + n) + '\n';
    return x + "</ListaNfse></ConsultarNfseResposta>\n";
}

}  // namespace

// A file's keys are looked up together, in lots: notes posted before (one
// in each lot of the file) and a note given twice in the file are each
// posted once, and each provider is registered once.
TEST_F(Importacao, KeysOfAFileLookedUpTogetherPostEachNoteOnce)
{
    comIbge();
    const QByteArray todas = test::arquivoDeNotas(150);
    // Returns nothing, which ASSERT_TRUE needs, as it leaves the function it stands in.
    const auto gravar = [&](const QString& nome, const QByteArray& xml) {
        QFile f(notas + u'/' + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    };
    gravar(QStringLiteral("antes.xml"), notasDoArquivo(todas, {2, 70, 129}));
    QList<int> depois;
    for (int i = 1; i <= 150; ++i) depois << i;
    // Note 140 comes a second time at the end of the file, after the first one has been posted by
    // the same run.
    depois << 140;
    gravar(QStringLiteral("todas.xml"), notasDoArquivo(todas, depois));

    const ResultadoImportacao antes = importar(escolhas({QStringLiteral("antes.xml")}));
    // The later counts rest on these three being there already, so the test ends here if they are
    // not.
    ASSERT_EQ(antes.gravadas, 3);
    // As typed in with their keys: only the look-up of the keys, not the
    // unique key of imported notes, keeps them from being posted again.
    c.execute(QStringLiteral("update lancamento_servico_ent set la_importacao = 'N' where id_empresa = 2 "
                             "and la_chave_nfe starting with 'CARGA'"));
    c.commitIfActive();
    const ResultadoImportacao r = importar(escolhas({QStringLiteral("todas.xml")}));
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.notas, 151);
    // 151 notes less the 3 posted before and the 1 repeated leave 147. The other 4 count as
    // already imported, not as errors.
    EXPECT_EQ(r.gravadas, 147);
    EXPECT_EQ(r.jaImportadas, 4);
    EXPECT_EQ(r.comErro, 0) << r.ListaErros.join(u'\n').toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_servico_ent where id_empresa = 2 and id_filial = 1 "
                                    "and la_chave_nfe starting with 'CARGA'")),
              150);
    EXPECT_EQ(contar(QStringLiteral("select count(distinct la_chave_nfe) from lancamento_servico_ent "
                                    "where id_empresa = 2 and id_filial = 1 and la_chave_nfe starting with 'CARGA'")),
              150);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from representante where id_empresa = 2 "
                                    "and re_razao_social starting with 'Prestador '")),
              15);
}

// The run hands out party ids from a lot it took of the sequence: an id of
// the lot that someone else took meanwhile (a party typed in) is passed over,
// and every new provider of the file is registered.
TEST_F(Importacao, IdOfTheLotTakenMeanwhileIsPassedOver)
{
    comIbge();
    QFile f(notas + QStringLiteral("/carga.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sixty notes with ten to a provider, so six new parties are to be registered.
    f.write(test::arquivoDeNotas(60));
    f.close();
    int tomado = 0;
    int nota = 0;
    aCadaNota = [&] {
        // After the second provider (notes 11 to 20), before the third.
        if (++nota != 21) return;
        // The run's own transaction sees its parties not committed yet.
        const db::Row ultimo = c.selectOne(
            QStringLiteral("select max(id_representante), max(id_municipio) from representante where id_empresa = 2 "
                           "and re_razao_social starting with 'Prestador '"));
        ASSERT_FALSE(ultimo.isEmpty());
        // The id after the highest one handed out so far, the next one the run would use. The
        // municipality of the same parties is reused below, so the typed-in row points to one that
        // exists.
        tomado = ultimo.at(0).toInt() + 1;
        // A second connection with its own commit plays the other user, so the id is really taken
        // before the run gets to the third provider.
        db::Connection outra;
        outra.open(banco);
        outra.execute(QStringLiteral("insert into representante (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, ID_REGIME, "
                                     "RE_RAZAO_SOCIAL, RE_CGC, RE_TIPO, ID_USUARIO, DT_UPDATE, RE_CONTRIBUINTE, "
                                     "RE_CNPJ_ID, ID_PAIS) values (2, :p_id, :p_municipio, 2, 'Digitado', "
                                     "'11222333000181', '0', 1, current_timestamp, 'N', 0, 1)"),
                      {{QStringLiteral("p_id"), tomado}, {QStringLiteral("p_municipio"), ultimo.at(1).toInt()}});
        outra.commitIfActive();
    };
    const ResultadoImportacao r = importar(escolhas({QStringLiteral("carga.xml")}));
    // Shows that the hook did its insert; without it the counts below would not test the taken id.
    ASSERT_GT(tomado, 0);
    EXPECT_EQ(r.fim, ResultadoImportacao::Fim::Normal);
    EXPECT_EQ(r.gravadas, 60);
    // A clash of ids would appear in one of these two counters, as a note with an error or as a
    // note without a party.
    EXPECT_EQ(r.comErro + r.semRepresentante, 0) << r.ListaErros.join(u'\n').toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from representante where id_empresa = 2 "
                                    "and re_razao_social starting with 'Prestador '")),
              6);
    // The party typed in keeps its id and its name: the run has neither overwritten nor renamed
    // it.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from representante where id_empresa = 2 and id_representante = %1 "
                                    "and re_razao_social = 'Digitado'")
                         .arg(tomado)),
              1);
    // Each note posted against its own provider.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from lancamento_servico_ent l join representante p on "
                                    "p.id_empresa = l.id_empresa and p.id_representante = l.id_representante "
                                    "where l.id_empresa = 2 and l.la_chave_nfe starting with 'CARGA' "
                                    "and p.re_razao_social starting with 'Prestador '")),
              60);
}
