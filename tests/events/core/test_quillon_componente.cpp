// The component as the screens drive it: events signed and saved, a batch
// sent and its protocol consulted on the local server, with the status
// changes, the messages and the files of the whole road.
#include "eventos_stub_teste.h"
#include "fis_quillon_eventos_totalizador.h"
#include "fis_quillon_webservices.h"
#include "tls_test_server.h"

#include <QDirIterator>

#include <map>
#include <vector>

namespace {

using namespace fiscal::events;
using fiscal::test::ComponenteEventos;
using fiscal::test::EventosRegistrados;
using fiscal::test::mensagemDaExcecao;
using fiscal::test::TEvtMonitTeste;
using fiscal::test::TlsTestServer;

// Estrada configures hosts alone, so the component has to append these paths itself; the same
// constants key the server's routes and are compared with the target of the requests that arrive.
const QByteArray kCaminhoEnvio = "/servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc";
const QByteArray kCaminhoConsulta = "/servicos/empregador/consultarloteeventos/WsConsultarLoteEventos.svc";
// The value the answer file of the send carries: the test reads it from the parsed answer, and it
// later names the two files of the consultation.
const QString kProtocolo = QStringLiteral("1.2.202403.0000000000000012345");
// The two Ids differ in the last digit alone, which follows the Sequencial 1 or 2 given to the
// event.
const QString kId1 = QStringLiteral("ID1123456780000002024030514070900001");
const QString kId2 = QStringLiteral("ID1123456780000002024030514070900002");

// A component on the local server, the answer files in the test's folder,
// holding the test S-2220 with each of the sequences.
struct Estrada {
    // Both members are built before the constructor's body runs, so servidor.port() can already be
    // read when the hosts are set.
    ComponenteEventos comp;
    TlsTestServer servidor;

    // The list decides the set: {1, 2} gives two S-2220 at indexes 0 and 1, and an empty list
    // gives a component without events.
    explicit Estrada(std::initializer_list<int> sequenciais)
    {
        // The tests build several Estradas in one run on the same folder. Without this the two
        // files of the case "valid, Salvar on" would still be counted in the next case, which
        // expects none.
        QDir(fiscal::test::tempDir()).removeRecursively();
        TConfiguracoesQuillon& conf = comp.quillon.Configuracoes();
        // Hosts are set here for taHomologacao alone, so the calls reach the local server while
        // the component works in that environment.
        for (const TLayOut l : {TLayOut::LayEnvioLoteEventos, TLayOut::LayConsultaLoteEventos})
            conf.Servicos().SetHost(TFisTipoAmbiente::taHomologacao, l,
                                    QStringLiteral("https://127.0.0.1:%1").arg(servidor.port()));
        // The hosts are https, so the client needs the test PKI's CA to accept the local server's
        // certificate.
        conf.Servicos().SetArquivoCA(fiscal::test::testPki().caFile);
        // Requests, answers and totalizers land under ws/, apart from the event files under
        // eventos/.
        conf.Arquivos().SetPathSalvar(fiscal::test::tempDir() + QStringLiteral("/ws"));
        // This is not the switch of the event files: the case "valid, Salvar off" turns off
        // Geral().Salvar, leaves this one on and still finds no file.
        conf.Arquivos().SetSalvar(true);
        conf.Geral().SetIdEmpregador(QStringLiteral("12345678000100"));
        conf.Geral().SetIdTransmissor(QStringLiteral("98765432000199"));
        for (const int s : sequenciais)
            monit(comp.eventos().NaoPeriodicos().S2220().New()).Sequencial = s;
        // The answers are fixed files, so the protocol, receipts and totalizer expected below come
        // from them and not from what was posted.
        servidor.route("POST", kCaminhoEnvio, {200, "text/xml; charset=utf-8", QStringLiteral("events/soap/envio-lote.xml")});
        servidor.route("POST", kCaminhoConsulta,
                       {200, "text/xml; charset=utf-8", QStringLiteral("events/soap/consulta-lote-dois-recibos.xml")});
    }
    // Evento<T> raises when the item was created with another class, so the EventosRegistrados
    // guard has to exist before an Estrada that holds events is built.
    static TEvtMonitTeste& monit(TQuillonCollectionItem& item) { return item.Evento<TEvtMonitTeste>(); }
    TWebServices& ws() { return comp.quillon.WebServices(); }

    // Every file below the test's folder, by its path there, with its bytes.
    static std::map<QString, QByteArray> arquivos()
    {
        // The map keeps the paths sorted, which lets a test compare them with a fixed list and
        // compare two runs directly.
        std::map<QString, QByteArray> todos;
        const QDir raiz(fiscal::test::tempDir());
        QDirIterator it(raiz.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // The ASSERT macros return without a value and cannot be used in a function that has a
            // result; a file that does not open fails the test and is listed with empty bytes.
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            todos[raiz.relativeFilePath(f.fileName())] = f.readAll();
        }
        return todos;
    }
};

// The road of the screens, once with the transmission handler and once
// without it: the handler sees each body and answer and changes nothing of
// what is saved or read.
TEST(QuillonComponente, EventsAreSignedSentAndTheirProtocolConsulted)
{
    // The guard has to live through both passes, because the kind goes back to its former class
    // when the guard is destroyed.
    auto registro = EventosRegistrados::De<TEvtMonitTeste>({TTipoEvento::teS2220});
    // Filled by the pass with the handler and compared by the pass without it, so true must come
    // before false in the loop.
    std::map<QString, QByteArray> arquivosComManipulador;
    for (const bool comManipulador : {true, false}) {
        SCOPED_TRACE(comManipulador ? "handler assigned" : "handler left unassigned");
        Estrada e({1, 2});
        std::vector<TStatusFisQuillon> estados;
        std::vector<std::pair<QByteArray, TQuillonEventos>> mensagens;
        // The handler is told of a change but not of the value, so it reads Status() at that
        // moment; the list keeps the order of the calls.
        e.comp.quillon.OnStatusChange = [&](TFisQuillon& q) { estados.push_back(q.Status()); };
        if (comManipulador)
            e.comp.quillon.OnTransmissaoEventos = [&](const QByteArray& xml, TQuillonEventos tipo) {
                mensagens.emplace_back(xml, tipo);
            };

        // Signing comes first because the batch carries the signed texts; a failure here ends the
        // test, as the later steps would mean nothing.
        ASSERT_NO_THROW(e.comp.quillon.AssinarEventos());
        EXPECT_TRUE(e.comp.quillon.Enviar(TQuillonGrupo::egNaoPeriodicos));
        // The protocol is taken from the parsed answer and handed on to Consultar, as a screen
        // would do it, so a wrong reading also spoils the second request.
        const QString protocolo = e.ws().EnvioLote.RetEnvioLote().DadosRecLote.Protocolo;
        EXPECT_EQ(protocolo, kProtocolo);
        EXPECT_TRUE(e.comp.quillon.Consultar(protocolo));

        using S = TStatusFisQuillon;
        // The list was empty before AssinarEventos, so exact equality also shows that signing
        // announces no status; sending and consulting both end in stIdle.
        EXPECT_EQ(estados, (std::vector<S>{S::stEnvLoteEventos, S::stIdle, S::stConsultaLote, S::stIdle}));
        EXPECT_EQ(e.comp.quillon.Status(), S::stIdle);

        const auto pedidos = e.servidor.requests();
        // Ends the test on another number, since both positions are indexed below.
        ASSERT_EQ(pedidos.size(), 2);
        EXPECT_EQ(pedidos[0].target, kCaminhoEnvio);
        // A count of exactly 1 catches an event left out of the batch as well as one put in twice.
        for (const QString& id : {kId1, kId2})
            EXPECT_EQ(pedidos[0].body.count(("<evento Id=\"" + id + "\">").toUtf8()), 1) << id.toStdString();
        EXPECT_EQ(pedidos[1].target, kCaminhoConsulta);
        EXPECT_TRUE(pedidos[1].body.contains(("<protocoloEnvio>" + kProtocolo + "</protocoloEnvio>").toUtf8()));

        if (comManipulador) {
            using T = TQuillonEventos;
            // Two calls with a request and an answer give four messages: indexes 0 and 2 are the
            // requests, 1 and 3 the answers.
            ASSERT_EQ(mensagens.size(), 4u);
            const std::vector<T> tipos = {T::qneEnvioLote, T::qneRetornoLote, T::qneEnvioConsulta, T::qneRetornoConsulta};
            for (size_t i = 0; i < tipos.size(); ++i)
                EXPECT_EQ(mensagens[i].second, tipos[i]) << i;
            // The posted body may wrap the message in more text, so the check is that it contains
            // the message, not that the two are equal.
            EXPECT_TRUE(pedidos[0].body.contains(mensagens[0].first));
            EXPECT_TRUE(pedidos[1].body.contains(mensagens[2].first));
            EXPECT_TRUE(mensagens[1].first.contains("<retornoEnvioLoteEventos>"));
            EXPECT_TRUE(mensagens[3].first.contains("<retornoProcessamentoLoteEventos>"));
        } else {
            EXPECT_TRUE(mensagens.empty());
        }

        const TRetConsultaLote& ret = e.ws().ConsultaLote.RetConsultaLote();
        EXPECT_EQ(ret.Status.cdResposta, 201);
        ASSERT_EQ(ret.RetEventos.Count(), 2);
        EXPECT_EQ(ret.RetEventos[0].Id, kId1);
        EXPECT_EQ(ret.RetEventos[0].Recibo.nrRecibo, QStringLiteral("1.1.0000000000000000001"));
        EXPECT_EQ(ret.RetEventos[1].Id, kId2);
        EXPECT_EQ(ret.RetEventos[1].Recibo.nrRecibo, QStringLiteral("1.1.0000000000000000002"));
        // In the answer file the first event alone has a totalizer, which is why a single S5001
        // file is expected below.
        ASSERT_EQ(ret.RetEventos[0].tot.Count(), 1);
        EXPECT_EQ(ret.RetEventos[1].tot.Count(), 0);
        const auto& totalizador = ret.RetEventos[0].tot[0].Evento;
        // CriarTotalizador gives null for a kind that is no totalizer, so the pointer is checked
        // before it is used.
        ASSERT_NE(totalizador, nullptr);
        EXPECT_EQ(totalizador->GetTipoEvento(), TTipoEvento::teS5001);
        // The totalizer names the receipt of the event it was computed from, the same receipt read
        // for index 0 above.
        EXPECT_TRUE(totalizador->GetXml().contains(QStringLiteral("<nrRecArqBase>1.1.0000000000000000001</nrRecArqBase>")));

        std::map<QString, QByteArray> arquivos = Estrada::arquivos();
        QStringList nomes;
        for (const auto& [nome, conteudo] : arquivos)
            nomes << nome;
        // The list follows the map's order: eventos/ before ws/, and inside ws/ the protocol's
        // "1", the time's "2", then "ID". Event files drop the Id's "ID" prefix and add kind and
        // index; the totalizer's file keeps the prefix.
        EXPECT_EQ(nomes, QStringList({QStringLiteral("eventos/1123456780000002024030514070900001-S-2220-0.xml"),
                                      QStringLiteral("eventos/1123456780000002024030514070900002-S-2220-1.xml"),
                                      "ws/" + kProtocolo + "-ped-sit.xml", "ws/" + kProtocolo + "-sit.xml",
                                      QStringLiteral("ws/20240305140709-env-lot.xml"),
                                      QStringLiteral("ws/20240305140709-rec.xml"),
                                      "ws/" + kId1 + "-S5001.xml"}));
        // Each event file is the signed text the set holds.
        for (int i = 0; i < 2; ++i) {
            // nomes[i] belongs to item i because the two event files sort first and in the order
            // of their sequence numbers.
            const QString& xml = e.comp.eventos().NaoPeriodicos().S2220()[i].Evento().XML();
            EXPECT_TRUE(xml.contains(QStringLiteral("<Signature ")));
            EXPECT_EQ(arquivos[nomes[i]], xml.toUtf8()) << i;
        }
        EXPECT_EQ(arquivos["ws/" + kId1 + "-S5001.xml"], totalizador->GetXml().toUtf8());
        // The map may be moved out because nothing reads it afterwards in this pass. The second
        // pass compares names and bytes, so a text or signature that varied from run to run would
        // fail here.
        if (comManipulador)
            arquivosComManipulador = std::move(arquivos);
        else
            EXPECT_EQ(arquivos, arquivosComManipulador);
    }
}

// Nothing is written unless every event is generated, signed and validated
// and the general setting Salvar is on: an event whose required field is
// empty raises its validation error with no file behind it, not even the
// valid event's before it.
TEST(QuillonComponente, EventFilesAreWrittenOnlyWhenAllEventsSignAndSalvarIsOn)
{
    // falha says whether AssinarEventos has to raise; arquivos is both the number of files on disk
    // and the number of entries in Gerados.
    struct Caso {
        const char* nome;
        bool segundoValido;
        bool salvar;
        bool falha;
        int arquivos;
    };
    const std::vector<Caso> casos = {
        {"valid, Salvar on", true, true, false, 2},
        {"valid, Salvar off", true, false, false, 0},
        {"second event invalid", false, true, true, 0},
    };
    auto registro = EventosRegistrados::De<TEvtMonitTeste>({TTipoEvento::teS2220});
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Estrada e({1, 2});
        e.comp.quillon.Configuracoes().Geral().SetSalvar(caso.salvar);
        // The second event is spoiled and not the first: were saving done event by event, the
        // valid one at index 0 would already have left a file.
        if (!caso.segundoValido)
            Estrada::monit(e.comp.eventos().NaoPeriodicos().S2220()[1]).NmMed.clear();
        if (caso.falha) {
            const QString mensagem = mensagemDaExcecao<EFisQuillonException>([&] { e.comp.quillon.AssinarEventos(); });
            EXPECT_TRUE(mensagem.contains(QStringLiteral("nmMed"))) << mensagem.toStdString();
        } else {
            ASSERT_NO_THROW(e.comp.quillon.AssinarEventos());
            // With Salvar off the events are still signed in memory; the setting holds back the
            // writing alone.
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE(e.comp.eventos().NaoPeriodicos().S2220()[i].Evento().XML().contains(QStringLiteral("<Signature ")));
        }
        EXPECT_EQ(static_cast<int>(Estrada::arquivos().size()), caso.arquivos);
        // Gerados lists what was written, not what was signed: with Salvar off it stays empty
        // although both events carry a signature.
        EXPECT_EQ(e.comp.eventos().Gerados().Count(), caso.arquivos);
    }
}

// An empty set gives a batch with an empty list of events: refused by the
// batch schema it is raised and not posted while ExibirErroSchema is on,
// and posted as it is when it is off.
TEST(QuillonComponente, AnEmptySetIsSentUnlessItsBatchIsRefused)
{
    // No class is registered here, since the set holds no item whose class would matter.
    for (const bool exibir : {true, false}) {
        SCOPED_TRACE(exibir ? "ExibirErroSchema on" : "ExibirErroSchema off");
        Estrada e({});
        e.comp.quillon.Configuracoes().Geral().SetExibirErroSchema(exibir);
        if (exibir) {
            EXPECT_TRUE(mensagemDaExcecao<EFisQuillonException>([&] { e.comp.quillon.Enviar(TQuillonGrupo::egIniciais); })
                            .startsWith(QStringLiteral("Houve erro na validação do Lote: ")));
            // The batch is checked against its schema before the transport is used, so the refusal
            // leaves no request at the server.
            EXPECT_TRUE(e.servidor.requests().isEmpty());
        } else {
            EXPECT_TRUE(e.comp.quillon.Enviar(TQuillonGrupo::egIniciais));
            const auto pedidos = e.servidor.requests();
            ASSERT_EQ(pedidos.size(), 1);
            // The empty list is written as an opening and a closing tag directly before the end of
            // the batch, not as a self-closed element.
            EXPECT_TRUE(pedidos[0].body.contains("<eventos></eventos></envioLoteEventos>"));
            // The server gives its fixed answer to the empty batch too, so this shows that the
            // answer was read, not that such a batch is acceptable.
            EXPECT_EQ(e.ws().EnvioLote.RetEnvioLote().Status.cdResposta, 201);
        }
        // In the first pass Enviar was left by an exception, and the status must have returned to
        // stIdle even so.
        EXPECT_EQ(e.comp.quillon.Status(), TStatusFisQuillon::stIdle);
    }
}

// The configuration given to the component is copied into its own, which
// the events and services keep reading.
TEST(QuillonComponente, SetConfiguracoesCopiesIntoTheComponentsOwnSettings)
{
    TFisQuillon q;
    TConfiguracoesQuillon outra;
    outra.Geral().SetIdEmpregador(QStringLiteral("11222333000181"));
    outra.Arquivos().SetPathSalvar(QStringLiteral("/tmp/outra"));
    // The address is kept from before the assignment: whoever holds a reference to the settings
    // must go on seeing the same object with the new values.
    TConfiguracoesQuillon* propria = &q.GetConfiguracoes();
    q.SetConfiguracoes(outra);
    EXPECT_EQ(&q.GetConfiguracoes(), propria);
    EXPECT_EQ(q.Configuracoes().Geral().IdEmpregador(), QStringLiteral("11222333000181"));
    EXPECT_EQ(q.Configuracoes().Arquivos().PathSalvar(), QStringLiteral("/tmp/outra"));
}

}  // namespace
