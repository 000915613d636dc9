#pragma once

#include "shortcuts/key_conversions.h"

#include <QHash>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace pickora {

// What the native service registers: the key as the layout's platform code, and the modifiers.
struct RawHotKeyDefinition {
    quint32 platformCode = 0;
    bool alt = false, shift = false, meta = false, control = false;
};

// Looks the key's platform code up in the layout; none when the layout has no code for it.
std::optional<RawHotKeyDefinition> toRaw(const HotKeyDefinition& definition, const KeyboardLayout& layout);

// One registered system-wide hot key. Lives until it is disposed of (or the process ends).
class HotKey {
  public:
    // Registers the combination under the current layout; none when the key has no code there,
    // the native service refuses it (another program holds it) or there is no native service.
    // `id` and `description` name it where the desktop binds hot keys by name (its portal): a
    // stable id and the text the desktop shows for it.
    static std::shared_ptr<HotKey> create(const HotKeyDefinition& definition, std::function<void()> callback,
                                          const QString& id = {}, const QString& description = {});

    qint64 handle() const { return handle_; }
    bool released() const { return released_; }
    // Releases the hot key; a second call does nothing.
    void dispose();

  private:
    friend class HotKeyRegistry;
    HotKey(qint64 handle, std::function<void()> callback) : handle_(handle), callback_(std::move(callback)) {}

    qint64 handle_;
    std::function<void()> callback_;
    bool released_ = false;
};

// The hot keys by handle; receives the native service's notices.
class HotKeyRegistry {
  public:
    // Runs the callback of the hot key with this handle; an unknown handle is ignored.
    void fire(qint64 handle);
    bool contains(qint64 handle) const { return hotKeys_.contains(handle); }

  private:
    friend class HotKey;
    QHash<qint64, std::shared_ptr<HotKey>> hotKeys_;
};

HotKeyRegistry& hotKeyRegistry();

} // namespace pickora
