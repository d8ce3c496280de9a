#include "http/https_client.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <map>
#include <memory>
#include <mutex>

namespace fiscal::http {
namespace {

constexpr int kDefaultTimeoutMs = 60000;
// An answer larger than this is no answer of the services: it is refused
// rather than held in memory.
constexpr qsizetype kMaxAnswerBytes = 64 * 1024 * 1024;

using Kind = Error::Kind;

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Blanks and control characters (the line breaks among them) have no place
// in a URL or a header value: they could split a header or the request line.
bool hasBlankOrControl(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c.isSpace() || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

bool hasLineBreakOrControl(const QString& text)
{
    for (const QChar c : text) {
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7f ||
            c.category() == QChar::Other_Control || c == QChar(0x2028) || c == QChar(0x2029))
            return true;
    }
    return false;
}

QString printable(const QString& text)
{
    QString shown = text;
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) c = QLatin1Char('?');
    }
    return shown;
}

// The host and port of an https URL, without the user and password.
QString hostOf(const QString& url)
{
    QString rest = url.mid(8);
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0) rest.truncate(end);
    return rest.mid(rest.lastIndexOf(QLatin1Char('@')) + 1);
}

// The host alone, without its port.
QString nameOf(const QString& host)
{
    if (host.startsWith(QLatin1Char('['))) return host.left(host.indexOf(QLatin1Char(']')) + 1);
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? host : host.left(colon);
}

[[noreturn]] void refuse(const QString& message) { throw Error(Kind::InvalidRequest, message); }

void checkUrl(const QString& url)
{
    if (url.isEmpty()) refuse(QStringLiteral("URL inválida: vazia"));
    const QString shown = QStringLiteral("URL inválida: ") + printable(displayUrl(url));
    if (hasBlankOrControl(url)) refuse(shown);
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) refuse(shown);
    const QString host = hostOf(url);
    if (host.isEmpty() || host.startsWith(QLatin1Char(':'))) refuse(shown);
}

void checkHeaderValue(const QString& value, const QString& what)
{
    if (hasLineBreakOrControl(value)) refuse(what + QStringLiteral(" inválido: contém quebra de linha ou caractere de controle"));
}

QString proxyAddress(const Settings& settings)
{
    const QString host = settings.proxyHost.trimmed();
    if (hasBlankOrControl(host) || host.contains(QLatin1Char('@')) || host.contains(QLatin1Char('/')))
        refuse(QStringLiteral("Proxy inválido: ") + printable(host));
    const QString port = settings.proxyPort.trimmed();
    if (port.isEmpty()) return host;
    bool ok = false;
    const int number = port.toInt(&ok);
    if (!ok || number < 1 || number > 65535) refuse(QStringLiteral("Porta do proxy inválida: ") + printable(port));
    return host + QLatin1Char(':') + QString::number(number);
}

// The configured authorities, read before any connection so that a missing
// file is an error of its own and not a refused server.
// Reading a bundle of authorities costs more than a handshake (the key of
// each certificate is decoded), and the system's holds over a hundred: the
// certificates of a file are kept for the process while its bytes stay the
// same. A file that cannot be read or holds none is refused on every
// request, never kept.
QList<std::shared_ptr<X509>> readAuthorities(const QString& path)
{
    static std::mutex mutex;
    static std::map<QString, std::pair<QByteArray, QList<std::shared_ptr<X509>>>> cache;
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Arquivo de autoridades certificadoras não pôde ser lido: ") + path);
    const QByteArray pem = file.readAll();
    const std::lock_guard<std::mutex> lock(mutex);
    const auto found = cache.find(path);
    if (found != cache.end() && found->second.first == pem) return found->second.second;
    QList<std::shared_ptr<X509>> result;
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) result.append(std::shared_ptr<X509>(cert, X509_free));
    BIO_free(bio);
    ERR_clear_error();
    if (result.isEmpty())
        refuse(QStringLiteral("Arquivo de autoridades certificadoras sem certificado: ") + path);
    cache[path] = {pem, result};
    return result;
}

// The system's bundle, which libcurl would otherwise read again for every
// request; without one, the system's folder of authorities still serves.
QList<std::shared_ptr<X509>> systemAuthorities(CURL* curl)
{
    char* bundle = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &bundle) != CURLE_OK || !bundle || !*bundle) return {};
    try {
        return readAuthorities(QString::fromLocal8Bit(bundle));
    } catch (const Error&) {
        return {};
    }
}

// What the TLS layer receives when libcurl has set up its context: the
// configured authorities beside the system's, and the company's key,
// certificate and chain, all from memory.
struct TlsSetup {
    QList<std::shared_ptr<X509>> authorities;
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    QList<std::shared_ptr<X509>> chain;
};

CURLcode setUpTls(CURL*, void* context, void* data)
{
    auto* ctx = static_cast<SSL_CTX*>(context);
    const auto* setup = static_cast<const TlsSetup*>(data);
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    for (const auto& authority : setup->authorities) X509_STORE_add_cert(store, authority.get());
    CURLcode result = CURLE_OK;
    if (setup->key) {
        if (SSL_CTX_use_certificate(ctx, setup->certificate) != 1 || SSL_CTX_use_PrivateKey(ctx, setup->key) != 1 ||
            SSL_CTX_check_private_key(ctx) != 1)
            result = CURLE_SSL_CERTPROBLEM;
        for (const auto& link : setup->chain) SSL_CTX_add1_chain_cert(ctx, link.get());
    }
    ERR_clear_error();
    return result;
}

size_t collect(char* data, size_t size, size_t count, void* target)
{
    auto* answer = static_cast<QByteArray*>(target);
    const size_t bytes = size * count;
    if (answer->size() + static_cast<qsizetype>(bytes) > kMaxAnswerBytes) return 0;
    answer->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

struct CurlFree {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What a kept connection was made with: the certificate presented, its
// chain and the authorities trusted. A connection made under other ones is
// never used again, so that every request is checked as its own handshake
// would have checked it. The authorities are the same objects while their
// file holds the same bytes (readAuthorities keeps them).
QByteArray identityOf(const TlsSetup& tls)
{
    QByteArray identity;
    if (tls.certificate) {
        unsigned char* der = nullptr;
        const int size = i2d_X509(tls.certificate, &der);
        if (size > 0) identity.append(reinterpret_cast<const char*>(der), size);
        OPENSSL_free(der);
        identity.append('\0');
    }
    for (const auto& link : tls.chain) {
        unsigned char* der = nullptr;
        const int size = i2d_X509(link.get(), &der);
        if (size > 0) identity.append(reinterpret_cast<const char*>(der), size);
        OPENSSL_free(der);
    }
    identity.append('\0');
    for (const auto& authority : tls.authorities) {
        const X509* pointer = authority.get();
        identity.append(reinterpret_cast<const char*>(&pointer), sizeof pointer);
    }
    return identity;
}

bool isUnknownAuthority(long verify)
{
    switch (verify) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return true;
    default:
        return false;
    }
}

// The alerts with which a server turns down the client's certificate, or
// its lack of one, as OpenSSL names them in libcurl's message.
bool serverRefusedClientCertificate(const QString& detail)
{
    static const char* const alerts[] = {
        "alert certificate required", "alert handshake failure", "alert bad certificate",
        "alert unknown ca",           "alert certificate unknown", "alert access denied",
        "alert certificate revoked",  "alert certificate expired", "alert unsupported certificate",
    };
    for (const char* alert : alerts) {
        if (detail.contains(QLatin1String(alert), Qt::CaseInsensitive)) return true;
    }
    return false;
}

[[noreturn]] void fail(CURLcode code, CURL* curl, const char* buffer, const QString& proxy,
                       const QString& url, bool withCertificate)
{
    const QString detail = QString::fromUtf8(buffer[0] ? buffer : curl_easy_strerror(code)).trimmed();
    const QString host = hostOf(url);
    const QString shownUrl = displayUrl(url);
    if (code == CURLE_OPERATION_TIMEDOUT) throw Error(Kind::TimeOut, QStringLiteral("Connection Time Out"));
    if (!proxy.isEmpty()) {
        long connectCode = 0;
        curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        if (connectCode >= 300)
            throw Error(Kind::Proxy, QStringLiteral("O proxy %1 recusou a conexão: código HTTP %2").arg(proxy).arg(connectCode));
    }
    if (!proxy.isEmpty() &&
        (code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_CONNECT || code == CURLE_PROXY)) {
        throw Error(Kind::Proxy, QStringLiteral("Falha ao conectar pelo proxy %1: %2").arg(proxy, detail));
    }
    if (code == CURLE_PEER_FAILED_VERIFICATION) {
        long verify = X509_V_OK;
        curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verify);
        QString reason;
        // libcurl checks the name itself once the chain checked, and then
        // reports no verification code, or the unspecified one.
        const bool nameFailed = verify == X509_V_OK || verify == X509_V_ERR_HOSTNAME_MISMATCH ||
                                verify == X509_V_ERR_IP_ADDRESS_MISMATCH ||
                                (verify == X509_V_ERR_UNSPECIFIED && detail.contains(QLatin1String("name")));
        if (nameFailed)
            reason = QStringLiteral("o certificado não corresponde ao nome %1").arg(nameOf(host));
        else if (isUnknownAuthority(verify))
            reason = QStringLiteral("emitido por autoridade certificadora desconhecida (%1)")
                         .arg(QString::fromUtf8(X509_verify_cert_error_string(verify)));
        else
            reason = QString::fromUtf8(X509_verify_cert_error_string(verify));
        throw Error(Kind::ServerCertificate,
                    QStringLiteral("Certificado do servidor %1 recusado: %2").arg(host, reason));
    }
    if ((code == CURLE_SSL_CONNECT_ERROR || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR) &&
        serverRefusedClientCertificate(detail)) {
        throw Error(Kind::ClientCertificate,
                    withCertificate
                        ? QStringLiteral("O servidor %1 recusou o certificado do cliente: %2").arg(host, detail)
                        : QStringLiteral("O servidor %1 exige o certificado do cliente, e nenhum foi apresentado: %2")
                              .arg(host, detail));
    }
    if (code == CURLE_SSL_CONNECT_ERROR || code == CURLE_SSL_CERTPROBLEM || code == CURLE_SSL_CIPHER)
        throw Error(Kind::Handshake, QStringLiteral("Falha na conexão segura com %1: %2").arg(host, detail));
    if (code == CURLE_WRITE_ERROR)
        throw Error(Kind::Transport, QStringLiteral("Resposta de %1 maior que o permitido").arg(shownUrl));
    throw Error(Kind::Transport, QStringLiteral("Falha na comunicação com %1: %2").arg(shownUrl, detail));
}

}  // namespace

// The libcurl handle of a client and its copies: it keeps the open
// connection between requests.
struct Client::Connection {
    std::mutex mutex;
    std::unique_ptr<CURL, CurlFree> curl;
    QByteArray identity;  // identityOf the setup the connection was made with
};

QString displayUrl(const QString& url)
{
    const qsizetype scheme = url.indexOf(QLatin1String("://"));
    if (scheme < 0) return url;
    const qsizetype start = scheme + 3;
    qsizetype end = url.indexOf(QRegularExpression(QStringLiteral("[/?#]")), start);
    if (end < 0) end = url.size();
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start) return url;
    return url.left(start) + url.mid(at + 1);
}

Client::Client(Settings settings) : settings_(std::move(settings)), connection_(std::make_shared<Connection>())
{
    if (settings_.timeoutMs <= 0) settings_.timeoutMs = kDefaultTimeoutMs;
}

Response Client::send(const Request& request) const
{
    checkUrl(request.url);
    if (request.mimeType.trimmed().isEmpty()) refuse(QStringLiteral("Tipo MIME inválido: vazio"));
    checkHeaderValue(request.mimeType, QStringLiteral("Tipo MIME"));
    checkHeaderValue(request.soapAction, QStringLiteral("SOAPAction"));
    const QString proxy = settings_.proxyHost.trimmed().isEmpty() ? QString() : proxyAddress(settings_);

    TlsSetup tls;
    tls.authorities = readAuthorities(settings_.caFile);
    if (!certificate_.isNull()) {
        tls.key = certificate_.privateKey();
        tls.certificate = certificate_.x509();
        for (const QByteArray& der : certificate_.chainDer()) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
            if (X509* link = d2i_X509(nullptr, &bytes, der.size())) tls.chain.append(std::shared_ptr<X509>(link, X509_free));
        }
    }

    initialiseOnce();
    Connection& connection = *connection_;
    const std::lock_guard<std::mutex> lock(connection.mutex);
    // A reset handle keeps its open connection and forgets every option.
    if (connection.curl)
        curl_easy_reset(connection.curl.get());
    else
        connection.curl.reset(curl_easy_init());
    if (!connection.curl) throw Error(Kind::Transport, QStringLiteral("Falha ao iniciar a comunicação HTTPS"));
    // Without the bundle in memory, libcurl reads its file as it always did.
    const QList<std::shared_ptr<X509>> system = systemAuthorities(connection.curl.get());
    tls.authorities += system;
    const QByteArray identity = identityOf(tls);
    if (!connection.identity.isNull() && connection.identity != identity) {
        connection.curl.reset(curl_easy_init());
        if (!connection.curl) throw Error(Kind::Transport, QStringLiteral("Falha ao iniciar a comunicação HTTPS"));
    }
    connection.identity = identity;
    CURL* c = connection.curl.get();
    // The handle outlives this call: what it points to here is taken back
    // before it goes, and a failed request leaves no connection behind.
    struct Release {
        Connection& connection;
        bool failed = true;
        ~Release()
        {
            if (failed) {
                connection.curl.reset();
                connection.identity.clear();
                return;
            }
            CURL* c = connection.curl.get();
            curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, nullptr);
            curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, nullptr);
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, nullptr);
        }
    } release{connection};
    char buffer[CURL_ERROR_SIZE] = "";
    QByteArray answer;
    const QByteArray url = request.url.toUtf8();

    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, buffer);
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // The certificate goes to the TLS layer through OpenSSL's context, so a
    // libcurl on another TLS library cannot serve.
    if (curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") != CURLE_OK ||
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, setUpTls) != CURLE_OK)
        throw Error(Kind::Transport, QStringLiteral("A biblioteca libcurl instalada não atende HTTPS com OpenSSL"));
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // The server's chain and name are always checked: no setting turns
    // them off.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION,
                     settings_.minimumTls == TlsMinimum::Tls13 ? CURL_SSLVERSION_TLSv1_3 : CURL_SSLVERSION_TLSv1_2);
    // Our authorities go into this request's store only. The system's
    // bundle joins them from memory, read once, instead of from its file.
    curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    if (!system.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
    // A new connection makes its whole handshake, the server's chain
    // checked again, rather than resuming an earlier session.
    curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &tls);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.timeoutMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.timeoutMs));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);

    // Only the configured proxy is used, never one of the environment.
    const QByteArray proxyText = proxy.toUtf8();
    const QByteArray proxyUser = settings_.proxyUser.toUtf8();
    QByteArray proxyPassword = settings_.proxyPassword.toUtf8();
    curl_easy_setopt(c, CURLOPT_PROXY, proxyText.constData());
    curl_easy_setopt(c, CURLOPT_NOPROXY, "");
    if (!proxy.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXYTYPE, CURLPROXY_HTTP);
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    }

    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, (QStringLiteral("Content-Type: ") + request.mimeType).toUtf8().constData());
    if (!request.soapAction.isEmpty())
        headers = curl_slist_append(headers,
                                    (QStringLiteral("SOAPAction: \"") + request.soapAction + QLatin1Char('"')).toUtf8().constData());
    // No "100-continue" round trip before a large body.
    headers = curl_slist_append(headers, "Expect:");
    std::unique_ptr<curl_slist, ListFree> headerList(headers);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

    if (request.body.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }

    const CURLcode code = curl_easy_perform(c);
    proxyPassword.fill('\0');
    if (code != CURLE_OK) fail(code, c, buffer, proxy, request.url, !certificate_.isNull());
    release.failed = false;

    Response response;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        response.contentType = QString::fromUtf8(type);
    response.body = std::move(answer);
    response.url = displayUrl(request.url);
    return response;
}

const Response& requireSoapStatus(const Response& response)
{
    if (response.status < 200 || response.status > 202) {
        throw Error(Kind::Status, QStringLiteral("Requisição recusada pelo servidor: código interno 0, código HTTP %1, URL %2")
                                      .arg(response.status)
                                      .arg(response.url));
    }
    return response;
}

}  // namespace fiscal::http
