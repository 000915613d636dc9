#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace pickora {

struct ImageCacheLimits {
    qint64 maxFileBytes = 20 * 1024 * 1024;   // a larger download is refused (aborted)
    qint64 maxTotalBytes = 200 * 1024 * 1024; // the whole cache; oldest files go first
    // A download still running after this is abandoned, however steadily bytes arrive: a server
    // sending a byte now and then would otherwise hold it (and its requesters) for ever.
    std::chrono::milliseconds deadline{60'000};
};

// Thrown by fetch: the address is refused, the download failed or was too large.
class ImageCacheError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Downloads each picture address once and keeps the file, so the screen that shows it and the
// copy that reads it share one download.
//
// A file is named after the SHA-256 of its address (never the address itself), is written to a
// temporary file beside it and renamed into place only when complete, so a file under its final
// name is always a whole download.
class ImageCache : public QObject {
    Q_OBJECT
  public:
    ImageCache(QString directory, QNetworkAccessManager& manager, ImageCacheLimits limits = {},
               QObject* parent = nullptr);
    ~ImageCache() override;

    // The process's cache, in the user's cache folder (QStandardPaths::CacheLocation) + "/images",
    // over its own network client; lives until the process ends.
    static ImageCache& shared();

    // https with a host; plain http only on a loopback host (127.0.0.0/8, ::1, "localhost").
    static bool acceptableAddress(const QUrl& address);

    // The cached file of an address whose download has finished; none otherwise. Answers from
    // memory: the file may since have been removed by someone else, so a reader must expect
    // opening it to fail.
    std::optional<QString> cachedFile(const QString& address) const;

    // Downloads the address unless cached and returns the file's path. Calls for an address
    // already downloading share that download. When every requester of a download has been
    // destroyed, the download is aborted (a hidden window downloads nothing); a null requester
    // never aborts. Throws ImageCacheError.
    QCoro::Task<QString> fetch(QString address, QObject* requester = nullptr);

    QString directory() const;

    // The file name of an address in the cache's folder: the SHA-256 of its UTF-8 text, in hex,
    // and ".img".
    static QString fileNameOf(const QString& address);

    // Downloads in progress.
    int downloading() const { return int(downloads_.size()); }

  private:
    class Download;

    const QSet<QString>& knownFiles() const;
    // Records a finished file and removes the oldest others while the cache is over its size.
    void added(const QString& fileName);
    void forget(const QString& fileName) const;
    void trim(const QString& keep);
    // Drops `download` from the downloads in progress, if it is still the one for its address.
    void forgetDownload(const QString& address, Download* download);

    QString directory_;
    QNetworkAccessManager& manager_;
    ImageCacheLimits limits_;
    // The whole files in the folder, listed on first use and kept up to date by this cache.
    mutable std::optional<QSet<QString>> known_;
    QHash<QString, Download*> downloads_;
};

} // namespace pickora
