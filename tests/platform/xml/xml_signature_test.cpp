/*
 * Tests enveloped XML signatures and schema validation, mostly with tables of cases run in a loop.
 * The signature tests sign small documents with the client certificate of the test PKI, then
 * inspect the signed bytes, expect an Error, or alter the bytes and verify them against a list of
 * CA certificates. The schema test writes its own .xsd files into a temporary folder and validates
 * short documents against them. Two tests also look for side effects, with an inotify watch for
 * file opens and a loopback listener for connections; each is set up before the calls it observes.
 */
#include "xml/xml_schema.h"
#include "xml/xml_signature.h"

#include "ssl/certificate.h"
#include "test_certificates.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

using fiscal::ssl::Certificate;
using fiscal::xml::Error;
using fiscal::xml::signEnveloped;
using fiscal::xml::validateWithSchema;
using fiscal::xml::verifyEnveloped;

namespace {

const Certificate& client()
{
    // Loaded once, on first use, and then shared by the tests; being static, it outlives every
    // caller that holds the reference.
    static const Certificate cert = Certificate::fromPkcs12(fiscal::test::testPki().client.pkcs12,
                                                            QString::fromLatin1(fiscal::test::kTestPkcs12Password));
    return cert;
}

QString referenceUri(const QByteArray& signedXml)
{
    const auto match =
        QRegularExpression(QStringLiteral("<Reference URI=\"([^\"]*)\"")).match(QString::fromUtf8(signedXml));
    // An empty URI is a real result, meaning the whole document is signed, so a missing Reference
    // gets a marker of its own that cannot pass for it.
    return match.hasMatch() ? match.captured(1) : QStringLiteral("(nenhuma)");
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT returns from this helper only, which is why it must return void; the calling
    // test records the failure and goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(XmlSignature, SignsTheNamedElementByItsIdOrTheWholeDocument)
{
    struct Case {
        const char* what;
        const char* xml;
        const char* documentElement;
        const char* signedElement;
        // "#" followed by the Id value, or empty when the document element itself is signed.
        const char* uri;
    };
    const Case cases[] = {
        // The caller asks for "ID", the element carries "Id".
        {"event", "<Quillon xmlns=\"urn:teste\"><evtTeste Id=\"ID123\"><a>1</a></evtTeste></Quillon>", "Quillon",
         "evtTeste", "#ID123"},
        {"request signed at its root", "<Quillon xmlns=\"urn:teste\"><download><id>9</id></download></Quillon>",
         "Quillon", "Quillon", ""},
        {"signed element below another", "<Lote><eventos><evento id=\"e1\"><x/></evento></eventos></Lote>", "Lote",
         "evento", "#e1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray signedXml = signEnveloped(c.xml, client(), QString::fromLatin1(c.documentElement),
                                                   QString::fromLatin1(c.signedElement));
        // The attribute is spelt "Id" in the first case and "id" in the third; both must give a
        // reference, "#ID123" and "#e1".
        EXPECT_EQ(referenceUri(signedXml), QString::fromLatin1(c.uri));
        EXPECT_FALSE(signedXml.startsWith("<?xml"));
        // The signature closes the document element, after everything it held.
        EXPECT_TRUE(signedXml.endsWith("</Signature></" + QByteArray(c.documentElement) + ">")) << signedXml.right(80).constData();
        // The parts are compared as serialized text, so attribute order and spacing count. The two
        // Transform literals have no comma between them and form one string: the
        // enveloped-signature transform must come directly before the canonicalization.
        for (const char* part :
             {"<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>",
              "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>",
              "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>",
              "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
              "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>",
              "<KeyInfo><X509Data><X509Certificate>"})
            EXPECT_TRUE(signedXml.contains(part)) << part;
        // The round trip: what was just signed must verify against the CA of the test PKI, with no
        // change to the bytes in between.
        const auto check = verifyEnveloped(signedXml, {fiscal::test::testPki().caPem});
        EXPECT_TRUE(check.valid) << check.message.toStdString();
    }
}

TEST(XmlSignature, RefusedTextsAreNotSigned)
{
    const QString dir = QDir(fiscal::test::tempDir()).filePath(QStringLiteral("fora"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString outside = dir + QStringLiteral("/externo.dtd");
    // The DTD really exists, so a parser that followed the DOCTYPE would open it and leave an
    // event on the watch below.
    write(outside, "<!ENTITY vazou \"SEGREDO\">");
    // One byte over the cap, padded with spaces.
    QByteArray huge(fiscal::xml::kMaxDocumentBytes + 1, ' ');
    // The replacement is exactly 20 characters long, 9 for the root tag and 11 for the e element,
    // so the size stays at the cap plus one. The root is never closed, yet the expected message is
    // the one about the size, not about the syntax.
    huge.replace(0, 20, "<Quillon><e Id=\"a\"/>");

    struct Case {
        const char* what;
        QByteArray xml;
        const char* signedElement;
        const char* message;  // a part of it
    };
    // The message part tells the refusals apart, so a case cannot pass by failing for another
    // reason. In the last case "Id" and "ID" on two elements count as the same identifier.
    const Case cases[] = {
        {"not well-formed", "<Quillon><e Id=\"a\"></Quillon>", "e", "não pôde ser lido (linha 1)"},
        {"a DOCTYPE naming an outside file",
         QStringLiteral("<!DOCTYPE Quillon SYSTEM \"file://%1\"><Quillon><e Id=\"a\">x</e></Quillon>")
             .arg(outside)
             .toUtf8(),
         "e", "DOCTYPE"},
        {"above the size cap", huge, "e", "acima do limite"},
        {"the signed element is not there", "<Quillon><e Id=\"a\"/></Quillon>", "evtMonit",
         "Elemento \"evtMonit\" a assinar não encontrado"},
        {"an empty Id", "<Quillon><e Id=\"\"/></Quillon>", "e", "está vazio"},
        {"an Id twice", "<Quillon><e Id=\"a\"/><f ID=\"a\"/></Quillon>", "e", "se repete"},
    };
    // Opened after the DTD was written, so the test's own write leaves no event. Non-blocking,
    // because the read at the end expects to find nothing and would otherwise hang.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // A watch on a directory also reports opens and reads of the files inside it.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir).constData(), IN_OPEN | IN_ACCESS), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Caught by hand rather than with EXPECT_THROW, since the message has to be examined too.
        try {
            (void)signEnveloped(c.xml, client(), QStringLiteral("Quillon"), QString::fromLatin1(c.signedElement));
            ADD_FAILURE() << "signed";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
    char events[4096];
    // With no event queued the non-blocking read returns -1; a positive count means something in
    // the folder was opened.
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "um arquivo de fora foi aberto";
    ::close(watch);

    // The document and element names are fine here, so the default-constructed certificate is what
    // must cause the Error.
    EXPECT_THROW((void)signEnveloped("<Quillon/>", Certificate(), QStringLiteral("Quillon"), QStringLiteral("Quillon")),
                 Error);
}

TEST(XmlSignature, ChangesAndForeignCertificatesFailVerification)
{
    const auto& pki = fiscal::test::testPki();
    const QByteArray source = "<Quillon><evt Id=\"ID1\"><valor>100</valor></evt><fora>livre</fora></Quillon>";
    const QByteArray signedXml = signEnveloped(source, client(), QStringLiteral("Quillon"), QStringLiteral("evt"));
    const Certificate other =
        Certificate::fromPkcs12(pki.otherCaClient.pkcs12, QString::fromLatin1(fiscal::test::kTestPkcs12Password));
    // Qt detaches the copy on its first change, so signedXml stays as signed for the other cases.
    QByteArray changed = signedXml;
    changed.replace("<valor>100</valor>", "<valor>900</valor>");
    QByteArray outsideChanged = signedXml;
    outsideChanged.replace("livre", "mudou");

    struct Case {
        const char* what;
        QByteArray xml;
        // PEM texts of the accepted CAs; with an empty list even an unaltered signature must fail.
        QList<QByteArray> trusted;
        bool valid;
    };
    const Case cases[] = {
        {"as signed", signedXml, {pki.caPem}, true},
        {"one character of the signed element", changed, {pki.caPem}, false},
        // The enveloped reference covers the signed element only.
        {"outside the signed element", outsideChanged, {pki.caPem}, true},
        {"a certificate of another CA",
         signEnveloped(source, other, QStringLiteral("Quillon"), QStringLiteral("evt")), {pki.caPem}, false},
        {"no CA trusted", signedXml, {}, false},
        {"unsigned", source, {pki.caPem}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto check = verifyEnveloped(c.xml, c.trusted);
        EXPECT_EQ(check.valid, c.valid) << check.message.toStdString();
        // The message is empty exactly when the check is valid, so callers can rely on a reason
        // for each refusal.
        EXPECT_EQ(check.message.isEmpty(), c.valid);
    }
}

// The schemas folder's rule, on small schemas of our own: "X.xsd" named by
// "<name>-<code>.xsd" is "X-<code>.xsd" when there is one, else "X.xsd";
// nothing outside the folder is read and nothing is fetched.
TEST(XmlSchema, IncludesResolveInsideTheFolderByTheLayoutCode)
{
    const QString folder = QDir(fiscal::test::tempDir()).filePath(QStringLiteral("schemas"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A port that listens and must never see a connection.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays zero from the initialization, so the system picks a free one, and getsockname
    // reads it back for the schema locations.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes connections into this backlog without an accept, so an attempt made
    // during validation is still waiting when the test looks at the end.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const QString port = QString::number(ntohs(address.sin_port));

    // Type T accepts a single string, so the value that validates reveals which file the include
    // was resolved to.
    const auto types = [](const char* value) {
        return QByteArray("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                          "<xs:simpleType name=\"T\"><xs:restriction base=\"xs:string\"><xs:enumeration value=\"") +
               value + "\"/></xs:restriction></xs:simpleType></xs:schema>";
    };
    const auto including = [](const QString& location) {
        return QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                              "<xs:include schemaLocation=\"%1\"/>"
                              "<xs:element name=\"pedido\" type=\"T\"/></xs:schema>")
            .arg(location)
            .toUtf8();
    };
    write(folder + QStringLiteral("/tipos.xsd"), types("comum"));
    write(folder + QStringLiteral("/tipos-v1.xsd"), types("proprio"));
    // Code "v1" finds tipos-v1.xsd, so this schema accepts "proprio" and refuses "comum".
    write(folder + QStringLiteral("/pedido-v1.xsd"), including(QStringLiteral("tipos.xsd")));
    // There is no tipos-v2.xsd, so this one falls back to tipos.xsd and accepts "comum"; the
    // leading "./" must not get in the way.
    write(folder + QStringLiteral("/pedido-v2.xsd"), including(QStringLiteral("./tipos.xsd")));
    write(folder + QStringLiteral("/rede-v1.xsd"), including(QStringLiteral("http://127.0.0.1:%1/tipos.xsd").arg(port)));
    write(folder + QStringLiteral("/fora-v1.xsd"), including(QStringLiteral("../fora/tipos.xsd")));
    // An import that fails to load is only a warning to libxml2: refused, it fails the schema.
    write(folder + QStringLiteral("/importa-v1.xsd"),
          QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                         "<xs:import namespace=\"urn:outro\" schemaLocation=\"http://127.0.0.1:%1/outro.xsd\"/>"
                         "<xs:include schemaLocation=\"tipos.xsd\"/>"
                         "<xs:element name=\"pedido\" type=\"T\"/></xs:schema>")
              .arg(port)
              .toUtf8());
    write(folder + QStringLiteral("/falta-v1.xsd"), including(QStringLiteral("nenhum.xsd")));
    // Created here as well, so this test does not depend on another one having run before it.
    ASSERT_TRUE(QDir().mkpath(QDir(fiscal::test::tempDir()).filePath(QStringLiteral("fora"))));
    // The target of "../fora/tipos.xsd" exists and would accept "fora", so that case can fail only
    // because the path leaves the folder.
    write(QDir(fiscal::test::tempDir()).filePath(QStringLiteral("fora/tipos.xsd")), types("fora"));

    struct Case {
        const char* schema;
        const char* value;
        bool valid;
        // Empty for the valid cases, where the containment check then holds for whatever message
        // comes back.
        QString message;  // a part of it
    };
    // The importa-v1 case uses "proprio", which its include alone would accept, so the refused
    // import is what makes it invalid. A missing include and a missing main schema are told apart
    // by the first letter of their messages.
    const Case cases[] = {
        {"pedido-v1.xsd", "proprio", true, {}},
        {"pedido-v1.xsd", "comum", false, QStringLiteral("Linha 1: Element 'pedido'")},
        {"pedido-v2.xsd", "comum", true, {}},
        {"rede-v1.xsd", "comum", false,
         QStringLiteral("Recusado: a referência \"http://127.0.0.1:%1/tipos.xsd\" não é um arquivo").arg(port)},
        {"importa-v1.xsd", "proprio", false,
         QStringLiteral("Recusado: a referência \"http://127.0.0.1:%1/outro.xsd\" não é um arquivo").arg(port)},
        {"fora-v1.xsd", "fora", false, QStringLiteral("sai da pasta de schemas")},
        {"falta-v1.xsd", "comum", false, QStringLiteral("arquivo de schema não encontrado: ") + folder + "/nenhum.xsd"},
        {"nao-existe-v1.xsd", "comum", false,
         QStringLiteral("Arquivo de schema não encontrado: ") + folder + "/nao-existe-v1.xsd"},
        {"../fora/tipos.xsd", "comum", false, QStringLiteral("não é um arquivo da pasta de schemas")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.schema);
        const QByteArray xml = QByteArray("<pedido>") + c.value + "</pedido>";
        // Twice: the second use takes the compiled schema, or compiles a refused one again.
        for (int round = 0; round < 2; ++round) {
            const auto result = validateWithSchema(xml, folder, QString::fromLatin1(c.schema));
            EXPECT_EQ(result.valid, c.valid) << result.message.toStdString();
            EXPECT_TRUE(result.message.contains(c.message)) << result.message.toStdString();
        }
    }
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    // The listener is non-blocking, so accept fails at once when no connection is queued.
    EXPECT_LT(::accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength), 0) << "o validador se conectou";
    ::close(listener);

    // The text validated is read as every outside text, and every message
    // of the validator is kept with its line.
    const auto withChild = validateWithSchema("<pedido>\n<x/>\n</pedido>", folder, QStringLiteral("pedido-v1.xsd"));
    EXPECT_FALSE(withChild.valid);
    EXPECT_TRUE(withChild.message.startsWith(QStringLiteral("Linha 1: "))) << withChild.message.toStdString();
    // The content "proprio" is valid for this schema, which leaves the DOCTYPE as the reason for
    // the refusal.
    const auto doctype = validateWithSchema("<!DOCTYPE pedido SYSTEM \"/etc/passwd\"><pedido>proprio</pedido>", folder,
                                            QStringLiteral("pedido-v1.xsd"));
    EXPECT_FALSE(doctype.valid);
    EXPECT_TRUE(doctype.message.contains(QStringLiteral("DOCTYPE"))) << doctype.message.toStdString();
    const auto broken = validateWithSchema("<pedido>proprio</ped>", folder, QStringLiteral("pedido-v1.xsd"));
    EXPECT_FALSE(broken.valid);
    EXPECT_TRUE(broken.message.contains(QStringLiteral("não pôde ser lido"))) << broken.message.toStdString();
}

}  // namespace
