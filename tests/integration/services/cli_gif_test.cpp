// `pickora-cli gif` against the local server, pointed there by the documented overrides.
#include "http_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

const QByteArray kTenorKey = "CLI-TENOR-KEY-0123456789abcdefghijklmno";
const QByteArray kGiphyKey = "CLIGIPHYKEY0123456789abcdefghijk";

struct CliRun {
    int status = -1;
    QByteArray out, err;
};

struct CliGifTest : ::testing::Test {
    FakeHttpServer server{[this](const FakeHttpServer::Request& r) { return handle(r); }};
    bool giphyFails = false;
    QByteArray giphyFailure = "invalid api_key " + kGiphyKey; // the body of the failure
    QByteArray tenorBody, giphyBody;                          // the answers, when not the recorded pages

    FakeHttpServer::Response handle(const FakeHttpServer::Request& r) {
        if (r.path.startsWith("/v2/"))
            return {200, tenorBody.isEmpty() ? fixture("tenor_full.json") : tenorBody};
        if (giphyFails) return {401, giphyFailure};
        return {200, giphyBody.isEmpty() ? fixture("giphy_full.json") : giphyBody};
    }

    // Runs the program while the event loop keeps serving.
    CliRun cli(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PICKORA_TENOR_KEY", QString::fromLatin1(kTenorKey));
        env.insert("PICKORA_GIPHY_KEY", QString::fromLatin1(kGiphyKey));
        env.insert("PICKORA_TENOR_BASE_URL", server.base() + "/v2");
        env.insert("PICKORA_GIPHY_BASE_URL", server.base());
        env.insert("QT_LOGGING_RULES", "pickora.*.debug=true");
        p.setProcessEnvironment(env);
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        p.start(PICKORA_CLI, args);
        loop.exec();
        CliRun r;
        r.status =
            p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
};

} // namespace

TEST_F(CliGifTest, PlainAddressesTenorFirst) {
    const CliRun r = cli({"gif", "cat"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[0], "https://media.tenor.com/Ab00CdEfGhIjKAAAM/cat-typing.gif");
    EXPECT_EQ(lines[10], "https://i.giphy.com/media/v1.Y2lkPTc5MGI3NjEx/3o7btPCcdNniyf0ArS00/200w.gif");
    QList<QByteArray> requests = server.requestLines();
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests,
              (QList<QByteArray>{"GET /v1/gifs/search?q=cat&offset=0&limit=10&rating=g&lang=en&api_key=" +
                                     kGiphyKey + " HTTP/1.1",
                                 "GET /v2/search?key=" + kTenorKey + "&q=cat&limit=10&pos= HTTP/1.1"}));
    EXPECT_FALSE(r.err.contains(kTenorKey));
}

TEST_F(CliGifTest, EmptyQueryShowsFeaturedAndTrending) {
    const CliRun r = cli({"gif", "--json", ""});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const auto list = nlohmann::json::parse(r.out.toStdString());
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list[0], nlohmann::json::parse(R"({"service":"tenor","id":"174325400000081",
      "url":"https://media.tenor.com/Ab00CdEfGhIjKAAAM/cat-typing.gif","description":"Cat Typing GIF number 0"})"));
    EXPECT_EQ(list[10]["service"], "giphy");
    EXPECT_EQ(list[10]["id"], "3o7btPCcdNniyf0ArS00");
    EXPECT_EQ(list[10]["description"], "Cat Typing GIF by Cats 0");
    QList<QByteArray> paths;
    for (const auto& req : server.requests())
        paths.append(req.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (QList<QByteArray>{"/v1/gifs/trending", "/v2/featured"}));
}

TEST_F(CliGifTest, AFailedServiceStillPrintsTheOther) {
    giphyFails = true;
    const CliRun r = cli({"gif", "cat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.trimmed().split('\n').size(), 10);
    const QList<QByteArray> errLines = r.err.trimmed().split('\n');
    const auto failures = std::count_if(errLines.begin(), errLines.end(), [](const QByteArray& l) {
        return l.startsWith("pickora-cli: giphy: ");
    });
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(r.err.contains("GiphyClientError{statusCode: 401, exception: invalid api_key REDACTED}"));
    EXPECT_FALSE(r.err.contains(kGiphyKey));
    EXPECT_FALSE(r.out.contains(kGiphyKey));
}

TEST_F(CliGifTest, UsageErrors) {
    EXPECT_EQ(cli({"gif"}).status, 2);
    EXPECT_EQ(cli({"gif", "a", "b"}).status, 2);
    EXPECT_TRUE(server.requests().isEmpty());
}

namespace {

QByteArray tenorGif(const QByteArray& url, const QByteArray& description) {
    return R"({"id":"1","title":"t","url":"https://tenor.com/x.gif","itemurl":"https://tenor.com/view/x",
      "content_description":")" +
           description + R"(","created":1.5,"tags":[],"flags":[],"hasaudio":false,
      "media_formats":{"tinygif":{"url":")" +
           url + R"(","duration":1,"preview":"","dims":[1,1],"size":1}}})";
}

QByteArray giphyGif(const QByteArray& url) {
    return R"({"id":"2","title":"t","images":{"fixed_width":{"url":")" + url + R"("}}})";
}

} // namespace

// A hostile service cannot list what the program would not fetch, forge lines of the plain
// output or of its failure line, send the terminal control bytes, turn the text around, or make
// our own key appear on standard output; the JSON output carries its text as it was sent.
TEST_F(CliGifTest, HostileAnswersCannotForgeTheOutput) {
    const QByteArray forged =
        "cat\\nhttps://evil.example/forged.gif\\u001b[2J\\u0000\\u202e\\u2028 " + kTenorKey;
    const QByteArray urls[] = {"javascript:alert(1)",
                               "data:image/gif;base64,R0lGOD",
                               "file:///etc/passwd",
                               "http://example.com/plain.gif",
                               "https://user:pw@media.tenor.com/a.gif",
                               "https://media.tenor.com/ok/a.gif",
                               "http://127.0.0.1:9/local.gif"};
    QByteArray results;
    for (const QByteArray& url : urls)
        results += (results.isEmpty() ? "" : ",") + tenorGif(url, forged);
    tenorBody = "{\"results\":[" + results + "],\"next\":\"\"}";
    // Giphy's address is shown as sent (its query apart), not encoded as Tenor's is.
    giphyBody = "{\"data\":[" + giphyGif("https://i.giphy.com/media/\\u202egif.exe") + "," +
                giphyGif("https://i.giphy.com/media/a\\u2028b.gif") + "," +
                giphyGif("https://me@i.giphy.com/media/c.gif") + "]}";

    const CliRun plain = cli({"gif", "cat"});
    EXPECT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.out, "https://media.tenor.com/ok/a.gif\nhttp://127.0.0.1:9/local.gif\n"
                         "https://i.giphy.com/media/\\u{202e}gif.exe\n"
                         "https://i.giphy.com/media/a\\u{2028}b.gif\n");

    const CliRun json = cli({"gif", "--json", "cat"});
    EXPECT_FALSE(json.out.contains(kTenorKey));
    for (const char c : json.out)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    const auto list = nlohmann::json::parse(json.out.toStdString());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]["description"],
              std::string("cat\nhttps://evil.example/forged.gif\x1b[2J") + '\0' + "\u202e\u2028 REDACTED");
    EXPECT_EQ(list[2]["url"], "https://i.giphy.com/media/\u202egif.exe");

    giphyFails = true;
    giphyFailure = "\x1b]2;pwned\x07\xe2\x80\xae\xc2\x9b\ninvalid api_key " + kGiphyKey;
    const CliRun failed = cli({"gif", "cat"});
    EXPECT_EQ(failed.status, 1);
    const QList<QByteArray> errLines = failed.err.split('\n');
    const auto line = std::find_if(errLines.begin(), errLines.end(),
                                   [](const QByteArray& l) { return l.startsWith("pickora-cli: giphy: "); });
    ASSERT_NE(line, errLines.end()) << failed.err.toStdString();
    EXPECT_EQ(*line, "pickora-cli: giphy: GiphyClientError{statusCode: 401, exception: "
                     "\\x1b]2;pwned\\x07\\u{202e}\\x9b invalid api_key REDACTED}");
}
