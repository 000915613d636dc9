// The four GIF queries over the real clients and a real HTTP server.
#include "http_server.h"

#include "gif/giphy_client.h"
#include "gif/query_client.h"
#include "gif/tenor_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

using namespace pickora;
using namespace std::chrono_literals;

namespace {

// Runs the Tenor and Giphy queries through a QueryClient and the real web clients against a local
// server, and checks the data they hold and the requests they cause. The server gives a full page
// for the first position and a short one for any later position, so paging ends after two pages.
// Tests obtain a query from Queries, let waitUntil turn the event loop until the expected state is
// reached, and then count requests. Setting giphyFails turns the Giphy answers into errors.
struct QueriesHttpTest : ::testing::Test {
    QueriesHttpTest() {
        QuerySettings s;
        // Replaces the pause between attempts with a task that is done at once, so the retries
        // take no real time.
        s.delay = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        s.reportError = [this](const QString&, std::exception_ptr) { ++reported; };
        client = std::make_unique<QueryClient>(s);
    }

    // Runs the event loop until `done` or 5 s.
    template <class F> bool waitUntil(F done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asks once more instead of returning false, so a condition met in the very last turn
        // still counts.
        return done();
    }

    FakeHttpServer server{[this](const FakeHttpServer::Request& r) { return handle(r); }};
    FakeHttpServer::Response handle(const FakeHttpServer::Request& r) {
        if (r.path == "/v2/search" || r.path == "/v2/featured")
            return {200, fixture(r.parameter("pos").isEmpty() ? "tenor_full.json" : "tenor_short.json")};
        if (r.path.startsWith("/v1/gifs/")) {
            if (giphyFails) return {500, "down"};
            return {200, fixture(r.parameter("offset") == "0" ? "giphy_full.json" : "giphy_short.json")};
        }
        return {404, "no"};
    }

    bool giphyFails = false;
    int reported = 0;
    QNetworkAccessManager manager;
    TenorClient tenor{"tk", QUrl(server.base() + "/v2"), manager};
    GiphyClient giphy{"gk", QUrl(server.base()), manager};
    // Declared after the web clients and so destroyed before them, since its queries use them;
    // screen, to which the queries are tied, goes first of all.
    std::unique_ptr<QueryClient> client;
    QObject screen;
};

} // namespace

TEST_F(QueriesHttpTest, TenorSearchWaitsGiphySearchFetchesTheEmptyText) {
    auto& tenorSearch = Queries::useTenorSearch(*client, &screen, "", tenor);
    auto& giphySearch = Queries::useGiphySearch(*client, &screen, "", giphy);
    ASSERT_TRUE(waitUntil([&] { return giphySearch.hasData(); }));
    // Looked at only after Giphy has answered, so a Tenor request would have had time to show up
    // in the count below.
    EXPECT_FALSE(tenorSearch.hasData());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requestLines()[0],
              "GET /v1/gifs/search?q=&offset=0&limit=10&rating=g&lang=en&api_key=gk HTTP/1.1");
    // The first committed text: the tab rebuilds with it and refreshes both search queries.
    Queries::useTenorSearch(*client, &screen, "cat", tenor).refreshAll();
    Queries::useGiphySearch(*client, &screen, "cat", giphy).refreshAll();
    // The Giphy query already has data from the empty text, so hasData alone would not wait for
    // its second answer; the request count does.
    ASSERT_TRUE(waitUntil([&] { return tenorSearch.hasData() && server.requests().size() == 3; }));
    // Leaves out the first request, checked above, and sorts the other two, whose order is not
    // fixed.
    QList<QByteArray> lines = server.requestLines().mid(1);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QList<QByteArray>{
                         "GET /v1/gifs/search?q=cat&offset=0&limit=10&rating=g&lang=en&api_key=gk HTTP/1.1",
                         "GET /v2/search?key=tk&q=cat&limit=10&pos= HTTP/1.1"}));
}

TEST_F(QueriesHttpTest, FeaturedAndTrendingPageOnToTheEnd) {
    auto& featured = Queries::useTenorGet(*client, &screen, tenor);
    auto& trending = Queries::useGiphyGet(*client, &screen, giphy);
    ASSERT_TRUE(waitUntil([&] { return featured.hasData() && trending.hasData(); }));
    // Tenor continues from a token in its answer, Giphy from a number: offset 0 plus 10 entries.
    EXPECT_EQ(featured.nextPosition(), "CAgQ2ZvR7Y-OAxoeChJjYXQ");
    EXPECT_EQ(trending.nextPosition(), 10);
    trending.loadNextPage();
    featured.loadNextPage();
    ASSERT_TRUE(waitUntil([&] { return featured.pages().size() == 2 && trending.pages().size() == 2; }));
    EXPECT_TRUE(server.requestLines().contains(
        "GET /v2/featured?key=tk&limit=10&pos=CAgQ2ZvR7Y-OAxoeChJjYXQ HTTP/1.1"));
    EXPECT_TRUE(server.requestLines().contains(
        "GET /v1/gifs/trending?offset=10&limit=10&rating=g&api_key=gk HTTP/1.1"));
    // Both second pages are shorter than the limit of 10, and the lists end there.
    EXPECT_FALSE(featured.hasNextPage()); // 9 results
    EXPECT_FALSE(trending.hasNextPage()); // 7 entries
    // Two pages from each of the two services, with no page fetched twice.
    EXPECT_EQ(server.requests().size(), 4);
}

TEST_F(QueriesHttpTest, GiphyFailureRecordedAfterThreeAttempts) {
    giphyFails = true;
    auto& trending = Queries::useGiphyGet(*client, &screen, giphy);
    // The error appears in the newest entry only once the attempts are used up, so the request
    // count is final at this point.
    ASSERT_TRUE(waitUntil([&] { return bool(trending.entries().back().error); }));
    EXPECT_EQ(server.requests().size(), 3);
    // A failed fetch is kept in its entry for the screen to show and does not go through
    // reportError.
    EXPECT_EQ(reported, 0);
}
