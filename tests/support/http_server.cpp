/*
 * Answers HTTP requests on a loopback port from inside the test's event loop. accept() gathers a
 * connection's bytes up to the blank line that ends the headers, records the parsed request, asks
 * the handler for a response and sends it whole, in part, byte by byte or not at all. A request
 * body is not waited for. Nothing happens until a Qt event loop runs in the thread that owns the
 * server.
 */
#include "http_server.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

QList<QPair<QString, QString>> FakeHttpServer::Request::parameters() const {
    QList<QPair<QString, QString>> out;
    for (const QByteArray& part : query.split('&')) {
        if (part.isEmpty()) continue;
        const qsizetype eq = part.indexOf('=');
        // '+' becomes a blank before percent-decoding, so an encoded plus survives: a%2Bb+c gives
        // "a+b c".
        auto decode = [](QByteArray b) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(b.replace('+', ' ')));
        };
        out.append(
            {decode(part.left(eq < 0 ? part.size() : eq)), eq < 0 ? QString() : decode(part.mid(eq + 1))});
    }
    return out;
}

QString FakeHttpServer::Request::parameter(const QString& name) const {
    // The first match wins. A name that is absent and one with an empty value both give an empty
    // string.
    for (const auto& [n, v] : parameters())
        if (n == name) return v;
    return QString();
}

FakeHttpServer::FakeHttpServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    connect(&server_, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
    // Port 0 lets the system pick a free port, which port() then reports.
    server_.listen(QHostAddress::LocalHost, 0);
}

QList<QByteArray> FakeHttpServer::requestLines() const {
    QList<QByteArray> out;
    for (const auto& r : requests_)
        out.append(r.line);
    return out;
}

void FakeHttpServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        // readyRead can fire several times for one request, so its bytes gather in a buffer that
        // the lambda keeps alive.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (!buffer->contains("\r\n\r\n")) return;
            // Bytes that arrive later must not record and answer the request a second time.
            disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
            Request request;
            request.line = buffer->left(buffer->indexOf("\r\n"));
            const QList<QByteArray> parts = request.line.split(' ');
            request.method = parts.value(0);
            const QByteArray target = parts.value(1);
            const qsizetype q = target.indexOf('?');
            request.path = q < 0 ? target : target.left(q);
            request.query = q < 0 ? QByteArray() : target.mid(q + 1);
            // Recorded before the handler runs, so a stalled request counts too and the handler
            // already finds it in requests().
            requests_.append(request);
            const Response response = handler_(request);
            if (response.stall) return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Answer\r\n";
            head += "Content-Type: " + response.contentType + "\r\n";
            if (!response.noLength)
                head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            for (const auto& [name, value] : response.headers)
                head += name + ": " + value + "\r\n";
            head += "Connection: close\r\n\r\n";
            if (response.headersThenStall) {
                // Content-Length, if sent, announces the whole body, so a client that gets ten
                // bytes of a longer one keeps waiting.
                socket->write(head + response.body.left(10));
                return;
            }
            if (response.trickleMs > 0) {
                // A slow sender that never goes quiet for long: one byte at a time.
                socket->write(head);
                auto* timer = new QTimer(socket);
                connect(timer, &QTimer::timeout, socket,
                        [socket, body = response.body, sent = qsizetype(0)]() mutable {
                            if (sent < body.size()) socket->write(body.mid(sent++, 1));
                        });
                timer->start(response.trickleMs);
                return;
            }
            socket->write(head);
            socket->write(response.body);
            // bytesWritten can come in several steps; the connection closes only once the buffer
            // is empty.
            connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                if (socket->bytesToWrite() == 0) socket->disconnectFromHost();
            });
        });
    }
}

QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(PICKORA_GIF_FIXTURES "/") + QString::fromLatin1(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
