#include "single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "pickora.instance", QtInfoMsg)

const QByteArray kShowRequest = QByteArrayLiteral("show");
// "show", a space, the token and the line's end.
constexpr qsizetype kMaxRequestSize = 4 + 1 + SingleInstance::kMaxActivationTokenSize + 1;
// A client that sends nothing useful is dropped after this long.
constexpr int kClientTimeoutMs = 2000;
// Accepting or listening again after a failure: first after this long, then twice as long each
// time, up to the last.
constexpr int kFirstRetryMs = 100;
constexpr int kLastRetryMs = 5000;
// A diagnostic that any program of the user can cause at will is written once, then counted.
constexpr int kQuietMs = 10'000;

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

// One kind of diagnostic that a client can cause as often as it likes: the first goes out, the
// ones in the next ten seconds are counted and told in one more line, so garbage sent to the
// socket cannot flood the log.
class SingleInstance::ThrottledLine : public QObject {
  public:
    ThrottledLine(const char* text, QObject* parent) : QObject(parent), text_(QString::fromLatin1(text)) {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (suppressed_ > 0)
                qCInfo(lcInstance).noquote() << QStringLiteral("%1 (%2 more times in %3 s)")
                                                    .arg(text_)
                                                    .arg(suppressed_)
                                                    .arg(kQuietMs / 1000);
            suppressed_ = 0;
        });
    }
    void report() {
        if (timer_.isActive()) {
            ++suppressed_;
            return;
        }
        qCInfo(lcInstance).noquote() << text_;
        timer_.start(kQuietMs);
    }

  private:
    QString text_;
    QTimer timer_;
    int suppressed_ = 0;
};

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), tooLong_(new ThrottledLine("ignoring a request that is too long", this)),
      notShow_(new ThrottledLine("ignoring a request that is not \"show\"", this)),
      outOfFiles_(
          new ThrottledLine("no file descriptor is left for a later start; trying again shortly", this)) {
    const QString runtime = privateRuntimeFolder();
    if (!runtime.isEmpty()) {
        socketPath_ = QDir(runtime).filePath(QStringLiteral("pickora-%1.socket").arg(name));
        lock_ = new QLockFile(QDir(runtime).filePath(QStringLiteral("pickora-%1.lock").arg(name)));
        // Held for the life of the process: never stale by age, only when its holder is gone.
        lock_->setStaleLockTime(0);
    }
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (listener_ < 0) {
            if (!listen()) scheduleRetry();
            return;
        }
        incoming_->setEnabled(true);
        accept();
    });
}

SingleInstance::~SingleInstance() {
    // Our own socket goes with us; one made since by someone else stays.
    struct stat info {};
    const bool ours = listener_ >= 0 && ::lstat(QFile::encodeName(socketPath_).constData(), &info) == 0 &&
                      info.st_ino == socketInode_;
    stopListening();
    if (ours) ::unlink(QFile::encodeName(socketPath_).constData());
    while (!clients_.empty()) {
        QLocalSocket* client = clients_.front();
        clients_.pop_front();
        delete client;
    }
    delete lock_;
}

void SingleInstance::scheduleRetry() {
    retryMs_ = retryMs_ ? std::min(retryMs_ * 2, kLastRetryMs) : kFirstRetryMs;
    retry_.start(retryMs_);
}

bool SingleInstance::listen() {
    stopListening();
    const QByteArray path = QFile::encodeName(socketPath_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path) {
        qCWarning(lcInstance) << "the instance socket's path is too long:" << socketPath_;
        return false;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // A socket left by an instance that crashed, or ours gone stale, would block binding.
    ::unlink(path.constData());
    struct stat info {};
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::lstat(path.constData(), &info) != 0) {
        ::close(fd);
        return false;
    }
    listener_ = fd;
    socketInode_ = info.st_ino;
    incoming_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, &SingleInstance::accept);
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        // Removed or replaced (a clean-up of the folder, a careless script): listen anew, since
        // later starts would otherwise find the lock held and no one to ask.
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
            struct stat now {};
            if (::lstat(QFile::encodeName(socketPath_).constData(), &now) == 0 &&
                now.st_ino == socketInode_ && S_ISSOCK(now.st_mode))
                return;
            qCWarning(lcInstance) << "the instance socket went away; listening again";
            retryMs_ = 0;
            if (!listen()) scheduleRetry();
        });
    }
    watcher_->addPath(socketPath_);
    retryMs_ = 0;
    return true;
}

void SingleInstance::stopListening() {
    if (watcher_ && !watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
    delete incoming_;
    incoming_ = nullptr;
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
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
    if (!listen()) {
        qCWarning(lcInstance).noquote()
            << QStringLiteral("cannot listen for later starts on %1: %2; trying again")
                   .arg(socketPath_, QString::fromLocal8Bit(std::strerror(errno)));
        scheduleRetry();
    }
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
    while (listener_ >= 0) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // No descriptor for now: the start waits in the queue. Ask again in a moment
                // rather than spin on it; the socket stays, and so does listening.
                incoming_->setEnabled(false);
                outOfFiles_->report();
                scheduleRetry();
            }
            return; // nothing more waits
        }
        retryMs_ = 0;
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(qintptr(fd))) {
            ::close(fd);
            delete socket;
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket) {
    // A start says its line at once: the oldest client still silent is the one to drop when
    // too many are open.
    clients_.push_back(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] {
        clients_.erase(std::remove(clients_.begin(), clients_.end(), socket), clients_.end());
    });
    while (int(clients_.size()) > kMaxClients) {
        QLocalSocket* oldest = clients_.front();
        clients_.pop_front();
        oldest->abort();
        oldest->deleteLater();
    }
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, &QLocalSocket::abort);
    timeout->start(kClientTimeoutMs);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // One short line per connection: never read more than the longest request.
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxRequestSize) {
                tooLong_->report();
                socket->abort();
            }
            return;
        }
        const QByteArray line = socket->readLine(kMaxRequestSize + 1);
        socket->abort();
        if (!line.endsWith('\n')) {
            tooLong_->report();
            return;
        }
        const QByteArray request = line.chopped(1);
        if (request == kShowRequest) {
            emit showRequested({});
        } else if (request.startsWith(kShowRequest + ' ') &&
                   isValidActivationToken(request.mid(kShowRequest.size() + 1))) {
            emit showRequested(request.mid(kShowRequest.size() + 1));
        } else {
            notShow_->report();
        }
    });
}
