#include "platform_services/qt/app_support_directory.h"
#include "platform_services/qt/cbor_store.h"
#include "support/coro.h"
#include "support/env_override.h"
#include "support/file_size_limit.h"
#include "support/files.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pickora;
using namespace pickora::plugins;
using pickora::testing::await;
using pickora::testing::failureOf;
using pickora::testing::readFile;
using pickora::testing::writeFile;

namespace {

// Finds files only. A folder that was moved aside has to be listed with QDir::Dirs instead.
QStringList corruptCopies(const QString& folder, const QString& storeFile) {
    return QDir(folder).entryList({storeFile + QStringLiteral(".corrupt-*")}, QDir::Files);
}

// Captures what the program writes to standard error while it lives.
class StderrCapture {
  public:
    // Google Test allows one capture of standard error at a time, so two of these must not be
    // alive together.
    StderrCapture() { ::testing::internal::CaptureStderr(); }
    QString text() {
        // Fetching the text also ends the capture and may be done only once for each. Later calls
        // return the saved text, and what is written to standard error after the first call is no
        // longer caught.
        if (!done_) text_ = QString::fromStdString(::testing::internal::GetCapturedStderr());
        done_ = true;
        return text_;
    }
    // Ends the capture even when a failed assertion leaves the test early or nobody asked for the
    // text; otherwise the next capture could not begin.
    ~StderrCapture() { text(); }

  private:
    bool done_ = false;
    QString text_;
};

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }
    QString home() const { return home_.path(); }
    // Every call gives an engine with no stores opened yet over the same home, so a value found
    // through a second engine must have come from disk.
    CborStoreEngine makeEngine() {
        CborStoreEngine engine(std::make_shared<AppSupportDirectory>(QStringLiteral("pickora")));
        engine.init(home());
        return engine;
    }
    QTemporaryDir home_;
};

// Covers what a format with text keys only would lose: keys that are zero, negative or, like
// 4294967296 (2 to the power of 32), too large for 32 bits, and a map that mixes text and integer
// keys.
QCborValue sampleValue() {
    QCborMap nested;
    nested.insert(QStringLiteral("inner"), true);
    nested.insert(7, QCborArray{1, 2.5, QStringLiteral("three")});
    QCborMap byNumber; // integer keys, as the shortcut table keeps them
    byNumber.insert(0, QStringLiteral("openPickora"));
    byNumber.insert(-3, false);
    byNumber.insert(Q_INT64_C(4294967296), nested);
    return byNumber;
}

} // namespace

TEST_F(StoreTest, ValuesSurviveReopeningInANewEngine) {
    const struct {
        const char* key;
        QCborValue value;
    } cases[] = {
        {"integer-keyed map", sampleValue()},
        {"true", true},
        {"false", false},
        {"text", QStringLiteral("{\"width\": 500.0, \"height\": 350.0}")},
        {"real", 350.5},
        {"empty map", QCborMap()},
        {"null", QCborValue(nullptr)},
        {"", QStringLiteral("an empty key is a key like any other")},
        {"ünïcødé 🙂", QStringLiteral("🙂")},
    };
    for (const bool lazy : {true, false}) {
        SCOPED_TRACE(lazy ? "lazy" : "whole");
        // Each round has its own file name, so the second cannot pass on what the first one wrote.
        const QString name =
            lazy ? QStringLiteral("pickora.cache.queries") : QStringLiteral("pickora.config");
        {
            auto engine = makeEngine();
            KeyValueStore* store = await(engine.open(name, lazy));
            for (const auto& c : cases)
                await(store->put(QString::fromUtf8(c.key), c.value));
        }
        auto engine = makeEngine();
        KeyValueStore* store = await(engine.open(name, lazy));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key);
            const auto value = await(store->get(QString::fromUtf8(c.key)));
            // Matters most for the stored null: it has to come back as a value that is null, while
            // a key that was never written gives no value at all.
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(*value, c.value);
        }
        EXPECT_FALSE(await(store->get(QStringLiteral("never written"))).has_value());
        EXPECT_TRUE(QFile::exists(QDir(home()).filePath(name + QStringLiteral(".cbor"))));
    }
}

TEST_F(StoreTest, PutReplacesAndRemoveDeletesOnDisk) {
    {
        auto engine = makeEngine();
        KeyValueStore* store = await(engine.open(QStringLiteral("s"), false));
        await(store->put(QStringLiteral("a"), 1));
        await(store->put(QStringLiteral("a"), 2));
        await(store->put(QStringLiteral("b"), 3));
        await(store->remove(QStringLiteral("b")));
        await(store->remove(QStringLiteral("not there"))); // no error
        EXPECT_EQ(await(store->get(QStringLiteral("a"))), QCborValue(2));
        EXPECT_FALSE(await(store->get(QStringLiteral("b"))).has_value());
    }
    auto engine = makeEngine();
    // Written as a whole store and reopened as a lazy one: the two modes differ in when they read,
    // not in the file.
    KeyValueStore* store = await(engine.open(QStringLiteral("s"), true));
    EXPECT_EQ(await(store->get(QStringLiteral("a"))), QCborValue(2));
    EXPECT_FALSE(await(store->get(QStringLiteral("b"))).has_value());
}

// The first opening settles the mode. Asking again with the other flag returns the same store, so
// two copies of one file cannot drift apart within an engine.
TEST_F(StoreTest, OpeningANameTwiceGivesTheSameStore) {
    auto engine = makeEngine();
    KeyValueStore* first = await(engine.open(QStringLiteral("x"), true));
    KeyValueStore* second = await(engine.open(QStringLiteral("x"), false));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, await(engine.open(QStringLiteral("y"), true)));
}

TEST_F(StoreTest, WholeStoreReadsAtOpenLazyStoreAtFirstUse) {
    const QString path = QDir(home()).filePath(QStringLiteral("s.cbor"));
    auto writer = makeEngine();
    await(
        await(writer.open(QStringLiteral("s"), false))->put(QStringLiteral("k"), QStringLiteral("at open")));

    // Two engines are needed, because a single one would return the same store for both calls.
    auto wholeEngine = makeEngine();
    auto lazyEngine = makeEngine();
    KeyValueStore* whole = await(wholeEngine.open(QStringLiteral("s"), false));
    KeyValueStore* lazy = await(lazyEngine.open(QStringLiteral("s"), true));

    // Changed on disk after both were opened: only the lazy store has not read it yet.
    const QByteArray later = [] {
        QCborMap map;
        map.insert(QStringLiteral("k"), QStringLiteral("later"));
        return QCborValue(map).toCbor();
    }();
    writeFile(path, later);
    EXPECT_EQ(await(whole->get(QStringLiteral("k"))), QCborValue(QStringLiteral("at open")));
    EXPECT_EQ(await(lazy->get(QStringLiteral("k"))), QCborValue(QStringLiteral("later")));
}

TEST_F(StoreTest, UnreadableFileIsKeptAsideReportedAndTheStoreStartsEmpty) {
    // The last three are not garbage: an array is sound CBOR but no map, the map followed by one
    // byte would pass a reader that stops after the first item, and an empty file counts as
    // damaged, unlike a missing one, which is simply a new store.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"garbage", QByteArray("this is not CBOR at all \xff\xfe", 26)},
        {"truncated map", QCborValue(sampleValue()).toCbor().left(9)},
        {"not a map", QCborValue(QCborArray{1, 2}).toCbor()},
        {"map followed by more data", QCborValue(QCborMap()).toCbor() + QByteArray("\x01", 1)},
        {"empty file", QByteArray()},
    };
    for (const bool lazy : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (lazy ? " (lazy)" : " (whole)"));
            // A folder of its own for each case, so that exactly one moved copy can be expected
            // below.
            QTemporaryDir folder;
            const QString path = QDir(folder.path()).filePath(QStringLiteral("pickora.config.cbor"));
            writeFile(path, c.bytes);

            CborStoreEngine engine(std::make_shared<AppSupportDirectory>(QStringLiteral("pickora")));
            engine.init(folder.path());
            // Has to begin before open() and be read after get(): a whole store reports while it
            // opens, a lazy one only at its first use.
            StderrCapture stderrText;
            KeyValueStore* store = await(engine.open(QStringLiteral("pickora.config"), lazy));
            EXPECT_FALSE(await(store->get(QStringLiteral("shortcuts"))).has_value());
            const QString report = stderrText.text();

            const QStringList aside = corruptCopies(folder.path(), QStringLiteral("pickora.config.cbor"));
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(readFile(QDir(folder.path()).filePath(aside.first())), c.bytes); // kept as it was
            // One line break means one line of report for each damaged file. It names both the old
            // path and the copy, so the user can find the data again.
            EXPECT_EQ(report.count(QLatin1Char('\n')), 1) << report.toStdString();
            EXPECT_TRUE(report.contains(path)) << report.toStdString();
            EXPECT_TRUE(report.contains(aside.first())) << report.toStdString();
            EXPECT_FALSE(QFile::exists(path));

            // The store works again from empty, and the copy stays untouched.
            await(store->put(QStringLiteral("shortcuts"), 1));
            EXPECT_EQ(await(store->get(QStringLiteral("shortcuts"))), QCborValue(1));
            EXPECT_EQ(readFile(QDir(folder.path()).filePath(aside.first())), c.bytes);
        }
    }
}

// A file far larger than any store (2 GB of zeros, as a failing disk can leave) is kept aside at
// once, unread; one just over the limit goes the same way; one at the limit is read and judged as
// any other (here: zeros after the map).
TEST_F(StoreTest, AFileLargerThanAStoreIsKeptAsideUnread) {
    const QByteArray valid = QCborValue(QCborMap{{QStringLiteral("shortcuts"), 1}}).toCbor();
    const struct {
        const char* what;
        qint64 size;
    } cases[] = {
        {"2 GB of zeros", Q_INT64_C(2) << 30},
        {"one byte over the limit", CborStore::kMaxBytes + 1},
        {"at the limit", CborStore::kMaxBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("pickora.config.cbor"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(valid);
            ASSERT_TRUE(file.resize(c.size)); // sparse: the test writes no gigabytes
        }
        CborStoreEngine engine(std::make_shared<AppSupportDirectory>(QStringLiteral("pickora")));
        engine.init(folder.path());
        StderrCapture stderrText;
        KeyValueStore* store = await(engine.open(QStringLiteral("pickora.config"), false));
        EXPECT_FALSE(await(store->get(QStringLiteral("shortcuts"))).has_value());
        const QString report = stderrText.text();
        const QStringList aside = corruptCopies(folder.path(), QStringLiteral("pickora.config.cbor"));
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(QFileInfo(QDir(folder.path()).filePath(aside.first())).size(), c.size);
        EXPECT_EQ(report.count(QLatin1Char('\n')), 1) << report.toStdString();
        EXPECT_EQ(report.contains(QStringLiteral("more than the %1").arg(CborStore::kMaxBytes)),
                  c.size > CborStore::kMaxBytes)
            << report.toStdString();
    }
}

TEST_F(StoreTest, SecondCorruptionIsKeptBesideTheFirst) {
    const QString path = QDir(home()).filePath(QStringLiteral("s.cbor"));
    // A new engine in each round makes the file be read again. The second copy has to get a name
    // of its own, or it would replace the first.
    for (int round = 0; round < 2; ++round) {
        writeFile(path, QByteArray("broken ") + QByteArray::number(round));
        auto engine = makeEngine();
        StderrCapture quiet;
        await(engine.open(QStringLiteral("s"), false));
    }
    const QStringList aside = corruptCopies(home(), QStringLiteral("s.cbor"));
    ASSERT_EQ(aside.size(), 2);
    QStringList contents;
    for (const QString& file : aside)
        contents << QString::fromLatin1(readFile(QDir(home()).filePath(file)));
    // The names of the copies do not tell which came first, so the contents are sorted before they
    // are compared.
    contents.sort();
    EXPECT_EQ(contents, QStringList({QStringLiteral("broken 0"), QStringLiteral("broken 1")}));
}

TEST_F(StoreTest, FolderInTheStoresPlaceIsMovedAsideWithItsContents) {
    const QString path = QDir(home()).filePath(QStringLiteral("s.cbor"));
    // Creates a folder that itself bears the store's file name, with another one inside to show
    // that the contents move along.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    auto engine = makeEngine();
    StderrCapture report;
    KeyValueStore* store = await(engine.open(QStringLiteral("s"), false));
    EXPECT_TRUE(report.text().contains(QStringLiteral("not a file"))) << report.text().toStdString();
    const QStringList aside = QDir(home()).entryList({QStringLiteral("s.cbor.corrupt-*")}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QDir(QDir(home()).filePath(aside.first())).exists(QStringLiteral("inside")));
    await(store->put(QStringLiteral("k"), true));
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST_F(StoreTest, FailedWriteKeepsThePreviousFileAndValues) {
    auto engine = makeEngine();
    KeyValueStore* store = await(engine.open(QStringLiteral("s"), false));
    await(store->put(QStringLiteral("k"), QStringLiteral("before")));
    const QString path = QDir(home()).filePath(QStringLiteral("s.cbor"));
    const QByteArray before = readFile(path);
    {
        FileSizeLimit limit(64);
        // 4096 characters cannot fit into 64 bytes, so the write breaks off. The limit ends with
        // the block, before the file is examined.
        const auto error = failureOf(store->put(QStringLiteral("k"), QString(4096, QLatin1Char('x'))));
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(path)) << error->toStdString();
    }
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(await(store->get(QStringLiteral("k"))), QCborValue(QStringLiteral("before")));
    EXPECT_EQ(QDir(home()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("s.cbor")})
        << "no temporary file left behind";

    // The folder vanishes under the store: the write fails, nothing changes in memory.
    ASSERT_TRUE(QDir(home()).removeRecursively());
    // Removing a key writes the file as well, so it can fail in the same way, and the key then has
    // to remain readable.
    EXPECT_TRUE(failureOf(store->remove(QStringLiteral("k"))).has_value());
    EXPECT_EQ(await(store->get(QStringLiteral("k"))), QCborValue(QStringLiteral("before")));
}

TEST_F(StoreTest, BadNamesAndMissingHomeAreErrorsNotFiles) {
    CborStoreEngine withoutHome(std::make_shared<AppSupportDirectory>(QStringLiteral("pickora")));
    EXPECT_TRUE(failureOf(withoutHome.open(QStringLiteral("s"), true)).has_value());

    auto engine = makeEngine();
    // A name becomes part of a file name, so anything that could point to another folder is
    // refused. The backslash is refused as well, although Linux would allow it in a file name.
    for (const char* name : {"", ".", "..", "../escape", "a/b", "a\\b"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(failureOf(engine.open(QString::fromUtf8(name), true)).has_value());
    }
    // Stands outside the loop because a plain C string would end at the zero character. The
    // explicit length of 5 keeps `nul`, the zero and the `x` together.
    EXPECT_TRUE(failureOf(engine.open(QString::fromUtf8("nul\0x", 5), true)).has_value());
    // Nothing may be created before a name is refused, so the home has to be still empty.
    EXPECT_EQ(QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(QDir(home()).exists());
    EXPECT_FALSE(QFile::exists(QDir(home()).filePath(QStringLiteral("../escape.cbor"))));
}

TEST_F(StoreTest, HomeFolderIsCreatedWhenMissing) {
    CborStoreEngine engine(std::make_shared<AppSupportDirectory>(QStringLiteral("pickora")));
    const QString nested = QDir(home()).filePath(QStringLiteral("a/b"));
    engine.init(nested);
    await(await(engine.open(QStringLiteral("s"), false))->put(QStringLiteral("k"), 1));
    EXPECT_TRUE(QFile::exists(nested + QStringLiteral("/s.cbor")));

    const QString blocked = QDir(home()).filePath(QStringLiteral("file"));
    writeFile(blocked, "x");
    // The same engine has already opened `s` under the first home. After a new init() it must not
    // return that store, but try the new home and fail, because a folder cannot be made beneath a
    // plain file.
    engine.init(blocked + QStringLiteral("/sub"));
    EXPECT_TRUE(failureOf(engine.open(QStringLiteral("s"), false)).has_value());
}

TEST_F(StoreTest, PreferencesLiveInTheAppSupportDirectoryWhateverTheHome) {
    // The data folder lies in a subfolder of the temporary home, which keeps the preferences apart
    // from the stores the engine would put directly in its home.
    EnvOverride dataHome("XDG_DATA_HOME", QDir(home()).filePath(QStringLiteral("data")).toUtf8());
    auto engine = makeEngine(); // its home is elsewhere
    KeyValueStore* preferences = await(engine.preferences());
    await(preferences->put(QStringLiteral("window_size"),
                           QStringLiteral("{\"width\":500.0,\"height\":350.0}")));
    EXPECT_TRUE(QFile::exists(QDir(home()).filePath(QStringLiteral("data/pickora/preferences.cbor"))));
    EXPECT_EQ(await(engine.preferences()), preferences);

    // Preferences work without init(), whereas open() fails without it. This engine has nothing in
    // memory, so the value can only come from the file.
    CborStoreEngine uninitialised(std::make_shared<AppSupportDirectory>(QStringLiteral("pickora")));
    const auto again = await(await(uninitialised.preferences())->get(QStringLiteral("window_size")));
    EXPECT_EQ(again, QCborValue(QStringLiteral("{\"width\":500.0,\"height\":350.0}")));
}

// A link in the store's place, put there before the program starts or while it runs, dangling or
// not, is never written through: the file it names stays as it was, and the store becomes a file
// of its own.
TEST_F(StoreTest, ALinkInTheStoresPlaceIsNeverWrittenThrough) {
    // A sound store in its own right, so if it were read through the link, its key would show up
    // and the check for `theirs` would fail.
    const QByteArray othersFile = QCborValue(QCborMap{{QStringLiteral("theirs"), 1}}).toCbor();
    const struct {
        const char* what;
        bool targetExists;
        bool plantedWhileOpen;
    } cases[] = {{"link to another store", true, false},
                 {"dangling link", false, false},
                 {"link planted after the store was read", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("pickora.config.cbor"));
        const QString target = QDir(folder.path()).filePath(QStringLiteral("elsewhere.cbor"));
        if (c.targetExists) writeFile(target, othersFile);
        if (!c.plantedWhileOpen) {
            ASSERT_TRUE(QFile::link(target, path));
        }

        CborStoreEngine engine(std::make_shared<AppSupportDirectory>(QStringLiteral("pickora")));
        engine.init(folder.path());
        StderrCapture quiet;
        KeyValueStore* store = await(engine.open(QStringLiteral("pickora.config"), false));
        EXPECT_FALSE(await(store->get(QStringLiteral("theirs"))).has_value());
        // By now the store has read its place and found nothing there, so the link has to be
        // noticed at the time of writing.
        if (c.plantedWhileOpen) {
            ASSERT_TRUE(QFile::link(target, path));
        }
        await(store->put(QStringLiteral("mine"), 2));

        // For the dangling link this means that the target still does not exist: writing through
        // the link would have created it.
        EXPECT_EQ(QFileInfo::exists(target), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(readFile(target), othersFile);
        }
        // isFile() follows links and would be true for a link to a file, so the second check is
        // needed to show that the link itself is gone.
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        EXPECT_EQ(QCborValue::fromCbor(readFile(path)).toMap().value(QStringLiteral("mine")), QCborValue(2));
    }
}
