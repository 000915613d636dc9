#pragma once

#include "engine_api.h"

#include <QDBusConnection>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QVariant>

#include <functional>

class QDBusMessage;
struct xkb_context;
struct xkb_keymap;

namespace pickora::plugins {

// The native side of the "HotKeyManager" channel on Wayland (messages in
// native_extensions/hot_key_manager.h). A Wayland program cannot grab keys; the desktop binds
// them for it through the GlobalShortcuts portal (org.freedesktop.portal.GlobalShortcuts on
// org.freedesktop.portal.Desktop). Everything on the bus is asynchronous, so the UI never waits on
// it: the service first asks whether the interface exists, then opens one shortcuts session and
// binds the whole set of hot keys in it again whenever the set changes (once per turn of the event
// loop). Each activation of a bound id is sent as "onHotKey" for every handle holding that id.
// Without the portal or its interface every hot key is refused and "getHotKeySupport" says why.
// The keyboard layout comes from xkbcommon's default keymap (the XKB_DEFAULT_* environment).
class PortalHotKeyManager : public QObject {
    Q_OBJECT
  public:
    // Answers the channel's calls and sends its notices; lives as long as the channel.
    PortalHotKeyManager(engine::MessageChannel* channel, const QDBusConnection& bus);
    ~PortalHotKeyManager() override;

    QVariant handle(const QString& method, const QVariant& arguments);

  private slots:
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusMessage& message);
    void onShortcutsChanged(const QDBusMessage& message);
    void onSessionClosed(const QDBusMessage& message);

  private:
    enum class State { probing, openingSession, ready, unavailable };
    struct Registration {
        QString id, description, trigger;
    };
    // A Request's answer: its response code (0 success, 1 cancelled, 2 failed; kCallFailed when
    // the call itself failed) and its results.
    using ResponseHandler = std::function<void(uint code, const QVariantMap& results)>;

    void probe();
    void openSession();
    void request(const QString& method, QVariantList arguments, QVariantMap options, ResponseHandler handler);
    void scheduleBind();
    void bind();
    void bound(uint code, const QVariantMap& results);
    void giveUp(const QString& reason);
    void readTriggers(const QVariant& shortcuts);

    QVariant createHotKey(const QVariantMap& arguments);
    void destroyHotKey(const QVariantMap& arguments);
    QVariantList layoutMessage();
    QString triggerOf(const QVariantMap& arguments);
    QVariantMap support() const;
    void supportChanged();
    void post(const QString& method, const QVariant& arguments);

    engine::MessageChannel* channel_;
    QDBusConnection bus_;
    State state_ = State::probing;
    QString reason_;
    bool interfaceFound_ = false;
    QString session_;
    QString senderPart_;
    quint64 nextToken_ = 1;
    QHash<QString, ResponseHandler> pending_;
    QMap<qint64, Registration> registrations_;
    QHash<QString, QString> triggers_;
    qint64 nextHandle_ = 1;
    bool bindQueued_ = false, bindInFlight_ = false, dirty_ = false;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    bool keymapLoaded_ = false;
    QVariantList layout_;
};

} // namespace pickora::plugins
