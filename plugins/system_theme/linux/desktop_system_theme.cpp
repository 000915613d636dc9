#include "system_theme/linux/desktop_system_theme.h"

#include "common/publish_service.h"
#include "system_theme/system_theme_plugin.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <qcoro/qcoroprocess.h>

namespace pickora::plugins {

namespace {

bool onDesktop(const char* name) {
    const QString desktops =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    return desktops.split(QLatin1Char(':')).contains(QLatin1String(name), Qt::CaseInsensitive);
}

std::optional<QColor> kdeAccent() {
    const QString path =
        QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals"));
    QFile file(path);
    if (path.isEmpty() || file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return DesktopSystemTheme::kdeAccentFromConfig(QString::fromUtf8(file.readAll()));
}

QCoro::Task<std::optional<QColor>> gnomeAccent() {
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) co_return std::nullopt;
    QProcess process;
    process.setProgram(gsettings);
    process.setArguments({QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                          QStringLiteral("accent-color")});
    process.setStandardErrorFile(QProcess::nullDevice());
    auto coProcess = qCoro(process);
    if (!co_await coProcess.start(QIODevice::ReadOnly, std::chrono::seconds(2))) co_return std::nullopt;
    if (!co_await coProcess.waitForFinished(std::chrono::seconds(2))) {
        process.kill();
        process.waitForFinished(1000);
        co_return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) co_return std::nullopt;
    co_return DesktopSystemTheme::gnomeAccentFromName(QString::fromUtf8(process.readAllStandardOutput()));
}

} // namespace

std::optional<QColor> DesktopSystemTheme::parseKdeColor(const QString& value) {
    const QString text = value.trimmed();
    if (text.startsWith(QLatin1Char('#'))) {
        const QColor color = QColor::fromString(text);
        if (color.isValid() && text.size() == 7) return color;
        return std::nullopt;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
    int channels[4] = {0, 0, 0, 255};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        channels[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || channels[i] < 0 || channels[i] > 255) return std::nullopt;
    }
    return QColor(channels[0], channels[1], channels[2]); // an accent is always opaque
}

std::optional<QColor> DesktopSystemTheme::kdeAccentFromConfig(const QString& text) {
    bool inGeneral = false;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGeneral = line == QLatin1String("[General]");
            continue;
        }
        if (!inGeneral) continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed() != QLatin1String("AccentColor")) continue;
        return parseKdeColor(line.mid(equals + 1));
    }
    return std::nullopt;
}

std::optional<QColor> DesktopSystemTheme::gnomeAccentFromName(QString name) {
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')))
        name = name.mid(1, name.size() - 2);
    // GNOME's accent palette (libadwaita).
    static const std::pair<const char*, QRgb> palette[] = {
        {"blue", 0x3584e4},   {"teal", 0x2190a4},   {"green", 0x3a944a},
        {"yellow", 0xc88800}, {"orange", 0xed5b00}, {"red", 0xe62d42},
        {"pink", 0xd56199},   {"purple", 0x9141ac}, {"slate", 0x6f8396},
    };
    for (const auto& [key, rgb] : palette)
        if (name == QLatin1String(key)) return QColor::fromRgb(rgb);
    return std::nullopt;
}

QCoro::Task<std::optional<QColor>> DesktopSystemTheme::accentColor() {
    if (onDesktop("KDE")) co_return kdeAccent();
    if (onDesktop("GNOME")) co_return co_await gnomeAccent();
    co_return std::nullopt;
}

} // namespace pickora::plugins

void registerSystemThemePlugin(PickoraPluginRegistrarRef registrar) {
    using namespace pickora;
    plugins::publishService<SystemTheme>(registrar, kSystemThemeService,
                                         std::make_shared<plugins::DesktopSystemTheme>());
}
