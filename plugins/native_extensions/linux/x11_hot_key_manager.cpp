/*
 * Grabs key combinations on the X root window and reports their presses to the app over a message
 * channel. Calls from the app enter at handle(); registrations_ maps each handle to its
 * combination, and grabCounts_ counts the handles sharing one, so the first handle makes the X
 * grab and the last one releases it. Key presses and keymap notices enter through the native event
 * filter, which queues its work on the event loop instead of calling the app directly. A
 * combination is grabbed once per lock variant, so a keymap change that moves Num Lock grabs them
 * all anew.
 */
#include "native_extensions/linux/x11_hot_key_manager.h"

#include "native_extensions/hot_key_manager.h"
#include "native_extensions/linux/x11_keyboard_layout.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QVariantMap>

#include <xcb/xcb.h>
// xkb.h names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

namespace pickora::plugins {

namespace {

Q_LOGGING_CATEGORY(lcHotKey, "pickora.hotkey", QtInfoMsg)

constexpr quint16 kModifierMask =
    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | XCB_MOD_MASK_4; // Mod1 Alt, Mod4 Super
// The core X protocol's BadAccess error, the answer to a grab that another client already holds.
constexpr quint8 kBadAccess = 10;

// Null without a GUI application or when Qt runs on another platform, such as Wayland. The
// connection belongs to Qt and must not be closed here.
xcb_connection_t* qtConnection() {
    auto* app = qGuiApp;
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The keycode fills the low byte and the modifiers start at bit 8: Control (0x04) and Alt (0x08)
// with keycode 38 (0x26) give 0x0C26. keycodeOf and modifiersOf take it apart again.
quint32 combine(quint8 keycode, quint16 modifiers) {
    return keycode | (static_cast<quint32>(modifiers) << 8);
}
quint8 keycodeOf(quint32 combination) {
    return static_cast<quint8>(combination & 0xFF);
}
quint16 modifiersOf(quint32 combination) {
    return static_cast<quint16>(combination >> 8);
}

} // namespace

X11HotKeyManager::X11HotKeyManager(engine::MessageChannel* channel)
    : QObject(channel), channel_(channel), layout_(std::make_unique<X11KeyboardLayout>()) {
    connection_ = qtConnection();
    if (connection_) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // The reply is cached and owned by xcb, so it is not freed.
        if (const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection_, &xcb_xkb_id);
            xkb && xkb->present) {
            // XKB's event numbers are assigned by the server at run time, so the filter compares
            // against this base and takes 0 to mean that there is no XKB.
            xkbFirstEvent_ = xkb->first_event;
            // Qt asks for the same notices for its own keyboard; asking again keeps this
            // independent of it.
            constexpr uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                        XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
            // Naming the events both as affected and as select-all asks for every detail of the
            // three kinds; the 0 between them clears none.
            xcb_xkb_select_events(connection_, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, 0xFFFF, 0xFFFF,
                                  nullptr);
            xcb_flush(connection_);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    } else {
        qCWarning(lcHotKey) << "no X server: system-wide hot keys are not available";
    }
    // Set without an X server too, so that the app can still ask for the support and be told the
    // reason.
    channel->setNativeHandler(
        [this](const QString& method, const QVariant& arguments) { return handle(method, arguments); });
}

// The filter was installed only with a connection, and at shutdown the application object may be
// gone before this one.
X11HotKeyManager::~X11HotKeyManager() {
    if (connection_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

QVariant X11HotKeyManager::handle(const QString& method, const QVariant& arguments) {
    if (method == QLatin1String(hotkeys::kCreateHotKey)) return createHotKey(arguments.toMap());
    if (method == QLatin1String(hotkeys::kDestroyHotKey)) {
        destroyHotKey(arguments.toMap());
        return {};
    }
    if (method == QLatin1String(hotkeys::kGetKeyboardLayout)) return layoutMessage();
    if (method == QLatin1String(hotkeys::kGetHotKeySupport)) {
        if (connection_)
            return QVariantMap{
                {QString::fromLatin1(hotkeys::kKind), QString::fromLatin1(hotkeys::kKindSystem)}};
        return QVariantMap{{QString::fromLatin1(hotkeys::kKind), QString::fromLatin1(hotkeys::kKindNone)},
                           {QString::fromLatin1(hotkeys::kReason), QStringLiteral("no X server")}};
    }
    qCWarning(lcHotKey) << "ignoring the unknown call" << method;
    return {};
}

QVariantList X11HotKeyManager::layoutMessage() {
    if (!connection_) return {};
    // Loaded on first use. After a failed reload the flag stays false, so the next call tries
    // again.
    if (!layoutLoaded_) layoutLoaded_ = layout_->reload(connection_);
    return layout_->message();
}

QList<quint16> X11HotKeyManager::lockVariants() const {
    // Caps Lock and Num Lock change the modifier state; the grab must hold with either on.
    const quint16 numLock = layoutLoaded_ ? layout_->numLockMask() : 0;
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    // With Num Lock on Mod2 (0x10) and Caps Lock at 0x02 the variants are 0, 0x02, 0x10 and 0x12.
    // A mask of 0 or one equal to Caps Lock would only repeat grabs.
    if (numLock != 0 && numLock != XCB_MOD_MASK_LOCK) {
        variants.append(numLock);
        variants.append(static_cast<quint16>(numLock | XCB_MOD_MASK_LOCK));
    }
    return variants;
}

QVariant X11HotKeyManager::createHotKey(const QVariantMap& arguments) {
    if (!connection_) return {};
    // Has to come before grab(), which learns the Num Lock modifier from the loaded layout.
    if (!layoutLoaded_) layoutLoaded_ = layout_->reload(connection_);
    bool ok = false;
    const qlonglong code = arguments.value(QString::fromLatin1(hotkeys::kPlatformCode)).toLongLong(&ok);
    // X keycodes run from 8 to 255; the test also keeps the cast to quint8 below from cutting the
    // value.
    if (!ok || code < 8 || code > 255) {
        qCWarning(lcHotKey) << "refusing a hot key with the key code"
                            << arguments.value(hotkeys::kPlatformCode);
        return {};
    }
    quint16 modifiers = 0;
    if (arguments.value(QString::fromLatin1(hotkeys::kControl)).toBool()) modifiers |= XCB_MOD_MASK_CONTROL;
    if (arguments.value(QString::fromLatin1(hotkeys::kShift)).toBool()) modifiers |= XCB_MOD_MASK_SHIFT;
    if (arguments.value(QString::fromLatin1(hotkeys::kAlt)).toBool()) modifiers |= XCB_MOD_MASK_1;
    if (arguments.value(QString::fromLatin1(hotkeys::kMeta)).toBool()) modifiers |= XCB_MOD_MASK_4;

    const Combination combination = combine(static_cast<quint8>(code), modifiers);
    // operator[] adds a zero entry for a new combination. It is removed again when the grab fails,
    // or keymapChanged() would later grab a combination that no handle owns. The reference is dead
    // after that removal.
    int& count = grabCounts_[combination];
    if (count == 0 && !grab(combination)) {
        grabCounts_.remove(combination);
        return {};
    }
    ++count;
    // Each call gets a handle of its own, even for a combination already held, and each is
    // reported separately on a press.
    const qint64 handle = nextHandle_++;
    registrations_.insert(handle, {combination});
    qCDebug(lcHotKey) << "hot key" << handle << "holds key code" << code << "with modifiers" << modifiers;
    return handle;
}

void X11HotKeyManager::destroyHotKey(const QVariantMap& arguments) {
    bool ok = false;
    const qint64 handle = arguments.value(QString::fromLatin1(hotkeys::kHandle)).toLongLong(&ok);
    // An unknown handle, or one already destroyed, ends here, so destroying twice cannot lower the
    // count of a combination that another handle still uses.
    const auto it = ok ? registrations_.find(handle) : registrations_.end();
    if (it == registrations_.end()) return;
    // Copied out because erase invalidates the iterator.
    const Combination combination = it->combination;
    registrations_.erase(it);
    // Another handle may hold the same combination (a shortcut set again to what it was).
    if (--grabCounts_[combination] > 0) return;
    grabCounts_.remove(combination);
    ungrab(combination, lockVariants());
}

bool X11HotKeyManager::grab(Combination combination) {
    const QList<quint16> variants = lockVariants();
    QList<quint16> taken;
    for (const quint16 variant : variants) {
        // The checked request and xcb_request_check wait for the server's answer, so a refusal is
        // known here and not as a later error event. That costs a round trip for each variant.
        // With owner_events 0 the press is reported on the root window, which the event filter
        // tests for.
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection_, 0, root_, modifiersOf(combination) | variant,
                                 keycodeOf(combination), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            const quint8 code = error->error_code;
            std::free(error);
            if (code == kBadAccess)
                qCInfo(lcHotKey) << "another program holds key code" << keycodeOf(combination)
                                 << "with modifiers" << modifiersOf(combination);
            else
                qCWarning(lcHotKey) << "X error" << code << "grabbing key code" << keycodeOf(combination);
            // All or nothing: a combination held under some variants would work or fail with the
            // state of Caps Lock. Only the variants taken so far are released.
            ungrab(combination, taken);
            return false;
        }
        taken.append(variant);
    }
    return true;
}

void X11HotKeyManager::ungrab(Combination combination, const QList<quint16>& variants) {
    for (const quint16 variant : variants)
        xcb_ungrab_key(connection_, keycodeOf(combination), root_, modifiersOf(combination) | variant);
    // These requests wait for no reply, so without the flush they could sit in the output buffer
    // and the keys would stay grabbed.
    xcb_flush(connection_);
}

// Returns false on every path, so Qt still handles each event itself.
bool X11HotKeyManager::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client; masked off, the type compares equal
    // either way.
    const quint8 type = event->response_type & 0x7F;
    if (type == XCB_KEY_PRESS) {
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // Presses delivered to our own windows are ordinary typing; those of the grabs name the
        // root window.
        if (press->event != root_) return false;
        // The mask drops Caps Lock, Num Lock, mouse buttons and the layout group from the state:
        // Control with Num Lock, 0x14, becomes 0x04 and matches the registration.
        const Combination pressed = combine(press->detail, press->state & kModifierMask);
        // Reports to every handle of the combination. post() only queues, so the app cannot change
        // registrations_ during the loop.
        for (auto it = registrations_.cbegin(); it != registrations_.cend(); ++it) {
            if (it->combination == pressed) post(QString::fromLatin1(hotkeys::kOnHotKey), it.key());
        }
        // Passed on: Qt takes the press's time as the latest user action, which it stamps on the
        // window's activation request, so the window manager lets the window take the focus.
        return false;
    }
    if (type == XCB_MAPPING_NOTIFY) {
        keymapChanged();
    } else if (xkbFirstEvent_ != 0 && type == xkbFirstEvent_) {
        // The XKB event's own type sits in the byte after the response type.
        const quint8 xkbType = reinterpret_cast<const quint8*>(event)[1];
        if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) {
            keymapChanged();
        } else if (xkbType == XCB_XKB_STATE_NOTIFY) {
            const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
            // Modifier changes raise this notice as well, so only a group that differs from the
            // layout's own goes further. Before the first load there is no layout to bring up to
            // date.
            if (layoutLoaded_ && (state->changed & XCB_XKB_STATE_PART_GROUP_STATE) &&
                static_cast<quint32>(state->group) != layout_->group()) {
                QMetaObject::invokeMethod(
                    this, [this] { groupChanged(); }, Qt::QueuedConnection);
            }
        }
    }
    return false;
}

void X11HotKeyManager::keymapChanged() {
    // A change arrives as a burst of notices; one reload after them is enough.
    if (keymapChangePending_ || !layoutLoaded_) return;
    keymapChangePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work, so that a notice arriving later schedules a new reload.
            keymapChangePending_ = false;
            // Taken before the reload, which may change the Num Lock mask: the old grabs can be
            // released only under the variants they were made with.
            const QList<quint16> before = lockVariants();
            // After a failed reload the grabs stay as they were and the app is told nothing.
            if (!layout_->reload(connection_)) return;
            const QList<quint16> after = lockVariants();
            if (before != after) {
                // Num Lock moved to another modifier: hold every combination under the new variants.
                for (auto it = grabCounts_.cbegin(); it != grabCounts_.cend(); ++it) {
                    // A combination that cannot be grabbed again keeps its count and handles, so
                    // destroying them still works and the next change of variants tries the grab
                    // once more.
                    ungrab(it.key(), before);
                    if (!grab(it.key()))
                        qCWarning(lcHotKey) << "lost the hot key with key code" << keycodeOf(it.key())
                                            << "after the keymap changed";
                }
            }
            post(QString::fromLatin1(hotkeys::kOnKeyboardLayoutChanged), layout_->message());
        },
        Qt::QueuedConnection);
}

// Reached through the event queue from the filter. It leaves the grabs alone and sends the whole
// layout message again.
void X11HotKeyManager::groupChanged() {
    if (layout_->reloadGroup(connection_))
        post(QString::fromLatin1(hotkeys::kOnKeyboardLayoutChanged), layout_->message());
}

// The lambda copies the method and arguments because the caller's are gone by the time it runs.
// With this object as context, Qt drops the call if the object is destroyed first.
void X11HotKeyManager::post(const QString& method, const QVariant& arguments) {
    // Never from inside the event filter: the app's handler may show windows or start a loop.
    QMetaObject::invokeMethod(
        this, [this, method, arguments] { channel_->invokeApp(method, arguments); }, Qt::QueuedConnection);
}

} // namespace pickora::plugins
