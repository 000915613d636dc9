#include "gif/image_cache.h"

#include "gif/http.h"
#include "gif/logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <coroutine>
#include <utility>
#include <vector>

namespace pickora {

namespace {

// A silent connection ends the download rather than holding its requesters forever.
constexpr int kTransferTimeoutMs = 30'000;

// What every requester of one download learns when it ends.
struct DownloadOutcome {
    bool done = false;
    QString path;
    QString error;
    std::vector<std::coroutine_handle<>> waiting;

    void complete(QString filePath, QString failure) {
        if (done) return;
        done = true;
        path = std::move(filePath);
        error = std::move(failure);
        for (const std::coroutine_handle<> handle : std::exchange(waiting, {}))
            handle.resume();
    }
};

struct Wait {
    std::shared_ptr<DownloadOutcome> outcome;
    bool await_ready() const noexcept { return outcome->done; }
    void await_suspend(std::coroutine_handle<> handle) { outcome->waiting.push_back(handle); }
    void await_resume() const noexcept {}
};

// An address as logs and errors show it: no query and no user information, which may hold tokens.
QString shown(const QUrl& url) {
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

bool isCacheFileName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}\\.img$"));
    return pattern.match(name).hasMatch();
}

} // namespace

// One address's download into a temporary file beside its final name.
class ImageCache::Download : public QObject {
  public:
    Download(ImageCache& cache, QString address, QUrl url, QString fileName)
        : QObject(&cache), cache_(cache), address_(std::move(address)), url_(std::move(url)),
          fileName_(std::move(fileName)), outcome_(std::make_shared<DownloadOutcome>()) {}

    ~Download() override {
        if (reply_) {
            reply_->disconnect(this);
            reply_->abort();
            reply_->deleteLater();
        }
        // Reached before the end only when the cache itself goes away.
        if (file_) file_->cancelWriting();
        outcome_->complete({}, QStringLiteral("the picture cache was closed"));
    }

    const std::shared_ptr<DownloadOutcome>& outcome() const { return outcome_; }

    void addRequester(QObject* requester) {
        if (!requester) {
            ++unownedRequesters_;
            return;
        }
        if (requesters_.contains(requester)) return;
        requesters_.insert(requester);
        connect(requester, &QObject::destroyed, this, [this, requester] {
            requesters_.remove(requester);
            if (!requesters_.isEmpty() || unownedRequesters_ > 0) return;
            refuse(QStringLiteral("no one is waiting for it any more"));
            // A later fetch of the address starts afresh rather than joining this ending one.
            cache_.forgetDownload(address_, this);
        });
    }

    void start() {
        if (cache_.directory_.isEmpty()) return fail(QStringLiteral("there is no cache folder"));
        if (!QDir().mkpath(cache_.directory_))
            return fail(QStringLiteral("cannot make the cache folder %1").arg(cache_.directory_));
        const QString path = cache_.directory_ + QLatin1Char('/') + fileName_;
        // The save would write through a link at the file's name, wherever it points.
        if (QFileInfo(path).isSymLink() && !QFile::remove(path))
            return fail(QStringLiteral("a link stands in the way of the file and cannot be removed"));
        file_ = std::make_unique<QSaveFile>(path);
        if (!file_->open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write in the cache folder: %1").arg(file_->errorString()));
        QTimer::singleShot(cache_.limits_.deadline, this, [this] {
            refuse(QStringLiteral("it took longer than %1 s").arg(cache_.limits_.deadline.count() / 1000.0));
        });
        request(url_);
    }

  private:
    // Redirects are followed here, one new request a hop: each hop is held to the rule of the
    // first address, and the manager's own following is not trusted with a few hops.
    void request(const QUrl& url) {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(kTransferTimeoutMs);
        current_ = url;
        reply_ = cache_.manager_.get(request);
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
            if (!redirecting() && length.isValid() && length.toLongLong() > cache_.limits_.maxFileBytes)
                refuseTooLarge();
        });
        connect(reply_, &QNetworkReply::readyRead, this, &Download::drain);
        connect(reply_, &QNetworkReply::finished, this, &Download::end);
    }

    bool redirecting() const {
        // The raw header: Qt's parsed one drops a relative address.
        return isRedirectStatus(reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) &&
               !reply_->rawHeader("Location").isEmpty();
    }

    // Ends this hop and asks the redirect's target, when it is one this cache would fetch.
    bool followRedirect() {
        if (!failure_.isEmpty() || !redirecting()) return false;
        const QUrl target = current_.resolved(QUrl::fromEncoded(reply_->rawHeader("Location")));
        if (++redirects_ > kMaxRedirects) {
            failure_ = QStringLiteral("more than %1 redirects").arg(kMaxRedirects);
            return false;
        }
        // Never from https down to http, nor to a plain-http host that is not this machine.
        if (!acceptableAddress(target)) {
            failure_ = QStringLiteral("redirected to a refused address %1").arg(shown(target));
            return false;
        }
        reply_->disconnect(this);
        reply_->deleteLater();
        request(target);
        return true;
    }

    void drain() {
        if (!reply_ || !reply_->isOpen()) return; // aborted
        const QByteArray bytes = reply_->readAll();
        if (!failure_.isEmpty() || redirecting()) return; // a redirect's own body is not the picture
        received_ += bytes.size();
        if (received_ > cache_.limits_.maxFileBytes) return refuseTooLarge();
        if (file_->write(bytes) != bytes.size())
            refuse(QStringLiteral("cannot write the file: %1").arg(file_->errorString()));
    }

    void end() {
        drain();
        if (followRedirect()) return;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        QString failure = failure_;
        if (failure.isEmpty() && reply_->error() != QNetworkReply::NoError) failure = reply_->errorString();
        if (failure.isEmpty() && status.toInt() != 200)
            failure = QStringLiteral("the answer has status %1").arg(status.toInt());
        if (failure.isEmpty() && received_ == 0) failure = QStringLiteral("the answer is empty");
        if (failure.isEmpty() && !file_->commit())
            failure = QStringLiteral("cannot save the file: %1").arg(file_->errorString());
        if (!failure.isEmpty()) return fail(failure);

        file_.reset();
        qCDebug(lcImages) << "cached" << shown(url_) << "as" << fileName_ << received_ << "bytes";
        const QString path = cache_.directory_ + QLatin1Char('/') + fileName_;
        cache_.added(fileName_);
        finish(path, {});
    }

    void refuseTooLarge() {
        refuse(QStringLiteral("the picture is larger than %1 bytes").arg(cache_.limits_.maxFileBytes));
    }

    // Aborting finishes the reply, which ends this download: so abort from the event loop, never
    // from inside one of the reply's own signals.
    void refuse(const QString& why) {
        if (!failure_.isEmpty()) return;
        failure_ = why;
        if (reply_) QMetaObject::invokeMethod(reply_.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    }

    void fail(const QString& why) {
        // The temporary file goes with the unfinished QSaveFile: a failure leaves no file.
        if (file_) file_->cancelWriting();
        file_.reset();
        qCInfo(lcImages) << "no picture from" << shown(url_) << ":" << why;
        finish({}, QStringLiteral("%1: %2").arg(shown(url_), why));
    }

    // Leaves the cache's list of downloads first, so that a requester resumed here that asks
    // again starts afresh, then wakes every requester.
    void finish(const QString& path, const QString& error) {
        if (reply_) {
            reply_->disconnect(this);
            reply_->deleteLater();
            reply_ = nullptr;
        }
        const auto outcome = outcome_;
        cache_.forgetDownload(address_, this);
        deleteLater();
        outcome->complete(path, error);
    }

    ImageCache& cache_;
    QString address_;
    QUrl url_;
    QUrl current_; // the address of this hop
    int redirects_ = 0;
    QString fileName_;
    std::shared_ptr<DownloadOutcome> outcome_;
    std::unique_ptr<QSaveFile> file_;
    QPointer<QNetworkReply> reply_;
    QSet<QObject*> requesters_;
    int unownedRequesters_ = 0;
    qint64 received_ = 0;
    QString failure_;
};

ImageCache::ImageCache(QString directory, QNetworkAccessManager& manager, ImageCacheLimits limits,
                       QObject* parent)
    : QObject(parent), directory_(std::move(directory)), manager_(manager), limits_(limits) {}

ImageCache::~ImageCache() {
    // The downloads end (and wake their requesters) while the cache is still whole.
    const auto downloads = std::exchange(downloads_, {});
    for (Download* download : downloads)
        delete download;
}

ImageCache& ImageCache::shared() {
    // Lives until the process ends, with its own client; never deleted at exit.
    static ImageCache* cache = [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        return new ImageCache(base.isEmpty() ? QString() : base + QStringLiteral("/images"),
                              *new QNetworkAccessManager());
    }();
    return *cache;
}

bool ImageCache::acceptableAddress(const QUrl& address) {
    return isHttpsOrLoopbackHttp(address);
}

QString ImageCache::fileNameOf(const QString& address) {
    return QString::fromLatin1(
               QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".img");
}

QString ImageCache::directory() const {
    return directory_;
}

const QSet<QString>& ImageCache::knownFiles() const {
    if (!known_) {
        known_.emplace();
        if (!directory_.isEmpty()) {
            // System lists dangling links too.
            const QFileInfoList entries =
                QDir(directory_).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
            for (const QFileInfo& entry : entries) {
                if (!isCacheFileName(entry.fileName())) continue;
                // A link among the pictures is none of ours: read through, it would hand any file
                // of the user's over as a GIF. It goes, and the picture is downloaded again.
                if (entry.isSymLink()) {
                    QFile::remove(entry.filePath());
                    continue;
                }
                known_->insert(entry.fileName());
            }
        }
    }
    return *known_;
}

std::optional<QString> ImageCache::cachedFile(const QString& address) const {
    const QString name = fileNameOf(address);
    if (!knownFiles().contains(name)) return std::nullopt;
    return directory_ + QLatin1Char('/') + name;
}

void ImageCache::forget(const QString& fileName) const {
    if (known_) known_->remove(fileName);
}

void ImageCache::added(const QString& fileName) {
    knownFiles();
    known_->insert(fileName);
    trim(fileName);
}

void ImageCache::trim(const QString& keep) {
    // Oldest first.
    const QFileInfoList files =
        QDir(directory_).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo& file : files)
        if (isCacheFileName(file.fileName())) total += file.size();
    for (const QFileInfo& file : files) {
        if (total <= limits_.maxTotalBytes) break;
        if (!isCacheFileName(file.fileName()) || file.fileName() == keep) continue;
        if (QFile::remove(file.filePath()) || !file.exists()) {
            total -= file.size();
            forget(file.fileName());
            qCDebug(lcImages) << "removed" << file.fileName() << "to keep the cache under"
                              << limits_.maxTotalBytes << "bytes";
        }
    }
}

void ImageCache::forgetDownload(const QString& address, Download* download) {
    const auto it = downloads_.constFind(address);
    if (it != downloads_.constEnd() && it.value() == download) downloads_.erase(it);
}

QCoro::Task<QString> ImageCache::fetch(QString address, QObject* requester) {
    const QUrl url(address, QUrl::StrictMode);
    if (!acceptableAddress(url)) {
        qCWarning(lcImages) << "refused the picture address" << shown(url);
        throw ImageCacheError(QStringLiteral("refused the address %1: only https, or http on this machine")
                                  .arg(shown(url))
                                  .toStdString());
    }
    const QString name = fileNameOf(address);
    if (knownFiles().contains(name)) {
        const QString path = directory_ + QLatin1Char('/') + name;
        const QFileInfo info(path);
        if (info.isFile() && !info.isSymLink()) co_return path;
        if (info.isSymLink()) QFile::remove(path); // put there by someone else: never read through it
        forget(name);                              // removed or replaced by someone else: download it again
    }

    Download* download = downloads_.value(address);
    const bool starting = download == nullptr;
    if (starting) {
        download = new Download(*this, address, url, name);
        downloads_.insert(address, download);
    }
    download->addRequester(requester);
    const std::shared_ptr<DownloadOutcome> outcome = download->outcome();
    if (starting) download->start();
    // A named awaiter: GCC 12 mishandles the lifetime of a temporary one holding a shared_ptr.
    Wait wait{outcome};
    co_await wait;
    // Only the outcome from here on: the cache may be gone.
    if (!outcome->error.isEmpty()) throw ImageCacheError(outcome->error.toStdString());
    // A copy: QCoro moves from what co_return is given, and other requesters read the same outcome.
    QString path = outcome->path;
    co_return path;
}

} // namespace pickora
