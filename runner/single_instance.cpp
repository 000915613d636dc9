#include "single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "pickora.instance", QtInfoMsg)

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
// A client that sends nothing useful is dropped after this long.
constexpr int kClientTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        socketPath_ = QDir(runtime).filePath(QStringLiteral("pickora-%1.socket").arg(name));
        lock_ = new QLockFile(QDir(runtime).filePath(QStringLiteral("pickora-%1.lock").arg(name)));
        // Held for the life of the process: never stale by age, only when its holder is gone.
        lock_->setStaleLockTime(0);
    }
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() {
    server_.close();
    delete lock_;
}

QString SingleInstance::defaultName() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) return QStringLiteral("default");
    QString safe;
    for (const QChar c : display)
        safe += c.isLetterOrNumber() || c == QLatin1Char('.') ? c : QLatin1Char('_');
    return safe;
}

bool SingleInstance::claim() {
    if (!lock_) {
        qCWarning(lcInstance) << "no runtime folder: starting without checking for a running instance";
        return true;
    }
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) return false;
        qCWarning(lcInstance) << "cannot use the instance lock; starting on our own";
        return true;
    }
    // A socket left by an instance that crashed would block listening.
    QLocalServer::removeServer(socketPath_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath_))
        qCWarning(lcInstance) << "cannot listen for later starts:" << server_.errorString();
    return true;
}

bool SingleInstance::requestShow(int timeoutMs) {
    if (socketPath_.isEmpty()) return false;
    // The running instance may have taken the lock a moment before it listens.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(qMax(1, qMin(500, static_cast<int>(deadline.remainingTime()))))) {
            socket.write(kShowRequest);
            const bool sent = socket.waitForBytesWritten(qMax(1, static_cast<int>(deadline.remainingTime())));
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(500);
            return sent;
        }
        QThread::msleep(50);
    }
    qCWarning(lcInstance) << "the running instance did not answer";
    return false;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, &QLocalSocket::abort);
        timeout->start(kClientTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One short request per connection: read no more than it takes.
            if (socket->bytesAvailable() < kShowRequest.size() && socket->canReadLine() == false) return;
            const QByteArray request = socket->read(kShowRequest.size());
            if (request == kShowRequest)
                emit showRequested();
            else
                qCInfo(lcInstance) << "ignoring a request that is not \"show\"";
            socket->abort();
        });
    }
}
