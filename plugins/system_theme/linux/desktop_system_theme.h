#pragma once

#include "system_theme/system_theme.h"

#include <QString>

namespace pickora::plugins {

// The accent colour of the desktop, when it has one: KDE Plasma's "AccentColor" in kdeglobals, or
// GNOME's named accent colour (GNOME 47 and later). Qt's highlight colour is not an accent, so any
// other desktop reports none.
class DesktopSystemTheme final : public SystemTheme {
  public:
    QCoro::Task<std::optional<QColor>> accentColor() override;

    // "r,g,b" or "#rrggbb" as KDE writes it.
    static std::optional<QColor> parseKdeColor(const QString& value);
    // The AccentColor entry of the [General] group of a kdeglobals file's text.
    static std::optional<QColor> kdeAccentFromConfig(const QString& text);
    // A GNOME accent name as gsettings prints it, quoted ('blue').
    static std::optional<QColor> gnomeAccentFromName(QString name);
};

} // namespace pickora::plugins
