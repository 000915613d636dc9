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

} // namespace pickora
