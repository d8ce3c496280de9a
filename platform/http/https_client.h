#pragma once
// One HTTPS request through libcurl, as the events services send them: a
// POST with its body (or a GET when there is none) that presents the
// company's certificate, checks the server's chain and name against the
// system's authorities and the configured ones, and gives back the answer's
// bytes, Content-Type and status whatever the status. Nothing is retried and
// nothing is written to the disk: the private key goes to the TLS layer from
// memory. A client keeps its connection open between requests, so that a
// batch's post and its consult go over one handshake; the one exception to
// "nothing is retried" is libcurl's own: a request sent on a kept connection
// that the server had closed, and that brought back not a byte, is sent once
// more on a new connection.

#include "ssl/certificate.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

namespace fiscal::http {

// The lowest protocol a connection may use; nothing below TLS 1.2 exists
// here.
enum class TlsMinimum { Tls12, Tls13 };

struct Settings {
    // Milliseconds the whole request may take, connection included; zero or
    // less takes the default, never "no limit".
    int timeoutMs = 60000;
    TlsMinimum minimumTls = TlsMinimum::Tls12;
    // A PEM file of authorities trusted for the servers besides the
    // system's; empty trusts the system's alone.
    QString caFile;
    // The proxy in front of every request; an empty host goes straight to
    // the server (the environment's proxy variables are not followed).
    QString proxyHost;
    QString proxyPort;
    QString proxyUser;
    QString proxyPassword;  // a secret: never in a message

    bool operator==(const Settings&) const = default;
};

struct Request {
    QString url;          // https only, with its path and query
    QByteArray body;      // empty: a GET
    QString mimeType;     // the Content-Type sent, as given ("text/xml", "application/xml")
    QString soapAction;   // empty: no SOAPAction header
};

struct Response {
    int status = 0;
    QByteArray body;
    QString contentType;  // as the server sent it, empty when it sent none
    QString url;          // the request's URL, as shown in messages
};

class Error : public std::runtime_error {
public:
    enum class Kind {
        InvalidRequest,     // refused before any connection
        TimeOut,            // "Connection Time Out"
        ServerCertificate,  // the server's chain or name did not check
        ClientCertificate,  // the server refused our certificate, or wanted one
        Handshake,          // any other failure of the TLS handshake
        Proxy,              // the proxy could not be reached or refused
        Transport,          // any other failure, with libcurl's message
        Status,             // an HTTP code that the caller does not accept
    };
    Error(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message)
    {
    }
    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }

private:
    Kind kind_;
    QString message_;
};

class Client {
public:
    explicit Client(Settings settings = {});

    const Settings& settings() const { return settings_; }

    // The certificate presented to every server; a null one presents none.
    void setCertificate(const ssl::Certificate& certificate) { certificate_ = certificate; }

    // Sends the request and returns the answer, whatever its status. Throws
    // Error for a request refused before sending and for every failure of
    // the transport; a failed request never returns part of an answer.
    // The connection of the last request is used again when it is still
    // open to the same server and was made with the same certificate and
    // the same authorities; otherwise, and after any failure, a new one is
    // made with its full handshake. Copies of a client share its connection,
    // one request at a time.
    Response send(const Request& request) const;

private:
    struct Connection;
    Settings settings_;
    ssl::Certificate certificate_;
    std::shared_ptr<Connection> connection_;
};

// The SOAP services accept only the codes 200 to 202: any other throws
// Error(Status) with the codes and the URL. The REST services read every
// answer as it is and do not call this.
const Response& requireSoapStatus(const Response& response);

// The URL as messages show it: without the user and password it may carry.
QString displayUrl(const QString& url);

}  // namespace fiscal::http
