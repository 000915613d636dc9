// The Giphy records: field names and order, types, nulls, the date form, equality, hashing,
// the text forms and the JSON form.
#include "gif/gif_address.h"
#include "gif/giphy/collection.h"
#include "gif/service_errors.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace pickora;

namespace {

// A missing file is recorded as a failure but does not stop the test: reading the unopened file
// gives an empty array, and the caller goes on with that.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(PICKORA_GIF_FIXTURES "/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing fixture " << name;
    return f.readAll();
}

// Returns the keys in the order the object holds them, so comparing with a list checks the order
// as well as the names.
std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> out;
    for (const auto& [k, v] : j.items())
        out.push_back(k);
    return out;
}

} // namespace

TEST(GiphyRecords, FullPage) {
    const auto page = GiphyCollection::parse(fixture("giphy_full.json"));
    ASSERT_TRUE(page.data);
    ASSERT_EQ(page.data->size(), 10u);
    EXPECT_EQ(page.entryCount(), 10u);
    EXPECT_EQ(page.pagination->offset, 0);
    EXPECT_EQ(page.pagination->totalCount, 4213);
    EXPECT_EQ(page.meta->status, 200);
    EXPECT_EQ(page.meta->msg, "OK");
    // Two steps of dereferencing: the list may be absent, and an entry within it may be null.
    const GiphyGif& gif = *(*page.data)[1];
    EXPECT_EQ(gif.id, "3o7btPCcdNniyf0ArS01");
    EXPECT_EQ(gif.isSticker, 0);
    EXPECT_EQ(gif.user->displayName, "Cats of Giphy");
    EXPECT_FALSE(gif.user->suppressChrome);
    // Sizes and frame counts are texts in these records, not numbers.
    EXPECT_EQ(gif.images->fixedWidth->width, "200");
    EXPECT_EQ(gif.images->original->frames, "24");
    EXPECT_EQ(gif.images->w480Still->url.value_or("").endsWith("480w_s.jpg?cid=790b7611&rid=480w_s.jpg&ct=g"),
              true);
    // The expected address is the 200-pixel-wide rendition, without a query string.
    EXPECT_EQ(giphyGifAddress(gif),
              "https://i.giphy.com/media/v1.Y2lkPTc5MGI3NjEx/3o7btPCcdNniyf0ArS01/200w.gif");
    EXPECT_EQ(gif.importDatetime->toIso8601(), "2016-05-17T12:58:33.000");
    // This odd date is what an all-zero date turns into; CarryRules works it out.
    EXPECT_EQ(gif.trendingDatetime->toIso8601(), "-0001-11-30T00:00:00.000");
}

TEST(GiphyRecords, PreviewKindKeepsNoUrl) {
    const auto page = GiphyCollection::parse(fixture("giphy_full.json"));
    const GiphyImages& images = *(*page.data)[0]->images;
    EXPECT_EQ(images.downsizedMedium->width, "480"); // the service sends a url; the kind has none
    const Json out = images.downsizedMedium->toJson();
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"width", "height", "mp4", "mp4_size"}));
    EXPECT_EQ(keysOf(images.looping->toJson()), (std::vector<std::string>{"mp4", "mp4_size"}));
}

// An absent "data" and an absent or null "meta" all leave the field unset. A null entry is
// different: it keeps its place in the list, so the size is 2 and the indexes of later entries do
// not shift.
TEST(GiphyRecords, AbsentDataAndNullEntries) {
    const auto noData = GiphyCollection::parse(R"({"pagination":{"offset":20}})");
    EXPECT_FALSE(noData.data);
    EXPECT_EQ(noData.entryCount(), 0u);
    EXPECT_FALSE(noData.meta);
    const auto withNull = GiphyCollection::parse(R"({"data":[null,{"id":"x"}],"meta":null})");
    ASSERT_EQ(withNull.data->size(), 2u);
    EXPECT_FALSE((*withNull.data)[0]);
    EXPECT_EQ((*withNull.data)[1]->id, "x");
    // Without images there is nothing to take an address from, so the result is empty instead of
    // an error.
    EXPECT_FALSE(giphyGifAddress(*(*withNull.data)[1]));
    // Unset fields are written as null and not left out, so a record shows its whole set of keys
    // whatever the service sent.
    EXPECT_EQ(withNull.toJson().at("data"),
              Json::parse(R"([null,{"title":null,"type":null,"id":"x","slug":null,
      "url":null,"bitly_gif_url":null,"bitly_url":null,"embed_url":null,"username":null,"source":null,
      "rating":null,"content_url":null,"source_tld":null,"source_post_url":null,"is_sticker":null,
      "import_datetime":null,"trending_datetime":null,"user":null,"images":null}])"));
}

TEST(GiphyRecords, TypeErrors) {
    // Values are never converted to the expected type: a numeric width is refused because the
    // field is a text, and a quoted offset because it is a number.
    EXPECT_THROW(GiphyCollection::parse(R"({"data":[{"images":{"fixed_width":{"width":200}}}]})"),
                 FormatError);
    EXPECT_THROW(GiphyCollection::parse(R"({"data":{}})"), FormatError);
    EXPECT_THROW(GiphyCollection::parse(R"({"data":[1]})"), FormatError);
    EXPECT_THROW(GiphyCollection::parse(R"({"data":["x"]})"), FormatError);
    // A number with a fraction part is refused for an integer field even when its value is whole.
    EXPECT_THROW(GiphyCollection::parse(R"({"pagination":{"offset":1.0}})"), FormatError);
    EXPECT_THROW(GiphyCollection::parse(R"({"pagination":{"offset":"1"}})"), FormatError);
    // This is 2^64 - 1, too large for a signed 64-bit integer; it must be refused and not wrap
    // round to -1.
    EXPECT_THROW(GiphyCollection::parse(R"({"pagination":{"offset":18446744073709551615}})"), FormatError);
    EXPECT_THROW(GiphyCollection::parse(R"({"data":[{"user":{"suppress_chrome":1}}]})"), FormatError);
    EXPECT_THROW(GiphyCollection::parse(R"({"data":[{"user":[]}]})"), FormatError);
    // A date that cannot be read gives the same kind of error as a wrong type, and it fails the
    // whole page.
    EXPECT_THROW(GiphyCollection::parse(R"({"data":[{"import_datetime":"yesterday"}]})"), FormatError);
    EXPECT_THROW(GiphyCollection::parse(R"({"data":[{"import_datetime":20160517}]})"), FormatError);
    EXPECT_THROW(GiphyCollection::parse("[]"), FormatError);
    EXPECT_THROW(GiphyCollection::parse(R"({"data":[)"), FormatError);
    // Unknown keys are ignored at any depth shown here, so additions by the service do not break
    // parsing. Integers are not checked for range either: is_sticker may be -3.
    EXPECT_NO_THROW(GiphyCollection::parse(R"({"data":[{"is_sticker":-3,"unknown":{"a":[1.5]}}],"x":1})"));
}

// The text form uses the member names (mp4Size), while the JSON form uses the service's names
// (mp4_size). Unset fields read as null in both.
TEST(GiphyRecords, TextForms) {
    GiphyMeta meta;
    meta.status = 200;
    meta.msg = "OK";
    EXPECT_EQ(meta.toString(), "GiphyMeta{status: 200, msg: OK, responseId: null}");
    GiphyLoopingImage looping;
    looping.mp4 = "m";
    EXPECT_EQ(looping.toString(), "GiphyLoopingImage{mp4: m, mp4Size: null}");
    const auto page =
        GiphyCollection::parse(R"({"data":[null,{"id":"x","import_datetime":"2016-05-17 12:58:33",
      "images":{"looping":{"mp4":"m"}}}],"pagination":{"count":2}})");
    const QString text = page.toString();
    // A null entry still prints in its place in the list.
    EXPECT_TRUE(text.startsWith("GiphyCollection{data: [null, GiphyGif{title: null, type: null, id: x, "));
    EXPECT_TRUE(text.contains("importDatetime: 2016-05-17T12:58:33.000, trendingDatetime: null, user: null, "
                              "images: GiphyImages{fixedHeightStill: null"));
    EXPECT_TRUE(text.contains("looping: GiphyLoopingImage{mp4: m, mp4Size: null}"));
    EXPECT_TRUE(
        text.endsWith("pagination: GiphyPagination{totalCount: null, count: 2, offset: null}, meta: null}"));
}

TEST(GiphyRecords, EqualityAndHash) {
    const auto a = GiphyCollection::parse(fixture("giphy_full.json"));
    const auto b = GiphyCollection::parse(fixture("giphy_full.json"));
    // The two pages come from separate parses, so equal entries here are separate objects.
    EXPECT_EQ(*(*a.data)[3], *(*b.data)[3]); // records compare by value
    EXPECT_EQ((*a.data)[3]->hashCode(), (*b.data)[3]->hashCode());
    EXPECT_NE(*(*a.data)[3], *(*b.data)[4]);
    EXPECT_EQ(a.pagination, b.pagination);
    EXPECT_NE(a, b); // ...but the list "data" only when it is the same list
    // A copy shares the list with its original, which is why it compares equal while a second
    // parse of the same bytes does not.
    const GiphyCollection c = a;
    EXPECT_EQ(a, c);
    EXPECT_EQ(a.hashCode(), c.hashCode());
    GiphyMeta m1, m2;
    m1.msg = "OK";
    m2.msg = "OK";
    EXPECT_EQ(m1, m2);
    // status and responseId are unset and add 0 to the exclusive-or, so the hash of msg remains
    // unchanged.
    EXPECT_EQ(m1.hashCode(), qHash(QStringLiteral("OK"))); // exclusive-or of the fields' hashes; none is 0
    m2.status = 1;
    EXPECT_NE(m1, m2);
    GiphyStillImage s1;
    GiphyDownsizedImage s2; // same fields, other kind: not comparable at all (different types)
    static_assert(!std::is_same_v<decltype(s1), decltype(s2)>);
}

TEST(GiphyRecords, JsonRoundTrip) {
    const auto page = GiphyCollection::parse(fixture("giphy_full.json"));
    const Json out = page.toJson();
    EXPECT_EQ(keysOf(out), (std::vector<std::string>{"data", "pagination", "meta"}));
    const Json& gif = out.at("data")[0];
    EXPECT_EQ(keysOf(gif),
              (std::vector<std::string>{"title", "type", "id", "slug", "url", "bitly_gif_url", "bitly_url",
                                        "embed_url", "username", "source", "rating", "content_url",
                                        "source_tld", "source_post_url", "is_sticker", "import_datetime",
                                        "trending_datetime", "user", "images"}));
    // These counts and the last key pin the shape of the written records; a field added to one of
    // them must be counted here too.
    EXPECT_EQ(keysOf(gif.at("images")).size(), 24u);
    EXPECT_EQ(keysOf(gif.at("images")).back(), "480w_still");
    EXPECT_EQ(keysOf(gif.at("user")).size(), 18u);
    // Dates are written in the ISO form and not as the service sent them, so the parser must also
    // accept its own output for the round trip to work.
    EXPECT_EQ(gif.at("import_datetime"), "2016-05-17T12:58:33.000");
    const auto back = GiphyCollection::fromJson(out);
    // The pages are compared through their JSON because two collections with separate lists are
    // never equal; the single entry below can be compared directly.
    EXPECT_EQ(back.toJson(), out);
    EXPECT_EQ(*(*back.data)[5], *(*page.data)[5]);
}

TEST(GiphyClientError, TextForm) {
    const GiphyClientError e(403, "{\"message\":\"Invalid authentication credentials\"}");
    EXPECT_EQ(
        e.toString(),
        "GiphyClientError{statusCode: 403, exception: {\"message\":\"Invalid authentication credentials\"}}");
    EXPECT_EQ(std::string(e.what()), e.toString().toStdString());
    // The third argument is the key to hide. It occurs twice in the message, and both occurrences
    // must go from the text, since such texts end up in error reports.
    const GiphyClientError echo(401, "bad api_key=ABCDEF for https://x/v1?api_key=ABCDEF", "ABCDEF");
    EXPECT_FALSE(echo.toString().contains("ABCDEF"));
}

// The date form: Dart's lenient ISO 8601 with its zone and carry rules.
TEST(GiphyDateTime, Shapes) {
    auto iso = [](const char* text) { return GiphyDateTime::parse(QString::fromLatin1(text)).toIso8601(); };
    EXPECT_EQ(iso("2016-05-17 12:58:33"), "2016-05-17T12:58:33.000");
    EXPECT_EQ(iso("2016-05-17T12:58:33"), "2016-05-17T12:58:33.000");
    EXPECT_EQ(iso("20160517T125833"), "2016-05-17T12:58:33.000");
    EXPECT_EQ(iso("2016-05-17"), "2016-05-17T00:00:00.000");
    EXPECT_EQ(iso("2016-05-17 12"), "2016-05-17T12:00:00.000");
    EXPECT_EQ(iso("2016-05-17 12:58"), "2016-05-17T12:58:00.000");
    EXPECT_EQ(iso("2016-05-17 12:58:33.5"), "2016-05-17T12:58:33.500");
    // A comma works as the decimal sign, and digits beyond the sixth are cut, not rounded:
    // .123456789 becomes .123456, where rounding would give .123457.
    EXPECT_EQ(iso("2016-05-17 12:58:33,123456789"), "2016-05-17T12:58:33.123456");
    // The fraction is written with three digits when it is whole milliseconds and with six
    // otherwise.
    EXPECT_EQ(iso("2016-05-17 12:58:33.000001"), "2016-05-17T12:58:33.000001");
    EXPECT_EQ(iso("2016-05-17 12:58:33Z"), "2016-05-17T12:58:33.000Z");
    EXPECT_EQ(iso("2016-05-17 12:58:33 z"), "2016-05-17T12:58:33.000Z");
    // A zone offset is subtracted and the result is kept as UTC: 12:58:33 at +02:00 is 10:58:33Z,
    // and at -01:30 it is 14:28:33Z. The shift may cross midnight, as 00:10 at +01 falls on the
    // day before.
    EXPECT_EQ(iso("2016-05-17 12:58:33+02:00"), "2016-05-17T10:58:33.000Z");
    EXPECT_EQ(iso("2016-05-17 12:58:33 -0130"), "2016-05-17T14:28:33.000Z");
    EXPECT_EQ(iso("2016-05-17 00:10:00+01"), "2016-05-16T23:10:00.000Z");
    EXPECT_EQ(iso("+002016-05-17"), "2016-05-17T00:00:00.000");
    EXPECT_EQ(iso("-0001-11-30T00:00:00.000"), "-0001-11-30T00:00:00.000");
    // Years beyond four digits are written with a sign and six digits, though the sign may be
    // missing on input.
    EXPECT_EQ(iso("123456-01-01"), "+123456-01-01T00:00:00.000");
    EXPECT_EQ(iso("0999-01-01"), "0999-01-01T00:00:00.000");
    // Only a zone makes the value UTC; without one it has no zone of its own, and toQDateTime
    // later reads it as local time.
    EXPECT_FALSE(GiphyDateTime::parse("2016-05-17").isUtc);
    EXPECT_TRUE(GiphyDateTime::parse("2016-05-17T00:00Z").isUtc);
}

TEST(GiphyDateTime, CarryRules) {
    auto iso = [](const char* text) { return GiphyDateTime::parse(QString::fromLatin1(text)).toIso8601(); };
    // Fields out of range carry into the next larger one. Month 0 of year 0 is December of year
    // -1, and day 0 of that December is 30 November.
    EXPECT_EQ(iso("0000-00-00 00:00:00"), "-0001-11-30T00:00:00.000"); // year before year 0
    EXPECT_EQ(iso("2016-00-10"), "2015-12-10T00:00:00.000");
    EXPECT_EQ(iso("2016-13-01"), "2017-01-01T00:00:00.000");
    EXPECT_EQ(iso("2016-02-30"), "2016-03-01T00:00:00.000");
    EXPECT_EQ(iso("2015-02-29"), "2015-03-01T00:00:00.000");
    EXPECT_EQ(iso("2016-03-00"), "2016-02-29T00:00:00.000");
    EXPECT_EQ(iso("2016-05-17 24:00:00"), "2016-05-18T00:00:00.000");
    // 99 seconds are 1:39 and 99 minutes are 1 h 39 min, so 23:99:99 comes to 24:40:39, which is
    // 00:40:39 on the next day.
    EXPECT_EQ(iso("2016-05-17 23:99:99"), "2016-05-18T00:40:39.000");
    // Month 99 is 8 years and 3 months, so March 2024; its day 99 is 7 June. The 99 hours add 4
    // days and 3 hours, and the minutes and seconds another 1:40:39.
    EXPECT_EQ(iso("2016-99-99 99:99:99"), "2024-06-11T04:40:39.000");
}

TEST(GiphyDateTime, Refused) {
    // Carrying applies to values, not to shapes: each field needs its full number of digits, a
    // zone needs a time before it, and leading blanks, a small t and non-ASCII digits are refused.
    // Six-digit years are accepted in general, but 999999 lies beyond the range.
    for (const char* bad :
         {"", "yesterday", "2016-5-17", "16-05-17", "2016-05-17T1", "2016-05-17 12:58:33Q",
          "2016-05-17 12:58:33+2", "2016-05-17Z", "1234567-01-01", "2016-05-17 12:58:33.", "2016-05-17t12:00",
          "２０１６-05-17", "999999-01-01", "-999999-01-01", " 2016-05-17"}) {
        EXPECT_THROW(GiphyDateTime::parse(QString::fromUtf8(bad)), FormatError) << bad;
    }
}

TEST(GiphyDateTime, ToQDateTime) {
    EXPECT_EQ(GiphyDateTime::parse("2016-05-17 12:58:33").toQDateTime(),
              QDateTime(QDate(2016, 5, 17), QTime(12, 58, 33), Qt::LocalTime));
    EXPECT_EQ(GiphyDateTime::parse("2016-05-17 12:58:33Z").toQDateTime(),
              QDateTime(QDate(2016, 5, 17), QTime(12, 58, 33), Qt::UTC));
    // QDate has no year 0: the year before year 1 is -1 there. ISO year 0 is therefore QDate's -1,
    // and ISO year -1 is its -2.
    EXPECT_EQ(GiphyDateTime::parse("0000-00-00 00:00:00").toQDateTime().date(), QDate(-2, 11, 30));
}
