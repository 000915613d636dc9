#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

// One running program per user and desktop. The first start holds a lock and listens on a local
// socket in the user's runtime folder, reachable by this user only; a later start hands it a
// "show" request over that socket and ends. The socket takes that one request and nothing else.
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
    // Asks the running instance to show its window; false when it could not be reached.
    bool requestShow(int timeoutMs = 3000);

  signals:
    void showRequested();

  private:
    void accept();

    QString socketPath_;
    QLockFile* lock_ = nullptr;
    QLocalServer server_;
};
