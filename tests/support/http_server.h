#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <functional>

// A real HTTP/1.1 server on 127.0.0.1 for the web clients' tests: it records each request line
// and answers through a handler. One request per connection; the answer closes it.
class FakeHttpServer : public QObject {
  public:
    struct Request {
        QByteArray line;   // e.g. "GET /v2/search?key=k&q=cat&limit=10&pos= HTTP/1.1"
        QByteArray method; // "GET"
        QByteArray path;   // "/v2/search"
        QByteArray query;  // the raw query string
        // The query decoded the way a form decoder does ("+" is a blank, %XX a byte, UTF-8).
        QList<QPair<QString, QString>> parameters() const;
        QString parameter(const QString& name) const;
    };

    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        bool stall = false;            // never answer
        bool headersThenStall = false; // send the headers and part of the body, then nothing
        bool noLength = false;         // no Content-Length: the body ends when the connection closes
        int trickleMs = 0;             // when set, the body goes one byte every trickleMs
        QList<QPair<QByteArray, QByteArray>> headers{}; // further header lines, e.g. {"Location", "..."}
    };

    using Handler = std::function<Response(const Request&)>;

    explicit FakeHttpServer(Handler handler, QObject* parent = nullptr);

    quint16 port() const { return server_.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    const QList<Request>& requests() const { return requests_; }
    QList<QByteArray> requestLines() const;

  private:
    void accept();

    QTcpServer server_;
    Handler handler_;
    QList<Request> requests_;
};

// A recorded-style fixture file's bytes.
QByteArray fixture(const char* name);
