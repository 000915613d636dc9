#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <utility>
#include <vector>

namespace pickora {

inline constexpr char kClipboardService[] = "clipboard";
inline constexpr char kKeyboardStateService[] = "keyboard_state";
inline constexpr char kPickTyperService[] = "pick_typer";

// The representations of one clipboard item, as the clipboard of each system names them.
enum class ClipboardFormat { png, bmp, webp, gif, tiff, html };

struct ClipboardItem {
    QString suggestedName;                                               // a file name for targets that ask
    std::vector<std::pair<ClipboardFormat, QByteArray>> representations; // in this order; html is UTF-8 text
};

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Puts plain text on the system clipboard; it stays readable by other programs after the
    // window hides.
    virtual QCoro::Task<bool> writeText(QString text) = 0;
    // Replaces the clipboard's content with one item in all its representations at once.
    virtual QCoro::Task<bool> writeItem(ClipboardItem item) = 0;
};

// Keys that can be asked about; left and right Control are told apart.
enum class HeldKey { control, controlLeft, controlRight, shift, alt, meta };

class KeyboardState {
  public:
    virtual ~KeyboardState() = default;
    // The keys held down at this moment.
    virtual QSet<HeldKey> heldKeys() = 0;
};

// Hands a pick to the window the user was working in before ours came forward: the window is
// noted as ours comes forward, and after ours has hidden it gets the focus back and the pick as
// key presses. Nothing is typed when no window was noted or it has gone; a system without the
// means to type (no display, no XTest) throws std::runtime_error.
class PickTyper {
  public:
    virtual ~PickTyper() = default;
    // Whether this desktop lets a program type into other windows at all (a Wayland compositor
    // without a virtual keyboard does not); the setting is offered only then.
    virtual bool available() const = 0;
    // Notes the window active now. When it is one of ours the earlier note stays (the user came
    // from there); with no window active, none is noted.
    virtual void rememberActiveWindow() = 0;
    // Focuses the noted window and types `text` into it, character by character; false when
    // there is no such window any more or it did not take the focus.
    virtual QCoro::Task<bool> typeText(QString text) = 0;
    // Focuses the noted window and presses the paste shortcut (Ctrl+V) there; false as above.
    virtual QCoro::Task<bool> pasteShortcut() = 0;
};

} // namespace pickora
