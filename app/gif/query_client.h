#pragma once

#include "gif/giphy/collection.h"
#include "gif/tenor/response_page.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pickora {

class GiphyClient;
class TenorClient;

// The settings of the query layer. The clock and the retry delay are injectable, so
// that tests run without sleeping.
struct QuerySettings {
    int attempts = 3;
    std::chrono::milliseconds retryDelay{1000};
    std::chrono::milliseconds staleTime{120'250};
    std::chrono::milliseconds sweepInterval{300'000};
    // A monotonic clock; the default is std::chrono::steady_clock.
    std::function<std::chrono::milliseconds()> clock;
    // Waits before a further attempt; the default sleeps on the event loop.
    std::function<QCoro::Task<>(std::chrono::milliseconds)> delay;
    // Receives each failure that a query does not record (the toolkit's error reporter); the
    // default writes one line to the pickora.queries category.
    std::function<void(const QString& key, std::exception_ptr)> reportError;
};

// The message of a failure (what() of a std::exception), for reports. Never holds a key.
QString failureText(const std::exception_ptr& error);

// What a paged query has in common, whatever its pages: its key, its watchers and its change
// notification. Screens connect to `changed` and rebuild.
class PagedQueryBase : public QObject {
    Q_OBJECT
  public:
    const QString& key() const { return key_; }

    // Subscribes `screen` until it is destroyed or unwatches; a query that fetches on its own
    // then runs its first fetch. Watching again changes nothing.
    void watch(QObject* screen);
    void unwatch(QObject* screen);
    int watcherCount() const { return int(watchers_.size()); }

    // Runs an operation for the last entry's position when it has neither data nor error.
    virtual void firstFetch() = 0;
    // Runs an operation for the next position, if there is one.
    virtual void loadNextPage() = 0;
    // Runs an operation for every entry's position, all at once.
    virtual void refreshAll() = 0;
    virtual bool hasData() const = 0;
    virtual bool hasNextPage() const = 0;
    // Operations whose answer has not arrived yet.
    int fetching() const { return fetching_; }
    // Whether the latest page asked for failed after every attempt (the service could not be
    // reached, or refused), and nothing is being fetched now. A later answer clears it.
    bool failed() const { return failed_ && fetching_ == 0; }
    // The failure of the latest page that failed after every attempt; null while none has.
    std::exception_ptr lastFailure() const { return failed_ ? lastFailure_ : nullptr; }
    // The tag of the latest operation started (0 before the first): the answers of operations
    // started after a moment are those whose tag is above the tag of that moment.
    quint64 lastTag() const { return lastTag_; }

  signals:
    // Any change of state: an operation started, a page or an error arrived.
    void changed();

  protected:
    PagedQueryBase(QString key, bool fetchesOnOwn, const QuerySettings& settings, QObject* parent);

    QString key_;
    bool fetchesOnOwn_;
    const QuerySettings& settings_;
    QSet<QObject*> watchers_;
    int fetching_ = 0;
    bool failed_ = false;
    std::exception_ptr lastFailure_;
    bool starting_ = false; // an operation is being started: further starts do nothing
    quint64 lastTag_ = 0;
};

// One paged query of the query layer: an ordered list of entries, one per page
// position, each with its data or the error of its last failed attempt series.
//
// Mends of the query layer's rules:
// - every operation is tagged, and an answer (or a final failure) from an operation older than
//   the latest started for its position is dropped, so a slow answer for an old search text never
//   replaces the new text's results;
// - a failed next page hides nothing: has data holds while any entry has data, and the next
//   position of a query whose last entry failed without data is that entry's position again;
// - a stale entry whose fetch is still in flight is not fetched again, and an entry that was
//   never fetched is not stale.
template <class Data, class Pos> class PagedQuery : public PagedQueryBase {
  public:
    using Fetch = std::function<QCoro::Task<Data>(Pos)>;
    using NextRule = std::function<std::optional<Pos>(const Pos&, const Data&)>;
    using Recorded = std::function<bool(const std::exception_ptr&)>;

    struct Entry {
        Pos position;
        std::optional<Data> data;
        std::exception_ptr error;
        std::chrono::milliseconds updatedAt{0};
        bool fetched = false;   // has had an answer or a recorded failure
        quint64 answeredBy = 0; // the tag of the operation whose answer `data` is
    };

    PagedQuery(QString key, Pos first, Recorded recorded, bool fetchesOnOwn, const QuerySettings& settings,
               QObject* parent = nullptr)
        : PagedQueryBase(std::move(key), fetchesOnOwn, settings, parent), recorded_(std::move(recorded)) {
        entries_.push_back(Entry{std::move(first), std::nullopt, nullptr, settings_.clock(), false, 0});
    }

    const std::vector<Entry>& entries() const { return entries_; }

    // The data of the entries that have data, in entry order; with `since`, only the answers of
    // operations started after the moment whose `lastTag()` it is (a search for a new text keeps
    // the old text's pages until each is answered again).
    std::vector<const Data*> pages(quint64 since = 0) const {
        std::vector<const Data*> out;
        for (const auto& e : entries_)
            if (e.data && e.answeredBy > since) out.push_back(&*e.data);
        return out;
    }

    bool hasData() const override {
        for (const auto& e : entries_)
            if (e.data) return true;
        return false;
    }

    std::optional<Pos> nextPosition() const {
        const Entry& last = entries_.back();
        if (last.data) return next_ ? next_(last.position, *last.data) : std::nullopt;
        if (last.error && entries_.size() > 1 && hasData()) return last.position; // retry the failed page
        return std::nullopt;
    }

    bool hasNextPage() const override { return nextPosition().has_value(); }

    // Replaces the fetch function and the next-page rule; every build does this. A new function
    // always differs from the stored one, so every stale entry is then fetched again with it.
    void replaceFetch(Fetch fetch, NextRule next) {
        fetch_ = std::move(fetch);
        next_ = std::move(next);
        if (starting_) return;
        const auto now = settings_.clock();
        std::vector<Pos> stale;
        for (const auto& e : entries_)
            if (e.fetched && now - e.updatedAt > settings_.staleTime && inFlight_[e.position] == 0)
                stale.push_back(e.position);
        if (stale.empty()) return;
        StartGuard guard(*this);
        for (const auto& p : stale)
            start(p);
    }

    void firstFetch() override {
        if (starting_) return;
        const Entry& last = entries_.back();
        if (last.data || last.error) return;
        StartGuard guard(*this);
        start(entries_.back().position);
    }

    void loadNextPage() override {
        if (starting_) return;
        const auto next = nextPosition();
        if (!next) return;
        StartGuard guard(*this);
        start(*next);
    }

    void refreshAll() override {
        if (starting_) return;
        std::vector<Pos> positions;
        for (const auto& e : entries_)
            positions.push_back(e.position);
        StartGuard guard(*this);
        for (const auto& p : positions)
            start(p);
    }

  private:
    struct StartGuard {
        explicit StartGuard(PagedQuery& q) : q(q) { q.starting_ = true; }
        ~StartGuard() { q.starting_ = false; }
        PagedQuery& q;
    };

    void start(const Pos& position) {
        if (!fetch_) return;
        const quint64 tag = ++lastTag_;
        latestTag_[position] = tag;
        ++inFlight_[position];
        ++fetching_;
        emit changed();
        run(position, tag, fetch_); // started, not awaited
    }

    Entry& entryFor(const Pos& position) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.position == position; });
        Entry entry =
            it == entries_.end() ? Entry{position, std::nullopt, nullptr, {}, false, 0} : std::move(*it);
        if (it != entries_.end()) entries_.erase(it);
        entries_.push_back(std::move(entry));
        return entries_.back();
    }

    void finish(const Pos& position) {
        --inFlight_[position];
        --fetching_;
    }

    QCoro::Task<> run(Pos position, quint64 tag, Fetch fetch) {
        QPointer<PagedQueryBase> self(this);
        for (int attempt = 1;; ++attempt) {
            std::exception_ptr error;
            std::optional<Data> data;
            try {
                data = co_await fetch(position);
            } catch (...) {
                error = std::current_exception();
            }
            if (!self) co_return; // the query was swept or its client went away
            const bool current = latestTag_[position] == tag;
            if (!error) {
                finish(position);
                if (!current) co_return; // an older operation's answer: dropped
                failed_ = false;
                Entry& e = entryFor(position);
                e.data = std::move(data);
                e.error = nullptr;
                e.updatedAt = settings_.clock();
                e.fetched = true;
                e.answeredBy = tag;
                emit changed();
                co_return;
            }
            const bool recorded = recorded_(error);
            if (!recorded && settings_.reportError) settings_.reportError(key_, error);
            if (!current || attempt >= settings_.attempts) {
                finish(position);
                if (current) {
                    failed_ = true;
                    lastFailure_ = error;
                }
                if (current && recorded) {
                    Entry& e = entryFor(position);
                    e.error = error;
                    e.updatedAt = settings_.clock();
                    e.fetched = true;
                }
                emit changed();
                co_return;
            }
            co_await settings_.delay(settings_.retryDelay);
            if (!self) co_return;
        }
    }

    Recorded recorded_;
    Fetch fetch_;
    NextRule next_;
    std::vector<Entry> entries_;
    std::map<Pos, quint64> latestTag_;
    std::map<Pos, int> inFlight_;
};

using TenorQuery = PagedQuery<TenorResponsePage, QString>;
using GiphyQuery = PagedQuery<GiphyCollection, qint64>;

// The cache of queries that the app root owns and hands to the screens below it
// A query stays until a sweep, every sweepInterval, finds no screen watching it.
class QueryClient : public QObject {
    Q_OBJECT
  public:
    explicit QueryClient(QuerySettings settings = {}, QObject* parent = nullptr);
    ~QueryClient() override;

    const QuerySettings& settings() const { return settings_; }

    // The query with `key`, made by `make` on first use.
    template <class Q, class Make> Q& obtain(const QString& key, Make make) {
        if (auto it = queries_.find(key); it != queries_.end() && it.value()) {
            if (auto* q = qobject_cast<PagedQueryBase*>(it.value().data()); q)
                if (auto* typed = dynamic_cast<Q*>(q)) return *typed;
        }
        Q* q = make(settings_, this);
        queries_.insert(key, q);
        return *q;
    }

    PagedQueryBase* find(const QString& key) const { return queries_.value(key); }
    int size() const { return int(queries_.size()); }

    // Removes every query that no screen watches.
    void sweep();

  private:
    QuerySettings settings_;
    QHash<QString, QPointer<PagedQueryBase>> queries_;
};

// The next-page rules of the four queries (with the mend for an empty Tenor token).
std::optional<QString> tenorNextPage(const QString& position, const TenorResponsePage& page);
std::optional<qint64> giphyNextPage(qint64 position, const GiphyCollection& page);

// The four queries of the GIF tab. Each obtains its query from `client`, subscribes
// `screen`, and replaces the fetch function and next-page rule with ones for this build (so
// with the latest text). Tenor search fetches only when asked; the other three run their first
// fetch when first watched.
struct Queries {
    static TenorQuery& useTenorSearch(QueryClient& client, QObject* screen, const QString& text);
    static TenorQuery& useTenorGet(QueryClient& client, QObject* screen);
    static GiphyQuery& useGiphySearch(QueryClient& client, QObject* screen, const QString& text);
    static GiphyQuery& useGiphyGet(QueryClient& client, QObject* screen);

    // The same with given service clients instead of the process-wide providers.
    static TenorQuery& useTenorSearch(QueryClient& client, QObject* screen, const QString& text,
                                      const TenorClient& tenor);
    static TenorQuery& useTenorGet(QueryClient& client, QObject* screen, const TenorClient& tenor);
    static GiphyQuery& useGiphySearch(QueryClient& client, QObject* screen, const QString& text,
                                      const GiphyClient& giphy);
    static GiphyQuery& useGiphyGet(QueryClient& client, QObject* screen, const GiphyClient& giphy);
};

} // namespace pickora
