#include "gif/query_client.h"

#include "gif/giphy_client.h"
#include "gif/logging.h"
#include "gif/service_errors.h"
#include "gif/shared_clients.h"
#include "gif/tenor_client.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace pickora {

QString failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

PagedQueryBase::PagedQueryBase(QString key, bool fetchesOnOwn, const QuerySettings& settings, QObject* parent)
    : QObject(parent), key_(std::move(key)), fetchesOnOwn_(fetchesOnOwn), settings_(settings) {}

void PagedQueryBase::watch(QObject* screen) {
    if (!screen || watchers_.contains(screen)) return;
    watchers_.insert(screen);
    connect(screen, &QObject::destroyed, this, [this, screen] { watchers_.remove(screen); });
    if (fetchesOnOwn_) firstFetch();
}

void PagedQueryBase::unwatch(QObject* screen) {
    if (!watchers_.remove(screen)) return;
    disconnect(screen, &QObject::destroyed, this, nullptr);
}

namespace {

QuerySettings withDefaults(QuerySettings s) {
    if (!s.clock) {
        s.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
    }
    if (!s.delay) s.delay = [](std::chrono::milliseconds d) -> QCoro::Task<> { co_await QCoro::sleepFor(d); };
    if (!s.reportError) {
        s.reportError = [](const QString& key, std::exception_ptr error) {
            qCWarning(lcQueries).noquote() << key << "failed:" << failureText(error);
        };
    }
    return s;
}

} // namespace

QueryClient::QueryClient(QuerySettings settings, QObject* parent)
    : QObject(parent), settings_(withDefaults(std::move(settings))) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &QueryClient::sweep);
    timer->start(settings_.sweepInterval);
}

QueryClient::~QueryClient() {
    // The queries are children and refer to settings_: delete them while it still exists.
    for (const auto& q : std::as_const(queries_))
        delete q.data();
}

void QueryClient::sweep() {
    for (auto it = queries_.begin(); it != queries_.end();) {
        PagedQueryBase* q = it.value();
        if (!q || q->watcherCount() == 0) {
            if (q) q->deleteLater();
            it = queries_.erase(it);
        } else {
            ++it;
        }
    }
}

std::optional<QString> tenorNextPage(const QString&, const TenorResponsePage& page) {
    // Mend: a full page without a token has no next page (asking for "" again would repeat the
    // first page for ever).
    if (page.results.size() >= 10 && !page.next.isEmpty()) return page.next;
    return std::nullopt;
}

std::optional<qint64> giphyNextPage(qint64 position, const GiphyCollection& page) {
    if (page.entryCount() >= 10) return position + 10;
    return std::nullopt;
}

namespace {

bool isTenorException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const TenorException&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool always(const std::exception_ptr&) {
    return true;
}

template <class Q, class Pos>
Q& obtain(QueryClient& client, const QString& key, Pos first, typename Q::Recorded recorded,
          bool fetchesOnOwn) {
    return client.obtain<Q>(key, [&](const QuerySettings& settings, QObject* parent) {
        return new Q(key, std::move(first), std::move(recorded), fetchesOnOwn, settings, parent);
    });
}

} // namespace

TenorQuery& Queries::useTenorSearch(QueryClient& client, QObject* screen, const QString& text,
                                    const TenorClient& tenor) {
    auto& q = obtain<TenorQuery>(client, QStringLiteral("tenor_search"), QString(), isTenorException, false);
    q.replaceFetch([t = &tenor, text](QString pos) { return t->search(text, std::move(pos)); },
                   tenorNextPage);
    q.watch(screen);
    return q;
}

TenorQuery& Queries::useTenorGet(QueryClient& client, QObject* screen, const TenorClient& tenor) {
    auto& q = obtain<TenorQuery>(client, QStringLiteral("tenor_get"), QString(), isTenorException, true);
    q.replaceFetch([t = &tenor](QString pos) { return t->featured(std::move(pos)); }, tenorNextPage);
    q.watch(screen);
    return q;
}

GiphyQuery& Queries::useGiphySearch(QueryClient& client, QObject* screen, const QString& text,
                                    const GiphyClient& giphy) {
    auto& q = obtain<GiphyQuery>(client, QStringLiteral("giphy_search"), qint64(0), always, true);
    q.replaceFetch([g = &giphy, text](qint64 offset) { return g->search(text, offset); }, giphyNextPage);
    q.watch(screen);
    return q;
}

GiphyQuery& Queries::useGiphyGet(QueryClient& client, QObject* screen, const GiphyClient& giphy) {
    auto& q = obtain<GiphyQuery>(client, QStringLiteral("giphy_get"), qint64(0), always, true);
    q.replaceFetch([g = &giphy](qint64 offset) { return g->trending(offset); }, giphyNextPage);
    q.watch(screen);
    return q;
}

TenorQuery& Queries::useTenorSearch(QueryClient& client, QObject* screen, const QString& text) {
    return useTenorSearch(client, screen, text, sharedTenorClient());
}
TenorQuery& Queries::useTenorGet(QueryClient& client, QObject* screen) {
    return useTenorGet(client, screen, sharedTenorClient());
}
GiphyQuery& Queries::useGiphySearch(QueryClient& client, QObject* screen, const QString& text) {
    return useGiphySearch(client, screen, text, sharedGiphyClient());
}
GiphyQuery& Queries::useGiphyGet(QueryClient& client, QObject* screen) {
    return useGiphyGet(client, screen, sharedGiphyClient());
}

} // namespace pickora
