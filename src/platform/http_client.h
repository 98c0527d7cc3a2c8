#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

namespace http {

// One request to an outside service. Credentials travel only in the Authorization header.
struct Request {
    QByteArray method = "GET";
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray contentType; // sent as Content-Type when not empty
    QString usuario;        // basic authentication when not empty
    QString senha;
    QString bearer; // "Authorization: Bearer ..." when not empty
    int timeoutSeconds = 30;
};

struct Response {
    long status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case

    bool ok() const { return status >= 200 && status < 300; }
    QByteArray header(const QByteArray& name) const;
};

// The request never reached an answer: refused connection, time-out, name or certificate failure, a
// connection dropped before the body's end, or a body past TamanhoMaximoResposta (64 MB).
// The text names the address without any credentials.
class TransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

// Sends the request and waits for the whole answer. Only http and https are spoken, and https peers
// are verified (certificate and host). A redirect is followed (at most five) only where
// redirecionamentoPermitido allows it, a 301, 302 or 303 only for GET and HEAD; any other 3xx is
// returned as it came.
Response send(const Request& request);

// A redirect from `de` to `para` stays on the same host and port with the same scheme, or goes from
// http to https on the same host; never to https's plain form, to another host, or to an address
// carrying user information. So the credentials of a request never reach another host.
bool redirecionamentoPermitido(const QString& de, const QString& para);

// Percent-encodes a value for a query string (UTF-8, RFC 3986 unreserved characters kept).
QByteArray urlEncode(const QString& value);

} // namespace http
