#pragma once

#include "platform_services/platform_services.h"

namespace pickora::plugins {

// Start at login as an XDG autostart entry: $XDG_CONFIG_HOME/autostart/<appName>.desktop
// (~/.config/autostart by default), whose Exec line runs the executable by its full path, quoted,
// with the arguments.
class XdgStartAtLogin final : public StartAtLogin {
  public:
    void setup(QString appName, QString appPath, QStringList args) override;
    QCoro::Task<> enable() override;
    QCoro::Task<> disable() override;
    QCoro::Task<bool> isEnabled() override;

    // Where the entry lives; throws std::runtime_error before setup.
    QString entryPath() const;
    // The Exec value as written in the file; throws std::runtime_error for a path or an argument
    // that an entry cannot hold (control characters).
    QString execValue() const;
    // The whole entry file.
    QByteArray entryText() const;

    // One Exec argument, quoted when it needs to be (or always), escaped as the Desktop Entry
    // format wants: first the quoting rule, then the escapes of string values.
    static QString execArgument(const QString& argument, bool alwaysQuote);

  private:
    QString appName_, appPath_;
    QStringList args_;
};

} // namespace pickora::plugins
