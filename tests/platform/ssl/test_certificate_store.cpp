// The installation's certificate store: the files that open are listed with
// what the picker shows, a serial finds its file, and adding checks the
// password before anything is copied in.
#include "ssl/certificate_store.h"
#include "ssl/secret_box.h"

#include "test_certificates.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace fiscal;

namespace {

// Takes one store from empty through two additions, a listing and lookups by serial to a spoiled
// password. The steps depend on each other: the listing needs both additions, and the last part
// rewrites what the second one stored.
TEST(CertificateStore, AddedFilesAreListedAndLoadedBySerial)
{
    const QString pasta = test::tempDir() + QStringLiteral("/repo");
    const QString chave = ssl::secretKeyPath(test::tempDir());
    const ssl::CertificateStore store(pasta, chave);
    // The test has not created the folder, so listing a store that was never used must give an
    // empty list and not an error.
    EXPECT_TRUE(store.list().isEmpty());

    const QDateTime validade = QDateTime::currentDateTimeUtc().addDays(30);
    const test::TestCertificate a = test::makeClientCertificate(QStringLiteral("EMPRESA A LTDA"),
                                                                QStringLiteral("11222333000181"), 0xA1, validade,
                                                                test::tempDir());
    const test::TestCertificate b =
        test::makeClientCertificate(QStringLiteral("PESSOA B"), QString(), 0xB2, validade, test::tempDir());
    // add() returns the path of the stored copy, which is needed below to check its permissions
    // and to find the password file beside it.
    const QString guardado = store.add(a.pkcs12File, QString::fromLatin1(test::kTestPkcs12Password));
    store.add(b.pkcs12File, QString::fromLatin1(test::kTestPkcs12Password));
    // Owner, group and others: 0700 for the folder, 0600 for the file.
    const auto modo = [](const QString& caminho) { return int(QFileInfo(caminho).permissions()) & 0x7077; };
    // Qt keeps one hex digit each for owner, user, group and others, with 4 for read, 2 for write
    // and 1 for execute. The mask 0x7077 drops the user digit, so 0x7000 is the owner's rwx and
    // nothing for group or others, and 0x6000 below is rw.
    EXPECT_EQ(modo(pasta), 0x7000);
    EXPECT_EQ(modo(guardado), 0x6000);
    // The password beside it is never in the clear.
    QFile senha(guardado + QStringLiteral(".senha"));
    ASSERT_TRUE(senha.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ssl::isEncryptedSecret(QString::fromUtf8(senha.readAll())));

    const QList<ssl::StoredCertificate> lista = store.list();
    // The entries are indexed next, so a wrong count has to stop the test here.
    ASSERT_EQ(lista.size(), 2);
    // The number 0xA1 is listed as upper-case hexadecimal text, and A1 is expected ahead of B2.
    EXPECT_EQ(lista[0].serial, QStringLiteral("A1"));
    EXPECT_EQ(lista[0].subject, QStringLiteral("EMPRESA A LTDA:11222333000181"));
    EXPECT_EQ(lista[0].cnpj, QStringLiteral("11222333000181"));
    EXPECT_EQ(lista[0].authority, QStringLiteral("AC Teste Zoltu"));
    // Compared in whole seconds, because validade carries milliseconds and a certificate's end
    // date does not.
    EXPECT_EQ(lista[0].notAfter.toSecsSinceEpoch(), validade.toSecsSinceEpoch());
    EXPECT_EQ(lista[1].serial, QStringLiteral("B2"));
    EXPECT_TRUE(lista[1].cnpj.isEmpty());

    // Asked for in lower case and found as B2, so the case of the serial does not matter to the
    // lookup.
    EXPECT_EQ(store.load(QStringLiteral("b2")).serialNumber(), QStringLiteral("B2"));
    try {
        store.load(QStringLiteral("FF"));
        FAIL() << "an unknown serial was loaded";
    } catch (const ssl::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Certificado não encontrado no repositório: FF"));
    }

    // A stored password that no longer opens its file leaves it out.
    const QString outra = ssl::encryptSecret(QStringLiteral("errada"), chave);
    // The text written here is encrypted with the store's own key, so it decrypts properly and
    // only the password inside it is wrong. The listing must then skip B2 without throwing and
    // keep A1.
    QFile errada(QDir(pasta).filePath(QStringLiteral("B2.pfx.senha")));
    ASSERT_TRUE(errada.open(QIODevice::WriteOnly | QIODevice::Truncate));
    errada.write(outra.toUtf8());
    errada.close();
    ASSERT_EQ(store.list().size(), 1);
    EXPECT_EQ(store.list()[0].serial, QStringLiteral("A1"));
}

TEST(CertificateStore, AWrongPasswordAddsNothing)
{
    const QString pasta = test::tempDir() + QStringLiteral("/repo");
    const ssl::CertificateStore store(pasta, ssl::secretKeyPath(test::tempDir()));
    const test::TestCertificate a = test::makeClientCertificate(
        QStringLiteral("EMPRESA A LTDA"), QString(), 0xA1, QDateTime::currentDateTimeUtc().addDays(3), test::tempDir());
    // Two failures in a row, a wrong password and a file that does not exist. The check after them
    // covers both.
    EXPECT_THROW(store.add(a.pkcs12File, QStringLiteral("nao-e-esta")), ssl::Error);
    EXPECT_THROW(store.add(test::tempDir() + QStringLiteral("/nada.pfx"), QStringLiteral("x")), ssl::Error);
    // Passes when the folder was never created and also when it exists but is empty.
    EXPECT_FALSE(QDir(pasta).exists() && !QDir(pasta).isEmpty());
}

}  // namespace
