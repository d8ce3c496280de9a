/*
 * Checks how Certificate reads PKCS#12 data, using the certificates testPki() supplies together
 * with the values they were made with. The first test loads each one by path and by bytes and
 * compares the fields. The next two probe both ends of the validity period. The last two feed in
 * things that must be refused: pipes, devices, folders, damaged bytes and wrong passwords.
 * Refusals arrive as Error with a Portuguese message, and where a password is the cause the
 * message must not repeat it.
 */
#include "ssl/certificate.h"

#include "test_certificates.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <sys/stat.h>

using namespace fiscal::ssl;
using fiscal::test::kTestPkcs12Password;
using fiscal::test::testPki;

namespace {

const QString password = QString::fromLatin1(kTestPkcs12Password);

TEST(Certificate, ReadsBackWhatItWasMadeWith)
{
    const auto& pki = testPki();
    struct Case {
        const char* what;
        // A reference into the set that testPki() returned, so the table copies no certificate and
        // relies on that set staying alive through the loop.
        const fiscal::test::TestCertificate& made;
        const char* issuerCn;
    };
    const Case cases[] = {
        {"client", pki.client, "AC Teste Zoltu"},
        {"client in a legacy-encrypted file", pki.legacyClient, "AC Teste Zoltu"},
        {"expired", pki.expiredClient, "AC Teste Zoltu"},
        {"second CA", pki.otherCaClient, "AC Outra Teste"},
        {"server", pki.server, "AC Teste Zoltu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both loaders go through the same expectations, so a field that only one of them fills
        // would show up here.
        for (const Certificate& cert : {Certificate::fromPkcs12File(c.made.pkcs12File, password),
                                        Certificate::fromPkcs12(c.made.pkcs12, password)}) {
            // Stops the test at a null certificate, because the comparisons below would only
            // repeat the same failure.
            ASSERT_FALSE(cert.isNull());
            EXPECT_EQ(cert.commonName(), c.made.commonName);
            EXPECT_EQ(cert.subjectName(), QStringLiteral("CN=%1,O=ICP-Brasil,C=BR").arg(c.made.commonName));
            EXPECT_EQ(cert.cnpj(), c.made.cnpj);
            EXPECT_EQ(cert.serialNumber(), c.made.serial);
            EXPECT_EQ(cert.notAfter(), c.made.notAfter);
            // The issuer is compared first with a name spelled out in the table and then with the
            // one recorded when the certificate was made, so a mistake in that record cannot pass
            // by agreeing with itself.
            EXPECT_EQ(cert.issuerName(), QStringLiteral("CN=%1,O=ICP-Brasil,C=BR").arg(QLatin1String(c.issuerCn)));
            EXPECT_EQ(cert.issuerName(), c.made.issuerName);
            // The chain that came in the file: the issuing CA.
            ASSERT_EQ(cert.chainDer().size(), 1);
            EXPECT_FALSE(cert.certificateDer().isEmpty());
        }
    }
    // The otherName wins over the CNPJ written after ":" in the CN.
    EXPECT_EQ(pki.client.cnpj, QStringLiteral("12345678000195"));
    // The CN ends in 11222333000181 while the recorded CNPJ is 12345678000195. Because the two
    // differ, the cnpj() comparison in the loop shows which source was read.
    EXPECT_TRUE(pki.client.commonName.endsWith(QStringLiteral(":11222333000181")));
    EXPECT_EQ(pki.client.serial, QStringLiteral("1A2B3C4D5E"));
    EXPECT_EQ(pki.client.notAfter, QDateTime(QDate(2045, 12, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(pki.server.commonName, QStringLiteral("localhost"));
    // The server's CN is plain "localhost", so there is no number to fall back on and cnpj() has
    // to come back empty.
    EXPECT_TRUE(pki.server.cnpj.isEmpty());
}

TEST(Certificate, AnExpiredCertificateReportsItsDate)
{
    const auto expired = Certificate::fromPkcs12(testPki().expiredClient.pkcs12, password);
    try {
        // Without an argument the check must already count the 2021 end date as past. The message
        // then gives the day alone, without the time.
        expired.checkExpiry();
        FAIL() << "an expired certificate passed";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Data de Validade do Certificado já expirou: 30/06/2021"));
    }
    // Still valid at its last second.
    EXPECT_NO_THROW(expired.checkExpiry(QDateTime(QDate(2021, 6, 30), QTime(23, 59, 59), Qt::UTC)));
    // The client certificate runs to the end of 2045, so the check without an argument passes
    // until then.
    EXPECT_NO_THROW(Certificate::fromPkcs12(testPki().client.pkcs12, password).checkExpiry());
}

TEST(Certificate, ACertificateNotYetValidIsRefusedAsAnExpiredOneIs)
{
    const auto cert = Certificate::fromPkcs12(testPki().client.pkcs12, password);
    // Taken from the certificate itself, so the test holds whatever start date the certificate was
    // made with.
    const QDateTime start = cert.notBefore();
    ASSERT_TRUE(start.isValid());
    try {
        // One second before the start is refused and the start itself passes below. With the last
        // second accepted in the test above, both ends of the period are inclusive.
        cert.checkExpiry(start.addSecs(-1));
        FAIL() << "a certificate not yet valid passed";
    } catch (const Error& e) {
        // The message shows local time, so the expected text is converted the same way and the
        // test passes in any time zone.
        EXPECT_EQ(e.message(), QStringLiteral("O Certificado ainda não é válido: vale a partir de %1")
                                   .arg(start.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
    }
    EXPECT_NO_THROW(cert.checkExpiry(start));
}

TEST(Certificate, APipeOrADeviceIsRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.path() + QStringLiteral("/fifo.pfx");
    // Opening a pipe for reading normally waits until some program opens it for writing, and
    // nobody does here. A loader that opened it that way would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.path() + QStringLiteral("/zero.pfx");
    // Reading /dev/zero never reaches an end. It is reached through a link with a .pfx name, so
    // neither the name nor the link may decide what kind of file this is.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString& path : {fifo, zero, dir.path()}) {
        QElapsedTimer clock;
        clock.start();
        try {
            (void)Certificate::fromPkcs12File(path, password);
            FAIL() << "read " << path.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("O arquivo \"%1\" não pode ser lido: não é um arquivo comum.").arg(path))
                << e.message().toStdString();
        }
        EXPECT_LT(clock.elapsed(), 1000);
    }
}

TEST(Certificate, BadFilesAndPasswordsAreRefusedWithoutTheirPassword)
{
    const auto& pki = testPki();
    const QString wrong = QStringLiteral("SenhaErrada#987");
    // Half the bytes still begin like a real file, so the refusal has to come from reading the
    // structure and not from the first bytes.
    QByteArray truncated = pki.client.pkcs12.left(pki.client.pkcs12.size() / 2);
    QByteArray flipped = pki.client.pkcs12;
    // XOR with a non-zero value is certain to change the byte, and the size stays the same.
    flipped[flipped.size() - 40] = static_cast<char>(flipped[flipped.size() - 40] ^ 0x5A);
    struct Case {
        const char* what;
        QByteArray bytes;
        // Inside the struct this name hides the constant at the top. In the table below, a bare
        // password is that constant again, the right one.
        QString password;
        const char* message;
    };
    const Case cases[] = {
        {"wrong password", pki.client.pkcs12, wrong, "Senha do certificado inválida."},
        {"empty password", pki.client.pkcs12, QString(), "Senha do certificado inválida."},
        {"a PEM certificate", pki.client.certificatePem, password, "O arquivo não é um certificado PKCS#12 válido."},
        {"half a file", truncated, password, "O arquivo não é um certificado PKCS#12 válido."},
        {"empty", QByteArray(), password, "O arquivo não é um certificado PKCS#12 válido."},
        {"a damaged byte", flipped, password, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            (void)Certificate::fromPkcs12(c.bytes, c.password);
            FAIL() << "accepted";
        } catch (const Error& e) {
            // The damaged byte has no fixed message, since its row holds nullptr. There any Error
            // will do, as long as it names neither password.
            if (c.message) EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_FALSE(e.message().contains(password));
            EXPECT_FALSE(e.message().contains(wrong));
        }
    }

    const QString path = fiscal::test::tempDir() + QStringLiteral("/nao-existe.pfx");
    try {
        (void)Certificate::fromPkcs12File(path, password);
        FAIL() << "a missing file was read";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    try {
        (void)Certificate::fromPkcs12File(pki.client.pkcs12File, wrong);
        FAIL() << "a wrong password opened the file";
    } catch (const Error& e) {
        // Loading by path starts with the same sentence as loading by bytes and must also name the
        // file, so the user knows which one was refused.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Senha do certificado inválida.")));
        EXPECT_TRUE(e.message().contains(pki.client.pkcs12File));
        EXPECT_FALSE(e.message().contains(wrong));
    }
}

}  // namespace
