// The Giphy client against a real HTTP server on 127.0.0.1.
#include "http_server.h"
#include "outcome.h"

#include "gif/giphy_client.h"
#include "gif/service_errors.h"

#include <QNetworkAccessManager>
#include <gtest/gtest.h>

using namespace pickora;
using namespace std::chrono_literals;

namespace {

// Sends real requests from a GiphyClient to a local server that returns whatever `response` holds
// at that moment. A test sets the answer, passes the client's task to run, which keeps the event
// loop going until the task ends, and checks the page or the error type. The exact request line is
// checked either in the test or, when expectedLine is set, for all requests in TearDown.
const QString kKey = QStringLiteral("TESTGIPHYKEY0123456789abcdefghij");

struct GiphyClientTest : ::testing::Test {
    FakeHttpServer::Response response{200, fixture("giphy_full.json")};
    // The handler copies `response` at each request, so a test can change it between two calls.
    FakeHttpServer server{[this](const FakeHttpServer::Request&) { return response; }};
    QNetworkAccessManager manager;
    // Must stay below server and manager, which its initializer uses. The 800 ms keep the stalled
    // case short, and the 8 MiB are the limit that HugeAndStalledAnswers tries from both sides.
    GiphyClient giphy{kKey, QUrl(server.base()), manager, HttpLimits{800ms, 8 * 1024 * 1024}};

    // Tests that set it expect every request to have been exactly this line.
    QByteArray expectedLine;
    void TearDown() override {
        if (expectedLine.isEmpty()) return;
        // Without this check the loop below would pass when no request was made at all.
        EXPECT_FALSE(server.requests().isEmpty());
        for (const auto& line : server.requestLines())
            EXPECT_EQ(line, expectedLine);
    }
};

const QByteArray kCatLine =
    "GET /v1/gifs/search?q=cat&offset=0&limit=10&rating=g&lang=en&api_key=" + kKey.toLatin1() + " HTTP/1.1";
const QByteArray kTrendingLine =
    "GET /v1/gifs/trending?offset=0&limit=10&rating=g&api_key=" + kKey.toLatin1() + " HTTP/1.1";

} // namespace

TEST_F(GiphyClientTest, FirstSearchPage) {
    const auto out = run(giphy.search("cat", 0));
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.value->entryCount(), 10u);
    EXPECT_EQ(server.requestLines()[0],
              "GET /v1/gifs/search?q=cat&offset=0&limit=10&rating=g&lang=en&api_key=" + kKey.toLatin1() +
                  " HTTP/1.1");
}

TEST_F(GiphyClientTest, ThirdTrendingPage) {
    response.body = fixture("giphy_short.json");
    // Offset 20 with pages of 10 is the third page. A trending request carries neither q nor lang.
    const auto out = run(giphy.trending(20));
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.value->entryCount(), 7u);
    EXPECT_EQ(server.requestLines()[0],
              "GET /v1/gifs/trending?offset=20&limit=10&rating=g&api_key=" + kKey.toLatin1() + " HTTP/1.1");
}

TEST_F(GiphyClientTest, SearchTextArrivesAsItself) {
    const QString text = QStringLiteral("c++ & rock'n'roll = 🎸?#");
    ASSERT_FALSE(run(giphy.search(text, 10)).error);
    const auto& r = server.requests()[0];
    // Checks the text twice: decoded here, and byte for byte in the request line below. The plus
    // signs must travel as %2B, since many servers read a bare + as a space, and the guitar
    // becomes its four UTF-8 bytes F0 9F 8E B8.
    EXPECT_EQ(r.parameter("q"), text);
    EXPECT_EQ(r.parameter("offset"), "10");
    // q, offset, limit, rating, lang and api_key: an unescaped & in the text would have made a
    // seventh.
    EXPECT_EQ(r.parameters().size(), 6);
    EXPECT_EQ(r.parameters().back().first, "api_key");
    EXPECT_EQ(r.line,
              "GET /v1/gifs/search?q=c%2B%2B%20%26%20rock%27n%27roll%20%3D%20%F0%9F%8E%B8%3F%23&offset=10"
              "&limit=10&rating=g&lang=en&api_key=" +
                  kKey.toLatin1() + " HTTP/1.1");
}

TEST_F(GiphyClientTest, EmptySearchText) {
    // An empty text is still sent, as q= with no value, and is not an error.
    ASSERT_FALSE(run(giphy.search("", 0)).error);
    EXPECT_EQ(server.requestLines()[0], "GET /v1/gifs/search?q=&offset=0&limit=10&rating=g&lang=en&api_key=" +
                                            kKey.toLatin1() + " HTTP/1.1");
}

TEST_F(GiphyClientTest, Forbidden) {
    expectedLine = kCatLine;
    response = {403, R"({"meta":{"msg":"Invalid authentication credentials","status":403}})"};
    // The pointer stays valid although the outcome is a temporary: failure keeps a copy per thread
    // and type, until the next failure of the same type replaces it.
    const auto* e = run(giphy.search("cat", 0)).failure<GiphyClientError>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->statusCode(), 403);
    EXPECT_EQ(e->toString(), "GiphyClientError{statusCode: 403, exception: "
                             "{\"meta\":{\"msg\":\"Invalid authentication credentials\",\"status\":403}}}");
}

TEST_F(GiphyClientTest, TooManyRequests) {
    expectedLine = kTrendingLine;
    response = {429, "slow down"};
    const auto* e = run(giphy.trending(0)).failure<GiphyClientError>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->statusCode(), 429);
    EXPECT_EQ(e->exception(), "slow down");
}

TEST_F(GiphyClientTest, MalformedAnswers) {
    expectedLine = kCatLine;
    // In turn: no JSON at all, JSON that is a string instead of an object, entries with
    // unacceptable fields, and a good page without its last three bytes. The status is 200 each
    // time, so the FormatError comes from the body alone.
    for (const QByteArray& body : {QByteArray("<html>"), QByteArray("\"data\""),
                                   QByteArray(R"({"data":[{"images":{"fixed_width":{"width":200}}}]})"),
                                   QByteArray(R"({"data":[{"import_datetime":"05/17/2016"}]})"),
                                   fixture("giphy_full.json").chopped(3)}) {
        response = {200, body};
        EXPECT_TRUE(run(giphy.search("cat", 0)).failure<FormatError>()) << body.left(40).toStdString();
    }
}

TEST_F(GiphyClientTest, HugeAndStalledAnswers) {
    expectedLine = kTrendingLine;
    // One byte over the limit.
    response = {200, QByteArray(8 * 1024 * 1024 + 1, ' ')};
    EXPECT_TRUE(run(giphy.trending(0)).failure<FormatError>());
    // Spaces before a JSON value are allowed, so this is a valid body 98 bytes under the limit,
    // and an object without data still counts as a page.
    response = {200, QByteArray(8 * 1024 * 1024 - 100, ' ') + "{}"}; // just under the limit is fine
    EXPECT_FALSE(run(giphy.trending(0)).error);
    response = {200, ""};
    response.stall = true;
    // An answer that never completes is a TransportError, not a FormatError as for a bad body.
    const auto* e = run(giphy.trending(0)).failure<TransportError>();
    ASSERT_TRUE(e);
    // The key is part of the request address, so an error text that quoted the address would show
    // it.
    EXPECT_FALSE(QString::fromUtf8(e->what()).contains(kKey));
}
