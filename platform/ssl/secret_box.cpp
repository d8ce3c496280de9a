#include "ssl/secret_box.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fiscal::ssl {
namespace {

const QByteArray kPrefix = QByteArrayLiteral("aes256gcm$");
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

class Key {
public:
    Key() : bytes_(kSecretKeyBytes, '\0') {}
    ~Key() { OPENSSL_cleanse(bytes_.data(), static_cast<size_t>(bytes_.size())); }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(bytes_.data()); }

private:
    QByteArray bytes_;
};

Error keyError(const QString& path)
{
    return Error(QStringLiteral("Não foi possível ler a chave de criptografia [%1].").arg(path));
}

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads the key; false when the file does not exist. A file that exists but
// is not a key of ours is an error, never replaced: the secrets stored with
// it would be lost. The name is never followed as a link, nor opened when it
// is a device or a pipe: a link planted in its place would make us read, and
// tighten the mode of, a file elsewhere.
bool readKey(const QString& path, Key& key)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        if (errno == ELOOP)
            throw Error(QStringLiteral("A chave de criptografia [%1] é um link simbólico e não é seguida: "
                                       "ponha no lugar dele o próprio arquivo da chave.")
                            .arg(path));
        throw keyError(path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw Error(QStringLiteral("A chave de criptografia [%1] não é um arquivo comum.").arg(path));
    }
    bool ok = st.st_size == kSecretKeyBytes;
    // Only the owner may read it: a copy of our own key that lost its mode
    // is closed again, but never a file of another user or one that is also
    // reachable under another name.
    if (ok && (st.st_mode & 077) != 0 && st.st_uid == ::geteuid() && st.st_nlink == 1)
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    size_t got = 0;
    while (ok && got < static_cast<size_t>(kSecretKeyBytes)) {
        const ssize_t n = ::read(fd, key.data() + got, static_cast<size_t>(kSecretKeyBytes) - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok) throw keyError(path);
    return true;
}

// Creates the key file whole or not at all: the key is written to a private
// temporary file that is then linked under the final name, which fails when
// another process got there first (its key is read instead).
void loadOrCreateKey(const QString& path, Key& key)
{
    if (readKey(path, key)) return;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) throw keyError(path);
    QByteArray tmpl = QFile::encodeName(info.absolutePath() + QStringLiteral("/.fiscal-key-XXXXXX"));
    const mode_t old = ::umask(077);
    const int fd = ::mkstemp(tmpl.data());
    ::umask(old);
    if (fd < 0) throw keyError(path);
    Key fresh;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && RAND_bytes(fresh.data(), kSecretKeyBytes) == 1 &&
              writeAll(fd, fresh.data(), static_cast<size_t>(kSecretKeyBytes)) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    const QByteArray native = QFile::encodeName(path);
    int linked = ok ? ::link(tmpl.constData(), native.constData()) : -1;
    const int linkErrno = errno;
    ::unlink(tmpl.constData());
    if (!ok || (linked != 0 && linkErrno != EEXIST)) throw keyError(path);
    if (!readKey(path, key)) throw keyError(path);
}

Error openError()
{
    return Error(QStringLiteral("Não foi possível decifrar a senha guardada: a chave de criptografia não "
                                "confere ou o texto foi alterado."));
}

}  // namespace

QString secretKeyPath(const QString& settingsFolder)
{
    return QDir(settingsFolder).filePath(QStringLiteral("fiscal.key"));
}

int encryptedSecretLength(int secretBytes)
{
    const int raw = kNonceBytes + secretBytes + kTagBytes;
    return static_cast<int>(kPrefix.size()) + (raw + 2) / 3 * 4;
}

QString encryptSecret(const QString& secret, const QString& keyFile)
{
    Key key;
    loadOrCreateKey(keyFile, key);
    QByteArray plain = secret.toUtf8();
    QByteArray out(kNonceBytes + plain.size() + kTagBytes, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    auto* cipher = nonce + kNonceBytes;
    auto* tag = cipher + plain.size();
    CipherCtx c;
    int len = 0;
    bool ok = c.ctx && RAND_bytes(nonce, kNonceBytes) == 1 &&
              EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce) == 1 &&
              EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kPrefix.constData()),
                                static_cast<int>(kPrefix.size())) == 1 &&
              EVP_EncryptUpdate(c.ctx, cipher, &len, reinterpret_cast<const unsigned char*>(plain.constData()),
                                static_cast<int>(plain.size())) == 1 &&
              EVP_EncryptFinal_ex(c.ctx, cipher + len, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
    OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
    if (!ok) throw Error(QStringLiteral("Não foi possível cifrar a senha."));
    return QString::fromLatin1(kPrefix + out.toBase64());
}

bool isEncryptedSecret(const QString& text)
{
    // The prefix alone decides: a stored value whose body was damaged must
    // fail to open, never pass for a password typed in the clear.
    return text.startsWith(QLatin1String(kPrefix));
}

QString decryptSecret(const QString& encrypted, const QString& keyFile)
{
    const QByteArray latin = encrypted.toLatin1();
    if (QString::fromLatin1(latin) != encrypted || !latin.startsWith(kPrefix)) throw openError();
    auto decoded = QByteArray::fromBase64Encoding(latin.mid(kPrefix.size()), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || (*decoded).size() < kNonceBytes + kTagBytes) throw openError();
    Key key;
    if (!readKey(keyFile, key)) throw keyError(keyFile);
    const QByteArray raw = *decoded;
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
    const auto* cipher = nonce + kNonceBytes;
    const int cipherLen = static_cast<int>(raw.size()) - kNonceBytes - kTagBytes;
    QByteArray tag = raw.right(kTagBytes);
    QByteArray plain(cipherLen, '\0');
    CipherCtx c;
    int len = 0;
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce) == 1 &&
              EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(kPrefix.constData()),
                                static_cast<int>(kPrefix.size())) == 1 &&
              EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, cipher, cipherLen) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
        throw openError();
    }
    const QString result = QString::fromUtf8(plain);
    OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
    return result;
}

}  // namespace fiscal::ssl
