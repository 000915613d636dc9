#pragma once

#include "engine_api.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QVariant>

#include <memory>

struct xcb_connection_t;

namespace pickora::plugins {

class X11KeyboardLayout;

// The native side of the "HotKeyManager" channel on X11 (messages in
// native_extensions/hot_key_manager.h): system-wide hot keys as passive key grabs on the root
// window, and the keyboard layout through xkbcommon. Without an X server it refuses every hot key
// and reports an empty layout.
class X11HotKeyManager : public QObject, public QAbstractNativeEventFilter {
  public:
    // Answers the channel's calls and sends its notices; lives as long as the channel.
    explicit X11HotKeyManager(engine::MessageChannel* channel);
    ~X11HotKeyManager() override;

    QVariant handle(const QString& method, const QVariant& arguments);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    // A grabbed combination: key code in the low byte, the four modifier bits above.
    using Combination = quint32;
    struct Registration {
        Combination combination;
    };

    QVariant createHotKey(const QVariantMap& arguments);
    void destroyHotKey(const QVariantMap& arguments);
    QVariantList layoutMessage();

    QList<quint16> lockVariants() const;
    bool grab(Combination combination);
    void ungrab(Combination combination, const QList<quint16>& variants);
    void keymapChanged();
    void groupChanged();
    void post(const QString& method, const QVariant& arguments);

    engine::MessageChannel* channel_;
    xcb_connection_t* connection_ = nullptr;
    quint32 root_ = 0;
    quint8 xkbFirstEvent_ = 0;
    std::unique_ptr<X11KeyboardLayout> layout_;
    bool layoutLoaded_ = false;
    bool keymapChangePending_ = false;
    QHash<qint64, Registration> registrations_;
    QHash<Combination, int> grabCounts_;
    qint64 nextHandle_ = 1;
};

} // namespace pickora::plugins
