/*
 * Turns a key combination into a native registration and leads the native side's notices back to a
 * callback. Creation resolves the key to a platform code, sends it over the channel and files the
 * hot key in the registry under the handle that comes back. Firing looks it up by that handle, and
 * disposal takes back both the entry and the registration. The registry shares ownership, so a hot
 * key keeps working after its creator drops the pointer.
 */
#include "shortcuts/hot_key.h"

#include "native_extensions/hot_key_manager.h"
#include "shortcuts/hot_key_channel.h"
#include "shortcuts/keyboard_layout_service.h"

#include <QLoggingCategory>
#include <QVariantMap>

namespace pickora {

namespace {
Q_LOGGING_CATEGORY(lcHotKey, "pickora.hotkey", QtInfoMsg)
} // namespace

std::optional<RawHotKeyDefinition> toRaw(const HotKeyDefinition& definition, const KeyboardLayout& layout) {
    const std::optional<quint32> code = layout.platformCodeOf(definition.key);
    if (!code) return std::nullopt;
    return RawHotKeyDefinition{*code, definition.alt, definition.shift, definition.meta, definition.control};
}

std::shared_ptr<HotKey> HotKey::create(const HotKeyDefinition& definition, std::function<void()> callback,
                                       const QString& id, const QString& description) {
    // The hot key keeps the handle but not the definition, so following a later layout change
    // takes a new create.
    const std::optional<RawHotKeyDefinition> raw = toRaw(definition, keyboardLayoutService().current());
    if (!raw) {
        qCInfo(lcHotKey) << "the key" << Qt::hex << definition.key.usbHidUsage
                         << "has no code in the current layout";
        return nullptr;
    }
    engine::MessageChannel* channel = hotKeyChannel();
    if (!channel) {
        qCInfo(lcHotKey) << "no hot-key service";
        return nullptr;
    }
    QVariantMap arguments{
        {QString::fromLatin1(hotkeys::kPlatformCode), static_cast<qlonglong>(raw->platformCode)},
        {QString::fromLatin1(hotkeys::kAlt), raw->alt},
        {QString::fromLatin1(hotkeys::kShift), raw->shift},
        {QString::fromLatin1(hotkeys::kMeta), raw->meta},
        {QString::fromLatin1(hotkeys::kControl), raw->control},
    };
    // An empty name is left out of the map, so the receiver finds no entry rather than an empty
    // string.
    if (!id.isEmpty()) arguments.insert(QString::fromLatin1(hotkeys::kId), id);
    if (!description.isEmpty()) arguments.insert(QString::fromLatin1(hotkeys::kDescription), description);
    const QVariant answer = channel->invokeNative(QString::fromLatin1(hotkeys::kCreateHotKey), arguments);
    bool ok = false;
    const qint64 handle = answer.toLongLong(&ok);
    // An answer that is missing or not a number counts as a refusal: nothing is stored and the
    // callback is dropped.
    if (!answer.isValid() || !ok) return nullptr;

    std::shared_ptr<HotKey> hotKey(new HotKey(handle, std::move(callback)));
    hotKeyRegistry().hotKeys_.insert(handle, hotKey);
    return hotKey;
}

void HotKey::dispose() {
    if (released_) return;
    // Set before the native call, so a dispose re-entered from it returns at once.
    released_ = true;
    hotKeyRegistry().hotKeys_.remove(handle_);
    if (engine::MessageChannel* channel = hotKeyChannel()) {
        channel->invokeNative(QString::fromLatin1(hotkeys::kDestroyHotKey),
                              QVariantMap{{QString::fromLatin1(hotkeys::kHandle), handle_}});
    }
}

void HotKeyRegistry::fire(qint64 handle) {
    // This copy of the pointer keeps the object alive if the callback disposes of it and so
    // removes the registry's entry. An unknown handle yields null.
    const std::shared_ptr<HotKey> hotKey = hotKeys_.value(handle);
    if (!hotKey || hotKey->released_) return;
    // Copied: the callback may dispose of the hot key.
    const std::function<void()> callback = hotKey->callback_;
    if (callback) callback();
}

HotKeyRegistry& hotKeyRegistry() {
    static HotKeyRegistry registry;
    return registry;
}

} // namespace pickora
