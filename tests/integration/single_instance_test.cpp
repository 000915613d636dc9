#include "single_instance.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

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
    EXPECT_TRUE(second.requestShow(2000));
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
