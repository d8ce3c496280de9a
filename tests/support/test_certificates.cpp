/*
 * Builds certificates, keys and PKCS#12 files for the tests with OpenSSL. issue() makes a key and
 * a signed certificate from a Request, keep() turns the pair into PEM text, a PKCS#12 container
 * and files, and make() does so for the certificates under two authorities. testPki() runs make()
 * once and holds the result for the program's life. makeCompanyCertificate() signs with the first
 * of those authorities, while makeClientCertificate() creates a new one at each call. Failures
 * detected along the way throw std::runtime_error.
 */
#include "test_certificates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace fiscal::test {
namespace {

// ERR_get_error() takes the oldest error off OpenSSL's queue, so the text names the first recorded
// cause.
[[noreturn]] void fail(const char* what)
{
    char detail[256] = "";
    ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
    throw std::runtime_error(std::string("test certificates: ") + what + ": " + detail);
}

// Owns both pointers, so it is passed by reference or unique_ptr: a copy would free them twice.
// The free functions accept null, so a half-filled one can be destroyed.
struct Issued {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~Issued()
    {
        EVP_PKEY_free(key);
        X509_free(cert);
    }
};

// Filled by position in the functions below, so the order of the fields matters.
struct Request {
    QString commonName;
    long serial = 1;
    QDateTime notBefore;
    QDateTime notAfter;
    bool authority = false;
    QString subjectAltName;  // in OpenSSL's configuration syntax
    // Null leaves the extension out.
    const char* extendedKeyUsage = nullptr;
};

// The context carries issuer and subject because values such as "hash" and "keyid:always" are
// computed from those certificates, not from the text.
void addExtension(X509* cert, X509* issuer, int nid, const QString& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    const QByteArray text = value.toUtf8();
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, text.constData());
    // X509_add_ext() adds a copy at the end (-1), so the extension made here is still ours to
    // free.
    if (!ext || !X509_add_ext(cert, ext, -1)) fail("extension");
    X509_EXTENSION_free(ext);
}

// Takes seconds since the epoch, so the time zone of the QDateTime makes no difference.
void setTime(ASN1_TIME* field, const QDateTime& when)
{
    if (!ASN1_TIME_set(field, static_cast<time_t>(when.toSecsSinceEpoch()))) fail("time");
}

// A new RSA key and its certificate, signed by the issuer (itself when none).
std::unique_ptr<Issued> issue(const Request& request, const Issued* issuer)
{
    // Held by unique_ptr from the start, so that an exception from fail() further down frees key
    // and certificate.
    auto made = std::make_unique<Issued>();
    made->key = EVP_RSA_gen(2048);
    made->cert = X509_new();
    if (!made->key || !made->cert) fail("key");
    X509* cert = made->cert;
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), request.serial);
    setTime(X509_getm_notBefore(cert), request.notBefore);
    setTime(X509_getm_notAfter(cert), request.notAfter);
    // Points into the certificate, so the entries added below need no call to set the subject.
    X509_NAME* name = X509_get_subject_name(cert);
    const QByteArray cn = request.commonName.toUtf8();
    // The first -1 lets OpenSSL measure the text, the second appends the entry, and 0 gives it a
    // level of its own in the name.
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("ICP-Brasil"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()),
                               -1, -1, 0);
    // Without an issuer the certificate signs itself. Its subject must be complete by now, as the
    // next line copies it into the issuer field.
    X509* signer = issuer ? issuer->cert : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    // Must come before the extensions: the subject key identifier is a hash of this key.
    X509_set_pubkey(cert, made->key);
    addExtension(cert, signer, NID_basic_constraints,
                 request.authority ? QStringLiteral("critical,CA:TRUE") : QStringLiteral("critical,CA:FALSE"));
    addExtension(cert, signer, NID_key_usage,
                 request.authority ? QStringLiteral("critical,keyCertSign,cRLSign")
                                   : QStringLiteral("critical,digitalSignature,nonRepudiation,keyEncipherment"));
    addExtension(cert, signer, NID_subject_key_identifier, QStringLiteral("hash"));
    // Copies the issuer's subject key identifier, which each certificate made here carries. A
    // self-signed one goes without.
    if (issuer) addExtension(cert, signer, NID_authority_key_identifier, QStringLiteral("keyid:always"));
    if (request.extendedKeyUsage)
        addExtension(cert, signer, NID_ext_key_usage, QString::fromLatin1(request.extendedKeyUsage));
    if (!request.subjectAltName.isEmpty())
        addExtension(cert, signer, NID_subject_alt_name, request.subjectAltName);
    // Comes last, as the signature covers all the fields and extensions set above. X509_sign()
    // returns the signature's size, or 0 on failure.
    if (!X509_sign(cert, issuer ? issuer->key : made->key, EVP_sha256())) fail("sign");
    return made;
}

// Takes over the BIO and frees it. The data pointer leads into the BIO's own buffer, so the bytes
// are copied first.
QByteArray fromBio(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray result(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return result;
}

QByteArray certificatePem(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    return fromBio(bio);
}

// The null cipher writes the key unencrypted.
QByteArray keyPem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    return fromBio(bio);
}

// The encryption of the file: OpenSSL's current default, or what older
// issuers of A1 certificates still write (RC2-40 for the certificates, 3DES
// for the key), made in a library context of its own so that the program's
// context does not get the legacy algorithms from the kit.
enum class Encryption { Current, Legacy };

QByteArray pkcs12(const Issued& issued, const Issued& ca, const QString& friendlyName, Encryption encryption)
{
    STACK_OF(X509)* chain = sk_X509_new_null();
    sk_X509_push(chain, ca.cert);
    const QByteArray name = friendlyName.toUtf8();
    PKCS12* p12 = nullptr;
    if (encryption == Encryption::Current) {
        // The zeros leave algorithms and iteration counts to the library's defaults.
        p12 = PKCS12_create(kTestPkcs12Password, name.constData(), issued.key, issued.cert, chain, 0, 0, 0, 0, 0);
    } else {
        OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
        OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
        // Has to be loaded by name: once a provider is loaded explicitly into a context, the
        // default one no longer comes by itself, and 3DES and SHA-1 are found there, while RC2 is
        // in the legacy one.
        OSSL_PROVIDER* standard = OSSL_PROVIDER_load(context, "default");
        // If either provider is missing, p12 stays null and fail() reports it below, after the
        // context has been freed.
        if (legacy && standard)
            p12 = PKCS12_create_ex(kTestPkcs12Password, name.constData(), issued.key, issued.cert, chain,
                                   NID_pbe_WithSHA1And3_Key_TripleDES_CBC, NID_pbe_WithSHA1And40BitRC2_CBC, 0, 0, 0,
                                   context, nullptr);
        if (legacy) OSSL_PROVIDER_unload(legacy);
        if (standard) OSSL_PROVIDER_unload(standard);
        OSSL_LIB_CTX_free(context);
    }
    // Frees the stack alone; the certificate in it still belongs to ca.
    sk_X509_free(chain);
    if (!p12) fail("pkcs12");
    BIO* bio = BIO_new(BIO_s_mem());
    i2d_PKCS12_bio(bio, p12);
    PKCS12_free(p12);
    return fromBio(bio);
}

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    // Throws directly, since fail() would add an OpenSSL error that has nothing to do with the
    // file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("test certificates: cannot write " + path.toStdString());
    return path;
}

// Gives the name in RFC 2253 order, last entry first, as in "CN=AC Teste Zoltu,O=ICP-Brasil,C=BR".
// Clearing ASN1_STRFLGS_ESC_MSB keeps accented letters as UTF-8 instead of backslash escapes.
QString issuerText(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(bio, X509_get_issuer_name(cert), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    return QString::fromUtf8(fromBio(bio));
}

// The cnpj is the caller's statement of what a reader should find; it is not taken from the
// certificate. The stem names the three files, and files of the same name are overwritten.
TestCertificate keep(const Issued& issued, const Issued& ca, const Request& request, const QString& cnpj,
                     const QString& folder, const QString& stem, Encryption encryption = Encryption::Current)
{
    TestCertificate result;
    result.certificatePem = certificatePem(issued.cert);
    result.keyPem = keyPem(issued.key);
    result.pkcs12 = pkcs12(issued, ca, request.commonName, encryption);
    result.certificateFile = writeFile(folder, stem + QStringLiteral(".crt"), result.certificatePem);
    result.keyFile = writeFile(folder, stem + QStringLiteral(".key"), result.keyPem);
    result.pkcs12File = writeFile(folder, stem + QStringLiteral(".pfx"), result.pkcs12);
    result.commonName = request.commonName;
    result.cnpj = cnpj;
    // Upper-case hexadecimal without prefix: 0x1A2B3C4D5E becomes "1A2B3C4D5E".
    result.serial = QString::number(request.serial, 16).toUpper();
    result.notAfter = request.notAfter;
    result.issuerName = issuerText(issued.cert);
    return result;
}

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

TestPki make(const QString& folder)
{
    // Cut to whole seconds, as the certificate's time fields hold nothing finer; notAfter then
    // equals what is read back.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    const QDateTime from = now.addDays(-1);
    TestPki pki;

    const Request caRequest{QStringLiteral("AC Teste Zoltu"), 1, from, now.addYears(20), true, {}, nullptr};
    const auto ca = issue(caRequest, nullptr);
    pki.caPem = certificatePem(ca->cert);
    pki.caKeyPem = keyPem(ca->key);
    pki.caFile = writeFile(folder, QStringLiteral("ca.crt"), pki.caPem);

    // A second authority with its own key, so what it signs does not verify against the first.
    const Request otherCaRequest{QStringLiteral("AC Outra Teste"), 1, from, now.addYears(20), true, {}, nullptr};
    const auto otherCa = issue(otherCaRequest, nullptr);
    pki.otherCaPem = certificatePem(otherCa->cert);
    pki.otherCaFile = writeFile(folder, QStringLiteral("other-ca.crt"), pki.otherCaPem);

    const Request serverRequest{QStringLiteral("localhost"), 0x51, from, now.addYears(5), false,
                                QStringLiteral("DNS:localhost,IP:127.0.0.1"), "serverAuth"};
    const auto server = issue(serverRequest, ca.get());
    pki.server = keep(*server, *ca, serverRequest, {}, folder, QStringLiteral("server"));

    // Comes from the same authority as the server above and is within its dates; the name is what
    // does not match localhost.
    const Request otherNameRequest{QStringLiteral("servidor.invalid"), 0x52, from, now.addYears(5), false,
                                   QStringLiteral("DNS:servidor.invalid"), "serverAuth"};
    const auto otherName = issue(otherNameRequest, ca.get());
    pki.otherNameServer = keep(*otherName, *ca, otherNameRequest, {}, folder, QStringLiteral("server-other-name"));
    // The same request as the first server, so name, serial and dates agree; key and issuer
    // differ.
    const auto otherCaServer = issue(serverRequest, otherCa.get());
    pki.otherCaServer = keep(*otherCaServer, *otherCa, serverRequest, {}, folder, QStringLiteral("server-other-ca"));

    // The CNPJ of the otherName wins over the one after ":" in the CN.
    const Request clientRequest{QStringLiteral("EMPRESA TESTE LTDA:11222333000181"), 0x1A2B3C4D5E, from,
                                utc(2045, 12, 31, 23, 59, 59), false,
                                QStringLiteral("otherName:2.16.76.1.3.3;OCTETSTRING:12345678000195"),
                                "clientAuth,emailProtection"};
    const auto client = issue(clientRequest, ca.get());
    pki.client = keep(*client, *ca, clientRequest, QStringLiteral("12345678000195"), folder, QStringLiteral("client"));
    // The same certificate and key as client; only the encryption of the .pfx differs.
    pki.legacyClient = keep(*client, *ca, clientRequest, QStringLiteral("12345678000195"), folder,
                            QStringLiteral("client-legacy"), Encryption::Legacy);

    // Both dates lie in the past while the issuer is the first authority, so the expiry can be
    // tested by itself.
    const Request expiredRequest{QStringLiteral("EMPRESA VENCIDA LTDA"), 0x7E, utc(2020, 7, 1),
                                 utc(2021, 6, 30, 23, 59, 59), false, {}, "clientAuth"};
    const auto expired = issue(expiredRequest, ca.get());
    pki.expiredClient = keep(*expired, *ca, expiredRequest, {}, folder, QStringLiteral("expired"));

    // Has no subjectAltName, so the CNPJ stands only after the ":" in the common name.
    const Request otherRequest{QStringLiteral("OUTRA EMPRESA LTDA:98765432000110"), 0x2024, from, now.addYears(3),
                               false, {}, "clientAuth"};
    const auto other = issue(otherRequest, otherCa.get());
    pki.otherCaClient =
        keep(*other, *otherCa, otherRequest, QStringLiteral("98765432000110"), folder, QStringLiteral("other"));
    return pki;
}

}  // namespace

// Each call makes a new authority, so the result does not verify against testPki().caPem although
// the issuer's name is the same. The authority's certificate goes out only inside the PKCS#12
// data, and its key is not kept.
TestCertificate makeClientCertificate(const QString& name, const QString& cnpj, long serial,
                                      const QDateTime& notAfter, const QString& folder)
{
    const QDateTime from = QDateTime::currentDateTimeUtc().addDays(-1);
    // Begins a day before the certificate it signs, so the authority is already valid at the start
    // of that certificate.
    const Request caRequest{QStringLiteral("AC Teste Zoltu"), 1, from.addDays(-1), from.addYears(20), true, {}, nullptr};
    const auto ca = issue(caRequest, nullptr);
    // An empty cnpj leaves the bare name without ":"; no otherName is added in either case.
    const Request request{cnpj.isEmpty() ? name : name + QLatin1Char(':') + cnpj, serial, from, notAfter, false, {},
                          "clientAuth"};
    const auto issued = issue(request, ca.get());
    // The serial goes into the file name in hexadecimal, 31 giving "client-1f", so two serials can
    // share a folder.
    return keep(*issued, *ca, request, cnpj, folder, QStringLiteral("client-%1").arg(serial, 0, 16));
}

// Signs with the first authority of testPki(), read back from its PEM text, so the result verifies
// against caPem.
TestCertificate makeCompanyCertificate(const QString& name, const QString& cnpj, long serial, const QString& folder)
{
    const TestPki& pki = testPki();
    Issued ca;
    // The BIO reads straight from the PEM bytes without a copy; they belong to the static TestPki
    // and outlast it.
    BIO* certBio = BIO_new_mem_buf(pki.caPem.constData(), static_cast<int>(pki.caPem.size()));
    ca.cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    BIO_free(certBio);
    BIO* keyBio = BIO_new_mem_buf(pki.caKeyPem.constData(), static_cast<int>(pki.caKeyPem.size()));
    ca.key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(keyBio);
    if (!ca.cert || !ca.key) throw std::runtime_error("test certificates: the test CA did not load");
    const QDateTime from = QDateTime::currentDateTimeUtc().addDays(-1);
    // The CNPJ stands both in the common name and in the otherName, so either way of reading it
    // gives the same number.
    const Request request{name + QLatin1Char(':') + cnpj, serial, from, from.addYears(2), false,
                          QStringLiteral("otherName:2.16.76.1.3.3;OCTETSTRING:") + cnpj, "clientAuth"};
    const auto issued = issue(request, &ca);
    return keep(*issued, ca, request, cnpj, folder, QStringLiteral("company-%1").arg(serial, 0, 16));
}

const TestPki& testPki()
{
    // The folder lives as long as the test program.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/fiscal-pki-XXXXXX"));
    // Needs the folder, hence its place after it. The lambda runs at the first call only; if it
    // throws, pki stays unset and the next call runs it again.
    static const TestPki pki = [] {
        if (!folder.isValid()) throw std::runtime_error("test certificates: no temporary folder");
        return make(folder.path());
    }();
    return pki;
}

}  // namespace fiscal::test
