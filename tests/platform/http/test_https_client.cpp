#include "http/https_client.h"

#include "test_certificates.h"
#include "testsupport.h"
#include "tls_test_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace fiscal::http;
using fiscal::test::CannedAnswer;
using fiscal::test::ServerIdentity;
using fiscal::test::TlsTestServer;
using fiscal::test::testPki;

namespace {

QByteArray dataFile(const QString& relative)
{
    QFile file(fiscal::test::testDataPath(relative));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("no test file " + relative.toStdString());
    return file.readAll();
}

fiscal::ssl::Certificate companyCertificate(const fiscal::test::TestCertificate& made = testPki().client)
{
    return fiscal::ssl::Certificate::fromPkcs12(made.pkcs12, QString::fromLatin1(fiscal::test::kTestPkcs12Password));
}

// A client that trusts the test CA and presents the company's certificate.
Client companyClient(Settings settings = {})
{
    if (settings.caFile.isEmpty()) settings.caFile = testPki().caFile;
    Client client(settings);
    client.setCertificate(companyCertificate());
    return client;
}

// Runs the request and returns the error it must raise.
Error failure(const std::function<void()>& run)
{
    try {
        run();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "no error raised";
    return Error(Error::Kind::Transport, {});
}

// A port of 127.0.0.1 where nothing listens.
int closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

const QString kAction = QStringLiteral("http://servicos.teste.invalid/lote/ServicoEnviarLoteEventos/EnviarLoteEventos");

TEST(HttpsClient, APostCarriesTheCallersBodyAndHeadersAndPresentsTheCompanysCertificate)
{
    TlsTestServer server;
    server.route("POST", "/servicos/enviarloteeventos.svc",
                 {200, "text/xml; charset=utf-8", QStringLiteral("http/envio-lote-resposta.xml")});
    // Bytes as the envelope is posted: UTF-8 with accents, a line break and
    // a NUL-free binary tail that a text conversion would change.
    const QByteArray body = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soap:Envelope>"
                                       "Razão Social & Cia \xc3\xa7</soap:Envelope>\r\n") +
                            QByteArray(3000, 'x');
    const Response answer = companyClient().send(
        {server.url(QStringLiteral("/servicos/enviarloteeventos.svc")), body, QStringLiteral("text/xml"), kAction});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/servicos/enviarloteeventos.svc");
    EXPECT_EQ(requests[0].contentType, "text/xml");
    EXPECT_EQ(requests[0].soapAction, '"' + kAction.toUtf8() + '"');
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].clientCommonName, testPki().client.commonName);

    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, QStringLiteral("text/xml; charset=utf-8"));
    EXPECT_EQ(answer.body, dataFile(QStringLiteral("http/envio-lote-resposta.xml")));
    EXPECT_EQ(&requireSoapStatus(answer), &answer);
}

TEST(HttpsClient, ARequestWithoutBodyIsAGetOfThePathAndQuery)
{
    TlsTestServer server;
    server.route("GET", "/lotes/P1?x=1", {200, "application/xml", QStringLiteral("http/consulta-lote-resposta.xml")});
    const Response answer =
        companyClient().send({server.url(QStringLiteral("/lotes/P1?x=1")), {}, QStringLiteral("application/xml"), {}});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/lotes/P1?x=1");
    EXPECT_EQ(requests[0].contentType, "application/xml");
    EXPECT_TRUE(requests[0].soapAction.isEmpty());
    EXPECT_TRUE(requests[0].body.isEmpty());
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, QStringLiteral("application/xml"));
    EXPECT_EQ(answer.body, dataFile(QStringLiteral("http/consulta-lote-resposta.xml")));
}

TEST(HttpsClient, AnErrorCodeComesBackWithItsBodyAndOnlyTheSoapHelperRefusesIt)
{
    TlsTestServer server;
    server.queue({500, "text/xml; charset=utf-8", QStringLiteral("http/falha-500.xml")});
    const QString url = server.url(QStringLiteral("/servicos/enviarloteeventos.svc"));
    const Response answer = companyClient().send({url, "<lote/>", QStringLiteral("text/xml"), kAction});
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, dataFile(QStringLiteral("http/falha-500.xml")));

    const Error error = failure([&] { requireSoapStatus(answer); });
    EXPECT_EQ(error.kind(), Error::Kind::Status);
    EXPECT_EQ(error.message(),
              QStringLiteral("Requisição recusada pelo servidor: código interno 0, código HTTP 500, URL ") + url);

    // The codes the SOAP services accept.
    const struct {
        int status;
        bool accepted;
    } codes[] = {{199, false}, {200, true}, {201, true}, {202, true}, {203, false}, {404, false}};
    for (const auto& code : codes) {
        SCOPED_TRACE(code.status);
        Response other;
        other.status = code.status;
        other.url = url;
        if (code.accepted)
            EXPECT_NO_THROW(requireSoapStatus(other));
        else
            EXPECT_EQ(failure([&] { requireSoapStatus(other); }).message(),
                      QStringLiteral("Requisição recusada pelo servidor: código interno 0, código HTTP %1, URL %2")
                          .arg(code.status)
                          .arg(url));
    }
}

TEST(HttpsClient, AStalledServerGivesConnectionTimeOut)
{
    TlsTestServer server;
    server.queue({200, "text/xml", {}, CannedAnswer::Way::Stall});
    Settings settings;
    settings.timeoutMs = 300;
    // The server gives up stalling after many seconds: a hang fails the
    // test instead of blocking it; no time is asserted.
    const Error error = failure(
        [&] { companyClient(settings).send({server.url(QStringLiteral("/lento")), "<a/>", QStringLiteral("text/xml"), {}}); });
    EXPECT_EQ(error.kind(), Error::Kind::TimeOut);
    EXPECT_EQ(error.message(), QStringLiteral("Connection Time Out"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpsClient, TheClientRefusesAServerItCannotTrust)
{
    const struct {
        const char* what;
        ServerIdentity identity;
        bool configuredCa;
        const char* says;
    } cases[] = {
        {"certificate for another name", ServerIdentity::OtherName, true, "o certificado não corresponde ao nome 127.0.0.1"},
        {"certificate from a CA not configured", ServerIdentity::OtherCa, true, "autoridade certificadora desconhecida"},
        {"the system's authorities alone", ServerIdentity::Localhost, false, "autoridade certificadora desconhecida"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TlsTestServer server({c.identity});
        server.queue({200, "text/xml", QStringLiteral("http/envio-lote-resposta.xml")});
        Settings settings;
        if (c.configuredCa) settings.caFile = testPki().caFile;
        Client client(settings);
        client.setCertificate(companyCertificate());
        const Error error =
            failure([&] { client.send({server.url(QStringLiteral("/servico")), "<a/>", QStringLiteral("text/xml"), {}}); });
        EXPECT_EQ(error.kind(), Error::Kind::ServerCertificate);
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Certificado do servidor 127.0.0.1:%1 recusado: ").arg(server.port())))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.says))) << error.message().toStdString();
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

// The authorities of a file are kept between requests only while the file
// stays as it was: one rewritten with another CA trusts that CA at once.
TEST(HttpsClient, AnAuthoritiesFileRewrittenIsReadAgain)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString ca = folder.filePath(QStringLiteral("ca.pem"));
    const auto write = [&](const QByteArray& pem) {
        QFile file(ca);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(pem);
    };
    TlsTestServer server;
    server.route("GET", "/lotes/P1", {200, "application/xml", QStringLiteral("http/consulta-lote-resposta.xml")});
    Settings settings;
    settings.caFile = ca;
    const Request request{server.url(QStringLiteral("/lotes/P1")), {}, QStringLiteral("application/xml"), {}};
    for (const bool trusted : {false, true, false, true}) {
        SCOPED_TRACE(trusted ? "the test CA" : "another CA");
        write(trusted ? testPki().caPem : testPki().otherCaPem);
        if (trusted)
            EXPECT_EQ(companyClient(settings).send(request).status, 200);
        else
            EXPECT_EQ(failure([&] { companyClient(settings).send(request); }).kind(), Error::Kind::ServerCertificate);
    }
    EXPECT_EQ(server.requests().size(), 2);
}

// A batch's post and its consult go over one connection while the server
// keeps it; another certificate never rides on a connection made with the
// first one, and a server that closes after each answer is simply called
// again.
TEST(HttpsClient, OneClientKeepsItsConnectionForTheSameCertificateOnly)
{
    fiscal::test::TlsTestServerOptions options;
    options.keepAlive = true;
    TlsTestServer server(options);
    server.route("POST", "/recepcao/lotes", {201, "application/xml", QStringLiteral("http/envio-lote-resposta.xml")});
    server.route("GET", "/consulta/lotes/P1", {200, "application/xml", QStringLiteral("http/consulta-lote-resposta.xml")});
    const Request post{server.url(QStringLiteral("/recepcao/lotes")), "<lote/>", QStringLiteral("application/xml"), {}};
    const Request consult{server.url(QStringLiteral("/consulta/lotes/P1")), {}, QStringLiteral("application/xml"), {}};

    Client client = companyClient();
    EXPECT_EQ(client.send(post).status, 201);
    EXPECT_EQ(client.send(consult).status, 200);
    EXPECT_EQ(client.send(post).status, 201);
    EXPECT_EQ(server.connections(), 1);

    // A certificate the server does not take: a handshake of its own, refused.
    client.setCertificate(companyCertificate(testPki().otherCaClient));
    EXPECT_EQ(failure([&] { client.send(consult); }).kind(), Error::Kind::ClientCertificate);
    EXPECT_EQ(server.refusedHandshakes(1).size(), 1);
    client.setCertificate(companyCertificate());
    EXPECT_EQ(client.send(consult).status, 200);
    EXPECT_EQ(server.connections(), 3);
    ASSERT_EQ(server.requests().size(), 4);
    for (const auto& r : server.requests()) EXPECT_EQ(r.clientCommonName, server.requests().first().clientCommonName);

    // A kept connection the server closed while it was idle: a new one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(client.send(consult).status, 200);
    EXPECT_EQ(server.connections(), 4);

    TlsTestServer closing;
    closing.route("GET", "/consulta/lotes/P1", {200, "application/xml", QStringLiteral("http/consulta-lote-resposta.xml")});
    const Request again{closing.url(QStringLiteral("/consulta/lotes/P1")), {}, QStringLiteral("application/xml"), {}};
    EXPECT_EQ(client.send(again).status, 200);
    EXPECT_EQ(client.send(again).status, 200);
    EXPECT_EQ(closing.connections(), 2);
}

TEST(HttpsClient, TheServerRefusesAClientWithoutTheRightCertificate)
{
    const struct {
        const char* what;
        bool present;
        bool tls12Only;
        const char* says;
    } cases[] = {
        {"no certificate", false, false, "exige o certificado do cliente, e nenhum foi apresentado"},
        {"no certificate, TLS 1.2", false, true, "exige o certificado do cliente, e nenhum foi apresentado"},
        {"a certificate from another CA", true, false, "recusou o certificado do cliente"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TlsTestServer server({ServerIdentity::Localhost, c.tls12Only});
        server.queue({200, "text/xml", QStringLiteral("http/envio-lote-resposta.xml")});
        Settings settings;
        settings.caFile = testPki().caFile;
        Client client(settings);
        if (c.present) client.setCertificate(companyCertificate(testPki().otherCaClient));
        const Error error =
            failure([&] { client.send({server.url(QStringLiteral("/servico")), "<a/>", QStringLiteral("text/xml"), {}}); });
        EXPECT_EQ(error.kind(), Error::Kind::ClientCertificate) << error.message().toStdString();
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("O servidor 127.0.0.1:%1 ").arg(server.port())))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.says))) << error.message().toStdString();
        EXPECT_EQ(server.refusedHandshakes(1).size(), 1);
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

TEST(HttpsClient, TheMinimumProtocolOfTheSettingsHolds)
{
    TlsTestServer server({ServerIdentity::Localhost, true});
    server.route("GET", "/lotes/P1", {200, "application/xml", QStringLiteral("http/consulta-lote-resposta.xml")});
    const Request request{server.url(QStringLiteral("/lotes/P1")), {}, QStringLiteral("application/xml"), {}};
    EXPECT_EQ(companyClient().send(request).status, 200);

    Settings settings;
    settings.minimumTls = TlsMinimum::Tls13;
    const Error error = failure([&] { companyClient(settings).send(request); });
    EXPECT_EQ(error.kind(), Error::Kind::Handshake);
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Falha na conexão segura com 127.0.0.1:%1: ").arg(server.port())))
        << error.message().toStdString();
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpsClient, AnAnswerCutOffHalfWayIsATransportErrorAndNoAnswer)
{
    TlsTestServer server;
    server.queue({200, "text/xml", QStringLiteral("http/envio-lote-resposta.xml"), CannedAnswer::Way::CloseHalfWay});
    const QString url = server.url(QStringLiteral("/servico"));
    const Error error = failure([&] { companyClient().send({url, "<a/>", QStringLiteral("text/xml"), {}}); });
    EXPECT_EQ(error.kind(), Error::Kind::Transport);
    EXPECT_TRUE(error.message().startsWith(QStringLiteral("Falha na comunicação com ") + url + QStringLiteral(": ")))
        << error.message().toStdString();
    // Nothing of the half that arrived is passed on.
    EXPECT_FALSE(error.message().contains(QStringLiteral("soap:Envelope")));
    EXPECT_EQ(server.requests().size(), 1);
}

Settings throughProxy(int port)
{
    Settings settings;
    settings.proxyHost = QStringLiteral("127.0.0.1");
    settings.proxyPort = QString::number(port);
    settings.proxyUser = QStringLiteral("usuario");
    settings.proxyPassword = QStringLiteral("Segredo#Proxy-77");
    return settings;
}

TEST(HttpsClient, TheRequestGoesThroughTheConfiguredProxyWithItsCredentials)
{
    TlsTestServer server;
    server.route("GET", "/lotes/P1", {200, "application/xml", QStringLiteral("http/consulta-lote-resposta.xml")});
    fiscal::test::TestConnectProxy proxy;
    const Response answer = companyClient(throughProxy(proxy.port()))
                                .send({server.url(QStringLiteral("/lotes/P1")), {}, QStringLiteral("application/xml"), {}});
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, dataFile(QStringLiteral("http/consulta-lote-resposta.xml")));
    const auto asked = proxy.connections();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].target, "127.0.0.1:" + QByteArray::number(server.port()));
    EXPECT_EQ(asked[0].authorization, "Basic " + QByteArray("usuario:Segredo#Proxy-77").toBase64());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].clientCommonName, testPki().client.commonName);
}

TEST(HttpsClient, TheEnvironmentsProxyIsNotFollowed)
{
    TlsTestServer server;
    server.queue({200, "text/xml", QStringLiteral("http/envio-lote-resposta.xml")});
    fiscal::test::TestConnectProxy proxy;
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(proxy.port());
    const char* const variables[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
    for (const char* variable : variables) qputenv(variable, address);
    const Response answer =
        companyClient().send({server.url(QStringLiteral("/servico")), "<a/>", QStringLiteral("text/xml"), {}});
    for (const char* variable : variables) qunsetenv(variable);
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(proxy.connections().isEmpty());
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpsClient, AProxyThatFailsIsNamedAndItsPasswordIsNot)
{
    TlsTestServer server;
    fiscal::test::TestConnectProxy refusing(407);
    const int closed = closedPort();
    const struct {
        const char* what;
        int port;
        QString message;  // its beginning
    } cases[] = {
        {"a closed port", closed, QStringLiteral("Falha ao conectar pelo proxy 127.0.0.1:%1: ").arg(closed)},
        {"a proxy that refuses", refusing.port(),
         QStringLiteral("O proxy 127.0.0.1:%1 recusou a conexão: código HTTP 407").arg(refusing.port())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Error error = failure([&] {
            companyClient(throughProxy(c.port)).send({server.url(QStringLiteral("/servico")), "<a/>", QStringLiteral("text/xml"), {}});
        });
        EXPECT_EQ(error.kind(), Error::Kind::Proxy);
        EXPECT_TRUE(error.message().startsWith(c.message)) << error.message().toStdString();
        EXPECT_FALSE(error.message().contains(QStringLiteral("Segredo")));
    }
    EXPECT_EQ(server.connections(), 0);
}

TEST(HttpsClient, BadInputIsRefusedBeforeAnyConnection)
{
    TlsTestServer server;
    const QString good = server.url(QStringLiteral("/servico"));
    const QString missingCa = fiscal::test::tempDir() + QStringLiteral("/nenhuma-ac.crt");
    const QString emptyCa = fiscal::test::tempDir() + QStringLiteral("/vazia.crt");
    QFile empty(emptyCa);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("nenhum certificado aqui\n");
    empty.close();
    const QString port = QString::number(server.port());
    const QString xml = QStringLiteral("text/xml");
    // The message, then the request and the settings.
    const struct {
        const char* what;
        QString message;
        QString url;
        QString mime;
        QString action;
        QString proxyHost;
        QString proxyPort;
        QString caFile;
    } cases[] = {
        {"empty URL", "URL inválida: vazia", {}, xml, {}, {}, {}, {}},
        {"plain http", "URL inválida: http://127.0.0.1:" + port + "/servico", "http://127.0.0.1:" + port + "/servico",
         xml, {}, {}, {}, {}},
        {"other scheme", "URL inválida: ftp://127.0.0.1/x", "ftp://127.0.0.1/x", xml, {}, {}, {}, {}},
        {"no host", "URL inválida: https:///servico", "https:///servico", xml, {}, {}, {}, {}},
        {"no host but a port", "URL inválida: https://:8443/servico", "https://:8443/servico", xml, {}, {}, {}, {}},
        {"a blank", "URL inválida: " + good + " x", good + " x", xml, {}, {}, {}, {}},
        {"a line break", "URL inválida: " + good + "??X-Extra: 1", good + "\r\nX-Extra: 1", xml, {}, {}, {}, {}},
        {"a tab", "URL inválida: " + good + "?x", good + "\tx", xml, {}, {}, {}, {}},
        {"the password of the URL is not shown", "URL inválida: http://127.0.0.1/x",
         "http://usuario:Segredo9@127.0.0.1/x", xml, {}, {}, {}, {}},
        {"SOAPAction with a line break", "SOAPAction inválido: contém quebra de linha ou caractere de controle", good,
         xml, "acao\r\nX-Extra: 1", {}, {}, {}},
        {"MIME type with a line break", "Tipo MIME inválido: contém quebra de linha ou caractere de controle", good,
         "text/xml\nX-Extra: 1", {}, {}, {}, {}},
        {"no MIME type", "Tipo MIME inválido: vazio", good, {}, {}, {}, {}, {}},
        {"proxy port", "Porta do proxy inválida: porta", good, xml, {}, "127.0.0.1", "porta", {}},
        {"proxy host", "Proxy inválido: proxy?interno", good, xml, {}, "proxy\tinterno", "3128", {}},
        {"CA file missing", "Arquivo de autoridades certificadoras não pôde ser lido: " + missingCa, good, xml, {}, {},
         {}, missingCa},
        {"CA file without a certificate", "Arquivo de autoridades certificadoras sem certificado: " + emptyCa, good, xml,
         {}, {}, {}, emptyCa},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        settings.proxyHost = c.proxyHost;
        settings.proxyPort = c.proxyPort;
        settings.caFile = c.caFile;
        const Error error =
            failure([&] { companyClient(settings).send({c.url, "<a/>", c.mime, c.action}); });
        EXPECT_EQ(error.kind(), Error::Kind::InvalidRequest);
        EXPECT_EQ(error.message(), c.message);
    }
    EXPECT_EQ(server.connections(), 0);
}

}  // namespace
