#include "platform_services/linux/xdg_start_at_login.h"

#include "common/qt/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>

#include <stdexcept>

namespace pickora::plugins {

namespace {

std::runtime_error failure(const QString& message) {
    return std::runtime_error(message.toStdString());
}

// A file name made of the application name alone: no separators, nothing hidden.
QString entryFileName(const QString& appName) {
    QString name;
    for (const QChar c : appName) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                           c == QLatin1Char('_') || (c == QLatin1Char('.') && !name.isEmpty());
        name += plain ? c : QLatin1Char('_');
    }
    return name + QLatin1String(".desktop");
}

// A string value of a desktop entry: backslashes and line breaks escaped; other control
// characters cannot be held.
QString escapeString(const QString& value, const char* what) {
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                throw failure(
                    QStringLiteral("The %1 contains a control character that an autostart entry cannot hold.")
                        .arg(QLatin1String(what)));
            out += c;
        }
    }
    return out;
}

// The [Desktop Entry] group's keys of an entry file (the first value of each).
QMap<QString, QString> desktopEntryKeys(const QByteArray& content) {
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals <= 0) continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key)) keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

} // namespace

void XdgStartAtLogin::setup(QString appName, QString appPath, QStringList args) {
    appName_ = std::move(appName);
    appPath_ = std::move(appPath);
    args_ = std::move(args);
}

QString XdgStartAtLogin::entryPath() const {
    if (appName_.isEmpty())
        throw failure(QStringLiteral("Start at login is not set up: no application name."));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty()) throw failure(QStringLiteral("Start at login: no configuration directory."));
    return QDir(config).filePath(QStringLiteral("autostart/") + entryFileName(appName_));
}

QString XdgStartAtLogin::execArgument(const QString& argument, bool alwaysQuote) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = alwaysQuote || argument.isEmpty();
    QString quoted;
    for (const QChar c : argument) {
        if (reserved.contains(c)) quote = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
        if (c == QLatin1Char('%')) quoted += QLatin1Char('%'); // a literal percent, not a field code
    }
    if (quote) quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return escapeString(quoted, "program path or an argument");
}

QString XdgStartAtLogin::execValue() const {
    if (appPath_.isEmpty()) throw failure(QStringLiteral("Start at login is not set up: no program path."));
    QString exec = execArgument(appPath_, true);
    for (const QString& argument : args_)
        exec += QLatin1Char(' ') + execArgument(argument, false);
    return exec;
}

QByteArray XdgStartAtLogin::entryText() const {
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapeString(appName_, "application name"), execValue());
    return text.toUtf8();
}

QCoro::Task<> XdgStartAtLogin::enable() {
    const QString path = entryPath();
    const QByteArray text = entryText();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw failure(QStringLiteral("Start at login: cannot create the folder of %1.").arg(path));
    QString error;
    if (!writeFileAtomically(path, text, &error))
        throw failure(QStringLiteral("Start at login: cannot write %1: %2").arg(path, error));
    co_return;
}

QCoro::Task<> XdgStartAtLogin::disable() {
    const QString path = entryPath();
    QFile file(path);
    if (!QFileInfo::exists(path)) co_return;
    // Only our own entry goes: one the user made by hand under this name is theirs to keep.
    if (!file.open(QIODevice::ReadOnly))
        throw failure(QStringLiteral("Start at login: cannot read %1: %2").arg(path, file.errorString()));
    const auto keys = desktopEntryKeys(file.read(1024 * 1024));
    file.close();
    if (keys.value(QStringLiteral("Exec")) != execValue()) co_return;
    if (!file.remove())
        throw failure(QStringLiteral("Start at login: cannot remove %1: %2").arg(path, file.errorString()));
    co_return;
}

QCoro::Task<bool> XdgStartAtLogin::isEnabled() {
    const QString path = entryPath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) co_return false;
    const auto keys = desktopEntryKeys(file.read(1024 * 1024));
    const auto falseValue = [&](const char* key, const char* value) {
        return keys.value(QLatin1String(key)).compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
    };
    // An entry that the desktop would skip is not in force, whatever its Exec line.
    if (falseValue("Hidden", "true") || falseValue("X-GNOME-Autostart-enabled", "false")) co_return false;
    co_return keys.value(QStringLiteral("Exec")) == execValue();
}

} // namespace pickora::plugins
