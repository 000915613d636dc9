// The Tenor client against a real HTTP server on 127.0.0.1.
#include "http_server.h"
#include "outcome.h"

#include "gif/http.h"
#include "gif/service_errors.h"
#include "gif/tenor_client.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

using namespace pickora;
using namespace std::chrono_literals;

namespace {

// The expected request lines append this text as it stands, so it has to consist of characters
// that a query string carries without percent-encoding.
const QString kKey = QStringLiteral("TEST-TENOR-KEY-0123456789abcdefghijklm");

// Declaration order matters here, because tenor is built from the address of the running server
// and from manager, so both must exist before it. The handler copies `response` at the moment a
// request comes in, so a test sets the next answer by changing `response` before it calls run().
struct TenorClientTest : ::testing::Test {
    FakeHttpServer::Response response{200, fixture("tenor_full.json")};
    FakeHttpServer server{[this](const FakeHttpServer::Request&) { return response; }};
    QNetworkAccessManager manager;
    // The short timeout keeps the stalling tests quick. The body limit of 8 MiB equals the
    // default, and the oversized answers of 9 MiB are chosen to exceed it.
    TenorClient tenor{kKey, QUrl(server.base() + "/v2"), manager, HttpLimits{800ms, 8 * 1024 * 1024}};

    // Tests that set it expect every request to have been exactly this line.
    QByteArray expectedLine;
    void TearDown() override {
        if (expectedLine.isEmpty()) return;
        // Without this check a test that sent no request at all would pass, since the loop below
        // would have nothing to compare.
        EXPECT_FALSE(server.requests().isEmpty());
        for (const auto& line : server.requestLines())
            EXPECT_EQ(line, expectedLine);
    }
};

// Must stay below kKey, because constants of one source file are initialised in the order they are
// defined. An empty position is still sent, as a bare `pos=`.
const QByteArray kCatLine = "GET /v2/search?key=" + kKey.toLatin1() + "&q=cat&limit=10&pos= HTTP/1.1";

} // namespace

TEST_F(TenorClientTest, FirstSearchPage) {
    const auto out = run(tenor.search("cat", ""));
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.value->results.size(), 10u);
    EXPECT_EQ(out.value->next, "CAgQ2ZvR7Y-OAxoeChJjYXQ");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requestLines()[0],
              "GET /v2/search?key=" + kKey.toLatin1() + "&q=cat&limit=10&pos= HTTP/1.1");
}

TEST_F(TenorClientTest, FeaturedWithPosition) {
    // Only the body is replaced, so the status stays at the 200 the fixture began with. The page
    // holds 9 results although 10 were asked for, and that still counts as success.
    response.body = fixture("tenor_short.json");
    const auto out = run(tenor.featured("CAgQ2ZvR7Y-OAxoe"));
    ASSERT_FALSE(out.error);
    EXPECT_EQ(out.value->results.size(), 9u);
    EXPECT_EQ(out.value->next, "");
    EXPECT_EQ(server.requestLines()[0],
              "GET /v2/featured?key=" + kKey.toLatin1() + "&limit=10&pos=CAgQ2ZvR7Y-OAxoe HTTP/1.1");
}

TEST_F(TenorClientTest, SearchTextArrivesAsItself) {
    // Each part would change meaning if sent raw: `+` can be read as a space, `&` and `=` would
    // start another parameter, and the ready-made `%20` has to become `%2520` to come back as
    // three characters. é takes two bytes in UTF-8 and the cat takes four, each byte escaped by
    // itself.
    const QString text = QStringLiteral(" A+b & c=d%20é 🐱 ");
    ASSERT_FALSE(run(tenor.search(text, "x y")).error);
    const auto& r = server.requests()[0];
    EXPECT_EQ(r.line,
              "GET /v2/search?key=" + kKey.toLatin1() +
                  "&q=%20A%2Bb%20%26%20c%3Dd%2520%C3%A9%20%F0%9F%90%B1%20&limit=10&pos=x%20y HTTP/1.1");
    EXPECT_EQ(r.parameter("q"), text); // unchanged: not trimmed, not lower-cased
    EXPECT_EQ(r.parameter("pos"), "x y");
    // The four are key, q, limit and pos. A raw `&` in the text would have split q and added a
    // fifth.
    EXPECT_EQ(r.parameters().size(), 4);
}

TEST_F(TenorClientTest, TooManyRequests) {
    expectedLine = kCatLine;
    response = {429, R"({"error":{"code":429,"message":"Too many requests"}})"};
    const auto out = run(tenor.search("cat", ""));
    const auto* e = out.failure<TenorException>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->statusCode(), 429);
    EXPECT_EQ(e->body(), R"({"error":{"code":429,"message":"Too many requests"}})");
    // The error shows the address that was requested, with only the value of the key replaced. The
    // other parameters stay, the empty pos included.
    const QString address = server.base() + "/v2/search?key=REDACTED&q=cat&limit=10&pos=";
    EXPECT_EQ(e->address(), address);
    EXPECT_EQ(e->toString(),
              "TenorException: Failed to get " + address +
                  " with 429 status code\nResponse: {\"error\":{\"code\":429,\"message\":\"Too "
                  "many requests\"}}");
    EXPECT_FALSE(QString::fromUtf8(e->what()).contains(kKey));
}

TEST_F(TenorClientTest, ForbiddenWithBodyEchoingTheKey) {
    expectedLine = "GET /v2/featured?key=" + kKey.toLatin1() + "&limit=10&pos= HTTP/1.1";
    // Here the server itself repeats the key, so hiding it in the address is not enough: the body
    // has to be cleaned before it is stored in the exception.
    response = {403, "API key not valid: " + kKey.toUtf8(), "text/plain"};
    const auto* e = run(tenor.featured("")).failure<TenorException>();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->statusCode(), 403);
    EXPECT_EQ(e->body(), "API key not valid: REDACTED");
    EXPECT_FALSE(e->toString().contains(kKey));
}

TEST_F(TenorClientTest, MalformedAnswers) {
    expectedLine = kCatLine;
    // The status is 200 each time, so the failure can only come from reading the body. The cases
    // cover text that is no JSON, a wrong top-level type, a missing `next`, a malformed result, a
    // cut-off page, a lone UTF-8 lead byte and an empty body. The cut-off case needs a fixture
    // longer than 5000 bytes, since left() returns a shorter one whole.
    for (const QByteArray& body :
         {QByteArray("not json"), QByteArray("[1,2]"), QByteArray(R"({"results":[]})"),
          QByteArray(R"({"results":[{"id":1}],"next":""})"), fixture("tenor_full.json").left(5000),
          QByteArray("{\"results\":[],\"next\":\"\xc3\"}"), QByteArray()}) {
        response = {200, body};
        const auto out = run(tenor.search("cat", ""));
        EXPECT_TRUE(out.failure<FormatError>()) << body.left(40).toStdString();
    }
}

TEST_F(TenorClientTest, DeepNesting) {
    expectedLine = kCatLine;
    // These are 400,000 bytes, far below the limit of 8 MiB, so it is not the size that gets them
    // refused.
    response = {200, QByteArray(200000, '[') + QByteArray(200000, ']')};
    EXPECT_TRUE(run(tenor.search("cat", "")).failure<FormatError>());
    // Deep nesting is refused wherever it stands, in a member the page does not read too.
    response = {200,
                R"({"results":[],"next":"","x":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"};
    EXPECT_TRUE(run(tenor.search("cat", "")).failure<FormatError>());
}

TEST_F(TenorClientTest, HugeAnswerRefused) {
    expectedLine = kCatLine;
    response = {200, QByteArray(9 * 1024 * 1024, ' ')};
    EXPECT_TRUE(run(tenor.search("cat", "")).failure<FormatError>());
    response.noLength = true; // without a length the limit holds while the body arrives
    EXPECT_TRUE(run(tenor.search("cat", "")).failure<FormatError>());
    // The size limit comes before the status: an oversized error page is a FormatError and not a
    // TenorException. Assigning a new Response also puts noLength back to its default.
    response = {500, QByteArray(9 * 1024 * 1024, 'x')};
    EXPECT_TRUE(run(tenor.search("cat", "")).failure<FormatError>());
}

TEST_F(TenorClientTest, StalledServerTimesOut) {
    expectedLine = kCatLine;
    response.stall = true;
    QElapsedTimer clock;
    clock.start();
    const auto out = run(tenor.search("cat", ""));
    const auto* e = out.failure<TransportError>();
    ASSERT_TRUE(e);
    // The timeout is 800 ms. The wide margin leaves room for a slow machine and still tells a
    // timeout from a hang.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(QString::fromUtf8(e->what()).contains(kKey));
    response = {200, fixture("tenor_full.json")};
    // Headers that have arrived do not end the wait: the time limit covers the body as well.
    response.headersThenStall = true;
    EXPECT_TRUE(run(tenor.search("cat", "")).failure<TransportError>());
}

TEST(TenorClient, NoServerIsATransportFailure) {
    QNetworkAccessManager manager;
    quint16 port;
    {
        // Listening on port 0 makes the system choose a free port. The probe closes at the end of
        // the block, which leaves a port number that nobody answers on, so the number has to be
        // read before that.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    const TenorClient tenor(kKey, QUrl(QStringLiteral("http://127.0.0.1:%1/v2").arg(port)), manager);
    const auto out = run(tenor.search("cat", ""));
    const auto* e = out.failure<TransportError>();
    ASSERT_TRUE(e);
    EXPECT_FALSE(QString::fromUtf8(e->what()).contains(kKey));
}

TEST(TenorClient, DefaultLimits) {
    const HttpLimits limits;
    EXPECT_EQ(limits.timeout, 15s);
    EXPECT_EQ(limits.maxBody, 8 * 1024 * 1024);
}

// The web services' redirects are held to the pictures' rule: at most five hops, and never to
// plain http on another machine.
TEST(WebServiceRedirects, AtMostFiveHopsToAcceptableAddresses) {
    QByteArray away; // where /hop0 leads when set, instead of along the chain
    int hops = 0;
    // With hops = 2, /hop0 leads to /hop1, /hop1 leads to the featured page, and that page answers
    // 200: three requests for two redirects. Any path outside the chain gets -1 and ends it.
    FakeHttpServer server{[&](const FakeHttpServer::Request& r) {
        const int at = r.path.startsWith("/hop") ? r.path.mid(4).toInt() : -1;
        if (at < 0) return FakeHttpServer::Response{200, fixture("tenor_short.json")};
        FakeHttpServer::Response moved{302, "", "text/plain"};
        moved.headers = {{"Location", !away.isEmpty()  ? away
                                      : at + 1 == hops ? QByteArray("/v2/featured?key=k")
                                                       : "/hop" + QByteArray::number(at + 1)}};
        return moved;
    }};
    QNetworkAccessManager manager;
    const auto get = [&] {
        return run(httpGet(manager, QUrl(server.base() + "/hop0"), HttpLimits{5s, 1024 * 1024}, "k"));
    };
    for (hops = 1; hops <= 6; ++hops) {
        SCOPED_TRACE(hops);
        // The server keeps the requests of all rounds, so each round counts only what it added.
        const qsizetype before = server.requests().size();
        const auto out = get();
        if (hops <= 5) {
            ASSERT_FALSE(out.error);
            EXPECT_EQ(out.value->status, 200);
            EXPECT_EQ(server.requests().size() - before, hops + 1);
        } else {
            EXPECT_TRUE(out.failure<TransportError>());
            // The chain of six asks for /hop0 to /hop5. The sixth redirect is not followed, so the
            // final page is never requested.
            EXPECT_EQ(server.requests().size() - before, 6);
        }
    }
    for (const QByteArray& target :
         {QByteArray("http://example.com/v2/featured"), QByteArray("file:///etc/passwd")}) {
        SCOPED_TRACE(target.toStdString());
        away = target;
        const auto* error = get().failure<TransportError>();
        ASSERT_TRUE(error);
        // The wording matters: a failed connection or name lookup would be a TransportError too,
        // but only a refusal shows that the target was turned down by rule.
        EXPECT_TRUE(QString::fromUtf8(error->what()).contains("refused")) << error->what();
    }
}
