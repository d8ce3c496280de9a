/*
 * Opens PKCS#12 containers with OpenSSL and answers questions about the certificate inside. Both
 * loaders end in fromPkcs12, which checks the size and structure, then the password against the
 * MAC, then decrypts, and last matches the key to the certificate. The result is one Impl, shared
 * by the copies of the returned Certificate; the accessors below read it and throw Error when
 * there is none. OpenSSL's error queue is cleared on the loading paths so that a stale entry
 * doesn't confuse later OpenSSL calls on the same thread.
 */
#include "ssl/certificate.h"

#include "text/arquivo_comum.h"

#include <QFile>
#include <QTimeZone>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace fiscal::ssl {

// Owns the three OpenSSL objects. They start as null because PKCS12_parse fills them and the free
// functions accept null, so a half-filled Impl is destroyed correctly. Hold it only through
// shared_ptr: a copied Impl would free the same pointers twice.
struct Certificate::Impl {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;

    ~Impl()
    {
        EVP_PKEY_free(key);
        X509_free(cert);
        // Frees each certificate and then the stack itself; sk_X509_free would release the stack
        // alone.
        sk_X509_pop_free(chain, X509_free);
    }
};

namespace {

// The biggest certificate file read: an A1 file is a few kilobytes.
constexpr qint64 kMaxPkcs12Bytes = 1024 * 1024;

// The password's bytes, wiped when they go out of scope.
class WipedBytes {
public:
    explicit WipedBytes(const QString& text) : bytes_(text.toUtf8()) {}
    // OPENSSL_cleanse rather than memset, which a compiler may drop when the buffer is about to be
    // freed.
    ~WipedBytes() { OPENSSL_cleanse(bytes_.data(), static_cast<std::size_t>(bytes_.size())); }
    // No copies: a QByteArray shares its buffer, so with two owners data() would detach and the
    // destructor would wipe a fresh duplicate instead of the original bytes.
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    const char* data() { return bytes_.data(); }

private:
    QByteArray bytes_;
};

QString nameText(const X509_NAME* name)
{
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) return {};
    // Taking ESC_MSB out of the RFC 2253 flags leaves accented letters as UTF-8: "José" stays as
    // it is instead of becoming "Jos\C3\A9".
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The text is copied out here because data points into the BIO's own memory, which goes with
    // BIO_free.
    QString result = QString::fromUtf8(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return result;
}

QString asn1Text(const ASN1_STRING* value)
{
    unsigned char* utf8 = nullptr;
    // Converts whichever ASN.1 string type the issuer used. A negative size means no buffer was
    // allocated, so the early return has nothing to free.
    const int size = ASN1_STRING_to_UTF8(&utf8, value);
    if (size < 0) return {};
    QString result = QString::fromUtf8(reinterpret_cast<const char*>(utf8), size);
    OPENSSL_free(utf8);
    return result;
}

QDateTime asn1Time(const ASN1_TIME* time)
{
    std::tm tm{};
    // The null test must come first: ASN1_TIME_to_tm takes a null time to mean the current moment,
    // which would pass for a real date.
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return {};
    // A tm counts years from 1900 and months from zero: tm_year 124 with tm_mon 0 is January 2024.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC);
}

// Checks the form only, fourteen digits and no punctuation: "12345678000195" passes,
// "12.345.678/0001-95" does not. The check digits are not computed.
bool isCnpj(const QString& text)
{
    if (text.size() != 14) return false;
    for (const QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

// ICP-Brasil's otherName for the company's CNPJ.
constexpr const char* kCnpjOid = "2.16.76.1.3.3";

QString cnpjFromAltNames(X509* cert)
{
    // Returns a decoded copy that must be freed with GENERAL_NAMES_free, or null when the
    // extension is absent or cannot be decoded.
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (!names) return {};
    QString result;
    for (int i = 0; i < sk_GENERAL_NAME_num(names) && result.isEmpty(); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        if (name->type != GEN_OTHERNAME) continue;
        char oid[64];
        // The final 1 asks for the dotted number even if OpenSSL has a name for the OID, so the
        // comparison below works on digits alone.
        OBJ_obj2txt(oid, sizeof oid, name->d.otherName->type_id, 1);
        if (qstrcmp(oid, kCnpjOid) != 0) continue;
        const ASN1_TYPE* value = name->d.otherName->value;
        // Issuers write it as an OCTET STRING or as one of the text types.
        if (value && value->type != V_ASN1_BOOLEAN && value->type != V_ASN1_NULL &&
            value->type != V_ASN1_OBJECT) {
            // ASN1_TYPE is a union, and the types excluded above do not keep an ASN1_STRING in it.
            // The length is passed on because the bytes need not end in a zero.
            const ASN1_STRING* text = value->value.asn1_string;
            const QString digits = QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                                                       ASN1_STRING_length(text))
                                       .trimmed();
            // Anything that is not a CNPJ leaves result empty, so the loop goes on to the next
            // alternative name.
            if (isCnpj(digits)) result = digits;
        }
    }
    GENERAL_NAMES_free(names);
    return result;
}

// Many A1 files are still encrypted with RC2-40 and 3DES, which OpenSSL 3
// keeps in its legacy provider. It is loaded (with the default one, which
// an explicit load would otherwise leave out) the first time a file needs it,
// and stays for the process.
bool loadLegacyAlgorithms()
{
    // The static initializer runs once, even with several threads calling, and its outcome is
    // kept: a failed load is not tried again.
    static const bool loaded = [] {
        OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
        return standard && legacy;
    }();
    return loaded;
}

QByteArray der(X509* cert)
{
    unsigned char* out = nullptr;
    // With out null, i2d_X509 allocates the buffer itself, hence the OPENSSL_free after the copy.
    const int size = i2d_X509(cert, &out);
    if (size <= 0) return {};
    QByteArray result(reinterpret_cast<const char*>(out), size);
    OPENSSL_free(out);
    return result;
}

}  // namespace

Certificate Certificate::fromPkcs12File(const QString& path, const QString& password)
{
    QByteArray bytes;
    try {
        // A certificate is a few kilobytes: anything larger than the limit
        // is no certificate either.
        bytes = text::lerArquivoComum(path, kMaxPkcs12Bytes, path);
    } catch (const text::ErroArquivoComum& e) {
        throw Error(e.message());
    }
    try {
        // Only decoding errors get the path appended here; a read error leaves above with the
        // reader's own message.
        return fromPkcs12(bytes, password);
    } catch (const Error& e) {
        throw Error(QStringLiteral("%1 (arquivo \"%2\")").arg(e.message(), path));
    }
}

Certificate Certificate::fromPkcs12(const QByteArray& bytes, const QString& password)
{
    WipedBytes pass(password);
    ERR_clear_error();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    // d2i_PKCS12 moves the pointer it is given, so it works on the local data. The size is tested
    // again because callers may pass bytes that never went through fromPkcs12File.
    PKCS12* p12 = bytes.size() <= kMaxPkcs12Bytes ? d2i_PKCS12(nullptr, &data, bytes.size()) : nullptr;
    if (!p12) {
        ERR_clear_error();
        throw Error(QStringLiteral("O arquivo não é um certificado PKCS#12 válido."));
    }
    // Testing the MAC before parsing lets a wrong password be told apart from a damaged file. The
    // length -1 makes OpenSSL take the password up to its terminating zero. A container without a
    // MAC goes straight to the parse.
    if (PKCS12_mac_present(p12) && !PKCS12_verify_mac(p12, pass.data(), -1)) {
        PKCS12_free(p12);
        ERR_clear_error();
        throw Error(QStringLiteral("Senha do certificado inválida."));
    }
    auto impl = std::make_shared<Impl>();
    int parsed = PKCS12_parse(p12, pass.data(), &impl->key, &impl->cert, &impl->chain);
    // Any failure of the first parse leads here, as it may only mean that an algorithm is not
    // loaded yet. The new Impl makes the second attempt start from null pointers.
    if (parsed != 1 && loadLegacyAlgorithms()) {
        impl = std::make_shared<Impl>();
        parsed = PKCS12_parse(p12, pass.data(), &impl->key, &impl->cert, &impl->chain);
    }
    // Released before the checks below, so none of their throws can leak it; impl frees its own
    // contents.
    PKCS12_free(p12);
    ERR_clear_error();
    if (parsed != 1) throw Error(QStringLiteral("O certificado PKCS#12 está danificado ou a senha é inválida."));
    // A parse can succeed on a container that lacks the key or the certificate, leaving that
    // pointer null.
    if (!impl->key || !impl->cert)
        throw Error(QStringLiteral("O certificado PKCS#12 não contém a chave privada com o seu certificado."));
    if (X509_check_private_key(impl->cert, impl->key) != 1) {
        ERR_clear_error();
        throw Error(QStringLiteral("A chave privada do PKCS#12 não corresponde ao seu certificado."));
    }
    Certificate result;
    result.impl_ = std::move(impl);
    return result;
}

namespace {
[[noreturn]] void noCertificate() { throw Error(QStringLiteral("Nenhum certificado foi carregado.")); }
}  // namespace

QString Certificate::subjectName() const
{
    if (!impl_) noCertificate();
    return nameText(X509_get_subject_name(impl_->cert));
}

QString Certificate::issuerName() const
{
    if (!impl_) noCertificate();
    return nameText(X509_get_issuer_name(impl_->cert));
}

QString Certificate::commonName() const
{
    if (!impl_) noCertificate();
    const X509_NAME* subject = X509_get_subject_name(impl_->cert);
    // The search starts before the first entry (-1), so with several CNs the first in the encoded
    // subject is used.
    const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (at < 0) return {};
    return asn1Text(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
}

QString Certificate::serialNumber() const
{
    if (!impl_) noCertificate();
    // Goes through a BIGNUM because a serial number can be far longer than a 64-bit integer.
    BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(impl_->cert), nullptr);
    if (!number) return {};
    char* hex = BN_bn2hex(number);
    QString result = QString::fromLatin1(hex);
    OPENSSL_free(hex);
    BN_free(number);
    return result;
}

QDateTime Certificate::notBefore() const
{
    if (!impl_) noCertificate();
    return asn1Time(X509_get0_notBefore(impl_->cert));
}

QDateTime Certificate::notAfter() const
{
    if (!impl_) noCertificate();
    return asn1Time(X509_get0_notAfter(impl_->cert));
}

QString Certificate::cnpj() const
{
    if (!impl_) noCertificate();
    if (QString fromAltNames = cnpjFromAltNames(impl_->cert); !fromAltNames.isEmpty()) return fromAltNames;
    const QString cn = commonName();
    // The last colon counts, so a colon inside the company name does no harm: "A:B:12345678000195"
    // gives "12345678000195". A suffix of another length, such as an eleven-digit number, gives an
    // empty result.
    const qsizetype colon = cn.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) return {};
    const QString digits = cn.mid(colon + 1).trimmed();
    return isCnpj(digits) ? digits : QString();
}

// Both limits are inclusive: a moment equal to the start or to the expiry passes. A null
// certificate throws from notBefore.
void Certificate::checkExpiry(const QDateTime& now) const
{
    const QDateTime start = notBefore();
    if (start > now)
        throw Error(QStringLiteral("O Certificado ainda não é válido: vale a partir de %1")
                        .arg(start.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
    const QDateTime expiry = notAfter();
    if (expiry < now)
        throw Error(QStringLiteral("Data de Validade do Certificado já expirou: %1")
                        .arg(expiry.date().toString(QStringLiteral("dd/MM/yyyy"))));
}

QByteArray Certificate::certificateDer() const
{
    if (!impl_) noCertificate();
    return der(impl_->cert);
}

QList<QByteArray> Certificate::chainDer() const
{
    if (!impl_) noCertificate();
    QList<QByteArray> result;
    // A container without extra certificates leaves chain null; sk_X509_num then returns -1 and
    // the list stays empty.
    for (int i = 0; i < sk_X509_num(impl_->chain); ++i) result.append(der(sk_X509_value(impl_->chain, i)));
    return result;
}

// The pointer is borrowed and lives as long as some copy of this Certificate holds the Impl.
evp_pkey_st* Certificate::privateKey() const
{
    if (!impl_) noCertificate();
    return impl_->key;
}

x509_st* Certificate::x509() const
{
    if (!impl_) noCertificate();
    return impl_->cert;
}

}  // namespace fiscal::ssl
