/*
 * Tests secrets encrypted with a key kept in a file. encryptSecret creates that file on first use,
 * while decryptSecret only ever reads it. The tests cover the round trip, the key file's
 * permissions, what may stand in the key's place, and several threads making the first key at
 * once. keyIn() supplies key paths in the test's temporary folder and modeOf() reads back the
 * permission bits.
 */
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

// Each name gives a key path under a folder of its own, so one test can work with two independent
// keys.
QString keyIn(const QString& name = QStringLiteral("ZoltuFiscal"))
{
    return secretKeyPath(fiscal::test::tempDir() + u'/' + name);
}

unsigned modeOf(const QString& path)
{
    struct stat st {};
    // The mask below allows at most 0777, so 0xFFFF can never equal an expected mode and a missing
    // file fails the comparison.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0xFFFF;
    return st.st_mode & 0777;
}

}  // namespace

TEST(SecretBox, RoundTripCreatesAnOwnerOnlyKey)
{
    const QString key = keyIn();
    // Makes sure that the key found afterwards was created by encryptSecret.
    ASSERT_FALSE(QFile::exists(key));
    // The accented letters and the euro sign take more than one byte in UTF-8, so the round trip
    // also covers text beyond ASCII.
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
    // The first text is opened again after the second encryption, which shows that the key was not
    // replaced in between.
    EXPECT_EQ(decryptSecret(stored, key), secret);
    EXPECT_EQ(decryptSecret(again, key), secret);
    EXPECT_EQ(decryptSecret(encryptSecret(QString(), key), key), QString());
}

TEST(SecretBox, TextsThatDoNotOpenWithTheKeyAreRefused)
{
    const QString key = keyIn();
    const QString other = keyIn(QStringLiteral("outra"));
    const QString stored = encryptSecret(QStringLiteral("senha do certificado"), key);
    // Encrypts something only to bring the second key into being. Without it the "other key" case
    // would fail for a missing key and not for a wrong one.
    encryptSecret(QStringLiteral("x"), other);

    QString flipped = stored;
    const int at = flipped.size() - 6;
    // Puts a different letter in this place whatever stood there, so the length stays the same and
    // the text is sure to have changed.
    flipped[at] = flipped[at] == u'A' ? u'B' : u'A';

    struct Case {
        const char* why;
        QString text;
        QString keyFile;
    };
    // AES-GCM authenticates what it encrypts, so a wrong key or a changed character ends in an
    // error and not in garbled text.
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
    // A new key could not open anything stored earlier, and its presence would hide that the real
    // one is gone.
    EXPECT_FALSE(QFile::exists(missing));
}

// A file in the key's place that is not a key is never overwritten: the
// secrets stored with the real key would be lost for good.
TEST(SecretBox, ForeignFileInTheKeysPlaceIsKept)
{
    const QString key = keyIn();
    // No secret has been encrypted yet, so the folder that will hold the foreign file has to be
    // made by hand.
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
    // Decrypting still works with the loosened key and, on the way, puts its mode back to 0600.
    EXPECT_EQ(decryptSecret(stored, key), QStringLiteral("x"));
    EXPECT_EQ(modeOf(key), 0600u);
}

// A link put in the key's place, or a pipe or a device, is refused at once
// with a message naming it; the link's target is neither read nor touched.
TEST(SecretBox, KeyThatIsNotAPlainFileIsRefused)
{
    const QString folder = fiscal::test::tempDir() + QStringLiteral("/ligada");
    QDir().mkpath(folder);
    const QString elsewhere = fiscal::test::tempDir() + QStringLiteral("/alvo.key");
    // The link's target is a real key and fits this text, so following the link would succeed. The
    // refusal can therefore only come from the link itself.
    const QString stored = encryptSecret(QStringLiteral("x"), elsewhere);
    // Set to 0644 so that a change of mode made through the link would be noticed. The check after
    // the loop expects it untouched.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0644), 0);
    const QString link = secretKeyPath(folder);
    ASSERT_TRUE(QFile::link(elsewhere, link));
    // The first round decrypts and the second encrypts, because both must refuse the link.
    for (int round = 0; round < 2; ++round) {
        try {
            if (round == 0) decryptSecret(stored, link);
            else encryptSecret(QStringLiteral("y"), link);
            ADD_FAILURE() << "a linked key was followed";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("é um link simbólico"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(link));
        }
    }
    EXPECT_EQ(modeOf(elsewhere), 0644u);
    // The link must still be there, not replaced by a freshly made key.
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    const QString fifoFolder = fiscal::test::tempDir() + QStringLiteral("/fifo");
    QDir().mkpath(fifoFolder);
    const QString fifo = secretKeyPath(fifoFolder);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The pipe and the folder stand in for the key under test paths, while /dev/zero is passed
    // directly.
    for (const QString& notAFile : {fifo, QStringLiteral("/dev/zero"), fifoFolder}) {
        try {
            decryptSecret(stored, notAFile);  // would block or read forever if opened as a file
            ADD_FAILURE() << notAFile.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("não é um arquivo comum"))) << e.message().toStdString();
        }
    }
}

// Two programs of one installation storing their first secret at once end
// with one key that opens both.
TEST(SecretBox, ConcurrentFirstUseAgreesOnOneKey)
{
    const QString key = keyIn();
    constexpr int n = 8;
    // Sized before the threads start, so each one writes only its own element and the vector never
    // reallocates under them.
    std::vector<QString> stored(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] { stored[i] = encryptSecret(QString::number(i), key); });
    for (auto& t : threads) t.join();
    // Every text is opened with the one key left on disk. A thread that had encrypted with a key
    // of its own, later replaced, would make this throw.
    for (int i = 0; i < n; ++i) EXPECT_EQ(decryptSecret(stored[i], key), QString::number(i));
}

TEST(SecretBox, StoredLengthIsKnownBeforehand)
{
    const QString key = keyIn();
    for (int bytes : {0, 1, 20, 64, 150}) {
        // The letter a is one byte in UTF-8, so the number of characters equals the number of
        // bytes that encryptedSecretLength is asked about.
        const QString stored = encryptSecret(QString(bytes, u'a'), key);
        EXPECT_EQ(stored.size(), encryptedSecretLength(bytes)) << bytes;
    }
    // The password columns of the withholding settings are 255 wide.
    EXPECT_LE(encryptedSecretLength(150), 255);
}
