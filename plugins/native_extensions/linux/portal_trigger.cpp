/*
 * Looks the keysym's name up in xkbcommon first and builds the string only when there is one, so
 * modifiers alone never make a trigger.
 */
#include "native_extensions/linux/portal_trigger.h"

#include <QStringList>

#include <xkbcommon/xkbcommon.h>

#include <array>

namespace pickora::plugins {

QString portalTrigger(quint32 keysym, bool control, bool alt, bool shift, bool meta) {
    std::array<char, 64> name{};
    // NoSymbol is tested apart because xkbcommon does name it, as "NoSymbol"; an invalid keysym
    // gives a negative length.
    if (keysym == XKB_KEY_NoSymbol || xkb_keysym_get_name(keysym, name.data(), name.size()) <= 0) return {};
    QStringList parts;
    if (control) parts.append(QStringLiteral("CTRL"));
    if (alt) parts.append(QStringLiteral("ALT"));
    if (shift) parts.append(QStringLiteral("SHIFT"));
    if (meta) parts.append(QStringLiteral("LOGO"));
    parts.append(QString::fromLatin1(name.data()));
    return parts.join(QLatin1Char('+'));
}

} // namespace pickora::plugins
