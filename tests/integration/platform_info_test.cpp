#include "platform_services/qt/app_support_directory.h"
#include "platform_services/qt/package_info_source.h"
#include "support/coro.h"
#include "support/env_override.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pickora;
using namespace pickora::plugins;
using pickora::testing::await;
using pickora::testing::failureOf;

TEST(PackageInfoTest, TheBuildsNameVersionAndBuildNumber) {
    const PackageInfo info = await(BuildPackageInfo().packageInfo());
    EXPECT_EQ(info.appName, QStringLiteral("pickora"));
    const QString built = QStringLiteral(PICKORA_VERSION); // the same cache value the library got
    EXPECT_EQ(info.version + QLatin1Char('+') + info.buildNumber, built);
    EXPECT_FALSE(info.version.contains(QLatin1Char('+')));
}

TEST(PackageInfoTest, VersionSplitsAtTheFirstPlus) {
    const struct {
        const char* text;
        const char* version;
        const char* build;
    } cases[] = {
        {"0.2.0+3", "0.2.0", "3"}, {"1.0.0", "1.0.0", ""}, {"1.0+4+5", "1.0", "4"},      {"+7", "", "7"},
        {"2.0+", "2.0", ""},       {"", "", ""},           {" 0.2.0+3\n", "0.2.0", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const PackageInfo info =
            BuildPackageInfo::parse(QStringLiteral("pickora"), QString::fromUtf8(c.text));
        EXPECT_EQ(info.version, QString::fromUtf8(c.version));
        EXPECT_EQ(info.buildNumber, QString::fromUtf8(c.build));
    }
}

TEST(AppSupportTest, DirectoryIsCreatedUnderTheUsersDataFolder) {
    QTemporaryDir data;
    EnvOverride dataHome("XDG_DATA_HOME", data.path().toUtf8());
    AppSupportDirectory support(QStringLiteral("pickora"));
    const QString expected = data.path() + QStringLiteral("/pickora");
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(await(support.directory()), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(await(support.directory()), expected); // and again, once it exists
}

TEST(AppSupportTest, DefaultsToLocalShareInTheHomeFolder) {
    QTemporaryDir home;
    EnvOverride homeDir("HOME", home.path().toUtf8());
    EnvOverride dataHome("XDG_DATA_HOME", QByteArray());
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(await(AppSupportDirectory(QStringLiteral("pickora")).directory()),
              home.path() + QStringLiteral("/.local/share/pickora"));
}

TEST(AppSupportTest, DirectoryThatCannotBeCreatedIsAClearError) {
    QTemporaryDir data;
    QFile blocker(data.path() + QStringLiteral("/pickora"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would go
    blocker.close();
    EnvOverride dataHome("XDG_DATA_HOME", data.path().toUtf8());
    const auto error = failureOf(AppSupportDirectory(QStringLiteral("pickora")).directory());
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(data.path() + QStringLiteral("/pickora"))) << error->toStdString();
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile()); // left alone
}
