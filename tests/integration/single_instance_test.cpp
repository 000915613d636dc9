#include "single_instance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace {

// Each case gets its own runtime folder, as the user's session would give it.
class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        previous_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", previous_); }

    // Sends raw bytes to the running instance, as any program of this user could.
    static void send(const QString& path, const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }

    QTemporaryDir runtime_;
    QByteArray previous_;
};

TEST_F(SingleInstanceTest, SecondStartHandsShowToTheFirst) {
    SingleInstance first(QStringLiteral("test"));
    ASSERT_TRUE(first.claim());
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    SingleInstance second(QStringLiteral("test"));
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(second.requestShow({}, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }, 2000));

    // Reachable by this user only.
    const QFile::Permissions permissions = QFile::permissions(first.socketPath());
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    // Another desktop has its own instance.
    SingleInstance elsewhere(QStringLiteral("other"));
    EXPECT_TRUE(elsewhere.claim());
}

TEST_F(SingleInstanceTest, AnythingButShowIsIgnored) {
    SingleInstance first(QStringLiteral("test"));
    ASSERT_TRUE(first.claim());
    QSignalSpy shows(&first, &SingleInstance::showRequested);
    for (const QByteArray& junk : {QByteArray("hide\n"), QByteArray("SHOW\n"), QByteArray("sh"),
                                   QByteArray("\xff\xfe\x00\x01", 4), QByteArray(4096, 'x')}) {
        send(first.socketPath(), junk);
    }
    QTest::qWait(300);
    EXPECT_EQ(shows.count(), 0);

    // A client that says nothing is dropped, and the instance still answers the next one.
    QLocalSocket silent;
    silent.connectToServer(first.socketPath());
    ASSERT_TRUE(silent.waitForConnected(1000));
    send(first.socketPath(), "show\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 5000));
}

TEST_F(SingleInstanceTest, TheActivationTokenOfASecondStartIsHandedOn) {
    SingleInstance first(QStringLiteral("test"));
    ASSERT_TRUE(first.claim());
    QSignalSpy shows(&first, &SingleInstance::showRequested);
    SingleInstance second(QStringLiteral("test"));
    ASSERT_FALSE(second.claim());

    const QByteArray longest(SingleInstance::kMaxActivationTokenSize, 'k');
    // What a start hands on: a token as the desktop made it, or nothing for one that cannot be
    // a token (it would break the request's line or reach beyond it).
    const struct {
        QByteArray given, handedOn;
    } cases[] = {
        {"", ""},
        {"sway-token_1b2c/3d4e:5f", "sway-token_1b2c/3d4e:5f"},
        {longest, longest},
        {longest + 'k', ""},
        {"two words", ""},
        {"line\nbreak", ""},
        {"caf\xc3\xa9", ""},
    };
    for (const auto& c : cases) {
        shows.clear();
        EXPECT_TRUE(second.requestShow(c.given, 2000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }, 2000)) << c.given.constData();
        EXPECT_EQ(shows.at(0).at(0).toByteArray(), c.handedOn) << c.given.constData();
    }

    // A hand-made request with a token that is not one shows nothing.
    shows.clear();
    for (const QByteArray& junk : {QByteArray("show \n"), QByteArray("show a b\n"), QByteArray("show\ta\n"),
                                   "show " + longest + "kk\n", QByteArray("showa\n")})
        send(first.socketPath(), junk);
    send(first.socketPath(), "show t\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }, 2000));
    QTest::qWait(200);
    EXPECT_EQ(shows.count(), 1);
    EXPECT_EQ(shows.at(0).at(0).toByteArray(), QByteArray("t"));
}

namespace {

// Lowers this process's limit of open files for the life of the object.
class OpenFileLimit {
  public:
    explicit OpenFileLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &previous_);
        rlimit lowered = previous_;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &previous_); }

  private:
    rlimit previous_{};
};

} // namespace

// Idle connections from a program of this user, more than the open files would allow served all
// at once: the oldest are dropped, the socket stays, and a start still gets through.
TEST_F(SingleInstanceTest, IdleClientsBeyondTheLimitAreDroppedAndTheSocketStays) {
    SingleInstance first(QStringLiteral("test"));
    ASSERT_TRUE(first.claim());
    QSignalSpy shows(&first, &SingleInstance::showRequested);
    {
        const OpenFileLimit limit(256);
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < 150; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(first.socketPath());
            if (i % 10 == 0) QCoreApplication::processEvents();
        }
        QTest::qWait(300);
        EXPECT_LE(first.clientCount(), SingleInstance::kMaxClients);
        idle.clear();
        QTest::qWait(100);
    }
    EXPECT_TRUE(QFile::exists(first.socketPath()));
    SingleInstance second(QStringLiteral("test"));
    ASSERT_FALSE(second.claim());
    EXPECT_TRUE(second.requestShow({}, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }, 2000));
}

// With no descriptor left, a start waits in the socket's queue and is served once one is free:
// the instance neither spins on it nor stops listening.
TEST_F(SingleInstanceTest, AStartThatFindsNoDescriptorLeftIsServedOnceOneIsFree) {
    SingleInstance first(QStringLiteral("test"));
    ASSERT_TRUE(first.claim());
    QSignalSpy shows(&first, &SingleInstance::showRequested);
    QLocalSocket start;
    std::vector<int> fillers;
    {
        const OpenFileLimit limit(256);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers.push_back(fd);
        ASSERT_FALSE(fillers.empty());
        ::close(fillers.back()); // one for the start's own end
        fillers.pop_back();
        start.connectToServer(first.socketPath());
        ASSERT_TRUE(start.waitForConnected(1000));
        start.write("show\n");
        start.waitForBytesWritten(1000);
        QTest::qWait(400);
        EXPECT_EQ(shows.count(), 0) << "served without a descriptor?";
        EXPECT_TRUE(QFile::exists(first.socketPath()));
        for (int fd : fillers)
            ::close(fd);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }, 8000));
}

// A socket file removed while the instance runs (a clean-up of the folder) is made anew.
TEST_F(SingleInstanceTest, ASocketFileThatGoesAwayIsMadeAnew) {
    SingleInstance first(QStringLiteral("test"));
    ASSERT_TRUE(first.claim());
    QSignalSpy shows(&first, &SingleInstance::showRequested);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(QFile::remove(first.socketPath()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(first.socketPath()); }, 3000));
    ::testing::internal::GetCapturedStderr();
    SingleInstance second(QStringLiteral("test"));
    ASSERT_FALSE(second.claim());
    EXPECT_TRUE(second.requestShow({}, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }, 2000));
}

// Garbage sent again and again is told once, not once a request.
TEST_F(SingleInstanceTest, RepeatedGarbageIsLoggedOnceThenCounted) {
    SingleInstance first(QStringLiteral("test"));
    ASSERT_TRUE(first.claim());
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 200; ++i) {
        send(first.socketPath(), "hide\n");
        if (i % 20 == 0) QCoreApplication::processEvents();
    }
    QTest::qWait(300);
    const QString log = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_EQ(log.count(QStringLiteral("not \"show\"")), 1) << log.toStdString();
}

TEST_F(SingleInstanceTest, NextStartAfterTheFirstEndedRunsOnItsOwn) {
    {
        SingleInstance first(QStringLiteral("test"));
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(QStringLiteral("test"));
    EXPECT_TRUE(next.claim());
    QSignalSpy shows(&next, &SingleInstance::showRequested);
    send(next.socketPath(), "show\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }, 2000));
}

} // namespace

namespace {

// A runtime folder others can write, as a shared fallback may be: a stranger has left a lock and
// listens on the socket there.
class SharedRuntimeFolderTest : public SingleInstanceTest {
  protected:
    void SetUp() override {
        SingleInstanceTest::SetUp();
        ASSERT_TRUE(cache_.isValid());
        previousCache_ = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", cache_.path().toUtf8());
    }
    void TearDown() override {
        qputenv("XDG_CACHE_HOME", previousCache_);
        SingleInstanceTest::TearDown();
    }
    QTemporaryDir cache_;
    QByteArray previousCache_;
};

} // namespace

TEST_F(SharedRuntimeFolderTest, AStrangersLockAndSocketAreNeverTrusted) {
    const QString shared = runtime_.path();
    QFile::setPermissions(shared, QFile::Permissions(0x7777)); // rwx for everyone
    QFile lock(shared + QStringLiteral("/pickora-test.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nstranger\n\n");
    lock.close();
    QLocalServer stranger;
    ASSERT_TRUE(stranger.listen(shared + QStringLiteral("/pickora-test.socket")));

    ::testing::internal::CaptureStderr();
    SingleInstance ours(QStringLiteral("test"));
    EXPECT_TRUE(ours.claim()); // runs, rather than handing its start to the stranger
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ours.socketPath().startsWith(shared)) << ours.socketPath().toStdString();
    EXPECT_FALSE(stranger.hasPendingConnections());
    // And its own second start reaches it, not the stranger.
    SingleInstance second(QStringLiteral("test"));
    EXPECT_FALSE(second.claim());
    QSignalSpy shows(&ours, &SingleInstance::showRequested);
    EXPECT_TRUE(second.requestShow({}, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows.count() == 1; }, 2000));
}

// A lock whose process belongs to another user is no instance of ours, whatever it is called.
TEST_F(SingleInstanceTest, ALockHeldByAnotherUsersProcessIsStale) {
    if (::getuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run a process as another user";
    QProcess other;
    other.start(QStringLiteral("setpriv"),
                {"--reuid=65534", "--regid=65534", "--clear-groups", "sleep", "30"});
    ASSERT_TRUE(other.waitForStarted());
    QTest::qWait(200); // until the process has become `sleep`
    QFile lock(runtime_.path() + QStringLiteral("/pickora-test.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(other.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() +
               "\n" + QSysInfo::machineUniqueId() + "\n");
    lock.close();

    SingleInstance ours(QStringLiteral("test"));
    EXPECT_TRUE(ours.claim());
    other.kill();
    other.waitForFinished();
}
