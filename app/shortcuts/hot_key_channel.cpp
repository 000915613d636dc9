/*
 * Holds the one channel to the native hot-key service and hands its notices on: a fired handle to
 * the registry, layout and support changes to their services. Setting a channel resets both
 * services before the handler is installed, so answers from the previous channel do not linger;
 * null stops after the reset.
 */
#include "shortcuts/hot_key_channel.h"

#include "native_extensions/hot_key_manager.h"
#include "shortcuts/hot_key.h"
#include "shortcuts/hot_key_support.h"
#include "shortcuts/keyboard_layout_service.h"

#include <QLoggingCategory>
#include <QPointer>

namespace pickora {

namespace {

Q_LOGGING_CATEGORY(lcHotKey, "pickora.hotkey", QtInfoMsg)

QPointer<engine::MessageChannel>& channelSlot() {
    // Turns null by itself when the channel object is destroyed, so hotKeyChannel then reports no
    // channel.
    static QPointer<engine::MessageChannel> channel;
    return channel;
}

} // namespace

void setHotKeyChannel(engine::MessageChannel* channel) {
    channelSlot() = channel;
    keyboardLayoutService().reset();
    hotKeySupportService().reset();
    if (!channel) return;
    channel->setAppHandler([](const QString& method, const QVariant& arguments) -> QVariant {
        if (method == QLatin1String(hotkeys::kOnHotKey)) {
            bool ok = false;
            const qint64 handle = arguments.toLongLong(&ok);
            // A notice whose argument does not convert to a number is dropped.
            if (ok) hotKeyRegistry().fire(handle);
        } else if (method == QLatin1String(hotkeys::kOnKeyboardLayoutChanged)) {
            keyboardLayoutService().update(arguments);
        } else if (method == QLatin1String(hotkeys::kOnHotKeySupportChanged)) {
            hotKeySupportService().update(arguments);
        } else {
            qCWarning(lcHotKey) << "ignoring the unknown notice" << method << "from the hot-key service";
        }
        return {};
    });
}

engine::MessageChannel* hotKeyChannel() {
    return channelSlot();
}

} // namespace pickora
