#include "ssl/secret_box.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace fiscal::ssl;

namespace {

QString keyIn(const QString& name = QStringLiteral("ZoltuFiscal"))
{
    return secretKeyPath(fiscal::test::tempDir() + u'/' + name);
}

unsigned modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0xFFFF;
    return st.st_mode & 0777;
}

}  // namespace

TEST(SecretBox, RoundTripCreatesAnOwnerOnlyKey)
{
    const QString key = keyIn();
    ASSERT_FALSE(QFile::exists(key));
    const QString secret = QStringLiteral("plumtree7 çã €");
    const QString stored = encryptSecret(secret, key);
    EXPECT_TRUE(isEncryptedSecret(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("plumtree7")));
    EXPECT_EQ(QFileInfo(key).size(), kSecretKeyBytes);
    EXPECT_EQ(modeOf(key), 0600u);
    EXPECT_EQ(decryptSecret(stored, key), secret);

    // Later secrets use the same key; each text has its own nonce.
    const QString again = encryptSecret(secret, key);
    EXPECT_NE(again, stored);
    EXPECT_EQ(decryptSecret(stored, key), secret);
    EXPECT_EQ(decryptSecret(again, key), secret);
    EXPECT_EQ(decryptSecret(encryptSecret(QString(), key), key), QString());
}

TEST(SecretBox, TextsThatDoNotOpenWithTheKeyAreRefused)
{
    const QString key = keyIn();
    const QString other = keyIn(QStringLiteral("outra"));
    const QString stored = encryptSecret(QStringLiteral("senha do certificado"), key);
    encryptSecret(QStringLiteral("x"), other);

    QString flipped = stored;
    const int at = flipped.size() - 6;
    flipped[at] = flipped[at] == u'A' ? u'B' : u'A';

    struct Case {
        const char* why;
        QString text;
        QString keyFile;
    };
    const Case cases[] = {
        {"other key", stored, other},
        {"changed text", flipped, key},
        {"cut text", stored.left(stored.size() - 8), key},
        {"password in the clear", QStringLiteral("plumtree7"), key},
        {"empty", QString(), key},
        {"prefix only", QStringLiteral("aes256gcm$"), key},
    };
    for (const Case& c : cases) EXPECT_THROW(decryptSecret(c.text, c.keyFile), Error) << c.why;
    EXPECT_FALSE(isEncryptedSecret(QStringLiteral("plumtree7")));
}

TEST(SecretBox, DecryptingNeverCreatesAKey)
{
    const QString stored = encryptSecret(QStringLiteral("x"), keyIn());
    const QString missing = keyIn(QStringLiteral("vazia"));
    EXPECT_THROW(decryptSecret(stored, missing), Error);
    EXPECT_FALSE(QFile::exists(missing));
}

// A file in the key's place that is not a key is never overwritten: the
// secrets stored with the real key would be lost for good.
TEST(SecretBox, ForeignFileInTheKeysPlaceIsKept)
{
    const QString key = keyIn();
    QDir().mkpath(QFileInfo(key).absolutePath());
    QFile f(key);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a key");
    f.close();
    EXPECT_THROW(encryptSecret(QStringLiteral("x"), key), Error);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a key"));
}

TEST(SecretBox, KeyReadableByOthersIsClosedAgain)
{
    const QString key = keyIn();
    const QString stored = encryptSecret(QStringLiteral("x"), key);
    ASSERT_EQ(::chmod(QFile::encodeName(key).constData(), 0644), 0);
    EXPECT_EQ(decryptSecret(stored, key), QStringLiteral("x"));
    EXPECT_EQ(modeOf(key), 0600u);
}

// Two programs of one installation storing their first secret at once end
// with one key that opens both.
TEST(SecretBox, ConcurrentFirstUseAgreesOnOneKey)
{
    const QString key = keyIn();
    constexpr int n = 8;
    std::vector<QString> stored(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] { stored[i] = encryptSecret(QString::number(i), key); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < n; ++i) EXPECT_EQ(decryptSecret(stored[i], key), QString::number(i));
}

TEST(SecretBox, StoredLengthIsKnownBeforehand)
{
    const QString key = keyIn();
    for (int bytes : {0, 1, 20, 64, 150}) {
        const QString stored = encryptSecret(QString(bytes, u'a'), key);
        EXPECT_EQ(stored.size(), encryptedSecretLength(bytes)) << bytes;
    }
    // The password columns of the withholding settings are 255 wide.
    EXPECT_LE(encryptedSecretLength(150), 255);
}
