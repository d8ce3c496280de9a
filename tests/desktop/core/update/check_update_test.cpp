// The update window against a local HTTPS server whose certificate the test
// makes itself: captions for a missing, equal, older and newer remote
// version, the certificate check and the links that may be offered.
#include "update/check_update.h"

#include "dialogs/message_boxes.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <memory>

using namespace fiscal::core;

namespace {

// The local server presents both parts. The client side gets the certificate alone, as an extra
// root.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
};

// A self-signed certificate for 127.0.0.1.
TestCertificate makeCertificate()
{
    EVP_PKEY* pkey = EVP_RSA_gen(2048);
    X509* x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Starts an hour in the past, so a small clock difference does not make it not yet valid, and
    // ends a day ahead.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600 * 24);
    X509_set_pubkey(x, pkey);
    // This pointer belongs to the certificate: adding an entry changes the subject in place, and
    // it must not be freed separately.
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    // The alternative name is what a client compares with an IP address in the URL, and CA:TRUE
    // lets the certificate act as its own root in the list of trusted ones.
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        // Adds a copy at the end of the list, so the extension made here still has to be freed.
        X509_add_ext(x, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the dates, names and extensions set above; a
    // later change would invalidate it.
    X509_sign(x, pkey, EVP_sha256());
    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, x);
    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    // The data pointer leads into the BIO's own memory. QByteArray copies the bytes, so the BIOs
    // can be freed once both parts have been parsed.
    auto read = [](BIO* bio) {
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        return QByteArray(data, int(n));
    };
    TestCertificate out{QSslCertificate(read(certBio), QSsl::Pem), QSslKey(read(keyBio), QSsl::Rsa, QSsl::Pem)};
    BIO_free(certBio);
    BIO_free(keyBio);
    X509_free(x);
    EVP_PKEY_free(pkey);
    return out;
}

// Answers every GET with the body it holds; records the paths asked for.
class LocalHttpsServer {
public:
    explicit LocalHttpsServer(const TestCertificate& cert)
    {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(cert.certificate);
        conf.setPrivateKey(cert.key);
        // Concerns client certificates, which the server does not ask for. The client's check of
        // the server is unaffected.
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(conf);
        // One signal may stand for several waiting connections, so the loop empties the queue.
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) serve(socket);
        });
        // Port 0 lets the system pick a free one. A failed listen throws at once, since without a
        // port the addresses from url() would lead nowhere.
        if (!server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) throw std::runtime_error("listen");
    }
    // Must be asked after the constructor has begun listening, because the port is not known
    // earlier.
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
    }
    // Body and status are read when a request is answered, so a test may change them at any point
    // before the check starts.
    QByteArray body;
    int status = 200;
    QStringList paths;

private:
    // Collects one request, answers it and closes the connection.
    void serve(QSslSocket* socket)
    {
        // A request may arrive in several pieces. The buffer is shared with the lambda, which
        // keeps it alive between them.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // The blank line ends the headers; until it has arrived there is nothing to answer.
            if (!buffer->contains("\r\n\r\n")) return;
            // The second word of the request line is the path: GET /update/update.txt HTTP/1.1
            // gives /update/update.txt. value(1) yields an empty entry if there is no second word.
            paths << QString::fromLatin1(buffer->split(' ').value(1));
            const QByteArray reason = status == 200 ? "OK" : "Not Found";
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            // Closes after the pending bytes have been written, so the answer is not cut short.
            socket->disconnectFromHost();
        });
        // Frees the socket as soon as the connection ends instead of keeping it until the server
        // is destroyed.
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }
    // Declared last and so destroyed first, while the body, status and paths its handlers use
    // still exist.
    QSslServer server_;
};

// Made once per process. The server and the list of trusted roots must hold the same certificate,
// and a new call to makeCertificate would give another key.
const TestCertificate& certificate()
{
    static const TestCertificate cert = makeCertificate();
    return cert;
}

// Every test gets a fresh server, settings and message recorder, adjusts what it needs and then
// builds the form with makeForm.
class UpdateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<LocalHttpsServer>(certificate());
        // Needs the running server, whose port is part of the address.
        settings.updateUrl = server->url(QStringLiteral("/update/update.txt"));
        settings.siteAddress = QStringLiteral("https://www.tarvel.example");
        settings.makerHost = QStringLiteral("downloads.tarvel.example");
        // Makes the self-signed certificate acceptable; the test of the refused certificate
        // empties this list.
        settings.extraCaCertificates = {certificate().certificate};
        settings.timeoutMs = 15000;
    }
    // Tests change the settings before calling this. The version of Fiscal is passed in as an
    // argument, while those of the other programs come from the reader set below.
    std::unique_ptr<TCheckForm> makeForm(const QString& localFiscal = QStringLiteral("2.5.2.9"))
    {
        auto form = std::make_unique<TCheckForm>(settings, alert, fiscal::test::tempDir(), QStringLiteral("Fiscal"),
                                                 localFiscal);
        form->setVersionReader([](const QString& file) {
            if (file.endsWith(QLatin1String("vrkContabil"))) return QStringLiteral("3.1.0.0");
            if (file.endsWith(QLatin1String("vrkFolha"))) return QStringLiteral("1.2.3.4");
            return QStringLiteral("0.0.0.0");
        });
        form->setUpdateFile(fiscal::test::tempDir() + QStringLiteral("/update.txt"));
        // Comes after the reader is set, because the first captions already show the local
        // versions.
        form->CreateLink();
        return form;
    }
    std::unique_ptr<LocalHttpsServer> server;
    UpdateSettings settings;
    bool alert = true;
    ScriptedMessages messages;
    // Refers to the member above it, so the two must stay in this order.
    ScopedMessagePresenter scoped{messages};
};

TEST_F(UpdateWindow, CaptionsForMissingEqualOlderAndNewerRemoteVersions)
{
    // Some lines end in CRLF and others in LF, and both kinds must be read.
    server->body =
        "[update]\r\n"
        "contabil=3.1.0.0\r\n"      // equal
        "fiscal=2.5.10.0\r\n"       // newer, and only newer as numbers
        "folha=1.2.3.3\n"           // older
        "[link]\n"
        "contabil=https://downloads.tarvel.example/contabil.exe\n"
        "fiscal=https://downloads.tarvel.example/fiscal.exe\n"
        "folha=https://downloads.tarvel.example/folha.exe\n"
        "brovik=https://downloads.tarvel.example/brovik.exe\n";  // brovik has no version: missing
    auto form = makeForm(QStringLiteral("2.5.9.0"));
    EXPECT_EQ(form->link(QStringLiteral("fiscal"))->text(), QStringLiteral("Versão atual => 2.5.9.0"));
    EXPECT_EQ(form->link(QStringLiteral("brovik"))->text(), QStringLiteral("versão atual não detectada !"));
    EXPECT_FALSE(form->link(QStringLiteral("brovik"))->isEnabled());

    form->StartCheck();
    // The streamed part is evaluated just when the check fails, and then the list is not empty, so
    // front() is valid.
    EXPECT_TRUE(messages.shown().empty()) << messages.shown().front().text.toStdString();
    EXPECT_EQ(server->paths, QStringList{QStringLiteral("/update/update.txt")});
    EXPECT_EQ(form->stepsDone(), (std::vector<bool>{true, true, true, true}));

    struct Expected {
        const char* key;
        QString caption;
        bool enabled;
        QString link;
    };
    // Equal and older remote versions give the same caption and no link, even though the file
    // names one. The entry brovik has a link but no version, so it counts as an invalid
    // comparison.
    for (const Expected& e : {
             Expected{"contabil", QStringLiteral("versão não precisa de atualização !"), false, {}},
             Expected{"fiscal", QStringLiteral("Clique aqui para baixar a versão 2.5.10.0"), true,
                      QStringLiteral("https://downloads.tarvel.example/fiscal.exe")},
             Expected{"folha", QStringLiteral("versão não precisa de atualização !"), false, {}},
             Expected{"brovik", QStringLiteral("arquivo de comparação inválido !"), false, {}},
         }) {
        TShellLink* link = form->link(QLatin1String(e.key));
        EXPECT_EQ(link->text(), e.caption) << e.key;
        EXPECT_EQ(link->isEnabled(), e.enabled) << e.key;
        EXPECT_EQ(link->Link(), e.link) << e.key;
    }
    // The check can be started again after a successful run as well as after a failed one.
    EXPECT_TRUE(form->retryButton()->isEnabled());
}

TEST_F(UpdateWindow, AServerWithAnUntrustedCertificateIsRefused)
{
    // Without the extra root nothing vouches for the server's certificate, so the connection must
    // fail.
    settings.extraCaCertificates.clear();
    // Offers a much newer version on purpose. Had the body been read, the caption of fiscal
    // checked below would have changed.
    server->body = "[update]\nfiscal=9.0.0.0\n[link]\nfiscal=https://downloads.tarvel.example/f.exe\n";
    auto form = makeForm();
    form->StartCheck();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Não foi possivel verificar a URL de atualização. Por favor, "
                                                       "veja no site https://www.tarvel.example"));
    // The failure comes before the first step is marked as done.
    EXPECT_EQ(form->stepsDone(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(form->link(QStringLiteral("fiscal"))->text(), QStringLiteral("Versão atual => 2.5.2.9"));
    EXPECT_TRUE(form->retryButton()->isEnabled());
}

TEST_F(UpdateWindow, PlainHttpAndMissingFilesAreReported)
{
    // An http address leads to the message about the site, whereas the 404 further down leads to
    // the one about the URL.
    settings.updateUrl = QUrl(QStringLiteral("http://127.0.0.1:1/update/update.txt"));
    auto form = makeForm();
    form->StartCheck();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Não foi possivel verificar o site de atualização. Por favor, "
                                                       "veja no site https://www.tarvel.example"));

    // Clears the first message so that the count of one below refers to the second form alone.
    messages.clear();
    server->status = 404;
    settings.updateUrl = server->url(QStringLiteral("/update/update.txt"));
    auto second = makeForm();
    second->StartCheck();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("Não foi possivel verificar a URL de atualização.")));
}

// The box means that the notice is not wanted, so it shows the opposite of alert: alert is true
// and the box is empty at first, then ticking it and closing sets alert to false.
TEST_F(UpdateWindow, ClosingStoresTheOppositeOfTheBox)
{
    auto form = makeForm();
    EXPECT_FALSE(form->chkExibir()->isChecked());
    form->chkExibir()->setChecked(true);
    form->done(QDialog::Accepted);
    EXPECT_FALSE(alert);
    // A second form reads the stored value back and opens with the box ticked.
    auto next = makeForm();
    EXPECT_TRUE(next->chkExibir()->isChecked());
}

TEST(VersionOrder, PartsCompareAsNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
        bool valid;
    };
    // The last two cases cannot be read as versions. They also return 0, so a caller has to look
    // at the valid flag before taking 0 to mean equal.
    for (const Case& c : {Case{"2.5.10.0", "2.5.9.0", 1, true}, Case{"2.5.2.9", "2.5.3.0", -1, true},
                          Case{"2.5.2.9", "2.5.2.9", 0, true}, Case{"2.5", "2.5.0.0", 0, true},
                          Case{"2.5.0.1", "2.5", 1, true}, Case{"10.0.0.0", "9.9.9.9", 1, true},
                          Case{"2.5.x.0", "2.5.1.0", 0, false}, Case{"", "1.0", 0, false}}) {
        // Starts as true, so a false seen afterwards can have come from the call alone.
        bool valid = true;
        EXPECT_EQ(CompareVersions(QLatin1String(c.a), QLatin1String(c.b), &valid), c.order) << c.a << " " << c.b;
        EXPECT_EQ(valid, c.valid) << c.a << " " << c.b;
    }
}

TEST(DownloadLinks, OnlyHttpsAddressesOfTheMakersHost)
{
    const QString host = QStringLiteral("downloads.tarvel.example");
    // The host must match as a whole, but upper and lower case make no difference.
    EXPECT_TRUE(IsAcceptableDownloadLink(QStringLiteral("https://downloads.tarvel.example/f.exe"), host));
    EXPECT_TRUE(IsAcceptableDownloadLink(QStringLiteral("https://DOWNLOADS.tarvel.example/f.exe"), host));
    // The entries fail for different reasons: a scheme other than https, a host that merely begins
    // with the expected one, another host, a user name before the host, and an empty text.
    for (const char* bad : {"http://downloads.tarvel.example/f.exe", "https://downloads.tarvel.example.evil.test/f.exe",
                            "https://evil.test/f.exe", "file:///tmp/f.exe", "https://user@downloads.tarvel.example/f",
                            "javascript:alert(1)", ""})
        EXPECT_FALSE(IsAcceptableDownloadLink(QLatin1String(bad), host)) << bad;
    // When no host is configured, even an address that passed above is refused.
    EXPECT_FALSE(IsAcceptableDownloadLink(QStringLiteral("https://downloads.tarvel.example/f.exe"), QString()));
    // A newer version whose link points elsewhere is not offered.
    const LinkState state = CompareLinkState(QStringLiteral("1.0.0.0"), QStringLiteral("2.0.0.0"),
                                             QStringLiteral("https://evil.test/f.exe"), host);
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(state.link.isEmpty());
}

TEST(ProgramVersion, MissingFileAndFileWithoutVersion)
{
    const QString dir = fiscal::test::tempDir();
    EXPECT_EQ(ReadProgramVersion(dir + QStringLiteral("/vrkFolha")), QStringLiteral("0.0.0.0"));
    // Creates an empty file, so the program exists but carries no version.
    QFile program(dir + QStringLiteral("/vrkFolha"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    try {
        ReadProgramVersion(program.fileName());
        ADD_FAILURE() << "no error";
    } catch (const UpdateError& e) {
        // The text names the file without its folder.
        EXPECT_EQ(e.message(), QStringLiteral("Can't get file version information for vrkFolha"));
    }
    QFile version(program.fileName() + QStringLiteral(".version"));
    ASSERT_TRUE(version.open(QIODevice::WriteOnly));
    version.write("4.0.1.2\n");
    version.close();
    // The line break at the end of the file is not part of the version.
    EXPECT_EQ(ReadProgramVersion(program.fileName()), QStringLiteral("4.0.1.2"));
}

}  // namespace

namespace {

TEST(UpdateSettingsFile, AddressesComeFromTheSystemsSection)
{
    const QString file = fiscal::test::tempDir() + QStringLiteral("/Fiscal.ini");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section bears the name passed as the second argument below. No UpdateCAFile is given,
    // which is why the list of extra roots ends up empty.
    f.write("[Fiscal]\nUpdateURL=https://www.tarvel.example/update/update.txt\nUpdateSite=www.tarvel.example\n"
            "UpdateHost=downloads.tarvel.example\n");
    f.close();
    const UpdateSettings s = UpdateSettings::fromSettingsFile(file, QStringLiteral("Fiscal"));
    EXPECT_EQ(s.updateUrl, QUrl(QStringLiteral("https://www.tarvel.example/update/update.txt")));
    EXPECT_EQ(s.siteAddress, QStringLiteral("www.tarvel.example"));
    EXPECT_EQ(s.makerHost, QStringLiteral("downloads.tarvel.example"));
    EXPECT_TRUE(s.extraCaCertificates.isEmpty());
}

// An office's own update server is trusted through the root it names, and a
// check against it runs through as against the maker's.
TEST_F(UpdateWindow, APrivateServersRootNamedInTheSettingsFileIsTrusted)
{
    const QString dir = fiscal::test::tempDir();
    QFile pem(dir + QStringLiteral("/office-root.pem"));
    ASSERT_TRUE(pem.open(QIODevice::WriteOnly));
    // Writes the server's own certificate as the root, which works because it is self-signed.
    pem.write(certificate().certificate.toPem());
    pem.close();
    QFile f(dir + QStringLiteral("/Fiscal.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Passing both values in one arg call replaces the markers in a single pass, so a percent sign
    // inside the address or path is not taken for another marker.
    f.write(QStringLiteral("[Fiscal]\nUpdateURL=%1\nUpdateCAFile=%2\n")
                .arg(settings.updateUrl.toString(), pem.fileName())
                .toUtf8());
    f.close();
    server->body = "[update]\nfiscal=1.0.0.0\n";
    // These settings are built from the file alone. The root that SetUp put into the fixture's
    // settings plays no part, so trust can come just from UpdateCAFile.
    UpdateSettings fromFile = UpdateSettings::fromSettingsFile(f.fileName(), QStringLiteral("Fiscal"));
    ASSERT_EQ(fromFile.extraCaCertificates.size(), 1);
    TCheckForUpdate check(fromFile);
    // Runs the connection and the download directly, without the window and its messages.
    EXPECT_NO_THROW(check.Connect());
    EXPECT_NO_THROW(check.Download(dir + QStringLiteral("/update.txt")));
}

}  // namespace
