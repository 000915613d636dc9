// The Tenor records and converters.
#include "gif/gif_address.h"
#include "gif/giphy/collection.h"
#include "gif/json_converts.h"
#include "gif/service_errors.h"
#include "gif/tenor/response_page.h"

#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace pickora;
using namespace std::chrono_literals;

namespace {

// Fixtures are read from the directory in the PICKORA_GIF_FIXTURES macro, which has to be a string
// literal because "/" is joined to it at compile time.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(PICKORA_GIF_FIXTURES "/") + QString::fromLatin1(name));
    // ADD_FAILURE marks the test failed but carries on, since GoogleTest's fatal macros cannot be
    // used in a function that returns a value. The caller then gets an empty array.
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing fixture " << name;
    return f.readAll();
}

// The smallest record TenorGif accepts: each required member, neither optional one, and one media
// format. Each call parses a new object, so a test may edit its own freely. Several numbers carry
// a fraction on purpose (created 1.5, duration 2.5, height 124.7) so that the conversion tests can
// see where it is kept or cut.
Json minimalGif() {
    return Json::parse(
        R"({"id":"1","title":"t","url":"https://tenor.com/x.gif","itemurl":"https://tenor.com/view/x",
      "content_description":"d","created":1.5,"tags":["a"],"flags":[],"hasaudio":false,
      "media_formats":{"tinygif":{"url":"https://media.tenor.com/a/tiny.gif","duration":2.5,"preview":"",
      "dims":[220,124.7],"size":1234}}})");
}

// Turns the outcome of parsing into text: "" means the record was accepted, anything else is the
// FormatError's message. Only FormatError is caught, so an exception of another type escapes and
// fails the test; a refusal must therefore arrive as FormatError.
std::string failure(const Json& j) {
    try {
        TenorGif::fromJson(j);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(TenorRecords, FullPageParsesInOrder) {
    const auto page = TenorResponsePage::parse(fixture("tenor_full.json"));
    // Fatal on purpose: results[0] and results[9] are read below and would be out of range on a
    // shorter page.
    ASSERT_EQ(page.results.size(), 10u);
    EXPECT_EQ(page.next, "CAgQ2ZvR7Y-OAxoeChJjYXQ");
    const auto& first = page.results[0];
    EXPECT_EQ(first.id, "174325400000081");
    EXPECT_EQ(first.content_description, "Cat Typing GIF number 0");
    EXPECT_EQ(first.tags, (QStringList{"cat", "typing", "keyboard", "working"}));
    EXPECT_FALSE(first.hascaption);
    EXPECT_FALSE(first.bg_color);
    ASSERT_EQ(first.media_formats.size(), 9u);
    EXPECT_EQ(first.media_formats[0].first, "gif"); // the service's order
    // tinygif() returns a pointer that is null when the format is absent, so this must hold before
    // it is dereferenced below.
    ASSERT_TRUE(first.tinygif());
    EXPECT_EQ(tenorGifAddress(first), "https://media.tenor.com/Ab00CdEfGhIjKAAAM/cat-typing.gif");
    EXPECT_EQ(first.tinygif()->dims, QSizeF(220, 124));
    EXPECT_EQ(first.tinygif()->size, 98765);
    EXPECT_EQ(page.results[9].content_description, "Cat Typing GIF number 9");
}

TEST(TenorRecords, EmptyNextToken) {
    const auto page = TenorResponsePage::parse(fixture("tenor_short.json"));
    EXPECT_EQ(page.results.size(), 9u);
    // An empty token is a valid value, whereas PageRules shows that leaving "next" out is refused.
    EXPECT_EQ(page.next, "");
}

TEST(TenorRecords, OptionalMembersAbsentAreNoneAndWrittenAsNull) {
    const auto gif = TenorGif::fromJson(minimalGif());
    EXPECT_FALSE(gif.hascaption);
    EXPECT_FALSE(gif.bg_color);
    const Json out = gif.toJson();
    // at() throws if the key is absent, so this proves that the member is written with the value
    // null and not simply left out.
    EXPECT_TRUE(out.at("hascaption").is_null());
    EXPECT_TRUE(out.at("bg_color").is_null());
    Json withThem = minimalGif();
    withThem["hascaption"] = true;
    withThem["bg_color"] = "#fff";
    const auto g2 = TenorGif::fromJson(withThem);
    // Comparing the optional with a plain value checks two things at once, because an empty
    // optional never equals a value.
    EXPECT_EQ(g2.hascaption, true);
    EXPECT_EQ(g2.bg_color, "#fff");
    // An explicit null reads the same as an absent member, so what toJson writes for a missing
    // value can be read again.
    withThem["hascaption"] = nullptr;
    EXPECT_FALSE(TenorGif::fromJson(withThem).hascaption);
}

TEST(TenorRecords, NoTinygif) {
    Json j = minimalGif();
    // Replaces the whole map, so "gif" is the only format left. Its address must not be used as a
    // fallback: without tinygif there is no address at all.
    j["media_formats"] =
        Json::parse(R"({"gif":{"url":"https://m/a.gif","duration":0,"preview":"","dims":[1,2],"size":1}})");
    const auto gif = TenorGif::fromJson(j);
    EXPECT_EQ(gif.tinygif(), nullptr);
    EXPECT_FALSE(tenorGifAddress(gif));
}

TEST(TenorRecords, CreatedIsMillisecondsTruncated) {
    const auto gif = TenorGif::fromJson(minimalGif());
    // The number is taken as milliseconds since 1970 and its fraction is dropped, so 1.5 becomes 1
    // ms.
    EXPECT_EQ(gif.created.toMSecsSinceEpoch(), 1);
    EXPECT_EQ(gif.created.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(gif.toJson().at("created"), Json(1));
    // Needed beside the comparison above, because the JSON library treats 1 and 1.0 as equal; only
    // the type check shows that an integer was written.
    EXPECT_TRUE(gif.toJson().at("created").is_number_integer());
    // 1700000000.9 loses its .9; 1,700,000,000 ms is 1,700,000 s, or 19 days and 58,400 s, which
    // is 16:13:20 on 20 January.
    EXPECT_EQ(unixToDateTime(1700000000.9).toUTC(),
              QDateTime::fromString("1970-01-20T16:13:20Z", Qt::ISODate));
    // Truncation goes towards zero, so -2.7 gives -2; rounding down would give -3.
    EXPECT_EQ(unixToDateTime(-2.7).toMSecsSinceEpoch(), -2);
}

// The JSON type decides here, not the numeric value: the integer 1 is refused, while 1e3 is
// accepted because the parser reads a number with an exponent as a real.
TEST(TenorRecords, CreatedMustBeAReal) {
    Json j = minimalGif();
    j["created"] = 1;
    EXPECT_NE(failure(j), "");
    j["created"] = Json::parse("1e3");
    EXPECT_EQ(failure(j), "");
    j["created"] = "1.5";
    EXPECT_NE(failure(j), "");
    j["created"] = 1e300; // no overflow: refused
    EXPECT_NE(failure(j), "");
}

TEST(TenorRecords, Durations) {
    EXPECT_EQ(secondsToDuration(2.5), 2500ms);
    // The part below a millisecond is cut, not rounded: 1234.5 ms becomes 1234 ms.
    EXPECT_EQ(secondsToDuration(1.2345), 1234ms);
    EXPECT_EQ(secondsToDuration(0), 0ms);
    EXPECT_EQ(secondsToDuration(-1.5), -500ms); // -1 s + (-500 mod 1000 = 500) ms
    EXPECT_DOUBLE_EQ(durationToSeconds(2500ms), 2.5);
    EXPECT_DOUBLE_EQ(durationToSeconds(1234ms), 1.234);
    const auto gif = TenorGif::fromJson(minimalGif());
    EXPECT_EQ(gif.tinygif()->duration, 2500ms);
    EXPECT_EQ(gif.tinygif()->toJson().at("duration"), Json(2.5));
    // A number of seconds too large for the duration type has to be refused before it is
    // converted, since casting an out-of-range double to an integer is undefined behaviour in C++.
    EXPECT_THROW(secondsToDuration(1e300), FormatError);
}

TEST(TenorRecords, Dims) {
    const auto gif = TenorGif::fromJson(minimalGif());
    EXPECT_EQ(gif.tinygif()->dims.width(), 220.0);
    // Reading keeps the fraction and writing drops it, so 124.7 is held in the record but goes out
    // as 124. A record read back from its own JSON can therefore differ from the first one in
    // dims.
    EXPECT_EQ(gif.tinygif()->dims.height(), 124.7);
    EXPECT_EQ(gif.tinygif()->toJson().at("dims"), Json::parse("[220,124]"));
    EXPECT_EQ(dimsFromJson(Json::parse("[1,2,\"x\"]")), QSizeF(1, 2)); // further entries ignored
    // At least two entries are needed, and the first two must be numbers that fit; a third is not
    // even checked for its type.
    EXPECT_THROW(dimsFromJson(Json::parse("[1]")), FormatError);
    EXPECT_THROW(dimsFromJson(Json::parse("[1,\"2\"]")), FormatError);
    EXPECT_THROW(dimsFromJson(Json::parse("{}")), FormatError);
    EXPECT_THROW(dimsFromJson(Json::parse("[1e300,1]")), FormatError);
}

TEST(TenorRecords, TypeRules) {
    // Gives a fresh minimal record with one member of its tinygif format replaced, so that each
    // check below differs from an accepted record in that member alone.
    auto withFormat = [](const char* member, Json value) {
        Json j = minimalGif();
        j["media_formats"]["tinygif"][member] = std::move(value);
        return j;
    };
    // A size must be written as an integer; 1.0 is refused although its value is whole.
    EXPECT_NE(failure(withFormat("size", 1.0)), "");
    // This is 2^64 - 1, which the parser can hold as an unsigned integer but which is above the
    // signed 64-bit maximum of 2^63 - 1.
    EXPECT_NE(failure(withFormat("size", Json::parse("18446744073709551615"))), "");
    EXPECT_NE(failure(withFormat("size", Json::parse("99999999999999999999999"))), ""); // parsed as a real
    // Unlike created, a duration may be written as an integer.
    EXPECT_EQ(failure(withFormat("duration", 3)), "");
    EXPECT_NE(failure(withFormat("duration", "3")), "");
    EXPECT_NE(failure(withFormat("url", 3)), "");
    EXPECT_NE(failure(withFormat("preview", nullptr)), "");
    // Each required member is tried both missing and null. Null counts as absent only for the
    // optional members, so here it must be refused too.
    for (const char* key : {"id", "title", "url", "itemurl", "content_description", "created", "tags",
                            "flags", "hasaudio", "media_formats"}) {
        Json j = minimalGif();
        j.erase(key);
        EXPECT_NE(failure(j), "") << key;
        // Starts again from a full record, so that null is tested by itself and not on top of the
        // erased key.
        j = minimalGif();
        j[key] = nullptr;
        EXPECT_NE(failure(j), "") << key;
    }
    Json j = minimalGif();
    j["tags"] = Json::parse(R"(["a", 1])");
    EXPECT_NE(failure(j), "");
    j = minimalGif();
    j["hascaption"] = "yes";
    EXPECT_NE(failure(j), "");
    j = minimalGif();
    j["media_formats"]["tinygif"] = "x";
    EXPECT_NE(failure(j), "");
    j = minimalGif();
    // Members the record does not know are ignored whatever their shape, so an addition to the
    // service's answer does not break parsing.
    j["unknown"] = Json::parse(R"({"deep":[1,2,{"x":null}]})");
    EXPECT_EQ(failure(j), "");
}

TEST(TenorRecords, PageRules) {
    EXPECT_THROW(TenorResponsePage::parse("not json"), FormatError);
    EXPECT_THROW(TenorResponsePage::parse("[]"), FormatError);
    EXPECT_THROW(TenorResponsePage::parse(R"({"results":[]})"), FormatError);
    // The entries are checked as well as the list: 1 is not an object, so the whole page is
    // refused and the bad entry is not skipped.
    EXPECT_THROW(TenorResponsePage::parse(R"({"results":[1],"next":""})"), FormatError);
    EXPECT_THROW(TenorResponsePage::parse(R"({"results":{},"next":""})"), FormatError);
    EXPECT_THROW(TenorResponsePage::parse(R"({"results":[],"next":5})"), FormatError);
    // The byte 0xFF never occurs in valid UTF-8, so the text is malformed even though its JSON
    // structure is complete.
    EXPECT_THROW(TenorResponsePage::parse("{\"results\":[],\"next\":\"\xff\"}"),
                 FormatError);                                                         // invalid UTF-8
    EXPECT_THROW(TenorResponsePage::parse(R"({"results":[],"next":"")"), FormatError); // truncated
    EXPECT_EQ(TenorResponsePage::parse(R"({"results":[],"next":"x"})").next, "x");
}

TEST(TenorRecords, JsonRoundTrip) {
    const auto page = TenorResponsePage::parse(fixture("tenor_full.json"));
    const Json out = page.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : out.at("results")[0].items())
        keys.push_back(k);
    // This order is not alphabetical, so it holds only while Json keeps members in the order in
    // which they were inserted.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "url", "itemurl", "content_description",
                                              "created", "tags", "flags", "hasaudio", "hascaption",
                                              "bg_color", "media_formats"}));
    std::vector<std::string> formatKeys;
    for (const auto& [k, v] : out.at("results")[0].at("media_formats").at("gif").items())
        formatKeys.push_back(k);
    EXPECT_EQ(formatKeys, (std::vector<std::string>{"url", "duration", "preview", "dims", "size"}));
    // created goes out as an integer, so it reads back only once written as a real: compare the rest.
    Json again = out;
    // The conversion loses nothing: a double holds integers exactly up to 2^53, and reading
    // truncates it to the same number of milliseconds.
    for (auto& r : again["results"])
        r["created"] = double(r["created"].get<qint64>());
    const auto back = TenorResponsePage::fromJson(again);
    EXPECT_EQ(back.results.size(), 10u);
    // Both sides come from toJson, so created is an integer in each and the dims have already been
    // cut to whole numbers.
    EXPECT_EQ(back.toJson(), out);
}

TEST(TenorException, TextFormRedactsTheKey) {
    // The key is passed separately from the address and the response, so that its value can be
    // searched for in both. The rest of the query, the empty pos= included, must stay readable.
    const TenorException e(429, "https://tenor.googleapis.com/v2/search?key=SECRETKEY123&q=cat&limit=10&pos=",
                           "{\"error\":\"rate limited\"}", "SECRETKEY123");
    EXPECT_EQ(e.statusCode(), 429);
    EXPECT_EQ(e.toString(),
              "TenorException: Failed to get https://tenor.googleapis.com/v2/search?key=REDACTED&q=cat"
              "&limit=10&pos= with 429 status code\nResponse: {\"error\":\"rate limited\"}");
    // what() is the text that generic handlers and logs see, so it has to carry the redacted form
    // as well.
    EXPECT_EQ(std::string(e.what()), e.toString().toStdString());
    // Here the response repeats the key without "key=" before it, so matching that pattern would
    // not be enough; the value itself has to be replaced.
    const TenorException echo(400, "https://h/v2/featured?key=K1&limit=10&pos=", "bad key K1", "K1");
    EXPECT_FALSE(echo.toString().contains("K1"));
}

TEST(GifAddress, GiphyRewrite) {
    // The numbered media host becomes i.giphy.com and the query is dropped. An address on
    // media.giphy.com without a query stays as it is, and one already on i.giphy.com loses only
    // its query.
    EXPECT_EQ(rewriteGiphyAddress("https://media3.giphy.com/media/abc/200w.gif?cid=1&rid=200w.gif"),
              "https://i.giphy.com/media/abc/200w.gif");
    EXPECT_EQ(rewriteGiphyAddress("https://media.giphy.com/media/abc/200w.gif"),
              "https://media.giphy.com/media/abc/200w.gif");
    EXPECT_EQ(rewriteGiphyAddress("https://i.giphy.com/a.gif?x"), "https://i.giphy.com/a.gif");
}

// The GIF tab and pickora-cli show and fetch only an address the program may fetch safely, from
// either service: no other scheme, no plain http to another machine, and no user name or
// password, whose "@" also makes an address read as a host it is not.
TEST(GifAddress, OnlySafeAddressesAreShown) {
    const struct {
        const char* url;
        bool shown;
    } cases[] = {
        {"https://media.tenor.com/a/tiny.gif", true},
        {"http://127.0.0.1:9/a.gif", true},
        {"http://localhost/a.gif", true},
        {"https://media.tenor.com/a@2x.gif", true}, // an "@" in the path is no user
        {"https://media.tenor.com/a.gif#@b", true},
        {"javascript:alert(1)", false},
        {"data:image/gif;base64,R0lGOD", false},
        {"file:///etc/passwd", false},
        {"http://example.com/a.gif", false},
        {"https://user:pw@media.tenor.com/a.gif", false},
        {"https://user@media.tenor.com/a.gif", false},
        {"https://media.tenor.com@evil.example/a.gif", false},
        {"https://@evil.example/a.gif", false},
        {"https://:@evil.example/a.gif", false},
        {"https://evil.example@127.0.0.1:9", false},
        {"http://user@127.0.0.1:9/a.gif", false},
    };
    for (const auto& c : cases) {
        Json tenor = minimalGif();
        tenor["media_formats"]["tinygif"]["url"] = c.url;
        const auto fromTenor = tenorGifAddress(TenorGif::fromJson(tenor));
        EXPECT_EQ(fromTenor.has_value(), c.shown) << c.url;
        if (fromTenor) {
            // A Tenor address that is shown comes through unchanged. For Giphy only presence is
            // compared below.
            EXPECT_EQ(*fromTenor, c.url);
        }
        // A list of pairs that begin with a string becomes a JSON object, so this builds
        // {"images":{"fixed_width":{"url":...}}}, which is enough for a Giphy record.
        const auto giphy = GiphyGif::fromJson(Json{{"images", {{"fixed_width", {{"url", c.url}}}}}});
        EXPECT_EQ(giphyGifAddress(giphy).has_value(), c.shown) << c.url;
    }
}

namespace {

// The counterpart of failure() for whole pages: "" if the body parses, otherwise the FormatError's
// message, which lets a test tell one reason for refusal from another.
std::string pageFailure(const QByteArray& body) {
    try {
        TenorResponsePage::parse(body);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// Repeats open, then inside, then close: nested("[", "]", 3) gives [[[]]], and nested("{\"a\":",
// "}", 2, "1") gives {"a":{"a":1}}. The brackets balance, so the depth does not make the text
// invalid JSON.
QByteArray nested(const char* open, const char* close, int levels, const char* inside = "") {
    QByteArray out;
    for (int i = 0; i < levels; ++i)
        out += open;
    out += inside;
    for (int i = 0; i < levels; ++i)
        out += close;
    return out;
}

} // namespace

// Hostile nesting is refused before any value is built, by both services' pages alike; the
// real answers nest about six deep and stay well within the bound.
TEST(WebAnswers, DeepNestingIsMalformedNotACrash) {
    const QByteArray deepArrays = "{\"results\":" + nested("[", "]", 60'000) + ",\"next\":\"\"}";
    const QByteArray deepObjects = "{\"data\":" + nested("{\"a\":", "}", 60'000, "1") + "}";
    // 8 MiB of brackets that never close, so the input must be refused without relying on a
    // matching end.
    const QByteArray onlyOpening(8 * 1024 * 1024, '[');
    for (const QByteArray& body : {deepArrays, deepObjects, onlyOpening}) {
        EXPECT_THROW(TenorResponsePage::parse(body), FormatError);
        EXPECT_THROW(GiphyCollection::parse(body), FormatError);
    }
}

TEST(WebAnswers, NestingBoundCountsStructureNotText) {
    // At the bound: valid JSON, refused only for its shape (a page needs "results").
    const QByteArray atBound = "{\"x\":" + nested("[", "]", kMaxJsonDepth - 1) + "}";
    // The outer object counts as one level. If the bound were 4, atBound would be {"x":[[[]]]},
    // exactly 4 deep, and pastBound would have one array more, 5 deep.
    const QByteArray pastBound = "{\"x\":" + nested("[", "]", kMaxJsonDepth) + "}";
    EXPECT_NE(pageFailure(atBound), "");
    // Being refused is not enough to tell the two cases apart, since both bodies lack "results";
    // the message shows whether depth was the reason.
    EXPECT_EQ(pageFailure(atBound).find("nests deeper"), std::string::npos);
    EXPECT_NE(pageFailure(pastBound).find("nests deeper"), std::string::npos);
    // Brackets inside strings, escaped quotes included, are text.
    const QByteArray brackets = "{\"results\":[],\"next\":\"" + QByteArray(200, '[') + "\\\"[[[\"}";
    EXPECT_NO_THROW(TenorResponsePage::parse(brackets));
}

// A key is gone from every text in every form it may take there, whatever reserved characters
// it holds, before the key= pattern tidies what is left.
TEST(WebAnswers, KeysWithReservedCharactersAreRedactedWhole) {
    // The second key holds a literal "%41", which looks like an encoded "A", and a space, which
    // may come back as "+". The fourth holds letters that take two bytes each in UTF-8, and the
    // last needs no encoding at all.
    const QString keys[] = {QStringLiteral("ab&cd#ef+gh/ij"), QStringLiteral("k?e=y;x%41 z"),
                            QStringLiteral("a:b@c!d$e'f(g)h*i,j"), QStringLiteral("\u00e9t\u00e9/cl\u00e9&n"),
                            QStringLiteral("plainKEY123")};
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("key"), key);
        // The key appears raw, as QUrlQuery writes it, fully percent-encoded, and with "+" for
        // spaces. The second and third forms can differ: QUrlQuery leaves "/" and "+" alone, while
        // toPercentEncoding turns them into %2F and %2B.
        const QString echoes[] = {
            QStringLiteral("API key not valid: key=") + key,
            QStringLiteral("GET /v2/search?") + query.query(QUrl::FullyEncoded) + QStringLiteral("&q=cat"),
            QStringLiteral("bad key ") + QString::fromLatin1(QUrl::toPercentEncoding(key)),
            QStringLiteral("echo: ") + QString(key).replace(QLatin1Char(' '), QLatin1Char('+')) +
                QStringLiteral(" end"),
        };
        for (const QString& echo : echoes) {
            const QString redacted = redactKeys(echo, key);
            // Requires the marker, because the search for leftovers below would also pass on an
            // empty result. That search slides a window of four characters over the key:
            // plainKEY123 has 11, which gives 8 windows, from "plai" to "Y123".
            EXPECT_TRUE(redacted.contains(QStringLiteral("REDACTED"))) << redacted.toStdString();
            // No piece of the key that is long enough to mean anything is left.
            for (qsizetype i = 0; i + 4 <= key.size(); ++i)
                EXPECT_FALSE(redacted.contains(key.mid(i, 4))) << redacted.toStdString();
        }
    }
    // Servers may echo percent-encoding with lower-case hex digits.
    EXPECT_EQ(redactKeys(QStringLiteral("key ab%26cd%2fef rejected"), QStringLiteral("ab&cd/ef")),
              QStringLiteral("key REDACTED rejected"));
}
