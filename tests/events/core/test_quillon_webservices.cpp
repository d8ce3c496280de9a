/*
 * Runs the component's web service calls over TLS against a local server that gives canned
 * answers, and checks what was posted, what was read back, what was logged and which files were
 * left. A scenario object joins component, server and recorders; a test prepares it, routes an
 * answer to the path of the service, makes the call and then inspects the records. The scenarios
 * share one output folder, which is emptied when a new one is built, so files must be checked
 * before the next scenario starts. Successful calls, refused input, broken transport and answers
 * that cannot be read are each covered.
 */
#include "eventos_stub_teste.h"
#include "fis_quillon_webservices.h"
#include "tls_test_server.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace {

using namespace fiscal::events;
using fiscal::test::CannedAnswer;
using fiscal::test::ComponenteEventos;
using fiscal::test::mensagemDaExcecao;
using fiscal::test::TlsTestServer;

// Together with the host given to the settings these paths form the address of each service. A
// route is registered under the path, so a component that posted elsewhere would not get the
// canned answer. Identifiers and download share a folder and differ only in the last part.
const QByteArray kCaminhoEnvio = "/servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc";
const QByteArray kCaminhoConsulta = "/servicos/empregador/consultarloteeventos/WsConsultarLoteEventos.svc";
const QByteArray kCaminhoIdent = "/servicos/empregador/dwlcirurgico/WsConsultarIdentificadoresEventos.svc";
const QByteArray kCaminhoDownload = "/servicos/empregador/dwlcirurgico/WsSolicitarDownloadEventos.svc";
// The protocol is used twice by a consultation: inside the request body and as the prefix of the
// saved file names.
const QString kProtocolo = QStringLiteral("1.2.202405.0000000000000000001");
// The length of the number decides how it is sent: this one of 14 digits goes out as tpInsc 1 with
// its first eight digits, 12345678, while the one of 11 digits goes out whole as tpInsc 2.
const QString kCnpj = QStringLiteral("12345678000195");
const QString kCpf = QStringLiteral("12345678909");

// The component of the tests talking to the local server: every service of
// restricted production on it, the files in the test's folder, and every
// status change, message and log line recorded.
struct Cenario {
    ComponenteEventos comp;
    TlsTestServer servidor;
    std::vector<TStatusFisQuillon> estados;
    std::vector<std::pair<QByteArray, TQuillonEventos>> mensagens;
    QStringList log;
    QStringList vistos;

    Cenario()
    {
        // The folder is shared by all scenarios and survives them, so leftovers would otherwise
        // appear in the file lists of the next case. It also means two scenarios cannot be alive
        // side by side.
        QDir(pasta()).removeRecursively();
        TConfiguracoesQuillon& conf = comp.quillon.Configuracoes();
        // The port is known only once the server is running, so the hosts are set here. Production
        // is left without any, which the refusal tests depend on.
        for (const TLayOut l : {TLayOut::LayEnvioLoteEventos, TLayOut::LayConsultaLoteEventos,
                                TLayOut::LayConsultaIdentEventos, TLayOut::LayDownloadEventos})
            conf.Servicos().SetHost(TFisTipoAmbiente::taHomologacao, l,
                                    QStringLiteral("https://127.0.0.1:%1").arg(servidor.port()));
        // The client is given the CA of the test key set to check the local server's certificate
        // against.
        conf.Servicos().SetArquivoCA(fiscal::test::testPki().caFile);
        conf.Arquivos().SetPathSalvar(pasta());
        // This switch covers the request and answer bodies. The SetSalvar of the WebServices
        // settings is a separate one that adds the envelopes as "-soap" files.
        conf.Arquivos().SetSalvar(true);
        conf.Geral().SetIdEmpregador(QStringLiteral("12345678000100"));
        conf.Geral().SetIdTransmissor(QStringLiteral("98765432000199"));
        // The handlers capture this, so a scenario must stay where it was built: a copy or a moved
        // object would still record into the first one.
        comp.quillon.OnStatusChange = [this](TFisQuillon& q) { estados.push_back(q.Status()); };
        comp.quillon.OnTransmissaoEventos = [this](const QByteArray& xml, TQuillonEventos tipo) {
            mensagens.emplace_back(xml, tipo);
        };
        // Log lines and shown texts go to separate lists, since a line may be logged without being
        // shown.
        comp.quillon.OnGerarLog = [this](const QString& linha) { log << linha; };
        comp.quillon.OnVisualizar = [this](const QString& texto) { vistos << texto; };
    }
    // Static, as the folder does not depend on the instance.
    static QString pasta() { return fiscal::test::tempDir() + QStringLiteral("/ws"); }
    // Sorted by name, so expected lists have to be sorted too before they are compared.
    static QStringList arquivos() { return QDir(pasta()).entryList(QDir::Files, QDir::Name); }
    TWebServices& ws() { return comp.quillon.WebServices(); }
};

// The request body inside the envelope's parameter element.
QByteArray corpoDoEnvelope(const QByteArray& envelope, const QByteArray& parametro)
{
    // The parameter is the bare element name, without the v1 prefix.
    const QByteArray abre = "<v1:" + parametro + ">";
    const qsizetype i = envelope.indexOf(abre);
    // Searching from the end takes the outermost closing tag, so the body is returned whole.
    const qsizetype f = envelope.lastIndexOf("</v1:" + parametro + ">");
    // A missing opening tag gives i = -1. A missing closing tag gives f = -1, which is below any
    // valid i, so both cases return an empty body.
    if (i < 0 || f < i)
        return {};
    return envelope.mid(i + abre.size(), f - i - abre.size());
}

// One service call with its expectations. The fields up to chamar set up the run; those after it
// are compared with what the server and the recorders saw.
struct CasoServico {
    const char* nome;
    QByteArray caminho;
    QString resposta;
    std::function<void(Cenario&)> chamar;
    QByteArray acao;
    QByteArray inicioEnvelope;  // the posted bytes begin with it
    QByteArray parametro;
    QString schema;
    TStatusFisQuillon status;
    // Only the sent message's value is listed, because the one for the answer is the next value in
    // the enum.
    TQuillonEventos envio;
    // A function, as each service keeps its answer in an object of its own; it is called once the
    // service has run.
    std::function<int(Cenario&)> codigoLido;
    int codigo;
    QString schemaResposta;  // of the answer inside the Result element
};

TEST(QuillonWebServices, EachServicePostsItsEnvelopeAndActionAndReadsTheCannedAnswer)
{
    // The double blanks are part of the expected bytes. The consultation case does not use this
    // prefix because its envelope begins with an XML declaration.
    const QByteArray soap = "<soap:Envelope  xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"  xmlns:v1=\"";
    const std::vector<CasoServico> casos = {
        {"submission", kCaminhoEnvio, QStringLiteral("events/soap/envio-lote.xml"),
         [](Cenario& c) {
             // The batch needs an event, so a signed one is loaded as XML before sending.
             c.comp.eventos().NaoPeriodicos().S2220().New().Evento().SetXML(fiscal::test::s2220Assinado(c.comp.quillon, 1));
             EXPECT_TRUE(c.comp.quillon.Enviar(TQuillonGrupo::egNaoPeriodicos));
         },
         "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0/ServicoEnviarLoteEventos/EnviarLoteEventos",
         soap + "http://www.esocial.gov.br/schema/lote/eventos/envio/v1_1_1\"><soap:Body><v1:EnviarLoteEventos><v1:loteEventos><eSocial",
         "loteEventos", QStringLiteral("EnvioLoteEventos-v1_1_1.xsd"), TStatusFisQuillon::stEnvLoteEventos,
         TQuillonEventos::qneEnvioLote, [](Cenario& c) { return c.ws().EnvioLote.RetEnvioLote().Status.cdResposta; }, 201, QStringLiteral("RetornoEnvioLoteEventos-v1_1_0.xsd")},
        {"consultation", kCaminhoConsulta, QStringLiteral("events/soap/consulta-lote.xml"),
         [](Cenario& c) { EXPECT_TRUE(c.comp.quillon.Consultar(kProtocolo)); },
         "http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/consulta/retornoProcessamento/v1_1_0/"
         "ServicoConsultarLoteEventos/ConsultarLoteEventos",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope  xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
         "  xmlns:v1=\"http://www.esocial.gov.br/schema/lote/eventos/envio/v1_1_1\"><soap:Body><v1:ConsultarLoteEventos>"
         "<v1:loteEventos><eSocial xmlns=\"http://www.esocial.gov.br/schema/lote/eventos/envio/consulta/"
         "retornoProcessamento/v1_0_0\"><consultaLoteEventos><protocoloEnvio>1.2.202405.0000000000000000001"
         "</protocoloEnvio></consultaLoteEventos></eSocial></v1:loteEventos></v1:ConsultarLoteEventos></soap:Body>"
         "</soap:Envelope>",
         "loteEventos", QStringLiteral("ConsultaLoteEventos-v1_0_0.xsd"), TStatusFisQuillon::stConsultaLote,
         TQuillonEventos::qneEnvioConsulta,
         [](Cenario& c) { return c.ws().ConsultaLote.RetConsultaLote().Status.cdResposta; }, 201, QStringLiteral("RetornoProcessamentoLote-v1_3_0.xsd")},
        {"identifiers", kCaminhoIdent, QStringLiteral("events/soap/ident-evts-tres.xml"),
         [](Cenario& c) {
             // The period runs to 23:59:59 of the last day, so that whole day is included.
             EXPECT_TRUE(c.comp.quillon.ConsultaIdentificadoresEventosTrabalhador(
                 kCnpj, kCpf, QDateTime(QDate(2023, 5, 1), QTime(0, 0)), QDateTime(QDate(2023, 5, 31), QTime(23, 59, 59))));
         },
         "http://www.esocial.gov.br/servicos/empregador/consulta/identificadores-eventos/v1_0_0/"
         "ServicoConsultarIdentificadoresEventos/ConsultarIdentificadoresEventosTrabalhador",
         soap + "http://www.esocial.gov.br/servicos/empregador/consulta/identificadores-eventos/v1_0_0\"><soap:Body>"
                "<v1:ConsultarIdentificadoresEventosTrabalhador><v1:consultaEventosTrabalhador><eSocial",
         "consultaEventosTrabalhador", QStringLiteral("ConsultaIdentificadoresEventosTrabalhador-v1_0_0.xsd"),
         TStatusFisQuillon::stConsultaIdentEvt, TQuillonEventos::qneEnvioConsultaIdentEvt,
         [](Cenario& c) { return c.ws().ConsultaIdentEventos.RetConsultaIdentEvt().Status.cdResposta; }, 200, QStringLiteral("RetornoConsultaIdentificadoresEventos-v1_0_0.xsd")},
        {"download by Id", kCaminhoDownload, QStringLiteral("events/soap/download-PorId.xml"),
         [](Cenario& c) {
             // The Id is given with blanks around it, yet the expected envelope holds it without
             // them. With an Id present the operation is the one ending in PorId.
             EXPECT_TRUE(c.comp.quillon.DownloadEventos(kCnpj, QStringLiteral(" ID1123456780000002023053123595900001 "), {}));
         },
         "http://www.esocial.gov.br/servicos/empregador/download/solicitacao/v1_0_0/"
         "ServicoSolicitarDownloadEventos/SolicitarDownloadEventosPorId",
         soap + "http://www.esocial.gov.br/servicos/empregador/download/solicitacao/v1_0_0\"><soap:Body>"
                "<v1:SolicitarDownloadEventosPorId><v1:solicitacao><eSocial xmlns=\"http://www.esocial.gov.br/schema/"
                "download/solicitacao/id/v1_0_0\"><download><ideEmpregador><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc>"
                "</ideEmpregador><solicDownloadEvtsPorId><id>ID1123456780000002023053123595900001</id>",
         "solicitacao", QStringLiteral("SolicitacaoDownloadEventosPorId-v1_0_0.xsd"), TStatusFisQuillon::stDownloadEvt,
         TQuillonEventos::qneEnvioDownloadEvt,
         [](Cenario& c) { return c.ws().DownloadEventos.RetDownloadEvt().Status.cdResposta; }, 200, QStringLiteral("RetornoSolicitacaoDownloadEventos-v1_0_0.xsd")},
        {"download by receipt, Id of blanks", kCaminhoDownload, QStringLiteral("events/soap/download-PorNrRecibo.xml"),
         [](Cenario& c) {
             // An Id made only of blanks counts as not given, so the receipt is used and the
             // operation, the action, the namespace and the schema all change to the PorNrRecibo
             // ones.
             EXPECT_TRUE(c.comp.quillon.DownloadEventos(QStringLiteral("12345678909"), QStringLiteral("   "),
                                                        QStringLiteral("1.1.0000000000000000011")));
         },
         "http://www.esocial.gov.br/servicos/empregador/download/solicitacao/v1_0_0/"
         "ServicoSolicitarDownloadEventos/SolicitarDownloadEventosPorNrRecibo",
         soap + "http://www.esocial.gov.br/servicos/empregador/download/solicitacao/v1_0_0\"><soap:Body>"
                "<v1:SolicitarDownloadEventosPorNrRecibo><v1:solicitacao><eSocial xmlns=\"http://www.esocial.gov.br/"
                "schema/download/solicitacao/nrRecibo/v1_0_0\"><download><ideEmpregador><tpInsc>2</tpInsc><nrInsc>"
                "12345678909</nrInsc></ideEmpregador><solicDownloadEventosPorNrRecibo><nrRec>1.1.0000000000000000011</nrRec>",
         "solicitacao", QStringLiteral("SolicitacaoDownloadEventosPorNrRecibo-v1_0_0.xsd"),
         TStatusFisQuillon::stDownloadEvt, TQuillonEventos::qneEnvioDownloadEvt,
         [](Cenario& c) { return c.ws().DownloadEventos.RetDownloadEvt().Status.cdResposta; }, 200,
         QStringLiteral("RetornoSolicitacaoDownloadEventos-v1_0_0.xsd")},
    };
    for (const CasoServico& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new scenario for each service keeps the requests, states and messages of one case out
        // of the next.
        Cenario c;
        c.servidor.route("POST", caso.caminho, {200, "text/xml; charset=utf-8", caso.resposta});
        caso.chamar(c);
        const auto pedidos = c.servidor.requests();
        // Fatal on purpose: first() below must not run on an empty list, and a second request
        // would mean an unwanted retry.
        ASSERT_EQ(pedidos.size(), 1);
        const auto& p = pedidos.first();
        // The action is expected inside double quotes, which are part of the header's value.
        EXPECT_EQ(p.soapAction, '"' + caso.acao + '"');
        EXPECT_EQ(p.contentType, "text/xml");
        EXPECT_TRUE(p.body.startsWith(caso.inicioEnvelope)) << p.body.left(600).toStdString();
        // Whatever the body, the envelope around it is one line ending with
        // the closing tags of both v1 elements.
        const QByteArray corpo = corpoDoEnvelope(p.body, caso.parametro);
        // Gives the position just past the opening tag of the parameter. The 5 stands for the four
        // characters of "<v1:" plus the ">", so for loteEventos it adds 11 + 5 = 16 to the place
        // where the tag starts.
        const qsizetype abre = caso.inicioEnvelope.indexOf("<v1:" + caso.parametro + ">") + caso.parametro.size() + 5;
        // The first "<v1:" in the expected start opens the operation element, since the namespace
        // declaration reads "xmlns:v1". Cutting at the next ">" leaves a name such as
        // EnviarLoteEventos.
        const QByteArray operacao = caso.inicioEnvelope.mid(caso.inicioEnvelope.indexOf("<v1:") + 4).split('>').first();
        // The extracted body is put back between the expected parts, so this equality tests
        // everything around it while the body is judged by its schema below.
        EXPECT_EQ(p.body, caso.inicioEnvelope.left(abre) + corpo + "</v1:" + caso.parametro + "></v1:" + operacao
                              + "></soap:Body></soap:Envelope>");
        EXPECT_FALSE(corpo.contains('\n'));
        // The body is validated as it was posted, without the envelope, because the schema
        // describes only the inner document.
        const auto v = c.comp.quillon.SSL().Validar(corpo, c.comp.quillon.Configuracoes().Arquivos().PathSchemas(), caso.schema);
        EXPECT_TRUE(v.valid) << v.message.toStdString();
        EXPECT_EQ(caso.codigoLido(c), caso.codigo);
        // Exactly two changes are allowed: into the state of the service and back to idle.
        EXPECT_EQ(c.estados, (std::vector<TStatusFisQuillon>{caso.status, TStatusFisQuillon::stIdle}));
        ASSERT_EQ(c.mensagens.size(), 2u);
        // The handler receives the inner body and not the SOAP envelope, byte for byte as it was
        // posted.
        EXPECT_EQ(c.mensagens[0].first, corpo);
        EXPECT_EQ(c.mensagens[0].second, caso.envio);
        // Relies on each request value being followed directly by its answer value. Inserting a
        // value between such a pair would break this.
        EXPECT_EQ(static_cast<int>(c.mensagens[1].second), static_cast<int>(caso.envio) + 1);
        // The second message is the answer already taken out of its envelope, so it must validate
        // alone.
        const auto r = c.comp.quillon.SSL().Validar(c.mensagens[1].first,
                                                    c.comp.quillon.Configuracoes().Arquivos().PathSchemas(),
                                                    caso.schemaResposta);
        EXPECT_TRUE(r.valid) << r.message.toStdString();
        // Showing was not switched on in these scenarios, so nothing may reach OnVisualizar.
        EXPECT_TRUE(c.vistos.isEmpty());
    }
}

TEST(QuillonWebServices, TheSubmissionLogsItsExactLinesAndShowsThemOnlyWhenAsked)
{
    Cenario c;
    // The same setting left off is covered by the test of the services, where the list of shown
    // texts stays empty.
    c.comp.quillon.Configuracoes().WebServices().SetVisualizar(true);
    c.servidor.route("POST", kCaminhoEnvio, {200, "text/xml", QStringLiteral("events/soap/envio-lote.xml")});
    c.comp.eventos().NaoPeriodicos().S2220().New().Evento().SetXML(fiscal::test::s2220Assinado(c.comp.quillon, 1));
    EXPECT_TRUE(c.comp.quillon.Enviar(TQuillonGrupo::egNaoPeriodicos));
    // Each line ends with a blank and CRLF, the last one included, and the date is written day
    // first. Altering either changes text that is compared exactly.
    const QString esperado = QStringLiteral(
        "Versão Layout: v_S_01_02_00 \r\nAmbiente: 2 \r\nVersão Aplicativo: 1.5.0 \r\nStatus Código: 201 \r\n"
        "Status Descrição: Lote Recebido com Sucesso. \r\nRecebimento: 05/03/2024 14:07:09 \r\n");
    // The start line is logged before the summary, and a successful run adds nothing else.
    EXPECT_EQ(c.log, (QStringList{QStringLiteral("Inicio TEnvioLote"), esperado}));
    // Only the summary is shown; the start line goes to the log alone.
    EXPECT_EQ(c.vistos, QStringList{esperado});
    EXPECT_TRUE(c.ws().EnvioLote.RespostaLida);
    EXPECT_EQ(c.ws().EnvioLote.RetEnvioLote().DadosRecLote.Protocolo, QStringLiteral("1.2.202403.0000000000000012345"));
    EXPECT_EQ(c.ws().EnvioLote.RetEnvioLote().Status.Ocorrencias[0].Descricao, QStringLiteral("Aviso de teste & conferência"));
    // The submission goes out without an XML declaration, unlike the consultation.
    EXPECT_FALSE(c.servidor.requests().first().body.startsWith("<?xml"));
}

TEST(QuillonWebServices, RequestAndAnswerFilesTakeTheirPrefixesAndSuffixes)
{
    // salvarSoap is the only setting that varies; the other differences come from the protocol and
    // from the answer served.
    struct Caso {
        const char* nome;
        bool salvarSoap;
        QString protocolo;
        QString resposta;
        QStringList arquivos;
    };
    const QString p = kProtocolo;
    // The request takes "-ped-sit" and the answer "-sit", after the protocol or, without one,
    // after a time stamp. Saving the envelopes adds a "-soap" twin of each. The files starting
    // with ID come from events inside the answer, with a suffix taken from their type; a hostile
    // type still ends as a plain name, "-x.xml". The fixed stamp 20240305140709 means that the
    // component under test must run on a set clock.
    const std::vector<Caso> casos = {
        {"protocol, no soap", false, p, QStringLiteral("events/soap/consulta-lote.xml"),
         {p + "-ped-sit.xml", p + "-sit.xml", "ID1123456780000002024030514070900001-S5001.xml",
          "ID1123456780000002024030514070900002-S5003.xml", "ID1123456780000002024030514070900002-s5001.xml"}},
        {"protocol with soap", true, p, QStringLiteral("events/soap/consulta-lote.xml"),
         {p + "-ped-sit-soap.xml", p + "-ped-sit.xml", p + "-sit-soap.xml", p + "-sit.xml",
          "ID1123456780000002024030514070900001-S5001.xml", "ID1123456780000002024030514070900002-S5003.xml",
          "ID1123456780000002024030514070900002-s5001.xml"}},
        {"empty protocol", false, QString(), QStringLiteral("events/soap/sem-resultado.xml"),
         {"20240305140709-ped-sit.xml", "20240305140709-sit.xml"}},
        {"hostile tipo", false, p, QStringLiteral("events/soap/consulta-lote-tipo-hostil.xml"),
         {p + "-ped-sit.xml", p + "-sit.xml", "ID1123456780000002024030514070900001-x.xml",
          "ID1123456780000002024030514070900002-S5003.xml", "ID1123456780000002024030514070900002-s5001.xml"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Cenario c;
        c.comp.quillon.Configuracoes().WebServices().SetSalvar(caso.salvarSoap);
        c.servidor.route("POST", kCaminhoConsulta, {200, "text/xml", caso.resposta});
        EXPECT_TRUE(c.comp.quillon.Consultar(caso.protocolo));
        // The case is const, so a copy is sorted to match the order of the listing.
        QStringList esperados = caso.arquivos;
        esperados.sort();
        EXPECT_EQ(Cenario::arquivos(), esperados);
        // A file name that climbed out of the folder would land in its parent, so the parent must
        // hold no files.
        EXPECT_EQ(QDir(fiscal::test::tempDir()).entryList(QDir::Files), QStringList());
        // In Qt's permission bits 0x0070 is the group and 0x0007 is everyone else, so a zero
        // result leaves the folder to its owner only.
        EXPECT_EQ(QFileInfo(Cenario::pasta()).permissions() & 0x0077, 0);
        // Qt reports the rights of the owner and of the current user separately; for one's own
        // file both sets appear, so both are expected.
        for (const QString& nome : Cenario::arquivos())
            EXPECT_EQ(QFileInfo(Cenario::pasta() + "/" + nome).permissions(),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QDir(Cenario::pasta()).removeRecursively();
    }
}

TEST(QuillonWebServices, IdentifierAndDownloadRepliesAreWrittenUnderTheirNames)
{
    {
        // The braces end this scenario before the next one is built, which empties the shared
        // folder.
        Cenario c;
        c.servidor.route("POST", kCaminhoIdent, {200, "text/xml", QStringLiteral("events/soap/ident-evts-tres.xml")});
        EXPECT_TRUE(c.comp.quillon.ConsultaIdentificadoresEventosTrabalhador(
            kCnpj, kCpf, QDateTime(QDate(2023, 5, 1), QTime(0, 0)), QDateTime(QDate(2023, 5, 31), QTime(23, 59, 59))));
        // The period part reads 12-1899, although the dates passed in are from May 2023: this
        // query's dates do not enter the name.
        const QString prefixo = QStringLiteral("S-1000-12345678000195-12-1899-20240305140709");
        QStringList esperados{prefixo + "-ped-con.xml", prefixo + "-con.xml"};
        // Each of the three identifiers in the answer leads to one more file, told apart by its
        // last digit.
        for (int i = 1; i <= 3; ++i)
            esperados << QStringLiteral("ID112345678000000202305312359590000%1-S-10001234567800019512-1899.xml").arg(i);
        esperados.sort();
        EXPECT_EQ(Cenario::arquivos(), esperados);
        // Each identifier's file holds the complete answer and not just its own entry, so all
        // three must equal this text.
        const QString whole = c.ws().ConsultaIdentEventos.RetWS;
        EXPECT_EQ(c.ws().ConsultaIdentEventos.RetConsultaIdentEvt().RetIdentEvts.Count(), 3);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(fiscal::test::lerTexto(Cenario::pasta()
                                             + QStringLiteral("/ID112345678000000202305312359590000%1-S-10001234567800019512-1899.xml").arg(i)),
                      whole);
    }
    {
        Cenario c;
        // Besides the two files of the official shape, one whose evt has no Id
        // (the schema requires it; a garbled answer may still lack it).
        c.servidor.route("POST", kCaminhoDownload,
                         {200, "text/xml", QStringLiteral("events/soap/download-PorId-arquivo-sem-nome.xml")});
        EXPECT_TRUE(c.comp.quillon.DownloadEventos(kCnpj, QStringLiteral("ID1123456780000002023053123595900001"), {}));
        // The request and the answer take a time stamp with "-ped-dow" and "-dow", while the
        // downloaded events end in "-down", so the endings differ by one letter.
        QStringList esperados{"110000000000000000011-down.xml", "ID1123456780000002023053123595900002-down.xml",
                              "20240305140709-ped-dow.xml", "20240305140709-dow.xml"};
        esperados.sort();
        EXPECT_EQ(Cenario::arquivos(), esperados);
        // Three entries are read although only two "-down" names are on disk, so the count of
        // entries cannot be taken as the count of files.
        EXPECT_EQ(c.ws().DownloadEventos.RetDownloadEvt().Arquivo.Count(), 3);
    }
}

TEST(QuillonWebServices, RefusedAndFailedRunsRaiseAndEndIdle)
{
    // postou and salvou are separate because a run can stop between the two: with an expired
    // certificate a file is left but nothing is posted. Input outside its permitted set is refused
    // earlier, with neither a file nor a request. An unset inicioMensagem accepts any message, so
    // such a case only asks for the exception.
    struct Caso {
        const char* nome;
        std::function<void(Cenario&)> preparar;
        std::function<void(Cenario&)> chamar;
        QString inicioMensagem;
        bool postou;
        bool salvou;
    };
    // Shared by the cases whose fault lies in the setup and not in the argument.
    const auto consultar = [](Cenario& c) { c.comp.quillon.Consultar(kProtocolo); };
    const std::vector<Caso> casos = {
        {"no host for the service", [](Cenario& c) {
             // Overwrites the host set by the scenario's constructor, for this one service only.
             c.comp.quillon.Configuracoes().Servicos().SetHost(TFisTipoAmbiente::taHomologacao,
                                                               TLayOut::LayEnvioLoteEventos, {});
         },
         [](Cenario& c) { c.comp.quillon.Enviar(TQuillonGrupo::egIniciais); },
         QStringLiteral("URL não definida para: TEnvioLote"), false, false},
        {"production has no host", [](Cenario& c) {
             // Changing the environment is enough, because the scenario sets hosts for restricted
             // production alone.
             c.comp.quillon.Configuracoes().WebServices().SetAmbiente(TFisTipoAmbiente::taProducao);
         },
         consultar, QStringLiteral("URL não definida para: TConsultaLote"), false, false},
        {"expired certificate", [](Cenario& c) {
             // The message names the day on which the certificate ended, so this key file must
             // keep 30/06/2021 as its last day.
             c.comp.quillon.Configuracoes().Certificados().SetArquivoPFX(fiscal::test::testPki().expiredClient.pkcs12File);
         },
         consultar, QStringLiteral("Data de Validade do Certificado já expirou: 30/06/2021"), false, true},
        {"certificate password that does not open it", [](Cenario& c) {
             // This password is looked for in the log further down, so the text there must be kept
             // equal to it.
             c.comp.quillon.Configuracoes().Certificados().SetSenha(QStringLiteral("Senha#Errada-7"));
         },
         [](Cenario& c) { c.comp.quillon.DownloadEventos(kCnpj, QStringLiteral("ID1"), {}); }, QString(), false, false},
        {"HTTP 500", [](Cenario& c) {
             c.servidor.route("POST", kCaminhoConsulta, {500, "text/xml", QStringLiteral("events/soap/sem-resultado.xml")});
         },
         consultar, QString(), true, true},
        {"submission server down", [](Cenario& c) {
             // The server takes the request and then drops the connection during the answer, so
             // the request still counts as posted.
             c.servidor.route("POST", kCaminhoEnvio, {200, "text/xml", QStringLiteral("events/soap/envio-lote.xml"), CannedAnswer::Way::CloseHalfWay});
             c.comp.eventos().NaoPeriodicos().S2220().New().Evento().SetXML(
                 fiscal::test::s2220Assinado(c.comp.quillon, 1));
         },
         [](Cenario& c) { c.comp.quillon.Enviar(TQuillonGrupo::egIniciais); },
         QStringLiteral("WebService: http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0/"
                        "ServicoEnviarLoteEventos/EnviarLoteEventos\n- Inativo ou Inoperante tente novamente.\n"),
         true, true},
        {"protocol outside its set", [](Cenario&) {},
         [](Cenario& c) { c.comp.quillon.Consultar(QStringLiteral("1.2</protocoloEnvio><x>")); },
         QStringLiteral("Protocolo inválido"), false, false},
        {"download Id outside its set", [](Cenario&) {},
         [](Cenario& c) { c.comp.quillon.DownloadEventos(kCnpj, QStringLiteral("ID1-../x"), {}); },
         QStringLiteral("Id inválido"), false, false},
        {"receipt outside its set", [](Cenario&) {},
         [](Cenario& c) { c.comp.quillon.DownloadEventos(kCnpj, {}, QStringLiteral("1.1;2")); },
         QStringLiteral("nrRec inválido"), false, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Cenario c;
        // Runs after the constructor, so it can override what the scenario has set, and before the
        // call under test.
        caso.preparar(c);
        const QString msg = mensagemDaExcecao<EFisQuillonException>([&] { caso.chamar(c); });
        EXPECT_TRUE(msg.startsWith(caso.inicioMensagem)) << msg.toStdString();
        // The start of the message is left open for this case, so the status number is searched
        // for anywhere in it.
        if (QByteArray(caso.nome) == "HTTP 500")
            EXPECT_TRUE(msg.contains(QLatin1String("500"))) << msg.toStdString();
        EXPECT_EQ(c.servidor.requests().size(), caso.postou ? 1 : 0);
        EXPECT_EQ(!Cenario::arquivos().isEmpty(), caso.salvou) << Cenario::arquivos().join(' ').toStdString();
        // A failed run must also return to idle, or the component would stay marked as busy after
        // the exception.
        EXPECT_EQ(c.comp.quillon.Status(), TStatusFisQuillon::stIdle);
        // The error is logged last and with the same text as the exception.
        EXPECT_EQ(c.log.last(), QStringLiteral("ERRO: ") + msg);
        // Both the valid password and the wrong one are searched for, in every case, since an
        // error message is a likely place for a password to slip into the log.
        EXPECT_FALSE(c.log.join(' ').contains(QString::fromLatin1(fiscal::test::kTestPkcs12Password)));
        EXPECT_FALSE(c.log.join(' ').contains(QStringLiteral("Senha#Errada-7")));
    }
}

TEST(QuillonWebServices, AnAnswerNotUnderstoodLeavesTheReplyEmptyAndSaysSo)
{
    // An answer that cannot be read is not treated as a failure: Consultar returns true and does
    // not throw. The caller has to look at RespostaLida, because the response code just stays at
    // 0.
    for (const char* arquivo : {"events/soap/nao-soap.xml", "events/soap/sem-resultado.xml", "events/soap/cortada.xml"}) {
        SCOPED_TRACE(arquivo);
        Cenario c;
        c.servidor.route("POST", kCaminhoConsulta, {200, "text/xml", QString::fromLatin1(arquivo)});
        EXPECT_TRUE(c.comp.quillon.Consultar(kProtocolo));
        EXPECT_FALSE(c.ws().ConsultaLote.RespostaLida);
        EXPECT_EQ(c.ws().ConsultaLote.RetConsultaLote().Status.cdResposta, 0);
        EXPECT_EQ(c.comp.quillon.Status(), TStatusFisQuillon::stIdle);
    }
    // The counterpart with a readable answer, without which a flag stuck at false would pass the
    // loop above.
    Cenario c;
    c.servidor.route("POST", kCaminhoConsulta, {200, "text/xml", QStringLiteral("events/soap/consulta-lote.xml")});
    EXPECT_TRUE(c.comp.quillon.Consultar(kProtocolo));
    EXPECT_TRUE(c.ws().ConsultaLote.RespostaLida);
}

TEST(QuillonWebServices, TheRequestGoesThroughTheProxyOfTheSettingsAndNoFileHoldsTheSecrets)
{
    fiscal::test::TestConnectProxy proxy;
    Cenario c;
    TWebServicesConf& ws = c.comp.quillon.Configuracoes().WebServices();
    ws.SetProxyHost(QStringLiteral("127.0.0.1"));
    // The settings hold the port as text, so the number is converted.
    ws.SetProxyPort(QString::number(proxy.port()));
    ws.SetProxyUser(QStringLiteral("usuario"));
    ws.SetProxyPass(QStringLiteral("Segredo#Proxy-9"));
    // The envelopes are saved too, so that the search for secrets covers every kind of file a
    // consultation writes.
    ws.SetSalvar(true);
    c.servidor.route("POST", kCaminhoConsulta, {200, "text/xml", QStringLiteral("events/soap/consulta-lote.xml")});
    EXPECT_TRUE(c.comp.quillon.Consultar(kProtocolo));
    const auto conexoes = proxy.connections();
    ASSERT_EQ(conexoes.size(), 1);
    // The proxy is asked for the server's own host and port, which proves that the request took
    // this way and did not go directly.
    EXPECT_EQ(conexoes.first().target, QByteArray("127.0.0.1:") + QByteArray::number(c.servidor.port()));
    // The user and password have to reach the proxy, even though they may not appear in files or
    // log.
    EXPECT_FALSE(conexoes.first().authorization.isEmpty());
    // With no files the loop below would pass without checking anything.
    ASSERT_FALSE(Cenario::arquivos().isEmpty());
    for (const QString& nome : Cenario::arquivos()) {
        const QString texto = fiscal::test::lerTexto(Cenario::pasta() + QLatin1Char('/') + nome);
        EXPECT_FALSE(texto.contains(QString::fromLatin1(fiscal::test::kTestPkcs12Password))) << nome.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Segredo#Proxy-9"))) << nome.toStdString();
    }
    EXPECT_FALSE(c.log.join(QLatin1Char(' ')).contains(QStringLiteral("Segredo#Proxy-9")));
}

TEST(QuillonWebServices, SettingTheSameStatusDoesNotFireTheChange)
{
    // A plain component without settings is enough, because SetStatus makes no request.
    TFisQuillon q;
    int vezes = 0;
    q.OnStatusChange = [&](TFisQuillon&) { ++vezes; };
    // A new component is already idle, so this call must not fire. The next one does, its
    // repetition does not, and the count ends at 1.
    q.SetStatus(TStatusFisQuillon::stIdle);
    q.SetStatus(TStatusFisQuillon::stConsultaLote);
    q.SetStatus(TStatusFisQuillon::stConsultaLote);
    EXPECT_EQ(vezes, 1);
    EXPECT_EQ(q.GetNameSpaceURI(), QStringLiteral("http://www.esocial.gov.br/servicos/empregador/lote/eventos/envio/v1_1_0"));
}

}  // namespace
