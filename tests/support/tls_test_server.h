#pragma once
// A TLS server of the tests' own, standing in for the government's services:
// it listens on 127.0.0.1 at a free port with the test kit's server
// certificate, demands a client certificate from the test CA, records every
// request and answers with canned files of tests/data. It runs on a thread of
// the test program, serves one connection at a time and stops by itself
// after a minute or a hundred connections, whichever comes first.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

namespace fiscal::test {

struct CannedAnswer {
    enum class Way {
        Answer,        // the whole answer
        Stall,         // reads the request and never answers
        CloseHalfWay,  // announces the whole body, sends half of it and hangs up
    };
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QString file;  // under tests/data; empty: no body
    Way way = Way::Answer;
    // The body's "@ID_EVENTO_n@" become the Id of the n-th event (from 1)
    // of the last batch posted to the server: a recorded consult answers
    // for events whose Ids the sender drew from its clock.
    bool fillEventIds = false;
};

struct ReceivedRequest {
    QByteArray method;
    QByteArray target;       // the path with its query
    QByteArray soapAction;   // the header's value as sent; empty when absent
    QByteArray contentType;  // likewise
    QByteArray body;
    QString clientCommonName;  // of the certificate the client presented
};

enum class ServerIdentity {
    Localhost,  // the kit's server certificate: localhost and 127.0.0.1
    OtherName,  // from the test CA, for another name
    OtherCa,    // for 127.0.0.1, from a CA the clients do not trust
};

struct TlsTestServerOptions {
    ServerIdentity identity = ServerIdentity::Localhost;
    bool tls12Only = false;  // refuses TLS 1.3
    // Bounds of a server that serves a whole program's run rather than a
    // test: it still stops by itself.
    int lifetimeSeconds = 60;
    int maxConnections = 100;
    // On: a connection serves request after request, as the government's
    // hosts do, until the client closes it or leaves it idle for a second;
    // off, every answer closes its connection.
    bool keepAlive = false;
};

class TlsTestServer {
public:
    explicit TlsTestServer(TlsTestServerOptions options = {});
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    int port() const;
    // "https://127.0.0.1:<port>" followed by the target.
    QString url(const QString& target) const;

    // The answer to every request of that method and target (path with
    // query); a request no route takes gets the next queued answer, and
    // without one a 404.
    void route(const QByteArray& method, const QByteArray& target, const CannedAnswer& answer);
    void queue(const CannedAnswer& answer);

    QList<ReceivedRequest> requests() const;
    int connections() const;
    // The handshakes the server turned down, with OpenSSL's reason; waits a
    // few seconds at most for at least `atLeast` of them.
    QStringList refusedHandshakes(int atLeast = 0) const;

    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
    std::thread thread_;
};

struct ProxiedConnection {
    QByteArray target;         // of the CONNECT request: host and port
    QByteArray authorization;  // its Proxy-Authorization, empty when absent
};

// An HTTP proxy of the tests' own on 127.0.0.1 at a free port: it answers a
// CONNECT to 127.0.0.1 by tunnelling it (any other target is forbidden), or
// with the refusal code given, and records what each connection asked.
// Bounded like the server.
class TestConnectProxy {
public:
    explicit TestConnectProxy(int refuseWith = 0);
    ~TestConnectProxy();
    TestConnectProxy(const TestConnectProxy&) = delete;
    TestConnectProxy& operator=(const TestConnectProxy&) = delete;

    int port() const;
    QList<ProxiedConnection> connections() const;
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
    std::thread thread_;
};

}  // namespace fiscal::test
