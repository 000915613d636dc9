#include "native_extensions/qt/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pickora::plugins {

QCoro::Task<bool> QtClipboard::writeText(QString text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) co_return false;
    clipboard->setText(text, QClipboard::Clipboard);
    // Qt reports no failure of its own; reading back tells whether the program holds the text
    // (on X11 it does so only when it became the selection owner).
    co_return clipboard->text(QClipboard::Clipboard) == text;
}

} // namespace pickora::plugins
