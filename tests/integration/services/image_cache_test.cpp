// The picture cache against a real HTTP server on 127.0.0.1 and real files.
#include "http_server.h"
#include "outcome.h"

#include "gif/image_cache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace pickora;

namespace {

// Downloads small made-up pictures through an ImageCache from a local server and checks the
// returned path, the files left in a temporary folder and the number of requests. The server looks
// up each path in `answers`, so tests add or replace entries there before they fetch; a test that
// changes `limits` builds a new cache afterwards. The pictures are a GIF signature followed by one
// repeated letter, which shows whose bytes a file holds; their size includes the six bytes of the
// signature.
QByteArray picture(char fill, int size = 100) {
    return QByteArray("GIF89a") + QByteArray(size - 6, fill);
}

struct ImageCacheTest : ::testing::Test {
    std::map<QByteArray, FakeHttpServer::Response> answers{
        {"/a.gif", {200, picture('a'), "image/gif"}},
        {"/b.gif", {200, picture('b'), "image/gif"}},
        {"/c.gif", {200, picture('c'), "image/gif"}},
    };
    // Looks the path up at each request, so an entry changed in the middle of a test counts from
    // the next request on. Paths without an entry get a 404.
    FakeHttpServer server{[this](const FakeHttpServer::Request& r) {
        const auto it = answers.find(r.path);
        return it == answers.end() ? FakeHttpServer::Response{404, "not here", "text/plain"} : it->second;
    }};
    QTemporaryDir root;
    // One level below root, so that a file written beside the cache folder can be noticed.
    QString folder = root.path() + "/images";
    QNetworkAccessManager manager;
    // At most 1000 bytes for one picture and 250 for all together. The total is the smaller one on
    // purpose: three pictures of 100 bytes already pass it, and a single one of 600 is allowed but
    // exceeds it alone.
    ImageCacheLimits limits{1000, 250};
    // A pointer, so that tests can destroy the cache or build another over the same folder.
    // Declared after root and manager, it is destroyed before them.
    std::unique_ptr<ImageCache> cache = std::make_unique<ImageCache>(folder, manager, limits);

    QString address(const char* path) const { return server.base() + QString::fromLatin1(path); }
    // Every file in the cache's folder, temporary ones included.
    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
    // A missing file and an empty one both read as empty.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Sets the modification time back, because files written within moments of each other have no
    // dependable order of age. Setting the time needs a file open for writing. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void age(const QString& path, int seconds) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
    }
};

} // namespace

TEST_F(ImageCacheTest, DownloadsOnceUnderTheHashOfTheAddress) {
    const QString a = address("/a.gif");
    EXPECT_FALSE(cache->cachedFile(a));
    const auto first = run(cache->fetch(a));
    ASSERT_FALSE(first.error);
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(*first.value, folder + "/" + hash + ".img");
    EXPECT_EQ(read(*first.value), picture('a'));
    EXPECT_EQ(cache->cachedFile(a), first.value);
    // Exactly one file: the temporary one of the download must be gone as well.
    EXPECT_EQ(files(), QStringList{hash + ".img"});

    const auto second = run(cache->fetch(a));
    EXPECT_EQ(second.value, first.value);
    // Still one request, so the second fetch was answered from the file.
    EXPECT_EQ(server.requests().size(), 1);

    // A new cache over the same folder (the next start) finds the file without asking.
    ImageCache again(folder, manager, limits);
    EXPECT_EQ(again.cachedFile(a), first.value);
    EXPECT_EQ(run(again.fetch(a)).value, first.value);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ImageCacheTest, ConcurrentFetchesShareOneRequest) {
    // The download starts with the call, before anything waits for the task; that is why the count
    // can be checked below without running the event loop. The second call joins it although it
    // names a requester and the first does not.
    auto one = cache->fetch(address("/a.gif"));
    auto two = cache->fetch(address("/a.gif"), &manager);
    // Counts downloads, not the tasks waiting for them.
    EXPECT_EQ(cache->downloading(), 1);
    const auto first = run(std::move(one));
    const auto second = run(std::move(two));
    ASSERT_FALSE(first.error);
    EXPECT_EQ(first.value, second.value);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(cache->downloading(), 0);
}

TEST_F(ImageCacheTest, AcceptsHttpsAndLoopbackHttpOnly) {
    const struct {
        const char* address;
        bool acceptable;
    } cases[] = {
        {"https://media.tenor.com/x/tinygif.gif", true},
        {"http://127.0.0.1:8080/media/1.gif", true},
        {"http://127.9.8.7/x.gif", true},
        {"http://[::1]:8080/x.gif", true},
        {"http://localhost/x.gif", true},
        {"http://LocalHost:99/x.gif", true},
        {"http://media.tenor.com/x.gif", false},
        {"http://127.0.0.1.example.com/x.gif", false},
        {"http://10.0.0.1/x.gif", false},
        {"ftp://127.0.0.1/x.gif", false},
        {"file:///etc/passwd", false},
        {"https:///x.gif", false},
        {"data:image/gif;base64,R0lGODlh", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageCache::acceptableAddress(QUrl(QString::fromLatin1(c.address))), c.acceptable)
            << c.address;
}

TEST_F(ImageCacheTest, RefusedAddressesMakeNoRequestAndNoFile) {
    // The ftp address carries the port of the running server, so a cache that ignored the scheme
    // would show up as a request.
    const QString refused[] = {
        "ftp://127.0.0.1:" + QString::number(server.port()) + "/a.gif",
        "http://example.com/a.gif",
        "file://" + root.path() + "/a.gif",
        "not an address",
    };
    for (const QString& a : refused) {
        const auto out = run(cache->fetch(a));
        EXPECT_TRUE(out.failure<ImageCacheError>()) << a.toStdString();
        EXPECT_FALSE(cache->cachedFile(a));
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(ImageCacheTest, FailedDownloadsLeaveNoFile) {
    // The limit is 1000 bytes, so this is one too many. The same body is served with and without
    // noLength: the limit must hold whether or not the size is announced up front.
    FakeHttpServer::Response over{200, picture('x', 1001), "image/gif"};
    FakeHttpServer::Response overWithoutLength = over;
    overWithoutLength.noLength = true;
    FakeHttpServer::Response atLimit{200, picture('y', 1000), "image/gif"};
    atLimit.noLength = true;
    answers["/over.gif"] = over;
    answers["/over-no-length.gif"] = overWithoutLength;
    answers["/server-error.gif"] = {500, "broken", "text/plain"};
    answers["/empty.gif"] = {200, "", "image/gif"};
    answers["/at-limit.gif"] = atLimit;
    // Far over the limit, so the excess is met while much of the body is still to come.
    answers["/huge.gif"] = {200, picture('z', 300'000), "image/gif"};
    answers["/huge.gif"].noLength = true;

    for (const char* path : {"/missing.gif", "/over.gif", "/over-no-length.gif", "/server-error.gif",
                             "/empty.gif", "/huge.gif"}) {
        SCOPED_TRACE(path);
        const auto out = run(cache->fetch(address(path)));
        EXPECT_TRUE(out.failure<ImageCacheError>());
        EXPECT_FALSE(cache->cachedFile(address(path)));
        // The folder is checked after each path, so a failed download may not leave a partial file
        // either. This works only while nothing has succeeded yet, which is why the picture at the
        // limit is fetched after the loop.
        EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
    }
    // Exactly the limit is still a picture.
    const auto out = run(cache->fetch(address("/at-limit.gif")));
    ASSERT_FALSE(out.error);
    EXPECT_EQ(read(*out.value).size(), 1000);
}

TEST_F(ImageCacheTest, RedirectsOnlyToAcceptableAddresses) {
    answers["/moved.gif"] = {302, "", "text/plain"};
    answers["/moved.gif"].headers = {{"Location", address("/b.gif").toLatin1()}};
    answers["/away.gif"] = {302, "", "text/plain"};
    // Plain http to another host would be refused as a first address, and is refused as the target
    // of a redirect too.
    answers["/away.gif"].headers = {{"Location", "http://example.com/b.gif"}};

    const auto moved = run(cache->fetch(address("/moved.gif")));
    ASSERT_FALSE(moved.error);
    // The caller asks for /moved.gif and gets the picture of /b.gif.
    EXPECT_EQ(read(*moved.value), picture('b'));

    const auto away = run(cache->fetch(address("/away.gif")));
    EXPECT_TRUE(away.failure<ImageCacheError>());
    EXPECT_FALSE(cache->cachedFile(address("/away.gif")));
    // The one file is that of /moved.gif; the refused redirect added none.
    EXPECT_EQ(files().size(), 1);
}

TEST_F(ImageCacheTest, TheTotalLimitRemovesTheOldestFiles) {
    // Three files of 100 bytes under a limit of 250: the oldest goes.
    const auto a = run(cache->fetch(address("/a.gif")));
    const auto b = run(cache->fetch(address("/b.gif")));
    ASSERT_TRUE(a.value && b.value);
    // Makes /a.gif the oldest and /b.gif the next. The third picture brings the total to 300;
    // removing /a.gif leaves 200, which is within 250, so /b.gif stays.
    age(*a.value, 200);
    age(*b.value, 100);
    ASSERT_TRUE(run(cache->fetch(address("/c.gif"))).value);
    // The cache must forget the address as well as delete the file, or it would hand out a path to
    // nothing.
    EXPECT_FALSE(cache->cachedFile(address("/a.gif")));
    EXPECT_FALSE(QFile::exists(*a.value));
    EXPECT_TRUE(cache->cachedFile(address("/b.gif")));
    EXPECT_TRUE(cache->cachedFile(address("/c.gif")));

    // A file larger than the whole limit still stays: it is the one just asked for.
    answers["/large.gif"] = {200, picture('l', 600), "image/gif"};
    const auto large = run(cache->fetch(address("/large.gif")));
    ASSERT_FALSE(large.error);
    EXPECT_TRUE(QFile::exists(*large.value));
    // 200 bytes were left and 600 come in. Both older files go, and the 600 that remain are over
    // 250 but belong to the newest file.
    EXPECT_EQ(files().size(), 1);
    EXPECT_FALSE(cache->cachedFile(address("/b.gif")));
}

TEST_F(ImageCacheTest, AddressesCannotNameTheFile) {
    answers["/../../escape.gif"] = {200, picture('e'), "image/gif"};
    for (const QString& a : {address("/../../escape.gif"), address("/%2e%2e/%2e%2e/escape.gif"),
                             address("/a.gif?name=../../../escape.gif")}) {
        const auto out = run(cache->fetch(a));
        if (!out.value) continue; // the server may not know the path; what matters is where files go
        EXPECT_EQ(QFileInfo(*out.value).absolutePath(), QDir(folder).absolutePath());
        // The name comes from the address that was asked for, query included, and none of its text
        // appears in the name.
        EXPECT_EQ(QFileInfo(*out.value).fileName(), ImageCache::fileNameOf(a));
    }
    // A file written one level above the cache folder would be listed here next to images.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"images"});
    // A SHA-256 hash is 32 bytes, hence 64 hex digits.
    for (const QString& name : files())
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}\\.img$").match(name).hasMatch()) << name.toStdString();
}

TEST_F(ImageCacheTest, AFileRemovedByAnotherIsDownloadedAgain) {
    const auto first = run(cache->fetch(address("/a.gif")));
    ASSERT_TRUE(first.value);
    ASSERT_TRUE(QFile::remove(*first.value));
    // The reader of the remembered path finds nothing, and no crash; asking again downloads.
    if (const auto path = cache->cachedFile(address("/a.gif"))) {
        EXPECT_TRUE(read(*path).isEmpty());
    }
    const auto second = run(cache->fetch(address("/a.gif")));
    ASSERT_FALSE(second.error);
    EXPECT_EQ(read(*second.value), picture('a'));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(ImageCacheTest, TheDownloadEndsWhenEveryRequesterIsGone) {
    answers["/slow.gif"] = {200, {}, "image/gif"};
    // The answer never completes, so the download is still running while its requesters go away.
    answers["/slow.gif"].stall = true;
    // Plain objects stand for the parts of the program that show the picture; destroying one
    // withdraws its request.
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    // capture starts the task and keeps its outcome for later; run would wait here for an answer
    // that does not come.
    auto one = capture(cache->fetch(address("/slow.gif"), first.get()));
    auto two = capture(cache->fetch(address("/slow.gif"), second.get()));
    // Waits until the request has reached the server, so that what is stopped below is a download
    // under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));

    first.reset();
    QTest::qWait(50);
    EXPECT_EQ(cache->downloading(), 1); // the second still wants it

    second.reset();
    // Checked without a turn of the event loop: the download must be off the books as soon as the
    // last requester is destroyed, or the next fetch could join one that is ending.
    EXPECT_EQ(cache->downloading(), 0);
    // Both tasks end with an error, including the one whose requester went first, so no coroutine
    // stays suspended.
    EXPECT_TRUE(QCoro::waitFor(std::move(one)).failure<ImageCacheError>());
    EXPECT_TRUE(QCoro::waitFor(std::move(two)).failure<ImageCacheError>());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(server.requests().size(), 1);

    // Shown again at once: a new download, not the end of the one being stopped.
    answers["/slow.gif"] = {200, picture('s'), "image/gif"};
    second = std::make_unique<QObject>();
    auto again = capture(cache->fetch(address("/slow.gif"), second.get()));
    const auto out = QCoro::waitFor(std::move(again));
    ASSERT_FALSE(out.error);
    EXPECT_EQ(read(*out.value), picture('s'));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(ImageCacheTest, ARequestWithoutRequesterIsNeverAborted) {
    answers["/slow.gif"] = {200, {}, "image/gif"};
    answers["/slow.gif"].stall = true;
    auto owner = std::make_unique<QObject>();
    auto owned = capture(cache->fetch(address("/slow.gif"), owner.get()));
    // No requester is named, so there is nothing whose end could withdraw this fetch, and it keeps
    // the shared download alive after owner is gone.
    auto unowned = capture(cache->fetch(address("/slow.gif")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }));
    owner.reset();
    QTest::qWait(50);
    EXPECT_EQ(cache->downloading(), 1);
    // Closing the cache ends what is left; its requesters learn of it.
    cache.reset();
    EXPECT_TRUE(QCoro::waitFor(std::move(unowned)).failure<ImageCacheError>());
    EXPECT_TRUE(QCoro::waitFor(std::move(owned)).failure<ImageCacheError>());
    EXPECT_TRUE(files().isEmpty());
}

// A server that keeps sending a byte now and then never trips the idle time-out; the overall
// deadline ends the download all the same, and leaves no file.
TEST_F(ImageCacheTest, ASlowTrickleMeetsTheDeadline) {
    FakeHttpServer::Response slow{200, picture('s', 500), "image/gif"};
    // One byte each 100 ms makes 500 bytes last 50 s, with data arriving well before 700 ms of
    // silence can pass.
    slow.trickleMs = 100;
    answers["/slow.gif"] = slow;
    limits.deadline = std::chrono::milliseconds(700);
    // Built again because the limits are handed over at construction.
    cache = std::make_unique<ImageCache>(folder, manager, limits);
    QElapsedTimer clock;
    clock.start();
    const auto out = run(cache->fetch(address("/slow.gif")));
    const auto* error = out.failure<ImageCacheError>();
    ASSERT_TRUE(error);
    // The text tells the deadline apart from other reasons for an ImageCacheError.
    EXPECT_TRUE(QString::fromUtf8(error->what()).contains("longer than")) << error->what();
    EXPECT_LT(clock.elapsed(), 20'000); // ended by the deadline, long before the 50 s trickle
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

// A link at a picture's file name, left by someone else in the cache folder, is neither read as
// the picture (it could name any of the user's files) nor written through when the picture is
// downloaded; the picture becomes a file of its own.
TEST_F(ImageCacheTest, LinksInTheCacheFolderAreNeverFollowed) {
    const QString a = address("/a.gif");
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256).toHex()) +
        ".img";
    const QString secret = root.path() + "/secret.txt";
    const QString nowhere = root.path() + "/nowhere.gif";
    // First a link to an existing file, then one to nothing. The second matters because a check
    // for existence follows the link and reports no file, while opening it for writing would
    // create the target. The order matters too: secret is written in the first round and compared
    // again in the second.
    for (const QString& target : {secret, nowhere}) {
        SCOPED_TRACE(target.toStdString());
        // Clears the real picture that the previous round left, so that the link can be made under
        // the same name.
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::remove(nowhere);
        if (target == secret) {
            QFile f(secret);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        ASSERT_TRUE(QFile::link(target, folder + "/" + name));
        cache = std::make_unique<ImageCache>(folder, manager, limits); // as at the next start

        EXPECT_FALSE(cache->cachedFile(a));
        const auto out = run(cache->fetch(a));
        ASSERT_FALSE(out.error);
        EXPECT_EQ(read(*out.value), picture('a'));
        // The link has been replaced by a regular file, so the bytes were not written through it
        // to its target.
        EXPECT_FALSE(QFileInfo(*out.value).isSymLink());
        EXPECT_FALSE(QFile::exists(nowhere));
        EXPECT_EQ(read(secret), "not a picture");
    }
}

// Chains of redirects: up to five hops end at the picture with one request a hop, a sixth is
// refused; a redirect's own body never becomes the picture.
TEST_F(ImageCacheTest, RedirectChainsUpToFiveHops) {
    for (int hops = 1; hops <= 6; ++hops) {
        SCOPED_TRACE(hops);
        // The number of hops is part of each name, so no round finds a picture cached by an
        // earlier one. For two hops the chain is /chain2-0.gif, /chain2-1.gif, /c.gif.
        const QByteArray start = "/chain" + QByteArray::number(hops) + "-0.gif";
        for (int i = 0; i < hops; ++i) {
            const QByteArray from =
                "/chain" + QByteArray::number(hops) + "-" + QByteArray::number(i) + ".gif";
            const QByteArray to = i + 1 == hops ? QByteArray("/c.gif")
                                                : "/chain" + QByteArray::number(hops) + "-" +
                                                      QByteArray::number(i + 1) + ".gif";
            // Alternates between a temporary and a permanent redirect. The Location below is only
            // a path, so it has to be resolved against the address that sent it.
            answers[from] = {i % 2 ? 301 : 307, "moved along", "text/plain"};
            answers[from].headers = {{"Location", to}};
        }
        const qsizetype before = server.requests().size();
        const auto out = run(cache->fetch(address(start.constData())));
        if (hops <= 5) {
            ASSERT_FALSE(out.error);
            EXPECT_EQ(read(*out.value), picture('c'));
            // One request for each redirect and one for the picture: five hops make six requests.
            EXPECT_EQ(server.requests().size() - before, hops + 1);
        } else {
            EXPECT_TRUE(out.failure<ImageCacheError>());
            EXPECT_FALSE(cache->cachedFile(address(start.constData())));
            // The first address and five hops; the sixth redirect is received but not followed.
            EXPECT_EQ(server.requests().size() - before, 6);
        }
    }
}
