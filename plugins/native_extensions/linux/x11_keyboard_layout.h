#pragma once

#include <QVariantList>
#include <QtGlobal>

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;

namespace pickora::plugins {

// The keyboard layout of an X server, read through xkbcommon, in the layout group now in use,
// turned into the message form of the "HotKeyManager" channel (xkb_layout_message.h).
class X11KeyboardLayout {
  public:
    X11KeyboardLayout();
    ~X11KeyboardLayout();
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

    // Reads the keymap, the group in use and the modifier map again; false when the server's
    // keyboard extension cannot be used.
    bool reload(xcb_connection_t* connection);
    // Reads only the group in use; true when it changed.
    bool reloadGroup(xcb_connection_t* connection);

    QVariantList message() const { return message_; }
    // The modifier bit the Num Lock key sets, from the server's modifier map; 0 when none does.
    quint16 numLockMask() const { return numLockMask_; }
    quint32 group() const { return group_; }

  private:
    void buildMessage();
    quint16 readNumLockMask(xcb_connection_t* connection) const;

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    qint32 deviceId_ = -1;
    quint32 group_ = 0;
    quint16 numLockMask_ = 0;
    QVariantList message_;
};

} // namespace pickora::plugins
