#pragma once

#include "platform_services/platform_services.h"

#include <QCborMap>

#include <map>
#include <memory>

namespace pickora::plugins {

// A named store kept as one CBOR map in <home>/<name>.cbor. Every change rewrites the file
// atomically (QSaveFile), so a crash mid-write leaves the previous file. A file that cannot be
// read is moved aside as <file>.corrupt-<time>, reported on standard error, and the store starts
// empty; when it cannot even be moved aside the store refuses writes rather than overwrite it.
class CborStore final : public KeyValueStore {
  public:
    // A store holds a few kilobytes. A file larger than this (zeros a failing disk left, a
    // runaway copy) is kept aside unread, rather than read whole while the window waits.
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    CborStore(QString path, bool lazy);

    QCoro::Task<std::optional<QCborValue>> get(QString key) override;
    QCoro::Task<> put(QString key, QCborValue value) override;
    QCoro::Task<> remove(QString key) override;

    const QString& path() const { return path_; }
    // Reads the file now, unless it has been read already.
    void load();

  private:
    void setAside(const QString& reason);
    void save(const QCborMap& values); // throws std::runtime_error, leaving the file as it was

    QString path_;
    bool loaded_ = false;
    bool writable_ = true;
    QCborMap values_;
};

// The named stores of one home folder, and the preferences store in the application-support
// directory. Each store is opened once and lives as long as the engine.
class CborStoreEngine final : public StoreEngine {
  public:
    explicit CborStoreEngine(std::shared_ptr<AppSupport> appSupport) : appSupport_(std::move(appSupport)) {}

    void init(QString home) override { home_ = std::move(home); }
    QCoro::Task<KeyValueStore*> open(QString name, bool lazy) override;
    QCoro::Task<KeyValueStore*> preferences() override;

    // The file of a store of this name in this folder; throws std::runtime_error for a name that
    // is not a plain file name.
    static QString storePath(const QString& home, const QString& name);

  private:
    CborStore* openAt(const QString& home, const QString& name, bool lazy);

    std::shared_ptr<AppSupport> appSupport_;
    QString home_;
    std::map<QString, std::unique_ptr<CborStore>> stores_; // by file path
};

} // namespace pickora::plugins
