// The withholding services against the local TLS server: what each layout
// posts, how the answers are read and what a failure raises.
#include "fis_reinf_webservices.h"

#include "reinf_servicos_teste.h"
#include "testsupport.h"
#include "tls_test_server.h"

#include <QDir>
#include <QFileInfo>
#include "ssl/certificate.h"
#include "http/https_client.h"
#include <QThread>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using fiscal::test::CannedAnswer;
using fiscal::test::TlsTestServer;

// Shared by the canned REST answers and by the check on what the component posts, so changing it
// alters both sides of the first test.
const QByteArray kXml = "application/xml";

// Runs f and gives back the message of the EFisReinfException it raised. A normal return yields
// "(nada)", so comparing with an expected message fails instead of passing unnoticed. Exceptions
// of other types are not caught here and reach gtest.
QString falha(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EFisReinfException& e) {
        return e.message();
    }
    return QStringLiteral("(nada)");
}

// The component talking to the local server on both lines of services,
// with the files in the test's folder and every status change recorded.
struct Cenario {
    // Stays ahead of ws: members are initialised in the order they are declared, and ws binds to
    // an object reached through comp.
    Componente comp;
    // A server of its own per scenario, which is what lets the tests compare requests() and
    // connections() with exact numbers.
    TlsTestServer servidor;
    std::vector<TStatusReinf> estados;
    std::vector<std::pair<QString, TEventosReinf>> mensagens;
    TWebServices& ws = comp.reinf.WebServices();

    explicit Cenario(TVersaoReinf versao = TVersaoReinf::v2_01_02) : comp(versao)
    {
        // The path is the same for every Cenario and the tests compare complete file lists, so
        // whatever an earlier one left must go first. For the same reason two scenarios should not
        // be alive at once: the second would delete the files of the first.
        QDir(pasta()).removeRecursively();
        TConfiguracoesReinf& conf = comp.reinf.Configuracoes();
        // The port is known only once servidor exists, so the address is put together here and
        // given to both lines of services. A test can then pick a 1.x or a 2.x version without
        // touching the hosts.
        const QString host = QStringLiteral("127.0.0.1:%1").arg(servidor.port());
        conf.Servicos().SetHost(TFisTipoAmbiente::taHomologacao, TLinhaServicosReinf::lsReinf1, host);
        conf.Servicos().SetHost(TFisTipoAmbiente::taHomologacao, TLinhaServicosReinf::lsReinf2, host);
        conf.Servicos().SetSoapHost(QStringLiteral("soap.teste"));
        // The local server's certificate is issued by the test PKI, so the client has to be told
        // to accept that authority or the handshake fails.
        conf.Servicos().SetArquivoCA(fiscal::test::testPki().caFile);
        // The tests that list arquivos() depend on this folder and on both Salvar switches below.
        conf.Arquivos().SetPathSalvar(pasta());
        conf.Arquivos().SetSalvar(true);
        conf.Geral().SetSalvar(true);
        // A CNPJ of 14 digits. The services send it as type 1 with its first eight digits,
        // 12345678, and those digits also begin the event Ids seen in the file names.
        conf.Geral().SetIdContribuinte(QStringLiteral("12345678000195"));
        // The status is read from the component at the moment of the call, so estados holds the
        // sequence as an observer would see it. The lambda captures this, so a Cenario must stay
        // where it was built and not be copied.
        comp.reinf.OnStatusChange = [this] { estados.push_back(comp.reinf.Status()); };
        comp.reinf.OnTransmissaoEventos = [this](const QString& m, TEventosReinf t) { mensagens.emplace_back(m, t); };
    }
    // Static, so a test can remove or inspect the folder without going through a scenario.
    static QString pasta() { return fiscal::test::tempDir() + QStringLiteral("/reinf-ws"); }
    // Lists the files one level of subfolders deep, as "folder/file", and after them those of the
    // folder itself. Files are sorted by name, so expected lists are written in that order: digits
    // come before "ID". A missing folder gives an empty list.
    static QStringList arquivos()
    {
        QStringList todos;
        // Without NoDotAndDotDot the entry "." would list the root's files a second time and ".."
        // would bring in files from outside the folder.
        for (const QString& d : QDir(pasta()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& f : QDir(pasta() + QLatin1Char('/') + d).entryList(QDir::Files, QDir::Name))
                todos << d + QLatin1Char('/') + f;
        for (const QString& f : QDir(pasta()).entryList(QDir::Files, QDir::Name))
            todos << f;
        return todos;
    }
    // The reception and consult of the REST services, protocol 1.2.202403.0000001.
    void rotasDoLoteRest()
    {
        // The reception answers with protocol 2.202403.1234567, not the one the consult route
        // below is keyed on. Tests using these routes must pass 1.2.202403.0000001 to Consulta
        // themselves.
        servidor.route("POST", "/recepcao/lotes",
                       {201, kXml, QStringLiteral("events/withholding/retornoLote-recepcao-v1_00_00.xml")});
        servidor.route("GET", "/consulta/lotes/1.2.202403.0000001",
                       {200, kXml, QStringLiteral("events/withholding/retornoLote-consulta-v1_00_00.xml")});
    }
    // Leaves the batch ready for Envia. The order matters: the event is filled, then signed, and
    // only then does the batch load the events' XML. Signing uses the certificate and contributor
    // set at that moment, so tests that want a later step to fail change the settings after this
    // call.
    void loteDeUmEvento()
    {
        preencher(comp.reinf.Eventos().ReinfEventos().R2010().New().evtServTom());
        comp.reinf.AssinarEventos();
        ws.EnvioLote.Lote().CarregarXmlEventos();
    }
};

TEST(ReinfWebServices, RestPostsTheBatchAndGetsTheProtocol)
{
    Cenario c;
    c.rotasDoLoteRest();
    c.loteDeUmEvento();
    // Drops whatever the preparation and signing reported, leaving the sequence checked below to
    // the post and the consult alone.
    c.estados.clear();
    ASSERT_TRUE(c.ws.Envia());
    ASSERT_TRUE(c.ws.Consulta(QStringLiteral("1.2.202403.0000001")));

    const auto pedidos = c.servidor.requests();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].method, "POST");
    EXPECT_EQ(pedidos[0].contentType, kXml);
    EXPECT_TRUE(pedidos[0].soapAction.isEmpty());
    // The batch's XML property carries no declaration; the service puts it in front when posting
    // and sends the text as UTF-8.
    EXPECT_EQ(pedidos[0].body,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + c.ws.EnvioLote.Lote().XML.toUtf8());
    EXPECT_EQ(pedidos[1].method, "GET");
    EXPECT_EQ(pedidos[1].target, "/consulta/lotes/1.2.202403.0000001");
    EXPECT_TRUE(pedidos[1].body.isEmpty());

    // A 201 counts as success just as a 200 does, and the code stays readable afterwards.
    EXPECT_EQ(c.ws.EnvioLote.CodigoHttp, 201);
    EXPECT_EQ(c.ws.EnvioLote.RetEnvioLote().dadosRecepcaoLote.protocoloEnvio, QStringLiteral("2.202403.1234567"));
    // The trailing space before each line break is part of the text. The consult's message,
    // checked below, stops after the environment and carries no status lines, although its status
    // was read as 2.
    EXPECT_EQ(c.ws.EnvioLote.Msg, QStringLiteral("Versão Layout: 2_01_02 \r\nAmbiente: 2 \r\nStatus Código: 1 \r\n"
                                                 "Status Descrição: Lote recebido com sucesso. \r\n"));
    EXPECT_EQ(c.ws.Consultar.RetEnvioLote().Status.cdStatus, 2);
    EXPECT_EQ(c.ws.Consultar.Msg, QStringLiteral("Versão Layout: 2_01_02 \r\nAmbiente: 2 \r\n"));
    // Two entries per operation, its own status and then idle; a status reported twice or a
    // missing return to idle breaks the comparison.
    EXPECT_EQ(c.estados, (std::vector<TStatusReinf>{TStatusReinf::stEnvLoteEventos, TStatusReinf::stIdle,
                                                     TStatusReinf::stConsultaLote, TStatusReinf::stIdle}));
    // Two operations with two messages each. The assertion stops the test before the indexes below
    // could run past the end.
    ASSERT_EQ(c.mensagens.size(), 4u);
    EXPECT_EQ(c.mensagens[0].second, TEventosReinf::erEnvioLote);
    EXPECT_EQ(c.mensagens[3].second, TEventosReinf::erRetornoConsulta);
    EXPECT_TRUE(c.mensagens[3].first.startsWith(QStringLiteral("<retornoLoteEventosAssincrono>")));
    // The protocol names the consult's files with its dots dropped; the
    // returned documents are named after their Ids and routed by their end
    // tag (the first file is the event AssinarEventos saved).
    EXPECT_EQ(c.arquivos(), (QStringList{QStringLiteral("1123456780000002024030514070900007-R-2010-0.xml"),
                                         QStringLiteral("122024030000001-ped-sit.xml"),
                                         QStringLiteral("122024030000001-sit.xml"),
                                         QStringLiteral("20240305140709-env-lot.xml"),
                                         QStringLiteral("20240305140709-rec.xml"),
                                         QStringLiteral("ID1123456780000002024030514200100001-R9001.xml"),
                                         QStringLiteral("ID1123456780000002024030514200100002-R9005.xml")}))
        << c.arquivos().join(QLatin1Char(' ')).toStdString();
}

// The save folder is checked once a run: one removed between the post and
// the consult is made again for the consult's files instead of failing it.
TEST(ReinfWebServices, ASaveFolderRemovedDuringTheRunIsMadeAgain)
{
    Cenario c;
    c.rotasDoLoteRest();
    c.loteDeUmEvento();
    ASSERT_TRUE(c.ws.Envia());
    // Takes away the event's file and the two of the post, so the list below has four names where
    // the uninterrupted run has seven.
    ASSERT_TRUE(QDir(Cenario::pasta()).removeRecursively());
    ASSERT_TRUE(c.ws.Consulta(QStringLiteral("1.2.202403.0000001")));
    EXPECT_EQ(c.arquivos(), (QStringList{QStringLiteral("122024030000001-ped-sit.xml"),
                                         QStringLiteral("122024030000001-sit.xml"),
                                         QStringLiteral("ID1123456780000002024030514200100001-R9001.xml"),
                                         QStringLiteral("ID1123456780000002024030514200100002-R9005.xml")}))
        << c.arquivos().join(QLatin1Char(' ')).toStdString();
    // Made again as the owner's only.
    const QFileDevice::Permissions outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The mask gathers the group and other bits, so a single one left on makes the result non-zero
    // and fails the test.
    EXPECT_FALSE(QFileInfo(Cenario::pasta()).permissions() & outros);
}

// The SOAP consult of each 1.x family, byte for byte.
TEST(ReinfWebServices, SoapConsultEnvelopes)
{
    // The conteudo field is the part of the body that varies between cases: the contributor's type
    // and number, without the protocol that follows it.
    struct Caso {
        TVersaoReinf versao;
        const char* contribuinte;
        QByteArray caminho;
        QByteArray operacao;
        QByteArray conteudo;
    };
    // The first two cases share address and contributor but differ in version, which changes both
    // the operation and the tag names. The third repeats the first version with an 11-digit CPF:
    // 12345678000195 goes out as type 1 and 12345678, whereas 12345678909 goes out as type 2 with
    // all its digits.
    const Caso casos[] = {
        {TVersaoReinf::v1_05_01, "12345678000195", "/WsREINFConsultas/ConsultasReinf.svc",
         "ConsultaResultadoFechamento2099",
         "<v1:tpInsc>1</v1:tpInsc><v1:nrInsc>12345678</v1:nrInsc>"},
        {TVersaoReinf::v1_04_00, "12345678000195", "/WsREINFConsultas/ConsultasReinf.svc",
         "ConsultaInformacoesConsolidadas",
         "<v1:tipoInscricaoContribuinte>1</v1:tipoInscricaoContribuinte>"
         "<v1:numeroInscricaoContribuinte>12345678</v1:numeroInscricaoContribuinte>"},
        {TVersaoReinf::v1_05_01, "12345678909", "/WsREINFConsultas/ConsultasReinf.svc",
         "ConsultaResultadoFechamento2099", "<v1:tpInsc>2</v1:tpInsc><v1:nrInsc>12345678909</v1:nrInsc>"},
    };
    for (const Caso& caso : casos) {
        // Built anew per case because the version is fixed at construction and the request count
        // below must start from zero.
        Cenario c(caso.versao);
        c.comp.reinf.Configuracoes().Geral().SetIdContribuinte(QString::fromLatin1(caso.contribuinte));
        // The canned answer belongs to a batch reception, not to a consult. It merely lets the
        // call finish, which is why the result of Consulta is not asserted.
        c.servidor.route("POST", caso.caminho,
                         {200, "text/xml", QStringLiteral("events/withholding/soap-receber-lote.xml")});
        c.ws.Consulta(QStringLiteral("1.2.3"));
        const auto pedidos = c.servidor.requests();
        ASSERT_EQ(pedidos.size(), 1) << caso.operacao.constData();
        // The quotation marks are part of the header's value, and the address in it comes from the
        // SOAP host, not from the server called.
        EXPECT_EQ(pedidos[0].soapAction, "\"http://soap.teste/ConsultasReinf/" + caso.operacao + "\"");
        // Equality of the whole body pins the absence of an XML declaration and of spaces between
        // tags. The protocol comes last and keeps its dots here, unlike in the file names.
        EXPECT_EQ(pedidos[0].body,
                  "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:v1=\"http://soap.teste/\">"
                  "<soap:Body><v1:" + caso.operacao + ">" + caso.conteudo
                      + "<v1:numeroProtocoloFechamento>1.2.3</v1:numeroProtocoloFechamento></v1:" + caso.operacao
                      + "></soap:Body></soap:Envelope>");
    }
}

TEST(ReinfWebServices, SoapPostsTheBatchInsideReceberLoteEventos)
{
    Cenario c(TVersaoReinf::v1_05_01);
    // In the 1.x versions reception has a path of its own, apart from the one that serves the
    // consults.
    c.servidor.route("POST", "/WsREINF/RecepcaoLoteReinf.svc",
                     {200, "text/xml", QStringLiteral("events/withholding/soap-receber-lote.xml")});
    c.loteDeUmEvento();
    c.ws.Envia();
    const auto pedidos = c.servidor.requests();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].contentType, "text/xml");
    EXPECT_EQ(pedidos[0].soapAction, "\"http://soap.teste/RecepcaoLoteReinf/ReceberLoteEventos\"");
    // The batch goes in as markup, neither escaped nor preceded by a declaration, since a
    // declaration in the middle of a document would make it malformed.
    EXPECT_EQ(pedidos[0].body,
              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:v1=\"http://soap.teste/\">"
              "<soap:Body><v1:ReceberLoteEventos><v1:loteEventos>"
                  + c.ws.EnvioLote.Lote().XML.toUtf8()
                  + "</v1:loteEventos></v1:ReceberLoteEventos></soap:Body></soap:Envelope>");
    // The status is found inside the SOAP answer, through the same reader that the REST reception
    // fills.
    EXPECT_EQ(c.ws.EnvioLote.RetEnvioLote().Status.descRetorno, QStringLiteral("Lote rejeitado."));
    // The totals readers are tied to the version: asking a 1.x component for R9011 raises and
    // names the reader to use. The REST totals test checks the opposite direction.
    EXPECT_EQ(falha([&] { c.ws.Consultar.RetConsulta_R9011(); }),
              QStringLiteral("Propriedade RetConsulta_R9011 disponível a partir da versão 2_01_01, utilize a "
                             "RetConsulta_R5011 para versões anteriores"));
}

// The consolidated totals of a consult reach their readers and their files.
TEST(ReinfWebServices, RestConsultRoutesTheTotalsDocuments)
{
    Cenario c;
    c.servidor.route("GET", "/consulta/lotes/7",
                     {200, kXml, QStringLiteral("events/withholding/retornoLote-consolidados-v1_00_00.xml")});
    ASSERT_TRUE(c.ws.Consulta(QStringLiteral("7")));
    EXPECT_EQ(c.ws.Consultar.RetConsulta_R9011().evtTotalContrib.Id, QStringLiteral("ID0000000000000000000000000000009011"));
    // Picks the totals reader by the version in use; on 2_01_02 it gives the R9011 one, hence the
    // same Id as the line above.
    EXPECT_EQ(c.ws.Consultar.EvtTotalContribVersao().Id, QStringLiteral("ID0000000000000000000000000000009011"));
    EXPECT_FALSE(c.ws.Consultar.RetConsulta_R9015().XML.isEmpty());
    EXPECT_EQ(falha([&] { c.ws.Consultar.RetConsulta_R5011(); }),
              QStringLiteral("Propriedade RetConsulta_R5011 disponível apenas até a versão 1_05_01, utilize a "
                             "RetConsulta_R9011 para versões posteriores"));
    // The files are not named after the Id read above: that one ends in 9011 after a run of zeros,
    // while the file carries ID1123456780000002024030514200100009. A protocol without dots, such
    // as 7, is used as it is.
    EXPECT_EQ(c.arquivos(), (QStringList{QStringLiteral("7-ped-sit.xml"), QStringLiteral("7-sit.xml"),
                                         QStringLiteral("ID1123456780000002024030514200100009-R9011.xml"),
                                         QStringLiteral("ID1123456780000002024030514200100010-R9015.xml")}))
        << c.arquivos().join(QLatin1Char(' ')).toStdString();
}

// What stops a run: each with its message, the component idle afterwards.
TEST(ReinfWebServices, FailuresRaiseTheirMessages)
{
    {
        Cenario c;
        // The body of the 400 decides the outcome. This answer turns into the message about
        // schemas, whereas the 400 with an ordinary consult return further down raises nothing.
        c.servidor.route("POST", "/recepcao/lotes",
                         {400, kXml, QStringLiteral("events/withholding/retornoLote-ms0030-v1_00_00.xml")});
        c.loteDeUmEvento();
        EXPECT_EQ(falha([&] { c.ws.Envia(); }),
                  QStringLiteral("Atenção: Os schemas da versão 2_01_02 ainda não estão diponíveis ou foram "
                                 "descontinuados do ambiente utilizado"));
        // The status must return to idle on the exception path too, or the component would go on
        // showing a transmission that has ended.
        EXPECT_EQ(c.comp.reinf.Status(), TStatusReinf::stIdle);
    }
    {
        Cenario c;
        // An HTML page has no batch return to read, so the failure is told by the HTTP code and
        // the full address called.
        c.servidor.route("GET", "/consulta/lotes/9", {503, "text/html", QStringLiteral("events/withholding/sem-raiz.html")});
        const QString m = falha([&] { c.ws.Consulta(QStringLiteral("9")); });
        EXPECT_TRUE(m.contains(QStringLiteral("503")) && m.contains(c.servidor.url(QStringLiteral("/consulta/lotes/9"))))
            << m.toStdString();
    }
    {
        Cenario c;
        // The slashes of the protocol are escaped, keeping "a/../b" a single path segment; sent
        // raw, it could be resolved to another address. The 400 here brings a readable return, so
        // the consult succeeds and its status is read as usual.
        c.servidor.route("GET", "/consulta/lotes/a%2F..%2Fb",
                         {400, kXml, QStringLiteral("events/withholding/retornoLote-consulta-v1_00_00.xml")});
        EXPECT_TRUE(c.ws.Consulta(QStringLiteral("a/../b")));
        EXPECT_EQ(c.ws.Consultar.RetEnvioLote().Status.cdStatus, 2);
    }
    {
        Cenario c(TVersaoReinf::v1_05_01);
        // The same answer file is read normally when it comes with a 200; under a 500 the HTTP
        // code prevails and the call raises.
        c.servidor.route("POST", "/WsREINFConsultas/ConsultasReinf.svc",
                         {500, "text/xml", QStringLiteral("events/withholding/soap-receber-lote.xml")});
        const QString m = falha([&] { c.ws.Consulta(QStringLiteral("1")); });
        EXPECT_TRUE(m.contains(QStringLiteral("500"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("127.0.0.1"))) << m.toStdString();
        EXPECT_EQ(c.comp.reinf.Status(), TStatusReinf::stIdle);
    }
    {
        // A batch the official schema refuses is never posted.
        Cenario c;
        c.loteDeUmEvento();
        // Changed after the batch was signed and loaded, so the event itself was built with a
        // valid contributor. Nine digits fit neither a CPF nor a CNPJ, which leaves the batch
        // failing its validation.
        c.comp.reinf.Configuracoes().Geral().SetTipoContribuinte(TContribuinte::tcPessoaFisica);
        c.comp.reinf.Configuracoes().Geral().SetIdContribuinte(QStringLiteral("123456789"));
        EXPECT_TRUE(falha([&] { c.ws.Envia(); }).startsWith(QStringLiteral("Houve erro na validação do Lote: ")));
        EXPECT_TRUE(c.servidor.requests().isEmpty());
        EXPECT_EQ(c.comp.reinf.Status(), TStatusReinf::stIdle);
    }
    {
        // A certificate the server does not trust is refused by it, and the
        // transport's message reaches the caller after the service's own.
        Cenario c;
        c.loteDeUmEvento();
        // Swapped in after signing, so the failure comes from the connection and not from the
        // signature.
        c.comp.reinf.Configuracoes().Certificados().SetArquivoPFX(fiscal::test::testPki().otherCaClient.pkcs12File);
        const QString m = falha([&] { c.ws.Envia(); });
        // The message names the address that was called.
        EXPECT_TRUE(m.startsWith(QStringLiteral("WebService: ") + c.servidor.url(QStringLiteral("/recepcao/lotes"))
                                 + QStringLiteral("\r\n- Inativo ou Inoperante tente novamente.\r\n")))
            << m.toStdString();
        // No request got through, yet a handshake was refused. The second check matters: without
        // it, a client that never reached the server would pass as well.
        EXPECT_TRUE(c.servidor.requests().isEmpty());
        EXPECT_FALSE(c.servidor.refusedHandshakes(1).isEmpty());
    }
    {
        // The expired certificate stops before anything is posted.
        Cenario c;
        c.loteDeUmEvento();
        c.comp.reinf.Configuracoes().Certificados().SetArquivoPFX(fiscal::test::testPki().expiredClient.pkcs12File);
        const QString m = falha([&] { c.ws.Envia(); });
        // The wording is left open; what is required is that something was raised and, below, that
        // not even a connection was opened. The untrusted certificate, by contrast, is turned away
        // only during the handshake.
        EXPECT_NE(m, QStringLiteral("(nada)"));
        EXPECT_EQ(c.servidor.connections(), 0) << m.toStdString();
    }
}

}  // namespace

namespace {

// The receipts of the R-2010 of a period: a GET of the kind's keys, read
// by the totals reader, its files named after the period and the kind.
TEST(ReinfWebServices, RestConsultOfReceiptsIsAGetOfTheKeys)
{
    Cenario c;
    // After the kind come the contributor's type and eight digits, the period, then type 1 with
    // 12345678000195, and last 11222333000181. The call passes those two numbers the other way
    // round, so swapping them in either place breaks the match. The arguments given as {} leave no
    // segment in the path.
    const QByteArray caminho = "/consulta/reciboevento/R2010/1/12345678/2024-03/1/12345678000195/11222333000181";
    c.servidor.route("GET", caminho, {200, kXml, QStringLiteral("events/withholding/consulta-recibo-v2_01_02.xml")});
    ASSERT_TRUE(c.ws.ConsultaReciboEvento(QStringLiteral("2024-03"), reinf::TTipoEvento::teR2010, {}, {}, {}, {},
                                          QStringLiteral("11222333000181"), QStringLiteral("12345678000195")));
    const auto pedidos = c.servidor.requests();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].method, "GET");
    EXPECT_EQ(pedidos[0].target, caminho);
    EXPECT_TRUE(pedidos[0].body.isEmpty());
    // Digits alone, while the path and the file names carry the R in front.
    EXPECT_EQ(c.ws.ConsultarReciboEvento.tpEventoStr, QStringLiteral("2010"));
    EXPECT_EQ(c.ws.ConsultarReciboEvento.RetConsulta_R9011().evtTotalContrib.IdeStatus.descRetorno,
              QStringLiteral("SUCESSO"));
    // The period keeps its hyphen in the name, and "con" sorts ahead of "ped-con", so the answer's
    // file is listed before the request's.
    EXPECT_EQ(c.arquivos(), (QStringList{QStringLiteral("2024-03-R2010-con.xml"), QStringLiteral("2024-03-R2010-ped-con.xml")}))
        << c.arquivos().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(c.comp.reinf.Status(), TStatusReinf::stIdle);
}

TEST(ReinfWebServices, SoapConsultOfReceiptsUsesTheKindsOperation)
{
    Cenario c(TVersaoReinf::v1_05_01);
    c.servidor.route("POST", "/WsREINFConsultas/ConsultasReinf.svc",
                     {200, "text/xml", QStringLiteral("events/withholding/soap-receber-lote.xml")});
    // The result is not asserted because the canned answer is a batch reception; the test looks at
    // the request that was sent.
    c.ws.ConsultaReciboEvento(QStringLiteral("2024-03"), reinf::TTipoEvento::teR2010, {}, {}, {}, {},
                              QStringLiteral("11222333000181"), QStringLiteral("12345678000195"));
    const auto pedidos = c.servidor.requests();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].soapAction, "\"http://soap.teste/ConsultasReinf/ConsultaReciboEvento2010\"");
    // Ends in the v1 prefix of the first inner element, so the keys must be qualified. Only the
    // start and the end of the body are compared, which leaves the keys between them unpinned.
    const QByteArray inicio = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                              "xmlns:v1=\"http://soap.teste/\"><soap:Body><v1:ConsultaReciboEvento2010><v1:";
    EXPECT_TRUE(pedidos[0].body.startsWith(inicio)) << pedidos[0].body.constData();
    EXPECT_TRUE(pedidos[0].body.endsWith("</v1:ConsultaReciboEvento2010></soap:Body></soap:Envelope>"))
        << pedidos[0].body.constData();
    EXPECT_FALSE(pedidos[0].body.contains("consultar")) << pedidos[0].body.constData();
    // R9015 has a message of its own, as the older layouts offer no reader to point to instead.
    EXPECT_EQ(falha([&] { c.ws.ConsultarReciboEvento.RetConsulta_R9015(); }),
              QStringLiteral("Propriedade RetConsulta_R9015 disponível a partir da versão 2_01_01, registro "
                             "inexistente em versões anteriores"));
}

}  // namespace

namespace {

// The component's own operations run its services: the batch it holds is
// posted, its protocol consulted, each status change reported once.
TEST(ReinfWebServices, TheComponentSendsAndConsultsThroughItsServices)
{
    Cenario c;
    c.servidor.route("POST", "/recepcao/lotes",
                     {201, kXml, QStringLiteral("events/withholding/retornoLote-recepcao-v1_00_00.xml")});
    // Keyed on the protocol the reception answer contains, because this test consults with what it
    // received and not with a number of its own.
    c.servidor.route("GET", "/consulta/lotes/2.202403.1234567",
                     {200, kXml, QStringLiteral("events/withholding/retornoLote-consulta-v1_00_00.xml")});
    c.loteDeUmEvento();
    c.estados.clear();
    ASSERT_TRUE(c.comp.reinf.Enviar());
    const QString protocolo = c.comp.reinf.WebServices().EnvioLote.RetEnvioLote().dadosRecepcaoLote.protocoloEnvio;
    ASSERT_TRUE(c.comp.reinf.Consultar(protocolo));
    ASSERT_EQ(c.servidor.requests().size(), 2);
    EXPECT_EQ(c.servidor.requests()[1].target, "/consulta/lotes/2.202403.1234567");
    EXPECT_EQ(c.comp.reinf.WebServices().Consultar.RetEnvioLote().Status.cdStatus, 2);
    // The same four entries as when the services are called directly, so going through the
    // component adds no reports.
    EXPECT_EQ(c.estados, (std::vector<TStatusReinf>{TStatusReinf::stEnvLoteEventos, TStatusReinf::stIdle,
                                                     TStatusReinf::stConsultaLote, TStatusReinf::stIdle}));

    const QByteArray caminho = "/consulta/reciboevento/R2010/1/12345678/2024-03/1/12345678000195/11222333000181";
    // Added while the server is already running and has answered two requests, hence the check on
    // the last one below.
    c.servidor.route("GET", caminho, {200, kXml, QStringLiteral("events/withholding/consulta-recibo-v2_01_02.xml")});
    ASSERT_TRUE(c.comp.reinf.ConsultaReciboEvento(QStringLiteral("2024-03"), reinf::TTipoEvento::teR2010, {}, {}, {},
                                                  {}, QStringLiteral("11222333000181"),
                                                  QStringLiteral("12345678000195")));
    EXPECT_EQ(c.servidor.requests().last().target, caminho);
    EXPECT_EQ(c.comp.reinf.Status(), TStatusReinf::stIdle);
}

// A consult answer that carries one totals document alone: only its reader
// is filled and only its file is written.
TEST(ReinfWebServices, RestConsultOfASingleTotalsDocument)
{
    // The flag r9011 says which reader must be filled; salvo is the one totals file expected
    // beside the request and the answer.
    const struct {
        const char* arquivo;
        const char* salvo;
        bool r9011;
    } casos[] = {
        {"retornoLote-r9011-v1_00_00.xml", "ID1123456780000002024030514200100009-R9011.xml", true},
        {"retornoLote-r9015-v1_00_00.xml", "ID1123456780000002024030514200100010-R9015.xml", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.arquivo);
        // A fresh component per case, so totals read in the first cannot linger in the other
        // reader and hide a fault in the second.
        Cenario c;
        c.servidor.route("GET", "/consulta/lotes/8",
                         {200, kXml, QStringLiteral("events/withholding/") + QLatin1String(caso.arquivo)});
        ASSERT_TRUE(c.comp.reinf.Consultar(QStringLiteral("8")));
        TConsultar& consulta = c.ws.Consultar;
        EXPECT_EQ(consulta.RetEnvioLote().evento.Count(), 1);
        EXPECT_EQ(consulta.RetConsulta_R9011().evtTotalContrib.Id,
                  caso.r9011 ? QStringLiteral("ID0000000000000000000000000000009011") : QString());
        // Emptiness must equal the flag: for the R9011 document this reader holds no XML, for the
        // R9015 one it must hold some.
        EXPECT_EQ(consulta.RetConsulta_R9015().XML.isEmpty(), caso.r9011);
        EXPECT_EQ(c.arquivos(), (QStringList{QStringLiteral("8-ped-sit.xml"), QStringLiteral("8-sit.xml"),
                                             QString::fromLatin1(caso.salvo)}))
            << c.arquivos().join(QLatin1Char(' ')).toStdString();
    }
}

// A reception that gave no protocol is read as it came: its status and
// occurrence reach the reader, and nothing is made up for the protocol.
TEST(ReinfWebServices, RestReceptionWithoutProtocol)
{
    Cenario c;
    c.servidor.route("POST", "/recepcao/lotes",
                     {200, kXml, QStringLiteral("events/withholding/retornoLote-sem-protocolo-v1_00_00.xml")});
    c.loteDeUmEvento();
    // Enviar returns true although the status is 3 and there is no protocol. True means that an
    // answer was read, so a caller must look at the protocol before consulting.
    ASSERT_TRUE(c.comp.reinf.Enviar());
    const TRetEnvioLote& ret = c.ws.EnvioLote.RetEnvioLote();
    EXPECT_TRUE(ret.dadosRecepcaoLote.protocoloEnvio.isEmpty());
    EXPECT_EQ(ret.Status.cdStatus, 3);
    ASSERT_EQ(ret.Status.Ocorrencias.Count(), 1);
    EXPECT_EQ(ret.Status.Ocorrencias.Items(0).Descricao, QStringLiteral("Serviço de recepção temporariamente indisponível."));
    EXPECT_EQ(c.ws.EnvioLote.Msg, QStringLiteral("Versão Layout: 2_01_02 \r\nAmbiente: 2 \r\nStatus Código: 3 \r\n"
                                                 "Status Descrição: Lote não recebido: erro na recepção. \r\n"));
}

// The 1.x consult of a closing: the answer's totals read by the R-5011
// reader and saved under their Id.
TEST(ReinfWebServices, SoapConsultReadsTheClosingTotals)
{
    Cenario c(TVersaoReinf::v1_05_01);
    c.servidor.route("POST", "/WsREINFConsultas/ConsultasReinf.svc",
                     {200, "text/xml", QStringLiteral("events/withholding/soap-consulta-fechamento-v1_05_01.xml")});
    ASSERT_TRUE(c.comp.reinf.Consultar(QStringLiteral("1.201902.0000001")));
    TConsultar& consulta = c.ws.Consultar;
    // Taken as a reference so that the address comparison below can show EvtTotalContribVersao
    // handing out this very object on a 1.x version, not a copy.
    const TEvtTotalContrib& totais = consulta.RetConsulta_R5011().evtTotalContrib;
    EXPECT_EQ(totais.Id, QStringLiteral("ID1123456780000002019020110000000001"));
    EXPECT_EQ(totais.IdeStatus.descRetorno, QStringLiteral("SUCESSO"));
    EXPECT_EQ(totais.InfoRecEv.nrProtEntr, QStringLiteral("1.201902.0000001"));
    EXPECT_EQ(&consulta.EvtTotalContribVersao(), &totais);
    // RetWS starts at the operation's result element, with the SOAP envelope around it already
    // removed.
    EXPECT_TRUE(consulta.RetWS.startsWith(QStringLiteral("<ConsultaResultadoFechamento2099Result>")))
        << consulta.RetWS.toStdString();
    // In this answer the totals' own Id and the file name agree, with the reader's kind appended.
    // The protocol 1.201902.0000001 becomes 12019020000001.
    EXPECT_EQ(c.arquivos(), (QStringList{QStringLiteral("12019020000001-ped-sit.xml"), QStringLiteral("12019020000001-sit.xml"),
                                         QStringLiteral("ID1123456780000002019020110000000001-R5011.xml")}))
        << c.arquivos().join(QLatin1Char(' ')).toStdString();
}

// Without a certificate nothing leaves the machine: the consult, which signs
// nothing, stops before connecting, with the certificate's message.
TEST(ReinfWebServices, NoCertificateStopsBeforeConnecting)
{
    Cenario c;
    // The route exists so that a consult which did connect would succeed; the failure can then
    // come only from the certificate.
    c.servidor.route("GET", "/consulta/lotes/5",
                     {200, kXml, QStringLiteral("events/withholding/retornoLote-consulta-v1_00_00.xml")});
    c.comp.reinf.Configuracoes().Certificados().SetArquivoPFX(QString());
    EXPECT_EQ(falha([&] { c.comp.reinf.Consultar(QStringLiteral("5")); }), QStringLiteral("Certificado não informado."));
    EXPECT_EQ(c.servidor.connections(), 0);
    EXPECT_EQ(c.comp.reinf.Status(), TStatusReinf::stIdle);
}

}  // namespace

namespace {

// A recorded consult answers for the events of the batch just posted: its
// placeholders take their Ids, so a sender whose Ids come from its clock
// finds its own events in it.
TEST(ReinfWebServices, RecordedConsultTakesTheIdsOfTheBatchPosted)
{
    Cenario c;
    c.servidor.route("POST", "/recepcao/lotes",
                     {201, kXml, QStringLiteral("events/withholding/retornoLote-recepcao-v1_00_00.xml")});
    CannedAnswer gravada{200, kXml, QStringLiteral("events/screens/reinf-consulta-estrada.xml")};
    // Switched on before the answer is handed to the route, since the replacement of placeholders
    // is requested per answer.
    gravada.fillEventIds = true;
    c.servidor.route("GET", "/consulta/lotes/2.202403.1234567", gravada);
    c.loteDeUmEvento();
    ASSERT_TRUE(c.comp.reinf.Enviar());
    ASSERT_TRUE(c.comp.reinf.Consultar(QStringLiteral("2.202403.1234567")));
    const TRetEnvioLote& r = c.ws.Consultar.RetEnvioLote();
    // The recording holds two events while the batch sends one, which lets the test see both a
    // filled placeholder and an untouched one.
    ASSERT_EQ(r.evento.Count(), 2);
    // Read from the component after the run, so the comparison does not depend on what the clock
    // put in the Id.
    const QString enviado = c.comp.reinf.Eventos().ReinfEventos().R2010().Items(0).evtServTom().Id;
    EXPECT_EQ(r.evento.Items(0).Id, enviado);
    // The replacement reaches the Id repeated inside the event's totals, not just the one on the
    // event itself.
    EXPECT_EQ(r.evento.Items(0).evtTotal.InfoRecEv.idEv, enviado);
    // A batch of one event leaves the second placeholder as it was.
    EXPECT_EQ(r.evento.Items(1).Id, QStringLiteral("@ID_EVENTO_2@"));
}

// The same server as a program: it writes its port, the test CA and the
// company's certificate for the CNPJ asked, answers its routes to a client
// of that certificate, and lists what it served when it is stopped.
TEST(ReinfWebServices, TheServerProgramServesItsRoutes)
{
    const QString pasta = fiscal::test::tempDir() + QStringLiteral("/tls-programa");
    // A port file left by an earlier run would be found at once by the wait below and lead to a
    // server that is gone.
    QDir(pasta).removeRecursively();
    QProcess programa;
    // TLS_TEST_SERVER is a macro that must expand to a string literal, as QStringLiteral requires.
    // A route takes four values after its flag: method, path, answer file and HTTP status.
    programa.start(QStringLiteral(TLS_TEST_SERVER),
                   {QStringLiteral("--folder"), pasta, QStringLiteral("--seconds"), QStringLiteral("60"),
                    QStringLiteral("--cnpj"), QStringLiteral("99888777000166"), QStringLiteral("--route"),
                    QStringLiteral("GET"), QStringLiteral("/consulta/lotes/7"),
                    QStringLiteral("events/withholding/retornoLote-consulta-v1_00_00.xml"), QStringLiteral("200")});
    ASSERT_TRUE(programa.waitForStarted(10000));
    QFile porta(pasta + QStringLiteral("/port"));
    // The port file is the sign that the server is ready. The wait is bounded at 200 turns of 50
    // ms, ten seconds, after which the open below fails and shows what the program wrote to its
    // error output.
    for (int i = 0; i < 200 && !porta.exists(); ++i) QThread::msleep(50);
    ASSERT_TRUE(porta.open(QIODevice::ReadOnly)) << programa.readAllStandardError().constData();
    // Text that is not a number converts to 0, so the check below also rejects an empty file.
    const int numero = porta.readAll().toInt();
    ASSERT_GT(numero, 0);

    // Loaded from the program's folder, so the CNPJ given on the command line is checked in the
    // certificate it issued.
    const fiscal::ssl::Certificate empresa = fiscal::ssl::Certificate::fromPkcs12File(
        pasta + QStringLiteral("/empresa.pfx"), QString::fromLatin1(fiscal::test::kTestPkcs12Password));
    EXPECT_EQ(empresa.cnpj(), QStringLiteral("99888777000166"));
    fiscal::http::Settings s;
    // The authority is the one the program wrote, so the client is set up from its folder and not
    // from testPki().
    s.caFile = pasta + QStringLiteral("/ca.pem");
    fiscal::http::Client cliente(s);
    cliente.setCertificate(empresa);
    // No method is named and the body is empty; the program's listing at the end confirms that it
    // went out as a GET.
    const fiscal::http::Response resposta = cliente.send(
        {QStringLiteral("https://127.0.0.1:%1/consulta/lotes/7").arg(numero), {}, QStringLiteral("application/xml"), {}});
    EXPECT_EQ(resposta.status, 200);
    EXPECT_TRUE(resposta.body.contains("<protocoloEnvio>2.202403.1234567</protocoloEnvio>"));

    // A polite stop instead of a kill: the program has to handle it, write its list and leave with
    // code 0. The output is therefore read after the process has finished.
    programa.terminate();
    ASSERT_TRUE(programa.waitForFinished(10000));
    EXPECT_EQ(programa.exitCode(), 0);
    EXPECT_EQ(programa.readAllStandardOutput(), "GET /consulta/lotes/7 0\n");
}

}  // namespace
