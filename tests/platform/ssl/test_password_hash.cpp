/*
 * Tests salted password hashes that are stored as one text of four fields joined by "$": scheme,
 * iteration count, salt and digest. Because the count and the salt travel in the text,
 * verifyPassword needs nothing but the typed password and the stored text. The tests start from
 * fresh hashes, go on to fixed texts that must keep verifying, then to malformed texts that must
 * never match, and end with which iteration counts are accepted or call for a new hash.
 */
#include "ssl/password_hash.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace fiscal::ssl;

namespace {
// Few iterations keep the tests quick; the format and the check are the same.
constexpr int kFast = 1000;
}

TEST(PasswordHash, VerifiesOnlyTheSamePassword)
{
    const QString stored = hashPassword(QStringLiteral("Senha-Forte_1"), kFast);
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword(QStringLiteral("Senha-Forte_1"), stored));
    // The near misses are one letter in another case, the last character missing, and no password
    // at all.
    EXPECT_FALSE(verifyPassword(QStringLiteral("senha-forte_1"), stored));
    EXPECT_FALSE(verifyPassword(QStringLiteral("Senha-Forte_"), stored));
    EXPECT_FALSE(verifyPassword(QString(), stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Senha-Forte_1")));
}

TEST(PasswordHash, EachHashHasItsOwnSalt)
{
    const QString a = hashPassword(QStringLiteral("mesma"), kFast);
    const QString b = hashPassword(QStringLiteral("mesma"), kFast);
    EXPECT_NE(a, b);
    // The two texts differ only because of their salts. Each verifies because the salt is read
    // back from the text being checked.
    EXPECT_TRUE(verifyPassword(QStringLiteral("mesma"), a));
    EXPECT_TRUE(verifyPassword(QStringLiteral("mesma"), b));
}

TEST(PasswordHash, StoredTextCarriesSchemeIterationsAndSalt)
{
    const QString stored = hashPassword(QStringLiteral("x"), 1234);
    // The base64 alphabet has no "$", so neither the salt nor the digest can add a field to the
    // split.
    const QStringList parts = stored.split(u'$');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1], QStringLiteral("1234"));
    // Sizes are taken after decoding, since base64 writes every 3 bytes as 4 characters.
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), kPasswordSaltBytes);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), kPasswordDigestBytes);
    // The column holding it is 255 wide.
    EXPECT_LE(hashPassword(QStringLiteral("x")).size(), 255);
}

// Known answers of PBKDF2-HMAC-SHA256 (the first 32 bytes), so that a
// stored hash keeps verifying whatever build made it.
TEST(PasswordHash, KnownAnswers)
{
    // Count, salt and digest are all fixed in the text, so this fails if the derivation or the
    // field format ever changes.
    EXPECT_TRUE(verifyPassword(QStringLiteral("passwd"),
                               QStringLiteral("pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=")));
    // The password is hashed as UTF-8.
    EXPECT_TRUE(verifyPassword(QStringLiteral("Ação-ü"),
                               QStringLiteral("pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$"
                                              "URuuPhPWDC31xbFPJe47K/Qb/C1KOtkIYGfPq/d110I=")));
}

// Nothing but a well-formed hash of ours ever matches: a password kept in
// the clear does not log in by typing it, and a damaged row stays locked.
TEST(PasswordHash, TextsThatAreNotHashesNeverMatch)
{
    // A valid hash of "passwd". Most rows below are this text with one part altered, so a refusal
    // can be put down to that part.
    const QString good = QStringLiteral("pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=");
    struct Case {
        const char* why;
        QString stored;
    };
    // "01" is the same number as "1" yet is refused, so a count has just one accepted spelling.
    // The oversized count must be turned down from the text alone, before any deriving is done
    // with it.
    const Case cases[] = {
        {"empty", QString()},
        {"password in the clear", QStringLiteral("passwd")},
        {"other scheme", QString(good).replace(QStringLiteral("sha256"), QStringLiteral("sha1"))},
        {"zero iterations", QStringLiteral("pbkdf2-sha256$0$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=")},
        {"leading zero", QStringLiteral("pbkdf2-sha256$01$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=")},
        {"negative iterations", QStringLiteral("pbkdf2-sha256$-1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=")},
        {"too many iterations",
         QStringLiteral("pbkdf2-sha256$999999999$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=")},
        {"no salt", QStringLiteral("pbkdf2-sha256$1$$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=")},
        {"bad base64", QStringLiteral("pbkdf2-sha256$1$c2F*dA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=")},
        {"short digest", QStringLiteral("pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2Bfl=")},
        {"extra field", good + QStringLiteral("$x")},
        {"trailing blank", good + QStringLiteral(" ")},
        {"digest changed", QStringLiteral("pbkdf2-sha256$1$c2FsdA==$WawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLw=")},
    };
    for (const Case& c : cases) {
        // Tries the password that fits the unaltered hash, then the stored text typed in as the
        // password. The second would succeed if the two were ever compared directly.
        EXPECT_FALSE(verifyPassword(QStringLiteral("passwd"), c.stored)) << c.why;
        EXPECT_FALSE(verifyPassword(c.stored, c.stored)) << c.why;
        // QByteArray makes this compare the characters and not the pointers. The row left out has
        // a correct form, so isPasswordHash accepts it and only verifying can tell that it is
        // wrong.
        if (QByteArray(c.why) != "digest changed") EXPECT_FALSE(isPasswordHash(c.stored)) << c.why;
    }
    // Index 12 is the last of the thirteen rows. A row added before it shifts the index.
    EXPECT_TRUE(isPasswordHash(cases[12].stored));  // well formed, wrong digest
}

TEST(PasswordHash, OlderHashesAskForARehash)
{
    // The 1000 iterations of kFast are fewer than the default, so the hash is due for renewal.
    EXPECT_TRUE(passwordNeedsRehash(hashPassword(QStringLiteral("x"), kFast)));
    // A text that is no hash does not ask for a new one, so false here does not mean that the
    // stored text is a good hash.
    EXPECT_FALSE(passwordNeedsRehash(QStringLiteral("x")));
    const QString current = hashPassword(QStringLiteral("x"));
    EXPECT_FALSE(passwordNeedsRehash(current));
    EXPECT_TRUE(verifyPassword(QStringLiteral("x"), current));
}

TEST(PasswordHash, RefusesIterationCountsOutsideTheRange)
{
    // A count of 0, or one above the maximum, must throw and not be moved quietly to the nearest
    // accepted value.
    EXPECT_THROW(hashPassword(QStringLiteral("x"), 0), Error);
    EXPECT_THROW(hashPassword(QStringLiteral("x"), kPasswordMaxIterations + 1), Error);
}
