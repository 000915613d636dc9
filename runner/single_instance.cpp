#include "single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "pickora.instance", QtInfoMsg)

const QByteArray kShowRequest = QByteArrayLiteral("show");
// "show", a space, the token and the line's end.
constexpr qsizetype kMaxRequestSize = 4 + 1 + SingleInstance::kMaxActivationTokenSize + 1;
// A client that sends nothing useful is dropped after this long.
constexpr int kClientTimeoutMs = 2000;

// A folder that only this user can have put things in: ours, and writable by no one else. A lock
// or a socket in any other folder may be a stranger's, waiting to swallow our start.
bool isPrivateFolder(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The runtime folder when it is private; else a folder of our own in the user's cache folder,
// made private; else none.
QString privateRuntimeFolder() {
    // The session's folder is looked at before Qt is asked for it: Qt would make a shared folder
    // of ours private by changing its permissions, and leave a stranger's files in it.
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString runtime =
        session.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : session;
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) return {};
    const QString own = QDir(cache).filePath(QStringLiteral("pickora/run"));
    QDir().mkpath(own);
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!isPrivateFolder(own)) return {};
    qCWarning(lcInstance).noquote()
        << QStringLiteral("the runtime folder %1 is not private to this user; using %2").arg(runtime, own);
    return own;
}

// Whether the process at the other end of a local socket runs as this user.
bool peerIsThisUser(const QLocalSocket& socket) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

// Whether the process that holds the lock runs as this user. Qt already takes a lock for stale
// when its process is gone or is another program; a process of another user is no instance of
// ours either.
bool heldByThisUser(const QLockFile& lock) {
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app)) return true; // unreadable: Qt's own rules decide
    struct stat info {};
    const QByteArray process = "/proc/" + QByteArray::number(pid);
    if (::stat(process.constData(), &info) != 0) return true;
    return info.st_uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent) {
    const QString runtime = privateRuntimeFolder();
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
    if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError && !heldByThisUser(*lock_)) {
        // The lock's process is not one of this user's (its number was reused): the lock is stale.
        lock_->removeStaleLockFile();
        lock_->tryLock(0);
    }
    if (!lock_->isLocked()) {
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

bool SingleInstance::isValidActivationToken(const QByteArray& token) {
    if (token.isEmpty() || token.size() > kMaxActivationTokenSize) return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

bool SingleInstance::requestShow(const QByteArray& activationToken, int timeoutMs) {
    if (socketPath_.isEmpty()) return false;
    // The running instance may have taken the lock a moment before it listens.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(qMax(1, qMin(500, static_cast<int>(deadline.remainingTime()))))) {
            if (!peerIsThisUser(socket)) {
                qCWarning(lcInstance) << "the instance socket is held by another user; not asking it";
                return false;
            }
            QByteArray request = kShowRequest;
            if (isValidActivationToken(activationToken))
                request += ' ' + activationToken;
            else if (!activationToken.isEmpty())
                qCInfo(lcInstance) << "not handing on an activation token that is not one";
            socket.write(request + '\n');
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
            // One short line per connection: never read more than the longest request.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequestSize) {
                    qCInfo(lcInstance) << "ignoring a request that is too long";
                    socket->abort();
                }
                return;
            }
            const QByteArray line = socket->readLine(kMaxRequestSize + 1);
            socket->abort();
            if (!line.endsWith('\n')) {
                qCInfo(lcInstance) << "ignoring a request that is too long";
                return;
            }
            const QByteArray request = line.chopped(1);
            if (request == kShowRequest) {
                emit showRequested({});
            } else if (request.startsWith(kShowRequest + ' ') &&
                       isValidActivationToken(request.mid(kShowRequest.size() + 1))) {
                emit showRequested(request.mid(kShowRequest.size() + 1));
            } else {
                qCInfo(lcInstance) << "ignoring a request that is not \"show\"";
            }
        });
    }
}
