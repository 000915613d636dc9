/*
 * Keeps one decoded copy of the keyboard layout for the whole process. The first call of current()
 * that finds a channel asks the native side and decodes the answer; later calls return the cached
 * copy until update() replaces it or reset() clears it.
 */
#include "shortcuts/keyboard_layout_service.h"

#include "native_extensions/hot_key_manager.h"
#include "shortcuts/hot_key_channel.h"

#include <QLoggingCategory>

namespace pickora {

namespace {
Q_LOGGING_CATEGORY(lcHotKey, "pickora.hotkey", QtInfoMsg)
} // namespace

const KeyboardLayout& KeyboardLayoutService::current() {
    if (!fetched_) {
        if (engine::MessageChannel* channel = hotKeyChannel()) {
            // Set before the request, so an empty answer counts as fetched and is not asked for
            // again; without a channel it stays false and the next call tries anew.
            fetched_ = true;
            layout_ = decode(channel->invokeNative(QString::fromLatin1(hotkeys::kGetKeyboardLayout)));
            if (layout_.isEmpty()) qCInfo(lcHotKey) << "the keyboard-layout service reports no layout";
        }
    }
    return layout_;
}

void KeyboardLayoutService::update(const QVariant& message) {
    fetched_ = true;
    layout_ = decode(message);
    qCDebug(lcHotKey) << "keyboard layout changed:" << layout_.keys().size() << "keys";
    // Sent after the new layout is in place, so a slot that calls current() already gets it.
    emit changed();
}

void KeyboardLayoutService::reset() {
    fetched_ = false;
    layout_ = KeyboardLayout();
}

KeyboardLayout KeyboardLayoutService::decode(const QVariant& message) {
    QList<KeyboardLayout::Key> keys;
    const QVariantList entries = message.toList();
    for (const QVariant& entry : entries) {
        const QVariantMap map = entry.toMap();
        bool usageOk = false, codeOk = false;
        const qlonglong usage = map.value(QString::fromLatin1(hotkeys::kUsbHidUsage)).toLongLong(&usageOk);
        const qlonglong code = map.value(QString::fromLatin1(hotkeys::kPlatformCode)).toLongLong(&codeOk);
        // Checked in 64 bits, before the casts below could cut a value short. Usage 0 is refused,
        // platform code 0 is accepted.
        if (!usageOk || !codeOk || usage <= 0 || usage > 0xFFFFFFFFll || code < 0 || code > 0xFFFFFFFFll)
            continue;
        KeyboardLayout::Key key;
        key.physical = PhysicalKey{static_cast<quint32>(usage)};
        key.platformCode = static_cast<quint32>(code);
        const QVariantList levels = map.value(QString::fromLatin1(hotkeys::kLevels)).toList();
        // Levels beyond a short list stay empty: two texts fill only plain and shift.
        for (int level = 0; level < KeyboardLayout::levelCount && level < levels.size(); ++level)
            key.levels[level] = logicalKeyFromLayoutText(levels[level].toString());
        keys.append(key);
    }
    return KeyboardLayout(std::move(keys));
}

KeyboardLayoutService& keyboardLayoutService() {
    static KeyboardLayoutService service;
    return service;
}

} // namespace pickora
