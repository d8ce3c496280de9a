/*
 * Checks the government's XML schemas from two sides: the source packages against their manifests
 * and the layout table, and the installed folder by validating events with it. The events start
 * from one stored evtMonit file, which a test may alter by byte replacement, then sign with a
 * generated certificate and hand to the validator together with the name of an installed schema.
 * Alterations come before the signature when the schema is to judge them, and after it when the
 * signature check must notice them. Both folders are fixed when the tests are built, and loaded
 * certificates are kept from one test to the next.
 */
#include "ssl/certificate.h"
#include "xml/xml_schema.h"
#include "xml/xml_signature.h"

#include "test_certificates.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using fiscal::ssl::Certificate;
using fiscal::xml::signEnveloped;
using fiscal::xml::validateWithSchema;
using fiscal::xml::verifyEnveloped;

namespace {

const QString schemas = QStringLiteral(FISCAL_SCHEMAS_DIR);
const QString sources = QStringLiteral(FISCAL_XSD_SOURCE_DIR);

// An unreadable file is recorded as a failure and then reads as empty, so the test goes on. A
// fatal assertion cannot be used here, because googletest allows those only in functions that
// return void.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

// Loads a PKCS#12 once and keeps it under the address of the test certificate. The argument must
// therefore stay alive at the same address: a temporary would leave a key that a later object
// could match. References into a std::map survive later insertions, so the result stays usable.
const Certificate& certificateOf(const fiscal::test::TestCertificate& made)
{
    static std::map<const void*, Certificate> loaded;
    auto& cert = loaded[&made];
    // The lookup has just inserted a null certificate if the address was new. One that is still
    // null after loading is tried again on the next call.
    if (cert.isNull())
        cert = Certificate::fromPkcs12(made.pkcs12, QString::fromLatin1(fiscal::test::kTestPkcs12Password));
    return cert;
}

QByteArray event() { return readAll(fiscal::test::testDataPath(QStringLiteral("events/evtMonit-v_S_01_02_00.xml"))); }

// Signs the evtMonit element under the eSocial root, with the reference pointing at the element's
// ID attribute. The signature covers the bytes as they are now, so edits meant for the schema must
// be made before this call.
QByteArray signEvent(const QByteArray& xml, const fiscal::test::TestCertificate& made)
{
    return signEnveloped(xml, certificateOf(made), QStringLiteral("eSocial"), QStringLiteral("evtMonit"),
                         QStringLiteral("ID"));
}

// A list of names, sorted, one a line: a difference reads at once.
std::string names(QStringList list)
{
    list.sort();
    return list.join(QLatin1Char('\n')).toStdString();
}

TEST(GovernmentSchemas, PackagesMatchTheirManifests)
{
    for (const char* package : {"S-1.1", "S-1.2", "S-1.3"}) {
        SCOPED_TRACE(package);
        const QString folder = sources + QStringLiteral("/esocial/") + QLatin1String(package);
        // A text that ends in a line feed splits into one more, empty, piece, which the loop
        // skips.
        const QList<QByteArray> lines = readAll(folder + QStringLiteral("/MANIFEST.sha256")).split('\n');
        QSet<QString> listed;
        for (const QByteArray& line : lines) {
            if (line.trimmed().isEmpty()) continue;
            const auto match =
                QRegularExpression(QStringLiteral("^([0-9a-f]{64})  (\\S+)$")).match(QString::fromUtf8(line));
            // Stops the whole test at a malformed line, since the captures below would be empty.
            // The pattern takes lower-case digits only, which is also what toHex() writes, so the
            // two can be compared directly.
            ASSERT_TRUE(match.hasMatch()) << line.constData();
            const QString name = match.captured(2);
            listed.insert(name);
            EXPECT_EQ(QCryptographicHash::hash(readAll(folder + QLatin1Char('/') + name), QCryptographicHash::Sha256)
                          .toHex(),
                      match.captured(1).toLatin1())
                << name.toStdString();
        }
        // Every schema of the package is listed; beside them only where they came from.
        EXPECT_EQ(names(QDir(folder).entryList({QStringLiteral("*.xsd")}, QDir::Files)), names(listed.values()));
        // The two others are MANIFEST.sha256, read above, and SOURCES.md, checked below. A stray
        // file with another ending passes the comparison of *.xsd names but fails this count.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), listed.size() + 2);
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/SOURCES.md")));
    }
}

// The build lays every row of the table out byte for byte, under the name
// the system looks it up by, and every schema compiles from there.
TEST(GovernmentSchemas, TheInstalledFolderHoldsTheTableAndEverySchemaCompiles)
{
    QSet<QString> installed;
    for (const QByteArray& row : readAll(sources + QStringLiteral("/layout.txt")).split('\n')) {
        const QString text = QString::fromUtf8(row).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) continue;
        // The first column is the path under the source folder and the third the installed name.
        // The second is not looked at here, but it must be there for the count of three.
        const QStringList columns = text.split(QRegularExpression(QStringLiteral("\\s+")));
        ASSERT_EQ(columns.size(), 3) << row.constData();
        // Two unreadable files would compare equal as empty, but readAll has by then recorded a
        // failure for each.
        EXPECT_EQ(readAll(schemas + QLatin1Char('/') + columns[2]), readAll(sources + QLatin1Char('/') + columns[0]))
            << columns[2].toStdString();
        installed.insert(columns[2]);
    }
    const QStringList present = QDir(schemas).entryList(QDir::Files);
    // Compares both ways: a row that was not installed fails, and so does an installed file that
    // no row names.
    EXPECT_EQ(names(present), names(installed.values()));

    // The system's names, where they differ from the government's in letter case.
    for (const char* name : {"evtReabreEvper-v_S_01_01_00.xsd", "EvtToxic-v_S_01_02_00.xsd",
                             "EvtConsolidContProc-v_S_01_03_00.xsd", "tipos-v_S_01_03_00.xsd",
                             "xmldsig-core-schema-v_S_01_01_00.xsd", "xmldsig-core-schema.xsd",
                             "EnvioLoteEventos-v1_1_1.xsd"})
        EXPECT_TRUE(present.contains(QLatin1String(name))) << name;
    for (const char* name : {"evtReabreEvPer-v_S_01_01_00.xsd", "evtToxic-v_S_01_02_00.xsd", "tipos.xsd"})
        EXPECT_FALSE(present.contains(QLatin1String(name))) << name;

    // A root no schema declares: the schema compiled, the text is refused.
    int compiled = 0;
    // Each installed file serves as the entry schema once, so the shared type files must compile
    // on their own too, not just through the events that include them.
    for (const QString& name : present) {
        const auto result = validateWithSchema("<nenhum/>", schemas, name);
        EXPECT_FALSE(result.valid) << name.toStdString();
        EXPECT_TRUE(result.message.contains(QStringLiteral("No matching global declaration")))
            << name.toStdString() << ": " << result.message.toStdString();
        ++compiled;
    }
    // Changes together with the table: a schema added to or taken from layout.txt needs a new
    // number here.
    EXPECT_EQ(compiled, 164);
}

TEST(GovernmentSchemas, ASignedEventValidatesAndVerifies)
{
    const auto& pki = fiscal::test::testPki();
    const QByteArray unsignedEvent = event();
    const QByteArray signedEvent = signEvent(unsignedEvent, pki.client);

    const auto validation = validateWithSchema(signedEvent, schemas, QStringLiteral("evtMonit-v_S_01_02_00.xsd"));
    EXPECT_TRUE(validation.valid) << validation.message.toStdString();
    EXPECT_TRUE(signedEvent.contains("<Reference URI=\"#ID1123456780000002024030514070900001\">"));
    // The signature follows the event inside the root.
    EXPECT_TRUE(signedEvent.contains("</evtMonit>\n<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
    EXPECT_TRUE(signedEvent.endsWith("</Signature></eSocial>"));

    QByteArray changed = signedEvent;
    // If the stored event no longer held this name, nothing would be replaced, the text would
    // still verify, and the second case would fail, so a silent miss cannot pass.
    changed.replace("MARIA DA SILVA", "MARIA DA SILVB");
    const QByteArray fromOtherCa = signEvent(unsignedEvent, pki.otherCaClient);
    struct Case {
        const char* what;
        // A reference, so the byte arrays named in the table must outlive it. They are locals
        // declared before it.
        const QByteArray& xml;
        bool verifies;
    };
    const Case cases[] = {
        {"as signed", signedEvent, true},
        {"one character changed in the event", changed, false},
        {"signed by a certificate of the second CA", fromOtherCa, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto check = verifyEnveloped(c.xml, {pki.caPem});
        EXPECT_EQ(check.valid, c.verifies) << check.message.toStdString();
    }
    // The second CA's own signature is sound: only the trust fails.
    EXPECT_TRUE(verifyEnveloped(fromOtherCa, {pki.otherCaPem}).valid);
}

TEST(GovernmentSchemas, InvalidEventsFailWithTheValidatorsMessages)
{
    const auto& pki = fiscal::test::testPki();
    QByteArray withoutCpf = event();
    withoutCpf.replace("      <cpfTrab>12345678909</cpfTrab>\n", "");
    // Guards the replacement above, which matches indentation and line feed exactly. Without it a
    // reformatted event would stay complete and the first case would fail for an unclear reason.
    ASSERT_NE(withoutCpf, event());
    struct Case {
        const char* what;
        QByteArray xml;
        const char* element;  // named by the message
        int line;
    };
    // The first event is signed so that the absent Signature is not what gets reported. Both line
    // numbers come from the layout of the stored event, so adding or removing lines in it moves
    // them.
    const Case cases[] = {
        {"a required element removed", signEvent(withoutCpf, pki.client), "cpfTrab", 13},
        {"unsigned", event(), "{http://www.w3.org/2000/09/xmldsig#}Signature", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = validateWithSchema(c.xml, schemas, QStringLiteral("evtMonit-v_S_01_02_00.xsd"));
        EXPECT_FALSE(result.valid);
        EXPECT_TRUE(result.message.contains(QLatin1String(c.element))) << result.message.toStdString();
        EXPECT_TRUE(result.message.startsWith(QStringLiteral("Linha %1: ").arg(c.line))) << result.message.toStdString();
    }
}

// Each layout's event schema reaches its own package's tipos: S-1.3 revised
// the employer's inscription to take letters, S-1.2 takes digits only.
TEST(GovernmentSchemas, EachLayoutReachesItsOwnTypes)
{
    const auto& pki = fiscal::test::testPki();
    struct Case {
        const char* code;
        const char* nrInsc;
        bool valid;
    };
    // AB345678 appears under both layouts and only the layout changes the verdict, which shows
    // that the right types were reached. The last row shows that S-1.3 takes capitals but not
    // small letters.
    const Case cases[] = {
        {"v_S_01_02_00", "12345678", true},
        {"v_S_01_02_00", "AB345678", false},
        {"v_S_01_03_00", "AB345678", true},
        {"v_S_01_03_00", "ab345678", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.nrInsc);
        QByteArray xml = event();
        // The namespace and the schema's file name must name the same layout, or the root would
        // not be declared in the schema. For v_S_01_02_00 this replaces the text with itself.
        xml.replace("/evtMonit/v_S_01_02_00", QByteArray("/evtMonit/") + c.code);
        xml.replace("<nrInsc>12345678</nrInsc>", QByteArray("<nrInsc>") + c.nrInsc + "</nrInsc>");
        const auto result = validateWithSchema(signEvent(xml, pki.client), schemas,
                                               QStringLiteral("evtMonit-%1.xsd").arg(QLatin1String(c.code)));
        EXPECT_EQ(result.valid, c.valid) << result.message.toStdString();
        if (!c.valid) EXPECT_TRUE(result.message.contains(QStringLiteral("nrInsc"))) << result.message.toStdString();
    }
}

}  // namespace
