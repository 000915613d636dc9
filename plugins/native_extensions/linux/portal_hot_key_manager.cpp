/*
 * Drives the desktop portal's GlobalShortcuts interface over D-Bus as a chain of asynchronous
 * steps, and answers the hot-key channel from the state gathered so far. The constructor starts
 * probe(), which leads to openSession(), and once that is answered bind() may send the registered
 * shortcuts; a failure before the session is ready ends in giveUp(). CreateSession and
 * BindShortcuts both go through request(), which parks a handler in pending_ until onResponse() or
 * a failed call takes it out. Creating or destroying a hot key changes registrations_ and
 * schedules a bind, so it also works before the session exists. Everything sent to the app is
 * queued by post().
 */
#include "native_extensions/linux/portal_hot_key_manager.h"

#include "native_extensions/hot_key_manager.h"
#include "native_extensions/linux/portal_trigger.h"
#include "native_extensions/linux/xkb_layout_message.h"
#include "window_manager/window_activation.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantMap>

#include <xkbcommon/xkbcommon.h>

#include <limits>
#include <utility>

namespace pickora::plugins::portal {

// One entry of BindShortcuts' a(sa{sv}): the id and its properties.
struct Shortcut {
    QString id;
    QVariantMap properties;
};

// Writes one D-Bus structure of the form (sa{sv}). The order, id first and properties second, is
// the order on the wire, so operator>> has to read in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace pickora::plugins::portal

// Has to stand at global scope, outside the namespaces. It lets a QVariant carry the type, which
// bind() relies on when it wraps its list of shortcuts as a call argument.
Q_DECLARE_METATYPE(pickora::plugins::portal::Shortcut)

namespace pickora::plugins {

namespace {

// With QtInfoMsg as the default threshold, the qCDebug lines (the session path, the ids being
// bound) stay silent until a logging rule turns them on.
Q_LOGGING_CATEGORY(lcHotKey, "pickora.hotkey", QtInfoMsg)

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// An array of id and property-map pairs. Incoming lists are compared with it before they are
// unpacked as Shortcut entries.
const QString kShortcutsSignature = QStringLiteral("a(sa{sv})");

// The portal may be started on demand by the bus, which takes a moment; nothing waits for it.
constexpr int kProbeTimeoutMs = 15000;
// A Request answers at once; its Response may wait for the user, which no timeout covers.
constexpr int kCallTimeoutMs = 10000;
// The response code given to a handler when the call itself failed (no Response will come).
constexpr uint kCallFailed = std::numeric_limits<uint>::max();

QString errorText(const QDBusMessage& reply) {
    return QStringLiteral("%1: %2").arg(reply.errorName(), reply.errorMessage());
}

// Why the portal's interface cannot be used, from the error its version query gave.
QString probeFailure(const QDBusMessage& reply) {
    // The error name decides the wording: nobody to ask, somebody who stayed silent, or any other
    // error, which is taken as a portal without this interface. The full D-Bus error is kept in
    // brackets for the log.
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn")))
        return QStringLiteral("no desktop portal runs in this session (%1)").arg(errorText(reply));
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
        return QStringLiteral("the desktop portal did not answer (%1)").arg(errorText(reply));
    return QStringLiteral("the desktop portal offers no global shortcuts (%1)").arg(errorText(reply));
}

// A vardict inside a message arrives as a QDBusArgument unless QtDBus knew its type.
QVariantMap toVariantMap(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        // Contents of another type give an empty map instead of being unpacked as something they
        // are not, so callers simply find no keys.
        if (argument.currentSignature() != QLatin1String("a{sv}")) return {};
        return qdbus_cast<QVariantMap>(argument);
    }
    return value.toMap();
}

// The session handle of CreateSession's results: a text in the portal's documentation, an object
// path in some implementations.
QString pathText(const QVariant& value) {
    if (value.canConvert<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
    // An invalid variant, as when the key is absent from the results, becomes an empty text here,
    // which openSession() treats as a missing handle.
    return value.toString();
}

} // namespace

// The channel is also the QObject parent, so this object is deleted with it. That matters because
// the native handler set below captures this.
PortalHotKeyManager::PortalHotKeyManager(engine::MessageChannel* channel, const QDBusConnection& bus)
    : QObject(channel), channel_(channel), bus_(bus) {
    // Both types must be registered before a message carries them: the list is what BindShortcuts
    // sends and what readTriggers() unpacks, and the entry is its element.
    qDBusRegisterMetaType<portal::Shortcut>();
    qDBusRegisterMetaType<QList<portal::Shortcut>>();
    channel->setNativeHandler(
        [this](const QString& method, const QVariant& arguments) { return handle(method, arguments); });
    if (!bus_.isConnected()) {
        // Settled at once, before the app asks: nothing on the bus will change it.
        state_ = State::unavailable;
        reason_ = QStringLiteral("no D-Bus session bus");
        qCWarning(lcHotKey).noquote() << "system-wide hot keys are not available:" << reason_;
        // interfaceFound_ is still false at this point, so createHotKey() refuses every call and
        // support() reports "none".
        return;
    }
    // The unique name as request and session paths spell it: ":1.42" becomes "1_42".
    senderPart_ = bus_.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    // Both signals are subscribed on the portal's own object, not on a session path, so one
    // subscription lasts for the whole run and the handlers compare the session argument with
    // session_ themselves.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                 SLOT(onActivated(QDBusMessage)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ShortcutsChanged"), this,
                 SLOT(onShortcutsChanged(QDBusMessage)));
    probe();
}

PortalHotKeyManager::~PortalHotKeyManager() {
    // Both pointers stay null when no layout or trigger was ever asked for, because
    // layoutMessage() creates them on first use.
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

// Every branch answers at once from state held in this object. None waits for the bus, so a slow
// portal cannot block the app's call.
QVariant PortalHotKeyManager::handle(const QString& method, const QVariant& arguments) {
    if (method == QLatin1String(hotkeys::kCreateHotKey)) return createHotKey(arguments.toMap());
    if (method == QLatin1String(hotkeys::kDestroyHotKey)) {
        destroyHotKey(arguments.toMap());
        return {};
    }
    if (method == QLatin1String(hotkeys::kGetKeyboardLayout)) return layoutMessage();
    if (method == QLatin1String(hotkeys::kGetHotKeySupport)) return support();
    qCWarning(lcHotKey) << "ignoring the unknown call" << method;
    return {};
}

// Reads the interface's "version" property through the standard Properties interface. A number
// above zero shows that the interface exists; an error, a zero or a value that is no number ends
// in giveUp().
void PortalHotKeyManager::probe() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kInterface << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kProbeTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            giveUp(probeFailure(reply));
            return;
        }
        // The reply wraps the property in a D-Bus variant. value(0) on an empty argument list
        // gives an invalid QVariant, which ends as ok == false rather than as an access out of
        // range.
        const QVariant value = reply.arguments().value(0).value<QDBusVariant>().variant();
        bool ok = false;
        const uint version = value.toUInt(&ok);
        if (!ok || version == 0) {
            giveUp(QStringLiteral("the desktop portal answered its GlobalShortcuts version with %1")
                       .arg(value.toString()));
            return;
        }
        qCInfo(lcHotKey) << "the desktop offers global shortcuts through its portal, version" << version;
        // From here on a failure is reported as "portal" with a reason instead of "none", and
        // createHotKey() keeps accepting registrations.
        interfaceFound_ = true;
        openSession();
    });
}

void PortalHotKeyManager::openSession() {
    state_ = State::openingSession;
    // The counter is shared with request(), so the first session takes "pickora_session1" and the
    // CreateSession request that carries it takes "pickora2".
    const QString token = QStringLiteral("pickora_session%1").arg(nextToken_++);
    request(QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), token}},
            [this](uint code, const QVariantMap& results) {
                // A refusal and a success without a handle both leave this text empty; the code
                // then only selects the wording of the reason.
                const QString session =
                    code == 0 ? pathText(results.value(QStringLiteral("session_handle"))) : QString();
                if (session.isEmpty()) {
                    giveUp(
                        code == 0 ? QStringLiteral("the desktop portal opened a session without a handle")
                        : code == kCallFailed
                            ? QStringLiteral("opening a global-shortcuts session failed (%1)")
                                  .arg(results.value(QStringLiteral("error")).toString())
                            : QStringLiteral("the desktop refused a global-shortcuts session (response %1)")
                                  .arg(code));
                    return;
                }
                session_ = session;
                state_ = State::ready;
                // The Closed signal comes from the session's own object, so it can only be
                // subscribed now that the path is known.
                bus_.connect(kService, session_, kSessionInterface, QStringLiteral("Closed"), this,
                             SLOT(onSessionClosed(QDBusMessage)));
                qCDebug(lcHotKey) << "global-shortcuts session" << session_;
                // Hot keys created while the portal was being probed or the session opened left
                // dirty_ set, because bind() returned early. This is where they get sent.
                if (dirty_) scheduleBind();
            });
}

// A portal method answers in two parts: the call's reply, which names the request's path, and a
// later Response signal with the actual result. The handler runs at most once, by whichever side
// takes it out of pending_ first.
void PortalHotKeyManager::request(const QString& method, QVariantList arguments, QVariantMap options,
                                  ResponseHandler handler) {
    // The Response may come before the call's answer, so listen on the path the portal will use
    // before calling.
    const QString token = QStringLiteral("pickora%1").arg(nextToken_++);
    // For the bus name ":1.42" and the token "pickora2" this is
    // "/org/freedesktop/portal/desktop/request/1_42/pickora2".
    const QString path = QStringLiteral("%1/request/%2/%3").arg(kPath, senderPart_, token);
    pending_.insert(path, std::move(handler));
    bus_.connect(kService, path, kRequestInterface, QStringLiteral("Response"), this,
                 SLOT(onResponse(QDBusMessage)));
    // The portal builds its request path from this token, so it must be the one used in the path
    // above. The options map goes last in the argument list, where both methods expect it.
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                if (!pending_.contains(path)) return; // answered already
                if (reply.type() != QDBusMessage::ReplyMessage) {
                    // No Response is expected after a failed call, so the handler is told here
                    // with kCallFailed. Without that, bindInFlight_ would stay set after a failed
                    // BindShortcuts and bind() would never send again.
                    bus_.disconnect(kService, path, kRequestInterface, QStringLiteral("Response"), this,
                                    SLOT(onResponse(QDBusMessage)));
                    const ResponseHandler handler = pending_.take(path);
                    handler(kCallFailed, {{QStringLiteral("error"), errorText(reply)}});
                    return;
                }
                // An older portal may answer on a path of its own choosing.
                const QString actual = reply.arguments().value(0).value<QDBusObjectPath>().path();
                if (actual.isEmpty() || actual == path) return;
                bus_.disconnect(kService, path, kRequestInterface, QStringLiteral("Response"), this,
                                SLOT(onResponse(QDBusMessage)));
                // The handler moves to the path the portal really uses, since onResponse() finds
                // it by the path of the incoming signal.
                pending_.insert(actual, pending_.take(path));
                bus_.connect(kService, actual, kRequestInterface, QStringLiteral("Response"), this,
                             SLOT(onResponse(QDBusMessage)));
            });
}

void PortalHotKeyManager::onResponse(const QDBusMessage& message) {
    const QString path = message.path();
    const auto it = pending_.find(path);
    if (it == pending_.end()) return;
    // Copied before the erase, which destroys the stored one. The entry is gone before the handler
    // runs, so a handler may start another request and change pending_ freely.
    const ResponseHandler handler = *it;
    pending_.erase(it);
    bus_.disconnect(kService, path, kRequestInterface, QStringLiteral("Response"), this,
                    SLOT(onResponse(QDBusMessage)));
    if (message.signature() != QLatin1String("ua{sv}")) {
        qCWarning(lcHotKey) << "the desktop portal answered a request with" << message.signature();
        // A malformed answer is passed on as code 2, a failed request, so that the waiting step
        // still finishes instead of hanging.
        handler(2, {});
        return;
    }
    handler(message.arguments().value(0).toUInt(), toVariantMap(message.arguments().value(1)));
}

// Gathers changes into one request: three hot keys created in the same turn of the event loop set
// dirty_ three times but queue a single bind(), which sends all three.
void PortalHotKeyManager::scheduleBind() {
    dirty_ = true;
    if (bindQueued_) return;
    bindQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before bind() runs, so a change made from then on can queue the next one.
            bindQueued_ = false;
            bind();
        },
        Qt::QueuedConnection);
}

void PortalHotKeyManager::bind() {
    // One binding at a time; a change meanwhile binds again once it has answered.
    if (state_ != State::ready || bindInFlight_ || !dirty_) return;
    // Cleared when sending, not when answered: a change made while the request is out sets it
    // again, and bound() then sees that another bind is needed.
    dirty_ = false;
    bindInFlight_ = true;
    // One entry per id; the newest registration of an id (a shortcut set again) describes it.
    QStringList order;
    QHash<QString, Registration> latest;
    // The map is ordered by handle and handles only grow, so a later entry is a newer one. With
    // handles 1 "openPickora", 2 "other" and 3 "openPickora", the order is "openPickora", "other",
    // and the first is described by handle 3.
    for (const Registration& registration : std::as_const(registrations_)) {
        if (!latest.contains(registration.id)) order.append(registration.id);
        latest.insert(registration.id, registration);
    }
    QList<portal::Shortcut> shortcuts;
    for (const QString& id : std::as_const(order)) {
        const Registration& registration = latest[id];
        QVariantMap properties{{QStringLiteral("description"), registration.description}};
        if (!registration.trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), registration.trigger);
        shortcuts.append({id, properties});
    }
    qCDebug(lcHotKey) << "binding" << order << "through the desktop portal";
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts), QString()}, {},
            [this](uint code, const QVariantMap& results) { bound(code, results); });
}

void PortalHotKeyManager::bound(uint code, const QVariantMap& results) {
    bindInFlight_ = false;
    if (code == 0) {
        // A reason still standing here means something had failed before, so the message appears
        // on recovery and not after every successful bind.
        if (!reason_.isEmpty()) qCInfo(lcHotKey) << "the desktop bound the global shortcuts";
        reason_.clear();
        readTriggers(results.value(QStringLiteral("shortcuts")));
    } else {
        reason_ =
            code == 1 ? QStringLiteral("the global shortcuts were declined on the desktop")
            : code == kCallFailed
                ? QStringLiteral("binding the global shortcuts failed (%1)")
                      .arg(results.value(QStringLiteral("error")).toString())
                : QStringLiteral("the desktop could not bind the global shortcuts (response %1)").arg(code);
        // Triggers from an earlier successful bind would otherwise still be reported next to the
        // reason for the failure.
        triggers_.clear();
        qCWarning(lcHotKey).noquote() << reason_;
    }
    supportChanged();
    // Sends what changed while the request was out; bindInFlight_ is already false, so the queued
    // bind() gets past its guard. A failed bind is not repeated by itself, because only a new
    // change sets dirty_.
    if (dirty_) scheduleBind();
}

void PortalHotKeyManager::readTriggers(const QVariant& shortcuts) {
    // The new list replaces the old one entirely, so an id the desktop no longer mentions loses
    // its text, and an unreadable list leaves no triggers at all.
    triggers_.clear();
    if (!shortcuts.canConvert<QDBusArgument>()) return;
    const QDBusArgument argument = shortcuts.value<QDBusArgument>();
    if (argument.currentSignature() != kShortcutsSignature) {
        qCWarning(lcHotKey) << "the desktop portal described its shortcuts as" << argument.currentSignature();
        return;
    }
    for (const portal::Shortcut& shortcut : qdbus_cast<QList<portal::Shortcut>>(argument)) {
        // An id without a description is left out, so the app sees only ids for which the desktop
        // gave a text.
        const QString trigger = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
        if (!trigger.isEmpty()) triggers_.insert(shortcut.id, trigger);
    }
}

// This is final for the life of the object: no code path leads out of State::unavailable, so
// bind() returns early from now on. The reason is stored before the notice, because
// supportChanged() sends it along.
void PortalHotKeyManager::giveUp(const QString& reason) {
    state_ = State::unavailable;
    reason_ = reason;
    qCWarning(lcHotKey).noquote() << "system-wide hot keys are not available:" << reason;
    supportChanged();
}

void PortalHotKeyManager::onActivated(const QDBusMessage& message) {
    // The exact signature (session path, id, 64-bit number, options) guarantees four arguments,
    // which the unchecked indexes below depend on.
    if (message.signature() != QLatin1String("osta{sv}")) return;
    const QVariantList arguments = message.arguments();
    if (session_.isEmpty() || arguments[0].value<QDBusObjectPath>().path() != session_) return;
    const QString id = arguments[1].toString();
    const QString token = toVariantMap(arguments[3]).value(QStringLiteral("activation_token")).toString();
    bool tokenGiven = false;
    // One press is reported once for each handle that holds the id, so handles 1 and 3 sharing
    // "openPickora" give two notices.
    for (auto it = registrations_.cbegin(); it != registrations_.cend(); ++it) {
        if (it->id != id) continue;
        // The window the press brings forward may take the focus with it.
        if (!token.isEmpty() && !tokenGiven) {
            // Set at most once per press, and only when some handle holds the id. As post() only
            // queues, the token is in place before the app hears of the press.
            setActivationToken(token.toUtf8());
            tokenGiven = true;
        }
        post(QString::fromLatin1(hotkeys::kOnHotKey), it.key());
    }
}

void PortalHotKeyManager::onShortcutsChanged(const QDBusMessage& message) {
    // The user gave a shortcut another trigger in the desktop's settings.
    if (message.signature() != QLatin1String("o") + kShortcutsSignature) return;
    // The signature tested above, "oa(sa{sv})", ensures that both arguments exist before they are
    // indexed.
    if (session_.isEmpty() || message.arguments()[0].value<QDBusObjectPath>().path() != session_) return;
    readTriggers(message.arguments()[1]);
    supportChanged();
}

void PortalHotKeyManager::onSessionClosed(const QDBusMessage& message) {
    if (message.path() != session_) return;
    // With no session path left, onActivated() and onShortcutsChanged() drop any signal that still
    // arrives. interfaceFound_ stays true, so the answer remains "portal", now with a reason.
    session_.clear();
    giveUp(QStringLiteral("the desktop closed the global-shortcuts session"));
}

QVariant PortalHotKeyManager::createHotKey(const QVariantMap& arguments) {
    // Refuses only when the interface is known to be absent. During probing or session opening the
    // registration is accepted and bound later.
    if (state_ == State::unavailable && !interfaceFound_) return {};
    bool ok = false;
    // Read as 64 bits so that a code too large for an xkb key code is seen and refused: 4294967295
    // passes, while 4294967296 would wrap to 0 if read as 32 bits.
    const qlonglong code = arguments.value(QString::fromLatin1(hotkeys::kPlatformCode)).toLongLong(&ok);
    if (!ok || code < 0 || code > std::numeric_limits<quint32>::max()) {
        qCWarning(lcHotKey) << "refusing a hot key with the key code"
                            << arguments.value(hotkeys::kPlatformCode);
        return {};
    }
    const qint64 handle = nextHandle_++;
    Registration registration;
    registration.id = arguments.value(QString::fromLatin1(hotkeys::kId)).toString();
    // Built from the handle, as in "hotKey7" for handle 7, so that hot keys without an id do not
    // share one and get merged into a single entry by bind().
    if (registration.id.isEmpty()) registration.id = QStringLiteral("hotKey%1").arg(handle);
    registration.description = arguments.value(QString::fromLatin1(hotkeys::kDescription)).toString();
    if (registration.description.isEmpty()) registration.description = registration.id;
    registration.trigger = triggerOf(arguments);
    // Without a trigger the desktop still binds the id and lets the user choose the keys.
    if (registration.trigger.isEmpty())
        qCInfo(lcHotKey) << "the key code" << code << "names no key of the keymap; no trigger is proposed";
    registrations_.insert(handle, registration);
    // The handle is returned before the desktop has been asked. A refusal arrives later, as the
    // reason in "onHotKeySupportChanged".
    scheduleBind();
    return handle;
}

void PortalHotKeyManager::destroyHotKey(const QVariantMap& arguments) {
    bool ok = false;
    const qint64 handle = arguments.value(QString::fromLatin1(hotkeys::kHandle)).toLongLong(&ok);
    // An unknown handle removes nothing and causes no traffic. If another handle still holds the
    // same id, the next bind() keeps that id in its list.
    if (ok && registrations_.remove(handle) > 0) scheduleBind();
}

QVariantList PortalHotKeyManager::layoutMessage() {
    // The flag is set before the attempt, so a keymap that cannot be built is tried and logged
    // once, and later calls return the same stored answer.
    if (!keymapLoaded_) {
        keymapLoaded_ = true;
        // The names of the default keymap, from XKB_DEFAULT_RULES, _MODEL, _LAYOUT, _VARIANT and
        // _OPTIONS or xkbcommon's own defaults: what a compositor without a configured keymap uses.
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        keymap_ =
            context_ ? xkb_keymap_new_from_names(context_, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
        if (!keymap_) qCWarning(lcHotKey) << "could not build the default keymap; no keyboard layout";
        layout_ = xkbLayoutMessage(keymap_, 0);
    }
    return layout_;
}

QString PortalHotKeyManager::triggerOf(const QVariantMap& arguments) {
    // Called for its side effect: it loads keymap_, which is still null if the app creates a hot
    // key before asking for the layout.
    layoutMessage();
    const quint32 code = arguments.value(QString::fromLatin1(hotkeys::kPlatformCode)).toUInt();
    // The modifiers go in as control, alt, shift, meta. All four are plain booleans, so a changed
    // order would still compile but propose the wrong keys.
    return portalTrigger(shortcutKeysymOf(keymap_, code, 0),
                         arguments.value(QString::fromLatin1(hotkeys::kControl)).toBool(),
                         arguments.value(QString::fromLatin1(hotkeys::kAlt)).toBool(),
                         arguments.value(QString::fromLatin1(hotkeys::kShift)).toBool(),
                         arguments.value(QString::fromLatin1(hotkeys::kMeta)).toBool());
}

QVariantMap PortalHotKeyManager::support() const {
    // While the portal is still being probed the answer is already "portal", with an empty reason
    // and no triggers; it turns to "none" only once the interface proves absent.
    const bool none = state_ == State::unavailable && !interfaceFound_;
    QVariantMap triggers;
    // Copied into a QVariantMap because the channel's messages carry plain QVariant values, not a
    // hash of texts.
    for (auto it = triggers_.cbegin(); it != triggers_.cend(); ++it)
        triggers.insert(it.key(), it.value());
    return {
        {QString::fromLatin1(hotkeys::kKind),
         QString::fromLatin1(none ? hotkeys::kKindNone : hotkeys::kKindPortal)},
        {QString::fromLatin1(hotkeys::kReason), reason_},
        {QString::fromLatin1(hotkeys::kTriggers), triggers},
    };
}

void PortalHotKeyManager::supportChanged() {
    post(QString::fromLatin1(hotkeys::kOnHotKeySupportChanged), support());
}

// The method and arguments are captured by value, since the caller has returned by the time they
// are used. support() is therefore a snapshot from when the change happened, and this as the
// context drops the notice if the manager is destroyed first.
void PortalHotKeyManager::post(const QString& method, const QVariant& arguments) {
    // Never from inside a D-Bus delivery: the app's handler may show windows or start a loop.
    QMetaObject::invokeMethod(
        this, [this, method, arguments] { channel_->invokeApp(method, arguments); }, Qt::QueuedConnection);
}

} // namespace pickora::plugins
