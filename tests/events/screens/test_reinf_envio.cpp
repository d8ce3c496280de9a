// The sending step of the withholding screen against the local TLS server,
// on the fixture fiscal database: the protocol rows, the batch files, the
// pauses and the receipts written into the staging rows of their events.
#include "reinf_envio.h"

#include "fis_reinf_eventos.h"
#include "fis_reinf_r4010.h"
#include "fis_reinf_r4020_r4099.h"
#include "fis_reinf_webservices.h"
#include "reinf_configuracao.h"
#include "reinf_geracao.h"
#include "reinf_protocolos.h"
#include "reinf_servidor_de_teste.h"
#include "tela_reinf.h"
#include "test_certificates.h"
#include "testsupport.h"
#include "tls_test_server.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <memory>

using namespace fiscal;
using namespace fiscal::events::telas;
using namespace fiscal::events::reinf;
using fiscal::test::CannedAnswer;

namespace {

const QByteArray kXml = "application/xml";
const QByteArray kConsulta = "/consulta/lotes/2.202403.1234567";
const QDateTime kAgora(QDate(2024, 4, 2), QTime(9, 30, 0));

CannedAnswer resposta(const char* arquivo, int status = 200)
{
    return {status, kXml, QString::fromLatin1(arquivo)};
}

class EnvioReinf : public ::testing::Test {
protected:
    void SetUp() override
    {
        conexao.open(test::schemaDatabase(QStringLiteral("reinf_envio.fdb")));
        conexao.startTransactionIfNone();
        test::runFixture(conexao, QStringLiteral("events/screens/reinf_servicos.sql"));
        // Providers with a CNPJ only; the one with a CPF has its own test.
        conexao.execute(QStringLiteral("DELETE FROM R2010 WHERE CNPJPRESTADOR = '12345678909'"));
        // A receipt of the form the government gives, which the event's
        // schema takes back in its rectification.
        conexao.execute(QStringLiteral("UPDATE R2010 SET IDE_EVENTO_NRRECIBO = '12345-02-2010-2402-42' "
                                       "WHERE IDE_EVENTO_NRRECIBO IS NOT NULL"));
        conexao.commitIfActive();
        QDir(pasta()).removeRecursively();

        test::ConfigurarParaServidorDeTeste(componente, servidor.port());
        componente.Configuracoes().Geral().SetVersaoDF(TVersaoReinf::v2_01_02);
    }

    static QString pasta() { return test::tempDir() + QStringLiteral("/reinf-envio"); }

    // The screen of company 1, branch 1, over the fixture's database, with
    // the library's settings pointing at the test server and its CA.
    std::unique_ptr<TTelaReinf> TelaDoServidor()
    {
        TChamadaQuillon chamada;
        chamada.database = conexao.coordinates().database;
        chamada.schemas = QStringLiteral(FISCAL_SCHEMAS_DIR "/");
        TConfiguracaoQuillon config = LerConfiguracaoQuillon(pasta() + QStringLiteral("/raiz/"));
        QDir().mkpath(config.pastaConfiguracao);
        config.reinfHostHomologacao2 = QStringLiteral("127.0.0.1:%1").arg(servidor.port());
        config.arquivoCA = test::testPki().caFile;
        auto tela = std::make_unique<TTelaReinf>(chamada, config, 1, 1);
        tela->Conectar();
        tela->AbrirConsultas();
        tela->ConfigurarComponente(kVersaoReinfInicial);
        return tela;
    }

    // "Gerar e Enviar" of R-2010 for March 2024 in restricted production,
    // with the tests' certificate file.
    static TPedidoEnvio PedidoR2010DeMarco()
    {
        TPedidoEnvio p;
        p.salvar = false;
        p.textoVersao = QStringLiteral("v2_01_02");
        p.uf = QStringLiteral("SP");
        p.ambiente = 1;
        p.posicaoEvento = 2;
        p.exercicio = QDate(2024, 3, 1);
        p.caminho = test::testPki().client.pkcs12File;
        p.senha = QString::fromLatin1(test::kTestPkcs12Password);
        p.libs = LibsIniciais();
        return p;
    }

    // An R-2010 run of March 2024 whose batches go through the sending step.
    TEnvioReinf& Rodar()
    {
        envio = std::make_unique<TEnvioReinf>(conexao, componente,
                                              TContextoEnvio{1, 1, 1, 0, QDate(2024, 3, 1), pasta()});
        envio->Dormir = [this](int ms) { pausas.push_back(ms); };
        envio->Agora = [] { return kAgora; };
        TContextoGeracao c{1, 1, QDate(2024, 3, 1), QStringLiteral("v2_01_02"), 1, QStringLiteral("99888777"), 0};
        TGeradorReinf g(conexao, componente, c, [this](TFisReinf&, TTabelaLote& tabela, const QString& codigo, int) {
            envio->Envia50Lotes(tabela, codigo);
        });
        g.GerarEventos(QStringLiteral("R-2010"));
        return *envio;
    }

    std::vector<db::Row> Protocolos()
    {
        return conexao.selectAll(QStringLiteral("SELECT * FROM EFD_REINF_PROTOCOLOS ORDER BY ID_EFD_REINF"));
    }
    // Receipt and send state of each R-2010 row of the company, by provider,
    // period and invoice.
    QStringList Recibos()
    {
        QStringList r;
        for (const db::Row& l : conexao.selectAll(QStringLiteral(
                 "SELECT CNPJPRESTADOR, PERAPUR, ID_NOTA, IDE_EVENTO_NRRECIBO, TIPO_ENVIO FROM R2010 "
                 "WHERE IDE_EVENTO_NRRECIBO IS NOT NULL ORDER BY CNPJPRESTADOR, PERAPUR, ID_NOTA")))
            r << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(l[QStringLiteral("CNPJPRESTADOR")].toString(), l[QStringLiteral("PERAPUR")].toString(),
                          l[QStringLiteral("ID_NOTA")].toString(), l[QStringLiteral("IDE_EVENTO_NRRECIBO")].toString(),
                          l[QStringLiteral("TIPO_ENVIO")].toString());
        return r;
    }

    db::Connection conexao;
    TFisReinf componente;
    fiscal::test::TlsTestServer servidor;
    std::unique_ptr<TEnvioReinf> envio;
    std::vector<int> pausas;
};

// Four batches, one row each, the receipt of the first event written to its
// own provider's rows of the period; the 20-character receipt of the second
// event writes nothing, and the later batches' events are not in the answer.
TEST_F(EnvioReinf, UmaLinhaDeProtocoloPorLoteEORecibosNasLinhasDoSeuEvento)
{
    servidor.route("POST", "/recepcao/lotes", resposta("events/withholding/retornoLote-recepcao-v1_00_00.xml", 201));
    servidor.route("GET", kConsulta, resposta("events/screens/reinf-consulta-processado.xml"));
    TEnvioReinf& e = Rodar();

    const std::vector<db::Row> linhas = Protocolos();
    ASSERT_EQ(linhas.size(), 4u);
    const QStringList documentos{QStringLiteral("11222333000181"), QStringLiteral("22333444000100"),
                                 QStringLiteral("22333444000100"), QStringLiteral("44555666000199")};
    for (int i = 0; i < 4; ++i) {
        const db::Row& l = linhas[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(l[QStringLiteral("NUM_LOTE")].toString(), NumeroLote(i + 1));
        EXPECT_EQ(l[QStringLiteral("TP_EVENTO")].toString(), QStringLiteral("R-2010"));
        EXPECT_EQ(l[QStringLiteral("NUM_PROTOCOLO")].toString(), QStringLiteral("2.202403.1234567"));
        EXPECT_EQ(l[QStringLiteral("COD_RETORNO")].toInt64(), 2);
        EXPECT_EQ(l[QStringLiteral("COD_RESPOSTA")].toInt64(), 0);
        EXPECT_EQ(l[QStringLiteral("RET_MENSAGEM")].toString(), QStringLiteral("Lote processado com sucesso."));
        EXPECT_EQ(l[QStringLiteral("LISTA_EVENTOS_ENVIADOS")].toString(), documentos[i]);
        EXPECT_EQ(l[QStringLiteral("PERAPUR")].toString(), QStringLiteral("2024-03"));
        EXPECT_EQ(l[QStringLiteral("TP_AMBIENTE")].toInt64(), 1);
        EXPECT_EQ(l[QStringLiteral("DATA_PROC")].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 20, 31)));
        EXPECT_TRUE(QFile::exists(pasta() + QStringLiteral("/R-2010-LOTE-00%1-EMP-00001-FL-00001.xml").arg(i + 1)));
    }
    EXPECT_EQ(pausas, (std::vector<int>{5000, 5000, 5000, 5000}));
    EXPECT_EQ(servidor.requests().size(), 8);
    EXPECT_EQ(e.TotalLotes, 5);
    EXPECT_TRUE(e.Rotulo.isEmpty());
    EXPECT_EQ(componente.Eventos().Count(), 0);
    // Only the March rows of the first provider; its April row stays.
    EXPECT_EQ(Recibos(), (QStringList{QStringLiteral("11222333000181 2024-03 500 1234-02-2010-2403-123 E"),
                                      QStringLiteral("11222333000181 2024-03 501 1234-02-2010-2403-123 E"),
                                      QStringLiteral("44555666000199 2024-03 500 12345-02-2010-2402-42 R")}))
        << Recibos().join(QLatin1Char('\n')).toStdString();
}

// A batch still in processing: its report shows the receipts, nothing is
// written back, and a status text longer than its column is stored cut.
TEST_F(EnvioReinf, LoteEmProcessamentoNaoGravaReciboECortaAMensagem)
{
    servidor.route("POST", "/recepcao/lotes", resposta("events/screens/reinf-recepcao-sem-data.xml", 201));
    servidor.route("GET", kConsulta, resposta("events/screens/reinf-consulta-em-processamento.xml"));
    TEnvioReinf& e = Rodar();
    const std::vector<db::Row> linhas = Protocolos();
    ASSERT_EQ(linhas.size(), 4u);
    const QString mensagem = linhas[0][QStringLiteral("RET_MENSAGEM")].toString();
    EXPECT_EQ(mensagem.size(), kLarguraRetMensagem);
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Lote em processamento: "))) << mensagem.toStdString();
    EXPECT_EQ(linhas[0][QStringLiteral("COD_RETORNO")].toInt64(), 1);
    // The reception came dated on the empty date: the row keeps the clock's.
    EXPECT_EQ(linhas[0][QStringLiteral("DATA_PROC")].toDateTime(), kAgora);
    EXPECT_TRUE(e.MemoDados.contains(QStringLiteral("   Num. Recibo de Entrega do Evento....: 1234-02-2010-2403-123")))
        << e.MemoDados.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Recibos(), QStringList{QStringLiteral("44555666000199 2024-03 500 12345-02-2010-2402-42 R")});
}

// No protocol in the reception, the batch refused: one row says so, its
// report keeps the government's status and occurrences, nothing is
// consulted, the run goes on and says at its end how many were refused.
TEST_F(EnvioReinf, RecepcaoSemProtocoloGravaIndefinido)
{
    servidor.route("POST", "/recepcao/lotes", resposta("events/withholding/retornoLote-sem-protocolo-v1_00_00.xml"));
    TEnvioReinf& e = Rodar();
    const std::vector<db::Row> linhas = Protocolos();
    ASSERT_EQ(linhas.size(), 4u);
    const db::Row& l = linhas[0];
    EXPECT_EQ(l[QStringLiteral("NUM_PROTOCOLO")].toString(), QStringLiteral("Indefinido"));
    EXPECT_EQ(l[QStringLiteral("COD_RETORNO")].toInt64(), 3);
    EXPECT_EQ(l[QStringLiteral("COD_RESPOSTA")].toInt64(), 0);
    EXPECT_EQ(l[QStringLiteral("RET_MENSAGEM")].toString(), QStringLiteral("Não foi possivel realizar o retorno do protocolo"));
    EXPECT_EQ(l[QStringLiteral("PERAPUR")].toString(), QStringLiteral("2024-03"));
    EXPECT_EQ(l[QStringLiteral("DATA_PROC")].toDateTime(), kAgora);
    EXPECT_EQ(l[QStringLiteral("DADOS_LOTE")].toString(),
              QStringLiteral("ideTransmissor: CNPJ/CPF[ ") + test::testPki().client.cnpj
                  + QStringLiteral(" ]\r\ncdsStatus     : 3\r\ndescRetorno   : Lote não foi procesado. Lote não "
                                   "recebido: erro na recepção.\r\n")
                  + QString(52, QLatin1Char('='))
                  + QStringLiteral("\r\n**Ocorrencias\r\n   MS0017 - Serviço de recepção temporariamente indisponível. "
                                   "[/Reinf/loteEventos]\r\ndhRecepcao....: 02/04/2024\r\nprotocoloEnvio: Indefinido"));
    for (const auto& p : servidor.requests()) EXPECT_EQ(p.method, "POST");
    EXPECT_EQ(servidor.requests().size(), 4);
    EXPECT_TRUE(Recibos().size() == 1);
    EXPECT_EQ(e.LotesRecusados, 4);
    const QString resumo = e.ResumoDaExecucao();
    EXPECT_TRUE(resumo.startsWith(QStringLiteral("4 lote(s) recusado(s) na recepção:\nLOTE-001: 3 - Lote não recebido: "
                                                 "erro na recepção.\n   MS0017 - Serviço de recepção temporariamente "
                                                 "indisponível. [/Reinf/loteEventos]\nLOTE-002: ")))
        << resumo.toStdString();
}

// A consult that fails after the post: the row is there with its protocol,
// status 1 and the error, and the run stops with the message.
TEST_F(EnvioReinf, ConsultaQueFalhaDeixaALinhaComOProtocolo)
{
    servidor.route("POST", "/recepcao/lotes", resposta("events/withholding/retornoLote-recepcao-v1_00_00.xml", 201));
    servidor.route("GET", kConsulta, {503, "text/html", QStringLiteral("events/withholding/sem-raiz.html")});
    QString erro;
    try {
        Rodar();
    } catch (const EFisReinfException& e) {
        erro = e.message();
    }
    EXPECT_TRUE(erro.contains(QStringLiteral("503"))) << erro.toStdString();
    const std::vector<db::Row> linhas = Protocolos();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0][QStringLiteral("NUM_PROTOCOLO")].toString(), QStringLiteral("2.202403.1234567"));
    EXPECT_EQ(linhas[0][QStringLiteral("COD_RETORNO")].toInt64(), 1);
    EXPECT_EQ(linhas[0][QStringLiteral("RET_MENSAGEM")].toString(), erro.left(kLarguraRetMensagem));
    EXPECT_TRUE(pausas.empty());
}

// The provider with a CPF: its event fails its schema, nothing of it is
// posted, and the batch before it keeps its row.
TEST_F(EnvioReinf, EventoInvalidoNaoEnviaEOLoteAnteriorFica)
{
    conexao.startTransactionIfNone();
    conexao.execute(QStringLiteral(
        "INSERT INTO R2010 (ID_EMPRESA, ID_FILIAL, ID_NOTA, SERIE, PERAPUR, TPINSC, NRINSC, TPINSCESTAB, NRINSCESTAB, "
        "INDOBRA, TPSERVICO, CNPJPRESTADOR, TIPO_ENVIO, INDCPRB) VALUES (1, 1, 600, '1', '2024-03', 1, '99888777', 1, "
        "'99888777000166', 0, 7, '12345678909', 'P', 0)"));
    conexao.execute(QStringLiteral("DELETE FROM R2010 WHERE CNPJPRESTADOR NOT IN ('12345678909', '11222333000181')"));
    conexao.commitIfActive();
    servidor.route("POST", "/recepcao/lotes", resposta("events/withholding/retornoLote-recepcao-v1_00_00.xml", 201));
    servidor.route("GET", kConsulta, resposta("events/screens/reinf-consulta-processado.xml"));
    QString erro;
    try {
        Rodar();
    } catch (const EFisReinfException& e) {
        erro = e.message();
    }
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Falha na validação dos dados do evento: "))) << erro.toStdString();
    EXPECT_EQ(Protocolos().size(), 1u);
    EXPECT_EQ(servidor.requests().size(), 2);
    EXPECT_EQ(componente.Eventos().Count(), 0);
}

// The report of a processed consult, line by line.
TEST_F(EnvioReinf, RelatorioDaConsulta)
{
    servidor.route("GET", kConsulta, resposta("events/screens/reinf-consulta-processado.xml"));
    TEnvioReinf e(conexao, componente, TContextoEnvio{1, 1, 1, 0, QDate(2024, 3, 1), pasta()});
    e.ConsutaProtocolo(QStringLiteral("2.202403.1234567"));
    QFile golden(test::testDataPath(QStringLiteral("events/screens/reinf-relatorio-processado.txt")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(e.MemoDados.join(QLatin1Char('\n')).toUtf8() + '\n', golden.readAll());
    EXPECT_EQ(e.vNumeroReciboReeinf, QStringLiteral("1234-02-2010-2403-12"));
    EXPECT_EQ(e.StatusConsulta, 2);
}

// "Gerar e Enviar" with the screen's own sending step: the hosts and the CA
// of the library's settings, the batch files in the send folder, one row
// and one pause per batch.
TEST_F(EnvioReinf, GerarEEnviarUsaOProprioPassoDeEnvio)
{
    servidor.route("POST", "/recepcao/lotes", resposta("events/withholding/retornoLote-recepcao-v1_00_00.xml", 201));
    servidor.route("GET", kConsulta, resposta("events/screens/reinf-consulta-processado.xml"));
    const std::unique_ptr<TTelaReinf> telaDoServidor = TelaDoServidor();
    TTelaReinf& tela = *telaDoServidor;
    std::vector<int> pausasDaTela;
    tela.Pausa = [&](int ms) { pausasDaTela.push_back(ms); };

    const TPedidoEnvio p = PedidoR2010DeMarco();
    const TResultadoEnvio r = tela.Enviar(p);
    EXPECT_TRUE(r.mensagem.isEmpty()) << r.mensagem.toStdString();
    EXPECT_EQ(r.lotes, 4);
    EXPECT_TRUE(tela.RotuloEventos().isEmpty()) << tela.RotuloEventos().toStdString();
    EXPECT_EQ(Protocolos().size(), 4u);
    EXPECT_EQ(pausasDaTela, (std::vector<int>{5000, 5000, 5000, 5000}));
    const QString envio = getCaminho(tela.Configuracao().pastaConfiguracao);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(QFile::exists(envio + NomeArquivoLote(QStringLiteral("R-2010"), i, 1, 1))) << i;
    ASSERT_EQ(servidor.requests().size(), 8);
    EXPECT_EQ(servidor.requests()[0].target, "/recepcao/lotes");
}

// A certificate of the installation's store, chosen by its serial number,
// has no file: it signs the events and presents itself to the service.
TEST_F(EnvioReinf, CertificadoDoRepositorioAssinaEEnvia)
{
    servidor.route("POST", "/recepcao/lotes", resposta("events/withholding/retornoLote-recepcao-v1_00_00.xml", 201));
    servidor.route("GET", kConsulta, resposta("events/screens/reinf-consulta-processado.xml"));
    const std::unique_ptr<TTelaReinf> telaDoServidor = TelaDoServidor();
    TTelaReinf& tela = *telaDoServidor;
    tela.Pausa = [](int) {};
    const ssl::CertificateStore store = tela.Repositorio();
    store.add(test::testPki().client.pkcs12File, QString::fromLatin1(test::kTestPkcs12Password));
    ASSERT_EQ(store.list().size(), 1u);

    TPedidoEnvio p = PedidoR2010DeMarco();
    p.caminho.clear();
    p.senha.clear();
    p.numSerie = store.list()[0].serial;
    const TResultadoEnvio r = tela.Enviar(p);
    EXPECT_TRUE(r.mensagem.isEmpty()) << r.mensagem.toStdString();
    EXPECT_EQ(Protocolos().size(), 4u);
    ASSERT_FALSE(servidor.requests().isEmpty());
    EXPECT_EQ(servidor.requests()[0].clientCommonName, test::testPki().client.commonName);
}

// A batch consulted later, by a sending step that did not send it, whose
// answer lists the events in another order than they were sent: each
// receipt reaches the rows of its own event, found by its Id in the rows
// the batch recorded.
TEST_F(EnvioReinf, ConsultaPosteriorGravaCadaReciboPeloIdDoEvento)
{
    servidor.route("POST", "/recepcao/lotes", resposta("events/withholding/retornoLote-recepcao-v1_00_00.xml", 201));
    servidor.route("GET", kConsulta, resposta("events/screens/reinf-consulta-em-processamento.xml"));
    Rodar();
    EXPECT_EQ(Recibos().size(), 1);
    EXPECT_EQ(conexao.selectOne(QStringLiteral("SELECT COUNT(*) FROM EFD_REINF_EVENTOS_LOTE")).at(0).toInt(), 4);

    servidor.route("GET", "/consulta/lotes/7", resposta("events/screens/reinf-consulta-ordem-inversa.xml"));
    TEnvioReinf depois(conexao, componente, TContextoEnvio{1, 1, 1, 0, QDate(2024, 3, 1), pasta()});
    depois.ConsutaProtocolo(QStringLiteral("7"));
    EXPECT_EQ(Recibos(), (QStringList{QStringLiteral("11222333000181 2024-03 500 1234-02-2010-2403-123 E"),
                                      QStringLiteral("11222333000181 2024-03 501 1234-02-2010-2403-123 E"),
                                      QStringLiteral("22333444000100 2024-03 700 9876-02-2010-2403-987 E"),
                                      QStringLiteral("22333444000100 2024-03 701 9876-02-2010-2403-987 E"),
                                      QStringLiteral("44555666000199 2024-03 500 12345-02-2010-2402-42 R")}))
        << Recibos().join(QLatin1Char('\n')).toStdString();
}

// The protocol page's list: the company's rows of the kind and environment,
// newest first; a kind name carrying SQL is only a value that matches none.
TEST_F(EnvioReinf, ListaDeLotesDaEmpresaDoTipoEAmbiente)
{
    const auto inserir = [&](int empresa, const char* tipo, int ambiente, const char* lote, const char* data) {
        conexao.execute(QStringLiteral("INSERT INTO EFD_REINF_PROTOCOLOS (ID_EMPRESA, ID_FILIAL, TP_EVENTO, NUM_LOTE, "
                                       "DATA_PROC, COD_RETORNO, TP_AMBIENTE, TP_OPERACAO) VALUES (:E, 1, :T, :L, :D, 2, "
                                       ":A, 0)"),
                        {{QStringLiteral("E"), empresa},
                         {QStringLiteral("T"), QString::fromLatin1(tipo)},
                         {QStringLiteral("L"), QString::fromLatin1(lote)},
                         {QStringLiteral("D"), QDateTime::fromString(QString::fromLatin1(data), Qt::ISODate)},
                         {QStringLiteral("A"), ambiente}});
    };
    conexao.startTransactionIfNone();
    inserir(1, "R-2010", 1, "LOTE-001", "2024-03-05T10:00:00");
    inserir(1, "R-2010", 1, "LOTE-002", "2024-03-06T10:00:00");
    inserir(1, "R-2010", 0, "LOTE-003", "2024-03-07T10:00:00");
    inserir(1, "R-2020", 1, "LOTE-004", "2024-03-08T10:00:00");
    inserir(2, "R-2010", 1, "LOTE-005", "2024-03-09T10:00:00");
    conexao.commitIfActive();
    QStringList lotes;
    for (const db::Row& r : LotesEnviados(conexao, 1, 1, QStringLiteral("R-2010"), 1))
        lotes << r[QStringLiteral("NUM_LOTE")].toString();
    EXPECT_EQ(lotes, (QStringList{QStringLiteral("LOTE-002"), QStringLiteral("LOTE-001")}));
    EXPECT_TRUE(LotesEnviados(conexao, 1, 1, QStringLiteral("' OR 1"), 1).empty());
}

// The 1.x reception answers with the events' returns and no protocol:
// nothing is consulted, the row reads "Indefinido" with the answer's
// report, and the receipt reaches its event's rows.
TEST_F(EnvioReinf, RecepcaoSoapComRetornosGravaOsRecibos)
{
    TConfiguracoesReinf& conf = componente.Configuracoes();
    conf.Geral().SetVersaoDF(TVersaoReinf::v1_05_01);
    conf.Servicos().SetHost(fiscal::events::TFisTipoAmbiente::taHomologacao, TLinhaServicosReinf::lsReinf1,
                            QStringLiteral("127.0.0.1:%1").arg(servidor.port()));
    conf.Servicos().SetSoapHost(QStringLiteral("soap.teste"));
    conexao.startTransactionIfNone();
    conexao.execute(QStringLiteral("DELETE FROM R2010 WHERE CNPJPRESTADOR <> '11222333000181'"));
    conexao.commitIfActive();
    servidor.route("POST", "/WsREINF/RecepcaoLoteReinf.svc",
                   {200, "text/xml", QStringLiteral("events/screens/reinf-recepcao-soap-com-retornos.xml")});
    TEnvioReinf& e = Rodar();
    const std::vector<db::Row> linhas = Protocolos();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0][QStringLiteral("NUM_PROTOCOLO")].toString(), QStringLiteral("Indefinido"));
    EXPECT_EQ(linhas[0][QStringLiteral("RET_MENSAGEM")].toString(), QStringLiteral("Lote processado."));
    EXPECT_TRUE(linhas[0][QStringLiteral("DADOS_LOTE")].toString().contains(
        QStringLiteral(" Evento Id: ID1998887770000002024030514070900000")));
    for (const auto& p : servidor.requests()) EXPECT_EQ(p.method, "POST");
    EXPECT_EQ(e.vNumeroReciboReeinf, QStringLiteral("4321-02-2010-2403-321"));
    EXPECT_EQ(Recibos(), (QStringList{QStringLiteral("11222333000181 2024-03 500 4321-02-2010-2403-321 E"),
                                      QStringLiteral("11222333000181 2024-03 501 4321-02-2010-2403-321 E")}))
        << Recibos().join(QLatin1Char('\n')).toStdString();
}

// The bad answers of the fault corpus at reception: the run stops with a
// message naming the address called, and the batch, which the service may
// hold, keeps a row saying what came back, never a status 0. At the consult
// the row keeps its protocol, still in processing, with the message.
TEST_F(EnvioReinf, RespostaIlegivelFicaNaLinhaDoLoteENomeiaOEndereco)
{
    struct Caso {
        const char* arquivo;
        int status;
        const char* tipo;
    };
    const Caso casos[] = {
        {"faults/reinf/vazio.xml", 200, "application/xml"},
        {"faults/reinf/erro-servidor.html", 500, "text/html"},
        {"faults/reinf/reinf-vazio.xml", 201, "application/xml"},
        {"faults/reinf/reinf-sem-status.xml", 201, "application/xml"},
    };
    const QString recepcao = QStringLiteral("127.0.0.1:%1/recepcao/lotes").arg(servidor.port());
    const QString consulta = QStringLiteral("127.0.0.1:%1/consulta/lotes/2.202403.1234567").arg(servidor.port());
    for (const Caso& c : casos) {
        for (const bool naConsulta : {false, true}) {
            SCOPED_TRACE(std::string(c.arquivo) + (naConsulta ? " (consulta)" : " (recepção)"));
            conexao.startTransactionIfNone();
            conexao.execute(QStringLiteral("DELETE FROM EFD_REINF_EVENTOS_LOTE"));
            conexao.execute(QStringLiteral("DELETE FROM EFD_REINF_PROTOCOLOS"));
            conexao.commitIfActive();
            const qsizetype pedidosAntes = servidor.requests().size();
            const CannedAnswer ruim{c.status, c.tipo, QString::fromLatin1(c.arquivo)};
            if (naConsulta) {
                servidor.route("POST", "/recepcao/lotes",
                               resposta("events/withholding/retornoLote-recepcao-v1_00_00.xml", 201));
                servidor.route("GET", kConsulta, ruim);
            } else {
                servidor.route("POST", "/recepcao/lotes", ruim);
            }
            QString erro;
            try {
                Rodar();
            } catch (const EFisReinfException& e) {
                erro = e.message();
            }
            EXPECT_TRUE(erro.contains(naConsulta ? consulta : recepcao)) << erro.toStdString();
            const std::vector<db::Row> linhas = Protocolos();
            ASSERT_EQ(linhas.size(), 1u);
            const db::Row& l = linhas[0];
            EXPECT_EQ(l[QStringLiteral("RET_MENSAGEM")].toString(), erro.left(kLarguraRetMensagem));
            if (naConsulta) {
                EXPECT_EQ(l[QStringLiteral("NUM_PROTOCOLO")].toString(), QStringLiteral("2.202403.1234567"));
                EXPECT_EQ(l[QStringLiteral("COD_RETORNO")].toInt64(), 1);
            } else {
                EXPECT_EQ(l[QStringLiteral("NUM_PROTOCOLO")].toString(), QStringLiteral("Indefinido"));
                EXPECT_EQ(l[QStringLiteral("COD_RETORNO")].toInt64(), 3);
                const QString dados = l[QStringLiteral("DADOS_LOTE")].toString();
                EXPECT_TRUE(dados.startsWith(QStringLiteral("Falha na recepção do lote: ") + erro))
                    << dados.toStdString();
                EXPECT_TRUE(dados.contains(QStringLiteral("Código HTTP: %1").arg(c.status))) << dados.toStdString();
                EXPECT_FALSE(dados.contains(QStringLiteral("cdStatus"))) << dados.toStdString();
                EXPECT_EQ(servidor.requests().size() - pedidosAntes, 1);
            }
            EXPECT_TRUE(pausas.empty());
            EXPECT_EQ(componente.Eventos().Count(), 0);
        }
    }
}

// A batch the government calls processed whose events it rejected, all or
// some: the row keeps its code, says what its events came to in its
// message and COD_RESPOSTA, its colour follows, its list names each
// rejected event with its occurrences, and no receipt is written.
TEST_F(EnvioReinf, LoteComEventosRejeitadosNaoEVerde)
{
    struct Caso {
        const char* arquivo;
        int resultado;
        TCorRetorno cor;
        const char* mensagem;
        const char* contagem;
    };
    const Caso casos[] = {
        {"events/screens/reinf-consulta-rejeitado.xml", kTodosEventosRejeitados, TCorRetorno::Vermelho,
         "Lote processado com todos os eventos rejeitados (1).", "1 de 1"},
        {"events/screens/reinf-consulta-parcial.xml", kAlgunsEventosRejeitados, TCorRetorno::Laranja,
         "Lote processado com 1 de 2 eventos rejeitados.", "1 de 2"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        conexao.startTransactionIfNone();
        conexao.execute(QStringLiteral("DELETE FROM EFD_REINF_EVENTOS_LOTE"));
        conexao.execute(QStringLiteral("DELETE FROM EFD_REINF_PROTOCOLOS"));
        conexao.execute(QStringLiteral("DELETE FROM R2010 WHERE CNPJPRESTADOR <> '11222333000181'"));
        conexao.commitIfActive();
        servidor.route("POST", "/recepcao/lotes", resposta("events/withholding/retornoLote-recepcao-v1_00_00.xml", 201));
        servidor.route("GET", kConsulta, resposta(c.arquivo));
        TEnvioReinf& e = Rodar();
        const std::vector<db::Row> linhas = Protocolos();
        ASSERT_EQ(linhas.size(), 1u);
        const TLinhaProtocolo l = LinhaProtocolo(linhas[0]);
        EXPECT_EQ(l.codRetorno, 2);
        EXPECT_EQ(l.codResposta, c.resultado);
        EXPECT_EQ(l.retMensagem, QLatin1String(c.mensagem));
        EXPECT_EQ(CorDoRetorno(l.codRetorno, l.codResposta), c.cor);
        const QString rejeitado = QStringLiteral(
            " Evento rejeitado: R-2010 ID1998887770000002024030514070900001\r\n   MS0592 - O CNPJ do prestador de "
            "serviços não está ativo no cadastro. [/Reinf/evtServTom/infoServTom/ideEstabObra/idePrestServ/"
            "cnpjPrestador]");
        EXPECT_EQ(l.listaEventos, QStringLiteral("11222333000181\r\n**Eventos rejeitados: ") + QLatin1String(c.contagem)
                                      + QStringLiteral("\r\n")
                                      + (c.resultado == kTodosEventosRejeitados
                                             ? QString(rejeitado).replace(QStringLiteral("900001"), QStringLiteral("900000"))
                                             : rejeitado));
        EXPECT_TRUE(LogMostraLista(l, false));
        EXPECT_TRUE(l.dadosLote.contains(QStringLiteral(" **Eventos rejeitados: ") + QLatin1String(c.contagem)))
            << l.dadosLote.toStdString();
        EXPECT_EQ(e.LotesComRejeicoes, 1);
        EXPECT_EQ(e.ResumoDaExecucao(),
                  QStringLiteral("1 lote(s) processado(s) com eventos rejeitados: veja a página Consulta Protocolo."));
        // A rejected event has no receipt to keep.
        if (c.resultado == kTodosEventosRejeitados)
            EXPECT_TRUE(Recibos().isEmpty()) << Recibos().join(u'\n').toStdString();
    }
}

// "Gerar e Enviar" of batches whose events were rejected: the run's message
// says so and the report of its last consult is there for the "Dados" page.
TEST_F(EnvioReinf, GerarEEnviarDizOsLotesComRejeicoesEGuardaORelatorio)
{
    servidor.route("POST", "/recepcao/lotes", resposta("events/withholding/retornoLote-recepcao-v1_00_00.xml", 201));
    servidor.route("GET", kConsulta, resposta("events/screens/reinf-consulta-rejeitado.xml"));
    const std::unique_ptr<TTelaReinf> telaDoServidor = TelaDoServidor();
    TTelaReinf& tela = *telaDoServidor;
    tela.Pausa = [](int) {};
    const TPedidoEnvio p = PedidoR2010DeMarco();
    const TResultadoEnvio r = tela.Enviar(p);
    EXPECT_EQ(r.mensagem,
              QStringLiteral("4 lote(s) processado(s) com eventos rejeitados: veja a página Consulta Protocolo."));
    const QStringList& relatorio = tela.RelatorioDoEnvio();
    EXPECT_FALSE(relatorio.isEmpty());
    EXPECT_TRUE(relatorio.contains(QStringLiteral(" **Eventos rejeitados: 1 de 1"))) << relatorio.join(u'\n').toStdString();
    EXPECT_TRUE(relatorio.contains(QStringLiteral("cdStatus      : 2")));
}

}  // namespace

