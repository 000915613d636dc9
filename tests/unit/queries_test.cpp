// The query layer with an injected clock and retry delay: its edge cases
// and each mended fault.
#include "gif/query_client.h"
#include "gif/service_errors.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <coroutine>
#include <memory>

using namespace pickora;
using namespace std::chrono_literals;

namespace {

// Query clients use timers; the unit tests otherwise run without an application object.
class QtApplication : public ::testing::Environment {
  public:
    void SetUp() override {
        // An application may exist already, and Qt allows only one, so it is created only when
        // needed; app_ then stays empty and TearDown destroys nothing of others.
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    // QCoreApplication keeps references to argc and argv, so these must live as long as it does.
    // They are declared before app_ and are thus destroyed after it.
    int argc_ = 1;
    char name_[12] = "unit_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};
// GoogleTest takes ownership of the environment. The variable exists only so that the registration
// runs during static initialization, before the tests start.
[[maybe_unused]] auto* const kQtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

// A fetch function whose answers the test gives, one call at a time.
template <class Data, class Pos> class FakeService {
  public:
    // One call as seen from both sides: the test fills in value or error, and the suspended
    // coroutine reads them when it is resumed. It is shared, so it stays valid whichever side lets
    // go first.
    struct Call {
        Pos position;
        QString tag; // which fetch function made the call
        std::optional<Data> value;
        std::exception_ptr error;
        bool done = false;
        std::coroutine_handle<> waiter;
    };

    struct Awaiter {
        std::shared_ptr<Call> call;
        // A call that is already finished does not suspend, since no one would resume it later.
        bool await_ready() const noexcept { return call->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { call->waiter = h; }
        void await_resume() const noexcept {}
    };

    FakeService() = default;
    // The fetch functions capture this object's address, so it must not be copied.
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;
    // Ends every call still waiting, so that no coroutine frame outlives the test.
    ~FakeService() {
        // Works on a copy because a resumed coroutine may start another call, which would grow the
        // vector during the loop.
        const auto pending = calls;
        for (const auto& c : pending) {
            if (c->done) continue;
            c->error = std::make_exception_ptr(std::runtime_error("the test is over"));
            c->done = true;
            if (c->waiter) c->waiter.resume();
        }
    }

    std::function<QCoro::Task<Data>(Pos)> fetch(QString tag = {}) {
        // The lambda only passes on run's task and is no coroutine itself. The position and tag
        // are copied into run's frame, so replacing the fetch function does not disturb calls in
        // flight.
        return [this, tag](Pos p) -> QCoro::Task<Data> { return run(p, tag); };
    }

    // QCoro tasks start running at once, so the call is already recorded when the fetch function
    // returns. The tests rely on this when they check size() straight after starting a fetch.
    QCoro::Task<Data> run(Pos p, QString tag) {
        auto call = std::make_shared<Call>();
        call->position = p;
        call->tag = tag;
        calls.push_back(call);
        // A named awaiter: GCC 12 destroys a braced temporary inside co_await twice.
        Awaiter awaiter{call};
        co_await awaiter;
        if (call->error) std::rethrow_exception(call->error);
        co_return *call->value;
    }

    // Resuming runs the waiting code before this returns, so a test can check the query's state on
    // the next line without an event loop.
    void answer(size_t i, Data value) {
        calls.at(i)->value = std::move(value);
        finish(i);
    }
    // A retry follows inside this call as well, because the fixture's delay does not wait; the new
    // attempt gets the next index in calls.
    template <class E> void fail(size_t i, E error) {
        calls.at(i)->error = std::make_exception_ptr(std::move(error));
        finish(i);
    }
    size_t size() const { return calls.size(); }
    std::vector<std::shared_ptr<Call>> calls;

  private:
    void finish(size_t i) {
        // The reference stays valid even if resuming adds calls, because the vector holds pointers
        // and only those move.
        auto& c = *calls.at(i);
        ASSERT_FALSE(c.done);
        // Set before resuming, so that code run by the resumption sees the call as finished.
        c.done = true;
        if (c.waiter) c.waiter.resume();
    }
};

// The ids are the marker followed by the index, such as "B0" and "B1", which lets a test tell
// which answer a page came from.
TenorResponsePage tenorPage(int results, QString next, QString marker = {}) {
    TenorResponsePage p;
    for (int i = 0; i < results; ++i) {
        TenorGif g;
        g.id = marker + QString::number(i);
        p.results.push_back(g);
    }
    p.next = std::move(next);
    return p;
}

// The entries are blank, because only their number matters to the page rule.
GiphyCollection giphyPage(int entries) {
    GiphyCollection c;
    c.data = GiphyGifList(GiphyGifList::Entries(size_t(entries), GiphyGif{}));
    return c;
}

// Decides which failures a query records as its error. The type of an exception_ptr can only be
// found by throwing it again.
bool onlyTenorExceptions(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const TenorException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Gives each test its own client with a clock that the test moves by hand, and retry delays that
// are noted but not waited for. Failures that a query does not record are collected in `reported`.
class QueriesTest : public ::testing::Test {
  protected:
    // The settings hold lambdas that refer to this fixture's clock, delay list and report list;
    // those members are declared before client, so they exist first and go last.
    QueriesTest() : client(settings()) {}

    QuerySettings settings() {
        QuerySettings s;
        // Reads `now` at each call, so adding to it ages the entries of queries that already
        // exist.
        s.clock = [this] { return now; };
        s.delay = [this](std::chrono::milliseconds d) -> QCoro::Task<> {
            delays.push_back(d);
            co_return;
        };
        s.reportError = [this](const QString& key, std::exception_ptr e) {
            reported.push_back(key + ": " + failureText(e));
        };
        return s;
    }

    // The factory runs only when no query has this key yet. A second call in the same test returns
    // the first query, and its fetchesOnOwn is then ignored.
    TenorQuery& tenorQuery(bool fetchesOnOwn = true) {
        return client.obtain<TenorQuery>("tenor_get", [&](const QuerySettings& s, QObject* parent) {
            return new TenorQuery("tenor_get", QString(), onlyTenorExceptions, fetchesOnOwn, s, parent);
        });
    }
    // In contrast to the Tenor query, the filter accepts any failure, so each final failure is
    // recorded in the entry.
    GiphyQuery& giphyQuery() {
        return client.obtain<GiphyQuery>("giphy_get", [&](const QuerySettings& s, QObject* parent) {
            return new GiphyQuery(
                "giphy_get", 0, [](const std::exception_ptr&) { return true; }, true, s, parent);
        });
    }

    std::chrono::milliseconds now{1'000'000};
    std::vector<std::chrono::milliseconds> delays;
    QStringList reported;
    // The services outlive the client, so that their pending calls end after the queries went.
    FakeService<TenorResponsePage, QString> tenor;
    FakeService<GiphyCollection, qint64> giphy;
    QueryClient client;
    // Declared last and so destroyed first: the watching ends before the client and its queries
    // go.
    QObject screen;
};

} // namespace

TEST_F(QueriesTest, TenorNextPageRule) {
    EXPECT_EQ(tenorNextPage("", tenorPage(10, "t1")), "t1"); // exactly 10: a next page
    EXPECT_EQ(tenorNextPage("", tenorPage(9, "t1")), std::nullopt);
    EXPECT_EQ(tenorNextPage("", tenorPage(10, "")), std::nullopt); // mend: no token, no next page
}

// The next position is the current one plus the page size, 20 + 10 = 30, and it exists only after
// a full page of 10. The server's own total plays no part.
TEST_F(QueriesTest, GiphyNextPageRule) {
    EXPECT_EQ(giphyNextPage(20, giphyPage(10)), 30);
    EXPECT_EQ(giphyNextPage(20, giphyPage(9)), std::nullopt);
    EXPECT_EQ(giphyNextPage(0, GiphyCollection{}), std::nullopt); // no data: 0 entries
}

TEST_F(QueriesTest, FirstWatchRunsTheFirstFetchOnce) {
    auto& q = tenorQuery();
    q.replaceFetch(tenor.fetch(), tenorNextPage);
    int changes = 0;
    QObject::connect(&q, &PagedQueryBase::changed, [&] { ++changes; });
    q.watch(&screen);
    ASSERT_EQ(tenor.size(), 1u);
    EXPECT_EQ(tenor.calls[0]->position, "");
    EXPECT_EQ(changes, 1); // the start notifies once, before any answer
    EXPECT_EQ(q.fetching(), 1);
    q.watch(&screen); // the same screen again: nothing
    QObject other;
    q.watch(&other); // another screen: the entry has neither data nor error yet, so it is fetched again
    // The second watcher starts a new operation for the same entry, so call 1 is now the one that
    // counts and call 0 is outdated.
    ASSERT_EQ(tenor.size(), 2u);
    tenor.answer(1, tenorPage(10, "t1"));
    tenor.answer(0, tenorPage(10, "old")); // the older operation's answer is dropped
    EXPECT_TRUE(q.hasData());
    EXPECT_EQ(q.nextPosition(), "t1");
    EXPECT_EQ(q.pages().size(), 1u);
    QObject third;
    const size_t before = tenor.size();
    q.watch(&third); // the entry has data now
    EXPECT_EQ(tenor.size(), before);
}

TEST_F(QueriesTest, QueryThatDoesNotFetchOnItsOwnWaitsForRefresh) {
    auto& q = tenorQuery(false);
    q.replaceFetch(tenor.fetch(), tenorNextPage);
    q.watch(&screen);
    EXPECT_EQ(tenor.size(), 0u);
    // An explicit refresh fetches even in a query that leaves the start to its user.
    q.refreshAll();
    EXPECT_EQ(tenor.size(), 1u);
}

// A FormatError does not pass this query's filter, so it is reported instead of being kept. The
// entry ends up with neither data nor error, as if never fetched, which is why firstFetch may try
// it again.
TEST_F(QueriesTest, MalformedTenorAnswerTriedThreeTimesThenLeavesNoTrace) {
    auto& q = tenorQuery();
    q.replaceFetch(tenor.fetch(), tenorNextPage);
    q.watch(&screen);
    tenor.fail(0, FormatError("the answer is not JSON"));
    ASSERT_EQ(tenor.size(), 2u);
    tenor.fail(1, FormatError("the answer is not JSON"));
    ASSERT_EQ(tenor.size(), 3u);
    tenor.fail(2, FormatError("the answer is not JSON"));
    EXPECT_EQ(tenor.size(), 3u);
    // Three attempts have two pauses between them; none follows the last.
    EXPECT_EQ(delays, (std::vector<std::chrono::milliseconds>{1000ms, 1000ms}));
    EXPECT_EQ(reported.size(), 3); // every attempt goes to the error reporter
    EXPECT_EQ(reported[0], "tenor_get: the answer is not JSON");
    ASSERT_EQ(q.entries().size(), 1u);
    EXPECT_FALSE(q.entries()[0].data);
    EXPECT_FALSE(q.entries()[0].error);
    EXPECT_FALSE(q.hasData());
    EXPECT_EQ(q.fetching(), 0);
    q.firstFetch(); // nothing recorded: the first fetch tries again
    EXPECT_EQ(tenor.size(), 4u);
}

// This kind passes the filter: nothing is reported, and only the final attempt sets the error. The
// recorded error then blocks firstFetch, so that showing the screen again does not repeat a
// failing request.
TEST_F(QueriesTest, TenorExceptionRecordedAfterTheThirdAttempt) {
    auto& q = tenorQuery();
    q.replaceFetch(tenor.fetch(), tenorNextPage);
    q.watch(&screen);
    tenor.fail(0, TenorException(429, "https://h/v2/featured?key=K&limit=10&pos=", "slow down", "K"));
    tenor.fail(1, TenorException(429, "https://h/v2/featured?key=K&limit=10&pos=", "slow down", "K"));
    EXPECT_FALSE(q.entries().back().error);
    tenor.fail(2, TenorException(429, "https://h/v2/featured?key=K&limit=10&pos=", "slow down", "K"));
    EXPECT_TRUE(q.entries().back().error);
    EXPECT_TRUE(reported.isEmpty());
    q.firstFetch(); // an entry with an error is not fetched by the first fetch
    EXPECT_EQ(tenor.size(), 3u);
    q.refreshAll(); // refresh all does fetch it
    EXPECT_EQ(tenor.size(), 4u);
}

TEST_F(QueriesTest, OnlyTheLastAttemptsKindDecides) {
    auto& q = tenorQuery();
    q.replaceFetch(tenor.fetch(), tenorNextPage);
    q.watch(&screen);
    tenor.fail(0, TenorException(500, "u", "b"));
    tenor.fail(1, TenorException(500, "u", "b"));
    // The last failure does not pass the filter, so no error is kept, although the first two would
    // have been. Only this one is reported.
    tenor.fail(2, TransportError(2, "connection refused"));
    EXPECT_FALSE(q.entries().back().error);
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(QueriesTest, GiphyRecordsEveryFailure) {
    auto& q = giphyQuery();
    q.replaceFetch(giphy.fetch(), giphyNextPage);
    q.watch(&screen);
    for (size_t i = 0; i < 3; ++i)
        giphy.fail(i, TransportError(3, "host not found"));
    EXPECT_TRUE(q.entries().back().error);
    EXPECT_FALSE(q.hasData());
    EXPECT_FALSE(q.hasNextPage());
}

// The first fetch is still waiting, so there is no page from which a next position could follow.
TEST_F(QueriesTest, LoadNextPageWithoutDataDoesNothing) {
    auto& q = giphyQuery();
    q.replaceFetch(giphy.fetch(), giphyNextPage);
    q.watch(&screen);
    q.loadNextPage();
    EXPECT_EQ(giphy.size(), 1u);
}

TEST_F(QueriesTest, PagesGrowAndEndOnAShortPage) {
    auto& q = giphyQuery();
    q.replaceFetch(giphy.fetch(), giphyNextPage);
    q.watch(&screen);
    giphy.answer(0, giphyPage(10));
    q.loadNextPage();
    ASSERT_EQ(giphy.size(), 2u);
    // The first page began at 0 and held 10 entries, so the second starts at 10 and the third at
    // 20.
    EXPECT_EQ(giphy.calls[1]->position, 10);
    giphy.answer(1, giphyPage(10));
    EXPECT_EQ(q.nextPosition(), 20);
    q.loadNextPage();
    giphy.answer(2, GiphyCollection{}); // no data: the end
    // The empty answer still counts as a page; it only ends the paging.
    EXPECT_EQ(q.pages().size(), 3u);
    EXPECT_FALSE(q.hasNextPage());
    q.loadNextPage();
    EXPECT_EQ(giphy.size(), 3u);
}

TEST_F(QueriesTest, RefreshAllOrdersPagesByArrival) {
    auto& q = tenorQuery();
    q.replaceFetch(tenor.fetch(), tenorNextPage);
    q.watch(&screen);
    tenor.answer(0, tenorPage(10, "p1", "a"));
    q.loadNextPage();
    tenor.answer(1, tenorPage(10, "p2", "b"));
    q.loadNextPage();
    tenor.answer(2, tenorPage(3, "", "c"));
    ASSERT_EQ(q.entries().size(), 3u);
    q.refreshAll();
    // All three entries are asked for again at once, each at its old position, and not one after
    // another from fresh tokens.
    ASSERT_EQ(tenor.size(), 6u);
    EXPECT_EQ(tenor.calls[3]->position, "");
    EXPECT_EQ(tenor.calls[4]->position, "p1");
    EXPECT_EQ(tenor.calls[5]->position, "p2");
    // Each answer moves its entry to the end, so the order of arrival p1, "", p2 becomes the order
    // of pages().
    tenor.answer(4, tenorPage(10, "p2", "B")); // p1 first, then "", then p2
    tenor.answer(3, tenorPage(10, "p1", "A"));
    tenor.answer(5, tenorPage(2, "", "C"));
    const auto pages = q.pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0]->results[0].id, "B0");
    EXPECT_EQ(pages[1]->results[0].id, "A0");
    EXPECT_EQ(pages[2]->results[0].id, "C0");
    EXPECT_FALSE(q.hasNextPage()); // the last entry (p2) is short
}

TEST_F(QueriesTest, MendOlderAnswerNeverReplacesANewerOne) {
    auto& q = tenorQuery(false);
    q.replaceFetch(tenor.fetch("ca"), tenorNextPage);
    q.refreshAll(); // call 0: text "ca"
    q.replaceFetch(tenor.fetch("cat"), tenorNextPage);
    q.refreshAll(); // call 1: text "cat"
    ASSERT_EQ(tenor.size(), 2u);
    // The newer call is answered first. Both belong to the same entry, and what decides is which
    // operation was started last, not which answer comes last.
    tenor.answer(1, tenorPage(10, "n", "cat"));
    tenor.answer(0, tenorPage(10, "n", "ca")); // the slow answer for the old text: dropped
    ASSERT_EQ(q.pages().size(), 1u);
    EXPECT_EQ(q.pages()[0]->results[0].id, "cat0");
    EXPECT_EQ(q.fetching(), 0);

    q.replaceFetch(tenor.fetch("dog"), tenorNextPage);
    q.refreshAll(); // call 2
    q.replaceFetch(tenor.fetch("dogs"), tenorNextPage);
    q.refreshAll();                             // call 3
    tenor.answer(2, tenorPage(10, "n", "dog")); // older, arrives first: dropped as well
    EXPECT_EQ(q.pages()[0]->results[0].id, "cat0");
    tenor.fail(3, FormatError("x")); // the newer one fails: its retry is the one that counts
    // The retry takes the next index, 4, and still uses the fetch for "dogs", since it belongs to
    // the newest operation.
    ASSERT_EQ(tenor.size(), 5u);
    EXPECT_EQ(tenor.calls[4]->tag, "dogs");
    tenor.answer(4, tenorPage(10, "n", "dogs"));
    EXPECT_EQ(q.pages()[0]->results[0].id, "dogs0");
}

TEST_F(QueriesTest, MendAFailedNextPageHidesNothingAndIsTriedAgain) {
    auto& q = giphyQuery();
    q.replaceFetch(giphy.fetch(), giphyNextPage);
    q.watch(&screen);
    giphy.answer(0, giphyPage(10));
    q.loadNextPage();
    // Each failure starts the next attempt within fail, so calls 1, 2 and 3 exist one after the
    // other. The third is final and sets the error.
    for (size_t i = 1; i <= 3; ++i)
        giphy.fail(i, GiphyClientError(500, "oops"));
    ASSERT_EQ(q.entries().size(), 2u);
    EXPECT_TRUE(q.entries().back().error);
    EXPECT_TRUE(q.hasData()); // the tab keeps showing the first page
    EXPECT_EQ(q.pages().size(), 1u);
    EXPECT_EQ(q.nextPosition(), 10); // and the failed page is the next one to ask for
    q.loadNextPage();
    // Call 0 was the first page, calls 1 to 3 the failed attempts, and call 4 is the new request
    // for the same position. It fills the failed entry instead of adding another.
    ASSERT_EQ(giphy.size(), 5u);
    EXPECT_EQ(giphy.calls[4]->position, 10);
    giphy.answer(4, giphyPage(10));
    EXPECT_FALSE(q.entries().back().error);
    EXPECT_EQ(q.pages().size(), 2u);
    EXPECT_EQ(q.nextPosition(), 20);
}

TEST_F(QueriesTest, StaleEntriesRefetchedWhenTheFetchIsReplaced) {
    auto& q = tenorQuery();
    q.replaceFetch(tenor.fetch(), tenorNextPage);
    q.watch(&screen);
    tenor.answer(0, tenorPage(10, "p1"));
    // An entry becomes stale only when its age exceeds 120,250 ms; at exactly that age it still
    // counts as fresh.
    now += 120'250ms;
    q.replaceFetch(tenor.fetch(), tenorNextPage); // exactly 120.25 s: not yet stale
    EXPECT_EQ(tenor.size(), 1u);
    now += 1ms;
    q.replaceFetch(tenor.fetch(), tenorNextPage);
    EXPECT_EQ(tenor.size(), 2u);
    // The entry is still as old as before, but a fetch for it is under way and a second one would
    // only repeat it.
    q.replaceFetch(tenor.fetch(), tenorNextPage); // in flight already: not again
    EXPECT_EQ(tenor.size(), 2u);
    tenor.answer(1, tenorPage(10, "p1"));
    q.replaceFetch(tenor.fetch(), tenorNextPage); // fresh again
    EXPECT_EQ(tenor.size(), 2u);
}

// Age is counted from an answer. Without one the entry has no age, however long ago the query was
// made, and replacing the fetch must not start it.
TEST_F(QueriesTest, NeverFetchedEntryIsNotStale) {
    auto& q = tenorQuery(false);
    q.watch(&screen);
    now += 1000s;
    q.replaceFetch(tenor.fetch(), tenorNextPage);
    EXPECT_EQ(tenor.size(), 0u);
}

TEST_F(QueriesTest, StartsDuringAStartDoNothing) {
    auto& q = giphyQuery();
    q.replaceFetch(giphy.fetch(), giphyNextPage);
    // The start of a fetch emits changed, so this handler calls refreshAll from within that start.
    // Unless such calls were ignored, each would start another fetch and emit again without end.
    QObject::connect(&q, &PagedQueryBase::changed, [&] { q.refreshAll(); });
    q.watch(&screen);
    EXPECT_EQ(giphy.size(), 1u);
}

// The factory in the second call must not run: the same object comes back with its data, so a
// screen opened again has its page at once.
TEST_F(QueriesTest, SameKeySameQuery) {
    auto& a = tenorQuery();
    a.replaceFetch(tenor.fetch(), tenorNextPage);
    a.watch(&screen);
    tenor.answer(0, tenorPage(4, ""));
    auto& b = tenorQuery();
    EXPECT_EQ(&a, &b);
    EXPECT_TRUE(b.hasData());
}

TEST_F(QueriesTest, SweepRemovesUnwatchedQueries) {
    // Allocated on its own so that the test can delete it in the middle; destroying the watcher is
    // what ends the watching.
    auto* screen2 = new QObject;
    auto& watched = tenorQuery();
    watched.replaceFetch(tenor.fetch(), tenorNextPage);
    watched.watch(screen2);
    tenor.answer(0, tenorPage(4, ""));
    auto& idle = giphyQuery();
    idle.replaceFetch(giphy.fetch(), giphyNextPage); // never watched
    // Only the Giphy query goes. `idle` refers to a destroyed object from here on, and so does
    // `watched` after the second sweep.
    client.sweep();
    EXPECT_EQ(client.size(), 1);
    EXPECT_TRUE(client.find("tenor_get"));
    delete screen2; // the screen went away
    client.sweep();
    EXPECT_EQ(client.size(), 0);
    auto& fresh = tenorQuery(); // a new, empty query that fetches its first page again
    EXPECT_FALSE(fresh.hasData());
    fresh.replaceFetch(tenor.fetch(), tenorNextPage);
    fresh.watch(&screen);
    EXPECT_EQ(tenor.size(), 2u);
}

TEST_F(QueriesTest, AnswerAfterTheQueryWentAwayIsHarmless) {
    {
        // The inner client is destroyed at the end of the block while its fetch is still suspended
        // in the service. The answer then resumes that coroutine with the query gone, and it must
        // not touch the query.
        QueryClient local(settings());
        auto& q = local.obtain<GiphyQuery>("giphy_get", [&](const QuerySettings& s, QObject* parent) {
            return new GiphyQuery(
                "giphy_get", 0, [](const std::exception_ptr&) { return true; }, true, s, parent);
        });
        q.replaceFetch(giphy.fetch(), giphyNextPage);
        q.watch(&screen);
    }
    giphy.answer(0, giphyPage(10));
    SUCCEED();
}

// The other tests depend on these values: three attempts lead to the two recorded pauses of 1000
// ms, and StaleEntriesRefetchedWhenTheFetchIsReplaced steps the clock by exactly the stale time.
TEST(QuerySettingsDefaults, ArePart44s) {
    const QuerySettings s;
    EXPECT_EQ(s.attempts, 3);
    EXPECT_EQ(s.retryDelay, 1000ms);
    EXPECT_EQ(s.staleTime, 120'250ms);
    EXPECT_EQ(s.sweepInterval, 300'000ms);
}
