#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

class QFileSystemWatcher;
class QLocalSocket;
class QSocketNotifier;

// One running program per user and desktop. The first start holds a lock and listens on a local
// socket in the user's runtime folder, reachable by this user only; a later start hands it a
// "show" request over that socket and ends. The socket takes that one request and nothing else.
// The request may carry the desktop's activation token of the later start (Wayland's
// XDG_ACTIVATION_TOKEN), with which the running program may take the focus: "show\n" or
// "show <token>\n".
//
// The socket is this program's own for as long as it runs: it serves at most kMaxClients at
// once (a new one drops the oldest, which has said nothing yet), an accept that finds no file
// descriptor left waits a moment and tries again, and a socket file that goes away is made anew.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `name` tells instances apart; by default the desktop (the X display) the program runs on.
    explicit SingleInstance(const QString& name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultName();
    // The socket's path, in the runtime folder; empty when there is none.
    QString socketPath() const { return socketPath_; }

    // True when this process is the running instance (it then listens for requests); false when
    // another one runs. When the runtime folder cannot be used, this process runs on its own.
    bool claim();
    // Asks the running instance to show its window, handing on `activationToken` when it is a
    // valid one (see isValidActivationToken); false when the instance could not be reached.
    bool requestShow(const QByteArray& activationToken = {}, int timeoutMs = 3000);

    // Whether `token` can travel in a request: 1 to kMaxActivationTokenSize printable ASCII
    // characters, no spaces. Tokens are opaque; every desktop's fit.
    static bool isValidActivationToken(const QByteArray& token);
    static constexpr qsizetype kMaxActivationTokenSize = 1024;
    // Far below any limit of open files: a start sends one line and goes.
    static constexpr int kMaxClients = 32;

    // The clients being served now.
    int clientCount() const { return int(clients_.size()); }

  signals:
    // `activationToken` is empty when the later start had none (or an invalid one).
    void showRequested(const QByteArray& activationToken);

  private:
    class ThrottledLine;
    bool listen();
    void stopListening();
    void scheduleRetry();
    void accept();
    void serve(QLocalSocket* socket);

    QString socketPath_;
    QLockFile* lock_ = nullptr;
    // The diagnostics of what clients cause, each throttled.
    ThrottledLine* tooLong_;
    ThrottledLine* notShow_;
    ThrottledLine* outOfFiles_;
    int listener_ = -1;
    quint64 socketInode_ = 0;
    QSocketNotifier* incoming_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr; // tells when the socket file goes away
    QTimer retry_;                          // accepting or listening again after a failure
    int retryMs_ = 0;
    std::deque<QLocalSocket*> clients_; // oldest first
};
