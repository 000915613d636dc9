/*
 * Keeps the native service's latest word on how hot keys can fire. The first read asks over the
 * channel and later reads return the stored answer; a notice replaces it and signals listeners,
 * while a reset drops it without a signal.
 */
#include "shortcuts/hot_key_support.h"

#include "native_extensions/hot_key_manager.h"
#include "shortcuts/hot_key_channel.h"

#include <QLoggingCategory>
#include <QVariantMap>

namespace pickora {

namespace {
Q_LOGGING_CATEGORY(lcHotKey, "pickora.hotkey", QtInfoMsg)
} // namespace

HotKeySupport HotKeySupport::decode(const QVariant& message) {
    // Starts as system with no reason. An invalid message becomes an empty map and an unknown kind
    // matches neither branch, so both keep that default.
    HotKeySupport support;
    const QVariantMap map = message.toMap();
    const QString kind = map.value(QString::fromLatin1(hotkeys::kKind)).toString();
    if (kind == QLatin1String(hotkeys::kKindPortal))
        support.kind = Kind::portal;
    else if (kind == QLatin1String(hotkeys::kKindNone))
        support.kind = Kind::none;
    support.reason = map.value(QString::fromLatin1(hotkeys::kReason)).toString();
    const QVariantMap triggers = map.value(QString::fromLatin1(hotkeys::kTriggers)).toMap();
    for (auto it = triggers.cbegin(); it != triggers.cend(); ++it) {
        // An id with an empty trigger is left out, so a lookup that succeeds has text.
        if (const QString trigger = it.value().toString(); !trigger.isEmpty())
            support.triggers.insert(it.key(), trigger);
    }
    return support;
}

const HotKeySupport& HotKeySupportService::current() {
    if (!fetched_) {
        if (engine::MessageChannel* channel = hotKeyChannel()) {
            // Set only once a channel exists: before that, reads return the default and the next
            // one tries again.
            fetched_ = true;
            support_ =
                HotKeySupport::decode(channel->invokeNative(QString::fromLatin1(hotkeys::kGetHotKeySupport)));
        }
    }
    return support_;
}

void HotKeySupportService::update(const QVariant& message) {
    // A notice counts as the answer, so one that arrives before the first read spares the query.
    fetched_ = true;
    support_ = HotKeySupport::decode(message);
    // The native service reports the reason itself; this only traces what the app was told.
    if (!support_.reason.isEmpty())
        qCDebug(lcHotKey).noquote() << "the global shortcut does not fire:" << support_.reason;
    emit changed();
}

void HotKeySupportService::reset() {
    fetched_ = false;
    support_ = HotKeySupport();
}

HotKeySupportService& hotKeySupportService() {
    static HotKeySupportService service;
    return service;
}

} // namespace pickora
