#include "gif/http.h"

#include "gif/logging.h"
#include "gif/service_errors.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <memory>

namespace pickora {

bool isHttpsOrLoopbackHttp(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}

QNetworkAccessManager& sharedNetworkManager() {
    // Lives until the process ends, as the other process-wide clients do; never deleted at exit.
    static auto* manager = new QNetworkAccessManager();
    return *manager;
}

QByteArray encodeQuery(const std::vector<std::pair<QString, QString>>& parameters) {
    QByteArray out;
    for (const auto& [name, value] : parameters) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

QUrl addressWith(const QUrl& base, const QString& path, const QByteArray& encodedQuery) {
    QUrl url = base;
    QString basePath = base.path();
    if (!basePath.endsWith(u'/')) basePath += u'/';
    url.setPath(basePath + path);
    url.setQuery(QString::fromLatin1(encodedQuery), QUrl::StrictMode);
    return url;
}

namespace {

// Collects one reply's body as it arrives, enforcing the size limit and the deadline.
class ReplyCollector : public QObject {
  public:
    ReplyCollector(QNetworkReply* reply, const HttpLimits& limits) : reply_(reply), limits_(limits) {
        connect(reply, &QNetworkReply::readyRead, this, &ReplyCollector::drain);
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limits_.maxBody) refuse();
        });
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] {
            timedOut_ = true;
            abortLater();
        });
        timer_.start(limits.timeout);
    }

    void drain() {
        if (tooLarge_ || timedOut_ || !reply_) return;
        body_ += reply_->readAll();
        if (body_.size() > limits_.maxBody) refuse();
    }

    bool tooLarge() const { return tooLarge_; }
    bool timedOut() const { return timedOut_; }
    QByteArray& body() { return body_; }

  private:
    void refuse() {
        tooLarge_ = true;
        body_.clear();
        abortLater();
    }

    // Aborting finishes the reply, which resumes the awaiting coroutine at once, and that ends
    // this collector's life: so abort from the event loop, never from inside our own slot.
    void abortLater() {
        if (reply_) QMetaObject::invokeMethod(reply_.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    }

    QPointer<QNetworkReply> reply_;
    HttpLimits limits_;
    QTimer timer_;
    QByteArray body_;
    bool tooLarge_ = false;
    bool timedOut_ = false;
};

struct ReplyDeleter {
    void operator()(QNetworkReply* r) const {
        r->disconnect();
        r->deleteLater();
    }
};

} // namespace

QCoro::Task<HttpAnswer> httpGet(QNetworkAccessManager& manager, QUrl url, HttpLimits limits, QString key) {
    // Redirects are followed here, one new request a hop, so that each hop is held to the rule of
    // the first request (https, or plain http on this machine) and their number stays small.
    QDeadlineTimer deadline(limits.timeout);
    for (int hop = 0;; ++hop) {
        HttpLimits hopLimits = limits;
        hopLimits.timeout =
            std::max(std::chrono::milliseconds(1), std::chrono::milliseconds(deadline.remainingTime()));
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(int(hopLimits.timeout.count()));
        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager.get(request));
        ReplyCollector collector(reply.get(), hopLimits);
        if (!reply->isFinished()) co_await qCoro(reply.get()).waitForFinished();
        collector.drain();

        if (collector.tooLarge())
            throw FormatError("the answer is larger than " + std::to_string(limits.maxBody) + " bytes");
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (collector.timedOut() || !status.isValid()) {
            const QString message = collector.timedOut()
                                        ? QStringLiteral("no complete answer from %1 within %2 ms")
                                              .arg(url.toString(QUrl::RemoveQuery))
                                              .arg(limits.timeout.count())
                                        : redactKeys(reply->errorString(), key);
            qCDebug(lcServices) << "request failed:" << message;
            throw TransportError(int(reply->error()), message);
        }
        // The raw header: Qt's parsed one drops a relative address.
        const QByteArray location = reply->rawHeader("Location");
        if (isRedirectStatus(status.toInt()) && !location.isEmpty()) {
            const QUrl target = url.resolved(QUrl::fromEncoded(location));
            if (hop == kMaxRedirects)
                throw TransportError(int(QNetworkReply::TooManyRedirectsError),
                                     QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
            if (!isHttpsOrLoopbackHttp(target))
                throw TransportError(
                    int(QNetworkReply::InsecureRedirectError),
                    QStringLiteral("redirected to a refused address %1")
                        .arg(redactKeys(target.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo), key)));
            qCDebug(lcServices) << "redirected to" << target.toString(QUrl::RemoveQuery);
            url = target;
            continue;
        }
        if (status.toInt() == 200 && reply->error() != QNetworkReply::NoError) {
            // A 200 whose body broke off is no answer, whatever part of it arrived.
            throw TransportError(int(reply->error()), redactKeys(reply->errorString(), key));
        }
        co_return HttpAnswer{status.toInt(), std::move(collector.body())};
    }
}

} // namespace pickora
