/*
 * Turns passwords into self-describing PBKDF2 texts and checks passwords against them. Hashing and
 * verifying share one derivation, and the functions that take a stored text pass it through the
 * same strict parser, so they agree on what counts as a hash. The UTF-8 password and the computed
 * digest are wiped after use.
 */
#include "ssl/password_hash.h"

#include <QByteArray>
#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace fiscal::ssl {
namespace {

// Written into new hashes and required by parse: changing it would make the texts already stored
// unrecognizable.
const QByteArray kScheme = QByteArrayLiteral("pbkdf2-sha256");

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw Error(QStringLiteral("Não foi possível calcular o resumo da senha."));
    return out;
}

bool decodeStrict(const QByteArray& text, QByteArray& out)
{
    if (text.isEmpty()) return false;
    // Without the abort flag Qt skips invalid characters, and a damaged text would decode to other
    // bytes instead of being refused.
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return false;
    out = *result;
    return true;
}

bool parse(const QString& stored, Parsed& parsed)
{
    const QByteArray text = stored.toLatin1();
    // toLatin1 replaces characters it cannot hold, so the round trip exposes them.
    if (stored.isEmpty() || QString::fromLatin1(text) != stored) return false;
    const QList<QByteArray> parts = text.split('$');
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    const QByteArray& iter = parts[1];
    // Nine digits fit an int (at most 999999999), and refusing a leading zero leaves one spelling
    // per count: "0600000" fails.
    if (iter.isEmpty() || iter.size() > 9 || iter.startsWith('0')) return false;
    // Tested by hand because toInt would also take a sign, as in "+600000".
    for (char c : iter)
        if (c < '0' || c > '9') return false;
    bool ok = false;
    const int iterations = iter.toInt(&ok);
    if (!ok || iterations < 1 || iterations > kPasswordMaxIterations) return false;
    if (!decodeStrict(parts[2], parsed.salt)) return false;
    // The exact size matters to verifyPassword, whose comparison reads kPasswordDigestBytes from
    // this digest.
    if (!decodeStrict(parts[3], parsed.digest) || parsed.digest.size() != kPasswordDigestBytes) return false;
    parsed.iterations = iterations;
    return true;
}

// The array must be the only owner of its buffer: data() on a shared one detaches, and only the
// new copy would be wiped.
void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
}

}  // namespace

QString hashPassword(const QString& password, int iterations)
{
    if (iterations < 1 || iterations > kPasswordMaxIterations)
        throw Error(QStringLiteral("Número de iterações do resumo de senha inválido."));
    QByteArray salt(kPasswordSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kPasswordSaltBytes) != 1)
        throw Error(QStringLiteral("Não foi possível gerar o sal da senha."));
    QByteArray utf8 = password.toUtf8();
    QByteArray digest = derive(utf8, salt, iterations, kPasswordDigestBytes);
    wipe(utf8);
    // '$' is not in the base64 alphabet, so splitting gives back exactly four parts. The 16-byte
    // salt takes 24 characters and the 32-byte digest 44.
    const QByteArray text = kScheme + '$' + QByteArray::number(iterations) + '$' + salt.toBase64() + '$' +
                            digest.toBase64();
    wipe(digest);
    return QString::fromLatin1(text);
}

bool verifyPassword(const QString& password, const QString& stored)
{
    Parsed parsed;
    // A malformed text returns false before any derivation work; a failure inside derive throws
    // instead.
    if (!parse(stored, parsed)) return false;
    QByteArray utf8 = password.toUtf8();
    QByteArray digest = derive(utf8, parsed.salt, parsed.iterations, kPasswordDigestBytes);
    wipe(utf8);
    const bool equal = CRYPTO_memcmp(digest.constData(), parsed.digest.constData(),
                                     static_cast<size_t>(kPasswordDigestBytes)) == 0;
    wipe(digest);
    return equal;
}

bool isPasswordHash(const QString& stored)
{
    Parsed parsed;
    return parse(stored, parsed);
}

bool passwordNeedsRehash(const QString& stored)
{
    Parsed parsed;
    // With the default at 600000, a count of 100000 gives true and 600000 or more gives false.
    // Malformed text also gives false, so this alone does not detect a value that is no hash.
    return parse(stored, parsed) && parsed.iterations < kPasswordIterations;
}

}  // namespace fiscal::ssl
