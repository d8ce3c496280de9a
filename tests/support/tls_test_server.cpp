/*
 * Runs, each on a thread of its own, an HTTPS server that demands a client certificate and a
 * CONNECT proxy that tunnels to loopback ports, both on free ports of 127.0.0.1. Their shared
 * accept loop serves one connection at a time, bounded in time and number. In the server a
 * connection passes through the handshake, readRequest and answerFor, and is then answered whole,
 * cut half way or stalled. Tests set answers and read back requests and refusals from their own
 * thread, under State's mutex. Destroying either object stops its loop and joins the thread before
 * State is freed.
 */
#include "tls_test_server.h"

#include "test_certificates.h"
#include "testsupport.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>

namespace fiscal::test {
namespace {

using Clock = std::chrono::steady_clock;

// Bounds that keep a broken test from leaving the server running.
constexpr auto kMaxStall = std::chrono::seconds(20);
// Bound of one blocking read or write on an accepted socket; without it a silent client would hold
// the only serving thread.
constexpr int kSocketTimeoutSeconds = 5;
// Checked before each read, so a head may pass it by up to one buffer.
constexpr qsizetype kMaxHead = 64 * 1024;
constexpr qsizetype kMaxBody = 16 * 1024 * 1024;

// Reports the oldest entry of this thread's OpenSSL error queue, so call it right after the step
// that failed.
[[noreturn]] void fail(const char* what)
{
    char detail[256] = "";
    ERR_error_string_n(ERR_get_error(), detail, sizeof detail);
    throw std::runtime_error(std::string("TLS test server: ") + what + ": " + detail);
}

// A CannedAnswer with its file already read: the serving thread opens no files, and a missing one
// throws in the test's own call to route() or queue().
struct Prepared {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    CannedAnswer::Way way = CannedAnswer::Way::Answer;
    bool fillEventIds = false;
};

// The Ids of a batch's events, in order, from their evento elements.
QByteArray withEventIds(QByteArray body, const QByteArray& batch)
{
    QList<QByteArray> ids;
    for (qsizetype at = batch.indexOf("<evento Id=\""); at >= 0; at = batch.indexOf("<evento Id=\"", at + 1)) {
        // 12 is the length of the searched text, <evento Id=", so begin is the first character of
        // the Id.
        const qsizetype begin = at + 12;
        const qsizetype end = batch.indexOf('"', begin);
        if (end < 0) break;
        ids.append(batch.mid(begin, end - begin));
    }
    // The first Id replaces @ID_EVENTO_1@, the second @ID_EVENTO_2@. The closing @ keeps number 1
    // from matching inside number 10. Placeholders beyond the number of events stay as they are.
    for (int i = 0; i < ids.size(); ++i) body.replace("@ID_EVENTO_" + QByteArray::number(i + 1) + '@', ids[i]);
    return body;
}

Prepared prepare(const CannedAnswer& answer)
{
    Prepared prepared{answer.status, answer.contentType, {}, answer.way, answer.fillEventIds};
    if (!answer.file.isEmpty()) {
        QFile file(testDataPath(answer.file));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("TLS test server: no canned file " + answer.file.toStdString());
        prepared.body = file.readAll();
    }
    return prepared;
}

// The BIO reads the PEM bytes in place, so they need to live only during this call. The caller
// owns the result and frees it.
X509* readCertificate(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!cert) fail("certificate");
    return cert;
}

// The key must be unencrypted: with no callback given, OpenSSL would ask for a passphrase at the
// terminal. The caller frees the result.
EVP_PKEY* readKey(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key) fail("key");
    return key;
}

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Names compare without regard to case and the first match wins. A missing header and one with an
// empty value both give an empty result.
QByteArray headerValue(const QList<QByteArray>& lines, const QByteArray& name)
{
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) return line.mid(colon + 1).trimmed();
    }
    return {};
}

// False on any failed write, a socket time-out included; the bytes sent before it are not taken
// back.
bool writeAll(SSL* ssl, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const int n = SSL_write(ssl, bytes.constData() + sent, static_cast<int>(bytes.size() - sent));
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

// Lets the peer read what was sent (an alert, an answer) before the socket
// goes: closing with its data unread would reset the connection instead.
void drainAndClose(int fd)
{
    // Ends our direction only: the peer reads up to the end and closes, which the loop sees as a
    // recv of 0. A peer that stays open is dropped after two seconds.
    shutdown(fd, SHUT_WR);
    const auto until = Clock::now() + std::chrono::seconds(2);
    char sink[4096];
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        if (recv(fd, sink, sizeof sink, 0) <= 0) break;
    }
    close(fd);
}

// A listening socket on 127.0.0.1 at a free port.
int listenOnLoopback(int& port)
{
    // Non-blocking, so that an accept cannot hang when a client gives up between the poll and the
    // accept.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("test server: no socket");
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname then writes the chosen port back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Serves the connections one at a time, each with socket time-outs, until
// told to stop or a bound is reached.
template <typename Serve>
void acceptWithinBounds(int listenFd, const std::atomic<bool>& stopping, Serve serve, int lifetimeSeconds = 60,
                        int maxConnections = 100)
{
    // The bounds are checked between connections, so one already being served is not cut off by
    // them.
    const auto end = Clock::now() + std::chrono::seconds(lifetimeSeconds);
    int served = 0;
    while (!stopping && Clock::now() < end && served < maxConnections) {
        pollfd p{listenFd, POLLIN, 0};
        // The 50 ms wait is also how soon an idle loop notices stopping.
        if (poll(&p, 1, 50) <= 0) continue;
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Connections whose handshake later fails count as well.
        ++served;
        // The accepted socket is blocking, unlike the listening one, so these time-outs are what
        // limits its reads and writes.
        timeval timeout{kSocketTimeoutSeconds, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        // serve takes over the descriptor and has to close it on every path.
        serve(fd);
    }
}

}  // namespace

// The serving thread works on this through a plain pointer. The mutex guards the routes, the
// queue, the requests, the refusals and the connection count; the context, port and limits are set
// before the thread starts and only read afterwards.
struct TlsTestServer::State {
    SSL_CTX* ctx = nullptr;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<QByteArray, Prepared> routes;
    std::deque<Prepared> queued;
    QList<ReceivedRequest> requests;
    QStringList refusals;
    int connections = 0;
    int lifetimeSeconds = 60;
    int maxConnections = 100;
    bool keepAlive = false;

    // run() normally has closed the socket and left -1. This covers a constructor that throws
    // before the thread exists; SSL_CTX_free accepts null.
    ~State()
    {
        if (listenFd >= 0) close(listenFd);
        SSL_CTX_free(ctx);
    }

    void run();
    void serve(int fd);
    bool readRequest(SSL* ssl, ReceivedRequest& request);
    bool awaitNextRequest(SSL* ssl, int fd);
    Prepared answerFor(const ReceivedRequest& request);
    void stall(SSL* ssl, int fd);
    void refuse(const QString& reason)
    {
        std::lock_guard lock(mutex);
        refusals.append(reason);
        changed.notify_all();
    }
};

TlsTestServer::TlsTestServer(TlsTestServerOptions options) : state_(std::make_unique<State>())
{
    // A client that hangs up while we write must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    const TestPki& pki = testPki();
    const TestCertificate& identity = options.identity == ServerIdentity::OtherName ? pki.otherNameServer
                                      : options.identity == ServerIdentity::OtherCa ? pki.otherCaServer
                                                                                    : pki.server;
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) fail("context");
    // Handed over at once, so that a later fail() in this constructor still frees the context
    // through ~State.
    state_->ctx = ctx;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // In TLS 1.3 a client can finish its handshake before the server has judged its certificate,
    // and learns of a refusal only when it next reads; in TLS 1.2 the refusal falls within the
    // handshake.
    if (options.tls12Only) SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
    X509* cert = readCertificate(identity.certificatePem);
    EVP_PKEY* key = readKey(identity.keyPem);
    // The context takes its own references, so both objects are released right after, loaded or
    // not.
    const bool loaded = SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!loaded) fail("server certificate");
    X509* ca = readCertificate(pki.caPem);
    // The test CA is the only one put in the store, so a client certificate from the second CA
    // fails the handshake.
    X509_STORE_add_cert(SSL_CTX_get_cert_store(ctx), ca);
    X509_free(ca);
    // Without the second flag a client that sends no certificate at all would be let in.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);

    state_->lifetimeSeconds = options.lifetimeSeconds;
    state_->maxConnections = options.maxConnections;
    state_->keepAlive = options.keepAlive;
    // Listening starts before the thread does, so port() and url() hold as soon as the constructor
    // returns, and an early client simply waits in the backlog.
    state_->listenFd = listenOnLoopback(state_->port);
    // Last step: whatever throws above leaves no thread to join.
    thread_ = std::thread([state = state_.get()] { state->run(); });
}

TlsTestServer::~TlsTestServer() { stop(); }

// May be called again, as the destructor does. The wait loops see the flag within about 50 ms, but
// a blocking read may first wait out its time-out.
void TlsTestServer::stop()
{
    state_->stopping = true;
    if (thread_.joinable()) thread_.join();
}

int TlsTestServer::port() const { return state_->port; }

// The target goes in last, so percent signs in it are not taken for placeholders. It should begin
// with a slash.
QString TlsTestServer::url(const QString& target) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(state_->port).arg(target);
}

// A second call for the same method and target replaces the answer. A route serves any number of
// requests; the file is read before the lock is taken.
void TlsTestServer::route(const QByteArray& method, const QByteArray& target, const CannedAnswer& answer)
{
    Prepared prepared = prepare(answer);
    std::lock_guard lock(state_->mutex);
    state_->routes[method + ' ' + target] = std::move(prepared);
}

// Each queued answer is used once, in order, for requests that match no route.
void TlsTestServer::queue(const CannedAnswer& answer)
{
    Prepared prepared = prepare(answer);
    std::lock_guard lock(state_->mutex);
    state_->queued.push_back(std::move(prepared));
}

QList<ReceivedRequest> TlsTestServer::requests() const
{
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

int TlsTestServer::connections() const
{
    std::lock_guard lock(state_->mutex);
    return state_->connections;
}

// Waits up to five seconds for that many refusals, then returns what there is, even if fewer. The
// wait is needed because serve() records a refusal only after draining the socket, when the client
// may long have seen its error.
QStringList TlsTestServer::refusedHandshakes(int atLeast) const
{
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, std::chrono::seconds(5), [&] { return state_->refusals.size() >= atLeast; });
    return state_->refusals;
}

void TlsTestServer::State::run()
{
    acceptWithinBounds(listenFd, stopping, [this](int fd) {
        {
            std::lock_guard lock(mutex);
            ++connections;
        }
        serve(fd);
    }, lifetimeSeconds, maxConnections);
    // Once the loop ends, new clients are turned away at once instead of waiting in a backlog that
    // no one serves.
    close(listenFd);
    listenFd = -1;
}

// Owns the descriptor from the handshake to the close. Each round of the loop handles one request;
// without keepAlive there is one round.
void TlsTestServer::State::serve(int fd)
{
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
        // The reason is taken before the queue is cleared; leftovers would be reported for a later
        // connection of this thread. With no queued error, as when the client just hangs up, the
        // refusal reads "handshake".
        const unsigned long error = ERR_get_error();
        const char* reason = error ? ERR_reason_error_string(error) : nullptr;
        ERR_clear_error();
        SSL_free(ssl);
        drainAndClose(fd);
        refuse(QString::fromUtf8(reason ? reason : "handshake"));
        return;
    }
    QString clientCommonName;
    // get1 adds a reference, hence the X509_free. The name keeps at most 255 bytes, the buffer
    // less its terminator.
    if (X509* peer = SSL_get1_peer_certificate(ssl)) {
        char name[256] = "";
        X509_NAME_get_text_by_NID(X509_get_subject_name(peer), NID_commonName, name, sizeof name);
        clientCommonName = QString::fromUtf8(name);
        X509_free(peer);
    }
    for (;;) {
        ReceivedRequest request;
        request.clientCommonName = clientCommonName;
        if (!readRequest(ssl, request)) {
            SSL_free(ssl);
            close(fd);
            return;
        }
        const Prepared answer = answerFor(request);
        if (answer.way == CannedAnswer::Way::Stall) {
            stall(ssl, fd);
            SSL_free(ssl);
            close(fd);
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
        if (!answer.contentType.isEmpty()) head += "Content-Type: " + answer.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        // HTTP/1.1 connections persist by default, so only closing has to be announced.
        if (!keepAlive) head += "Connection: close\r\n";
        head += "\r\n";
        // The head already announces the whole body: for 101 bytes it says 101 and 50 follow, so
        // the client can tell that the answer was cut.
        if (answer.way == CannedAnswer::Way::CloseHalfWay) {
            // Hangs up in the middle of the body, without the TLS closing.
            writeAll(ssl, head + answer.body.left(answer.body.size() / 2));
            SSL_free(ssl);
            close(fd);
            return;
        }
        const bool written = writeAll(ssl, head + answer.body);
        if (!written) break;
        // The TLS closing goes out before the socket does, which marks this as an orderly end,
        // unlike the half-way case.
        if (!keepAlive || !awaitNextRequest(ssl, fd)) {
            SSL_shutdown(ssl);
            break;
        }
    }
    SSL_free(ssl);
    drainAndClose(fd);
}

// A kept connection waits a second at most for its next request, and not at
// all once another client is waiting to connect: the server serves one
// connection at a time.
bool TlsTestServer::State::awaitNextRequest(SSL* ssl, int fd)
{
    // Bytes OpenSSL has already decrypted no longer show in a poll of the socket, so they are
    // checked first.
    if (SSL_pending(ssl) > 0) return true;
    const auto end = Clock::now() + std::chrono::seconds(1);
    while (!stopping && Clock::now() < end) {
        pollfd p[2] = {{fd, POLLIN, 0}, {listenFd, POLLIN, 0}};
        if (poll(p, 2, 50) <= 0) continue;
        // Tested before the kept connection: when both are ready in the same poll, the new client
        // wins.
        if (p[1].revents & POLLIN) return false;
        if (p[0].revents & (POLLHUP | POLLERR)) return false;
        if (p[0].revents & POLLIN) return true;
    }
    return false;
}

// Returns false, recording nothing, when the client closes or times out, the request line has not
// three parts, or a size is invalid or over its limit. The body's length comes from Content-Length
// alone; without that header the body is empty.
bool TlsTestServer::State::readRequest(SSL* ssl, ReceivedRequest& request)
{
    QByteArray data;
    char buffer[16384];
    qsizetype headEnd = -1;
    // The search covers all data again after each read, since the blank line may arrive split
    // between two reads.
    while ((headEnd = data.indexOf("\r\n\r\n")) < 0) {
        if (data.size() > kMaxHead) return false;
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) return false;
        data.append(buffer, n);
    }
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) return false;
    request.method = requestLine[0];
    request.target = requestLine[1];
    QList<QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) headers.append(lines[i].trimmed());
    request.soapAction = headerValue(headers, "SOAPAction");
    request.contentType = headerValue(headers, "Content-Type");
    bool ok = true;
    const QByteArray lengthText = headerValue(headers, "Content-Length");
    const qsizetype length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || length < 0 || length > kMaxBody) return false;
    // The last read may have brought the start of the body: with the blank line found at 120, the
    // body begins at 124.
    request.body = data.mid(headEnd + 4);
    while (request.body.size() < length) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) return false;
        request.body.append(buffer, n);
    }
    // Bytes past the announced length are dropped, so a client on a kept connection has to await
    // the answer before sending its next request.
    request.body.truncate(length);
    // Recorded before the answer is sent, so a test that has its answer also finds the request in
    // requests().
    std::lock_guard lock(mutex);
    requests.append(request);
    changed.notify_all();
    return true;
}

// A route comes first, then the front of the queue, then a 404.
Prepared TlsTestServer::State::answerFor(const ReceivedRequest& request)
{
    std::lock_guard lock(mutex);
    const auto routed = routes.find(request.method + ' ' + request.target);
    if (routed != routes.end()) {
        Prepared answer = routed->second;
        // The Ids come from the latest POST received, so a GET can answer for a batch sent
        // earlier. They are filled into a copy; the route keeps its placeholders for the next
        // request.
        if (answer.fillEventIds) {
            const ReceivedRequest* batch = nullptr;
            for (const ReceivedRequest& r : requests)
                if (r.method == "POST") batch = &r;
            answer.body = withEventIds(answer.body, batch ? batch->body : QByteArray());
        }
        return answer;
    }
    if (!queued.empty()) {
        Prepared next = std::move(queued.front());
        queued.pop_front();
        return next;
    }
    return Prepared{404, "text/plain", "nada aqui", CannedAnswer::Way::Answer, false};
}

// Holds the connection without a word until the client gives up, the test
// stops the server, or the stall bound passes.
void TlsTestServer::State::stall(SSL* ssl, int fd)
{
    const auto end = Clock::now() + kMaxStall;
    char buffer[4096];
    while (!stopping && Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        if (p.revents & (POLLHUP | POLLERR)) return;
        // What the client sends is read and dropped; an end or an error here ends the stall.
        if (SSL_read(ssl, buffer, sizeof buffer) <= 0) return;
    }
}

// A refuseWith other than 0 is the status given to every request. It is set before the thread
// starts; the mutex guards the list of connections.
struct TestConnectProxy::State {
    int listenFd = -1;
    int port = 0;
    int refuseWith = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    QList<ProxiedConnection> connections;

    ~State()
    {
        if (listenFd >= 0) close(listenFd);
    }
    void serve(int fd);
};

TestConnectProxy::TestConnectProxy(int refuseWith) : state_(std::make_unique<State>())
{
    std::signal(SIGPIPE, SIG_IGN);
    state_->refuseWith = refuseWith;
    state_->listenFd = listenOnLoopback(state_->port);
    // The plain pointer stays valid because stop() joins this thread before state_ is destroyed.
    // The loop runs with the default bounds of 60 seconds and 100 connections.
    thread_ = std::thread([state = state_.get()] {
        acceptWithinBounds(state->listenFd, state->stopping, [state](int fd) { state->serve(fd); });
        close(state->listenFd);
        state->listenFd = -1;
    });
}

TestConnectProxy::~TestConnectProxy() { stop(); }

void TestConnectProxy::stop()
{
    state_->stopping = true;
    if (thread_.joinable()) thread_.join();
}

int TestConnectProxy::port() const { return state_->port; }

QList<ProxiedConnection> TestConnectProxy::connections() const
{
    std::lock_guard lock(state_->mutex);
    return state_->connections;
}

void TestConnectProxy::State::serve(int fd)
{
    QByteArray head;
    char buffer[16384];
    while (!head.contains("\r\n\r\n") && head.size() < kMaxHead) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            close(fd);
            return;
        }
        head.append(buffer, n);
    }
    const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    QList<QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) headers.append(lines[i].trimmed());
    // value() gives an empty text for a missing part instead of reading out of range. The request
    // is listed before it is judged, so refused ones appear too.
    ProxiedConnection asked{requestLine.value(1), headerValue(headers, "Proxy-Authorization")};
    {
        std::lock_guard lock(mutex);
        connections.append(asked);
    }
    // Only a tunnel to this machine's loopback address: nothing leaves it.
    bool ok = false;
    const int targetPort = asked.target.startsWith("127.0.0.1:") ? asked.target.mid(10).toInt(&ok) : 0;
    // refuseWith goes before the other checks; otherwise anything but a CONNECT to a loopback port
    // gets 403.
    const int refusal = refuseWith ? refuseWith : (requestLine.value(0) != "CONNECT" || !ok ? 403 : 0);
    if (refusal) {
        // A 407 has to name the scheme, or the client would not know to repeat the request with
        // Basic credentials.
        const QByteArray answer = "HTTP/1.1 " + QByteArray::number(refusal) + " Refused\r\nContent-Length: 0\r\n" +
                                  (refusal == 407 ? "Proxy-Authenticate: Basic realm=\"teste\"\r\n" : "") + "\r\n";
        send(fd, answer.constData(), answer.size(), MSG_NOSIGNAL);
        drainAndClose(fd);
        return;
    }
    const int target = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(targetPort));
    if (target < 0 || connect(target, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const QByteArray answer = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
        send(fd, answer.constData(), answer.size(), MSG_NOSIGNAL);
        if (target >= 0) close(target);
        drainAndClose(fd);
        return;
    }
    // From here on the proxy passes bytes without reading them, so the TLS handshake, client
    // certificate included, runs between the client and the target.
    const QByteArray established = "HTTP/1.1 200 Connection established\r\n\r\n";
    send(fd, established.constData(), established.size(), MSG_NOSIGNAL);
    // Relays both ways until one side hangs up.
    const auto end = Clock::now() + kMaxStall;
    pollfd both[2] = {{fd, POLLIN, 0}, {target, POLLIN, 0}};
    while (!stopping && Clock::now() < end) {
        if (poll(both, 2, 50) <= 0) continue;
        bool open = true;
        for (int side = 0; side < 2 && open; ++side) {
            // A hang-up is read as well: recv first yields the data still waiting, then 0.
            if (!(both[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = recv(both[side].fd, buffer, sizeof buffer, 0);
            // 1 - side is the other end: what is read from 0 goes to 1 and the reverse. An end, an
            // error or a short send closes the tunnel for both.
            open = n > 0 && send(both[1 - side].fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
        }
        if (!open) break;
    }
    close(target);
    close(fd);
}

}  // namespace fiscal::test
