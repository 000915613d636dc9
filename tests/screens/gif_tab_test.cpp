// The GIF tab over the real Tenor and Giphy clients, a real HTTP server on 127.0.0.1 and a real
// image cache in a scratch folder; only the clipboard and the window are fakes.
#include "screen_test.h"

#include "gif/gif_address.h"
#include "gif/giphy_client.h"
#include "gif/image_cache.h"
#include "gif/query_client.h"
#include "gif/tenor_client.h"
#include "http_server.h"
#include "ui/close_window_action.h"
#include "ui/debounced_text.h"
#include "ui/tabs/gif_tab.h"
#include "ui/tabs/gif_tiles.h"
#include "ui/tabs/notice_queue.h"
#include "ui/tabs/waypoint.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace pickora::testing {
namespace {

// Tenor and Giphy as the tab meets them: two full pages and a short last one for every list,
// each result pointing at a GIF on the same server. A search for "nothing" finds nothing.
class GifServices {
  public:
    // The handler captures this, so the object has to stay where it was built. The server calls
    // back into answer(), which reads gif and the down flags afresh for each request; a test can
    // change them while the tab is open.
    GifServices() : server_([this](const FakeHttpServer::Request& r) { return answer(r); }) {}

    QString base() const { return server_.base(); }
    const FakeHttpServer& server() const { return server_; }
    // Request lines whose path starts with `prefix`.
    QList<QByteArray> requests(const QByteArray& prefix) const {
        // Matching goes by the path, but the whole request line is handed back, so a caller can
        // also look at the parameters, as the typing test does for "q=cat". "/v2/search" and
        // "/v2/featured" are counted apart.
        QList<QByteArray> out;
        for (const auto& r : server_.requests())
            if (r.path.startsWith(prefix)) out.push_back(r.line);
        return out;
    }
    int mediaRequests() const { return int(requests("/media/").size()); }

    // The addresses the tab shows for a list: (service, text or "" for featured, page).
    QString media(const QString& name) const { return base() + QStringLiteral("/media/") + name + ".gif"; }
    // Both answer() and the expectations build their lists here, so they cannot drift apart. Page
    // 1 of "cat" runs from tenor-cat-1-0.gif to tenor-cat-1-9.gif; the text and page in each name
    // let a test tell whose results are on screen.
    QStringList tenorPage(const QString& text, int page) const {
        QStringList out;
        if (text == QLatin1String("nothing")) return out;
        // Pages 0 and 1 hold ten results, page 2 and any later one hold three. With Giphy's four
        // on its last page a full list is 20 + 20 + 7 = 47 tiles, and the uneven ends show which
        // service a missing tile belongs to.
        for (int i = 0; i < (page < 2 ? 10 : 3); ++i)
            out << media(
                QStringLiteral("tenor-%1-%2-%3").arg(text.isEmpty() ? "featured" : text).arg(page).arg(i));
        return out;
    }
    // These are the addresses as the tab should show them, without the query that answer() appends
    // to each one it sends. Comparing shown() with this list therefore also checks that the query
    // was dropped.
    QStringList giphyPage(const QString& text, int page) const {
        QStringList out;
        if (text == QLatin1String("nothing")) return out;
        for (int i = 0; i < (page < 2 ? 10 : 4); ++i)
            out << media(
                QStringLiteral("giphy-%1-%2-%3").arg(text.isEmpty() ? "trending" : text).arg(page).arg(i));
        return out;
    }

    // The body of every picture answer. Emptying it leaves the lists intact but makes the
    // downloads arrive with status 200 and no bytes, which is how a test gets tiles that fail.
    QByteArray gif = fixture("tiny.gif");
    // A service that fails every request while set, with this status.
    bool tenorDown = false, giphyDown = false;
    // Shared by both services and read only for one whose down flag is set.
    int downStatus = 503;

  private:
    // The order of the checks matters: pictures are served first, so tiles still load while a
    // service is down. The down check comes before the lists, so it covers featured, trending and
    // search alike. Unknown paths get a 404.
    FakeHttpServer::Response answer(const FakeHttpServer::Request& r) {
        if (r.path.startsWith("/media/")) return {200, gif, "image/gif"};
        if ((tenorDown && r.path.startsWith("/v2/")) || (giphyDown && r.path.startsWith("/v1/")))
            return {downStatus, "{}"};
        if (r.path == "/v2/featured" || r.path == "/v2/search") {
            const QString text = r.path == "/v2/search" ? r.parameter("q") : QString();
            const QString pos = r.parameter("pos");
            // Undoes the "next" value made below: "page2" loses its four letters and gives 2. A
            // first request carries no position and means page 0.
            const int page = pos.isEmpty() ? 0 : pos.mid(4).toInt();
            QJsonArray results;
            for (const QString& url : tenorPage(text, page))
                results.append(tenorResult(url));
            // Even the short last page names a next one: page 2 answers "page3". A missing "next"
            // can therefore not be what ends the list; the three-request check in the paging test
            // depends on the short page being recognised.
            const QJsonObject body{{"results", results}, {"next", QStringLiteral("page%1").arg(page + 1)}};
            return {200, QJsonDocument(body).toJson(QJsonDocument::Compact)};
        }
        if (r.path == "/v1/gifs/trending" || r.path == "/v1/gifs/search") {
            const QString text = r.path == "/v1/gifs/search" ? r.parameter("q") : QString();
            // Giphy pages by offset rather than by token: 0, 10 and 20 become pages 0, 1 and 2. A
            // missing offset reads as 0, the first page. The divisor has to match the ten results
            // of a full page.
            const int page = r.parameter("offset").toInt() / 10;
            QJsonArray data;
            for (const QString& url : giphyPage(text, page))
                data.append(QJsonObject{
                    {"type", "gif"},
                    {"id", url.section('/', -1)},
                    {"images", QJsonObject{{"fixed_width", QJsonObject{{"url", url + "?cid=1&ct=g"}}}}}});
            // The count is the real number of results, so page 2 reports offset 20 and count 4. No
            // total is sent; the end of the list shows only in that short count.
            const QJsonObject body{{"data", data},
                                   {"pagination", QJsonObject{{"offset", page * 10}, {"count", data.size()}}},
                                   {"meta", QJsonObject{{"status", 200}, {"msg", "OK"}}}};
            return {200, QJsonDocument(body).toJson(QJsonDocument::Compact)};
        }
        return {404, "{}"};
    }

    // The id is the file name, such as tenor-cat-0-3.gif, so it is unique across texts, pages and
    // positions.
    static QJsonObject tenorResult(const QString& url) {
        const QJsonObject format{
            {"url", url}, {"duration", 0}, {"preview", ""}, {"dims", QJsonArray{64, 64}}, {"size", 321}};
        return QJsonObject{{"id", url.section('/', -1)},
                           {"title", ""},
                           {"media_formats", QJsonObject{{"tinygif", format}}},
                           {"created", 1.5},
                           {"content_description", "a GIF"},
                           {"itemurl", url},
                           {"url", url},
                           {"tags", QJsonArray{}},
                           {"flags", QJsonArray{}},
                           {"hasaudio", false}};
    }

    // Declared last so that it is built after the picture and the flags its handler reads, and
    // destroyed before them.
    FakeHttpServer server_;
};

// The members depend on their order: the clients take the server's base address and the network
// manager, and the cache takes the scratch folder's path, so each is declared after what it uses.
// The window comes later still, so it and the query client beneath it go before the clients and
// the cache.
class GifTabTest : public ScreenTest {
  protected:
    // If the scratch folder is missing, the fatal check here makes GoogleTest skip the test body
    // but still run TearDown, where deleting the null tab does nothing.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(cacheDir.isValid());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The root's part: the query client beneath it, and the action that hides the window.
        freshQueries();
        new CloseWindowAction(&window);
    }
    // The root's query client anew, so that a case meets none of an earlier one's pages.
    void freshQueries() {
        // In SetUp there is no client yet, and deleting the null result is harmless. Later callers
        // do this while no tab is open: the looping tests delete their tab at the end of each
        // round, before the next call.
        delete window.findChild<QueryClient*>(QString(), Qt::FindDirectChildrenOnly);
        QuerySettings settings;
        // Any delay the query client asks for through this setting ends at once, so cases with a
        // failing service need not sit through it.
        settings.delay = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        new QueryClient(settings, &window);
    }
    void TearDown() override {
        // The tab goes while the window, the clients, the cache and the base fixture's fakes are
        // all still alive.
        delete tab;
        ScreenTest::TearDown();
    }

    // Gives the window one new tab and shows it. A test that opens several must delete the earlier
    // one and clear the pointer first, since only the latest is remembered for TearDown. Without a
    // client of its own the tab gets the fixture's Tenor.
    GifTab* open(bool keyed = true, const TenorClient* tenorClient = nullptr) {
        tab = new GifTab(GifSources{tenorClient ? tenorClient : &tenor, &giphy, keyed, &images}, &window);
        window.layout()->addWidget(tab);
        showActive(window, {620, 470});
        return tab;
    }

    // Runs the event loop until `done`, for at most 5 s.
    QStringList shown() const { return tab->results()->addresses(); }
    bool showsTiles() const { return !tab->results()->loading(); }
    // Keys go in at the cursor and add to what the field holds: "c" and then "at" make "cat".
    // Tests that want a fresh text clear the field first.
    void type(const QString& text) { QTest::keyClicks(tab->searchField(), text); }
    // A base address on this machine where nothing listens: a port taken and given back.
    static QUrl unreachableBase() {
        // No port is given to listen(), so the system picks a free one. After close() a connection
        // to it is refused, unlike a service that answers with an error status. An invalid address
        // comes back if no port could be had.
        QTcpServer closed;
        if (!closed.listen(QHostAddress::LocalHost)) return {};
        const quint16 port = closed.serverPort();
        closed.close();
        return QUrl(QStringLiteral("http://127.0.0.1:%1/v2").arg(port));
    }
    // Commits the search text now rather than half a second later.
    void settle() {
        // Nothing is forced here: the event loop runs until the delayed text has caught up, so a
        // call lasts as long as the delay still has to run. The extra round of events lets the
        // change reach the tab. A failed check ends this helper, not the calling test.
        ASSERT_TRUE(waitUntil([&] { return !tab->searchText()->pending(); }));
        QCoreApplication::processEvents();
    }
    void scrollToEnd() {
        // The maximum is read at the moment of the call and grows when a page arrives, so each
        // further page needs another call. Setting a value the bar already has signals nothing, so
        // a repeat at the end must first scroll away.
        QScrollBar* bar = tab->grid()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    bool tileReady(int row) const {
        // The state is looked up by address, not by row: after a search the same row stands for
        // another picture with a state of its own.
        return tab->tiles()->state(tab->results()->address(row)) == GifTiles::State::ready;
    }
    QPoint centreOf(int row) const { return tab->grid()->cellRect(row).center().toPoint(); }
    // Counts since the log was last cleared, so a test that clears the log starts again from zero.
    int hides() const { return fake.log.count(QStringLiteral("windowManager.hide")); }

    GifServices services;
    QNetworkAccessManager manager;
    TenorClient tenor{QStringLiteral("tk"), QUrl(services.base() + "/v2"), manager};
    GiphyClient giphy{QStringLiteral("gk"), QUrl(services.base()), manager};
    QTemporaryDir cacheDir;
    ImageCache images{cacheDir.path(), manager};
    QWidget window;
    GifTab* tab = nullptr;
};

TEST_F(GifTabTest, PlaceholdersUntilTheFirstPageThenTenorThenGiphyWithTheSpinnerLast) {
    open();
    EXPECT_TRUE(tab->results()->loading());
    EXPECT_EQ(tab->results()->rowCount(), GifResults::kPlaceholders);
    EXPECT_EQ(tab->grid()->focusPolicy(), Qt::NoFocus) << "placeholders take no focus";
    EXPECT_TRUE(tab->animating()) << "the placeholders shimmer";
    EXPECT_EQ(tab->searchField()->placeholderText(), "Search GIFs and Stickers");
    EXPECT_TRUE(tab->searchField()->hasFocus());

    // Twenty is one full page from each service, so this wait ends only when both have answered.
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 20; }));
    EXPECT_EQ(shown(), services.tenorPage("", 0) + services.giphyPage("", 0));
    // Twenty tiles in rows 0 to 19, plus the spinner as row 20.
    EXPECT_EQ(tab->results()->rowCount(), 21);
    EXPECT_TRUE(tab->results()->isSentinel(20));
    // The Tenor search waits for a text; the Giphy search asks with the empty one.
    EXPECT_TRUE(services.requests("/v2/search").isEmpty());
    EXPECT_EQ(services.requests("/v1/gifs/search").size(), 1);
    // The tiles on screen load and play.
    ASSERT_TRUE(waitUntil([&] { return tileReady(0); }));
    EXPECT_TRUE(waitUntil([&] { return tab->tiles()->playing().contains(shown()[0]); }));
}

TEST_F(GifTabTest, TypingFetchesNothingUntilHalfASecondAfterTheLastKeyThenJumpsToTheTop) {
    open();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 20; }));
    // Moves off the top first; otherwise the check for position 0 at the end would pass without
    // any jump.
    tab->grid()->verticalScrollBar()->setValue(60);
    QElapsedTimer sinceLastKey;
    type(QStringLiteral("c"));
    // Shorter than the delay, so the later keys arrive while "c" is still waiting and must start
    // the wait again.
    QTest::qWait(200);
    type(QStringLiteral("at"));
    sinceLastKey.start();
    QCoreApplication::processEvents();
    // The text itself is up to date at once; it is the requests that lag behind it.
    EXPECT_EQ(tab->searchText()->value(), "cat");
    EXPECT_TRUE(services.requests("/v2/search").isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !services.requests("/v2/search").isEmpty(); }));
    // The clock starts just after the last key was handled, a little later than the delay itself,
    // so the measured time may fall slightly short. The 20 ms allow for that.
    EXPECT_GE(sinceLastKey.elapsed(), DebouncedText::kDelayMs - 20);
    EXPECT_EQ(services.requests("/v2/search").size(), 1) << "one request for the settled text only";
    EXPECT_TRUE(services.requests("/v2/search")[0].contains("q=cat"));
    ASSERT_TRUE(
        waitUntil([&] { return shown() == services.tenorPage("cat", 0) + services.giphyPage("cat", 0); }));
    EXPECT_EQ(tab->grid()->verticalScrollBar()->value(), 0);
}

TEST_F(GifTabTest, AnEmptyOrFruitlessSearchShowsTheFeaturedList) {
    open();
    const QStringList featured = services.tenorPage("", 0) + services.giphyPage("", 0);
    ASSERT_TRUE(waitUntil([&] { return shown() == featured; }));

    type(QStringLiteral("nothing"));
    settle();
    // Tenor is not searched with an empty text, so the first search request it sees is the one for
    // "nothing". The request is seen before its answer has been handled, hence the short wait that
    // follows.
    ASSERT_TRUE(waitUntil([&] { return services.requests("/v2/search").size() == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(shown(), featured) << "a search without results shows the featured list";

    tab->searchField()->clear();
    type(QStringLiteral("cat"));
    settle();
    ASSERT_TRUE(
        waitUntil([&] { return shown() == services.tenorPage("cat", 0) + services.giphyPage("cat", 0); }));
    // Taken as a baseline rather than a fixed number, because Giphy has already been searched once
    // with the empty text.
    const int searches =
        int(services.requests("/v2/search").size() + services.requests("/v1/gifs/search").size());

    tab->searchField()->clear();
    settle();
    // No wait here: the featured pages are still held and must be back as soon as the cleared text
    // has settled.
    EXPECT_EQ(shown(), featured);
    QTest::qWait(100);
    EXPECT_EQ(services.requests("/v2/search").size() + services.requests("/v1/gifs/search").size(), searches)
        << "clearing refreshes no search";
}

TEST_F(GifTabTest, TheSpinnerLoadsTheNextPagesUntilBothServicesRunOut) {
    open();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 20; }));
    scrollToEnd();
    // Two full pages from each service, 4 x 10.
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 40; }));
    // New Tenor results go in before the Giphy ones.
    EXPECT_EQ(shown(), services.tenorPage("", 0) + services.tenorPage("", 1) + services.giphyPage("", 0) +
                           services.giphyPage("", 1));
    scrollToEnd();
    // The last pages add 3 and 4 to the 40 tiles.
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 47; }));
    EXPECT_EQ(services.requests("/v2/featured").size(), 3);
    EXPECT_EQ(services.requests("/v1/gifs/trending").size(), 3);

    // Both ran out: the spinner stays last, and scrolling to it asks for nothing more.
    scrollToEnd();
    // Leaving the end and returning makes the spinner come into view anew; a second scroll to the
    // same place would change nothing and prove nothing.
    tab->grid()->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    scrollToEnd();
    QTest::qWait(100);
    // The tiles fill rows 0 to 46, so the spinner is row 47.
    EXPECT_TRUE(tab->results()->isSentinel(47));
    EXPECT_EQ(services.requests("/v2/featured").size(), 3);
    EXPECT_EQ(services.requests("/v1/gifs/trending").size(), 3);
}

TEST_F(GifTabTest, GiphyAddressesUseTheDirectHostAndLoseTheirQuery) {
    // The address as the service sends it, and as the tab shows and copies it.
    EXPECT_EQ(rewriteGiphyAddress("https://media3.giphy.com/media/abc/200w.gif?cid=1&rid=200w.gif"),
              "https://i.giphy.com/media/abc/200w.gif");
    EXPECT_EQ(rewriteGiphyAddress("https://media.giphy.com/media/abc/200w.gif"),
              "https://media.giphy.com/media/abc/200w.gif")
        << "only numbered media hosts are rewritten";
    open();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 20; }));
    for (const QString& address : shown())
        EXPECT_FALSE(address.contains('?')) << address.toStdString();
}

TEST_F(GifTabTest, ATileNotLoadedYetCopiesNothing) {
    services.gif.clear(); // every picture download fails
    open();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 20; }));
    // Waiting for the failed state makes sure the click meets a tile whose download is over, not
    // one that has yet to start.
    ASSERT_TRUE(waitUntil([&] { return tab->tiles()->state(shown()[0]) == GifTiles::State::failed; }));
    QTest::mouseClick(tab->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
    // Nothing signals that a copy did not happen, so the test gives a wrong one time to show up
    // before it looks.
    QTest::qWait(50);
    EXPECT_EQ(fake.clipboard.itemsWritten, 0);
    EXPECT_EQ(NoticeQueue::of(tab).current(), nullptr);
    EXPECT_EQ(hides(), 0);
}

TEST_F(GifTabTest, ControlClickCopiesAndKeepsTheWindowAPlainClickHidesIt) {
    open();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 20 && tileReady(1); }));
    // The held key is set in the fake keyboard and in the mouse event too, so both sources tell
    // the same story. The later plain click clears both.
    fake.keyboard.held = {HeldKey::controlLeft};
    QTest::mouseClick(tab->grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(1));
    ASSERT_TRUE(waitUntil([&] { return fake.clipboard.itemsWritten == 1; }));
    // This refers into the fake clipboard, so the checks on it come before the second click, which
    // writes another item.
    const ClipboardItem& item = *fake.clipboard.item;
    const QString address = shown()[1];
    EXPECT_EQ(item.suggestedName, address.section('/', -1));
    // The order is part of the expectation. The same GIF bytes are offered under five picture
    // formats, and the HTML fragment comes last.
    const std::vector<ClipboardFormat> order{ClipboardFormat::png,  ClipboardFormat::bmp,
                                             ClipboardFormat::webp, ClipboardFormat::gif,
                                             ClipboardFormat::tiff, ClipboardFormat::html};
    // Fatal, because the loop below indexes the representations by the length of the expected
    // list.
    ASSERT_EQ(item.representations.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(item.representations[i].first, order[i]);
        if (order[i] != ClipboardFormat::html) {
            EXPECT_EQ(item.representations[i].second, services.gif) << "the GIF file itself, unconverted";
        }
    }
    EXPECT_EQ(QString::fromUtf8(item.representations.back().second),
              R"(<meta http-equiv="content-type" content="text/html; charset=utf-8"><img src=")" + address +
                  R"(">)");
    ASSERT_TRUE(waitUntil([&] { return NoticeQueue::of(tab).current() != nullptr; }));
    QStringList texts;
    for (auto* label : NoticeQueue::of(tab).current()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Copied to clipboard!"));
    EXPECT_EQ(hides(), 0);

    // Counted after the first copy, so any download up to the second click's checks would show as
    // a difference.
    const int downloads = services.mediaRequests();
    fake.keyboard.held = {};
    QTest::mouseClick(tab->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(1));
    ASSERT_TRUE(waitUntil([&] { return hides() == 1; }));
    EXPECT_EQ(fake.clipboard.itemsWritten, 2);
    EXPECT_EQ(services.mediaRequests(), downloads) << "a copy makes no request";
}

TEST_F(GifTabTest, WithTypingOnAPickThatHidesIsPastedIntoThePreviousWindow) {
    PickSettings picking(&fake.stores.store(QStringLiteral("pickora.config")));
    setPickSettings(&picking);
    // Switched on before the tab opens, so both picks below run with typing on and differ only in
    // the Control key.
    picking.setTypeIntoPreviousWindow(true);
    open();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 20 && tileReady(0); }));
    // With Control held the window stays and nothing is pasted.
    fake.keyboard.held = {HeldKey::control};
    QTest::mouseClick(tab->grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(0));
    ASSERT_TRUE(waitUntil([&] { return fake.clipboard.itemsWritten == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(fake.typer.pastes, 0);

    fake.keyboard.held = {};
    // Without this, indexOf would find the clipboard entry of the first pick and the order below
    // would be compared across two picks.
    fake.log.clear();
    QTest::mouseClick(tab->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
    ASSERT_TRUE(waitUntil([&] { return fake.typer.pastes == 1; }));
    EXPECT_EQ(fake.clipboard.itemsWritten, 2);
    EXPECT_TRUE(fake.typer.typed.isEmpty()) << "a GIF is pasted, never typed";
    const QStringList& log = fake.log.entries();
    // The clipboard has to hold the GIF before the window hides, and the window has to be gone
    // before the paste shortcut is sent, or the paste would carry old contents or land in the
    // wrong window.
    EXPECT_LT(log.indexOf(QStringLiteral("clipboard.writeItem ") + shown()[0].section('/', -1)),
              log.indexOf(QStringLiteral("windowManager.hide")));
    EXPECT_LT(log.indexOf(QStringLiteral("windowManager.hide")),
              log.indexOf(QStringLiteral("typer.pasteShortcut")));
    // The settings object is local to this test, so the shared pointer is cleared before it goes
    // out of scope.
    setPickSettings(nullptr);
}

TEST_F(GifTabTest, EnterOnTheFirstTileCopiesItEscapeReturnsToTheField) {
    open();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 20 && tileReady(0); }));
    // Control keeps the window open after the copy, so the Escape and Tab checks below still have
    // a visible tab to work on.
    fake.keyboard.held = {HeldKey::control};
    QTest::keyClick(tab->searchField(), Qt::Key_Down);
    ASSERT_TRUE(tab->grid()->hasFocus());
    EXPECT_EQ(tab->grid()->currentIndex(), 0);
    // One press, one pick: the release copies nothing more.
    QTest::keyPress(tab->grid(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyRelease(tab->grid(), Qt::Key_Return, Qt::ControlModifier);
    // Waits for the first write, then a little longer: a second copy caused by the release would
    // raise the count to 2.
    ASSERT_TRUE(waitUntil([&] { return fake.clipboard.itemsWritten > 0; }));
    QTest::qWait(50);
    EXPECT_EQ(fake.clipboard.itemsWritten, 1);
    EXPECT_EQ(fake.clipboard.item->suggestedName, shown()[0].section('/', -1));
    QTest::keyClick(tab->grid(), Qt::Key_Escape);
    EXPECT_TRUE(tab->searchField()->hasFocus());
    // Tab walks the tiles; the spinner is no stop.
    tab->grid()->focusCell(18);
    // From tile 18 Tab reaches 19, the last tile. Row 20 is the spinner, so the Right key that
    // follows must leave the focus at 19.
    QTest::keyClick(tab->grid(), Qt::Key_Tab);
    EXPECT_EQ(tab->grid()->currentIndex(), 19);
    QTest::keyClick(tab->grid(), Qt::Key_Right);
    EXPECT_EQ(tab->grid()->currentIndex(), 19);
}

TEST_F(GifTabTest, AFailedClipboardWriteLeavesTheWindowAsItIs) {
    open();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 20 && tileReady(0); }));
    // Set once the tile is ready, so the write is the one step that fails. No message may claim a
    // copy, and the window must not hide as it does after a successful plain click.
    fake.clipboard.result = false;
    QTest::mouseClick(tab->grid()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
    QTest::qWait(100);
    EXPECT_EQ(NoticeQueue::of(tab).current(), nullptr);
    EXPECT_EQ(hides(), 0);
}

TEST_F(GifTabTest, WithoutKeysTheTabSaysSoAndAsksNothing) {
    open(false);
    QTest::qWait(100);
    ASSERT_NE(tab->keyNotice(), nullptr);
    EXPECT_TRUE(tab->keyNotice()->isVisible());
    EXPECT_EQ(tab->keyNotice()->text(), "GIF search needs a Tenor or Giphy key; see the README");
    // Which read-me: the one beside the program.
    EXPECT_EQ(QDir::fromNativeSeparators(tab->keyNotice()->toolTip()),
              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("README.txt")));
    EXPECT_FALSE(tab->animating());
    // Looks at all requests the server received, so neither lists nor pictures may have been
    // fetched.
    EXPECT_TRUE(services.server().requests().isEmpty());
}

TEST_F(GifTabTest, AServiceThatCannotBeReachedSaysSoInItsLineAndTheOtherStillShows) {
    // Tenor at a port where nothing listens.
    TenorClient unreachable{QStringLiteral("tk"), unreachableBase(), manager};
    open(true, &unreachable);

    ASSERT_TRUE(waitUntil([&] { return tab->failureLine(GifService::tenor)->isVisible(); }));
    // Giphy's ten tiles stand alone, with no gap or placeholder where Tenor's would be.
    ASSERT_TRUE(waitUntil([&] { return shown() == services.giphyPage("", 0); }));
    EXPECT_FALSE(tab->failureLine(GifService::giphy)->isVisible());
    EXPECT_TRUE(tab->failureLine(GifService::tenor)
                    ->findChild<QLabel*>()
                    ->text()
                    .startsWith(QStringLiteral("Tenor could not be reached")));
    EXPECT_EQ(tab->retryButton(GifService::tenor)->text(), QStringLiteral("Retry"));
}

TEST_F(GifTabTest, WhenBothServicesFailThePlaceholdersGiveWayAndRetryFetchesAgain) {
    services.tenorDown = services.giphyDown = true;
    open();
    ASSERT_TRUE(waitUntil([&] {
        return tab->failureLine(GifService::tenor)->isVisible() &&
               tab->failureLine(GifService::giphy)->isVisible();
    }));
    EXPECT_FALSE(tab->results()->loading());
    // Zero rows also rules out the spinner, which takes a row of its own when there are tiles.
    EXPECT_EQ(tab->results()->rowCount(), 0) << "placeholders or a spinner promise what will not come";
    EXPECT_TRUE(waitUntil([&] { return !tab->animating(); }));

    // Tenor is back: its retry fetches it again; Giphy's line stays until its own retry.
    services.tenorDown = services.giphyDown = false;
    // Both services work again from here on, so only an unchanged count can show that Tenor's
    // retry left Giphy alone.
    const qsizetype giphyAsked = services.requests("/v1/gifs/trending").size();
    QTest::mouseClick(tab->retryButton(GifService::tenor), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shown() == services.tenorPage("", 0); }));
    EXPECT_FALSE(tab->failureLine(GifService::tenor)->isVisible());
    EXPECT_TRUE(tab->failureLine(GifService::giphy)->isVisible());
    EXPECT_EQ(services.requests("/v1/gifs/trending").size(), giphyAsked);

    QTest::mouseClick(tab->retryButton(GifService::giphy), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shown() == services.tenorPage("", 0) + services.giphyPage("", 0); }));
    EXPECT_FALSE(tab->failureLine(GifService::giphy)->isVisible());
}

TEST_F(GifTabTest, ASearchOneServiceFailsSaysSoBesideTheOthersResults) {
    open();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 20; }));
    // Set after the featured list has loaded, so the failure concerns the search and not the first
    // page.
    services.tenorDown = true;
    type("cat");
    settle();
    ASSERT_TRUE(waitUntil([&] { return tab->failureLine(GifService::tenor)->isVisible(); }));
    // Just Giphy's results for "cat": the featured tiles Tenor delivered earlier must not fill in
    // for its failed search.
    ASSERT_TRUE(waitUntil([&] { return shown() == services.giphyPage("cat", 0); }));
    EXPECT_FALSE(tab->failureLine(GifService::giphy)->isVisible());

    services.tenorDown = false;
    QTest::mouseClick(tab->retryButton(GifService::tenor), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return shown() == services.tenorPage("cat", 0) + services.giphyPage("cat", 0); }));
    EXPECT_FALSE(tab->failureLine(GifService::tenor)->isVisible());
}

// Every search ends in its own results, a line saying nothing was found, or a failure line: never in
// another text's results, placeholders or a spinner that promise what will not come.
TEST_F(GifTabTest, EverySearchEndsInItsResultsNothingFoundOrAFailureNeverInAnotherTextsResults) {
    struct Case {
        const char* name;
        bool tenorDown, giphyDown;
        const char* text;
        bool nothingFound, tenorLine, giphyLine;
    };
    // The third case shows that "nothing found" needs an answer from both services: Giphy finds
    // nothing but Tenor failed, so the failure line appears instead and no featured tiles are
    // shown.
    const Case cases[] = {
        {"found nothing", false, false, "nothing", true, false, false},
        {"both failed", true, true, "dog", false, true, true},
        {"one failed, the other found nothing", true, false, "nothing", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round may have left a service down, and this round must first load the
        // featured list and "cat" normally.
        services.tenorDown = services.giphyDown = false;
        freshQueries();
        open();
        const QStringList featured = services.tenorPage("", 0) + services.giphyPage("", 0);
        ASSERT_TRUE(waitUntil([&] { return shown() == featured; }));
        // "cat", two pages of it, then the field cleared: the search queries still hold cat.
        type(QStringLiteral("cat"));
        settle();
        // The featured list has 20 tiles as well, so the count alone could be met before the
        // search shows; search() tells the two apart.
        ASSERT_TRUE(waitUntil([&] { return shown().size() == 20 && tab->results()->search(); }));
        scrollToEnd();
        ASSERT_TRUE(waitUntil([&] { return shown().size() == 40; }));
        tab->searchField()->clear();
        settle();
        ASSERT_EQ(shown(), featured);

        services.tenorDown = c.tenorDown;
        services.giphyDown = c.giphyDown;
        type(QString::fromLatin1(c.text));
        settle();
        // Sampled each time the wait below polls, so that old "cat" tiles that appear briefly and
        // then vanish are caught as well as ones that stay.
        bool sawCat = false;
        ASSERT_TRUE(waitUntil([&] {
            sawCat = sawCat || !shown().filter(QStringLiteral("-cat-")).isEmpty();
            return tab->nothingFoundLine()->isVisible() || tab->failureLine(GifService::tenor)->isVisible() ||
                   tab->failureLine(GifService::giphy)->isVisible();
        }));
        // The wait above ends with the first line to appear. When both services fail, the second
        // line may come a moment later, and so might stale tiles.
        QTest::qWait(100);
        EXPECT_FALSE(sawCat || !shown().filter(QStringLiteral("-cat-")).isEmpty())
            << "cat under another text";
        EXPECT_EQ(tab->nothingFoundLine()->isVisible(), c.nothingFound);
        EXPECT_EQ(tab->failureLine(GifService::tenor)->isVisible(), c.tenorLine);
        EXPECT_EQ(tab->failureLine(GifService::giphy)->isVisible(), c.giphyLine);
        EXPECT_FALSE(tab->results()->loading());
        if (c.nothingFound) {
            EXPECT_EQ(tab->nothingFoundLine()->text(),
                      QStringLiteral("No GIFs found for \u201cnothing\u201d; here are featured ones"));
            EXPECT_EQ(shown(), featured);
        } else {
            EXPECT_EQ(tab->results()->rowCount(), 0) << "nothing shows where a search failed";
            EXPECT_TRUE(waitUntil([&] { return !tab->animating(); })) << "no spinner turns for ever";
        }
        delete tab;
        // Cleared so that TearDown does not delete the same tab again after the last round.
        tab = nullptr;
    }
}

// The line tells why a service gave nothing, and never shows its key.
TEST_F(GifTabTest, AFailureLineSaysWhetherTheServiceWasUnreachableRefusedTheKeyOrFailed) {
    TenorClient unreachable{QStringLiteral("tk"), unreachableBase(), manager};
    struct Case {
        int status; // 0: nothing listens
        const char* line;
    };
    for (const Case& c :
         {Case{0, "Tenor could not be reached \u2014"}, Case{401, "Tenor refused the key \u2014"},
          Case{403, "Tenor refused the key \u2014"}, Case{500, "Tenor failed to answer \u2014"}}) {
        SCOPED_TRACE(c.status);
        // Status 0 leaves the fake Tenor up, because the tab is then given the client whose port
        // does not answer. Giphy works in every round, so the line under test is Tenor's alone.
        services.tenorDown = c.status != 0;
        services.downStatus = c.status;
        freshQueries();
        open(true, c.status == 0 ? &unreachable : nullptr);
        ASSERT_TRUE(waitUntil([&] { return tab->failureLine(GifService::tenor)->isVisible(); }));
        const QString line = tab->failureLine(GifService::tenor)->findChild<QLabel*>()->text();
        EXPECT_EQ(line, QString::fromUtf8(c.line));
        // "tk" is the key both Tenor clients were built with, and none of the expected sentences
        // contains those letters side by side.
        EXPECT_FALSE(line.contains(QStringLiteral("tk")));
        delete tab;
        tab = nullptr;
    }
}

TEST_F(GifTabTest, AHiddenTabPlaysNothingAndRepaintsNothing) {
    open();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 20 && tileReady(0); }));
    ASSERT_TRUE(waitUntil([&] { return !tab->tiles()->playing().isEmpty(); }));
    // Playback is known to be running at this point, so the empty list afterwards is the effect of
    // hiding.
    window.hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(tab->tiles()->playing().isEmpty());
    EXPECT_FALSE(tab->animating());
}

// The ampersand has to be escaped before the other characters or in the same pass; done last, it
// would escape the entities just written for the quote and the angle brackets a second time. The
// file name check takes what follows the last slash.
TEST(GifHtmlFragment, EscapesWhatCouldAddMarkup) {
    EXPECT_EQ(
        gifHtmlFragment(R"(https://x.test/a"b<c>d&e.gif)"),
        R"(<meta http-equiv="content-type" content="text/html; charset=utf-8"><img src="https://x.test/a&quot;b&lt;c&gt;d&amp;e.gif">)");
    EXPECT_EQ(gifFileName("https://x.test/media/abc/200w.gif"), "200w.gif");
}

} // namespace
} // namespace pickora::testing
