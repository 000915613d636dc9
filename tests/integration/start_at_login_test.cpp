/*
 * Turns start at login on and off against real files in a temporary configuration folder and
 * checks what is left on disk. The fixture points XDG_CONFIG_HOME at that folder and calls setup()
 * with a name, a program path and arguments, without which enable() and isEnabled() fail. The
 * desktop entry is the only state: enable() writes it, isEnabled() judges it by its command and
 * its switches, and disable() removes it only when the command is ours. The tests therefore edit
 * or delete the file between calls, as a user or another program would.
 */
#include "platform_services/linux/xdg_start_at_login.h"
#include "support/coro.h"
#include "support/env_override.h"
#include "support/file_size_limit.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pickora;
using namespace pickora::plugins;
using pickora::testing::await;
using pickora::testing::failureOf;
using pickora::testing::readFile;
using pickora::testing::writeFile;

namespace {

// config_ has to be declared before configHome_, whose initialiser reads the folder's path.
class StartAtLoginTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(config_.isValid());
        login_.setup(QStringLiteral("pickora"), QStringLiteral("/opt/pickora/pickora"),
                     {QStringLiteral("--headless")});
    }
    // Holds only while setup() was given the name `pickora`, since the file is named after the
    // application.
    QString entry() const { return config_.path() + QStringLiteral("/autostart/pickora.desktop"); }

    QTemporaryDir config_;
    EnvOverride configHome_{"XDG_CONFIG_HOME", config_.path().toUtf8()};
    XdgStartAtLogin login_;
};

} // namespace

TEST_F(StartAtLoginTest, EnableWritesExactlyTheEntry) {
    EXPECT_FALSE(await(login_.isEnabled()));
    await(login_.enable());
    EXPECT_EQ(readFile(entry()), QByteArray("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=pickora\n"
                                            "Exec=\"/opt/pickora/pickora\" --headless\n"
                                            "Terminal=false\n"
                                            "X-GNOME-Autostart-enabled=true\n"));
    EXPECT_TRUE(await(login_.isEnabled()));
    // Hidden files are listed too, so a temporary file left over from writing would show up here.
    EXPECT_EQ(QDir(config_.path() + QStringLiteral("/autostart")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("pickora.desktop")});
}

// The answer comes from the file and not from a remembered switch, so a deletion behind the
// program's back counts at once, and a repeated enable() must write again.
TEST_F(StartAtLoginTest, UserDeletingTheEntryTurnsItOffAndTheNextEnableWritesItAgain) {
    await(login_.enable());
    ASSERT_TRUE(QFile::remove(entry()));
    EXPECT_FALSE(await(login_.isEnabled()));
    await(login_.enable());
    EXPECT_TRUE(await(login_.isEnabled()));
}

TEST_F(StartAtLoginTest, DisableRemovesTheEntryAndIsHarmlessWhenThereIsNone) {
    await(login_.enable());
    await(login_.disable());
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_FALSE(await(login_.isEnabled()));
    EXPECT_FALSE(failureOf(login_.disable()).has_value());
}

// disable() compares the whole command, arguments included. The first entry lacks `--headless` and
// the second has one argument more, so both belong to someone else although the program is the
// same. Leaving them alone is a success, not an error.
TEST_F(StartAtLoginTest, DisableLeavesAnEntryThatIsNotOurs) {
    // Made by hand under our name: another command, no command, or not an entry at all.
    const QByteArray others[] = {
        "[Desktop Entry]\nType=Application\nExec=\"/opt/pickora/pickora\"\n",
        "[Desktop Entry]\nType=Application\nExec=/opt/pickora/pickora --headless --verbose\n",
        "[Desktop Entry]\nType=Application\nName=pickora\n",
        "not a desktop entry at all",
    };
    // No enable() has run in this test, so the folder has to be made by hand.
    ASSERT_TRUE(QDir().mkpath(config_.path() + QStringLiteral("/autostart")));
    for (const QByteArray& other : others) {
        SCOPED_TRACE(other.toStdString());
        writeFile(entry(), other);
        EXPECT_FALSE(failureOf(login_.disable()).has_value());
        EXPECT_EQ(readFile(entry()), other);
    }
}

// enable() goes further than disable(): it overwrites whatever stands under our name. Comparing
// with entryText() shows that the old content is replaced as a whole and not merged.
TEST_F(StartAtLoginTest, EnableReplacesAnEntryOfAnotherProgramOrState) {
    const QByteArray others[] = {
        "[Desktop Entry]\nType=Application\nExec=\"/old/place/pickora\" --headless\n",
        "[Desktop Entry]\nType=Application\nExec=\"/opt/pickora/pickora\"\n",
        "not a desktop entry at all",
    };
    for (const QByteArray& other : others) {
        SCOPED_TRACE(other.toStdString());
        ASSERT_TRUE(QDir().mkpath(config_.path() + QStringLiteral("/autostart")));
        writeFile(entry(), other);
        EXPECT_FALSE(await(login_.isEnabled()));
        await(login_.enable());
        EXPECT_TRUE(await(login_.isEnabled()));
        EXPECT_EQ(readFile(entry()), login_.entryText());
    }
}

TEST_F(StartAtLoginTest, EntryTheDesktopWouldSkipIsNotInForce) {
    const char* const extras[] = {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"};
    for (const char* extra : extras) {
        SCOPED_TRACE(extra);
        await(login_.enable());
        // The Exec line is the right one in both rounds, so only the extra line can turn the
        // answer to false.
        writeFile(entry(), QByteArray("[Desktop Entry]\n") + extra +
                               "Exec=\"/opt/pickora/pickora\" --headless\nType=Application\n");
        EXPECT_FALSE(await(login_.isEnabled()));
    }
    // The same Exec line in another group does not count either.
    writeFile(entry(), "[Desktop Action x]\nExec=\"/opt/pickora/pickora\" --headless\n");
    EXPECT_FALSE(await(login_.isEnabled()));
}

TEST_F(StartAtLoginTest, ExecLineQuotesAndEscapesAsTheDesktopEntryRulesAsk) {
    // One quote in the path becomes `\"` by quoting and `\\"` by the string escapes; one backslash
    // becomes two and then four. A percent sign is doubled because a single one starts a field
    // code. A line break is written as a backslash and an n, which keeps Exec on one line.
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/pickora/pickora", R"("/opt/pickora/pickora" --headless)"},
        {"/home/a b/pickora", R"("/home/a b/pickora" --headless)"},
        // Quoting escapes " ` $ \ with a backslash; the string escapes then double every backslash.
        {"/tmp/q\"uote", R"("/tmp/q\\"uote" --headless)"},
        {"/tmp/back\\slash", R"("/tmp/back\\\\slash" --headless)"},
        {"/tmp/$HOME/`id`", R"("/tmp/\\$HOME/\\`id\\`" --headless)"},
        {"/tmp/100%/pickora", R"("/tmp/100%%/pickora" --headless)"},
        {"/tmp/new\nline", R"("/tmp/new\nline" --headless)"},
        {"/tmp/ünï 🙂/pickora", "\"/tmp/ünï 🙂/pickora\" --headless"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        login_.setup(QStringLiteral("pickora"), QString::fromUtf8(c.path), {QStringLiteral("--headless")});
        EXPECT_EQ(login_.execValue(), QString::fromUtf8(c.exec));
        await(login_.enable());
        // The line breaks on both sides make this match the complete line and not just a part of
        // it.
        EXPECT_TRUE(readFile(entry()).contains(QByteArray("\nExec=") + c.exec + "\n"));
        // Closes the circle: the escaped line has to be recognised as our own command when it is
        // read back.
        EXPECT_TRUE(await(login_.isEnabled()));
    }
}

// Unlike the program path, which is quoted even when it is plain, an argument stays bare where it
// can. An empty one needs its quotes, or it would vanish from the command line. Doubling the
// percent sign does not depend on quoting: `50%` becomes `50%%` without quotes.
TEST_F(StartAtLoginTest, ArgumentsAreQuotedOnlyWhenTheyNeedIt) {
    const struct {
        const char* argument;
        const char* written;
    } cases[] = {
        {"--headless", "--headless"}, {"two words", R"("two words")"}, {"", R"("")"},
        {"a;b", R"("a;b")"},          {"it's", R"("it's")"},           {"50%", "50%%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(XdgStartAtLogin::execArgument(QString::fromUtf8(c.argument), false),
                  QString::fromUtf8(c.written));
    }
}

TEST_F(StartAtLoginTest, WhatAnEntryCannotHoldIsRefusedWithoutWritingAnything) {
    // The bell is a control character with no escape in a desktop entry, unlike the line break
    // above, so the path cannot be written down at all.
    login_.setup(QStringLiteral("pickora"), QStringLiteral("/tmp/bell\a"), {QStringLiteral("--headless")});
    EXPECT_TRUE(failureOf(login_.enable()).has_value());
    EXPECT_FALSE(QFile::exists(entry()));

    XdgStartAtLogin notSetUp;
    EXPECT_TRUE(failureOf(notSetUp.enable()).has_value());
    EXPECT_TRUE(failureOf(notSetUp.isEnabled()).has_value());
}

TEST_F(StartAtLoginTest, ApplicationNameCannotLeaveTheAutostartFolder) {
    login_.setup(QStringLiteral("../../evil/name"), QStringLiteral("/opt/pickora/pickora"), {});
    await(login_.enable());
    const QStringList written = QDir(config_.path() + QStringLiteral("/autostart")).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_FALSE(written.first().contains(QLatin1Char('/')));
    EXPECT_TRUE(written.first().endsWith(QLatin1String(".desktop")));
    EXPECT_EQ(QDir(config_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("autostart")});
    // enable() and isEnabled() have to turn the odd name into the same file name, or the entry
    // just written would not be found.
    EXPECT_TRUE(await(login_.isEnabled()));
}

TEST_F(StartAtLoginTest, UnwritableFolderIsAnError) {
    // A file where the autostart folder should be: no entry can be written, even by root.
    writeFile(config_.path() + QStringLiteral("/autostart"), "x");
    const auto error = failureOf(login_.enable());
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("pickora.desktop"))) << error->toStdString();
    // Asking is not an error here: a folder that cannot hold an entry simply means that start at
    // login is off.
    EXPECT_FALSE(await(login_.isEnabled()));
}

TEST_F(StartAtLoginTest, DefaultsToTheUsersConfigFolder) {
    QTemporaryDir home;
    EnvOverride homeDir("HOME", home.path().toUtf8());
    EnvOverride noConfigHome("XDG_CONFIG_HOME", QByteArray());
    // The variable has to be absent, not just empty, to reach the fallback to `.config` under
    // HOME.
    qunsetenv("XDG_CONFIG_HOME");
    await(login_.enable());
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/.config/autostart/pickora.desktop")));
}

TEST_F(StartAtLoginTest, FailedWriteKeepsThePreviousEntry) {
    login_.setup(QStringLiteral("pickora"), QStringLiteral("/old/pickora"), {QStringLiteral("--headless")});
    await(login_.enable());
    const QByteArray before = readFile(entry());
    // The 200 letters alone push the new entry past the 64 bytes allowed below, so its write is
    // certain to break off. The first entry was written before the limit applied.
    login_.setup(QStringLiteral("pickora"), QStringLiteral("/new/") + QString(200, QLatin1Char('p')),
                 {QStringLiteral("--headless")});
    {
        FileSizeLimit limit(64); // the new entry cannot be written in full
        EXPECT_TRUE(failureOf(login_.enable()).has_value());
    }
    EXPECT_EQ(readFile(entry()), before);
    EXPECT_EQ(QDir(config_.path() + QStringLiteral("/autostart")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("pickora.desktop")});
}
