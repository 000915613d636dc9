#include "link_opener/qt/desktop_link_opener.h"
#include "support/coro.h"
#include "support/env_override.h"
#include "system_theme/linux/desktop_system_theme.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pickora;
using namespace pickora::plugins;
using pickora::testing::await;

namespace {

std::optional<QColor> rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

} // namespace

TEST(SystemThemeTest, KdeAccentColourFromItsConfigText) {
    const struct {
        const char* config;
        std::optional<QColor> accent;
    } cases[] = {
        {"[General]\nAccentColor=61,174,233\n", rgb(61, 174, 233)},
        {"[General]\nColorScheme=BreezeDark\nAccentColor = 255, 0, 16 \n", rgb(255, 0, 16)},
        {"[General]\nAccentColor=#3daee9\n", rgb(0x3d, 0xae, 0xe9)},
        {"[General]\nAccentColor=61,174,233,128\n", rgb(61, 174, 233)}, // an accent is opaque
        {"[Colors:View]\nAccentColor=1,2,3\n[General]\nName=x\n", std::nullopt},
        {"[General]\nAccentColor=256,0,0\n", std::nullopt},
        {"[General]\nAccentColor=red\n", std::nullopt},
        {"[General]\nAccentColor=1,2\n", std::nullopt},
        {"[General]\nAccentColor=#12345\n", std::nullopt},
        {"[General]\nAccentColor=\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        EXPECT_EQ(DesktopSystemTheme::kdeAccentFromConfig(QString::fromUtf8(c.config)), c.accent);
    }
}

TEST(SystemThemeTest, GnomeAccentNames) {
    const struct {
        const char* printed;
        std::optional<QColor> accent;
    } cases[] = {
        {"'blue'\n", rgb(0x35, 0x84, 0xe4)},
        {"'slate'", rgb(0x6f, 0x83, 0x96)},
        {"'purple'\n", rgb(0x91, 0x41, 0xac)},
        {"'chartreuse'\n", std::nullopt},
        {"", std::nullopt},
        {"'", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(DesktopSystemTheme::gnomeAccentFromName(QString::fromUtf8(c.printed)), c.accent);
    }
}

TEST(SystemThemeTest, AccentComesFromTheRunningDesktopOnly) {
    QTemporaryDir config;
    QFile kdeglobals(config.path() + QStringLiteral("/kdeglobals"));
    ASSERT_TRUE(kdeglobals.open(QIODevice::WriteOnly));
    kdeglobals.write("[General]\nAccentColor=233,100,12\n");
    kdeglobals.close();
    EnvOverride configHome("XDG_CONFIG_HOME", config.path().toUtf8());
    DesktopSystemTheme theme;
    {
        EnvOverride desktop("XDG_CURRENT_DESKTOP", "KDE");
        EXPECT_EQ(await(theme.accentColor()), rgb(233, 100, 12));
    }
    {
        EnvOverride desktop("XDG_CURRENT_DESKTOP", "ubuntu:KDE");
        EXPECT_EQ(await(theme.accentColor()), rgb(233, 100, 12));
    }
    for (const char* other : {"XFCE", "", "LXQt"}) {
        EnvOverride desktop("XDG_CURRENT_DESKTOP", other);
        EXPECT_EQ(await(theme.accentColor()), std::nullopt) << other;
    }
    ASSERT_TRUE(kdeglobals.remove());
    EnvOverride desktop("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_EQ(await(theme.accentColor()), std::nullopt);
}

namespace {

// Stands in for the desktop's handlers: Qt hands it the addresses it would open.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

TEST(LinkOpenerTest, OpensWebAndMailAddressesOnly) {
    UrlCatcher catcher;
    const QStringList schemes = {QStringLiteral("http"),       QStringLiteral("https"),
                                 QStringLiteral("mailto"),     QStringLiteral("file"),
                                 QStringLiteral("javascript"), QStringLiteral("ftp"),
                                 QStringLiteral("x-custom")};
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    DesktopLinkOpener links;
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://tenor.com/", true},
        {"http://example.org/a?b=c#d", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/file", false},
        {"x-custom:run", false},
        {"https://", false},
        {"", false},
        {"not a url at all", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        catcher.opened.clear();
        const QUrl url(QString::fromUtf8(c.address));
        EXPECT_EQ(await(links.open(url)), c.opened);
        EXPECT_EQ(catcher.opened, c.opened ? QList<QUrl>{url} : QList<QUrl>{});
    }
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

#include "system_services_test.moc"
